// The track file and track loading.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ai/ai.h"
#include "cars/car_file_reader.h"
#include "cars/non_car_objects.h"
#include "kit/actor.h"
#include "kit/datafile.h"
#include "kit/kit_memory.h"
#include "kit/registry.h"
#include "network/network.h"
#include "physics/non_car_spec.h"
#include "physics/physics_interface.h"
#include "platform/actor_utilities.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/packed_file.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_loading.h"
#include "platform/screen_modes.h"
#include "platform/shade_tables.h"
#include "platform/storage.h"
#include "platform/text_fields.h"
#include "platform/utility.h"
#include "platform/win32_main.h"
#include "race/race_events.h"
#include "race/race_info.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "sound/sound.h"
#include "world/animated_sky.h"
#include "world/effects.h"
#include "world/funks.h"
#include "world/grooves.h"
#include "world/smash_specs.h"
#include "world/special_volume.h"
#include "world/track.h"
#include "world/track_columns.h"
#include "world/track_resources.h"
#include "world/world.h"
#include "world/world_lists.h"

// Loads a race's track from its text file and tears it down again. LoadTrack runs the section
// readers one after another on one open file handle; each consumes its own lines, so the order of
// calls is the file format itself. Textures, materials and models are registered before the actor
// trees and the later lines that refer to them by name. ExtractColumns gathers the non-car actors,
// LoadNonCarSpecs builds the table of object templates, and BindNonCarActors then joins the two by
// the number in each actor's name. DisposeTrack releases what was built and resets the shared
// globals for the next load.
tTrack_spec gTrack_spec;
// Zero stands both for a file that opens without a VERSION line and for one that states version 8;
// see ReadVersion.
int gTrack_version = 0;
br_actor* gTrack_actor = nullptr;
br_actor* gTrack_accessories_actor = nullptr;
// The first gNum_accessory_models entries are owned here: LoadAccessoryFiles registers them and
// FreeAccessories unregisters and frees them.
br_model* gAccessory_models[kMax_accessory_models];
int gNum_accessory_models = 0;
int gSky_repeat_angle = 0;
int gSky_height_angle = 0;
int gSky_horizon_angle = 0;
// One allocation of gNum_non_car_specs records: first kReserved_non_car_specs working slots, then
// the templates read from the spec files. The bodies point back into it through owner, so the
// array must not be moved once built.
tNon_car_spec* gNon_car_specs = nullptr;
int gNum_non_car_specs = 0;
// Turns the two-digit object number of an actor's name into a template position counted from 1,
// with 0 for a number no template has. If the third template read has object number 7, entry 7
// holds 3.
uint8_t gNon_car_spec_by_number[kNon_car_number_count];
float gCamera_yon_multiplier = 1.0f;

namespace {

const char* const kDelimiters = "\t ,/";
// Unlike kDelimiters this keeps the slash inside words, so a trailing // remark arrives as a word
// starting with '/', which is how ReadTextureSettings knows that the options have ended.
const char* const kSetting_delimiters = "\t ,";
// A full turn is 65536 angle units, so one degree is 65536 / 360 = 182.04444.
const float kDegrees_to_angle = 182.04444f;

// The track file being read, for messages.
const char* gLoading_file = "";

void Log(const char* text) { DebugLogProgress(0, text); }

[[noreturn]] void RefuseCount(const char* what, int count, int room) {
    char message[200];
    std::snprintf(message, sizeof(message), "%.64s: %d %s where 0 to %d are allowed", gLoading_file, count, what, room);
    PDShowFatalErrorAndExit(message);
}

// A count line for an array with room for room entries.
int ReadCount(tFile_handle file, const char* what, int room) {
    int count = 0;
    // The limit has to be enforced before the count is used, since callers loop up to it over
    // arrays of fixed size.
    if (!ReadLineCount(file, &count) || count > room) {
        RefuseCount(what, count, room);
    }
    return count;
}

// A name a section makes a path of: a plain file name of at most
// kTrack_name_length characters, ending in extension when one is given.
// Anything else (the next section's count read as a name) is named with
// the track file's line.
void RequireTrackFileName(tFile_handle file, const char* name, const char* extension, const char* what) {
    size_t length = std::strlen(name);
    bool fits = IsPlainFileName(name) && length <= kTrack_name_length;
    if (fits && extension != nullptr) {
        size_t ending = std::strlen(extension);
        // The name must be longer than the extension, so a bare ".TXT" is refused while "A.TXT"
        // passes. The ending is compared without regard to case.
        fits = length > ending && CompareNoCase(name + length - ending, extension) == 0;
    }
    if (!fits) {
        char message[kTrack_name_length + 96];
        // The name may be far longer than the message has room for, so the precision cuts it to
        // kTrack_name_length characters.
        std::snprintf(message, sizeof(message), "The %s '%.*s' is not a file name", what, (int)kTrack_name_length,
                      name);
        WorldListFault(file, message);
    }
}

// Opens a file that may be missing; 0 when it is.
tFile_handle OpenIfThere(const char* path, const char* mode) {
    // The old value is put back afterwards rather than cleared, so a caller that has already
    // allowed failed opens keeps its setting.
    int allowed = gAllow_open_to_fail;
    gAllow_open_to_fail = 1;
    tFile_handle file = WRfopen(path, mode);
    gAllow_open_to_fail = allowed;
    return file;
}

void CutAt(char* text, char c) {
    // Cuts at the first match, not the last: with '.', "A.B.PIX" becomes "A". Text without the
    // character is left as it is.
    char* p = std::strchr(text, c);
    if (p != nullptr) {
        *p = 0;
    }
}

// ---- texture settings

void FreeTextureSettings() {
    // Each block was allocated as a tMaterial_setting but is freed through the address of its
    // record, so record has to stay the first member of that struct. The name is a private copy
    // made by PushTextureSetting, hence the cast and the separate free.
    while (gMaterial_settings != nullptr) {
        tNamed_record* next = gMaterial_settings->next;
        MemFree(const_cast<char*>(gMaterial_settings->name));
        MemFree(gMaterial_settings);
        gMaterial_settings = next;
    }
}

// The name is copied because the caller's token lies in a line buffer that the next read
// overwrites. New settings go to the head of the list, so when a name is given twice a walk from
// the head meets the later one first.
void PushTextureSetting(const char* name, int flags) {
    auto* setting = static_cast<tMaterial_setting*>(MemAllocate(sizeof(tMaterial_setting), kMem_exception));
    size_t length = std::strlen(name) + 1;
    char* copy = static_cast<char*>(MemAllocate((uint32_t)length, kMem_misc_string));
    std::memcpy(copy, name, length);
    setting->record.name = copy;
    setting->record.next = gMaterial_settings;
    setting->flags = flags;
    gMaterial_settings = &setting->record;
}

// The old list is dropped before the file is even looked for, so a missing file leaves no settings
// at all instead of those of the previous load. An existing file must start with "VERSION 1";
// anything else is fatal.
void ReadTextureSettings(char* path) {
    FreeTextureSettings();
    tFile_handle file = OpenIfThere(path, "rt");
    if (file == 0) {
        return;
    }
    char line[kText_line_capacity];
    GetNextTextLine(file, line);
    char* token = std::strtok(line, kSetting_delimiters);
    if (token == nullptr || CompareNoCase(token, "VERSION") != 0) {
        PackedFile_Close(file);
        FatalError(176, path, "VERSION");
    }
    token = std::strtok(nullptr, kSetting_delimiters);
    if (token == nullptr || std::strcmp(token, "1") != 0) {
        char version[kText_line_capacity];
        std::snprintf(version, sizeof(version), "%s", token != nullptr ? token : "");
        PackedFile_Close(file);
        FatalError(177, version, path);
    }
    while (GetNextTextLine(file, line) != nullptr) {
        char* name = std::strtok(line, kSetting_delimiters);
        if (name == nullptr || CompareNoCase(name, "end") == 0) {
            break;
        }
        int flags = 0;
        for (char* option = std::strtok(nullptr, kSetting_delimiters); option != nullptr;
             option = std::strtok(nullptr, kSetting_delimiters)) {
            unsigned char c = (unsigned char)option[0];
            // The first word not starting with a letter or digit ends the options. "ROAD wrap
            // //note" stores ROAD with kMaterial_setting_offset_map alone.
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
                break;
            }
            if (CompareNoCase(option, "nobilinear") == 0) {
                flags |= kMaterial_setting_no_filtering;
            } else if (CompareNoCase(option, "wrap") == 0) {
                flags |= kMaterial_setting_offset_map;
            } else {
                char word[kText_line_capacity];
                std::snprintf(word, sizeof(word), "%s", option);
                PackedFile_Close(file);
                FreeTextureSettings();
                FatalError(178, word, path);
            }
        }
        // A name without options is still stored, with flags 0.
        PushTextureSetting(name, flags);
    }
    PackedFile_Close(file);
}

// ---- sections

int ReadVersion(tFile_handle file) {
    // The first line is used up whether or not it is a VERSION line, so the next reader starts on
    // the second line either way.
    char line[kText_line_capacity];
    GetNextTextLine(file, line);
    char* token = std::strtok(line, kDelimiters);
    if (token == nullptr || std::strcmp(token, "VERSION") != 0) {
        return 0;
    }
    token = std::strtok(nullptr, kDelimiters);
    int version = token != nullptr ? std::atoi(token) : 0;
    // Version 8 is reported as 0, which makes LoadTrack read no lighting lines for it and keep the
    // default lighting.
    return version == 8 ? 0 : version;
}

// For each checkpoint reads three integers, a quad count and four corner lines per quad, deriving
// a normal for each quad and one centre for the whole checkpoint.
void ReadCheckpoints(tFile_handle file, tRace_info* info) {
    info->checkpoint_count = ReadCount(file, "checkpoints", kMax_checkpoints);
    for (int c = 0; c < info->checkpoint_count; c++) {
        tCheckpoint* checkpoint = &info->checkpoints[c];
        ReadLineThreeInts(file, &checkpoint->checkpoint_values[0], &checkpoint->checkpoint_values[1],
                          &checkpoint->checkpoint_values[2]);
        checkpoint->quad_count = ReadLineInt(file);
        // At least one quad: the centre is a mean over the corners.
        if (checkpoint->quad_count < 1 || checkpoint->quad_count > kMax_checkpoint_quads) {
            RefuseCount("quads in a checkpoint (at least 1)", checkpoint->quad_count, kMax_checkpoint_quads);
        }
        br_vector3 sum = {{0.0f, 0.0f, 0.0f}};
        for (int q = 0; q < checkpoint->quad_count; q++) {
            br_vector3* p = checkpoint->quads[q];
            for (int k = 0; k < 4; k++) {
                ReadLineVector(file, &p[k]);
                BrVector3Accumulate(&sum, &p[k]);
            }
            br_vector3 a, b;
            BrVector3Sub(&a, &p[1], &p[0]);
            BrVector3Sub(&b, &p[2], &p[0]);
            // The normal is the cross product of the edges from corner 0 to corners 1 and 2. Its
            // sign follows the corner order and it is not scaled to unit length: corners (0,0,0),
            // (2,0,0), (2,3,0) give (0,0,6). The fourth corner counts towards the centre alone.
            BrVector3Cross(&checkpoint->normals[q], &a, &b);
        }
        // The sum runs over all corners of all quads, so two quads divide it by 8.
        BrVector3Scale(&checkpoint->centre, &sum, 1.0f / (4.0f * (float)checkpoint->quad_count));
    }
}

void LoadTrackResources(const char* track_folder, const char* file_name) {
    char path[kPath_capacity];
    // Room for four characters and the terminator: "ABCDEF1.TXT" gives "ABCD". Tracks whose names
    // share their first four letters therefore share one archive of textures, which is loaded
    // ahead of the track's own.
    char prefix[5];
    std::snprintf(prefix, sizeof(prefix), "%s", file_name);
    JoinPath(path, gApplication_path, "RACES");
    JoinPath(path, path, prefix);
    int slot = PackedFile_LoadArchive(path);
    if (slot >= 0) {
        LoadDirPixelmaps(&gTrack_storage_space, path);
        PackedFile_UnloadArchive(slot);
    }
    ServiceGameWhileLoading();
    // The order matters: materials name their pixelmaps and shade tables, and models name their
    // materials, so each kind has to be registered before the one that looks it up.
    LoadDirPixelmaps(&gTrack_storage_space, track_folder);
    LoadDirShadeTables(&gTrack_storage_space, track_folder);
    LoadTrackDirMaterials(&gTrack_storage_space, track_folder);
    ServiceGameWhileLoading();
    LoadTrackDirModels(&gTrack_storage_space, track_folder);
    PrepareTrackModelEdges(&gTrack_storage_space);
    Log("JUST LOADED IN TEXTURES/MATS/MODELS FOR TRACK");
}

// The accessory file names of the track file's line: the actor file in
// ACTORS and the model file in MODELS of the data folder.
void ReadAccessoryNames(tFile_handle file, tTrack_spec* spec) {
    char name[kText_line_capacity];
    ReadLineString(file, name);
    // The check comes before the name is built into any path, and before the extension is cut, so
    // the whole name as written is tested.
    RequireTrackFileName(file, name, nullptr, "accessories name");
    // Whatever extension the line carries is replaced: "THINGS.ACT" and "THINGS" both lead to
    // ACTORS/THINGS.ACT and MODELS/THINGS.DAT.
    CutAt(name, '.');
    char folder[kPath_capacity];
    char file_part[kPath_capacity];
    std::snprintf(file_part, sizeof(file_part), "%.200s.ACT", name);
    JoinPath(folder, gApplication_path, "ACTORS");
    JoinPath(spec->accessory_actor_file, folder, file_part);
    std::snprintf(file_part, sizeof(file_part), "%.200s.DAT", name);
    JoinPath(folder, gApplication_path, "MODELS");
    JoinPath(spec->accessory_model_file, folder, file_part);
}

// The models of the model file and the tree of the actor file (an empty
// actor when it is missing), under the scene root.
void LoadAccessoryFiles(const tTrack_spec* spec) {
    int allowed = gAllow_open_to_fail;
    // Covers both loads below, since a track may come without accessory files. The previous value
    // is restored as soon as the actor file has been tried.
    gAllow_open_to_fail = 1;
    gNum_accessory_models = (int)BrModelLoadMany(spec->accessory_model_file, gAccessory_models, kMax_accessory_models);
    for (int i = 0; i < gNum_accessory_models; i++) {
        // The flag must be set before BrModelAdd, which prepares the model according to it; an
        // updateable model keeps its vertex and face data for later changes. The assignment
        // replaces any flags that came from the file.
        gAccessory_models[i]->flags = BR_MODF_UPDATEABLE;
        BrModelAdd(gAccessory_models[i]);
    }
    // Models are registered first because loading an actor tree looks its models up by name.
    gTrack_accessories_actor = BrActorLoad(spec->accessory_actor_file);
    gAllow_open_to_fail = allowed;
    if (gTrack_accessories_actor == nullptr) {
        gTrack_accessories_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    }
    // Walks the direct children alone; actors deeper in the tree are not renamed or set up here.
    for (br_actor* actor = gTrack_accessories_actor->children; actor != nullptr; actor = actor->next) {
        RenameSmashActor(actor);
        SetUpPickupActor(actor);
    }
    if (gRoot_actor != nullptr) {
        BrActorAdd(gRoot_actor, gTrack_accessories_actor);
    }
}

void ReadSky(tFile_handle file, tTrack_spec* spec) {
    char name[kText_line_capacity];
    ReadLineString(file, name);
    size_t length = std::strlen(name);
    // An exact, upper-case ".FLI" ending selects an animated sky; any other name is looked up
    // among the pixelmaps already loaded, so the track's textures must be in place by now.
    if (length >= 4 && std::strcmp(name + length - 4, ".FLI") == 0) {
        spec->sky_texture = LoadAnimatedSky(name);
    } else {
        spec->sky_texture = BrMapFind(name);
    }
    int repetitions = ReadLineInt(file);
    float height = ReadLineFloat(file);
    int horizon = ReadLineInt(file);
    // The texture has to be settled first, as its height in rows scales the horizon. Without a
    // texture 0 is passed and SetSkyAngles falls back to 100 rows.
    SetSkyAngles(repetitions, height, horizon, spec->sky_texture != nullptr ? spec->sky_texture->height : 0);
    gRace_events.update_sky_model();
}

void ReadDepthCue(tFile_handle file, tTrack_spec* spec) {
    static const char* const kModes[] = {"dark", "fog", "colour"};
    spec->depth_cue_mode = ReadLineKeyword(file, kModes, 3);
    ReadLineTwoInts(file, &spec->depth_cue_start, &spec->depth_cue_end);
    ReadLineThreeInts(file, &spec->depth_cue_colour[0], &spec->depth_cue_colour[1], &spec->depth_cue_colour[2]);
    // Called last, when mode, distances and colour are all stored in the spec.
    gRace_events.restore_depth_effect_settings();
}

br_pixelmap* FindPixelmapLine(tFile_handle file) {
    char name[kText_line_capacity];
    ReadLineString(file, name);
    return BrMapFind(name);
}

void ReadSpecialScreens(tFile_handle file, tTrack_spec* spec) {
    spec->special_screen_count = ReadCount(file, "special screens", kMax_special_screens);
    // With no screens nothing is allocated and the pointer is left untouched; DisposeTrack
    // likewise tests the count before it frees the array.
    if (spec->special_screen_count == 0) {
        return;
    }
    size_t size = sizeof(tSpecial_screen) * (size_t)spec->special_screen_count;
    spec->special_screens = static_cast<tSpecial_screen*>(MemAllocate((uint32_t)size, kMem_special_screen));
    for (int i = 0; i < spec->special_screen_count; i++) {
        tSpecial_screen* screen = &spec->special_screens[i];
        ReadLineFourFloats(file, &screen->values[0], &screen->values[1], &screen->values[2], &screen->values[3]);
        char name[kText_line_capacity];
        ReadLineString(file, name);
        // The material belongs to the registry, not to the screen; DisposeTrack frees just the
        // array.
        screen->material = BrMaterialFind(name);
    }
}

void ReadRaceMap(tFile_handle file, tRace_info* info) {
    char name[kText_line_capacity];
    ReadLineString(file, name);
    // Up to three lookups are made: for "city.pix" first that name, then "city", then "CITY".
    info->map_image = BrMapFind(name);
    if (info->map_image == nullptr) {
        CutAt(name, '.');
        info->map_image = BrMapFind(name);
        if (info->map_image == nullptr) {
            UpperCaseInPlace(name);
            info->map_image = BrMapFind(name);
        }
    }
    if (info->map_image != nullptr && gBack_screen_type == BR_PMT_RGB_555) {
        // Converts the map's own pixels in place, so it must happen once per loaded map.
        Convert16BitPixelmapTo15Bit(info->map_image->pixels, gBack_screen_type, info->map_image);
    }
    Log("JUST LOADING SKY/SPEC VOLS/SCREENS/MAP");
    br_matrix34* m = &info->map_transform;
    for (int r = 0; r < 4; r++) {
        ReadLineFloatTriple(file, &m->m[r][0], &m->m[r][1], &m->m[r][2]);
    }
    const tGraphics_mode& mode = gGraphics_modes[gGraphics_mode_index];
    // The matrix in the file is laid out for a 640 by 480 screen. For other sizes the translation
    // is moved so that the screen centre is the origin, scaled, and moved to the new centre. At
    // 800 by 600 an x of 400 becomes 80, then 100, then 500.
    if (mode.width != 640 || mode.height != 480) {
        m->m[3][0] -= 320.0f;
        m->m[3][1] -= 240.0f;
        float sx = (float)mode.width / 640.0f, sy = (float)mode.height / 480.0f;
        for (int r = 0; r < 4; r++) {
            m->m[r][0] *= sx;
            m->m[r][1] *= sy;
            m->m[r][2] = 0.0f;
        }
        m->m[3][0] += (float)(mode.width / 2);
        m->m[3][1] += (float)(mode.height / 2);
    }
}

void SkipLine(tFile_handle file) {
    char line[kText_line_capacity];
    GetNextTextLine(file, line);
}

int CountExtraNonCarNames() {
    int count = 0;
    // The list ends at the first empty name or at its full capacity, whichever comes first; the
    // capacity is tested before the entry is read. Without a list the count is 0.
    while (gNon_car_file_names != nullptr && count < kShrapnel_non_car_capacity && gNon_car_file_names[count][0] != 0) {
        count++;
    }
    return count;
}

// Builds the object table from two sources: the n names on the track file's lines, then the extra
// names already waiting in gNon_car_file_names. With 3 and 2 names there are 5 templates behind
// the reserved slots.
void LoadNonCarSpecs(tFile_handle file) {
    int n = 0;
    bool written = ReadLineCount(file, &n);
    if (n > kMax_non_car_types) {
        PDShowFatalErrorAndExit("Too many non-car types");
    }
    if (!written) {
        RefuseCount("non-car types", n, kMax_non_car_types);
    }
    int extra = CountExtraNonCarNames();
    gNum_non_car_specs = n + extra + kReserved_non_car_specs;
    size_t size = sizeof(tNon_car_spec) * (size_t)gNum_non_car_specs;
    gNon_car_specs = static_cast<tNon_car_spec*>(MemAllocate((uint32_t)size, kMem_non_car_spec));
    std::memset(static_cast<void*>(gNon_car_specs), 0, size);
    std::memset(gNon_car_spec_by_number, 0, sizeof(gNon_car_spec_by_number));
    // Reserved slots get a body too, although no file is read for them: DisposeTrack goes through
    // slot->body for every record without testing it.
    for (int i = 0; i < gNum_non_car_specs; i++) {
        auto* body = static_cast<tCollision_object*>(MemAllocate(sizeof(tCollision_object), kMem_collision_object));
        std::memset(static_cast<void*>(body), 0, sizeof(tCollision_object));
        body->owner = &gNon_car_specs[i];
        body->owner_kind = 1;
        body->identifier = 0xFFFF;
        body->identifier_extra = 0;
        gNon_car_specs[i].body = body;
    }
    for (int i = 0; i < n + extra; i++) {
        char name[kText_line_capacity];
        if (i < n) {
            ReadLineString(file, name);
            RequireTrackFileName(file, name, ".TXT", "loose-object file");
        } else {
            // Extra names use up no line of the track file, so the reader's position depends on n
            // alone.
            std::snprintf(name, sizeof(name), "%s", gNon_car_file_names[i - n]);
        }
        char path[kPath_capacity];
        JoinPath(path, gApplication_path, "NONCARS");
        JoinPath(path, path, name);
        tFile_handle spec_file = OpenIfThere(path, "rt");
        // A missing spec file is tolerated by the open just to be reported here with its path;
        // every listed object must exist.
        if (spec_file == 0) {
            FatalError(107, path);
        }
        tNon_car_spec* spec = &gNon_car_specs[kReserved_non_car_specs + i];
        LoadNonCarSpec(spec_file, spec);
        PackedFile_Close(spec_file);
        // The object number indexes a table of 100.
        if (spec->index < 0 || spec->index >= kNon_car_number_count) {
            char message[200];
            std::snprintf(message, sizeof(message), "%.64s: non-car object number %d in '%.64s' is not 0 to 99",
                          gLoading_file, (int)spec->index, name);
            PDShowFatalErrorAndExit(message);
        }
        // Stored counted from 1 so that 0 can mean "none". When two templates carry the same
        // object number, the later one takes the entry.
        gNon_car_spec_by_number[spec->index] = (uint8_t)(i + 1);
    }
    // The extra names are needed up to this point and no further; each has been copied into a
    // local buffer before its file was opened.
    FreeNonCarNameList();
}

}  // namespace

// Gives each template its first matching actor from the grid's list. It needs both ExtractColumns,
// which fills that list, and LoadNonCarSpecs to have run. Actors whose names carry no two-digit
// number are passed over.
void BindNonCarActors(tTrack_spec* spec) {
    for (int i = 0; i < spec->non_car_count; i++) {
        br_actor* actor = spec->non_car_actors[i];
        if (actor == nullptr || actor->identifier == nullptr || std::strlen(actor->identifier) < 3) {
            continue;
        }
        const char* digits = actor->identifier + 1;
        if (digits[0] < '0' || digits[0] > '9' || digits[1] < '0' || digits[1] > '9') {
            continue;
        }
        int number = (digits[0] - '0') * 10 + (digits[1] - '0');
        // An object number no spec claimed binds to nothing (entry 0 is "none").
        if (gNon_car_spec_by_number[number] == 0) {
            continue;
        }
        // The stored position counts from 1, hence the -1. For an actor named "&07x0012" the
        // number is 7; if entry 7 holds 3, the record is the third one after the reserved slots.
        tNon_car_spec* record = &gNon_car_specs[kReserved_non_car_specs - 1 + gNon_car_spec_by_number[number]];
        tCollision_object* body = record->body;
        // The first actor of an object number wins; further instances change neither the body nor
        // their model's box.
        if (body->actor != nullptr) {
            continue;
        }
        body->actor = actor;
        if (actor->model != nullptr) {
            // The model's box grows to enclose the body's box as well, while the body's own box
            // stays as it was. With a model minimum of -1 and a body minimum of -1.5 on an axis,
            // the model ends up with -1.5. Other actors using the same model see the larger box.
            br_bounds3* box = &actor->model->bounds;
            for (int a = 0; a < 3; a++) {
                box->min.v[a] = box->min.v[a] < body->bounds.min.v[a] ? box->min.v[a] : body->bounds.min.v[a];
                box->max.v[a] = box->max.v[a] > body->bounds.max.v[a] ? box->max.v[a] : body->bounds.max.v[a];
            }
        }
    }
}

namespace {

void ReadNetStartPoints(tFile_handle file, tRace_info* info) {
    info->net_start_count = ReadCount(file, "network start points", kMax_net_start_points);
    for (int i = 0; i < info->net_start_count; i++) {
        tNet_start_point* point = &info->net_start_points[i];
        ReadLineFloatTriple(file, &point->x, &point->y, &point->z);
        point->direction = ReadLineFloat(file);
    }
}

// The last line must repeat the track file's own name, in any case. This confirms that every
// section before it consumed exactly its own lines; one line too many or too few shows up here.
void CheckEndLine(tFile_handle file, const char* file_name) {
    char line[kText_line_capacity];
    char* read = GetNextTextLine(file, line);
    char* token = read != nullptr ? std::strtok(line, kDelimiters) : nullptr;
    if (token == nullptr || CompareNoCase(token, file_name) != 0) {
        char name[kPath_capacity];
        std::snprintf(name, sizeof(name), "%s", file_name);
        PackedFile_Close(file);
        FatalError(115, name);
    }
}

}  // namespace

void FreeAccessories() {
    if (gTrack_accessories_actor != nullptr) {
        // The actors go before the models they point to. Pointer and count are reset, so calling
        // this again, or with nothing loaded, does nothing.
        BrActorFree(gTrack_accessories_actor);
        gTrack_accessories_actor = nullptr;
    }
    // The accessory models are the track's alone: freed with it.
    for (int i = 0; i < gNum_accessory_models; i++) {
        BrModelRemove(gAccessory_models[i]);
        BrModelFree(gAccessory_models[i]);
        gAccessory_models[i] = nullptr;
    }
    gNum_accessory_models = 0;
}

// Reloads the accessories from the two file paths held in gTrack_spec, without reading the track
// file again. While any non-car is active it shows a message and leaves the present accessories
// alone.
void LoadAccessories() {
    if (gNum_active_non_cars > 0) {
        gRace_events.show_headup_message(4, 0, 2000, -2, "Can't load with active non cars");
        return;
    }
    gRace_events.show_headup_message(4, 0, 2000, -2, "Loading Additional Stuff");
    FreeAccessories();
    LoadAccessoryFiles(&gTrack_spec);
}

void SetSkyAngles(int repetitions, float height_degrees, int horizon_row, int sky_height) {
    // No repetitions read as one.
    int n = repetitions < 1 ? 1 : repetitions;
    // Four repetitions give 16384, a quarter turn each; the division drops the remainder, so three
    // give 21845.
    gSky_repeat_angle = 65536 / n;
    gSky_height_angle = (int)(height_degrees * kDegrees_to_angle);
    int h = sky_height > 0 ? sky_height : 100;
    // The share of the sky's height below the horizon row, as an angle. A 30 degree sky is 5461
    // units; with 200 rows and the horizon at row 150 the result is 50 * 5461 / 200 = 1365. The
    // product is formed in 64 bits so that it can't overflow before the division.
    gSky_horizon_angle = (int)((int64_t)(h - horizon_row) * gSky_height_angle / h);
}

void LoadMaterialModifiers(tFile_handle file, const char* file_name, tRace_info* info) {
    const char* saved = gLoading_file;
    // The name is swapped in so that a bad count is reported against the file given here, then put
    // back at once.
    gLoading_file = file_name;
    int n = ReadCount(file, "material modifiers", kMaterial_modifier_file_count);
    gLoading_file = saved;
    // Fills the whole table, not just the n entries in the file. From entry n on no lines are read
    // and defaults are used, with special ones for kFixed_material_modifier.
    for (int i = 0; i < kMaterial_modifier_count; i++) {
        tMaterial_modifiers* m = &info->material_modifiers[i];
        if (i >= n) {
            bool fixed = i == kFixed_material_modifier;
            *m = {1.0f, 1.0f, fixed ? 0.0f : 1.0f, 0.0f, fixed ? -1 : 0, 0, 0, fixed ? 0.0f : 1.0f, 1, nullptr};
            continue;
        }
        m->contact_friction = ReadLineFloat(file);
        m->tyre_grip = ReadLineFloat(file);
        m->downforce_factor = ReadLineFloat(file);
        m->bump_factor = ReadLineFloat(file);
        m->tyre_sound = ReadLineInt(file);
        m->impact_sound = ReadLineInt(file);
        m->scrape_sound = ReadLineInt(file);
        m->spark_factor = ReadLineFloat(file);
        m->dust_index = ReadLineInt(file);
        char name[kText_line_capacity];
        char written[kText_line_capacity];
        ReadLineString(file, written);
        // Two copies are kept: the shortened one forms the resource names, the one as written is
        // what the file name check must see.
        std::memcpy(name, written, sizeof(name));
        CutAt(name, '.');
        m->skid_material = nullptr;
        // Exactly these spellings, or an empty name, mean no skid material; then nothing is loaded
        // and the pointer stays null.
        if (std::strcmp(name, "none") != 0 && std::strcmp(name, "NONE") != 0 && std::strcmp(name, "0") != 0 &&
            std::strcmp(name, "1") != 0 && name[0] != 0) {
            RequireTrackFileName(file, written, nullptr, "skid-mark material");
            char resource[kText_line_capacity];
            std::snprintf(resource, sizeof(resource), "%.200s.PIX", name);
            // The pixelmap is stored first because the material refers to its texture by name.
            // Both go into the track's storage space, which is emptied with the track, so the
            // modifier does not own its material.
            LoadAndStorePixelmap(&gTrack_storage_space, resource);
            std::snprintf(resource, sizeof(resource), "%.200s.MAT", name);
            m->skid_material = LoadAndStoreMaterial(&gTrack_storage_space, resource);
        }
    }
    gBuilt_in_special_volume.material_index = kFixed_material_modifier;
}

// Returns the pointer itself, not a copy. During a load it is the string passed to LoadTrack,
// which must therefore stay alive that long; after a finished load it is the empty string.
const char* TrackFileBeingLoaded() { return gLoading_file; }

void FreeTrackTextureSettings() { FreeTextureSettings(); }

// Reads one track completely into spec and info. The calls follow the order of the file's lines,
// so moving a call that reads from the file, or adding a read, shifts every section after it.
void LoadTrack(const char* file_name, tTrack_spec* spec, tRace_info* info) {
    Log("AT THE START OF LOAD TRACK");
    gLoading_file = file_name;
    char base[kPath_capacity];
    std::snprintf(base, sizeof(base), "%s", file_name);
    size_t length = std::strlen(base);
    // Drops the last four characters, taken to be the extension: "ABCD1.TXT" gives "ABCD1", which
    // names the track's folder and its actor file. A name shorter than four characters is kept
    // whole.
    base[length >= 4 ? length - 4 : length] = 0;
    std::snprintf(gCurrent_load_directory, sizeof(gCurrent_load_directory), "RACES");
    CopyTextField(gCurrent_load_name, sizeof(gCurrent_load_name), base);

    char path[kPath_capacity];
    JoinPath(path, gApplication_path, "RACES");
    JoinPath(path, path, "VOODOO.TXT");
    // These settings are in place before any of the track's textures are loaded, and are released
    // once the whole load is over.
    ReadTextureSettings(path);

    char folder[kPath_capacity];
    JoinPath(folder, gApplication_path, "RACES");
    JoinPath(folder, folder, base);
    std::snprintf(gTrack_load_folder, sizeof(gTrack_load_folder), "%s", folder);
    int archive = PackedFile_OpenArchive(folder);
    JoinPath(path, folder, file_name);
    tFile_handle file = OpenIfThere(path, "rt");
    if (file == 0) {
        FatalError(107, path);
    }
    // Read to its end line: a file cut short is named where it ends.
    RequireWholeFile(file, gLoading_file);
    gTrack_version = ReadVersion(file);
    // A track without lighting lines gets the defaults, not the last track's.
    gTrack_lighting = {255, 255, 255, {{0.2f, 0.8f}, {0.2f, 0.8f}, {0.2f, 0.8f}}};
    if (gTrack_version > 0) {
        ReadLightingParameters(file);
    }
    ReadLineVector(file, &info->initial_position);
    info->initial_yaw = ReadLineFloat(file);
    ReadCheckpoints(file, info);
    ServiceGameWhileLoading();

    // Must come before BrActorLoad, which resolves the model and material names in the actor tree
    // against what is registered.
    LoadTrackResources(folder, file_name);
    char actor_name[kPath_capacity];
    std::snprintf(actor_name, sizeof(actor_name), "%.200s.ACT", base);
    JoinPath(path, folder, actor_name);
    br_actor* track = BrActorLoad(path);
    if (track == nullptr) {
        FatalError(107, path);
    }
    spec->track_actor = track;
    Log("AFTER LOADING TRACK ACTORS");
    ServiceGameWhileLoading();

    LoadSmashableEnvironment(file, folder);
    Log("AFTER LOADING SMASHABLE ENVIRONMENT");
    LoadPedSpawnMaterials(file);
    ServiceGameWhileLoading();

    PackedFile_SuspendArchiveMode();
    ExtractColumns(spec);
    PackedFile_ResumeArchiveMode();
    TrimPedestrianArray();
    Log("JUST EXTRACTED COLUMNS AND LOADED IN PEDS");
    gTrack_actor = track;
    if (!gAccessory_rendering && gNet_mode == 0) {
        gRace_events.set_accessory_rendering(0);
    }
    if (gRoot_actor != nullptr) {
        BrActorAdd(gRoot_actor, track);
    }
    ReadAccessoryNames(file, spec);
    LoadAccessoryFiles(spec);
    ServiceGameWhileLoading();

    ReadSky(file, spec);
    ReadDepthCue(file, spec);
    LoadSpecialVolumes(file, spec);
    LoadSoundGenerators(file, spec);
    for (int i = 0; i < kTrack_named_pixelmap_count; i++) {
        spec->named_pixelmaps[i] = FindPixelmapLine(file);
    }
    ReadSpecialScreens(file, spec);
    ReadRaceMap(file, info);
    ServiceGameWhileLoading();

    // Each of the next two sections is preceded by a line whose text is not used; skipping it
    // keeps the reader in step.
    SkipLine(file);
    // The -2 marks these funks, and the grooves below, as the track's: DisposeTrack passes the
    // same number to remove them.
    AddFunks(file, -2, 1080, nullptr);
    SkipLine(file);
    AddGrooves(file, -2, gRoot_actor, 1080, 0);
    Log("JUST LOADING IN FUNKS AND GROOVES");
    FinishTrackModels(&gTrack_storage_space);
    Log("JUST ABOUT TO LOAD IN AI WORLD");
    LoadAITrackPaths(file);
    Log("JUST LOADED IN AI WORLD");
    RenameSmashMaterials();
    ServiceGameWhileLoading();

    PackedFile_SuspendArchiveMode();
    LoadMaterialModifiers(file, file_name, info);
    PackedFile_ResumeArchiveMode();
    // The specs must exist before BindNonCarActors can match actors to them.
    LoadNonCarSpecs(file);
    BindNonCarActors(spec);
    LoadTrackDustColours(file);
    ReadNetStartPoints(file, info);
    InitTrackEffects(file);
    gCamera_yon_multiplier = ReadLineFloat(file);
    CheckEndLine(file, file_name);

    PackedFile_Close(file);
    FreeTextureSettings();
    Log("FINISHED LOADING TRACK");
    PackedFile_CloseArchive(archive);
    gLoading_file = "";
}

void DisposeTrack(tTrack_spec* spec) {
    DisposeSmashables();
    FreeAccessories();
    gRace_events.restore_track_materials(gTrack_actor);
    // Needs the track's actor tree, so it comes before the tree is freed further down.
    DisposeColumns(spec);
    DisposeFunks(-2);
    EmptyStorageSpace(&gTrack_storage_space);
    DisposeGrooves(-2);
    DisposeOpponentPaths();
    DisposeTrackEffects();
    // Bounds actors' boxes go with their actors.
    if (spec->track_actor != nullptr) {
        BrActorFree(spec->track_actor);
    }
    // Both pointers are cleared because they named the same tree, and a second call then finds
    // nothing to free.
    spec->track_actor = nullptr;
    gTrack_actor = nullptr;
    if (spec->special_volume_count != 0 && spec->special_volumes != nullptr) {
        MemFree(spec->special_volumes);
    }
    spec->special_volumes = nullptr;
    spec->special_volume_count = 0;
    // Set back to the built-in volume so that it can't be left pointing into the array just freed.
    gDefault_special_volume = &gBuilt_in_special_volume;
    if (spec->special_screen_count != 0 && spec->special_screens != nullptr) {
        MemFree(spec->special_screens);
    }
    spec->special_screens = nullptr;
    spec->special_screen_count = 0;
    DisposeSoundGenerators(spec);
    ClearActiveNonCars();
    // The reserved slots hold copies of the templates: their actors are the
    // track's (freed with it, or loose under the non-track actor while
    // active) and their shapes the templates'.
    for (int i = 0; i < kReserved_non_car_specs && i < gNum_non_car_specs; i++) {
        tNon_car_spec* slot = &gNon_car_specs[i];
        if (slot->driver == 4 && slot->car_master_actor != nullptr) {
            BrActorFree(slot->car_master_actor);
        }
        slot->body->actor = nullptr;
        slot->body->shapes = nullptr;
        // Having freed its master actor, the slot drops both driver and pointer, so the same test
        // in the next loop does not free it again.
        slot->driver = 0;
        slot->car_master_actor = nullptr;
    }
    for (int i = 0; i < gNum_non_car_specs; i++) {
        tNon_car_spec* record = &gNon_car_specs[i];
        if (record->driver == 4 && record->car_master_actor != nullptr) {
            BrActorFree(record->car_master_actor);
        }
        // The templates own their joints and slide values.
        if (i >= kReserved_non_car_specs) {
            if (record->world_joint != nullptr) {
                PRAXFreeJoint(record->world_joint);
            }
            if (record->translation_params != nullptr) {
                BrMemFree(record->translation_params);
            }
        }
        record->world_joint = nullptr;
        record->translation_params = nullptr;
        DisposePhysicsObject(record->body);
    }
    if (gNon_car_specs != nullptr) {
        MemFree(gNon_car_specs);
    }
    gNon_car_specs = nullptr;
    gNum_non_car_specs = 0;
    DisposeAnimatedSky();
    spec->sky_texture = nullptr;
    // An empty folder name marks that no track is loaded from disk any more.
    gTrack_load_folder[0] = 0;
}
