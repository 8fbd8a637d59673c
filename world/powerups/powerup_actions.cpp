// The power-up actions: each row of the table gives an entry its got, lose
// and periodic action, reading the entry's float (F) and integer (I)
// parameters.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ai/ai.h"
#include "ai/opponent_records.h"
#include "ai/pedestrians.h"
#include "cars/car.h"
#include "cars/car_damage.h"
#include "cars/car_setup.h"
#include "cars/crush.h"
#include "commands/car_recovery.h"
#include "commands/commands.h"
#include "kit/actor.h"
#include "kit/pixelmap.h"
#include "network/network.h"
#include "physics/collision_pass.h"
#include "physics/physics_services.h"
#include "physics/prax.h"
#include "platform/game_clock.h"
#include "platform/joystick_config.h"
#include "platform/memory.h"
#include "platform/palettes.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "race/general_tables.h"
#include "race/race_events.h"
#include "race/race_state.h"
#include "sound/sound.h"
#include "world/car_appearance.h"
#include "world/effects.h"
#include "world/oil_spills.h"
#include "world/powerups/powerup_net.h"
#include "world/powerups/powerup_objects.h"
#include "world/powerups/powerups.h"
#include "world/world.h"

// Carries out what a power-up does to cars, pedestrians, the view and the race. The table at the
// end maps an action row to a got function, run when the power-up takes effect, a lose function
// that undoes it, and a periodic function for effects that need steady work. A got function
// normally returns the entry's number, or -1 when nothing took effect or another power-up was run
// in its place. Effects are mostly plain writes to car fields or globals that other code reads, so
// a lose function must put back the neutral value. State between calls sits in the globals here
// and in the entry itself.
float gCop_speed_factor = 1.0f;
float gCar_contact_factor = 0.0f;
int gRace_timing_flag = 0;
int gPalette_cycling = 0;
int gView_wobble_on = 0;
// A fraction of the normal field of view; period and phase below are in milliseconds of the game
// clock.
float gView_wobble_amplitude = 0.0f;
float gView_wobble_period = 0.0f;
float gView_wobble_phase = 0.0f;

namespace {

constexpr float kPhysics_scale = 6.9f;
constexpr float kTwo_pi = 6.2831853f;
constexpr float kCrush_scale = 1.4285714f;
// 65536 angle units divided by 360 degrees.
constexpr float kDegrees_to_angle = 182.04444f;
constexpr int kTurbo_opponent = 29;
constexpr int kTurbo_powerup = 5;
constexpr int kPalette_size = 256;

// Allocated at the first palette cycle and then kept; null means that no colours were saved yet.
uint8_t* gSaved_palette = nullptr;
// Game clock time at which the next wobble sound is due.
uint32_t gNext_wobble_sound = 0;
// One time for the whole game rather than one per car; Bounce uses it for the local player's car
// alone.
uint32_t gLast_jump_time = 0;

// A parameter the entry does not carry reads as 0.
float F(const tPowerup* p, int i) { return i < p->float_param_count ? p->float_params[i] : 0.0f; }
int I(const tPowerup* p, int i) { return i < p->int_param_count ? p->int_params[i] : 0; }

int Number(const tPowerup* p) { return PowerupNumber(p); }
// True just for the local player in a network game; callers use it to decide whether the action is
// announced to the others.
int Tell(const tCar_spec* car) { return gNet_mode != 0 && car != nullptr && car->driver == eDriver_local_human; }
int IsPlayer(const tCar_spec* car) { return car != nullptr && car->driver == eDriver_local_human; }
int PlayerLeft(tCar_spec* car) { return gNet_mode != 0 && NetPlayerMarkedOut(car); }

// Called after a velocity was changed by hand, so that a body marked as resting moves again. A car
// without a body is skipped.
void Wake(tCar_spec* car) {
    if (car->body != nullptr) {
        PRAXSetTreeAtRest(car->body, 0);
    }
}

// ---- rows of one value set and put back

int GotCredits(tPowerup* p, tCar_spec* car) {
    if (IsPlayer(car)) {
        // With the second bound not above the first, the amount is fixed at the first. The
        // division rounds down to whole hundreds: 1999 becomes 1900.
        int amount = RandomIntInRange(I(p, 0), I(p, 1) > I(p, 0) ? I(p, 1) : I(p, 0)) / 100 * 100;
        // Two characters more than the name's capacity leave room for the added blank and the
        // terminator.
        char label[kPowerup_name_capacity + 2];
        std::snprintf(label, sizeof label, "%s ", p->name);
        if (gRace_events.award_credits_with_label != nullptr) {
            gRace_events.award_credits_with_label(amount, label);
        }
    }
    return Number(p);
}

int GotPedSpeed(tPowerup* p, tCar_spec*) {
    gPed_speed_factor = F(p, 0);
    return Number(p);
}
void LosePedSpeed(tPowerup*, tCar_spec*) { gPed_speed_factor = 1.0f; }

int GotPedScale(tPowerup* p, tCar_spec*) {
    const br_vector3 scale{{F(p, 0), F(p, 1), F(p, 2)}};
    ScaleAllPeds(&scale);
    return Number(p);
}
void LosePedScale(tPowerup*, tCar_spec*) {
    const br_vector3 one{{1.0f, 1.0f, 1.0f}};
    ScaleAllPeds(&one);
}

// The pedestrian switches: a row sets one, its lose clears it.
template <int* kSwitch>
int GotSwitch(tPowerup* p, tCar_spec*) {
    *kSwitch = 1;
    return Number(p);
}
template <int* kSwitch>
void LoseSwitch(tPowerup*, tCar_spec*) {
    *kSwitch = 0;
}
// The pedestrians' effect switches.
template <int tPed_effect_switches::*kSwitch>
int GotPedSwitch(tPowerup* p, tCar_spec*) {
    gPed_switches.*kSwitch = 1;
    return Number(p);
}
template <int tPed_effect_switches::*kSwitch>
void LosePedSwitch(tPowerup*, tCar_spec*) {
    gPed_switches.*kSwitch = 0;
}

int GotRandom(tPowerup* p, tCar_spec* car) {
    if (p->int_param_count > 0) {
        // Both ends of the range can be drawn, hence the count less one: four parameters give
        // index 0 to 3.
        PickUpPowerup(car, I(p, RandomIntInRange(0, p->int_param_count - 1)), 1, 1);
    }
    // The chosen power-up has been run by the call above, so this entry itself reports no effect.
    return -1;
}

int GotInvulnerable(tPowerup* p, tCar_spec* car) {
    // GotRandomKick reads both: flag 1 spares the car the crushing and flag 2 the damage to its
    // units.
    car->race_flags[1] = car->race_flags[2] = 1;
    return Number(p);
}
void LoseInvulnerable(tPowerup*, tCar_spec* car) {
    // A player marked out of the network game keeps the flags as they are.
    if (!PlayerLeft(car)) {
        car->race_flags[1] = car->race_flags[2] = 0;
    }
}

// Player-only flags of the race flow and the controls.
template <int* kFlag>
int GotPlayerFlag(tPowerup* p, tCar_spec* car) {
    if (IsPlayer(car)) {
        *kFlag = 1;
    }
    return Number(p);
}
template <int* kFlag>
void LosePlayerFlag(tPowerup*, tCar_spec* car) {
    if (IsPlayer(car)) {
        *kFlag = 0;
    }
}

int GotRepair(tPowerup* p, tCar_spec* car) {
    if (IsPlayer(car)) {
        RepairPlayerCar();
    }
    return Number(p);
}

int GotTimerToggle(tPowerup* p, tCar_spec* car) {
    if (IsPlayer(car) && gRace_events.set_timer_frozen != nullptr) {
        // Flips the present state, so a second pick-up starts the timer again, whereas the lose
        // action below sets it running whatever the state.
        gRace_events.set_timer_frozen(!gRace_events.timer_frozen());
    }
    return Number(p);
}
void LoseTimerToggle(tPowerup*, tCar_spec* car) {
    if (IsPlayer(car) && gRace_events.set_timer_frozen != nullptr) {
        gRace_events.set_timer_frozen(0);
    }
}

void StartBoost(tCar_spec* car, const tPowerup* p) {
    car->power_up_factors[3] = F(p, 0);
    car->power_up_factors[2] = F(p, 1);
    // The parameters are not passed in order: float 6 goes third, ahead of floats 4 and 5.
    // GotSuspension reorders its own in the same way.
    SetCarSuspensionGeometry(car, F(p, 2), F(p, 3), F(p, 6), F(p, 4), F(p, 5));
    // The feedback effect starts just for an entry with a hold time.
    if (p->hold_value > 0) {
        PlayForceFeedbackEffect("Afterburner", 1);
    }
}
void EndBoost(tCar_spec* car) {
    StopForceFeedbackEffect();
    car->power_up_factors[3] = car->power_up_factors[2] = 1.0f;
    // Three scales of 1 and two offsets of 0 are the neutral values; LoseSuspension uses the same
    // ones.
    SetCarSuspensionGeometry(car, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f);
}
int GotBoost(tPowerup* p, tCar_spec* car) {
    StartBoost(car, p);
    return Number(p);
}
void LoseBoost(tPowerup*, tCar_spec* car) { EndBoost(car); }

int GotRaceFlag(tPowerup* p, tCar_spec* car) {
    car->race_flags[0] = 1;
    return Number(p);
}
void LoseRaceFlag(tPowerup*, tCar_spec* car) { car->race_flags[0] = 0; }

int GotTimeBonus(tPowerup* p, tCar_spec* car) {
    // In a network game the bonus is another power-up, named by gNet_time_bonus_powerup, and its
    // result is returned as this one's.
    if (gNet_mode != 0) {
        // A time bonus naming a time bonus would call itself for ever.
        const tPowerup* bonus = PowerupOf(gNet_time_bonus_powerup);
        if (bonus == nullptr || bonus->action_row == p->action_row) {
            return -1;
        }
        return UsePowerup(car, gNet_time_bonus_powerup, Tell(car), 1, 0);
    }
    if (IsPlayer(car)) {
        gRace_events.award_time(RandomIntInRange(I(p, 0), I(p, 1) > I(p, 0) ? I(p, 1) : I(p, 0)));
    }
    return Number(p);
}

int GotCrush(tPowerup* p, tCar_spec* car) {
    // A crush term of 3.5 gives an impact of 0.5.
    CrushCarFromImpact(car, car->crush_term / 7.0f);
    if (IsPlayer(car)) {
        for (int id : {5000, 5001, 5002}) {
            StartSoundFull(gEffects_outlet, id, 1, 255, 255, 65536, 65536);
        }
    }
    return Number(p);
}

int GotPaletteCycle(tPowerup* p, tCar_spec* car) {
    if (IsPlayer(car) && gRender_palette != nullptr) {
        // The colours are saved once. Picking this up again while the palette is cycling must not
        // save the shifted colours as the originals.
        if (gSaved_palette == nullptr) {
            gSaved_palette = static_cast<uint8_t*>(MemAllocate(kPalette_size * 4, kMem_misc));
            std::memcpy(gSaved_palette, gRender_palette->pixels, kPalette_size * 4);
        }
        gPalette_cycling = 1;
    }
    return Number(p);
}
void LosePaletteCycle(tPowerup*, tCar_spec* car) {
    if (IsPlayer(car)) {
        gPalette_cycling = 0;
        // The saved copy stays allocated, so a later cycle starts from the same colours.
        if (gSaved_palette != nullptr && gRender_palette != nullptr) {
            std::memcpy(gRender_palette->pixels, gSaved_palette, kPalette_size * 4);
            SwitchToRenderPalette();
        }
    }
}
void CyclePalette(tPowerup*, uint32_t) {
    if (!gPalette_cycling || gSaved_palette == nullptr || gRender_palette == nullptr) {
        return;
    }
    uint32_t* entries = static_cast<uint32_t*>(gRender_palette->pixels);
    const uint32_t* saved = reinterpret_cast<const uint32_t*>(gSaved_palette);
    // The cycle moves on one entry each 100 ms.
    uint32_t shift = GameClockMs() / 100;
    // Entry 0 and entries 224 to 255 are not rewritten, though their saved colours do pass through
    // the others. With a shift of 40, entry 223 takes saved colour 263 % 256 = 7. Reading from the
    // saved copy keeps errors from adding up.
    for (int i = 1; i < 224; i++) {
        entries[i] = saved[(shift + i) % kPalette_size];
    }
    SwitchToRenderPalette();
}

// The opponents' speed, and the turbo opponent's boost with it.
tCar_spec* TurboOpponent() {
    // Looks through car category 2 for the car with index 29; null when it is not there, and both
    // callers allow for that.
    for (int i = 0; i < GetCarCount(2); i++) {
        tCar_spec* car = GetCarSpec(2, i);
        if (car != nullptr && car->index == kTurbo_opponent) {
            return car;
        }
    }
    return nullptr;
}
int GotOpponentSpeed(tPowerup* p, tCar_spec*) {
    gOpponent_activity_factor = F(p, 0);
    tCar_spec* turbo = TurboOpponent();
    // The boost's strengths come from power-up 5's own entry, not from p, whose first float is the
    // activity factor.
    tPowerup* boost = PowerupOf(kTurbo_powerup);
    if (turbo != nullptr && boost != nullptr) {
        StartBoost(turbo, boost);
    }
    return Number(p);
}
void LoseOpponentSpeed(tPowerup*, tCar_spec*) {
    if (tCar_spec* turbo = TurboOpponent()) {
        EndBoost(turbo);
    }
    // Reset whether or not the turbo opponent was found.
    gOpponent_activity_factor = 1.0f;
}

int GotCopSpeed(tPowerup* p, tCar_spec*) {
    gCop_speed_factor = F(p, 0);
    return Number(p);
}
void LoseCopSpeed(tPowerup*, tCar_spec*) { gCop_speed_factor = 1.0f; }

int GotGravity(tPowerup* p, tCar_spec*) {
    gGravity_multiplier = F(p, 0);
    return Number(p);
}
// Goes back to the default multiplier, which need not be 1.
void LoseGravity(tPowerup*, tCar_spec*) { gGravity_multiplier = gDefault_gravity_multiplier; }

int GotContactFactor(tPowerup* p, tCar_spec*) {
    gCar_contact_factor = F(p, 0);
    return Number(p);
}
void LoseContactFactor(tPowerup*, tCar_spec*) { gCar_contact_factor = 0.0f; }

int GotContactFlag(tPowerup* p, tCar_spec* car) {
    car->race_flags[3] = 1;
    return Number(p);
}
void LoseContactFlag(tPowerup*, tCar_spec* car) { car->race_flags[3] = 0; }

int GotBouncing(tPowerup* p, tCar_spec* car) {
    // Turns jumps per second into milliseconds between jumps: 2 gives 500. A rate of 0 or less
    // must not be divided by and gives 0.
    car->power_up_values[0] = F(p, 0) > 0.0f ? 1000.0f / F(p, 0) : 0.0f;
    car->power_up_values[1] = F(p, 1);
    // Lets the first bounce come without waiting out an interval from an earlier pick-up.
    gLast_jump_time = 0;
    return Number(p);
}
void LoseBouncing(tPowerup*, tCar_spec* car) { car->power_up_values[0] = car->power_up_values[1] = 0.0f; }

void Jump(tCar_spec* car, float strength) {
    PratcamEvent(42);
    if (car->body != nullptr) {
        // Adds to the upward speed the car already has; a strength of 69 adds 10.
        car->body->velocity.v[1] += strength / kPhysics_scale;
    }
    if (IsPlayer(car)) {
        StartSound(gEffects_outlet, 9010);
    }
    // Last, once the new velocity is set.
    Wake(car);
}
void Bounce(tPowerup* p, uint32_t) {
    tCar_spec* car = p->car;
    uint32_t now = GameClockMs();
    // The car jumps again only with at least three wheels down and the interval over, so it cannot
    // climb by jumping in mid-air.
    if (!IsPlayer(car) || car->wheels_on_ground <= 2 ||
        static_cast<float>(now - gLast_jump_time) < car->power_up_values[0]) {
        return;
    }
    gLast_jump_time = now;
    Jump(car, car->power_up_values[1]);
}

int GotSuspension(tPowerup* p, tCar_spec* car) {
    SetCarSuspensionGeometry(car, F(p, 0), F(p, 1), F(p, 4), F(p, 2), F(p, 3));
    return Number(p);
}
void LoseSuspension(tPowerup*, tCar_spec* car) { SetCarSuspensionGeometry(car, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f); }

// The car's power-up factors 1 to 3: a row sets one, its lose puts 1.0 back.
template <int kFactor>
int GotFactor(tPowerup* p, tCar_spec* car) {
    car->power_up_factors[kFactor] = F(p, 0);
    return Number(p);
}
template <int kFactor>
void LoseFactor(tPowerup*, tCar_spec* car) {
    car->power_up_factors[kFactor] = 1.0f;
}

int GotRecoveries(tPowerup* p, tCar_spec* car) {
    if (IsPlayer(car)) {
        AddFreeRecoveries(I(p, 0));
    }
    return Number(p);
}
// Refreshed at each periodic call, since recoveries are also used up outside this file's actions.
void CountRecoveries(tPowerup* p, uint32_t) { p->counter = GetFreeRecoveries(); }

int GotSolidGreen(tPowerup* p, tCar_spec* car) {
    // This factor acts as resistance to being pushed: RepulseCars divides by it, and GotRandomKick
    // skips a car whose factor is above 1.
    car->power_up_factors[0] = F(p, 0);
    PaintCarSolidGreen(car);
    return Number(p);
}
void LoseSolidGreen(tPowerup*, tCar_spec* car) {
    car->power_up_factors[0] = 1.0f;
    // UncloakCar also takes off the green paint, so cloaking and this row share one way back.
    UncloakCar(car);
}

int GotRandomKick(tPowerup* p, tCar_spec* car) {
    // A car that cannot be kicked still counts as a success, so no -1 is returned.
    if (car->power_up_factors[0] > 1.0f || PlayerLeft(car) || car->body == nullptr) {
        return Number(p);
    }
    tCollision_object* body = car->body;
    // A mass of 0 or less is replaced by 1, as it divides all three changes below.
    float mass = body->mass > 0.0f ? body->mass : 1.0f;
    // The same draw moves a heavier car less: ten times the mass gives a tenth of the speed.
    body->velocity.v[1] += RandomFloatInRange(F(p, 0), F(p, 1)) / (mass * kPhysics_scale);
    body->angular_velocity.v[2] += RandomFloatSymmetric(F(p, 2)) * kTwo_pi / mass;
    body->angular_velocity.v[0] += RandomFloatSymmetric(F(p, 3)) * kTwo_pi / mass;
    if (car->driver > 5) {
        // A crush term of 0.7 gives s = 1, so each unit takes 0 to 25 damage and the impact is
        // 0.1.
        float s = car->crush_term * kCrush_scale;
        if (!car->race_flags[2]) {
            for (int unit = 0; unit < kZorevu_unit_count; unit++) {
                AddZorevuToCarSystem(car, unit, RandomIntInRange(0, static_cast<int>(s * 25.0f)));
            }
        }
        if (!car->race_flags[1]) {
            CrushCarFromImpact(car, s * 0.1f);
        }
    }
    Wake(car);
    return Number(p);
}

int GotPedRadius(tPowerup* p, tCar_spec* car) {
    // Stored squared: a radius of 3 is kept as 9, and 0 is the value without the power-up.
    car->ped_radius_squared = F(p, 0) * F(p, 0);
    return Number(p);
}
void LosePedRadius(tPowerup*, tCar_spec* car) { car->ped_radius_squared = 0.0f; }

int GotPedUniformScale(tPowerup* p, tCar_spec*) {
    ScaleAllPedsUniformly(F(p, 0));
    return Number(p);
}
void LosePedUniformScale(tPowerup*, tCar_spec*) { ScaleAllPedsUniformly(1.0f); }

// The reset value is an int because float template parameters need C++20; the lose function
// converts it.
template <float* kValue, int kReset>
int GotPedValue(tPowerup* p, tCar_spec*) {
    *kValue = F(p, 0);
    return Number(p);
}
template <float* kValue, int kReset>
void LosePedValue(tPowerup*, tCar_spec*) {
    *kValue = static_cast<float>(kReset);
}

// The result is LayMine's own, so laying the mine decides whether the power-up counts.
int GotMine(tPowerup* p, tCar_spec* car) { return LayMine(p, car); }

int GotSlick(tPowerup* p, tCar_spec* car) {
    PlayForceFeedbackEffect("Oil_Slick", 0);
    StartCarOilSpill(car);
    return Number(p);
}

int GotJump(tPowerup* p, tCar_spec* car) {
    PlayForceFeedbackEffect("Kangeroo", 0);
    Jump(car, F(p, 0));
    return Number(p);
}

int GotPedRay(tPowerup* p, tCar_spec* car) {
    // When the ray does not apply, the -1 comes before the feedback, so the player feels nothing.
    if (!ApplyPedRay(car, F(p, 0))) {
        return -1;
    }
    PlayForceFeedbackEffect("Ped_Ray", 0);
    return Number(p);
}

int GotRepulse(tPowerup* p, tCar_spec* car) { return RepulseCars(p, car, Tell(car)); }

int GotGhosts(tPowerup* p, tCar_spec*) {
    MakePedsGhosts();
    return Number(p);
}
void LoseGhosts(tPowerup*, tCar_spec*) { MakePedsSolid(); }

int GotPedRepulse(tPowerup* p, tCar_spec* car) {
    // Floats 1 and 2 change places in this call.
    if (!ApplyPedRepulse(car, F(p, 0), F(p, 2), F(p, 1), F(p, 3))) {
        return -1;
    }
    PlayForceFeedbackEffect("Repulse", 0);
    return Number(p);
}

// ---- upgrades: levels (row 46) or their maxima (row 47)

int CategoryCeiling(int maxima, tCar_spec* car, int k) {
    // A level is limited by the car's own maximum for that category, and the maximum in turn by
    // the player's ceiling.
    return maxima ? gPlayer_upgrade_ceiling[k] : car->upgrade_maxima[k];
}

// Adds a to category k: the change.
int AddToCategory(int maxima, tCar_spec* car, int k, int a) {
    int* value = maxima ? &car->upgrade_maxima[k] : &car->upgrade_levels[k];
    int ceiling = CategoryCeiling(maxima, car, k);
    // A negative amount means fill to the ceiling: at value 2 with ceiling 5, a becomes 3. A
    // category already full reports no change.
    if (a < 0) {
        if (*value >= ceiling) {
            return 0;
        }
        a = ceiling - *value;
    }
    // In network game type 7 the special player, when local, gets no level in category 1; a raised
    // maximum is still allowed.
    if (!maxima && k == 1 && gNet_mode != 0 && gNet_current_game != nullptr && gNet_current_game->type == 7 &&
        IsPlayer(car) && gNet_special_player == gThis_net_player_index) {
        return 0;
    }
    // The sum is held at the ceiling, but a value already above it is never lowered. From 4,
    // adding 3 with ceiling 5 gives 5 and a change of 1; from 6 it stays 6, a change of 0.
    int before = *value;
    *value = *value + a > ceiling ? (ceiling > before ? ceiling : before) : *value + a;
    return *value - before;
}

int GotUpgrade(tPowerup* p, tCar_spec* car, int maxima) {
    int changed = 0;
    int result = Number(p);
    // With three amounts set, each category is raised by its own. Otherwise the first one set
    // names the category and the amount.
    if (I(p, 0) != 0 && I(p, 1) != 0 && I(p, 2) != 0) {
        for (int k = 0; k < kUpgrade_kinds; k++) {
            changed |= AddToCategory(maxima, car, k, I(p, k));
        }
    } else {
        int first = I(p, 0) != 0 ? 0 : I(p, 1) != 0 ? 1 : 2;
        int amount = I(p, first);
        int k = first;
        changed = amount != 0 ? AddToCategory(maxima, car, k, amount) : 0;
        if (changed == 0 && amount != 0) {
            // The wanted category is full, so the other two are tried with the same amount,
            // starting on a random side.
            int direction = ChanceInPercent(50) ? 1 : -1;
            for (int step = 1; step <= 2 && changed == 0; step++) {
                // Adding the count before the second remainder keeps the index from going
                // negative: from 0 going down, -1 becomes 2.
                k = ((first + direction * step) % kUpgrade_kinds + kUpgrade_kinds) % kUpgrade_kinds;
                changed = AddToCategory(maxima, car, k, amount);
            }
        }
        // The returned number moves with the category really raised: wanted 0 but raised 2 gives
        // the entry's number plus 2. This relies on the entries for the three categories standing
        // in a row.
        result += k - first;
    }
    // Nothing could be raised, so credits are paid instead. The columns hold the skill levels
    // first and the network game types after them.
    if (changed == 0) {
        int column = gNet_mode != 0 && gNet_current_game != nullptr ? kSkill_level_count + gNet_current_game->type
                                                                    : gSkill_level;
        if (column >= 0 && column < kGeneral_column_count) {
            gRace_events.award_credits(static_cast<int>(gUpgrade_powerup_credits[maxima][column]));
        }
        return -1;
    }
    return result;
}
int GotUpgradeLevels(tPowerup* p, tCar_spec* car) { return GotUpgrade(p, car, 0); }
int GotUpgradeMaxima(tPowerup* p, tCar_spec* car) { return GotUpgrade(p, car, 1); }

// ---- the view wobble

void NextWobbleSound(uint32_t now) { gNext_wobble_sound = now + RandomIntInRange(1500, 3000); }

int GotWobble(tPowerup* p, tCar_spec* car) {
    if (IsPlayer(car)) {
        StartSound(gEffects_outlet, 3601);
        // Puts the next sound 1.5 to 3 seconds away, so it does not follow at once on the one just
        // started.
        NextWobbleSound(GameClockMs());
        gView_wobble_amplitude = F(p, 0);
        gView_wobble_period = RandomFloatInRange(F(p, 1), F(p, 2));
        // A random phase lets each wobble start at a different point of its swing; a period of 0
        // has no phase to draw.
        gView_wobble_phase = gView_wobble_period > 0.0f ? RandomFloatInRange(0.0f, gView_wobble_period) : 0.0f;
        gView_wobble_on = 1;
    }
    return Number(p);
}

void SetFieldOfView(br_actor* camera, float factor) {
    // The type is tested before type_data is read as a camera, as another kind of actor keeps
    // other data there.
    if (camera != nullptr && camera->type == BR_ACTOR_CAMERA && camera->type_data != nullptr) {
        // Worked out from gCamera_angle each time, so repeated calls do not build up. A factor of
        // 1.1 on 50 degrees gives 55 degrees, or 10012 units.
        static_cast<br_camera*>(camera->type_data)->field_of_view =
            static_cast<br_angle>(factor * gCamera_angle * kDegrees_to_angle);
    }
}

void Wobble(tPowerup*, uint32_t) {
    if (!gView_wobble_on) {
        return;
    }
    uint32_t now = GameClockMs();
    // A period of 0 (or less) has no wobble to divide by.
    float factor = 1.0f;
    if (gView_wobble_period > 0.0f) {
        // The position within the period, from 0 up to 1. With a period of 2000 and a sum of 2500,
        // t is 0.25, where the sine peaks and the factor is 1 plus the amplitude.
        float t = std::fmod(static_cast<float>(now) + gView_wobble_phase, gView_wobble_period) / gView_wobble_period;
        factor = 1.0f + gView_wobble_amplitude * std::sin(kTwo_pi * t);
    }
    SetFieldOfView(gCamera, factor);
    if (now >= gNext_wobble_sound) {
        StartSoundFull(gEffects_outlet, ChanceInPercent(50) ? 3602 : 3603, 1, 255, 255, RandomIntInRange(49152, 81920),
                       65536);
        NextWobbleSound(now);
    }
}

void LoseWobble(tPowerup*, tCar_spec* car) {
    if (!IsPlayer(car)) {
        return;
    }
    gView_wobble_amplitude = 0.0f;
    gView_wobble_on = 0;
    // A factor of 1 puts the normal angle back. The flag is already off by then, so Wobble will
    // not change it again.
    SetFieldOfView(gCamera, 1.0f);
    for (br_actor* camera : {gCamera, gRearview_camera}) {
        if (camera != nullptr) {
            br_matrix34& m = camera->t.t.mat;
            // Resets just the rotation part of both cameras; row 3, their position, is left as it
            // is.
            for (int r = 0; r < 3; r++) {
                for (int c = 0; c < 3; c++) {
                    m.m[r][c] = r == c ? 1.0f : 0.0f;
                }
            }
        }
    }
}

int GotFlamer(tPowerup* p, tCar_spec* car) {
    if (!ApplyPedFlamer(car)) {
        return -1;
    }
    PlayForceFeedbackEffect("Flamer", 0);
    return Number(p);
}

int GotCalm(tPowerup* p, tCar_spec*) {
    // With no pedestrians about, nothing is calmed and neither message nor sound is given.
    if (GetPedCount() < 1) {
        return -1;
    }
    CalmAllPeds();
    gRace_events.show_headup_message(4, 0, 3000, -4, GetGameText(274));
    StartSound(gEffects_outlet, 3801);
    return Number(p);
}

int GotCancel(tPowerup* p, tCar_spec*) {
    int ended = 0;
    for (int n = 0; n < gNumber_of_powerups; n++) {
        // A start time of 0 marks an entry that is not running. The cancelling power-up skips
        // itself, as it must not be ended in the middle of its own got action.
        if (gPowerups[n].start_time != 0 && &gPowerups[n] != p) {
            EndPowerup(&gPowerups[n]);
            ended = 1;
        }
    }
    // The tail is not held by a running entry, so it is dropped separately and counts as something
    // ended.
    if (gTail_state == 2) {
        DropTail();
        ended = 1;
    }
    if (!ended) {
        return -1;
    }
    gRace_events.show_headup_message(4, 0, 3000, -4, GetGameText(275));
    StartSound(gEffects_outlet, 3802);
    return Number(p);
}

// AttachTail returns 0 on success, the reverse of the ped functions above.
int GotAttachTail(tPowerup* p, tCar_spec* car) { return AttachTail(car) == 0 ? Number(p) : -1; }
int GotDropTail(tPowerup* p, tCar_spec*) {
    DropTail();
    return Number(p);
}

// Cloaking: once per car, in a network game only, at most the list's room.
int GotCloak(tPowerup* p, tCar_spec* car) {
    if (gNet_mode != 0) {
        CloakCar(car);
    }
    return Number(p);
}
void LoseCloak(tPowerup*, tCar_spec* car) { UncloakCar(car); }

}  // namespace

int RepulseCars(tPowerup* p, tCar_spec* user, int tell) {
    const float range = F(p, 3);
    int hit = 0;
    uint32_t now = GameClockMs();
    for (int category = 0; category <= 4; category++) {
        for (int i = 0; i < GetCarCount(category); i++) {
            tCar_spec* target = GetCarSpec(category, i);
            if (target == nullptr || target == user || target->car_master_actor == nullptr) {
                continue;
            }
            br_vector3 d;
            for (int c = 0; c < 3; c++) {
                d.v[c] = target->pos.v[c] - user->pos.v[c];
            }
            float distance = std::sqrt(d.v[0] * d.v[0] + d.v[1] * d.v[1] + d.v[2] * d.v[2]);
            // Written as a negated test so that a distance that is not a number is skipped too.
            if (!(distance < range)) {
                continue;
            }
            // Set before the push, so a car without a body still counts as hit and gets its beam.
            hit = 1;
            // In network mode 3 no speeds are changed here; the hit, beam and sound still happen.
            if (gNet_mode != 3 && target->body != nullptr) {
                float factor = target->power_up_factors[0] != 0.0f ? target->power_up_factors[0] : 1.0f;
                // The push fades evenly with distance: range 10, distance 4 and factor 2 give 0.6
                // / 2 = 0.3. A factor of 0 is read as 1 to avoid dividing by it.
                float k = (range - distance) / range / factor;
                br_vector3 unit = d;
                // Two cars at the very same place have no direction; the zero vector is kept and
                // just the upward part below is applied.
                if (distance > 0.0f) {
                    for (float& v : unit.v) v /= distance;
                }
                // A nearly level push gets float 1 as its upward part, so that cars on flat ground
                // are lifted. The vector is not scaled back to length 1.
                if (std::fabs(unit.v[1]) < 0.1f) {
                    unit.v[1] = F(p, 1);
                }
                for (int c = 0; c < 3; c++) {
                    target->body->velocity.v[c] += k * F(p, 0) * unit.v[c];
                    target->body->angular_velocity.v[c] += RandomFloatSymmetric(k * F(p, 2));
                }
                Wake(target);
                // Records who pushed the car and when, so that the push can be traced to the user.
                target->last_hit_by = user;
                target->last_hit_time = now;
            }
            AddBeamEffect(now, user, target, &user->pos, &target->pos, 0.06f, 0.12f);
        }
    }
    // Sent before the test for a hit, so the other machines are told even when no car was in
    // range. A caller passes tell as 0 to keep the action local.
    if (gNet_mode != 0 && tell) {
        NetSendRepulse(user, Number(p));
    }
    if (!hit) {
        return -1;
    }
    if (IsPlayer(user)) {
        StartSoundAtPoint(gEffects_outlet, 4900, &user->pos, nullptr, 1, 255, 65536, 65536);
    }
    return Number(p);
}

// clang-format off
const tPowerup_action_row gPowerup_actions[kPowerup_action_rows] = {
    /*  0 */ {GotCredits, nullptr, nullptr},
    /*  1 */ {GotPedSpeed, LosePedSpeed, nullptr},
    /*  2 */ {GotPedScale, LosePedScale, nullptr},
    /*  3 */ {GotPedSwitch<&tPed_effect_switches::exploding>, LosePedSwitch<&tPed_effect_switches::exploding>, nullptr},
    /*  4 */ {GotRandom, nullptr, nullptr},
    /*  5 */ {GotInvulnerable, LoseInvulnerable, nullptr},
    /*  6 */ {GotPlayerFlag<&gInstant_handbrake>, LosePlayerFlag<&gInstant_handbrake>, nullptr},
    /*  7 */ {GotRepair, nullptr, nullptr},
    /*  8 */ {GotTimerToggle, LoseTimerToggle, nullptr},
    /*  9 */ {GotBoost, LoseBoost, nullptr},
    /* 10 */ {GotRaceFlag, LoseRaceFlag, nullptr},
    /* 11 */ {GotTimeBonus, nullptr, nullptr},
    /* 12 */ {GotCrush, nullptr, nullptr},
    /* 13 */ {GotPaletteCycle, LosePaletteCycle, CyclePalette},
    /* 14 */ {GotOpponentSpeed, LoseOpponentSpeed, nullptr},
    /* 15 */ {GotCopSpeed, LoseCopSpeed, nullptr},
    /* 16 */ {GotGravity, LoseGravity, nullptr},
    /* 17 */ {GotContactFactor, LoseContactFactor, nullptr},
    /* 18 */ {GotContactFlag, LoseContactFlag, nullptr},
    /* 19 */ {GotBouncing, LoseBouncing, Bounce},
    /* 20 */ {GotSuspension, LoseSuspension, nullptr},
    /* 21 */ {GotFactor<2>, LoseFactor<2>, nullptr},
    /* 22 */ {GotFactor<1>, LoseFactor<1>, nullptr},
    /* 23 */ {GotPedSwitch<&tPed_effect_switches::no_kill>, LosePedSwitch<&tPed_effect_switches::no_kill>, nullptr},
    /* 24 */ {GotPedSwitch<&tPed_effect_switches::freeze>, LosePedSwitch<&tPed_effect_switches::freeze>, nullptr},
    /* 25 */ {GotPedSwitch<&tPed_effect_switches::attraction>, LosePedSwitch<&tPed_effect_switches::attraction>, nullptr},
    /* 26 */ {GotRecoveries, nullptr, CountRecoveries},
    /* 27 */ {GotSolidGreen, LoseSolidGreen, nullptr},
    /* 28 */ {GotPlayerFlag<&gSwapped_controls>, LosePlayerFlag<&gSwapped_controls>, nullptr},
    /* 29 */ {GotPlayerFlag<&gRace_timing_flag>, LosePlayerFlag<&gRace_timing_flag>, nullptr},
    /* 30 */ {GotRandomKick, nullptr, nullptr},
    /* 31 */ {GotPedRadius, LosePedRadius, nullptr},
    /* 32 */ {GotPedUniformScale, LosePedUniformScale, nullptr},
    /* 33 */ {GotPedValue<&gPed_switches.twitch, 0>, LosePedValue<&gPed_switches.twitch, 0>, nullptr},
    /* 34 */ {GotMine, nullptr, nullptr},
    /* 35 */ {GotSlick, nullptr, nullptr},
    /* 36 */ {GotJump, nullptr, nullptr},
    /* 37 */ {GotPedRay, nullptr, nullptr},
    /* 38 */ {GotRepulse, nullptr, nullptr},
    /* 39 */ {GotPedSwitch<&tPed_effect_switches::giblets>, LosePedSwitch<&tPed_effect_switches::giblets>, nullptr},
    /* 40 */ {GotGhosts, LoseGhosts, nullptr},
    /* 41 */ {GotPedSwitch<&tPed_effect_switches::move_111>, LosePedSwitch<&tPed_effect_switches::move_111>, nullptr},
    /* 42 */ {GotPedSwitch<&tPed_effect_switches::move_112>, LosePedSwitch<&tPed_effect_switches::move_112>, nullptr},
    /* 43 */ {GotPedValue<&gPed_gravity_factor, 1>, LosePedValue<&gPed_gravity_factor, 1>, nullptr},
    /* 44 */ {GotPedSwitch<&tPed_effect_switches::move_31>, LosePedSwitch<&tPed_effect_switches::move_31>, nullptr},
    /* 45 */ {GotPedRepulse, nullptr, nullptr},
    /* 46 */ {GotUpgradeLevels, nullptr, nullptr},
    /* 47 */ {GotUpgradeMaxima, nullptr, nullptr},
    /* 48 */ {GotWobble, LoseWobble, Wobble},
    /* 49 */ {GotFlamer, nullptr, nullptr},
    /* 50 */ {GotCalm, nullptr, nullptr},
    /* 51 */ {GotCancel, nullptr, nullptr},
    /* 52 */ {GotAttachTail, nullptr, nullptr},
    /* 53 */ {GotDropTail, nullptr, nullptr},
    /* 54 */ {GotCloak, LoseCloak, nullptr},
    /* 55 */ {nullptr, nullptr, nullptr},
};
// clang-format on
