// Car recovery: the stuck test, the recover key, paying, the network
// countdown and fade, and putting the car back at a recent position.
#include "commands/car_recovery.h"

#include <cstdio>
#include <initializer_list>

#include "cars/car.h"
#include "cars/car_damage.h"
#include "cars/car_frame.h"
#include "cars/cars.h"
#include "cars/non_car_objects.h"
#include "commands/commands.h"
#include "commands/held_keys_internal.h"
#include "game/camera.h"
#include "game/game_flow.h"
#include "game/headup.h"
#include "game/picking.h"
#include "kit/maths.h"
#include "network/network.h"
#include "physics/physics_interface.h"
#include "physics/prax.h"
#include "platform/game_clock.h"
#include "platform/keyboard.h"
#include "platform/palettes.h"
#include "platform/pd_services.h"
#include "platform/win32_main.h"
#include "race/game_progress.h"
#include "race/general_tables.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "world/effects.h"

using namespace held_keys;

// PayForRecovery merely looks at this stock; CarryOutRecoveryStep takes one off when the recovery
// really happens.
int gFree_recoveries = 0;
// Follows gRecovery.fade_start: set with it in RecoverCarNow and worked out again by each
// RecoveryFadeStep.
int gCar_recovery_fading = 0;

namespace held_keys {

// Shared by the key request, the automatic test, the countdown, the fade and the retire window.
// Zero in fade_start, retire_end or auto_countdown means that this one is not running.
tRecovery_state gRecovery = {};

}  // namespace held_keys

namespace {

// Text numbers, message and event numbers, times in milliseconds and loop limits share this one
// enum, so equal values have nothing to do with each other.
enum {
    kText_recovery_cancelled = 125,
    kText_too_late_to_cancel = 242,
    kText_cannot_pay = 286,
    kText_free_recovery = 48,
    kText_recovery_cost = 7,
    kText_recovering_in = 97,
    kText_second = 98,
    kText_seconds = 99,
    kText_retired = 96,
    kBig_message_retired = 27,
    kGame_event_retired = 3,
    kRetire_window_ms = 2000,
    kCancel_margin_ms = 600,
    kPush_attempts = 10,
    kPlacements = 3,
    kSmoke_puff_kind = 7,
    kFade_place_ms = 500,
};

// Both the length of the probe above a placement and the height it is lifted by, so the car is
// never raised further than was tested.
constexpr float kRaise = 0.28985506f;
constexpr float kPush_step = 0.072463766f;
// Compared with a squared distance to spare the root; it stands for about 2.88 units.
constexpr float kFar_from_newest_squared = 8.301597f;
constexpr float kNudge_velocity = 0.0002f;
constexpr float kNeighbour_probe = 0.05f;
// A ground height below this counts as no ground found.
constexpr float kNo_ground = -100.0f;

bool IsNetGame() { return gNet_mode != 0; }

// Gives nullptr when the index lies outside the player table, so callers must test the result.
tNet_player* MyNetPlayer() {
    if (gThis_net_player_index < 0 || gThis_net_player_index >= kNet_player_capacity) {
        return nullptr;
    }
    return &gNet_players[gThis_net_player_index];
}

// The mark is the first character of the material's name. Faces without a material or name do not
// count.
bool MaterialMarksRecovery(const br_material* material) {
    return material != nullptr && material->identifier != nullptr && material->identifier[0] == '^';
}

// One marked face among the cached ones is enough, whatever the others are made of.
bool CachedFacesMarkRecovery(tCar_spec* car) {
    tCollision_face* faces = nullptr;
    int count = GetCarCachedFaces(car, &faces);
    for (int i = 0; i < count; i++) {
        if (MaterialMarksRecovery(faces[i].material)) {
            return true;
        }
    }
    return false;
}

br_vector3 ActorPosition(const tCar_spec* car) {
    const br_matrix34& m = car->car_master_actor->t.t.mat;
    return br_vector3{{m.m[3][0], m.m[3][1], m.m[3][2]}};
}

// No wheel on the ground: the ground below the car, else above it.
int StuckOffTheGround(tCar_spec* car, int probe_neighbours) {
    br_vector3 p = ActorPosition(car);
    br_vector3 below = p;
    // The search starts half a unit below the car's origin.
    below.v[1] -= 0.5f;
    if (FindGroundHeightNear(&below) >= kNo_ground) {
        // With ground below, the car is stuck only if that ground is marked. The material is read
        // before the second search further down can run.
        return MaterialMarksRecovery(gGround_material) ? 1 : 0;
    }
    const br_matrix34& m = car->car_master_actor->t.t.mat;
    // One unit along the car's own up axis, not straight up. TestCarStuck has already dealt with
    // cars whose up axis points down.
    br_vector3 above = {{p.v[0] + m.m[1][0], p.v[1] + m.m[1][1], p.v[2] + m.m[1][2]}};
    if (FindGroundHeightNear(&above) >= kNo_ground) {
        // Ground near the upper point means the car has merely sunk a little, which does not count
        // as stuck.
        return 0;
    }
    if (!probe_neighbours) {
        return 1;
    }
    // Only when both neighbours find no ground either.
    int stuck = 1;
    br_scalar* t = car->car_master_actor->t.t.mat.m[3];
    for (int axis : {0, 2}) {
        // The actor itself is shifted, because the nested call reads its matrix, and shifted back
        // before the next axis. A car at x 2, z 3 is tried at (2.05, 3) and then at (2, 3.05). The
        // nested call gets 0, so the recursion stops after one level.
        t[axis] += kNeighbour_probe;
        stuck &= StuckOffTheGround(car, 0);
        t[axis] -= kNeighbour_probe;
    }
    return stuck;
}

void WakeTree(tCollision_object* body) {
    // Follows the next links as well as the children, so bodies listed after the one passed in are
    // woken too. A null pointer does nothing.
    for (; body != nullptr; body = body->next) {
        body->at_rest = 0;
        WakeTree(body->first_child);
    }
}

// Children take the parent's orientation and stop.
void SettleChildren(tCollision_object* parent) {
    for (tCollision_object* child = parent->first_child; child != nullptr; child = child->next) {
        if (child->actor != nullptr) {
            br_matrix34& m = child->actor->t.t.mat;
            // A parent without an actor lends its body matrix instead.
            const br_matrix34& p = *(parent->actor != nullptr ? &parent->actor->t.t.mat : &parent->matrix);
            for (int r = 0; r < 3; r++) {
                for (int c = 0; c < 3; c++) {
                    // Rotation only: the child keeps its own offset in row 3.
                    m.m[r][c] = p.m[r][c];
                }
            }
        }
        BrVector3SetZero(&child->velocity);
        BrVector3SetZero(&child->angular_velocity);
        // Goes down after the child has been turned, so grandchildren copy the new orientation and
        // not the old one.
        SettleChildren(child);
    }
}

// The recover key is released: the host's events pumped meanwhile, so a
// scripted release ends the wait and a window close quits.
void WaitForRecoverKeyRelease() {
    for (;;) {
        PDServiceMessages();
        // Old key stamps are cleared before polling, so the test below sees the state of this
        // pass. A key that is not held ends the loop on the first pass.
        ResetKeyStamps();
        PollKeys();
        if (!ActionKeyDown(kAction_recover)) {
            return;
        }
        PDGetMilliseconds();
    }
}

int ChooseRecoveryPosition(const tCar_spec* car) {
    const tCar_mechanics& mech = car->mechanics;
    for (int i = 0; i < 4; i++) {
        // The first two wheels have a different limit from the last two. A single wheel at or past
        // its limit is hanging, and that selects the newest position, 0.
        float limit = i < 2 ? mech.rest_a : mech.rest_b;
        if (car->suspension_length[i] >= limit) {
            return 0;
        }
    }
    br_vector3 p = ActorPosition(car);
    const br_matrix34& newest = car->recovery_positions[0];
    float dx = p.v[0] - newest.m[3][0], dy = p.v[1] - newest.m[3][1], dz = p.v[2] - newest.m[3][2];
    // Near the newest position the car would be put back where it got stuck, so the second newest
    // is used. Two units away gives 4, below 8.3, hence index 1; three units gives 9, hence index
    // 0.
    return dx * dx + dy * dy + dz * dz > kFar_from_newest_squared ? 0 : 1;
}

// Moves the entries down by count places. The last entry stays and is repeated, so the list never
// runs empty: A B C D with count 2 becomes C D D D.
void DropRecoveryPositions(tCar_spec* car, int count) {
    br_matrix34* ring = car->recovery_positions;
    for (int n = 0; n < count; n++) {
        for (int i = 0; i < kRecovery_position_count - 1; i++) {
            ring[i] = ring[i + 1];
        }
    }
}

void PlaceCar(tCar_spec* car, const br_matrix34& placement) {
    // Worked on as a copy, because the placement refers into the car's own recovery list and the
    // raise must not be stored there.
    br_matrix34 m = placement;
    br_vector3 start = {{m.m[3][0], m.m[3][1], m.m[3][2]}};
    br_vector3 end = start;
    end.v[1] += kRaise;
    br_vector3 normal, point;
    float fraction = 0.0f;
    LineTrackIntersect(&start, &end, &normal, &fraction, &point);
    // A fraction up to 1 means the track was hit between the two points, and the car stays low.
    // Written as a negation, so a value that is not a number also counts as open sky.
    if (!(fraction <= 1.0f)) {
        m.m[3][1] += kRaise;
    }
    car->car_master_actor->t.type = BR_TRANSFORM_MATRIX34;
    car->car_master_actor->t.t.mat = m;
    // Actor, car and physics body each hold a matrix, and all of them must get the same one.
    car->car_matrix = m;
    tCollision_object* body = car->body;
    if (body != nullptr) {
        PRAXSetObjectMatrices(body, &m);
        body->saved_matrix = m;
        // Not quite zero: a speed of 0.0002 along the car's own z axis, which FinishPlacement
        // later hands to the physics.
        BrVector3Set(&body->velocity, m.m[2][0] * kNudge_velocity, m.m[2][1] * kNudge_velocity,
                     m.m[2][2] * kNudge_velocity);
        BrVector3SetZero(&body->angular_velocity);
    }
    car->speed = 0.0f;
    BrVector3SetZero(&car->frame_start_state.velocity);
}

// Pushes the car out of other bodies: 1 when it ends free.
int PushClear(tCar_spec* car) {
    // A non-zero test result means free. Otherwise the test fills in the direction to push, and
    // the car moves by about 7 percent of that vector per attempt.
    for (int i = 0; i < kPush_attempts; i++) {
        br_vector3 out = {{0.0f, 0.0f, 0.0f}};
        if (TestCarAgainstBodies(car, &out) != 0) {
            return 1;
        }
        br_matrix34& m = car->car_master_actor->t.t.mat;
        for (int a = 0; a < 3; a++) {
            m.m[3][a] += out.v[a] * kPush_step;
        }
        car->car_matrix = m;
        if (car->body != nullptr) {
            // The physics copy has to follow each push before the car is tested again.
            PRAXSetObjectMatrices(car->body, &m);
        }
    }
    br_vector3 out;
    // The tenth push has not been tested yet, so the answer needs one more test.
    return TestCarAgainstBodies(car, &out) != 0;
}

// Runs once, after the last placement and its pushes, because it derives values from the final
// matrix and clears what the old place left in wheels and engine.
void FinishPlacement(tCar_spec* car) {
    tCollision_object* body = car->body;
    const br_matrix34& m = car->car_master_actor->t.t.mat;
    if (body != nullptr) {
        body->matrix = m;
        body->saved_matrix = m;
        // The car's position is its centre of mass in the world; without a body the matrix origin
        // has to serve.
        BrMatrix34ApplyP(&car->pos, &body->centre_of_mass, &m);
    } else {
        car->pos = br_vector3{{m.m[3][0], m.m[3][1], m.m[3][2]}};
    }
    // A body the physics had laid to rest moves again from its new place.
    if (body != nullptr && PRAXGetObjectState(body) == 1) {
        PRAXSetObjectMoving(body, &body->velocity, &body->angular_velocity, 1);
    }
    for (float& length : car->suspension_length) {
        // All wheels start at ride height, so the lengths from the old place do not carry over.
        length = car->mechanics.ride_height;
    }
    for (float& change : car->suspension_change) {
        change = 0.0f;
    }
    car->wheel_spin_level = car->wheel_spin_pressed = car->wheel_spin_hold = 0;
    car->curvature = car->steering_rate = 0.0f;
    car->drive_torque = car->brake_force = car->engine_torque = 0.0f;
    // No wheel counts as touching until the physics finds the ground again.
    car->wheels_on_ground = 0;
    // The camera belongs to the local player, so other cars must not move it.
    if (car->driver == eDriver_local_human) {
        ResetCameraDirection();
        UpdateCamera(car, 100);
    }
}

// For another player's car whose due time has come. The smoke is made first, while the car still
// has its old place and velocity.
void HideDueNetCar(tCar_spec* car) {
    tNet_player* player = NetPlayerFromCar(car);
    if (player != nullptr) {
        player->player_status = eNet_player_recovering;
    }
    tCollision_object* body = car->body;
    if (body != nullptr && car->car_master_actor != nullptr) {
        // WakeTree sets this back to 0 when RecoverCar handles the car.
        body->at_rest = 255;
        const br_matrix34& m = car->car_master_actor->t.t.mat;
        br_vector3 velocity;
        BrVector3Scale(&velocity, &body->velocity, 6.9f);
        for (float along : {0.3f, 0.7f}) {
            // Two puffs, centred across the car, at 30 and 70 percent of its length: bounds from
            // -1 to 1 give z -0.4 and 0.4.
            br_vector3 local = {{(body->bounds.min.v[0] + body->bounds.max.v[0]) * 0.5f,
                                 (body->bounds.min.v[1] + body->bounds.max.v[1]) * 0.5f,
                                 body->bounds.min.v[2] + along * (body->bounds.max.v[2] - body->bounds.min.v[2])}};
            br_vector3 world;
            BrMatrix34ApplyP(&world, &local, &m);
            CreatePuffOfSmoke(&world, &velocity, 1.0f, 1.0f, kSmoke_puff_kind);
        }
    }
    if (car->split_state != 0) {
        RejoinSplitCar(car);
    }
    NetHideCar(car);
    // Cleared so that ShowRecoveryCountdown does not hide the same car again next frame.
    car->recovery_due_time = 0;
}

}  // namespace

namespace held_keys {

// The price comes from the current column of the table, and any fraction is cut off.
int RecoveryCost() { return static_cast<int>(gGeneral_recovery_prices.recovery_cost[GeneralColumn()]); }

// Zero outside a network game, whatever the player record holds.
int MyRecoveryMark() {
    tNet_player* me = MyNetPlayer();
    return IsNetGame() && me != nullptr && me->recovery_mark;
}

// The event goes to the host even when there is no car to knock out.
void Retire() {
    NoticeText(kText_retired, 1000, 1);
    ShowBigHeadupMessage(kBig_message_retired);
    if (gSelf_car_spec != nullptr) {
        KnockOutCar(gSelf_car_spec);
    }
    NetSendGameEventToHost(kGame_event_retired, 0);
}

// The player's car must exist, as it is used without a test. A stuck car starts a countdown of
// 3000 ms; at its end a single race gets a request for CarryOutRecoveryStep, a network race a due
// time for ShowRecoveryCountdown.
void AutomaticRecoveryStep(uint32_t race_time, uint32_t frame_time) {
    tCar_spec* car = gSelf_car_spec;
    if (car->hidden) {
        gRecovery.auto_countdown = 0;
        return;
    }
    int submerged = GetPlayerCarSubmerged();
    if (gRecovery.auto_countdown > 0) {
        // Counted down while the car stays stuck (or under water); freed
        // first, it is left alone.
        bool held = submerged == 1 || TestCarStuck(car, 1);
        // A submerged value of 2 neither counts time down nor cancels.
        if (!held && submerged != 2) {
            gRecovery.auto_countdown = 0;
            return;
        }
        if (held) {
            // Time runs only while the car is held: at 40 ms a frame, 3000 takes 75 frames.
            gRecovery.auto_countdown -= static_cast<int32_t>(frame_time);
        }
        // The value 2 skips the rest of the wait and recovers at once.
        if (gRecovery.auto_countdown > 0 && submerged != 2) {
            return;
        }
        gRecovery.auto_countdown = 0;
        gRecovery.automatic = 1;
        if (!IsNetGame()) {
            gRecovery.requested = 1;
            car->recovery_due_time = 0;
        } else if (car->recovery_due_time == 0 || Since(car->recovery_due_time, race_time + 500) > 0) {
            // Payment is asked for only when no countdown is running. One the player has already
            // paid for is just brought forward to 500 ms from now.
            if (car->recovery_due_time == 0 && !PayForRecovery()) {
                Retire();
                return;
            }
            car->recovery_due_time = race_time + 500;
            // Turns off the countdown text, and with it the cancelling in RequestCarRecovery.
            gRecovery.countdown_message = 0;
        }
        return;
    }
    uint32_t now = PDGetMilliseconds();
    // Water starts the countdown at once; the stuck test is run at most once in 200 ms.
    if (submerged == 1) {
        gRecovery.auto_countdown = 3000;
    } else if (Since(now, gRecovery.last_stuck_test) >= 200) {
        gRecovery.last_stuck_test = now;
        if (TestCarStuck(car, 1)) {
            gRecovery.auto_countdown = 3000;
        }
    }
}

int RecoveryFadeFactor(int32_t elapsed) {
    // Widened to 64 bits because a large elapsed time multiplied by 256 would overflow 32.
    int64_t e = elapsed;
    // 250 ms gives 192 and 499 gives 129. From 500 on the second formula applies: it is negative
    // up to 1000 and clamped to 0, gives 128 at 1500 and reaches 256 at 2000.
    int64_t factor = e < kFade_place_ms ? 256 - e * 256 / 1000 : (e - 1000) * 256 / 1000;
    return factor < 0 ? 0 : factor > 256 ? 256 : static_cast<int>(factor);
}

void RecoveryFadeStep(uint32_t race_time) {
    if (gRecovery.fade_start == 0) {
        gCar_recovery_fading = 0;
        tNet_player* me = MyNetPlayer();
        // The call after the fade has ended sets the status back to racing. It acts once, as the
        // status no longer matches afterwards.
        if (IsNetGame() && me != nullptr && me->player_status == eNet_player_recovering) {
            NetSetMyStatus(eNet_player_racing);
            me->player_status = eNet_player_racing;
        }
        return;
    }
    tCar_spec* car = gSelf_car_spec;
    int32_t e = Since(race_time, gRecovery.fade_start);
    if (e < 0) {
        // The race time lies before the start of the fade, so the fade is dropped and the palette
        // goes back to full.
        gRecovery.fade_start = 0;
    } else if (e >= kFade_place_ms && !gRecovery.fade_placed) {
        // Set first, so the car is placed once although the condition on the time stays true in
        // later frames.
        gRecovery.fade_placed = 1;
        RecoverCar(car);
        PipePowerupAttachment(0);
    }
    int factor = e < 0 ? 256 : RecoveryFadeFactor(e);
    if (e >= kFade_place_ms) {
        // Held where it was put until the view is bright again.
        if (factor < 256) {
            if (car->body != nullptr) {
                car->body->at_rest = 1;
            }
        } else {
            gRecovery.fade_start = 0;
            if (car->body != nullptr) {
                car->body->at_rest = 0;
            }
        }
    }
    DimPalette(factor);
    // Taken after the code above may have ended the fade, so the flag drops in the same frame.
    gCar_recovery_fading = gRecovery.fade_start != 0;
}

void RetireStep() {
    if (gRecovery.retire_end == 0) {
        return;
    }
    // The end is tested before the key: Return pressed exactly when the window closes does
    // nothing.
    if (Since(PDGetMilliseconds(), gRecovery.retire_end) >= 0) {
        gRecovery.retire_end = 0;
        return;
    }
    if (KeyIsDown(kCode_return)) {
        // Closed before retiring, so holding Return does not retire the player again.
        gRecovery.retire_end = 0;
        Retire();
    }
}

void CarryOutRecoveryStep() {
    tCar_spec* car = gSelf_car_spec;
    // Also the place where the automatic mark is cleared: after a recovery it stays set until the
    // next call, and RequestCarRecovery refuses until then.
    if (!gRecovery.requested || car->knocked_out) {
        gRecovery.automatic = 0;
        gRecovery.requested = 0;
        return;
    }
    gRecovery.auto_countdown = 0;
    bool net = IsNetGame();
    if (net && car->driver == eDriver_local_human) {
        // In a network game this only starts the fade; RecoveryFadeStep moves the car later.
        RecoverCarNow(car);
    } else {
        RecoverCar(car);
    }
    if (net) {
        Notice(" ", 1500, 1);
    }
    int cost = RecoveryCost();
    // The stock is used before the player's mark, and a recovery covered by the mark costs none of
    // it.
    if (gFree_recoveries > 0) {
        gFree_recoveries--;
        NoticeText(kText_free_recovery, 1500, 1);
    } else if (net && MyRecoveryMark()) {
        NoticeText(kText_free_recovery, 1500, 1);
    } else {
        // A network recovery was paid for in PayForRecovery, so the price is only shown here and
        // not taken twice.
        if (!net) {
            TakePrice(cost);
        }
        NoticeTextAndNumber(kText_recovery_cost, cost, 1500, 1);
    }
    ResetRollOverTimers();
    PipePowerupAttachment(0);
    gRecovery.requested = 0;
}

}  // namespace held_keys

int TestCarStuck(tCar_spec* car, int probe_neighbours) {
    // No car is stuck during an action replay, nor is the player's while flying.
    if (car == nullptr || car->car_master_actor == nullptr || gAction_replay_playing ||
        (car == gSelf_car_spec && gCar_flying)) {
        return 0;
    }
    // With a wheel on the ground only the marked surface can make a car stuck.
    if (car->wheels_on_ground > 0) {
        return CachedFacesMarkRecovery(car) ? 1 : 0;
    }
    // Off its wheels and upside down: the ground search below would find
    // the road the roof lies on.
    if (car->car_master_actor->t.t.mat.m[1][1] < 0.0f) {
        return 1;
    }
    return StuckOffTheGround(car, probe_neighbours);
}

int IsCarStuck(tCar_spec* car) { return TestCarStuck(car, 1); }

void RequestCarRecovery() {
    tCar_spec* car = gSelf_car_spec;
    // Refused while the race is held or over, and while an automatic recovery or a fade is under
    // way, so two recoveries cannot overlap.
    if (car == nullptr || gEdit_picker_shown || gRace_over_time != 0 || car->knocked_out || RaceHeld() ||
        gRecovery.automatic || gRecovery.fade_start != 0) {
        return;
    }
    if (!IsNetGame()) {
        gRecovery.requested = 1;
        gRecovery.auto_countdown = 0;
        return;
    }
    uint32_t t = RaceTimeNow();
    // A due time is already set, so this press is a wish to cancel.
    if (car->recovery_due_time != 0) {
        if (!gRecovery.countdown_message) {
            return;
        }
        // With 640 ms left it is cancelled; with 600 or less it goes ahead.
        if (Since(car->recovery_due_time, t) > kCancel_margin_ms) {
            car->recovery_due_time = 0;
            // Credits go back only if some were taken; was_free remembers that from
            // PayForRecovery.
            if (!gRecovery.was_free) {
                AwardCredits(RecoveryCost());
            }
            NoticeText(kText_recovery_cancelled, 2000, 0);
        } else {
            NoticeText(kText_too_late_to_cancel, 2000, 1);
            gRecovery.too_late_to_cancel = 1;
        }
        return;
    }
    gRecovery.countdown_message = 1;
    if (!PayForRecovery()) {
        return;
    }
    gRecovery.too_late_to_cancel = 0;
    uint32_t delay = 3000;
    int type = gNet_current_game != nullptr ? gNet_current_game->type : -1;
    if (type == 7) {
        delay = gNet_special_player == gThis_net_player_index ? 5000 : 1000;
    } else if (type == 6) {
        delay = MyRecoveryMark() ? 500 : 3000;
    }
    // Counted in race time, not system time, and compared with race time in ShowRecoveryCountdown.
    car->recovery_due_time = t + delay;
}

int PayForRecovery() {
    if (!IsNetGame()) {
        return 1;
    }
    tCar_spec* car = gSelf_car_spec;
    if ((car != nullptr && car->knocked_out) || gFree_recoveries > 0 || MyRecoveryMark()) {
        // Free now, but nothing is taken from the stock yet, so a cancelled countdown costs no
        // free recovery.
        gRecovery.was_free = 1;
        return 1;
    }
    gRecovery.was_free = 0;
    int cost = RecoveryCost();
    if (gCredits < cost) {
        // Selling may still fall short, hence the second test of the credits.
        SellUpgradesToCover(cost);
    }
    if (gCredits < cost) {
        // Opens the window in which RetireStep accepts Return, measured in system time. The
        // recovery itself is given up.
        gRecovery.retire_end = PDGetMilliseconds() + kRetire_window_ms;
        NoticeText(kText_cannot_pay, 1000, 1);
        return 0;
    }
    SpendCredits(cost);
    return 1;
}

void ShowRecoveryCountdown(uint32_t t) {
    tCar_spec* car = gSelf_car_spec;
    if (car != nullptr && car->recovery_due_time != 0) {
        if (car->knocked_out) {
            car->recovery_due_time = 0;
        } else {
            int32_t left = Since(car->recovery_due_time, t);
            if (!gRecovery.too_late_to_cancel && gRecovery.countdown_message) {
                // Rounds up to started seconds: 2960 ms left shows 3, 40 ms shows 1, and a time
                // already past shows 0.
                int s = (left < 0 ? 0 : left + 1000) / 1000;
                char text[256];
                std::snprintf(text, sizeof(text), "%s %d %s", GetGameText(kText_recovering_in), s,
                              GetGameText(s > 1 ? kText_seconds : kText_second));
                Notice(text, 2000, 0);
            }
            if (left <= 0) {
                // While a fade is running the due time is dropped without a new request.
                if (!IsNetGame() || gRecovery.fade_start == 0) {
                    gRecovery.requested = 1;
                }
                car->recovery_due_time = 0;
            }
        }
    }
    if (!IsNetGame()) {
        return;
    }
    // The loop is bounded by the table as well as by the player count.
    for (int i = 0; i < gNet_player_count && i < kNet_player_capacity; i++) {
        tCar_spec* other = gNet_players[i].car;
        if (i == gThis_net_player_index || other == nullptr || other == car || other->recovery_due_time == 0 ||
            Since(t, other->recovery_due_time) < 0) {
            continue;
        }
        HideDueNetCar(other);
    }
}

void RecoverCar(tCar_spec* car) {
    if (car == nullptr || car->car_master_actor == nullptr) {
        return;
    }
    // Waiting here stops the whole program, so it is done only for the local player outside a
    // network game.
    if (car == gSelf_car_spec && car->driver == eDriver_local_human && !IsNetGame()) {
        WaitForRecoverKeyRelease();
    }
    // The halves must be joined again before the car is moved as one body.
    if (car->split_state != 0) {
        RejoinSplitCar(car);
    }
    WakeTree(car->body);
    if (car->hidden) {
        // The network fade hides the car first, so this is where it becomes visible again.
        NetShowCar(car);
    }
    // Each round uses up its position, so the next tries an older one. After the third the car
    // stays where it is, even if it still touches something.
    for (int placement = 0; placement < kPlacements; placement++) {
        int index = ChooseRecoveryPosition(car);
        PlaceCar(car, car->recovery_positions[index]);
        // Removes the position used and any newer one, so a second recovery soon after goes
        // further back.
        DropRecoveryPositions(car, index == 0 ? 1 : 2);
        if (car->body != nullptr) {
            SettleChildren(car->body);
            // After the children are turned, so the physics sees the whole tree in its new state.
            PRAXUpdateObjectTree(car->body);
        }
        if (PushClear(car)) {
            break;
        }
    }
    FinishPlacement(car);
}

void RecoverCarNow(tCar_spec* car) {
    if (car == nullptr) {
        return;
    }
    if (IsNetGame() && car == gSelf_car_spec) {
        NetHideCar(car);
        uint32_t t = RaceTimeNow();
        // Zero would mean that no fade is running, so a race time of 0 is stored as 1.
        gRecovery.fade_start = t != 0 ? t : 1;
        gRecovery.fade_placed = 0;
        gCar_recovery_fading = 1;
        NetSetMyStatus(eNet_player_recovering);
        tNet_player* me = MyNetPlayer();
        if (me != nullptr) {
            me->player_status = eNet_player_recovering;
        }
        // The car is not moved yet: RecoveryFadeStep calls RecoverCar once 500 ms have passed.
        return;
    }
    RecoverCar(car);
}

int GetFreeRecoveries() { return gFree_recoveries; }

// Added to what is left, so several awards sum up: 1 in stock and 3 more make 4.
void AddFreeRecoveries(int n) { gFree_recoveries += n; }

void ResetFreeRecoveries() { gFree_recoveries = 0; }
