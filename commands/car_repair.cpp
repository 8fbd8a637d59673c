// Repair for credits while the repair key is held (a double tap keeps it
// going until the car is whole): the bodywork first, the damage units in
// proportion, the cost in whole tens.
#include <cmath>

#include "cars/car.h"
#include "cars/crush.h"
#include "commands/car_recovery.h"
#include "commands/commands.h"
#include "commands/held_keys_internal.h"
#include "game/game_flow.h"
#include "platform/game_clock.h"
#include "platform/keyboard.h"
#include "race/general_tables.h"
#include "race/race_state.h"
#include "world/effects.h"

namespace held_keys {

tRepair_state gRepair = {};

namespace {

enum {
    kSound_repair = 5200,
    kText_repair_cost = 5,
    kText_free_repair = 4,
    kDouble_tap_ms = 1200,
};

// Lowers the damage units by the part of the bodywork repaired; the cost of
// the points removed, in whole tens.
int RepairDamageUnits(tCar_spec* car, float repaired, float total) {
    if (total <= 0.0f) {
        return 0;
    }
    float per_point = gGeneral_recovery_prices.repair_cost_per_point[GeneralColumn()];
    float cost = 0.0f;
    float part = repaired / total;
    for (tZorevu_unit& unit : car->zorevu_units) {
        int damage = unit.zorevu_level;
        int lowered = damage - static_cast<int>(std::floor(part * static_cast<float>(damage)));
        lowered = lowered < 0 ? 0 : lowered > 99 ? 99 : lowered;
        int removed = damage - lowered;
        unit.zorevu_level = lowered;
        gRepair.point_carry += removed;
        cost += per_point * static_cast<float>(removed);
    }
    gRepair.point_carry %= 100;
    int whole = static_cast<int>(cost);
    return whole - whole % 10;
}

void EndRepairHold() {
    if (gRepair.key_held) {
        gRepair.released = 1;
        gRepair.release_time = GameClockMs();
    }
    gRepair.key_held = 0;
    gRepair.hold_total = 0;
    gRepair.point_carry = 0;
    StopSoundFully(&gRepair.sound, nullptr);
}

}  // namespace

void RepairStep(uint32_t frame_time) {
    tCar_spec* car = gSelf_car_spec;
    bool key = ActionKeyDown(kAction_repair) != 0;
    if (!(gRepair.auto_repair || key) || gRace_over_time != 0 || car->knocked_out || RaceHeld() || gChat_typing) {
        EndRepairHold();
        return;
    }
    if (car->split_state != 0) {
        RecoverCar(car);
    }
    if (key && !gRepair.key_held && gRepair.released && Since(GameClockMs(), gRepair.release_time) < kDouble_tap_ms) {
        gRepair.auto_repair = 1;
    }
    gRepair.key_held = key;

    // The bodywork repaired this frame: what was left at the last step less
    // what is left now (nothing known on the first step of a race, nor after new dents).
    float left = RepairCarGraduallyById(car->car_ID, frame_time, nullptr);
    bool measured = gRepair.measured && left <= gRepair.remaining;
    float total = measured ? gRepair.remaining : 0.0f;
    float repaired = measured && total > left ? total - left : 0.0f;
    gRepair.remaining = left;
    gRepair.measured = 1;

    int cost = RepairDamageUnits(car, repaired, total);
    if (!SoundIsPlaying(gRepair.sound) && (repaired > 0.0f || (gRepair.hold_total == 0 && cost != 0))) {
        gRepair.sound = StartSound(gEffects_outlet, kSound_repair);
    }
    DouseSmokeColumns(car);
    if (measured && repaired == 0.0f && cost == 0) {
        gRepair.auto_repair = 0;
    }
    int free = gGeneral_recovery_prices.free_repairs;
    if (!free && cost > 0) {
        TakePrice(cost);
    }
    gRepair.hold_total += cost;
    if (gRepair.hold_total != 0) {
        if (free) {
            NoticeText(kText_free_repair, 1000, 1);
        } else {
            NoticeTextAndNumber(kText_repair_cost, gRepair.hold_total, 1000, 1);
        }
    }
}

}  // namespace held_keys
