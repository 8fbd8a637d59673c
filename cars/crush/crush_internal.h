// What the crush files share: small vector helpers, the crush records of a
// car's model actors and models, and the car walks.
#ifndef CARS_CRUSH_CRUSH_INTERNAL_H
#define CARS_CRUSH_CRUSH_INTERNAL_H

#include <cmath>

#include "cars/car.h"
#include "cars/car_loader.h"
#include "cars/crush.h"
#include "kit/kit.h"

namespace crush {

inline br_vector3 V3(float x, float y, float z) { return br_vector3{{x, y, z}}; }
inline br_vector3 Sub(const br_vector3& a, const br_vector3& b) {
    return V3(a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2]);
}
inline br_vector3 Add(const br_vector3& a, const br_vector3& b) {
    return V3(a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2]);
}
inline br_vector3 Scale(const br_vector3& a, float s) { return V3(a.v[0] * s, a.v[1] * s, a.v[2] * s); }
inline float Dot(const br_vector3& a, const br_vector3& b) {
    return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2];
}
inline br_vector3 Cross(const br_vector3& a, const br_vector3& b) {
    return V3(a.v[1] * b.v[2] - a.v[2] * b.v[1], a.v[2] * b.v[0] - a.v[0] * b.v[2], a.v[0] * b.v[1] - a.v[1] * b.v[0]);
}
inline float LengthSquared(const br_vector3& a) { return Dot(a, a); }
inline float Length(const br_vector3& a) { return std::sqrt(Dot(a, a)); }

// Below this a length counts as none.
constexpr float kTiny_length = 2.3841858e-7f;
// cos 45 degrees.
constexpr float kCos_45 = 0.707107f;
// Rest positions are packed over this range.
constexpr float kPack_range = 10.0f;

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

}  // namespace crush

#endif
