// What the power-ups do to pedestrians: the zap ray, the repulsion blast,
// the flame-thrower, scaling, ghosts and calming.
#include <algorithm>
#include <cmath>

#include "ai/ai.h"
#include "ai/pedestrians.h"
#include "cars/car.h"
#include "cars/car_frame.h"
#include "kit/kit.h"
#include "physics/prax.h"
#include "platform/game_clock.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "replay/replay.h"
#include "sound/sound.h"
#include "world/powerups/powerup_objects.h"

namespace {

// Sound numbers passed to PlayAtCar.
enum { kRay_sound = 5500, kRepulse_sound = 4900, kFlamer_sound = 3701 };

// One search hit. The squared distance is kept from the moment of the search, for the repulsion's
// falloff and the flamer's sorting.
struct tFound {
    tPedestrian* pedestrian;
    float distance2;
};

float Dot(const br_vector3& a, const br_vector3& b) { return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2]; }

// A null car counts as not the player.
bool IsPlayer(const tCar_spec* car) { return car != nullptr && car->driver == eDriver_local_human; }

// The living (or every) active pedestrian within the squared range (0: any
// distance) that the track does not hide from the car, nearest last found.
int AreaSearch(tCar_spec* car, bool living, float range2, tFound* found, int room) {
    // Ray immunity is tested here, so it shields figures from the ray, the repulsion and the
    // flamer alike.
    if (gPed_switches.ray_immunity || car == nullptr) {
        return 0;
    }
    int count = 0;
    for (tPedestrian* p = gPed_active_list; p != nullptr && count < room; p = p->next_active) {
        if (living && p->health <= 0) {
            continue;
        }
        br_vector3 d = {
            {p->position.v[0] - car->pos.v[0], p->position.v[1] - car->pos.v[1], p->position.v[2] - car->pos.v[2]}};
        float d2 = Dot(d, d);
        // Written as a negated less-than, so a figure exactly on the limit is left out: with
        // range2 16, a figure 4 units away is skipped.
        if (range2 != 0.0f && !(d2 < range2)) {
            continue;
        }
        br_vector3 normal, point;
        // Starting at 100 means the line counts as clear unless the call writes a value below 1,
        // which stands for track between the car and the figure.
        float fraction = 100.0f;
        LineTrackIntersect(&car->pos, &p->position, &normal, &fraction, &point);
        if (fraction < 1.0f) {
            continue;
        }
        found[count++] = {p, d2};
    }
    return count;
}

// The player's own sound is started without a position, while another car's is placed at that car.
// The car must not be null in the second case.
void PlayAtCar(int sound, tCar_spec* car) {
    if (IsPlayer(car)) {
        StartSound(gEffects_outlet, sound);
    } else {
        const br_vector3 still = {};
        StartSoundAtPoint(gEffects_outlet, sound, &car->pos, &still, 1, 255, 65536, 65536);
    }
}

void PipeStrike(tPedestrian* pedestrian, tCar_spec* car) {
    // No incident is added during replay playback, nor for cars other than the local player's.
    if (IsPlayer(car) && !gAction_replay_playing) {
        PipePedIncident(GetBonedActorRoot(pedestrian->boned_actor), car->car_master_actor);
    }
}

void SetBlend(br_material* material, br_uint8 opacity) {
    material->opacity = opacity;
    BrMaterialUpdate(material, BR_MATU_ALL);
}

// These small wrappers have the one-argument shape that the ForEachBoner functions call for each
// material, body or model.
void Ghost(br_material* material) { SetBlend(material, 64); }
void Solid(br_material* material) { SetBlend(material, 255); }
void PassThrough(tCollision_object* body) { body->flags |= kBody_no_body_contacts; }
// The cast comes before the inversion so the mask is unsigned and clears just this one bit.
void Collide(tCollision_object* body) { body->flags &= ~(uint32_t)kBody_no_body_contacts; }
void Update(br_model* model) { BrModelUpdate(model, BR_MODU_ALL); }

// Takes a factor relative to the present size, not an absolute scale. In a replay that isn't
// moving forwards, the active figures are also posed at once.
void Rescale(const br_vector3& relative) {
    ScaleAllBoners(-1, &relative, 0);
    if (gAction_replay_playing && !IsReplayMovingForwards()) {
        for (tPedestrian* p = gPed_active_list; p != nullptr; p = p->next_active) {
            PoseBonedActor(p->boned_actor, 0, 0);
        }
    }
}

constexpr int kSearch_room = kMax_pedestrians;
// Shared by the ray, the repulsion and the flamer. Each search overwrites it from the start, so a
// caller must finish with its hits before another search runs.
tFound gFound[kSearch_room];

// The frame that last twitched, its game clock, and whether that clock had
// moved on from the one twitched before.
uint32_t gTwitch_frame = 0;
uint32_t gTwitch_clock = 0;
bool gTwitch_clock_moved = false;

// The answer is worked out at the first call of a frame and reused until gFrame_start_time
// changes, so all angles twitched in one frame get the same decision. Without the stored result,
// the second call of a frame would compare the clock with itself and stop the twitching.
bool ClockMovedThisFrame() {
    uint32_t now = GameClockMs();
    if (gFrame_start_time != gTwitch_frame) {
        gTwitch_frame = gFrame_start_time;
        gTwitch_clock_moved = now != gTwitch_clock;
        gTwitch_clock = now;
    }
    return gTwitch_clock_moved;
}

}  // namespace

void TwitchDeadPed(tBoner_actor* actor, uint8_t angles[3]) {
    const tPedestrian* p = actor != nullptr ? static_cast<const tPedestrian*>(actor->owner) : nullptr;
    // The clock test stands last so that living or still falling figures don't touch the stored
    // twitch frame. The twitch factor isn't read here.
    if (p == nullptr || p->health > 0 || p->action != ePed_dead || !ClockMovedThisFrame()) {
        return;
    }
    // While this object lives, the random draws come from the pedestrians' own state and leave the
    // game's random sequence alone. It must therefore be declared before the first draw.
    tPed_draws draws;
    for (int i = 0; i < 3; i++) {
        // The angle is a byte and wraps round: 250 + 30 = 280 is stored as 24.
        angles[i] = (uint8_t)(angles[i] + RandomIntInRange(-30, 30));
    }
}

void ZapPedWithRay(tPedestrian* p, tCar_spec* car, uint32_t now) {
    if (p->process != nullptr) {
        p->process->hitter = car;
    }
    PipeStrike(p, car);
    // With no_kill set, the figure keeps its health and move, but the beam, the sound and the
    // incident still follow.
    if (!gPed_switches.no_kill) {
        KillPed(p, car->body);
        StartPedMove(p, 113, -1, 0, 0, now, ePed_dead);
    }
    StartPedBeam(car, p, now);
    PlayAtCar(kRay_sound, car);
}

int ApplyPedRay(tCar_spec* car, float range_squared) {
    // The hits are gathered before anything is done to them, so the walk along the active list is
    // over when figures start to change.
    int count = AreaSearch(car, true, range_squared, gFound, kSearch_room);
    uint32_t now = GameClockMs();
    tPed_draws draws;
    for (int i = 0; i < count; i++) {
        ZapPedWithRay(gFound[i].pedestrian, car, now);
    }
    return count > 0;
}

int ApplyPedRepulse(tCar_spec* car, float push, float spin, float least_up, float range_squared) {
    int count = AreaSearch(car, true, range_squared, gFound, kSearch_room);
    uint32_t now = GameClockMs();
    tPed_draws draws;
    for (int i = 0; i < count; i++) {
        tPedestrian* p = gFound[i].pedestrian;
        tBoner_actor* actor = p->boned_actor;
        if (p->process != nullptr) {
            p->process->hitter = car;
        }
        ZorevuPed(p, (float)RandomIntInRange(75, 200), 91, 91, car->body);
        if (!(actor->physics_state & kBoner_physics_drives)) {
            SetPedPhysicsMode(p, 5, now);
        }
        br_vector3 d = {
            {p->position.v[0] - car->pos.v[0], p->position.v[1] - car->pos.v[1], p->position.v[2] - car->pos.v[2]}};
        // A figure exactly at the car's position has no direction, so it is pushed straight up
        // instead of dividing by zero.
        float length = std::sqrt(Dot(d, d));
        d = length > 0.0f ? br_vector3{{d.v[0] / length, d.v[1] / length, d.v[2] / length}}
                          : br_vector3{{0.0f, 1.0f, 0.0f}};
        // A nearly level push gets least_up as its vertical part. This happens after normalising,
        // so the sideways parts keep their size and the vector is no longer of unit length.
        if (std::fabs(d.v[1]) < 0.1f) {
            d.v[1] = least_up;
        }
        tCollision_object* body = PedBody(actor);
        // 0.068 is the reference mass and also stands in when there is no usable mass, which keeps
        // the division below valid.
        float mass = body != nullptr && body->mass > 0.0f ? body->mass : 0.068f;
        // A range of 0 has no limit: the full push.
        float reach = range_squared > 0.0f ? (range_squared - gFound[i].distance2) / range_squared : 1.0f;
        // The push falls linearly with the squared distance and inversely with mass. For a range
        // of 16 and a squared distance of 4, reach is 0.75; a body of mass 0.068 then gains 0.75 *
        // push, one of 0.136 half that.
        float strength = reach * 0.068f / mass * push;
        if (body != nullptr) {
            br_vector3 velocity = body->velocity;
            br_vector3 turn = body->angular_velocity;
            for (int a = 0; a < 3; a++) {
                velocity.v[a] += d.v[a] * strength;
                turn.v[a] += RandomFloatSymmetric(spin * strength);
            }
            PRAXSetObjectMoving(body, &velocity, &turn, 1);
        }
        AddBeamEffect(now, car, nullptr, &car->pos, &p->position, 0.03f, 0.05f);
        if (p->process != nullptr) {
            // A hit at clock 0 is stored as 1, so the stamp is nonzero after a hit.
            p->process->last_hit = now != 0 ? now : 1;
        }
        PipeStrike(p, car);
    }
    if (count > 0) {
        PlayAtCar(kRepulse_sound, car);
    }
    return count > 0;
}

int ApplyPedFlamer(tCar_spec* car) {
    if (car == nullptr || PedBodyInWater(car->body)) {
        return 0;
    }
    // A free set is secured before the search, so without one nothing is changed and no sound is
    // played.
    int set = FreePedFlameSet();
    if (set < 0) {
        return 0;
    }
    int count = AreaSearch(car, true, 0.0f, gFound, kSearch_room);
    int kept = 0;
    for (int i = 0; i < count; i++) {
        const tPed_process* process = gFound[i].pedestrian->process;
        if (process != nullptr && process->owner == gFound[i].pedestrian && process->burn == 0) {
            // Compacts the hits in place. kept never passes i, so no unread entry is overwritten.
            // Those kept have a process record that is their own and isn't burning, which is what
            // makes the later write to burn valid.
            gFound[kept++] = gFound[i];
        }
    }
    // Nearest first; hits at equal distance keep their search order. The water test comes
    // afterwards, so it stops at the nearest figure that isn't in water.
    std::stable_sort(gFound, gFound + kept, [](const tFound& a, const tFound& b) { return a.distance2 < b.distance2; });
    tPedestrian* target = nullptr;
    for (int i = 0; i < kept && target == nullptr; i++) {
        if (!PedBodyInWater(PedBody(gFound[i].pedestrian->boned_actor))) {
            target = gFound[i].pedestrian;
        }
    }
    if (target == nullptr) {
        return 0;
    }
    uint32_t now = GameClockMs();
    tPed_flame_set* s = &gPed_flame_sets[set];
    s->owner = target;
    s->hitter = car;
    s->start_time = now;
    s->direction_time = 0;
    for (br_vector3& d : s->directions) {
        d = {};
    }
    s->started = 1;
    // A negative burn names the flame set. Adding 1 keeps set 0 apart from the 0 that means not
    // burning: set 0 gives -1, set 3 gives -4.
    target->process->burn = -(set + 1);
    // The first flame starts at the car.
    for (int a = 0; a < 3; a++) {
        s->flames[0]->t.t.mat.m[3][a] = car->pos.v[a];
    }
    PlayAtCar(kFlamer_sound, car);
    return 1;
}

void ScaleAllPeds(const br_vector3* scale) {
    br_vector3& current = gPed_switches.scale;
    br_vector3 relative;
    for (int a = 0; a < 3; a++) {
        // All three parts are checked before anything is scaled, so one bad part refuses the whole
        // vector. The finite test also catches NaN, which passes the comparison with zero.
        if (!(scale->v[a] != 0.0f) || !std::isfinite(scale->v[a]) || current.v[a] == 0.0f) {
            return;
        }
        // The bones already carry the current scale, so just the ratio is applied. Going from (2,
        // 2, 1) to (2, 4, 1) gives (1, 2, 1).
        relative.v[a] = scale->v[a] / current.v[a];
    }
    if (relative.v[0] == 1.0f && relative.v[1] == 1.0f && relative.v[2] == 1.0f) {
        return;
    }
    Rescale(relative);
    current = *scale;
    // The mean of the three parts: (2, 2, 1) gives 5 / 3, about 1.67.
    gPed_switches.pitch = (scale->v[0] + scale->v[1] + scale->v[2]) / 3.0f;
}

void ScaleAllPedsUniformly(float scale) {
    if (!(scale != 0.0f) || !std::isfinite(scale) || gPed_switches.uniform_scale == 0.0f) {
        return;
    }
    // Tracked apart from the vector scale, so each is changed by its own ratio. Going from 2 to
    // 0.5 applies 0.25.
    float k = scale / gPed_switches.uniform_scale;
    if (k == 1.0f) {
        return;
    }
    Rescale({{k, k, k}});
    gPed_switches.uniform_scale = scale;
}

// Sets fixed values, so a second call leaves the same state. MakePedsSolid is its counterpart and
// must reset the same things: opacity, body contacts and ray immunity.
void MakePedsGhosts() {
    ForEachBonerMaterial(Ghost);
    ForEachBonerBody(PassThrough);
    ForEachBonerModel(Update);
    gPed_switches.ray_immunity = 1;
}

void MakePedsSolid() {
    ForEachBonerMaterial(Solid);
    ForEachBonerBody(Collide);
    ForEachBonerModel(Update);
    gPed_switches.ray_immunity = 0;
}

void CalmAllPeds() {
    uint32_t now = GameClockMs();
    tPed_draws draws;
    for (int i = 0; i < gPedestrian_count; i++) {
        tPedestrian* p = &gPedestrian_array[i];
        if (p->process == nullptr || p->process->owner != p || p->health <= 0 || p->action != ePed_running) {
            continue;
        }
        const tPed_move_set* set = p->move_set;
        // The two rates may be stored in either order, so they are sorted before serving as the
        // bounds of the random draw. Without a move set, -1 is passed as the rate.
        int low = set != nullptr ? std::min(set->lowest_rate, set->highest_rate) : -1;
        int high = set != nullptr ? std::max(set->lowest_rate, set->highest_rate) : -1;
        StartPedMove(p, 30, set != nullptr ? RandomIntInRange(low, high) : -1, 0, 0, now, ePed_walking);
        StartPedHeadSequence(p, kPed_calm);
    }
    // Runs even when no figure was calmed.
    SetPedFreezeCountdown(5000);
}
