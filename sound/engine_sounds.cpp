// The race's 3D sound: the camera as the listener, the engines as sources
// whose pitch and loudness follow the revs, and the five ambient slots the
// track's continuous sounds play on.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "ai/opponent_records.h"
#include "cars/car.h"
#include "physics/prax.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/pd_services.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "world/special_volume.h"

tAmbient_slot gAmbient_slots[kAmbient_slot_count];

namespace {

// Pitch 1.0 in these calls. EngineSoundOf keeps its result between 4096 and 131072, a sixteenth
// and twice this value.
const int kUnity = 65536;
const float kEngine_range = 250.0f;
const float kReplay_engine_range = 300.0f;
const float kAmbient_range = 100.0f;
const int kAmbient_sound_id = 5350;
// Cars that may hold an engine source at once.
const int kMax_engine_cars = 64;
// How often the player's engine is noted in the log (game clock ms).
const uint32_t kEngine_note_ms = 250;

br_vector3 gListener_position;
br_vector3 gListener_velocity;
br_vector3 gListener_orientation;
br_vector3 gPrevious_camera_position;
int gSources_exist;
// Filled when the sources are made and walked by each update until StopSoundSources empties it, so
// these cars must stay alive for that long.
tCar_spec* gEngine_cars[kMax_engine_cars];
int gEngine_car_count;
uint32_t gLast_engine_note;

// From cops down to the player's car, the cars that carry an engine source.
int CollectEngineCars(tCar_spec** cars) {
    int count = 0;
    for (int category : {eVehicle_cop, eVehicle_opponent, eVehicle_net_player, eVehicle_self}) {
        for (int i = 0; i < GetCarCount(category); i++) {
            tCar_spec* car = GetCarSpec(category, i);
            if (car == nullptr || count >= kMax_engine_cars) continue;
            if (category == eVehicle_cop || car->driver == 8 || gSound_detail_level > 2) cars[count++] = car;
        }
    }
    return count;
}

// The car's category is held in car_ID above the low eight bits.
int IsCop(const tCar_spec* car) { return car->car_ID >> 8 == eVehicle_cop; }

void ListenerFromCamera() {
    // Row 3 of the camera matrix is its position; the orientation is row 0, the camera's x axis,
    // turned round.
    for (int i = 0; i < 3; i++) {
        gListener_position.v[i] = gCamera_to_world.m[3][i];
        gListener_orientation.v[i] = -gCamera_to_world.m[0][i];
    }
}

// Sound switched on for the length of a start or a stop: 1 when it was off.
int SwitchSoundOn() {
    // The result must be handed to SwitchSoundOffAgain, which then turns off only what was turned
    // on here and leaves sound alone that was already on.
    if (gSound_on) return 0;
    SonkEnable();
    gSound_on = 1;
    return 1;
}

void SwitchSoundOffAgain(int was_off) {
    if (!was_off) return;
    StopAllSounds();
    SonkDisable();
    gSound_on = 0;
}

void MakeEngineSources() {
    gEngine_car_count = CollectEngineCars(gEngine_cars);
    for (int i = 0; i < gEngine_car_count; i++) {
        tCar_spec* car = gEngine_cars[i];
        ServiceGameWhileLoading();
        car->engine_source = SonkCreateSource(car->pos.v, car->engine_velocity.v, gEngine_outlet);
        // A cop always gets the cop sound, even with an engine sound of its own; other cars use
        // their own, or the default when it is 0.
        int id = IsCop(car) ? kCop_engine_sound_id
                            : (car->engine_sound_id != 0 ? car->engine_sound_id : kDefault_engine_sound_id);
        if (car->engine_source != nullptr)
            SonkBindSourceSound(gEngine_outlet, id, car->engine_source, kEngine_range, 0, 0, 0, kUnity, kUnity);
    }
    for (tAmbient_slot& slot : gAmbient_slots) {
        slot.used_this_frame = 0;
        // A slot whose outlet was made again (a detail change) is bound anew.
        if (slot.source != nullptr && slot.source->outlet == gAmbient_outlet) continue;
        if (slot.source == nullptr) slot.source = SonkCreateSource(slot.position.v, slot.velocity.v, gAmbient_outlet);
        if (slot.source != nullptr)
            SonkBindSourceSound(gAmbient_outlet, kAmbient_sound_id, slot.source, kAmbient_range, 0, 0, 0, kUnity,
                                kUnity);
    }
    gSources_exist = 1;
}

}  // namespace

void EngineSoundOf(float revs, int noise_index, int replaying, float replay_rate, float power_factor, int* pitch,
                   int* volume) {
    // At 3000 revs with noise index 0 and no replay, the pitch is 40960 + 30000 = 70960 and the
    // volume (96 + 4.5) * 2.5 = 251.25, cut to 251. With noise index 1 the pitch drops to 53220
    // and the volume reaches the limit of 255.
    float p = 40960.0f + 10.0f * revs;
    // Only the size of the rate counts, so playing backwards sounds like playing forwards. A
    // paused replay gives 0, which the lower limit below raises to 4096.
    if (replaying) p = std::trunc(std::fabs(replay_rate) * p);
    if (noise_index == 1) p *= 0.75f;
    if (noise_index == 2) p *= 0.55f;
    // Written as a negated test so that a value that is not a number also ends at the lower limit;
    // the volume's lower limit below works the same way.
    if (!(p >= 4096.0f)) p = 4096.0f;
    if (p > 131072.0f) p = 131072.0f;
    float v = 96.0f + 0.0015f * revs;
    v *= noise_index == 1 ? 5.0f : (noise_index == 2 ? 2.0f : 2.5f);
    if (v > 255.0f) v = 255.0f;
    // Added power makes the engine louder: a volume of 192 with factor 4 becomes 192 * 1.25 = 240.
    // This can pass 255 again, hence the second limit.
    if (power_factor > 1.0f) v *= 1.0f + (power_factor - 1.0f) / 12.0f;
    if (!(v >= 0.0f)) v = 0.0f;
    if (v > 255.0f) v = 255.0f;
    *pitch = static_cast<int>(p);
    *volume = static_cast<int>(v);
}

void StartSoundSources() {
    if (!gSound_ready) return;
    // Sources can be made while sound is off: it is switched on for the calls below and off again
    // afterwards.
    int was_off = SwitchSoundOn();
    ListenerFromCamera();
    // Without this, the first update would take the distance from an old camera position as one
    // frame's movement and give the listener a huge speed.
    gPrevious_camera_position = gListener_position;
    SonkSetListenerPosition(gListener_position.v);
    SonkSetListenerVelocity(gListener_velocity.v);
    SonkSetListenerOrientation(gListener_orientation.v);
    if (!gSources_exist) MakeEngineSources();
    SwitchSoundOffAgain(was_off);
    ResetSoundGeneratorNearList();
}

void UpdateSoundSources() {
    if (!gSound_ready || !gRace_in_progress) return;
    ListenerFromCamera();
    // The camera's speed over the frame; none for a frame of no time.
    float seconds = static_cast<float>(gFrame_time) * 0.001f;
    for (int i = 0; i < 3; i++) {
        // A camera that moves 0.5 in a 20 ms frame has a speed of 0.5 / 0.02 = 25 a second.
        gListener_velocity.v[i] =
            gFrame_time != 0 ? (gListener_position.v[i] - gPrevious_camera_position.v[i]) / seconds : 0.0f;
    }
    // Must come after the loop, which still needs the last frame's position.
    gPrevious_camera_position = gListener_position;
    float replay_rate = gAction_replay_playing ? GetReplayRate() : 1.0f;
    for (int i = 0; i < gEngine_car_count && gSources_exist; i++) {
        tCar_spec* car = gEngine_cars[i];
        if (car->engine_source == nullptr) continue;
        // A car without a body keeps the engine velocity it last had.
        if (car->body != nullptr) car->engine_velocity = car->body->velocity;
        // Cops keep these values, normal pitch and full volume whatever their revs; EngineSoundOf
        // replaces them for the other cars.
        int pitch = kUnity, volume = 255;
        if (!IsCop(car)) {
            const tSpecial_volume* in = car->body != nullptr ? car->body->volume : nullptr;
            EngineSoundOf(car->revs, in != nullptr ? in->engine_noise_index : 0, gAction_replay_playing, replay_rate,
                          car->engine_power_multiplier, &pitch, &volume);
        }
        // While a replay plays, engines are heard farther.
        SonkChangeSourceSound(gEngine_outlet, -1, car->engine_source,
                              gAction_replay_playing ? kReplay_engine_range : kEngine_range, 0, 0, volume, pitch,
                              kUnity);
        if (car == gSelf_car_spec && GameClockMs() - gLast_engine_note >= kEngine_note_ms) {
            gLast_engine_note = GameClockMs();
            DebugPrintf("engine revs %.0f pitch %d volume %d at %u ms", car->revs, pitch, volume, PDGetMilliseconds());
        }
    }
    SoundServiceIfIdle();
}

void StopSoundSources() {
    if (!gSound_ready) return;
    int was_off = SwitchSoundOn();
    if (gSources_exist) {
        // The outlet is stopped and serviced before any source is released, so that no engine is
        // still sounding from a source being given up.
        SonkStopOutlet(gEngine_outlet);
        SonkService(SoundAttenuationFlag(), 0);
        for (int i = 0; i < gEngine_car_count; i++) {
            tCar_spec* car = gEngine_cars[i];
            if (car->engine_source == nullptr) continue;
            SonkChangeSourceSound(gEngine_outlet, -1, car->engine_source, 0.0f, 0, 0, 0, kUnity, kUnity);
            SonkReleaseSource(car->engine_source);
            // UpdateSoundSources skips a car whose source is null.
            car->engine_source = nullptr;
        }
        // The ambient slots keep their sources; MakeEngineSources uses them again if they still
        // belong to the current ambient outlet.
        gEngine_car_count = 0;
        gSources_exist = 0;
    }
    SwitchSoundOffAgain(was_off);
}

// Clears the records kept here and the listener's vectors; unlike StopSoundSources, it releases no
// source.
void ResetSoundSourcesForTests() {
    gEngine_car_count = 0;
    gSources_exist = 0;
    gLast_engine_note = 0;
    std::memset(static_cast<void*>(gAmbient_slots), 0, sizeof gAmbient_slots);
    gListener_position = gListener_velocity = gListener_orientation = gPrevious_camera_position = br_vector3{};
    SonkSetListenerPosition(nullptr);
    SonkSetListenerVelocity(nullptr);
    SonkSetListenerOrientation(nullptr);
}
