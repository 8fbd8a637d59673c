// Track sound generators: points, scenery models and loose objects that
// play timed random sounds near the camera, and the sounds of special
// volumes. One-shot sounds start at their place on gAmbient_outlet; a
// continuous sound keeps one of the five ambient slots.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cars/car_file_reader.h"
#include "kit/actor.h"
#include "kit/registry.h"
#include "physics/non_car_spec.h"
#include "platform/data_files.h"
#include "platform/game_clock.h"
#include "platform/memory.h"
#include "platform/palettes.h"
#include "platform/random.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "world/special_volume.h"
#include "world/track.h"
#include "world/track_columns.h"

namespace {

// Entries past the twentieth are dropped by Add, so what RebuildNearList offers first wins: grid
// actors, accessories, points, then loose objects.
const int kNear_capacity = 20;
const int kRebuild_ms = 200;
const float kNear_radius = 10.0f;
// Points stay listed far beyond the fade distance. Past 10 units the formula goes negative, which
// a one-shot sound takes as the bank entry's own volume: at 50 units it gives -1020.
const float kPoint_radius = 100.0f;
const float kScatter = 10.0f;
// The generator number is written as two digits into the model's name.
const int kMax_generators = 100;
// 1.0 in the 16.16 form used for pitch and speed.
const int kUnity = 65536;

// The spec is a copy, so next_time runs here and not in the generator, and several actors sharing
// one generator keep separate timers.
struct tNear_entry {
    tSound_spec spec;
    // The actor, or null for a point, which has none and is told apart by its generator.
    void* owner;
    tSound_generator* generator;
    br_vector3 position;
};

// Two lists used in turn: a rebuild fills the idle one while the current one still holds the
// timers to carry over.
tNear_entry gNear[2][kNear_capacity];
int gNear_count[2];
int gNear_index;
int gLast_rebuild;
// The track sounds' own draws: the game's sequence is the same with the
// ambient sounds on or off.
tRandom_stream gGenerator_random;

// Draws from low to high, both included: for 0..4 a draw of 32767 gives 32767 * 5 / 32768 = 4. The
// product is 64-bit because a pitch deviation of 65536 spans 131073 values, which times 32767 no
// longer fits in 32 bits.
int RandomIn(int low, int high) {
    return low + static_cast<int>(static_cast<int64_t>(NextRandomOf(&gGenerator_random)) * (high - low + 1) / 32768);
}

int Now() { return static_cast<int>(GameClockMs()); }

tSound_generator* Generators() { return static_cast<tSound_generator*>(gTrack_spec.sound_generators); }

br_vector3 CameraPosition() {
    return br_vector3{{gCamera_to_world.m[3][0], gCamera_to_world.m[3][1], gCamera_to_world.m[3][2]}};
}

// Callers compare this with a squared radius, which saves the root.
float SquaredDistance(const br_vector3& a, const br_vector3& b) {
    float dx = a.v[0] - b.v[0], dy = a.v[1] - b.v[1], dz = a.v[2] - b.v[2];
    return dx * dx + dy * dy + dz * dz;
}

// Starts a one-shot sound. The spec must hold at least one sound, which TriggerSoundGenerator
// checks first. Both draws are made even with sound off, so the switch does not shift the
// generator stream. A deviation of 6554 gives pitches from 58982 to 72090, about 0.9 to 1.1.
void Fire(tSound_spec* spec, int volume, const br_vector3* position) {
    int pitch = kUnity + RandomIn(-spec->pitch_deviation, spec->pitch_deviation);
    int sound = spec->sounds[RandomIn(0, spec->sound_count - 1)];
    br_vector3 still = {};
    if (gSound_on) StartSoundAtPoint(gAmbient_outlet, sound, position, &still, 1, volume, pitch, kUnity);
}

// Keeps a continuous sound going for its owner and has to be called every frame, since
// SilenceUnusedSlots releases a slot that went a frame without it. When no slot can be had it
// returns before drawing anything, and the owner tries again on its next call.
void Sustain(void* owner, tSound_spec* spec, int volume, const br_vector3* position) {
    tAmbient_slot* slot = nullptr;
    for (tAmbient_slot& s : gAmbient_slots)
        if (s.taken && s.owner == owner) slot = &s;
    // Runs only when the owner holds no slot yet. It takes the highest free slot that has a
    // source.
    for (int i = kAmbient_slot_count - 1; slot == nullptr && i >= 0; i--)
        if (!gAmbient_slots[i].taken && gAmbient_slots[i].source != nullptr) slot = &gAmbient_slots[i];
    if (slot == nullptr) return;
    slot->taken = 1;
    slot->owner = owner;
    // Copied, because the position passed in may belong to a near list entry that a later rebuild
    // overwrites.
    slot->position = *position;
    slot->used_this_frame = 1;
    int sound = spec->sounds[RandomIn(0, spec->sound_count - 1)];
    int pitch = kUnity + RandomIn(-spec->pitch_deviation, spec->pitch_deviation);
    if (gSound_on) SonkChangeSourceSound(gAmbient_outlet, sound, slot->source, -1.0f, -1, -1, volume, pitch, -1);
}

// Must run after all of the frame's triggers, as it judges by used_this_frame. The source stays
// with the slot for the next owner, and the slot is freed even while sound is off.
void SilenceUnusedSlots() {
    for (tAmbient_slot& slot : gAmbient_slots) {
        if (!slot.taken || slot.used_this_frame) continue;
        if (slot.source != nullptr && gSound_on)
            SonkChangeSourceSound(gAmbient_outlet, -1, slot.source, -1.0f, -1, -1, 0, -1, -1);
        slot.taken = 0;
        slot.owner = nullptr;
    }
}

// ---- the near list

struct tNear_build {
    // The list under construction, handed to the grid search through the filter's data pointer.
    tNear_entry* entries;
    int count;
    br_vector3 camera;
};

// Meant for actors only: points have a null owner, so a null here would match the first point.
tNear_entry* EntryOf(tNear_build* build, const void* owner) {
    for (int i = 0; i < build->count; i++)
        if (build->entries[i].owner == owner) return &build->entries[i];
    return nullptr;
}

void Add(tNear_build* build, void* owner, tSound_generator* generator, const tSound_spec& spec,
         const br_vector3& position) {
    if (build->count >= kNear_capacity) return;
    tNear_entry* entry = &build->entries[build->count++];
    entry->spec = spec;
    entry->owner = owner;
    entry->generator = generator;
    entry->position = position;
}

br_vector3 WorldPosition(const br_actor* actor) {
    br_matrix34 m;
    BrActorToActorMatrix34(&m, actor, nullptr);
    return br_vector3{{m.m[3][0], m.m[3][1], m.m[3][2]}};
}

// The generator an actor's model name marks (")" and two digits), or null.
tSound_generator* GeneratorOfActor(const br_actor* actor) {
    // The tests run left to right and stop at the first mismatch, so a name shorter than three
    // characters is not read past its end. ")07" gives generator 7.
    const char* name = actor->model != nullptr ? actor->model->identifier : nullptr;
    if (name == nullptr || name[0] != ')' || name[1] < '0' || name[1] > '9' || name[2] < '0' || name[2] > '9')
        return nullptr;
    int number = (name[1] - '0') * 10 + (name[2] - '0');
    // A number past the count yields null. With no generators loaded the count is 0, so the null
    // array is not indexed.
    return number < gTrack_spec.sound_generator_count ? &Generators()[number] : nullptr;
}

int NameHasBang(const br_actor* actor) {
    return actor->identifier != nullptr && std::strlen(actor->identifier) > 3 && actor->identifier[3] == '!';
}

// The same actor can be offered by the grid, the accessory tree and the loose object list; the
// owner check keeps it to one entry.
void AddActor(tNear_build* build, br_actor* actor) {
    tSound_generator* generator = GeneratorOfActor(actor);
    if (generator == nullptr || EntryOf(build, actor) != nullptr) return;
    br_vector3 position = WorldPosition(actor);
    // Written as a negated "less than" so that a position that is not a number is rejected too.
    if (!(SquaredDistance(position, build->camera) < kNear_radius * kNear_radius)) return;
    // Starts with the resting choice; RebuildNearList replaces it with spec 1 for a loose object
    // in motion.
    int spec = generator->kind == kSound_generator_noncar && NameHasBang(actor) ? 2 : 0;
    Add(build, actor, generator, generator->spec[spec], position);
}

int OfferTrackActor(br_actor* actor, tNearby_filter* filter) {
    AddActor(static_cast<tNear_build*>(filter->data), actor);
    return 0;
}

// Visits the parent before its children and recurses through the whole tree, so marked models at
// any depth are found.
void AddTreeActors(tNear_build* build, br_actor* actor) {
    if (actor == nullptr) return;
    AddActor(build, actor);
    for (br_actor* child = actor->children; child != nullptr; child = child->next) AddTreeActors(build, child);
}

// Only linear velocity counts, and any nonzero component is enough: an object spinning in place is
// still, as is one without a body.
int ObjectIsMoving(const br_actor* actor) {
    for (int i = 0; i < gNum_non_car_specs; i++) {
        const tCollision_object* body = gNon_car_specs[i].body;
        if (body == nullptr || body->actor != actor) continue;
        if (body->velocity.v[0] != 0.0f || body->velocity.v[1] != 0.0f || body->velocity.v[2] != 0.0f) return 1;
    }
    return 0;
}

// Fills the idle list, copies the timers over from the current one, and switches lists last.
// Switching earlier would make the timer loop read the wrong list.
void RebuildNearList() {
    tNear_build build = {gNear[1 - gNear_index], 0, CameraPosition()};
    tNearby_filter filter = {};
    filter.kind = 1;
    // The same mark that LoadSoundGenerators writes and GeneratorOfActor checks.
    filter.character = ')';
    filter.position = 0;
    filter.callback = OfferTrackActor;
    filter.data = &build;
    FindNearbyActors(&gTrack_spec, &build.camera, kNear_radius, &filter);
    // Scenery placed as accessories stands outside the grid.
    AddTreeActors(&build, gTrack_accessories_actor);
    tSound_generator* generators = Generators();
    for (int i = 0; i < gTrack_spec.sound_generator_count && generators != nullptr; i++) {
        tSound_generator* generator = &generators[i];
        if (generator->kind != kSound_generator_point) continue;
        if (SquaredDistance(generator->position, build.camera) < kPoint_radius * kPoint_radius)
            Add(&build, nullptr, generator, generator->spec[0], generator->position);
    }
    // Loose objects, once each whether the grid holds them or not; one that
    // moves takes its generator's moving spec.
    for (int i = 0; i < gTrack_spec.non_car_count && gTrack_spec.non_car_actors != nullptr; i++) {
        br_actor* actor = gTrack_spec.non_car_actors[i];
        if (actor == nullptr) continue;
        // Does nothing if the actor is already listed. The lookup below then finds the entry
        // either way, or null when the actor is unmarked, too far away or the list was full.
        AddActor(&build, actor);
        tNear_entry* entry = EntryOf(&build, actor);
        if (entry != nullptr && entry->generator->kind == kSound_generator_noncar && ObjectIsMoving(actor))
            entry->spec = entry->generator->spec[1];
    }
    // Timers survive the rebuild.
    const tNear_entry* previous = gNear[gNear_index];
    // Both fields must match: points share a null owner, and actors with the same model share a
    // generator. Only next_time is carried, so an object that starts or stops moving changes spec
    // but keeps its pending time.
    for (int i = 0; i < build.count; i++)
        for (int j = 0; j < gNear_count[gNear_index]; j++)
            if (previous[j].owner == build.entries[i].owner && previous[j].generator == build.entries[i].generator)
                build.entries[i].spec.next_time = previous[j].spec.next_time;
    gNear_index = 1 - gNear_index;
    gNear_count[gNear_index] = build.count;
}

// Does not return, so the loader goes on only with values that passed its checks.
[[noreturn]] void GeneratorFault(tFile_handle file, const char* text) { SoundFileFault(file, -1, text); }

}  // namespace

// ---------------------------------------------------------------- loading

void LoadSoundGenerators(tFile_handle file, tTrack_spec* track_spec) {
    // Frees an earlier track's generators, so the record's pointer must be null or a live
    // allocation on entry.
    DisposeSoundGenerators(track_spec);
    int count = ReadLineInt(file);
    if (count < 0 || count > kMax_generators) GeneratorFault(file, "sound generators must number 0 to 100");
    if (count == 0) return;
    size_t size = sizeof(tSound_generator) * static_cast<size_t>(count);
    tSound_generator* generators =
        static_cast<tSound_generator*>(MemAllocate(static_cast<uint32_t>(size), kMem_sound_generator));
    std::memset(static_cast<void*>(generators), 0, size);
    track_spec->sound_generators = generators;
    track_spec->sound_generator_count = count;
    static const char* const kKinds[] = {"NONCAR", "ACTOR", "POINT"};
    for (int i = 0; i < count; i++) {
        tSound_generator* generator = &generators[i];
        // The zeroed memory would read as timing kind 0, RANDOM. With -1, specs that the file does
        // not give stay silent in TriggerSoundGenerator.
        for (tSound_spec& spec : generator->spec) spec.timing_kind = -1;
        // The keyword's index is stored as the kind, so kKinds must keep the order of the
        // kSound_generator enum.
        generator->kind = ReadLineKeyword(file, kKinds, 3);
        if (generator->kind < 0) GeneratorFault(file, "a sound generator is NONCAR, ACTOR or POINT");
        if (generator->kind == kSound_generator_point) {
            ReadLineVector(file, &generator->position);
        } else {
            char name[kText_line_capacity];
            ReadLineString(file, name);
            // The models must be registered before this section is read.
            br_model* model = BrModelFind(name);
            if (model == nullptr || model->identifier == nullptr) SoundFileFault(file, 132, name);
            // The mark takes the name's first three characters and its end.
            if (std::strlen(model->identifier) < 3)
                GeneratorFault(file, "a sound generator's model needs a name of three characters or more");
            // Written into the model's own name string: three characters and the end mark fit
            // because the length was checked. Generator 7 becomes ")07", and the model no longer
            // answers to its old name.
            char* mark = model->identifier;
            mark[0] = ')';
            mark[1] = static_cast<char>('0' + i / 10);
            mark[2] = static_cast<char>('0' + i % 10);
            mark[3] = 0;
        }
        ReadSoundSpec(file, &generator->spec[0]);
        if (generator->kind == kSound_generator_noncar) {
            ReadSoundSpec(file, &generator->spec[1]);
            ReadSoundSpec(file, &generator->spec[2]);
        }
    }
}

void DisposeSoundGenerators(tTrack_spec* track_spec) {
    if (track_spec->sound_generators != nullptr) MemFree(track_spec->sound_generators);
    track_spec->sound_generators = nullptr;
    track_spec->sound_generator_count = 0;
    // Near entries point at the generators just freed, so both lists are emptied before another
    // update can use them.
    gNear_count[0] = gNear_count[1] = 0;
}

// ---------------------------------------------------------------- triggering

void TriggerSoundGenerator(void* owner, tSound_spec* spec, int volume, const br_vector3* position) {
    // Keeps the draw in Fire and Sustain inside the sounds array.
    if (spec->sound_count <= 0 || spec->sound_count > kSound_spec_sound_capacity) return;
    int now = Now();
    switch (spec->timing_kind) {
    case 0:
        if (now < spec->next_time) return;
        // Counted from now, so a late trigger delays the following one. The new time is stored in
        // the caller's spec, which must therefore outlive the call.
        spec->next_time = now + RandomIn(spec->min_gap_ms, spec->max_gap_ms);
        break;
    // With a period of 1000 and next_time 5000, a call at 5016 sets 6000 and keeps the beat, while
    // a call at 7500 sets 8500.
    case 1:
        if (now < spec->next_time) return;
        // After a pause the next one is a period on, with no catching up.
        if (spec->min_gap_ms < now - spec->next_time)
            spec->next_time = now + spec->min_gap_ms;
        else
            spec->next_time += spec->min_gap_ms;
        break;
    case 2: Sustain(owner, spec, volume, position); return;
    default: return;
    }
    Fire(spec, volume, position);
}

void TriggerSpecVolSound(tSpecial_volume* volume, const br_vector3* point, int sound_type, tSound_spec* spec,
                         float distance, const br_vector3* normal) {
    // A distance that is not finite would make the conversion to an integer volume below
    // undefined.
    if (!gAmbient_sound || sound_type == -1 || !std::isfinite(distance)) return;
    br_vector3 position = *point;
    if (sound_type == 1) {
        // Each axis moves on its own: a draw of 0 gives -10, 16384 gives 0 and 32767 just under
        // +10.
        for (float& v : position.v)
            v += kScatter * (static_cast<float>(NextRandomOf(&gGenerator_random)) / 16384.0f - 1.0f);
    } else if (distance != 0.0f) {
        float length =
            std::sqrt(normal->v[0] * normal->v[0] + normal->v[1] * normal->v[1] + normal->v[2] * normal->v[2]);
        // Dividing by the length lets the normal have any size; a zero normal leaves the point
        // where it is. At distance 4 with normal (0, 2, 0), y = 10 becomes 6.
        if (length > 0.0f)
            for (int i = 0; i < 3; i++) position.v[i] -= distance * normal->v[i] / length;
    }
    // Full volume 255 at distance 0, 153 at 4 and 0 at 10. The volume itself is the owner, so its
    // continuous sound keeps its own slot.
    TriggerSoundGenerator(volume, spec, static_cast<int>((10.0f - distance) * 255.0f * 0.1f), &position);
}

void UpdateSoundGenerators() {
    if (Now() - gLast_rebuild >= kRebuild_ms) {
        // Advances by one period instead of jumping to now, which holds the average rate. After a
        // gap there is one rebuild per call until it has caught up: from 1000 at time 1450 it goes
        // to 1200, then 1400.
        gLast_rebuild += kRebuild_ms;
        RebuildNearList();
    }
    br_vector3 camera = CameraPosition();
    tNear_entry* entries = gNear[gNear_index];
    for (int i = 0; i < gNear_count[gNear_index]; i++) {
        tNear_entry* entry = &entries[i];
        // Uses the camera of this frame but the entry's position from the last rebuild.
        float distance = std::sqrt(SquaredDistance(entry->position, camera));
        if (!std::isfinite(distance)) continue;
        // Slots are matched by owner, so a point passes its generator; with null, all continuous
        // points would compete for one slot.
        void* owner = entry->owner != nullptr ? entry->owner : entry->generator;
        TriggerSoundGenerator(owner, &entry->spec, static_cast<int>((10.0f - distance) * 255.0f * 0.1f),
                              &entry->position);
    }
}

void ServiceSoundGenerators() {
    // Cleared before anything triggers, so that only the slots sustained in this frame survive
    // SilenceUnusedSlots. While the option is off or the palette is faded out nothing is
    // sustained, and every taken slot is released.
    for (tAmbient_slot& slot : gAmbient_slots) slot.used_this_frame = 0;
    // Switched off, the ambient sounds still playing stop.
    if (gAmbient_sound && !gPalette_faded_out) {
        br_vector3 camera = CameraPosition();
        FindSpecVolAtPoint(&camera, nullptr, 1);
        UpdateSoundGenerators();
    }
    SilenceUnusedSlots();
}

void ResetSoundGeneratorNearList() {
    gNear_count[0] = gNear_count[1] = 0;
    // One period back, so the next update rebuilds at once, also when the game clock has been set
    // back.
    gLast_rebuild = Now() - kRebuild_ms;
}

void ResetSoundGeneratorsForTests() {
    ResetSoundGeneratorNearList();
    gNear_index = 0;
    // Overrides the time the near list reset has just set, so this has to follow that call.
    gLast_rebuild = 0;
    gGenerator_random = tRandom_stream();
}
