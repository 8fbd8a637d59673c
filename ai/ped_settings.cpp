// The pedestrians' start-up: SETTINGS.TXT, the callbacks of the skeleton
// module, the content sets and the four options.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ai/ai.h"
#include "ai/ped_effects.h"
#include "ai/ped_files.h"
#include "ai/pedestrians.h"
#include "kit/registry.h"
#include "platform/actor_utilities.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/pixelmap_loading.h"
#include "platform/storage.h"
#include "platform/utility.h"
#include "platform/win32_main.h"
#include "race/race_options.h"
#include "sound/sound.h"
#include "world/world.h"

// Filled by ReadPedSettings and emptied by DisposePedSettings. The settings own their move sets,
// groups, animals and giblets; of the effect specs, the slick material is the one that is freed by
// hand.
tPed_settings gPed_settings;
tPed_effect_specs gPed_effect_specs;

namespace {

// Holds what is loaded from the giblets folder. The space is created once, and disposal only
// empties it, so the flag stays set and a later read uses the same space again.
tStorage_space gGiblet_storage;
bool gGiblet_storage_made = false;
// Set by any choice of content, so that InitPedestrians picks the default only when nothing was
// chosen earlier.
bool gContent_chosen = false;

// PedPersonalityExtra swaps this while it reads a second file and puts it back afterwards. Code
// that opens a file for the readers below has to set it, or messages name the wrong file.
char gReading[kPath_capacity];  // the file being read, for messages

// Ends the program with the file, the line and the offending value. The buffer allows 160
// characters beyond the longest path, and snprintf cuts off anything longer.
[[noreturn]] void RefuseLine(tFile_handle file, const char* what, int value) {
    char message[kPath_capacity + 160];
    std::snprintf(message, sizeof(message), "%s (line %d): %s %d", gReading, LineOfLastRead(file), what, value);
    PDShowFatalErrorAndExit(message);
}

// A count of at most capacity entries.
int ReadPedCount(tFile_handle file, int capacity, const char* what) {
    // The check comes before the count is used to size an allocation or is narrowed. Callers that
    // store it in a uint8_t pass a capacity of 255 or less, so the cast loses nothing.
    int count = ReadLineInt(file);
    if (count < 0 || count > capacity) {
        RefuseLine(file, what, count);
    }
    return count;
}

// A name line that must fit size characters.
void ReadPedName(tFile_handle file, char* out, size_t size) {
    // The line is read into a full-size buffer and measured before it is copied. The out buffer
    // must hold size + 1 characters: a name of exactly size is accepted and its terminator is
    // copied too.
    char line[kText_line_capacity];
    ReadLineString(file, line);
    size_t length = std::strlen(line);
    if (length > size) {
        RefuseLine(file, "name too long, characters:", (int)length);
    }
    std::memcpy(out, line, length + 1);
}

// Scale, material index, colour and name: a model coloured and scaled.
br_model* ReadColouredModel(tFile_handle file, float scale_factor) {
    // The lines must come in this order. The name is last, so the scale and colour are held until
    // the model is found. The changes are made to the registered model itself, not to a copy.
    float scale = ReadLineFloat(file);
    int index = ReadLineInt(file);
    int r, g, b;
    ReadLineThreeInts(file, &r, &g, &b);
    char name[kText_line_capacity];
    ReadLineString(file, name);
    br_model* model = BrModelFind(name);
    if (model == nullptr) {
        FatalError(169, name);
    }
    ScaleModelUniformly(model, scale * scale_factor);
    for (int f = 0; f < model->nfaces; f++) {
        // The colour belongs to the materials, so any other model using the same material changes
        // with it. Faces without a material are skipped.
        br_material* material = model->faces[f].material;
        if (material != nullptr) {
            // Each part is cut to 8 bits and packed as red, green, blue: 255, 128, 0 becomes
            // 0xff8000.
            material->colour = (br_colour)(((r & 0xff) << 16) | ((g & 0xff) << 8) | (b & 0xff));
            material->index_base = (br_uint8)index;
            material->index_range = 1;
            BrMaterialUpdate(material, BR_MATU_ALL);
        }
    }
    return model;
}

// Reads the clump, the launch and the lifetime in the order in which they stand in the file.
void ReadDebrisMotion(tFile_handle file, tPed_debris_motion* motion) {
    ReadClumpSpec(file, &motion->clump);
    ReadLaunchSpec(file, &motion->launch);
    ReadTimeRangeMs(file, motion->lifetime_ms);
}

// Builds the slick material in code and adds it to the registry. Its map and shade table are
// looked up by name, so they have to be loaded before this runs.
void MakeGibSlick() {
    br_material* slick = BrMaterialAllocate("GIBSLICK");
    slick->ka = 0.99f;
    slick->kd = 0.0f;
    slick->ks = 0.0f;
    slick->power = 0.0f;
    slick->flags = BR_MATF_LIGHT | BR_MATF_SMOOTH | BR_MATF_PERSPECTIVE;
    BrMatrix23Identity(&slick->map_transform);
    slick->index_base = 0;
    slick->index_range = 0;
    slick->colour_map = BrMapFind("GIBSLICK");
    slick->index_shade = BrTableFind("IDENTITY.TAB");
    BrMaterialAdd(slick);
    SetMaterialsLighting(&slick, 1, 0);
    BrMaterialUpdate(slick, BR_MATU_ALL);
    // Kept so that DisposePedSettings can take the material out of the registry and free it.
    gPed_effect_specs.slick = slick;
}

// The file has no keys, so the order of these reads is the format: moving or leaving out one would
// make all the later lines be read as something else.
void ReadGibletBlock(tFile_handle file) {
    tPed_effect_specs* fx = &gPed_effect_specs;
    gPed_settings.first_impact_giblet = ReadLineInt(file);
    ReadDebrisMotion(file, &fx->giblet_motion);
    gPed_settings.giblet_count = ReadPedCount(file, 255, "giblet entries:");
    // The entries start cleared, so model slots beyond an entry's model_count stay null.
    gPed_settings.giblets = AllocateClearedEntries<tPed_giblet_entry>(gPed_settings.giblet_count, kMem_misc_poly_ped);
    for (int i = 0; i < gPed_settings.giblet_count; i++) {
        tPed_giblet_entry* entry = &gPed_settings.giblets[i];
        entry->kind = (uint8_t)ReadLineInt(file);
        entry->lowest_energy = ReadLineFloat(file);
        entry->energy_per_piece = ReadLineFloat(file);
        entry->most_pieces = (uint8_t)ReadPedCount(file, 255, "giblet pieces:");
        // The limit here is the size of the entry's fixed models array, not that of the uint8_t.
        entry->model_count = (uint8_t)ReadPedCount(file, kPed_giblet_models, "giblet models:");
        // Models of the last entry are made a quarter smaller than the file says: a scale of 2.0
        // there becomes 1.5, while earlier entries keep 2.0.
        float factor = i == gPed_settings.giblet_count - 1 ? 0.75f : 1.0f;
        for (int m = 0; m < entry->model_count; m++) {
            entry->models[m] = ReadColouredModel(file, factor);
        }
    }
    for (tDebris_list& spray : fx->sprays) {
        ReadDebrisSpecs(file, &spray);
    }
    // The slick and the smear do not come from lines of the file, so making them here does not
    // disturb the order of the reads.
    MakeGibSlick();
    fx->smear = BrMaterialFind("PEDSMEAR");
    ReadSpillSpec(file, &fx->spill);
    ReadLineThreeInts(file, &gPed_settings.drops_per_spray, &gPed_settings.bleeding_interval,
                      &gPed_settings.bleeding_amount);
    ReadDebrisMotion(file, &fx->drop_motion);
    fx->drop_model = ReadColouredModel(file, 1.0f);
}

void ReadMoveSetsGroupsAnimals(tFile_handle file) {
    tPed_settings* s = &gPed_settings;
    s->move_set_count = ReadPedCount(file, 255, "move sets:");
    s->move_sets = AllocateClearedEntries<tPed_move_set>(s->move_set_count, kMem_misc_poly_ped);
    for (int i = 0; i < s->move_set_count; i++) {
        float v[5];
        ReadLineFiveFloats(file, &v[0], &v[1], &v[2], &v[3], &v[4]);
        tPed_move_set* set = &s->move_sets[i];
        // Pauses are given in seconds and kept in milliseconds, so 1.5 becomes 1500.
        set->shortest_pause = (int32_t)(v[0] * 1000.0f);
        set->longest_pause = (int32_t)(v[1] * 1000.0f);
        // Turns degrees into units of which 65536 make a full circle, about 182 to a degree: 90
        // becomes 16380.
        set->greatest_turn = (int32_t)(v[2] * 182.0f);
        // Turns a speed factor into milliseconds per frame at 30 frames a second: 1 gives 33 and 2
        // gives 16, so a faster move has a smaller value. Zero is kept as 0 to avoid dividing by
        // it.
        set->lowest_rate = v[3] != 0.0f ? (int32_t)(1000.0f / (v[3] * 30.0f)) : 0;
        set->highest_rate = v[4] != 0.0f ? (int32_t)(1000.0f / (v[4] * 30.0f)) : 0;
    }
    s->group_count = ReadPedCount(file, 255, "groups:");
    s->groups = AllocateClearedEntries<tPed_group>(s->group_count, kMem_misc_poly_ped);
    for (int i = 0; i < s->group_count; i++) {
        tPed_group* group = &s->groups[i];
        group->count = ReadPedCount(file, 255, "names in a group:");
        // Each group owns one block of fixed-size names, with one character more than the longest
        // name for the terminator. DisposePedSettings frees these blocks one by one.
        group->names = AllocateClearedEntries<char[kPed_group_name_size + 1]>(group->count, kMem_misc_poly_ped);
        for (int n = 0; n < group->count; n++) {
            ReadPedName(file, group->names[n], kPed_group_name_size);
        }
    }
    s->animal_count = ReadPedCount(file, 255, "animal names:");
    s->animals = AllocateClearedEntries<char[kPed_animal_name_size + 1]>(s->animal_count, kMem_misc_poly_ped);
    for (int i = 0; i < s->animal_count; i++) {
        ReadPedName(file, s->animals[i], kPed_animal_name_size);
    }
}

// ---- the callbacks

void PedBodyParameters(tCollision_object* body, int kind);

// Reads the pedestrian's own lines at the end of a form. A form with more bones than
// kPed_bleeding_bones is refused before any of them is read.
void PedFormExtra(tBoner_form* form, tFile_handle file) {
    if (form->bone_count > kPed_bleeding_bones) {
        char message[160];
        std::snprintf(message, sizeof(message), "Pedestrian form '%s' has %d bones where at most %d are allowed",
                      form->name, form->bone_count, (int)kPed_bleeding_bones);
        PDShowFatalErrorAndExit(message);
    }
    char word[kText_line_capacity];
    ReadLineString(file, word);
    // The comparison is exact, so any other word, or the same one in lower case, makes the form a
    // humanoid.
    form->values[kPed_form_non_humanoid] = std::strcmp(word, "NONHUMANOID") == 0;
    // The numbers may be negative but are stored as unsigned bytes: -1 is kept as 255, so a reader
    // has to cast the value back to int8_t.
    form->values[kPed_form_head_bone] = (uint8_t)(int8_t)ReadLineInt(file);
    form->values[kPed_form_get_up_a] = (uint8_t)(int8_t)ReadLineInt(file);
    form->values[kPed_form_get_up_b] = (uint8_t)(int8_t)ReadLineInt(file);
}

// Attaches the extra record to the personality and fills it from a separate sound file named in
// the form's text. The record belongs to the personality until PedPersonalityFreed. The outer file
// stays open for its caller.
void PedPersonalityExtra(tBoner_personality* personality, tFile_handle file) {
    tPed_personality_extra* extra = AllocateClearedEntries<tPed_personality_extra>(1, kMem_misc_poly_ped);
    personality->extra = extra;
    char name[kText_line_capacity], path[kPath_capacity];
    ReadLineString(file, name);
    PedFilePath(path, "SOUND", name);
    // Opening is allowed to fail for this one call, so that a missing file comes back as 0 and is
    // reported here by name. The earlier setting is put back straight away.
    int allowed = gAllow_open_to_fail;
    gAllow_open_to_fail = 1;
    tFile_handle sounds = WRfopen(path, "rt");
    gAllow_open_to_fail = allowed;
    if (sounds == 0) {
        FatalError(160, name);
    }
    char saved[kPath_capacity];
    // The outer file is still being read, so its name is saved and restored after the sounds.
    // Without that, later messages about it would name the sound file.
    std::snprintf(saved, sizeof(saved), "%s", gReading);
    std::snprintf(gReading, sizeof(gReading), "%s", path);
    RequireWholeFile(sounds, path);
    for (int list = 0; list < kPed_sound_lists; list++) {
        int count = ReadPedCount(sounds, kPed_sounds_per_list, "sound ids:");
        extra->sound_counts[list] = count;
        for (int i = 0; i < count; i++) {
            int id = ReadLineInt(sounds);
            // With a storage space at hand the sound is registered there and the returned id is
            // kept; otherwise the id from the file is used as it is.
            extra->sounds[list][i] = gPed_storage != nullptr ? StoreSoundId(gPed_storage, id) : id;
        }
    }
    PackedFile_Close(sounds);
    std::snprintf(gReading, sizeof(gReading), "%s", saved);
    char line[kText_line_capacity];
    // The line is optional in content but is consumed either way. Without the keyword, or at the
    // end of the file, jump_height keeps its cleared value.
    if (ReadTextLine(file, line) != nullptr && (CompareNoCase(line, "JUMPHEIGHT") == 0)) {
        extra->jump_height = ReadLineFloat(file);
    }
    ClosePedPersonalityArchive();
}

void PedPersonalityFreed(tBoner_personality* personality) {
    // The pointer is cleared after the free, so a second call for the same personality does
    // nothing.
    if (personality->extra != nullptr) {
        MemFree(personality->extra);
        personality->extra = nullptr;
    }
}

// Fits the callback's signature; the kind plays no part in how the body is set up.
void PedBodyParameters(tCollision_object* body, int kind) {
    (void)kind;
    SetPedBodyCollisionByMode(body);
}

}  // namespace

// The entries are matched by position, so their order must follow tBoner_callbacks. The null entry
// supplies no function. The last is the address of the switch rather than its value, so later
// changes to the switch are seen.
const tBoner_callbacks gPed_callbacks = {
    PedBodyHit, PedBodyAtRest,       PedBodyMoved,        PedMoveFinished, PedBodyParameters,     PedFormExtra,
    nullptr,    PedPersonalityExtra, PedPersonalityFreed, TwitchDeadPed,   &gPed_switches.twitch,
};

// Gives null both for a null personality and for one whose extra record was freed or never made,
// so callers have to test the result.
tPed_personality_extra* PedPersonalityExtra(const tBoner_personality* personality) {
    return personality != nullptr ? static_cast<tPed_personality_extra*>(personality->extra) : nullptr;
}

// Reads the file from top to bottom in a fixed order, with the giblet models loaded part way
// through. It overwrites the pointers in gPed_settings, so an earlier read has to be disposed of
// first.
void ReadPedSettings() {
    char path[kPath_capacity];
    PedFilePath(path, "", "SETTINGS.TXT");
    int allowed = gAllow_open_to_fail;
    gAllow_open_to_fail = 1;
    tFile_handle file = WRfopen(path, "rt");
    gAllow_open_to_fail = allowed;
    if (file == 0) {
        FatalError(160, "SETTINGS.TXT");
    }
    std::snprintf(gReading, sizeof(gReading), "%s", path);
    RequireWholeFile(file, path);
    tPed_settings* s = &gPed_settings;
    s->outer_distance = ReadLineFloat(file);
    // The heights are not in the file; they are six tenths of the distances, so a distance of 50
    // gives a height of 30.
    s->outer_height = 0.6f * s->outer_distance;
    s->inner_distance = ReadLineFloat(file);
    s->inner_height = 0.6f * s->inner_distance;
    // The slope in degrees goes through the same whole angle units and is kept as a cosine: 45
    // becomes 8190 and then about 0.707. A steeper limit gives a smaller cosine, which matters
    // when comparing.
    int slope = (int)(ReadLineFloat(file) * 182.0f);
    s->max_slope_cos = std::cos((float)slope * (6.2831853f / 65536.0f));
    float near = ReadLineFloat(file);
    float far = ReadLineFloat(file);
    // Kept squared so that they can be compared with squared distances without a square root: 5 is
    // kept as 25.
    s->flee_near2 = near * near;
    s->flee_far2 = far * far;
    s->body_parameter = ReadLineFloat(file);
    gPed_body_parameter = s->body_parameter;
    ReadLineThreeInts(file, &s->credits_per_kill[0], &s->credits_per_kill[1], &s->credits_per_kill[2]);
    ReadLineThreeInts(file, &s->time_per_kill[0], &s->time_per_kill[1], &s->time_per_kill[2]);
    s->damage_per_limb = ReadLineInt(file);
    s->limb_chance = ReadLineInt(file);
    s->hit_energy_scale = ReadLineFloat(file);
    s->impact_scale = ReadLineFloat(file);
    if (!gGiblet_storage_made) {
        CreateStorageSpace(0, &gGiblet_storage, 20, 5, 20, 50, 0);
        gGiblet_storage_made = true;
    }
    char giblets[kPath_capacity];
    PedFilePath(giblets, "GIBLETS", "");
    // This must come before ReadGibletBlock, which finds its models, the slick's map and the smear
    // material by name.
    LoadDirEverything(&gGiblet_storage, giblets, 1);
    ReadGibletBlock(file);
    ReadDebrisSpecs(file, &gPed_effect_specs.fire_debris);
    ReadMoveSetsGroupsAnimals(file);
    PackedFile_Close(file);
}

void DisposePedSettings() {
    tPed_settings* s = &gPed_settings;
    // The names go first, because the pointers to them are in the groups block that is freed next.
    for (int i = 0; i < s->group_count; i++) {
        if (s->groups[i].names != nullptr) {
            MemFree(s->groups[i].names);
        }
    }
    void* blocks[] = {s->move_sets, s->groups, s->animals, s->giblets};
    for (void* block : blocks) {
        if (block != nullptr) {
            MemFree(block);
        }
    }
    *s = {};
    // The settings have just been reset to zero, counts and pointers alike, so a second call finds
    // nothing to free. The effect specs are reset in the same way once the slick is gone.
    tPed_effect_specs* fx = &gPed_effect_specs;
    if (fx->slick != nullptr) {
        // The material is taken out of the registry before it is freed, so that no lookup can find
        // a freed one.
        BrMaterialRemove(fx->slick);
        BrMaterialFree(fx->slick);
    }
    *fx = {};
    FreePedFlames();
    if (gGiblet_storage_made) {
        EmptyStorageSpace(&gGiblet_storage);
    }
}

// The order matters: the content choice sets the folder, the callbacks are handed over to the
// skeleton module, and the settings are read before the pools and flames are made.
void InitPedestrians() {
    if (!gContent_chosen) {
        SelectPedsContent();
    }
    InitBoner(&gPed_callbacks);
    ReadPedSettings();
    MakePedCachePools();
    MakePedFlames();
}

// ---- content sets

namespace {

// Notes the choice, then sets the folder and calls the three functions that switch sounds,
// pixelmaps and power-ups. It loads no pedestrian data itself, so a choice takes effect on the
// settings at the next ReadPedSettings.
void ChooseContent(const char* folder, void (*sounds)(), void (*pixelmaps)(), void (*powerups)()) {
    gContent_chosen = true;
    std::snprintf(gPed_folder, sizeof(gPed_folder), "%s", folder);
    sounds();
    pixelmaps();
    powerups();
}

}  // namespace

void SelectPedsContent() { ChooseContent("PEDS", UseNormalSounds, SetPixelmapFolderPlain, SetPowerupFileDefault); }
// Uses the same folder as the plain set; only the sounds, pixelmaps and power-ups differ.
void SelectBloodContent() { ChooseContent("PEDS", UseBloodSounds, SetPixelmapFolderBlood, SetPowerupFileBlood); }
void SelectZombiesContent() {
    ChooseContent("ZOMBIES", UseZombieSounds, SetPixelmapFolderZombie, SetPowerupFileZombie);
}
void SelectAliensContent() { ChooseContent("ALIENS", UseAlienSounds, SetPixelmapFolderAlien, SetPowerupFileAlien); }

// ---- options

// gGore_level holds the option; the gore value is 2 less it.
int PedGoreValue() { return 2 - gGore_level; }
int GetGoreLevel() { return gGore_level; }
// The level is stored as given. Levels 0, 1 and 2 make PedGoreValue return 2, 1 and 0, so a higher
// level means a lower gore value.
void SetGoreLevel(int level) { gGore_level = level; }
int GetAnimalsOn() { return gAnimals_on; }
void SetAnimalsOn(int on) { gAnimals_on = on; }
int GetFlameThrowerOn() { return gFlame_thrower_on; }
void SetFlameThrowerOn(int on) { gFlame_thrower_on = on; }
int GetMinesOn() { return gMines_on; }
void SetMinesOn(int on) { gMines_on = on; }
