// The pedestrian hit tests' fixture: BOB figures with the moves of hits,
// falls and deaths, awake by the camera, the player's car and an
// opponent's beside them.
#ifndef AI_PED_HIT_TEST_SUPPORT_H
#define AI_PED_HIT_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/ped_figure_test_support.h"
#include "cars/test_car_test_support.h"
#include "physics/prax.h"
#include "race/game_progress.h"
#include "race/race_info.h"
#include "replay/replay.h"

// BOB figures (body, head, leg) standing on a spot of KERB.MAT at the
// origin, awake in the camera's box; the player's car beside them.
class PedHitTest : public PedFigureTest {
  protected:
    void SetUp() override {
        PedFigureTest::SetUp();
        // The figure's form gains the moves of hits, falls and deaths.
        std::string form = BipedForm("HUMANOID\n1\n2\n-2\n");
        form.replace(0, 8, "120\n2\n120\n2\n");
        std::string moves = "72\n10\n-\n0, 0, 0\nSTAND.MOV\n0\n2\n10\nXZ\n0, 0, 2\nWALKX.MOV\n1\n";
        for (int move : {80, 81, 90, 91, 93, 94, 96, 97, 113}) {
            moves += std::to_string(move) + "\n10\n-\n0, 0, 0\nSTAND.MOV\n" + (move == 94 ? "0" : "1") + "\n";
        }
        form.replace(form.find("END OF MOVES"), 0, moves);
        WritePed("FORMS/BIPED.TXT", form);
        Settings();
        kerb_ = Material("KERB.MAT", 0xff0000);
        floor_ = Material("FLOOR.MAT", 0x808080);
        gSkill_level = 1;
        race_ = tRace_record{};
        gRace_info.race = &race_;
        ClearRaceVariables();
        player_.At(2, 0, 0).WithBody(1.2f);
        player_.body->velocity = {{0.0f, 0.0f, 0.0f}};
        opponent_.At(-2, 0, 0).WithBody(1.2f);
        player_.body->surface_level = opponent_.body->surface_level = kNo_surface_level;
        gSelf_car_spec = &player_;
    }
    void TearDown() override {
        gSelf_car_spec = nullptr;
        gRace_info.race = nullptr;
        gPed_switches = {};
        gGore_level = 0;
        PedFigureTest::TearDown();
    }
    void Make(int count) {
        Spawns("1\n" + std::string(kerb_->identifier) + "\n0\n0\n-" + std::to_string(count) + "\n0\n0\n");
        SpawnOnSpot(kerb_);
        if (!grounded_) {
            Ground("FLOOR", 0, 0, 0, 60, floor_);
            grounded_ = true;
        }
        CameraAt(9, 0, 0);
        WakeAllNearPeds();
        Frame();
        Frame();
    }
    tPedestrian& Ped(int i) { return gPedestrian_array[i]; }
    // A kill of pedestrian i by the car at the game clock's ms.
    void KillBy(int i, TestCar& car, uint32_t ms) {
        gFrame_start_time = ms;
        ASSERT_NE(Ped(i).process, nullptr);
        Ped(i).process->hitter = &car;
        ZorevuPed(&Ped(i), Unscaled(i, 500.0f), -1, 94, car.body);
    }
    // A damage that the figure's mass scales to the given one.
    float Unscaled(int i, float damage) {
        float k = 0.068f / PedBody(Ped(i).boned_actor)->mass;
        return damage / (k * k);
    }
    // A fresh race for the next case of a table.
    void Reset() {
        DisposePedestrians();
        InitPedProcessCache();
        ClearRaceVariables();
        PRAXReset();
        gGore_level = 0;
        race_ = tRace_record{};
    }
    bool grounded_ = false;
    tRace_record race_{};
    TestCar player_{eDriver_local_human};
    TestCar opponent_{eDriver_oppo};
    br_material* kerb_ = nullptr;
    br_material* floor_ = nullptr;
};

#endif
