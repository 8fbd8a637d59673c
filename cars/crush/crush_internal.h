// What the crush files share: the crush records of a car's model actors and
// models, and the car walks.
#ifndef CARS_CRUSH_CRUSH_INTERNAL_H
#define CARS_CRUSH_CRUSH_INTERNAL_H

#include <cmath>

#include "cars/car.h"
#include "cars/car_loader.h"
#include "cars/crush.h"
#include "kit/kit.h"
#include "physics/non_car_spec.h"
#include "platform/vectors.h"

namespace crush {

using namespace vector_ops;

// Below this a length counts as none.
constexpr float kTiny_length = 2.3841858e-7f;
// cos 45 degrees.
constexpr float kCos_45 = 0.707107f;
// Rest positions are packed over this range.
constexpr float kPack_range = 10.0f;
// The material flag of faces drawn from both sides.
constexpr uint16_t kTwo_sided = 0x1000;

// The detail list of a car's model actor, or null.
inline tCar_detail_list* DetailList(const br_actor* actor) {
    return actor != nullptr && actor->type == BR_ACTOR_MODEL ? static_cast<tCar_detail_list*>(actor->user) : nullptr;
}
inline tCrush_entry* EntryOf(const br_actor* actor) {
    tCar_detail_list* list = DetailList(actor);
    return list != nullptr ? list->crush_entry : nullptr;
}
inline tCrush_model_data* ModelData(const br_model* model) {
    return model != nullptr ? static_cast<tCrush_model_data*>(model->user) : nullptr;
}

// Calls fn(actor, data) for every actor of the tree, depth first.
template <typename Fn>
void ForEachActor(br_actor* actor, Fn&& fn) {
    if (actor == nullptr) {
        return;
    }
    fn(actor);
    for (br_actor* child = actor->children; child != nullptr; child = child->next) {
        ForEachActor(child, fn);
    }
}

// The translation of an actor relative to its ancestor (summed up the chain).
br_vector3 OffsetFrom(const br_actor* actor, const br_actor* ancestor);
// The zone code of a point against per-axis boundary lists (low side
// descending, high side ascending); rigid is set when no boundary bounds it.
uint16_t CrushZoneCode(const br_vector3* point, const float lists[3][2][4], const int counts[3][2], int* rigid);
// The packed rest position of a vertex.
br_vector3 RestPosition(const tCrush_vertex* vertex);
// The crush's one sphere shape (made at start-up), shared by the balls.
tCollision_shape* CrushBallShape();
// Fatal: a crush data file's fault, naming it and the entry.
[[noreturn]] void CrushDataFault(const char* file_name, const char* entry, const char* what);

// Every face material of the actor's models drawn from both sides.
void MakeModelsTwoSided(br_actor* actor);
// The bit pool: its bodies and joints made once, all freed for a race.
void InitBitPool();
void ResetBitPool();
void ResetFlapsForRace();
// Takes a record off the active non-car list, keeping the others' order.
void RemoveFromNonCarList(tNon_car_spec* record);

// The detached and hanging parts whose attach points on the car are back
// where they were when the part left go back on (the gradual repair).
void ReattachReturnedBits(tCar_spec* car);

// The split-half pool: its bodies made once, all freed for a race.
void InitSplitPool();
void ResetSplitPool();
// The next running id of a split half (10000..19999).
extern uint16_t gNext_split_half_id;
// A cut of a model along a plane of its own frame (a point p is kept when
// normal . p - d > 0): new kept and cut models, the cut one null for a
// lower detail level. False when the model has more crossing edges than
// the cut can hold (nothing made).
bool SplitModel(br_model* model, br_model** kept, br_model** cut, const br_vector4& plane, bool lower_detail);
// The crossing edges of a model's faces (each counted once).
int CountCrossingEdges(const br_model* model, const br_vector4& plane);
// Cuts a polyhedron's points into a kept and a cut point set, each
// stopping at its capacity; returns false for a shape that is no
// polyhedron. Either side may come out empty (0 points).
bool SplitShapePoints(const tCollision_shape* shape, br_vector3* kept, int kept_room, int* kept_count, br_vector3* cut,
                      int cut_room, int* cut_count, const br_vector4& plane);

// Records for the action replay how far each vertex of a model moved
// since before (its vertex count of places), as vertex offsets.
void PipeModelMoves(br_model* model, const br_vector3* before);
// A model's vertex places (at most kMax_crush_vertices) copied out.
void CopyModelVertices(const br_model* model, br_vector3* out);

// Every crushable model of the car back to its loaded shape.
void RestoreCarModels(tCar_spec* car);

// The car of a loose part's or a split half's pool record (null when the
// record is no such record in use).
tCar_spec* LooseBitCar(const tNon_car_spec* record);
tCar_spec* SplitHalfCar(const tNon_car_spec* record);

// A received body state waiting for a body is dropped with it; a race
// start drops them all.
void ForgetBodyState(const tCollision_object* body);
void ResetBodyStates();

// The network's bit messages waiting here for their apply time.
bool HangMessageWaits(const br_actor* actor);
bool DetachMessageWaits(const br_actor* actor);
bool BreakMessageWaits(const br_actor* actor);
bool ReattachMessageWaits(const br_actor* actor);
// Swings a car's hinged parts open or shut (the hinged-parts key).
void ToggleCarHingedBits(tCar_spec* car);
// True when a received split plane crosses the car's unsplit main model
// well inside its box, as every plane the split makes does.
bool PlaneCrossesMainModel(tCar_spec* car, const br_vector4& plane);

// The crush's sounds: a bend, a flap shut, a part put back, a split car
// made whole.
enum {
    kBend_sound = 5099,
    kFlap_shut_sound = 5250,
    kBit_back_sound = 5251,
    kRejoin_sound = 5252,
};
// Starts a crush sound at the car, at full volume and a pitch drawn within
// an eighth either way.
void StartCrushSound(const tCar_spec* car, int sound_id);

}  // namespace crush

#endif
