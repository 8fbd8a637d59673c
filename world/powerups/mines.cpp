// Mines: laid behind a car, set off by cars, bodies and hard knocks, and
// blown up with a blast that crushes and throws the car they hit.
#include <cmath>
#include <cstring>

#include "cars/car.h"
#include "cars/car_contacts.h"
#include "cars/car_damage.h"
#include "cars/cars.h"
#include "cars/crush.h"
#include "kit/actor.h"
#include "kit/datafile.h"
#include "kit/model.h"
#include "kit/registry.h"
#include "network/network.h"
#include "physics/collision.h"
#include "physics/physics_interface.h"
#include "platform/actor_utilities.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/joystick_config.h"
#include "platform/memory.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "platform/utility.h"
#include "platform/vectors.h"
#include "race/general_tables.h"
#include "replay/playback.h"
#include "replay/replay.h"
#include "replay/replay_handles.h"
#include "sound/sound.h"
#include "world/effects.h"
#include "world/powerups/mine_internal.h"
#include "world/powerups/powerup_objects.h"
#include "world/powerups/powerups.h"
#include "world/smash_specs.h"

using namespace vector_ops;

// Runs the mines from laying to blast over a fixed pool of slots, each with a lasting body and
// actor set up by MakeMineBodies. A contact does not blow a mine up on the spot:
// TouchPowerupObject sets flags, and ProcessMines later deals with the marked car through Blast
// and then calls BlowUpMine. A mine's time first holds the end of its life and, once it has blown
// up, the moment its slot comes free. Resetting a slot must carry its body over, or nothing could
// be laid there again. The replay functions at the end change the actors alone.
tMine gMines[kMine_count];
int gMine_global_block = 0;

namespace {

constexpr float kTwo_pi = 6.2831855f;
constexpr float kMine_gap = 0.15f;
constexpr float kCrush_scale = 1.4285714f;
constexpr float kDefault_mine_mass = 0.5f;
// How long a blown-up mine still holds its slot; ChooseSlot passes it over until ProcessMines has
// cleared it.
constexpr uint32_t kBlown_up_ms = 1600;
// Records of this driver kind or below are non-car objects.
constexpr int kLast_non_car_driver = 5;

tCollision_object gMine_bodies[kMine_count];
br_actor* gMine_actors[kMine_count];

br_actor* WorldRoot() { return gNon_track_actor; }

// A factor above 1 spares the car: the mine still goes off, but the car is neither crushed nor
// thrown.
float FactorOf(const tCar_spec* car) { return car->power_up_factors[0]; }

bool PlayerLeft(tCar_spec* car) { return gNet_mode != eNet_mode_none && NetPlayerMarkedOut(car); }

br_vector3 MinePosition(const tMine* mine) {
    const br_matrix34& m = mine->body->actor->t.t.mat;
    return V3(m.m[3][0], m.m[3][1], m.m[3][2]);
}

// Spins by random +-range x 2 pi / mass about the body's first and third axes.
void Spin(tCollision_object* body, float range_a, float range_b) {
    // Dividing by mass makes heavy bodies turn less; a mass of zero or below counts as 1 so the
    // division stays defined. With range 0.5 and mass 1, up to about 3.14 is added either way.
    float mass = body->mass > 0.0f ? body->mass : 1.0f;
    body->angular_velocity.v[2] += RandomFloatInRange(-range_a, range_a) * kTwo_pi / mass;
    body->angular_velocity.v[0] += RandomFloatInRange(-range_b, range_b) * kTwo_pi / mass;
}

void Kick(tCollision_object* body, float up_low, float up_high, float spin) {
    float mass = body->mass > 0.0f ? body->mass : 1.0f;
    // The upward speed is added to what the body already has: for mass 1, a range of 3 to 4 adds
    // about 0.43 to 0.58. The changed velocities are then passed to the physics below.
    body->velocity.v[1] += RandomFloatInRange(up_low, up_high) / (mass * 6.9f);
    Spin(body, spin, spin);
    PRAXSetObjectMoving(body, &body->velocity, &body->angular_velocity, 1);
}

// Finds the mine by comparing body pointers, after the owner kind has ruled out bodies that are
// not power-up objects. The result may be a slot not in use, so callers test the flags.
tMine* MineOf(tCollision_object* body) {
    if (body == nullptr || body->owner_kind != kOwner_powerup_object) {
        return nullptr;
    }
    for (tMine& mine : gMines) {
        if (mine.body == body) {
            return &mine;
        }
    }
    return nullptr;
}

// A free slot; else the armed mine ending soonest; else none.
int ChooseSlot() {
    for (int i = 0; i < kMine_count; i++) {
        if (!(gMines[i].flags & kMine_in_use)) {
            return i;
        }
    }
    int best = -1;
    for (int i = 0; i < kMine_count; i++) {
        const tMine& mine = gMines[i];
        if ((mine.flags & kMine_armed) && !(mine.flags & kMine_blown_up) &&
            (best < 0 || (int32_t)(mine.time - gMines[best].time) < 0)) {
            best = i;
        }
    }
    return best;
}

void TakeOutOfWorld(tMine* mine) {
    if (mine->body == nullptr) {
        return;
    }
    PRAXRemoveActiveObject(mine->body);
    br_actor* actor = mine->body->actor;
    // The actor is detached as well as hidden, and PutInWorld attaches it again at the next
    // laying.
    if (actor->parent != nullptr) {
        BrActorRemove(actor);
    }
    actor->render_style = BR_RSTYLE_NONE;
}

void PutInWorld(tMine* mine) {
    br_actor* actor = mine->body->actor;
    if (actor->parent == nullptr && WorldRoot() != nullptr) {
        BrActorAdd(WorldRoot(), actor);
    }
    actor->render_style = BR_RSTYLE_DEFAULT;
}

void Blast(tMine* mine, uint32_t now) {
    tCar_spec* car = mine->hit_car;
    // The mark and the pointer are cleared before any early return, so one touch is dealt with
    // once at most.
    mine->flags &= (uint8_t)~kMine_hit_car;
    mine->hit_car = nullptr;
    // Tested again although TouchPowerupObject tested it, since the car's factor or its player may
    // have changed between the touch and this call.
    if (car == nullptr || car->body == nullptr || FactorOf(car) > 1.0f || PlayerLeft(car)) {
        return;
    }
    float strength = mine->crush_strength;
    if (!car->race_flags[1]) {
        CrushCarFromImpact(car, strength * 0.1f);
    }
    // A client goes no further than the crush; the throw, the unit damage and the hit record below
    // are left out there.
    if (gNet_mode == eNet_mode_client) {
        return;
    }
    tCollision_object* body = car->body;
    float mass = body->mass > 0.0f ? body->mass : 1.0f;
    body->velocity.v[1] += RandomFloatInRange(mine->kick_up[0], mine->kick_up[1]) / (mass * 6.9f);
    Spin(body, mine->spin[0], mine->spin[1]);
    PRAXSetObjectMoving(body, &body->velocity, &body->angular_velocity, 1);
    if (!car->race_flags[2]) {
        for (int u = 0; u < kZorevu_unit_count; u++) {
            // Each unit draws its own amount: a strength of 1.43 gives a whole number from 0 up to
            // 35.
            ZorevuCarUnit(car, u, RandomIntInRange(0, (int)(strength * 25.0f)));
        }
    }
    // A car caught by its own mine is not recorded as having been hit by itself.
    if (car != mine->layer && mine->layer != nullptr) {
        car->last_hit_by = mine->layer;
        car->last_hit_time = now;
        if (mine->layer->body != nullptr) {
            ZorevuCarsInCollision(car->body, mine->layer->body);
        }
    }
}

}  // namespace

tCollision_object* MineBody(int slot) { return slot >= 0 && slot < kMine_count ? gMines[slot].body : nullptr; }

void MakeMineBodies(br_model* model, float radius) {
    float mass = gMine_mass > 0.0f ? gMine_mass : kDefault_mine_mass;
    for (int i = 0; i < kMine_count; i++) {
        tCollision_object* body = &gMine_bodies[i];
        tCollision_shape* shape = body->shapes;
        // The shape is allocated once and reused on later calls. It is held in a local because the
        // body is reset below, which clears its pointer.
        if (shape == nullptr) {
            shape = PRAXNewSphereShape(kMem_collision_shape);
        }
        auto* sphere = reinterpret_cast<tCollision_shape_sphere*>(shape);
        sphere->radius = radius;
        sphere->radius_squared = radius * radius;
        sphere->centre = V3(0.0f, 0.0f, 0.0f);
        sphere->head.box.min = V3(-radius, -radius, -radius);
        sphere->head.box.max = V3(radius, radius, radius);
        PRAXPrepareShape(shape);
        if (gMine_actors[i] == nullptr) {
            gMine_actors[i] = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
            gMine_actors[i]->t.type = BR_TRANSFORM_MATRIX34;
        }
        gMine_actors[i]->model = model;
        gMine_actors[i]->render_style = BR_RSTYLE_NONE;
        *body = tCollision_object{};
        body->shapes = shape;
        body->actor = gMine_actors[i];
        body->mass = mass;
        // The moment of a solid sphere, 2/5 m r squared, equal about each axis: mass 0.5 and
        // radius 0.05 give 0.0005.
        float moment = 0.4f * mass * radius * radius;
        body->inertia = V3(moment, moment, moment);
        body->owner_kind = kOwner_powerup_object;
        body->owner = &gMines[i];
        body->surface_level = kNo_surface_level;
        // Two behind the current stamp, so the new body cannot match it.
        body->faces_stamp = (uint16_t)(gFace_cache_stamp - 2);
        PRAXCalcObjectBounds(body);
        gMines[i] = tMine{};
        gMines[i].body = body;
    }
}

void LoadMines() {
    char folder[kPath_capacity], path[kPath_capacity];
    JoinPath(folder, gApplication_path, "MINE");
    LoadDirEverything(&gGeneral_storage, folder, 1);
    JoinPath(path, folder, "SHITMINE.ACT");
    br_actor* actor = BrActorLoad(path);
    br_model* model = actor != nullptr ? actor->model : nullptr;
    if (model == nullptr) {
        FatalError(117, "SHITMINE.ACT");
    }
    // Half the model's x extent serves as the sphere's radius. The negated test below also catches
    // a value that is not a number.
    float radius = 0.5f * (model->bounds.max.v[0] - model->bounds.min.v[0]);
    if (!(radius > 0.0f)) {
        radius = 0.05f;
    }
    // The model is taken off before the actor is freed because all the mine actors go on using it.
    actor->model = nullptr;
    BrActorFree(actor);
    MakeMineBodies(model, radius);
}

// Empties the slots without any blast, sound or message. Only the body is carried over, so the
// laying counts start again from 0.
void ResetMines() {
    for (tMine& mine : gMines) {
        if (mine.body != nullptr) {
            TakeOutOfWorld(&mine);
        }
        tCollision_object* body = mine.body;
        mine = tMine{};
        mine.body = body;
    }
}

// Puts a mine into the given slot, replacing without a blast whatever lies there. A slot of -1, as
// ChooseSlot returns when it finds none, is turned away here and comes back as -1.
int LayMineAt(int slot, tCar_spec* car, const tMine_laying* laying) {
    if (car == nullptr || car->body == nullptr || laying == nullptr || slot < 0 || slot >= kMine_count ||
        gMines[slot].body == nullptr) {
        return -1;
    }
    uint32_t now = GameClockMs();
    tMine* mine = &gMines[slot];
    if (mine->flags & kMine_in_use) {
        TakeOutOfWorld(mine);
    }
    const float* f = laying->f;
    tCollision_object* body = mine->body;
    // Taken before the reset and raised by one, so that receivers can tell this laying from the
    // slot's last one. The reset also drops network state still waiting for the old mine.
    uint8_t count = (uint8_t)(mine->laying_count + 1);
    *mine = tMine{};
    mine->body = body;
    mine->laying_count = count;
    mine->flags = (uint8_t)(kMine_in_use | kMine_armed | (laying->in_front ? kMine_in_front : 0));
    // The life comes in seconds and the clock runs in milliseconds: 2.5 ends the mine 2500 ms from
    // now.
    mine->time = now + (uint32_t)(f[0] * 1000.0f);
    mine->kick_up[0] = f[1];
    mine->kick_up[1] = f[2];
    mine->spin[0] = f[3];
    mine->spin[1] = f[4];
    mine->threshold = f[5];
    mine->launch_up = f[6];
    mine->launch_back = f[7];
    mine->powerup = laying->powerup;
    mine->layer = car;

    // In the car's frame: 0.15 beyond its rear (or front) bound, at mid-height.
    const br_bounds3& b = car->body->bounds;
    br_matrix34 placement = car->body->actor->t.t.mat;
    // The car's front is its low z side. With z bounds from -1.0 to 1.2, a mine goes to 1.35
    // behind or to -1.15 in front.
    br_vector3 local = V3(0.5f * (b.min.v[0] + b.max.v[0]), 0.5f * (b.min.v[1] + b.max.v[1]),
                          laying->in_front ? b.min.v[2] - kMine_gap : b.max.v[2] + kMine_gap);
    br_vector3 world;
    BrMatrix34ApplyP(&world, &local, &placement);
    // Only the position is replaced, so the mine keeps the car's rotation.
    for (int a = 0; a < 3; a++) {
        placement.m[3][a] = world.v[a];
    }
    br_vector3 launch_local = V3(0.0f, mine->launch_up, laying->in_front ? -mine->launch_back : mine->launch_back);
    br_vector3 launch;
    // The launch is a direction, so it is turned by the car's matrix without adding the car's
    // position.
    BrMatrix34ApplyV(&launch, &launch_local, &car->body->actor->t.t.mat);
    // A mine laid in front gets twice the car's velocity, so that a car driving forward does not
    // run straight into it; one laid behind starts with the car's own.
    br_vector3 velocity = Add(Scale(car->body->velocity, laying->in_front ? 2.0f : 1.0f), launch);
    br_vector3 spin = V3(0.0f, 0.0f, 0.0f);
    body->actor->t.t.mat = placement;
    body->matrix = placement;
    body->at_rest = 0;
    body->volume = car->body->volume;
    PutInWorld(mine);
    PRAXAddMovingObject(body, &placement, &velocity, &spin);
    PRAXSetObjectParameter(body, 0, 1.0);
    PRAXSetObjectParameter(body, 7, 1.0);
    PRAXSetObjectParameter(body, 6, 1.0);

    // Layings are recorded for the action replay only outside network games, and only once the
    // actor has its final matrix.
    if (gNet_mode == eNet_mode_none) {
        PipeMinePosition(body->actor);
    }
    StartSoundAtPoint(gEffects_outlet, laying->in_front ? 5405 : 5404, &world, &velocity, 1, -1, 65536, 65536);
    if (car->driver == eDriver_local_human) {
        PlayForceFeedbackEffect("Mine_Shit", 0);
    }
    return slot;
}

// Lays the mine first and then looks along the line from the car's centre through it, to find out
// whether it went into something. A mine that did is handed to TouchPowerupObject together with
// the laying car, so that car is the one marked as hit.
int LayMineFor(tCar_spec* car, const tMine_laying* laying, int may_touch) {
    if (car == nullptr || car->body == nullptr) {
        return -1;
    }
    int slot = LayMineAt(ChooseSlot(), car, laying);
    if (slot < 0 || !may_touch) {
        return slot;
    }
    tCollision_object* body = gMines[slot].body;
    br_vector3 world = MinePosition(&gMines[slot]);
    // A mine laid into a wall or a body is put back along the way and touched at once.
    br_vector3 centre =
        V3(car->body->actor->t.t.mat.m[3][0], car->body->actor->t.t.mat.m[3][1], car->body->actor->t.t.mat.m[3][2]);
    br_vector3 out = Sub(world, centre);
    float length = Length(out);
    if (length > 0.0f) {
        // The line runs 0.15 past the mine's centre: a mine 1.35 away is tested over 1.5. A length
        // of zero is skipped above, as it would be divided by here.
        br_vector3 reach = Scale(out, (length + kMine_gap) / length);
        tCollision_face* faces = nullptr;
        int count = GetCarCachedFaces(car, &faces);
        br_vector3 normal, point;
        float t = 100.0f;
        bool hit = false;
        if (faces != nullptr && count > 0 && NearestLineFaceHit(&centre, &reach, &normal, &t, &point, faces, count) &&
            t < 1.0f) {
            // Moves back by the part of the line beyond the face plus a tenth of the line. With a
            // reach of 1.5 and t = 0.8, the face is at 1.2 and the mine goes back 0.45, from 1.35
            // to 0.9.
            br_vector3 back = Scale(reach, -((1.0f - t) + 0.1f));
            for (int a = 0; a < 3; a++) {
                body->actor->t.t.mat.m[3][a] += back.v[a];
            }
            // The body holds its own copy of the matrix, which has to follow the actor's.
            body->matrix = body->actor->t.t.mat;
            hit = true;
        }
        if (hit) {
            TouchPowerupObject(body, car->body, 1.0f);
        }
    }
    return slot;
}

// Parameters the power-up does not have stay 0, and those past the eighth are ignored. Returns the
// power-up's number, or -1 when no mine was laid.
int LayMine(tPowerup* powerup, tCar_spec* car) {
    tMine_laying laying = {};
    for (int i = 0; i < 8 && i < powerup->float_param_count; i++) {
        laying.f[i] = powerup->float_params[i];
    }
    laying.in_front = powerup->int_param_count > 0 && powerup->int_params[0] != 0;
    laying.powerup = PowerupNumber(powerup);
    return LayMineFor(car, &laying, 1) < 0 ? -1 : laying.powerup;
}

// The slot must be in range, as it is not checked here. A car that was hit is Blast's business;
// this is the mine's own end, with debris, sound, the replay record and its removal. The flag set
// at the start makes a second call return at once.
void BlowUpMine(int slot, uint32_t now) {
    tMine* mine = &gMines[slot];
    if (!(mine->flags & kMine_in_use) || (mine->flags & kMine_blown_up)) {
        return;
    }
    mine->flags = (uint8_t)((mine->flags | kMine_blown_up) & ~kMine_blow_up_now);
    if (gNet_mode == eNet_mode_host) {
        // Sent while the body is still in the physics, so the message carries its state at the
        // moment of the blast.
        SendMineMessage(slot, -1);
    }
    br_vector3 position = MinePosition(mine);
    br_vector3 velocity = Neg(mine->body->velocity);
    PRAXRemoveActiveObject(mine->body);
    mine->time = now + kBlown_up_ms;
    br_bounds3 bounds = mine->body->actor->model != nullptr ? mine->body->actor->model->bounds : br_bounds3{};
    SpawnDebris(&gWasted_explosions, mine->body->actor, &bounds, nullptr);
    StartSoundAtPoint(gEffects_outlet, 5400, &position, &velocity, 1, -1, 65536, 65536);
    PipeMineRemoved(mine->body->actor);
    TakeOutOfWorld(mine);
}

// Either body may be the mine, and a null other stands for a contact with no second body. Only
// such knocks are measured against the threshold; a car, another body or another mine sets it off
// at any impact. On a client nothing is decided here.
void TouchPowerupObject(tCollision_object* a, tCollision_object* b, float impact) {
    if (gNet_mode == eNet_mode_client) {
        return;
    }
    tMine* mine = MineOf(a);
    tCollision_object* other = b;
    if (mine == nullptr) {
        mine = MineOf(b);
        other = a;
    }
    // A mine already marked ignores further contacts, so the first car to touch it is the one that
    // Blast gets.
    if (mine == nullptr || !(mine->flags & kMine_in_use) || (mine->flags & (kMine_blow_up_now | kMine_blown_up))) {
        return;
    }
    if (other == nullptr) {
        // A knock that is strong enough but blocked falls through to the next test and makes just
        // the sound.
        if (impact > mine->threshold && !gMine_global_block) {
            mine->flags |= kMine_blow_up_now;
        } else if (impact > 0.025f) {
            br_vector3 position = MinePosition(mine);
            StartSoundAtPoint(gEffects_outlet, 5403, &position, &mine->body->velocity, 1, -1, 65536, 65536);
        }
        return;
    }
    tMine* other_mine = MineOf(other);
    if (other_mine != nullptr) {
        mine->flags |= kMine_blow_up_now;
        return;
    }
    tCar_spec* car = other->owner_kind == kOwner_car_record ? static_cast<tCar_spec*>(other->owner) : nullptr;
    if (car != nullptr && car->driver > kLast_non_car_driver) {
        if (FactorOf(car) <= 1.0f && !PlayerLeft(car)) {
            mine->hit_car = car;
            // Fixed at the moment of contact and used later by Blast: a crush_term of 1 gives a
            // strength of about 1.43 and a crush of about 0.14.
            mine->crush_strength = car->crush_term * kCrush_scale;
            mine->flags |= kMine_hit_car;
        }
        mine->flags |= kMine_blow_up_now;
        return;
    }
    // Other bodies are kicked at once, while a car waits for Blast.
    KickNonCarBody(other, 0);
    mine->flags |= kMine_blow_up_now;
}

void ProcessMines(uint32_t now) {
    for (int i = 0; i < kMine_count; i++) {
        tMine* mine = &gMines[i];
        if (!(mine->flags & kMine_in_use)) {
            continue;
        }
        // Comes before the blow-up below, so the car and the mine are dealt with in the same pass.
        if (mine->flags & kMine_hit_car) {
            Blast(mine, now);
        }
        if (mine->flags & kMine_blow_up_now) {
            BlowUpMine(i, now);
        } else if (mine->flags & kMine_blown_up) {
            // The body and the count outlive the reset: the next laying needs the body, and the
            // count has to run on for network messages to be told apart.
            if ((int32_t)(now - mine->time) >= 0) {
                tCollision_object* body = mine->body;
                uint8_t count = mine->laying_count;
                *mine = tMine{};
                mine->body = body;
                mine->laying_count = count;
            }
        } else if ((mine->flags & kMine_armed) && (int32_t)(now - mine->time) >= 0) {
            BlowUpMine(i, now);
        }
    }
}

// Removes the pointers to a car from the mines. Mines it laid blow up without harming the car they
// had marked; in other mines only the mark is taken back, and they still go off if already set to.
void ForgetCarInMines(tCar_spec* car) {
    uint32_t now = GameClockMs();
    for (int i = 0; i < kMine_count; i++) {
        if ((gMines[i].flags & kMine_in_use) && gMines[i].layer == car) {
            gMines[i].hit_car = nullptr;
            gMines[i].flags &= (uint8_t)~kMine_hit_car;
            BlowUpMine(i, now);
            // Cleared only after BlowUpMine, because the host's message looks up the layer's
            // player id.
            gMines[i].layer = nullptr;
        }
        if (gMines[i].hit_car == car) {
            gMines[i].hit_car = nullptr;
            gMines[i].flags &= (uint8_t)~kMine_hit_car;
        }
    }
}

void KickNonCarBody(tCollision_object* body, int reason) {
    (void)reason;
    if (body == nullptr) {
        return;
    }
    // A pedestrian's body part is the pedestrian module's to throw.
    if (body->owner_kind >= kOwner_ped_first && body->owner_kind <= kOwner_ped_last) {
        return;
    }
    // For a mass of 1, a drone gets an upward speed of about 0.43 to 0.58 and other bodies about
    // 0.14 to 0.29.
    if (body->owner_kind == kOwner_drone) {
        Kick(body, 3.0f, 4.0f, 1.75f);
    } else {
        Kick(body, 1.0f, 2.0f, 0.5f);
    }
}

// ---- the action replay

namespace {

struct tMine_event {
    br_actor* actor;
    br_matrix34 matrix;
};

// Succeeds only when the whole event could be read and its handle leads to one of the mine actors.
// The object comes back untyped, so it is compared with the known actors before anything is
// written through it.
bool ReadMineEvent(const uint8_t* event, tMine_event* out) {
    tPipe_reader r = ReplayEventReader(event);
    uint32_t handle = r.U32();
    out->matrix = r.Matrix();
    out->actor = static_cast<br_actor*>(ReplayObjectOf(handle));
    if (r.bad || out->actor == nullptr) {
        return false;
    }
    for (br_actor* known : gMine_actors) {
        if (known == out->actor) {
            return true;
        }
    }
    return false;
}

// Hiding leaves the actor attached and changes only its style, so showing it again while the
// replay runs back and forth is cheap. The matrix is set in both cases.
void ShowMineActor(const tMine_event& e, int shown) {
    e.actor->t.t.mat = e.matrix;
    if (shown) {
        if (e.actor->parent == nullptr && WorldRoot() != nullptr) {
            BrActorAdd(WorldRoot(), e.actor);
        }
        e.actor->render_style = BR_RSTYLE_DEFAULT;
    } else {
        e.actor->render_style = BR_RSTYLE_NONE;
    }
}

}  // namespace

void ReplayMinePosition(uint8_t** event) {
    tMine_event e;
    if (ReadMineEvent(*event, &e)) ShowMineActor(e, 1);
}
// Running backwards past a laying hides the mine, as it was not there before.
void UnreplayMinePosition(uint8_t** event, uint8_t*) {
    tMine_event e;
    if (ReadMineEvent(*event, &e)) ShowMineActor(e, 0);
}
void ReplayMineRemoved(uint8_t** event) {
    tMine_event e;
    if (ReadMineEvent(*event, &e)) ShowMineActor(e, 0);
}
// Running backwards past a removal brings the mine back at the matrix stored with the event.
void UnreplayMineRemoved(uint8_t** event, uint8_t*) {
    tMine_event e;
    if (ReadMineEvent(*event, &e)) ShowMineActor(e, 1);
}
