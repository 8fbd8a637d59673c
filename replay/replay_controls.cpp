// The replay's keys and on-screen buttons, the rates they set, the replay
// mode's start and end hooks, and the pacing of replay frames.
#include "replay/replay_controls.h"

#include <cmath>

#include "ai/ai.h"
#include "cars/car_frame.h"
#include "commands/key_commands.h"
#include "game/camera.h"
#include "game/camera_clearance.h"
#include "game/frame_render.h"
#include "game/game_main.h"
#include "game/headup.h"
#include "network/network.h"
#include "platform/game_clock.h"
#include "platform/keyboard.h"
#include "platform/mouse_pointer.h"
#include "platform/pd_services.h"
#include "platform/screen_modes.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "replay/movie_export.h"
#include "replay/pipe_buffer.h"
#include "replay/playback.h"
#include "replay/replay.h"
#include "replay/replay_headup.h"
#include "sound/sonk.h"
#include "sound/sound.h"
#include "world/effects.h"
#include "world/grooves.h"
#include "world/world.h"

// The initialiser follows the field order of tReplay_controls and is repeated in
// ResetReplayControls, so a new or moved field needs both lists changed.
tReplay_controls gReplay_controls = {-1, -1, 0, 0, 0, 0, 0, 0.0f, 0, 0, 0, 0, 0};

// Each row is a key code, then left, top, right and bottom in the pixels of its layout. ReadMouse
// passes the code on as if that key were held, so it must be one that ProcessReplayControls tests.
const tReplay_button gReplay_buttons[kReplay_layout_count][kReplay_button_count] = {
    {{88, 268, 156, 278, 174},
     {85, 279, 150, 289, 160},
     {59, 279, 170, 289, 180},
     {106, 281, 160, 298, 170},
     {58, 290, 170, 300, 180},
     {87, 290, 150, 300, 160},
     {90, 301, 156, 311, 174},
     {76, 239, 168, 251, 180},
     {75, 254, 168, 266, 180}},
    {{88, 519, 395, 543, 419},
     {85, 542, 372, 566, 396},
     {59, 545, 418, 569, 442},
     {106, 555, 395, 579, 419},
     {58, 566, 418, 590, 442},
     {87, 569, 372, 593, 396},
     {90, 595, 395, 619, 419},
     {76, 447, 415, 471, 439},
     {75, 481, 417, 505, 441}},
};

namespace {

// kReplay_action indexes gKey_mapping, while the kKey values are key codes compared with C.key.
// The 58 of kReplay_action and the 58 of kKey_play are therefore unrelated.
enum {
    kReplay_action = 58,
    kKey_shift = 0,
    kKey_caps = 4,
    kKey_after_start = 52,
    kKey_movie = 75,
    kKey_camera = 76,
    kKey_pause_1 = 86,
    kKey_pause_2 = 106,
    kKey_reverse_1 = 81,
    kKey_reverse_2 = 50,
    kKey_step_back = 82,
    kKey_step_forwards = 84,
    kKey_play = 58,
    kKey_play_backwards = 59,
    kKey_rewind_1 = 85,
    kKey_rewind_2 = 68,
    kKey_fast_1 = 87,
    kKey_fast_2 = 69,
    kKey_start_1 = 88,
    kKey_start_2 = 66,
    kKey_end_1 = 90,
    kKey_end_2 = 67,
    kRefused_text = 37,
    kRefused_ms = 1000,
    kRefused_kind = 4,
    kRefused_font = 4,
    kProgress_steps = 10001,
    kProgress_period_ms = 50,
    kGame_event_replay_on = 4,
    kGame_event_replay_off = 5,
};
// kFast_rate is both the first rate of a fast key and the threshold at which hold_start begins. At
// 0.002 per ms the climb from 1.2 to 8 takes 6.8 / 0.002 = 3400 ms.
constexpr float kFast_rate = 1.2f;
constexpr float kTop_rate = 8.0f;
constexpr float kAcceleration_per_ms = 0.002f;

tReplay_controls& C = gReplay_controls;

// A press counts as new only if the frame before had no key, or just code 4. A held key thus acts
// once, and sliding straight from one key to another does not count.
int NewPress() { return C.last_key == -1 || C.last_key == kKey_caps; }
int Pressed(int code) { return C.key == code && NewPress(); }

// Redraws the head-up display during a long run through the pipe, at least 50 ms apart. Runs of
// 10000 steps or fewer either way draw nothing.
void Progress(int steps) {
    uint32_t now = PDGetMilliseconds();
    if ((steps >= kProgress_steps || steps <= -kProgress_steps) && now - C.last_progress_time >= kProgress_period_ms) {
        C.last_progress_time = now;
        RenderReplayHeadup();
        PDPresentBackScreen();
        DrawMousePointer();
    }
}

void AfterStep(uint32_t) {
    ProcessOilSpills(gFrame_time);
    ProcessPowerupObjects(gFrame_time);
}

// Shared by the toggle, AdvanceReplay and both jumps, so that each brings oil spills and power-up
// objects along in the same way.
const tReplay_steps kSteps = {Progress, nullptr, AfterStep};

void TellPlayers(int event) {
    if (gNet_mode == eNet_mode_host) {
        NetSendGameEventToEverybody(event, 0, 0, 0, 0);
    }
}

// The frame on screen drawn again, twice, before the view jumps.
void RenderTwoFrames() {
    RenderFrame();
    RenderFrame();
}

void OnReplayStart() {
    if (gMap_mode == 2) {
        ToggleMap();
    }
    TellPlayers(kGame_event_replay_on);
    LoadReplayHeadupImages();
    C.last_frame_time = PDGetMilliseconds();
    gReplay.span_start = GetEarliestReplayTime();
    gReplay.span_end = GameClockMs();
    ShowMousePointer();
    // A placeholder code in both fields makes NewPress fail on the first replay frame, so a key
    // still held from opening the replay does not act there.
    C.key = kKey_after_start;
    C.last_key = kKey_after_start;
    C.saved_rate = 0.0f;
    C.hold_start = 0;
    C.single_step = 0;
    C.camera_change_time = PDGetMilliseconds();
    if (gRace_over_time == 0) {
        // The game's camera is recorded before the replay's mode replaces it; OnReplayEnd recalls
        // it under the same race-over test.
        RecordCameraSetting(0);
    }
    C.saved_camera_mode = gCamera_mode;
    SetCameraMode(gReplay_camera_mode);
    RebuildImmersedBodies();
}

void OnReplayEnd() {
    ResetLostTimeToNow();
    if (gRace_over_time == 0) {
        RecallCameraSetting(0);
    }
    TellPlayers(kGame_event_replay_off);
    SetCameraMode(C.saved_camera_mode);
    HideMousePointer();
}

// Replay mode on or off: the opponents' physics set is made again.
void OnReplayModeChange(int) { RequestOpponentPhysicsUpdate(); }

void Toggle() {
    StopAllSounds();
    if (gAction_replay_playing) {
        RenderTwoFrames();
    }
    // A zero result means the replay was not toggled, and the player gets a short message instead.
    if (!ToggleActionReplay(OnReplayStart, OnReplayEnd, OnReplayModeChange, &kSteps, nullptr, nullptr)) {
        ShowHeadupMessage(kRefused_kind, 0, kRefused_ms, kRefused_font, GetGameText(kRefused_text));
    }
}

int ReplayKeyCode() { return gKey_mapping[kReplay_action]; }

// The mouse: a button of the layout counts as its key; elsewhere a new
// press picks the car under the pointer.
void ReadMouse() {
    int buttons = GetMouseButtons();
    if (buttons == 0) {
        C.mouse_held = 0;
        return;
    }
    int last = C.last_key;
    // A keyboard key has precedence over the mouse. The rewind, fast and camera codes are let
    // through as the last key, so holding the mouse on those buttons gives their code frame after
    // frame.
    if (C.key == -1 &&
        (last == -1 || last == kKey_caps || last == kKey_rewind_1 || last == kKey_fast_1 || last == kKey_camera)) {
        int x, y;
        GetMousePosition(&x, &y);
        int code = ReplayButtonAt(gScreen_layout_index, x, y);
        if (code != -1) {
            C.key = code;
        } else if (!C.mouse_held) {
            // mouse_held limits picking to the first frame of a press, so dragging off a button
            // picks no car.
            PickCarUnderPointer(x, y, 0);
        }
    }
    C.mouse_held = 1;
}

// The rate this frame's key asks for.
void ReadRateKeys(uint32_t ms) {
    float& rate = gReplay.rate;
    // Read before this frame updates hold_start, so the first frame of a fast key gets the flat
    // 1.2 and acceleration starts on the next.
    int accelerating = C.hold_start != 0;
    if (Pressed(kKey_step_back)) {
        rate = -1.0f;
        gReplay.direction = -1;
        // PaceReplayFrame sees this flag once the frame has been shown, then stops and pauses the
        // replay.
        C.single_step = 1;
    } else if (Pressed(kKey_step_forwards)) {
        rate = 1.0f;
        gReplay.direction = 1;
        C.single_step = 1;
    } else if (C.key == kKey_play) {
        rate = 1.0f;
        gReplay.direction = 1;
        gReplay.paused = 0;
    } else if (C.key == kKey_play_backwards) {
        rate = -1.0f;
        gReplay.direction = -1;
        gReplay.paused = 0;
    } else if (C.key == kKey_rewind_1 || C.key == kKey_rewind_2) {
        // Lifts a slower or opposite rate to the starting speed but leaves a faster one alone.
        // With 40 ms frames, a held key goes from -1.2 to -1.28, then -1.36, down to -8.
        if (rate > -kFast_rate) {
            rate = -kFast_rate;
        }
        if (accelerating) {
            rate = std::fmax(rate - kAcceleration_per_ms * static_cast<float>(ms), -kTop_rate);
        }
    } else if (C.key == kKey_fast_1 || C.key == kKey_fast_2) {
        if (rate < kFast_rate) {
            rate = kFast_rate;
        }
        if (accelerating) {
            rate = std::fmin(rate + kAcceleration_per_ms * static_cast<float>(ms), kTop_rate);
        }
    } else {
        // With no rate key held, the rate falls back to plain play in the current direction, or to
        // 0 when paused. This is also how releasing a fast key ends it.
        rate = gReplay.paused ? 0.0f : static_cast<float>(gReplay.direction);
    }
}

}  // namespace

int ReplayButtonAt(int layout, int x, int y) {
    if (layout < 0 || layout >= kReplay_layout_count) {
        return -1;
    }
    for (const tReplay_button& b : gReplay_buttons[layout]) {
        // Left and top are inside, right and bottom outside, so buttons sharing an edge never both
        // match.
        if (b.left <= x && x < b.right && b.top <= y && y < b.bottom) {
            return b.key;
        }
    }
    return -1;
}

void ResetReplayControls() { gReplay_controls = {-1, -1, 0, 0, 0, 0, 0, 0.0f, 0, 0, 0, 0, 0}; }

void ToggleReplay(int, int) { Toggle(); }

void ToggleReplayOnKey() {
    // While the replay plays, its controls take the key.
    int down = ActionKeyDown(kReplay_action) != 0;
    if (down && !C.replay_key_was_down && !gAction_replay_playing) {
        Toggle();
    }
    // Kept up to date during the replay too, so only a release followed by a press can open it.
    C.replay_key_was_down = down;
}

void ProcessReplayControls(uint32_t frame_time) {
    uint32_t now = PDGetMilliseconds();
    // The first call has no earlier time and gets 0. The long gap before a later replay does no
    // harm, because ms only matters while hold_start is set and OnReplayStart clears it.
    uint32_t ms = C.last_control_time != 0 ? now - C.last_control_time : 0;
    C.last_control_time = now;
    C.last_key = C.key;
    C.key = ReadPressedKeyCode();
    if (C.key == ReplayKeyCode() && NewPress()) {
        // Marks the key as already down, so ToggleReplayOnKey does not reopen the replay while it
        // is still held.
        C.replay_key_was_down = 1;
        Toggle();
        return;
    }
    ReadMouse();
    if (Pressed(kKey_movie)) {
        StartStopMovieExport();
    }
    C.camera_text = C.key == kKey_camera;
    if (Pressed(kKey_camera)) {
        CycleCameraMode();
        C.camera_change_time = now;
    }
    // Pause and reverse come before ReadRateKeys, which turns paused and direction into this
    // frame's rate.
    if (Pressed(kKey_pause_1) || Pressed(kKey_pause_2)) {
        gReplay.paused = !gReplay.paused;
    }
    if (Pressed(kKey_reverse_1) || Pressed(kKey_reverse_2)) {
        gReplay.direction = -gReplay.direction;
        gReplay.paused = 0;
    }
    float old_rate = gReplay.rate;
    ReadRateKeys(ms);
    if (Pressed(kKey_start_1) || Pressed(kKey_start_2)) {
        JumpReplayToStart(&kSteps);
        gReplay.rate = 1.0f;
        gReplay.direction = 1;
        gReplay.paused = 0;
    } else if (Pressed(kKey_end_1) || Pressed(kKey_end_2)) {
        RenderTwoFrames();
        JumpReplayToEnd(&kSteps);
        // The car controls and grooves settle for a frame facing backwards.
        gReplay.rate = -1.0f;
        UpdateCarAnimations(gFrame_time);
        ProcessGrooves();
        gReplay.rate = 0.0f;
        // Facing backwards while paused, so releasing the pause plays back from the end.
        gReplay.direction = -1;
        gReplay.paused = 1;
    }
    float& rate = gReplay.rate;
    // Second half of a reversal: the rate put aside last frame takes over, whatever this frame's
    // keys gave.
    if (C.saved_rate != 0.0f) {
        rate = C.saved_rate;
        C.saved_rate = 0.0f;
    }
    // A change of sign spends one frame at 0. From 1 to -1.2, this frame gets 0 and the next gets
    // -1.2.
    if ((rate > 0.0f && old_rate < 0.0f) || (rate < 0.0f && old_rate > 0.0f)) {
        C.saved_rate = rate;
        rate = 0.0f;
    }
    // A standstill keeps the frame time, so that play resumes at its pace.
    if (old_rate != 0.0f && rate != 0.0f) {
        // Scales game time with the rate so the real frame period holds. Going from 1 to 1.2 turns
        // 40 ms into 48, and PaceReplayFrame divides 48 by 1.2 to wait 40 again.
        gFrame_time = static_cast<uint32_t>(std::fabs(rate / old_rate) * static_cast<float>(frame_time));
    }
    if (std::fabs(rate) >= kFast_rate) {
        if (C.hold_start == 0) {
            // 0 means not accelerating, so a clock reading of 0 is stored as 1.
            C.hold_start = now != 0 ? now : 1;
        }
    } else {
        C.hold_start = 0;
    }
    // Sounds switch mode only when movement starts in a direction; a standstill leaves the mode as
    // it was.
    if (rate > 0.0f && old_rate <= 0.0f) {
        SonkSetReverseMode(nullptr, nullptr);
    } else if (rate < 0.0f && old_rate >= 0.0f) {
        SonkSetReverseMode(SonkReverseSoundSample, SonkReverseSoundSample);
    }
}

void DoReplayFrame(uint32_t) {
    // Lets Progress draw at its first long run in this frame without waiting out the period.
    C.last_progress_time = 0;
    AdvanceReplay(&kSteps);
}

void PaceReplayFrame() {
    float rate = std::fabs(gReplay.rate);
    if (rate != 0.0f) {
        // A rate of 0.5 with a 40 ms frame gives 80 ms. A rate of 0 skips the wait, which also
        // avoids dividing by it.
        uint32_t period = static_cast<uint32_t>(static_cast<float>(gFrame_time) / rate);
        while (PDGetMilliseconds() - C.last_frame_time < period) {
            ServiceGameInRace();
        }
    }
    C.last_frame_time = PDGetMilliseconds();
    if (C.single_step) {
        C.single_step = 0;
        gReplay.rate = 0.0f;
        gReplay.paused = 1;
    }
}
