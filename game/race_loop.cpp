// The race main loop: the frame, its timing, and the steps before the
// first frame and after the loop.
#include "game/race_loop.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ai/ai.h"
#include "cars/car_damage.h"
#include "cars/car_dynamics.h"
#include "cars/car_frame.h"
#include "cars/cars.h"
#include "commands/commands.h"
#include "commands/driving_keys.h"
#include "commands/edit_modes.h"
#include "frontend/frontend.h"
#include "frontend/interface_screen.h"
#include "game/camera.h"
#include "game/depth_effects.h"
#include "game/frame_render.h"
#include "game/game_flow.h"
#include "game/game_main.h"
#include "game/headup_view.h"
#include "game/race_bonus.h"
#include "game/race_clock.h"
#include "game/race_headups.h"
#include "game/race_loop_internal.h"
#include "game/race_setup.h"
#include "host/host.h"
#include "network/network.h"
#include "physics/physics_interface.h"
#include "physics/prax.h"
#include "platform/actor_utilities.h"
#include "platform/draw_2d.h"
#include "platform/errors.h"
#include "platform/flic_player.h"
#include "platform/game_clock.h"
#include "platform/keyboard.h"
#include "platform/memory_touch.h"
#include "platform/palettes.h"
#include "platform/pd_services.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "platform/timers.h"
#include "race/game_progress.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "sound/sound.h"
#include "world/effects.h"
#include "world/funks.h"
#include "world/grooves.h"
#include "world/smash.h"
#include "world/track_columns.h"
#include "world/world.h"

// Runs one race from its first frame to its result. RaceMainLoop resets the shared state in
// BeforeFirstFrame, calls RunRaceFrame until it returns nonzero, and lets AfterLoop close the race
// down and work out the result. UpdateFrameTime sets gFrame_time, the step the simulation takes,
// and the real frame time that drives the camera. In a live frame keys and messages come first,
// then AI and cars, then the camera, effects and drawing; a replay frame has DoReplayFrame in
// place of AI and cars.
uint32_t gReal_frame_time = 0;
// Ten times the smoothed frame time: a steady 40 ms holds it at 400.
uint32_t gFrame_time_average = 0;
uint32_t gLast_frame_ms = 0;
// Before the race this holds a length of time; BeforeFirstFrame turns it into an end time on the
// game clock. Zero means not frozen.
uint32_t gRace_frozen_until = 0;
uint32_t gMin_frame_period = 0;
int gEnd_race_loop = 0;
int gRace_to_retry = -1;
float gCamera_heading = 0.0f;
float gCamera_view_factor = 0.0f;
tRace_step_observer* gRace_step_observer = nullptr;

using namespace race_loop;

namespace {

enum {
    kSlot_render = 3,
    kSlot_physics = 4,
    kSlot_pedestrians = 5,
    kSlot_crush = 8,
    kHitch_ms = 500,
    kSettle_ms = 2000,
    kTouch_sleep_ms = 1500,
    kMenu_action = 0,
    kNet_status_racing = 6,
    kNet_status_in_menu = 7,
    kNet_status_menus = 2
};

// Replay time and platform time as last seen by UpdateFrameTime. Live frames keep the replay clock
// in step and clear gReplay_wall_known, so a replay's first frame does not measure from an old
// replay.
int gReplay_clock_last = 0;
uint32_t gReplay_wall_last = 0;
int gReplay_wall_known = 0;
uint32_t gFrame_started = 0;
int gFrames_rendered = 0;
br_vector3 gLast_camera_position;

void Step(const char* name) {
    if (gRace_step_observer != nullptr) {
        gRace_step_observer(name);
    }
}

uint32_t ClampFrame(uint32_t t) {
    const uint32_t low = kFrame_time_min, high = kFrame_time_max;
    return t < low ? low : (t > high ? high : t);
}

// Drops empty entries and cars driven by kinds 5 and below, keeping order.
void PruneActiveCars() {
    int kept = 0;
    for (int i = 0; i < gNum_active_cars && i < kActive_car_capacity; i++) {
        tCar_spec* car = gActive_car_list[i];
        if (car != nullptr && car->driver > 5) {
            gActive_car_list[kept++] = car;
        }
    }
    for (int i = kept; i < gNum_active_cars && i < kActive_car_capacity; i++) {
        gActive_car_list[i] = nullptr;
    }
    gNum_active_cars = kept;
}

// The player's damage levels into the log (each change, and at the end).
void LogPlayerDamage(const char* when) {
    char text[kZorevu_unit_count * 4 + 1];
    int length = 0;
    for (const tZorevu_unit& unit : gSelf_car_spec->zorevu_units) {
        length += std::snprintf(text + length, sizeof(text) - (size_t)length, " %d", unit.zorevu_level);
    }
    DebugPrintf("player damage %s:%s", when, text);
}

// The damage levels as last seen. BeforeFirstFrame zeroes them, so a car whose levels are all 0
// logs nothing.
int gLogged_damage[kZorevu_unit_count];

void LogPlayerDamageChange() {
    if (gSelf_car_spec == nullptr) {
        return;
    }
    bool changed = false;
    for (int i = 0; i < kZorevu_unit_count; i++) {
        // There is no early exit, because each level has to be stored, or the rest would be logged
        // again next frame.
        changed |= gLogged_damage[i] != gSelf_car_spec->zorevu_units[i].zorevu_level;
        gLogged_damage[i] = gSelf_car_spec->zorevu_units[i].zorevu_level;
    }
    if (changed) {
        char when[32];
        std::snprintf(when, sizeof(when), "at %u ms", static_cast<unsigned>(gFrame_start_time - gRace_start_time));
        LogPlayerDamage(when);
    }
}

// Runs the cars' part of a live frame. Pruning comes first, so the later steps see a packed car
// list. Network smashes that are due are applied once the physics has run, and the car state goes
// out after that. NetFlushBatches stands last, behind the sends above it.
void CarSteps(uint32_t race_time) {
    PruneActiveCars();
    Step("ProcessPedestrians");
    Timers_Push(kSlot_pedestrians);
    ProcessPedestrians();
    Timers_Pop();
    Step("UpdatePlayerCarFaults");
    UpdatePlayerCarFaults(gFrame_time);
    Step("UpdateCarsAndPhysics");
    Timers_Push(kSlot_physics);
    UpdateCarsAndPhysics(race_time, gFrame_time);
    Timers_Pop();
    if (gNet_mode != 0) {
        Step("ApplyDueNetSmashes");
        ApplyDueNetSmashes();
    }
    if (gNet_mode != eNet_mode_none && NetCarStateDue()) NetSendCarState(gPhysics_clock);
    Step("UpdateCarEffectFlags");
    UpdateCarLightFlags();
    Step("PipeAllCarStates");
    PipeAllCarStates();
    Step("UpdateCrush");
    Timers_Push(kSlot_crush);
    UpdateCrush();
    Timers_Pop();
    LogPlayerDamageChange();
    Step("NetSendGameStatus");
    NetSendGameStatus();
    Step("ShowTimedKeyCommandNotices");
    ShowTimedKeyCommandNotices(gFrame_start_time + gFrame_time - gRace_start_time);
    Step("NetFlushBatches");
    NetFlushBatches();
}

void InRaceMenuKey() {
    // While chat is being typed the key belongs to the text. During a replay it ends the replay
    // instead of opening the menu.
    if (gChat_typing || !ActionKeyDown(kMenu_action)) {
        return;
    }
    Step("InRaceMenu");
    WaitForInputRelease();
    if (gAction_replay_playing) {
        ToggleReplay(0, 1);
        return;
    }
    // The time in the menu is measured on the platform clock, from before the pause to after the
    // resume, and handed to AddLostTime.
    uint32_t start = PDGetMilliseconds();
    ClearEntireScreen();
    PauseRace();
    RunInRaceMenu();
    ResumeRace();
    AddLostTime(Since(PDGetMilliseconds(), start));
}

void WaitMinimumFramePeriod() {
    if (gMin_frame_period == 0) {
        return;
    }
    // The game clock stands still within a frame: the wait is on the platform clock.
    int32_t period = static_cast<int32_t>(gMin_frame_period);
    // Measures again after each sleep, since a sleep may end early. With a period of 40 and 25
    // gone, it asks for 15.
    for (int32_t elapsed; (elapsed = Since(PDGetMilliseconds(), gFrame_started)) < period;) {
        HostSleep(static_cast<uint32_t>(period - elapsed));
    }
}

// The special player of a network game of type 7 has no full-screen map.
void CloseMapForSpecialPlayer() {
    if (gNet_current_game != nullptr && gNet_current_game->type == 7 && gNet_special_player == gThis_net_player_index &&
        gMap_mode == 2) {
        ToggleMap();
    }
}

// The frame is drawn unless the race is frozen; a freeze ends at its time.
void RenderUnlessFrozen() {
    // Since gives a signed difference, so this turns true when the end time is reached. The rest
    // of the frame goes on during a freeze; just the drawing stops.
    if (gRace_frozen_until != 0 && Since(GameClockMs(), gRace_frozen_until) >= 0) {
        gRace_frozen_until = 0;
    }
    if (gRace_frozen_until == 0) {
        Step("RenderFrame");
        Timers_Push(kSlot_render);
        RenderFrame();
        Timers_Pop();
        gFrames_rendered++;
    }
}

void FadeInWhileRacing() {
    if (!gCar_recovery_fading && gGame_state == eGame_race && !gEdit_picker_shown &&
        (gNet_mode == 0 || !gAction_replay_playing || gSelf_car_spec == nullptr || gSelf_car_spec->pos.v[0] < 500.0f)) {
        RestoreRenderPaletteIfChanged();
        FadeInFromBlack();
    }
}

// An exit request in network mode 3 goes straight back to the menus.
void LeaveNetRaceOnRequest() {
    // Clearing the request makes ResultOfRace answer eRace_abandoned, and the main menu state
    // keeps AfterLoop from switching to eGame_start_race.
    if (gNet_mode == 3 && gRace_exit_request) {
        gGame_state = eGame_main_menus;
        gRace_exit_request = 0;
    }
}

// The order matters here. The clocks are set first, so that UpdateFrameTime and the camera have
// times to work from. The heap pages are then touched and the thread sleeps for 1.5 seconds;
// gRace_start_time is set again after that, so the wait does not count as race time.
void BeforeFirstFrame() {
    std::memset(gLogged_damage, 0, sizeof(gLogged_damage));
    RestartMusicTrack(NextRandom() < 16384 ? 9998 : 9997);
    gRace_start_time = PDGetMilliseconds();
    gViewed_car = gSelf_car_spec;
    gKnock_out_count = 0;
    gBonus_stage = 0;
    gRace_award = 0;
    gTime_bonus = 0;
    gShown_time_left = gRace_time_left;
    gShown_credits = gCredits;
    // -1 means that no credits were recorded; AfterLoop tests for it.
    gCredits_at_race_end = -1;
    gSeconds_left_shown = -1;
    gFrames_rendered = 0;
    ResetReplayClock();
    gFrame_start_time = PDGetMilliseconds();
    gLast_frame_ms = gFrame_start_time;
    gFrame_time = 100;
    ResetRenderPaletteFromCopy();
    gEnd_race_loop = 0;
    gRace_outcome = -1;
    gRace_in_progress = 1;
    NetSetMyStatus(kNet_status_racing);
    InitRaceCamera();
    RequestOpponentPhysicsUpdate();

    UpdateFrameTime(&gReal_frame_time);
    SetCameraDistanceLimits(1000.0f);
    UpdateCameraAndViewMatrices(gReal_frame_time);

    TouchHeapPages();
    HostSleep(kTouch_sleep_ms);
    gRace_start_time = PDGetMilliseconds();

    Timers_Init();
    if (gRace_frozen_until != 0) {
        gRace_frozen_until += GameClockMs();
    }
    ClearEntireScreen();
    SwitchToRenderPalette();
}

// Leaving the race state without a request counts as abandoned, whatever the outcome. A request of
// 1 means left. Otherwise the outcome decides, and a negative one, such as the -1 set before the
// first frame, again gives abandoned.
int ResultOfRace() {
    if (gGame_state != eGame_race && gRace_exit_request == 0) {
        return eRace_abandoned;
    }
    if (gRace_exit_request == 1) {
        return eRace_left;
    }
    if (gRace_outcome < 0) {
        return eRace_abandoned;
    }
    return RaceResultForOutcome(gRace_outcome);
}

int AfterLoop() {
    // The credits recorded at the race's end plus the award replace whatever gCredits holds by
    // now: 5000 and an award of 2000 give 7000.
    if (gCredits_at_race_end >= 0) {
        gCredits = gCredits_at_race_end + gRace_award;
    }
    PRAXDisable();
    ClearEntireScreen();
    FlicRaceEnd();
    ResetRenderPaletteFromCopy();
    if (gMap_mode == 2) {
        ToggleMap();
    }
    NetSetMyStatus(kNet_status_menus);
    if (gAccessories_edited) {
        SaveEditsOnExit();
    }
    if (gGame_state == eGame_race) {
        CarsRaceEnd();
    }
    if (gNet_mode == 2 && gRace_exit_request != 0 && gRace_outcome < 8) {
        NetSendRaceOver(gNet_current_game, 4);
    }
    if (gAction_replay_playing) {
        ToggleReplay(0, 1);
    }
    // Worked out while gRace_exit_request still stands: clearing it first could turn a race that
    // was left into an abandoned one.
    int result = ResultOfRace();
    gRace_to_retry = result < eRace_won ? gCurrent_race : -1;
    // A network race abandoned without a request goes on to a race start, unless the main menus
    // were already chosen.
    if (gNet_mode != 0 && result == eRace_abandoned && gRace_exit_request == 0 && gGame_state != eGame_main_menus) {
        gGame_state = eGame_start_race;
    }
    gRace_exit_request = 0;
    gEnd_race_loop = 0;
    StopAllSounds();
    RestoreNetCarMaterials();
    gRace_in_progress = 0;
    WaitForInputRelease();
    DebugPrintf("race frames rendered %d", gFrames_rendered);
    if (gSelf_car_spec != nullptr) {
        DebugPrintf("player car %.9g %.9g %.9g checkpoint %d lap %d", gSelf_car_spec->pos.v[0],
                    gSelf_car_spec->pos.v[1], gSelf_car_spec->pos.v[2], gCheckpoint, gLap);
        LogPlayerDamage("at race end");
        DebugPrintf("race outcome %d", gRace_outcome);
    }
    return result;
}

}  // namespace

uint32_t GetFrameClock() { return gFrame_start_time; }

// Sets gFrame_time and the real frame time, both clamped. In a live race the frame clock,
// gFrame_start_time, moves on by the frame time given out last, not to the current time. Smoothing
// therefore leaves a small lag, which later frames take in; where that does not work out, the
// clock is set again.
void UpdateFrameTime(uint32_t* real_frame_time) {
    uint32_t now = PDGetMilliseconds();
    if (gAction_replay_playing) {
        int replay = static_cast<int>(gReplay_time);
        int delta = replay - gReplay_clock_last;
        // A replay may run backwards: from 5000 to 4960 still gives 40.
        gFrame_time = static_cast<uint32_t>(delta < 0 ? -delta : delta);
        gReplay_clock_last = replay;
        uint32_t wall = gReplay_wall_known ? now - gReplay_wall_last : 0;
        gReplay_wall_last = now;
        gReplay_wall_known = 1;
        // The camera keeps moving while the replay is paused.
        *real_frame_time = gFrame_time != 0 ? gFrame_time : wall;
    } else {
        gReplay_clock_last = static_cast<int>(gReplay_time);
        gReplay_wall_known = 0;
        gFrame_start_time += gFrame_time;
        int32_t raw = Since(now, gLast_frame_ms);
        // How far the frame clock is behind the platform clock of the last
        // frame: what the smoothed frame times have not yet made up.
        int32_t lag = Since(now, gFrame_start_time) - raw;
        int32_t frame = raw;
        bool settled = Since(now, gRace_start_time) > kSettle_ms;
        bool resync = false;
        // A stall of more than half a second, once the race is two seconds old, counts as an
        // average frame. The resync drops the lost time, so the simulation does not leap and the
        // average is not upset.
        if (raw > kHitch_ms && settled) {
            resync = true;
            frame = static_cast<int32_t>(gFrame_time_average / 10);
        }
        // From 400, a frame of 60 ms gives 360 + 60 = 420, so 42 ms: one odd frame moves the
        // result by a tenth of the difference.
        gFrame_time_average = gFrame_time_average * 9 / 10 + static_cast<uint32_t>(frame < 0 ? 0 : frame);
        if (settled) {
            frame = static_cast<int32_t>(gFrame_time_average / 10);
        }
        // Adding the lag makes up lost time. With the last frame at 1000, now 1040, the frame
        // clock at 995 and a smoothed time of 38, the lag is 5 and the frame 43. The next frame
        // then starts at 1038, leaving 2 to make up. A sum of zero or less means the clock has run
        // ahead, so it is set again.
        if (!resync && lag + frame > 0) {
            frame += lag;
        } else {
            resync = true;
        }
        gFrame_time = static_cast<uint32_t>(frame < 0 ? 0 : frame);
        uint32_t clamped = ClampFrame(gFrame_time);
        resync = resync || clamped != gFrame_time;
        gFrame_time = clamped;
        // The frame clock set again ends this frame now: the next frame
        // adds this frame's time, so a clock set to now would run a frame
        // ahead and take it off the next frame. A race's frame never starts
        // before the race: the first frame, long by the pre-touch, starts
        // with it.
        if (resync) {
            gFrame_start_time = now - gFrame_time;
            if (Since(gFrame_start_time, gRace_start_time) < 0 && Since(now, gRace_start_time) >= 0) {
                gFrame_start_time = gRace_start_time;
            }
        }
        *real_frame_time = gFrame_time;
        gLast_frame_ms = now;
    }
    // The clamp has to follow the choice between replay and platform time: a paused replay's zero,
    // raised to the minimum earlier, would hide the platform time.
    gFrame_time = ClampFrame(gFrame_time);
    *real_frame_time = ClampFrame(*real_frame_time);
}

void UpdateCameraAndViewMatrices(uint32_t real_frame_time) {
    // The camera moves first, because the matrices and view values below are read from its new
    // position.
    UpdateCamera(gViewed_car, real_frame_time);
    if (gCamera != nullptr && gRoot_actor != nullptr) {
        BrActorToActorMatrix34(&gCamera_to_world, gCamera, gRoot_actor);
        const br_camera* camera = static_cast<br_camera*>(gCamera->type_data);
        // A BRender camera looks along its negative z axis, which is row 2 negated. The result is
        // in degrees: 0 looks along the world's +z, 90 along +x.
        gCamera_heading = std::atan2(-gCamera_to_world.m[2][0], -gCamera_to_world.m[2][2]) * 57.29578f;
        // BRender angles have 65536 units to a turn, so the division gives degrees; a field of 60
        // degrees makes a view factor of about 3600.
        float field = static_cast<float>(camera->field_of_view) / 182.04444f;
        gCamera_view_factor = field * field;
        float d2 = 0.0f;
        for (int i = 0; i < 3; i++) {
            float d = gCamera_to_world.m[3][i] - gLast_camera_position.v[i];
            d2 += d * d;
            gLast_camera_position.v[i] = gCamera_to_world.m[3][i];
        }
        // The distance is compared squared, which saves a root: 400 stands for a move of 20 units
        // since the last update.
        if (d2 > 400.0f) {
            WakeAllNearPeds();
        }
        gGroove_sight_distance = camera->yon_z * gYon_factor;
    }
    if (gSelf_car_spec != nullptr && gSelf_car_spec->car_master_actor != nullptr) {
        ActorPositionInWorld(&gFunk_view_point, gSelf_car_spec->car_master_actor);
    }
    if (gRearview_camera != nullptr && gRoot_actor != nullptr) {
        BrActorToActorMatrix34(&gMirror_camera_to_world, gRearview_camera, gRoot_actor);
    }
}

void RunInRaceMenu() {
    // Kept from before the menu, so the racing status is set again even if gNet_mode changes
    // inside it.
    int in_network = gNet_mode != 0;
    if (in_network) {
        NetSetMyStatus(kNet_status_in_menu);
    }
    if (FRONTEND_RunMenus(kFrontend_in_race_menu) == 0) {
        gGame_state = eGame_quit;
    }
    if (in_network) {
        NetSetMyStatus(kNet_status_racing);
    }
}

void TouchHeapPages() {
    // The game's own blocks, through the memory manager, then the physics
    // workspace.
    TouchLargeMemoryBlocks();
    TouchMemoryBlock(gPhysics_workspace, sizeof(gPhysics_workspace));
}

// Returns nonzero when the race is over. The replay flag is read once at the top, so a replay
// started or stopped within the frame changes the steps that test the copy from the next frame on.
// CarSteps is the exception, as it also looks at the current flag.
int RunRaceFrame(int first) {
    int replay = gAction_replay_playing;
    Step("Timers_StartFrame");
    Timers_StartFrame();
    DisableKeyRepeat();
    if (!replay) {
        Step("UpdateFrameTime");
        UpdateFrameTime(&gReal_frame_time);
    }
    gFrame_started = PDGetMilliseconds();
    Step("ResetKeyStamps");
    ResetKeyStamps();
    ClearPendingSmashes();
    Step("DispatchKeyCommands");
    DispatchKeyCommands(1);
    RunEditPickers();
    ClearScreenCameraList();
    Step("NetReceiveMessages");
    NetReceiveMessages();
    // Checked after keys and network messages, so an end asked for there stops the frame before
    // simulation and drawing.
    if (gEnd_race_loop || gGame_state == eGame_main_menus) {
        return 1;
    }
    CloseMapForSpecialPlayer();
    ResetGrooveFrameFlags();
    Step("ServiceGameInRace");
    ServiceGameInRace();
    ProcessChatTyping();
    BackgroundNotice();
    if (!replay) {
        Step("ProcessAI");
        ProcessAI(gFrame_time);
        PollCarControls();
    }
    if (!replay) {
        // A replay started by the controls just polled takes over this frame.
        if (!gAction_replay_playing) {
            CarSteps(gFrame_start_time - gRace_start_time);
        }
    } else {
        Step("DoReplayFrame");
        DoReplayFrame(gFrame_time);
    }
    Step("PollLookKeys");
    PollLookKeys(gReal_frame_time);
    UpdateSoundSources();
    Step("UpdateCameraAndViewMatrices");
    UpdateCameraAndViewMatrices(gReal_frame_time);
    ProcessPedFlames();
    if (!replay) {
        Step("ProcessPowerups");
        ProcessPowerups(gFrame_time);
        CheckCheckpointCrossings();
        ServiceSoundGenerators();
    }
    Step("ReadPlayerCarControls");
    DoHeadupViewChange();
    UpdateCarAnimations(gFrame_time);
    ProcessFunks();
    ProcessGrooves();
    TiltZorevudWheels();
    UpdateReplayChaseCamera(gSelf_car_spec, gFrame_time);
    if (!replay) {
        Step("UpdateRaceHeadups");
        UpdateRaceHeadups();
        ProcessOilSpills(gFrame_time);
        ProcessTimedWorldEffects(GameClockMs());
    }
    Step("ProcessVisualEffects");
    ProcessRemainingWorldEffects();
    ProcessVisualEffects(gFrame_time);
    if (!replay) {
        ProcessPowerupObjects(gFrame_time);
    }
    RestoreDepthEffectSettings();
    Step("ServiceGameInRace");
    ServiceGameInRace();
    ProcessChatTyping();
    RefreshSkidmarks();
    ProcessPendingSmashes(0);
    ProcessTextureRestores();
    UpdateAnimatedSky();
    ProcessExplosions();
    DropPedBloodTrails();
    // The detail levels hold for the drawing; ResetCarDetailLevels follows right after it, even in
    // a frozen frame that was not drawn.
    UpdateCarDetailLevels();
    RenderUnlessFrozen();
    Step("ToggleReplayOnKey");
    ResetCarDetailLevels();
    ToggleReplayOnKey();
    FadeInWhileRacing();
    InRaceMenuKey();
    Step("UpdateRaceClock");
    UpdateRaceClock();
    if (!replay) {
        WaitMinimumFramePeriod();
    }
    if (first) {
        Step("InitActionReplay");
        InitActionReplay();
    }
    // Comes before RaceEndTest, so the test runs with the new game state.
    LeaveNetRaceOnRequest();
    Step("Timers_EndFrame");
    Timers_EndFrame();
    Step("RaceEndTest");
    return RaceEndTest();
}

int RaceMainLoop() {
    BeforeFirstFrame();
    KeyCommandsRaceStart();
    for (int first = 1; !RunRaceFrame(first); first = 0) {
    }
    KeyCommandsRaceEnd();
    return AfterLoop();
}
