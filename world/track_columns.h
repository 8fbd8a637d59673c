// The track's column grid: the actor tree split into cells over the ground
// plane (x and z), each cell holding the track piece named for it, and the
// non-car object actors gathered on the way.
//
// Naming rules of track actors: the track actor is "PP", a character, '1'
// (or anything not starting "PP"), then from the sixth character the x and
// z cell counts, the margin and the non-car actor count; a track piece's
// name begins with its cell's x and z index; a non-car actor is '&', its
// two-digit object number, one character and a four-digit instance number.
#ifndef WORLD_TRACK_COLUMNS_H
#define WORLD_TRACK_COLUMNS_H

#include <cstdint>

#include "kit/maths.h"
#include "world/track.h"

struct br_actor;
struct br_model;

enum {
    kNon_car_list_spare = 250,
    kSmash_faces_room = 2000  // vertices and faces of a cell's smashable-faces model
};

extern int gNon_car_list_capacity;
extern int gNum_track_non_cars;
extern int gDraw_whole_columns;

// Builds the grid from the record's track actor.
void ExtractColumns(tTrack_spec* track_spec);
// Frees the grid and the non-car actors added after it was built.
void DisposeColumns(tTrack_spec* track_spec);
// Walk callbacks of the grid's building.
int SortActorIntoColumn(br_actor* actor, tTrack_spec* track_spec);
int SetUpAccessoryActor(br_actor* actor, tTrack_spec* track_spec);
// A power-up pick-up (its name's second byte 0xA3, then its number): fully
// lit, and spinning (66 to 85) or cycling its models too (86, 87).
void SetUpPickupActor(br_actor* actor);
// Moves the faces of smashable materials of a model into the cell's
// smashable-faces model (made on first use); that model's actor, or null.
br_actor* SeparateSmashableFaces(br_actor* actor, br_model* model);
// The cell of a world position, each index clamped into the grid.
void XZToColumnXZ(int* x_index, int* z_index, float x, float z, const tTrack_spec* track_spec);
// The cells a camera may see (its far view shortened by gYon_factor),
// widened by one cell, back to front; the number written (at most room).
int VisibleColumns(const tTrack_spec* track_spec, const br_actor* camera, const br_matrix34* camera_to_world,
                   tTrack_column** out, int room);
// Draws into the current scene the visible columns (the whole world when
// there is no grid); DrawTrackColumns then the track's accessories.
void CullTrackColumns(br_actor* world, tTrack_spec* track_spec, br_actor* camera, const br_matrix34* camera_to_world);
void DrawTrackColumns(br_actor* world, tTrack_spec* track_spec, br_actor* camera, const br_matrix34* camera_to_world);
// A search of the actors near a point. kind 1 tests a character of the
// actor's model's name, 2 of the actor's own name, anything else none;
// position counts from the start (0 up) or from the end (negative).
struct tNearby_filter;
typedef int tNearby_callback(br_actor* actor, tNearby_filter* filter);
struct tNearby_filter {
    int kind;
    char character;
    int position;
    uint8_t flags[2];  // the callback's
    float half_size;
    float radius_squared;
    br_vector3 point;
    tNearby_callback* callback;
    void* data;
};
// Offers the callback every actor (passing the name test) of the cells a
// square of half-size radius around the point touches; its first non-zero
// result, or 0.
int FindNearbyActors(const tTrack_spec* track_spec, const br_vector3* point, float radius, tNearby_filter* filter);
// Moves an actor under a new parent keeping its place in the world; null
// when the parent already is its parent.
br_actor* ReparentActor(br_actor* parent, br_actor* actor);
// The matrix taking points of one actor's frame into another's; the kit's
// transform type of the result.
int CalcRelativeTransform(br_matrix34* out, br_actor* from, br_actor* to);

#endif
