// Reading a car file into a car record.
#include "cars/car_loader.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "cars/car_file_reader.h"
#include "cars/car_materials.h"
#include "cars/cars.h"
#include "cars/crush.h"
#include "kit/kit.h"
#include "kit/maths.h"
#include "network/network.h"
#include "platform/actor_utilities.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/packed_file.h"
#include "platform/pixelmap_loading.h"
#include "platform/storage.h"
#include "platform/utility.h"
#include "platform/win32_main.h"
#include "race/general_tables.h"
#include "race/race_state.h"
#include "world/funks.h"
#include "world/grooves.h"
#include "world/world.h"

// The position in this table is the unit number that ReadZorevuClauses stores in each effect, so
// the order is part of the data's meaning. Names must match exactly, including case.
const char* const gZorevu_unit_names[kZorevu_unit_count] = {
    "engine",   "transmission", "driver",   "steering", "lf_brake", "rf_brake",
    "lr_brake", "rr_brake",     "lf_wheel", "rf_wheel", "lr_wheel", "rr_wheel",
};

tCar_spec gSelf_car;
tCar_spec* gSelf_car_spec = &gSelf_car;
tCar_spec* gViewed_car = nullptr;
// Set only while LoadCar is reading a car, and null again once its files are closed.
tCar_spec* gCar_being_loaded = nullptr;
// Slot 0 belongs to the local human's car, and the other cars take the first free slot from 1 up.
// The slot number sets the range of animation numbers a car uses. The array doesn't own the cars.
tCar_spec* gLoaded_cars[kCar_loading_slots];
br_actor* gSelf_car_actor = nullptr;
char gPlayer_car_name[kCar_name_capacity];

namespace {

// Wheels and pivots are paired by index with the names in kPivot_names, so both tables must keep
// the same order.
const char* const kWheel_names[kCar_wheel_actors] = {"FLWHEEL.ACT", "FRWHEEL.ACT",  "RLWHEEL.ACT",
                                                     "RRWHEEL.ACT", "IRLWHEEL.ACT", "IRRWHEEL.ACT"};
const char* const kPivot_names[kCar_wheel_actors] = {"FLPIVOT.ACT", "FRPIVOT.ACT",  "RLPIVOT.ACT",
                                                     "RRPIVOT.ACT", "IRLPIVOT.ACT", "IRRPIVOT.ACT"};
const char* const kRoot_material_name = "CAR_ROOT.MAT";
const float kTwo_pi = 6.2831855f;
const int kMax_clauses_per_direction = 1000;

// A data line equal to text, trailing blanks aside.
bool LineIs(const char* line, const char* text) {
    size_t length = std::strlen(text);
    if (std::strncmp(line, text, length) != 0) {
        return false;
    }
    // Only blanks may follow the text: "END OF DRIVABLE STUFF  " matches, but a longer word that
    // merely begins the same way does not.
    return line[length + std::strspn(line + length, " \t")] == 0;
}

// The car file is read by position, so rows of no interest still have to be consumed to keep the
// later reads in step.
void SkipLine(tFile_handle file) {
    char line[kText_line_capacity];
    GetNextTextLine(file, line);
}

// Skips lines up to and including the line given; 0 when the file ends first.
int SkipPast(tFile_handle file, const char* text) {
    // Leaves the file just after the matching line, so the next read gets the row that follows it.
    // On failure the file has been read to its end.
    char line[kText_line_capacity];
    while (GetNextTextLine(file, line) != nullptr) {
        if (LineIs(line, text)) {
            return 1;
        }
    }
    return 0;
}

// The driver must be set before this is called. The human's car simply replaces whatever was in
// slot 0, while a full set of other slots is fatal.
int TakeLoadingSlot(tCar_spec* car) {
    if (car->driver == eDriver_local_human) {
        gLoaded_cars[0] = car;
        return 0;
    }
    for (int slot = 1; slot < kCar_loading_slots; slot++) {
        if (gLoaded_cars[slot] == nullptr) {
            gLoaded_cars[slot] = car;
            return slot;
        }
    }
    FatalError(113);
}

// The name up to its last "." (all of it without one).
size_t BaseLength(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr ? (size_t)(dot - name) : std::strlen(name);
}

// Only the part after the last dot is dropped, and case is ignored, so a model "BODY.1" belongs to
// an actor "body.act". Bases too long for the buffers count as different, which leaves room for
// the terminating zero.
bool SameBase(const char* a, const char* b) {
    size_t length = BaseLength(a);
    if (length != BaseLength(b) || length >= kText_line_capacity) {
        return false;
    }
    char x[kText_line_capacity], y[kText_line_capacity];
    std::memcpy(x, a, length);
    std::memcpy(y, b, length);
    x[length] = y[length] = 0;
    return CompareNoCase(x, y) == 0;
}

// The first index marks where this car's models begin in the storage space, so that equally named
// models of cars loaded earlier are not picked up.
struct tModel_range {
    tStorage_space* space;
    int first;
    int levels;
};

// Hangs a cleared list on each model actor that has nothing in its user field yet. The list
// belongs to the car and is released by FreeDetailList.
void* GiveDetailList(br_actor* actor, void*) {
    if (actor->type == BR_ACTOR_MODEL && actor->user == nullptr) {
        auto* list = static_cast<tCar_detail_list*>(MemAllocate(sizeof(tCar_detail_list), kMem_crush_data));
        *list = tCar_detail_list{};
        actor->user = list;
    }
    return nullptr;
}

// A digit after the last dot names the level directly, and a level the car doesn't have is
// ignored. Models without one are ranked by vertex count, the most detailed first.
void PlaceDetailModel(tCar_detail_list* list, br_model* model, int levels) {
    const char* dot = std::strrchr(model->identifier, '.');
    if (dot != nullptr && dot[1] >= '0' && dot[1] <= '9') {
        int slot = dot[1] - '0';
        if (slot < levels) {
            list->models[slot] = model;
        }
        return;
    }
    for (int slot = 0; slot < levels; slot++) {
        br_model* held = list->models[slot];
        if (held == nullptr || held->nvertices < model->nvertices) {
            // Shifting from the end copies each entry before it is overwritten. With three levels
            // holding 300 and 100 vertices, a model of 200 pushes the 100 to level 2 and takes
            // level 1; what falls off the end is dropped.
            for (int k = levels - 1; k > slot; k--) {
                list->models[k] = list->models[k - 1];
            }
            list->models[slot] = model;
            return;
        }
    }
}

// Needs the lists made by GiveDetailList, and skips actors without one. Several models may match
// one actor, one for each level, so the search goes on after a hit.
void* FillDetailList(br_actor* actor, void* data) {
    const auto* range = static_cast<const tModel_range*>(data);
    if (actor->identifier == nullptr || actor->user == nullptr || actor->type != BR_ACTOR_MODEL) {
        return nullptr;
    }
    auto* list = static_cast<tCar_detail_list*>(actor->user);
    for (int i = range->first; i < range->space->models_count; i++) {
        br_model* model = range->space->models[i];
        if (model != nullptr && model->identifier != nullptr && SameBase(model->identifier, actor->identifier)) {
            PlaceDetailModel(list, model, range->levels);
        }
    }
    return nullptr;
}

struct tRender_flag_pass {
    int index;
    int levels;
};

// Works on the models in the lists rather than on the actor's current one, so that levels not
// shown at the moment get the same flags.
void* SetModelRenderFlags(br_actor* actor, void* data) {
    const auto* pass = static_cast<const tRender_flag_pass*>(data);
    if (actor->type != BR_ACTOR_MODEL || actor->user == nullptr) {
        return nullptr;
    }
    auto* list = static_cast<tCar_detail_list*>(actor->user);
    for (int level = 0; level < pass->levels; level++) {
        br_model* model = list->models[level];
        if (model == nullptr) {
            continue;
        }
        // For this index, bits 0x80 and 0x02 are cleared together where 0x80 is set, and bit 0x01
        // stays as it was. For other cars all three are set.
        if (pass->index == 98) {
            if (model->flags & 0x80) {
                model->flags &= (br_uint16)~0x82;
            }
        } else {
            model->flags |= 0x83;
        }
        // BRender works from data prepared for the model, so a change of flags needs an update to
        // take effect.
        BrModelUpdate(model, BR_MODU_ALL);
    }
    return nullptr;
}

// Frees the list but not the models in it, which are held by the storage space. The pointer is
// cleared, so another walk finds nothing to free.
void* FreeDetailList(br_actor* actor, void*) {
    if (actor->type == BR_ACTOR_MODEL && actor->user != nullptr) {
        MemFreeAndClear(&actor->user);
    }
    return nullptr;
}

// The groove is looked up by actor, so this walk has to come after AddGrooves; LoadCar runs it
// once the file has been read.
void* StoreGrooveInList(br_actor* actor, void*) {
    if (actor->type == BR_ACTOR_MODEL && actor->user != nullptr) {
        static_cast<tCar_detail_list*>(actor->user)->groove = FindGrooveByActor(actor);
    }
    return nullptr;
}

// Takes count numbers from a single row. Numbers from 0 up move into the car's own range, while
// negative ones are kept as they are: with base 200, a 3 becomes 203 and a -1 stays -1.
void ReadAnimationNumbers(tFile_handle file, int* numbers, int count, int base) {
    tCar_line line;
    tCar_reader reader = {file, ""};
    ReadCarLine(&reader, &line);
    for (int i = 0; i < count; i++) {
        int n = TokenAsInt(line.Token(i));
        numbers[i] = n >= 0 ? n + base : n;
    }
}

// The car's models must already be in the storage space, because both the actor file and the
// detail lists refer to them by name. Each step here builds on the one before: actors, lists,
// models in the lists, then flags.
void LoadActorsAndModels(const tCar_reader* reader, tCar_spec* car, const char* dir, const char* base,
                         tStorage_space* space, int first_model) {
    car->car_master_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    BrActorAdd(gNon_track_actor, car->car_master_actor);
    if (car->driver == eDriver_local_human) {
        gSelf_car_actor = car->car_master_actor;
    }
    char name[kPath_capacity], path[kPath_capacity];
    std::snprintf(name, sizeof(name), "%s.ACT", base);
    JoinPath(path, dir, name);
    car->car_model_actor = BrActorLoad(path);
    if (car->car_model_actor == nullptr) {
        FatalError(71);
    }
    BrActorAdd(car->car_master_actor, car->car_model_actor);
    // The lists have to exist before the second walk can fill them.
    WalkActorTree(car->car_model_actor, GiveDetailList, nullptr);
    tModel_range range = {space, first_model, car->detail_level_count};
    WalkActorTree(car->car_model_actor, FillDetailList, &range);
    // The name must be exactly "SHELL", and the first such model is taken. A car without one keeps
    // a null shell_model.
    for (int i = first_model; i < space->models_count; i++) {
        br_model* model = space->models[i];
        if (model != nullptr && model->identifier != nullptr && std::strcmp(model->identifier, "SHELL") == 0) {
            car->shell_model = model;
            break;
        }
    }
    // The root must be a model actor with something at level 0, since that model is shown on the
    // main actor made below.
    auto* root_list = static_cast<tCar_detail_list*>(car->car_model_actor->user);
    if (root_list == nullptr || root_list->models[0] == nullptr) {
        PDShowFatalErrorAndExit("Can't find main car model");
    }
    // This actor is not added to any tree, so freeing the car's actors would miss it;
    // DisposeCarLoadedParts releases it separately. It shares the level 0 model instead of owning
    // a copy.
    car->car_main_model_actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    car->car_main_model_actor->model = root_list->models[0];
    car->car_main_model_actor->t = car->car_model_actor->t;
    tRender_flag_pass pass = {car->index, car->detail_level_count};
    WalkActorTree(car->car_model_actor, SetModelRenderFlags, &pass);
    (void)reader;
}

// Missing actors leave null entries, which the loops below pass over. The first loop moves each
// wheel's origin to the centre of its model, and the second hands offsets up to the pivots.
void FindWheelsAndPivots(tCar_spec* car) {
    for (int i = 0; i < kCar_wheel_actors; i++) {
        car->wheel_actors[i] = FindActorByName(car->car_master_actor, kWheel_names[i]);
        car->pivot_actors[i] = FindActorByName(car->car_master_actor, kPivot_names[i]);
    }
    for (br_actor* wheel : car->wheel_actors) {
        if (wheel == nullptr || wheel->model == nullptr) {
            continue;
        }
        br_model* model = wheel->model;
        br_vector3 mid;
        BrVector3Add(&mid, &model->bounds.min, &model->bounds.max);
        BrVector3Scale(&mid, &mid, 0.5f);
        if (mid.v[0] == 0.0f && mid.v[1] == 0.0f && mid.v[2] == 0.0f) {
            continue;
        }
        // The actor moves by the centre and the vertices move back by the same amount, so an
        // unrotated wheel stays where it was but now turns about its middle. For bounds from 1 to
        // 3 on x, the actor gains 2 and each vertex loses 2.
        BrVector3Accumulate(&wheel->t.t.translate.t, &mid);
        for (int v = 0; v < model->nvertices; v++) {
            BrVector3Sub(&model->vertices[v].p, &model->vertices[v].p, &mid);
        }
        BrModelUpdate(model, BR_MODU_ALL);
    }
    // This must follow the wheel loop, because a child's offset may just have taken in its model's
    // centre. The pivot takes over the offset of its first child, which then sits at the pivot's
    // origin.
    for (br_actor* pivot : car->pivot_actors) {
        if (pivot != nullptr && pivot->children != nullptr) {
            BrVector3Accumulate(&pivot->t.t.translate.t, &pivot->children->t.t.translate.t);
            BrVector3SetZero(&pivot->children->t.t.translate.t);
        }
    }
}

// Reads blocks until END, an empty row or the end of the file. A row with an unknown keyword is
// passed over, and the next row is tried as a keyword.
void ReadCameraBlocks(const tCar_reader* reader, tCar_spec* car) {
    tCar_line line;
    while (!PackedFile_EOF(reader->file)) {
        ReadCarLine(reader, &line);
        if (line.count == 0 || CompareNoCase(line.Token(0), "END") == 0) {
            return;
        }
        if (std::strcmp(line.Token(0), "CAMERA_POSITIONS") == 0) {
            ReadLineVector(reader->file, &car->camera_positions[0]);
            ReadLineVector(reader->file, &car->camera_positions[1]);
        } else if (std::strcmp(line.Token(0), "CAMERA_TURN_OFF_MATERIALS") == 0) {
            // The count is read against the array's capacity, as is the pixelmap count below,
            // because both index fixed arrays in the car.
            car->turn_off_material_count = ReadCarCount(reader, kMax_turn_off_materials);
            for (int i = 0; i < car->turn_off_material_count; i++) {
                tTurn_off_material* entry = &car->turn_off_materials[i];
                char name[kText_line_capacity];
                ReadCarString(reader, name);
                // The lookup goes by name, so it must happen before MarkCarMaterials changes the
                // first letter of the names.
                entry->material = BrMaterialFind(name);
                entry->count = ReadCarCount(reader, kMax_turn_off_pixelmaps);
                for (int k = 0; k < entry->count; k++) {
                    ReadCarString(reader, name);
                    entry->pixelmaps[k] = BrMapFind(name);
                }
            }
        }
    }
}

// Cars in one storage space share a single root material. The first stores and registers it; for a
// later one the space reports a duplicate, so the new copy is freed and the registered one is
// used.
void GiveRootMaterial(tCar_spec* car, tStorage_space* space) {
    br_material* material = BrMaterialAllocate(kRoot_material_name);
    int stored = StoreMaterial(space, material);
    if (stored == kStorage_full) {
        FatalError(69);
    }
    if (stored == kStorage_duplicate) {
        BrMaterialFree(material);
        material = BrMaterialFind(kRoot_material_name);
    } else {
        BrMaterialAdd(material);
    }
    car->car_master_actor->material = material;
}

// Only the materials from first_material up to but not including last_material are marked, and the
// range is cut off at the number actually stored. Materials without a name are left alone.
void MarkCarMaterials(tCar_spec* car, tStorage_space* space) {
    for (int i = car->first_material; i < car->last_material && i < space->materials_count; i++) {
        br_material* material = space->materials[i];
        if (material != nullptr && material->identifier != nullptr && material->identifier[0] != 0) {
            // The first letter is replaced, not put in front: "hood.mat" becomes "Dood.mat" with
            // flag 0x1000 set and "Sood.mat" without it.
            material->identifier[0] = (material->flags & 0x1000) ? 'D' : 'S';
            BrMaterialUpdate(material, BR_MATU_ALL);
        }
    }
}

// The resolution file is the car's own, else the default; *resolution_name
// names the one opened.
void OpenCarFiles(const char* dir, const char* car_file_name, tFile_handle* car_file, tFile_handle* resolution,
                  const char** resolution_name) {
    *resolution_name = car_file_name;
    // The car file is looked for directly in the car's folder, and its resolution file under the
    // same name in a subfolder named after the graphics mode. Both must be opened in the end, or
    // loading stops.
    char path[kPath_capacity];
    JoinPath(path, dir, car_file_name);
    *car_file = WRfopen(path, "rt");
    if (*car_file == 0) {
        FatalError(25);
    }
    char folder[kPath_capacity];
    JoinPath(folder, dir, CurrentGraphicsModeTag());
    JoinPath(path, folder, car_file_name);
    AllowOpenToFail();
    *resolution = FileExists(path) ? WRfopen(path, "rt") : 0;
    // The fallback name becomes part of a path under CARS, so it is used only when it is a plain
    // file name.
    if (*resolution == 0 && IsPlainFileName(gPlayer_car_resolution_file)) {
        char cars[kPath_capacity];
        JoinPath(cars, gApplication_path, "CARS");
        JoinPath(folder, cars, CurrentGraphicsModeTag());
        JoinPath(path, folder, gPlayer_car_resolution_file);
        *resolution = FileExists(path) ? WRfopen(path, "rt") : 0;
        *resolution_name = gPlayer_car_resolution_file;
    }
    if (*resolution == 0) {
        FatalError(104);
    }
}

// Rows 1 to 3: version, driver's sex and the name line.
int ReadCarIdentity(const tCar_reader* reader, tCar_spec* car, const char* car_file_name, const char* driver_name) {
    tCar_line line;
    // The version and driver rows are optional. Each one found is followed by another read, so the
    // line always holds the name row in the end. Without a version row the version is 0, which
    // selects the older layout in LoadCar.
    ReadCarLine(reader, &line);
    int version = 0;
    if (std::strcmp(line.Token(0), "VERSION") == 0) {
        version = TokenAsInt(line.Token(1));
        ReadCarLine(reader, &line);
    }
    if (std::strcmp(line.Token(0), "BOY") == 0 || std::strcmp(line.Token(0), "GIRL") == 0) {
        car->driver_sex = std::strcmp(line.Token(0), "GIRL") == 0;
        ReadCarLine(reader, &line);
    }
    CopyCarToken(reader, car->name, sizeof(car->name), line.Token(0));
    // The name row must repeat the file's own name, apart from case; this catches a file that was
    // copied or renamed without being edited.
    if (CompareNoCase(car->name, car_file_name) != 0) {
        FatalError(115, car_file_name);
    }
    // A null or empty driver name becomes "X", so the field is never empty.
    std::snprintf(car->driver_name, sizeof(car->driver_name), "%s",
                  driver_name != nullptr && driver_name[0] != 0 ? driver_name : "X");
    car->physics_on = 1;
    for (int k = 0; k < kUpgrade_kinds; k++) {
        car->upgrade_levels[k] = gPlayer_upgrade_level[k];
        car->upgrade_maxima[k] = gPlayer_upgrade_ceiling[k];
    }
    return version;
}

// The network's crush-state record counts a car's crush points in one byte
// and reads a count of 4 or fewer as a split car's: a car with crush data
// needs 5 to 255 points, counting the 8 a bend may add to each shape.
void RefuseCrushPointCount(const tCar_spec* car, const char* car_file_name) {
    if (car->crush_data == nullptr) {
        return;
    }
    int points = CountCrushPoints(car);
    // A car with 200 points and 6 crush shapes may reach 248 and passes; with 7 shapes it may
    // reach 256, which no longer fits in a byte, and is refused.
    int most = points + 8 * car->crush_data->crush_shape_count;
    if (points <= 4 || most >= 256) {
        char text[kText_line_capacity];
        std::snprintf(text, sizeof(text), "%s (%d crush points, %d with a bend; 5 to 255 are needed)", car_file_name,
                      points, most);
        FatalError(115, text);
    }
}

// The crush file named in the car file is tried first. If the loader answers 1, the car's own name
// with the extension WAM is tried instead, so "STELLA.TXT" leads to "STELLA.WAM".
void ReadCarCrushDataFile(const tCar_reader* reader, tCar_spec* car, const char* dir, const char* car_file_name,
                          tStorage_space* space) {
    char name[kText_line_capacity], path[kPath_capacity];
    ReadCarString(reader, name);
    RequirePlainFileName(reader, name);
    JoinPath(path, dir, name);
    tCrush_data* crush = nullptr;
    if (LoadCarCrushData(&gCar_crush_entries, path, space, &crush) == 1) {
        std::snprintf(name, sizeof(name), "%s", car_file_name);
        size_t length = std::strlen(name);
        // Overwrites the last three characters in place. LoadCar has already refused names of 4
        // characters or fewer, so the offset cannot go below zero.
        std::memcpy(name + length - 3, "WAM", 3);
        JoinPath(path, dir, name);
        LoadCarCrushData(&gCar_crush_entries, path, space, &crush);
    }
    car->crush_data = crush;
}

}  // namespace

// Working list for the car being loaded. LoadCar empties it, reading the crush data fills it, and
// it is then used to attach crush data to the actors and passed to AddFunks.
tCrush_entry_list gCar_crush_entries;

// Only forgets the cars; nothing they hold is freed.
void ClearCarLoadingSlots() {
    for (tCar_spec*& slot : gLoaded_cars) {
        slot = nullptr;
    }
}

// Releases what LoadCar allocated beside the actor tree. The tree itself is not freed here and
// must still exist, because the detail lists are reached through its actors.
void DisposeCarLoadedParts(tCar_spec* car) {
    for (tZorevu_clause_list& list : car->zorevu_clauses) {
        if (list.clauses != nullptr) {
            MemFreeAndClear((void**)&list.clauses);
        }
        list.count = 0;
    }
    if (car->car_model_actor != nullptr) {
        WalkActorTree(car->car_model_actor, FreeDetailList, nullptr);
    }
    if (car->car_main_model_actor != nullptr) {
        // The model is shared with the level 0 entry of the root's list, so the actor lets go of
        // it before being freed.
        car->car_main_model_actor->model = nullptr;
        BrActorFree(car->car_main_model_actor);
        car->car_main_model_actor = nullptr;
    }
    // Slot 0 is left as it is, since the next human car overwrites it. Another slot is cleared
    // only if it still holds this car, so a slot that has passed to a different car is not emptied
    // by mistake.
    if (car->anim_slot > 0 && car->anim_slot < kCar_loading_slots && gLoaded_cars[car->anim_slot] == car) {
        gLoaded_cars[car->anim_slot] = nullptr;
    }
}

// The car file has no keys for most of its rows, so the order of the reads is the file format:
// leaving out or moving one shifts all that follow. Folder contents are loaded in between, at the
// points where later rows and actors need them by name.
void LoadCar(const char* car_file_name, int driver, tCar_spec* car, int index, const char* driver_name,
             tStorage_space* storage_space) {
    // The name makes paths: it must name a file of the car's own folder.
    size_t name_length = std::strlen(car_file_name);
    // The last four characters are cut off to get the folder name, so something must remain before
    // them, and the whole name must fit the car's name buffers.
    if (!IsPlainFileName(car_file_name) || name_length <= 4 || name_length >= kCar_name_capacity) {
        FatalError(115, car_file_name);
    }
    *car = tCar_spec{};
    // TakeLoadingSlot reads the driver from the record, so it is set right after the record is
    // cleared.
    car->driver = driver;
    car->index = index;
    car->step_time_override = -1;
    gCar_being_loaded = car;
    if (driver == eDriver_local_human) {
        std::snprintf(gPlayer_car_name, sizeof(gPlayer_car_name), "%s", car_file_name);
    }
    char base[kCar_name_capacity];
    // "STELLA.TXT" gives "STELLA", which names the car's folder under CARS and its main actor
    // file.
    std::snprintf(base, sizeof(base), "%.*s", (int)(name_length - 4), car_file_name);
    std::snprintf(gCurrent_load_directory, sizeof(gCurrent_load_directory), "CARS");
    std::snprintf(gCurrent_load_name, sizeof(gCurrent_load_name), "%s", base);
    char cars[kPath_capacity], dir[kPath_capacity];
    JoinPath(cars, gApplication_path, "CARS");
    JoinPath(dir, cars, base);
    // Opened before any of the car's files and closed only after the last of them has been read.
    int archive = PackedFile_OpenArchive(dir);
    car->anim_slot = TakeLoadingSlot(car);
    // Shifts the file's animation numbers so that two cars in different slots don't drive each
    // other's animations.
    int slot_base = kCar_slot_animation_span * car->anim_slot;
    car->ped_radius_squared = std::strcmp(car_file_name, "STELLA.TXT") == 0 ? 6.0f : 0.0f;

    tFile_handle file, resolution;
    const char* resolution_name;
    OpenCarFiles(dir, car_file_name, &file, &resolution, &resolution_name);
    tCar_reader reader = {file, car_file_name};
    int version = ReadCarIdentity(&reader, car, car_file_name, driver_name);
    // The fragility divides damage (as crush_term + 0.7): only a positive
    // value makes sense.
    car->crush_term = ReadLineFloat(file);
    RequirePositive(&reader, car->crush_term);
    SkipLine(file);
    // Only the human's car needs the cockpit block. The others skip to the line that closes it,
    // which leaves the file at the same row, and get a fixed diz_revs instead of one from the
    // file.
    if (driver == eDriver_local_human) {
        tCar_reader resolution_reader = {resolution, resolution_name};
        ReadCockpitBlock(&reader, &resolution_reader, car);
    } else {
        SkipPast(file, "END OF DRIVABLE STUFF");
        car->diz_revs = 8000;
    }
    ReadLineThreeInts(file, &car->grid_values[0], &car->grid_values[1], &car->grid_values[2]);
    char word[kText_line_capacity];
    ReadLineString(file, word);
    car->stealworthy = std::strcmp(word, "stealworthy") == 0;
    for (int direction = 0; direction < kZorevu_direction_count; direction++) {
        ReadZorevuClauses(&reader, car, direction);
    }
    tCar_line line;
    ReadCarLine(&reader, &line);
    for (int i = 0; i < 3; i++) {
        CopyCarToken(&reader, car->extra_names[i], sizeof(car->extra_names[i]), line.Token(i));
    }

    // Materials refer to pixelmaps and shade tables by name, so those are loaded first.
    LoadDirPixelmaps(storage_space, dir);
    LoadDirShadeTables(storage_space, dir);
    LoadCarDirMaterials(storage_space, dir, car);
    // Taken before LoadDirModels, so that it points at this car's first model.
    int first_model = storage_space->models_count;
    // The row counts the levels beyond level 0: 0 gives a car one level and 1 gives it two. Higher
    // and negative values stop the load.
    int levels = ReadLineInt(file);
    if (levels > 1) {
        PDShowFatalErrorAndExit("Too many levels of detail");
    }
    if (levels < 0) {
        CarFileFault(&reader);
    }
    car->detail_level_count = levels + 1;
    // Level 0 has no distance of its own, so the rows start at level 1.
    for (int i = 1; i < car->detail_level_count; i++) {
        car->detail_distances[i] = ReadLineFloat(file);
    }
    LoadDirModels(storage_space, dir);
    gCar_crush_entries.count = 0;
    if (version > 0) {
        ReadCarCrushDataFile(&reader, car, dir, car_file_name, storage_space);
    }
    LoadActorsAndModels(&reader, car, dir, base, storage_space, first_model);
    // The crush entries are attached to actors, so this has to wait until the actor tree is
    // loaded.
    if (version > 0) {
        AttachCrushEntries(car->crush_data, car->car_model_actor);
    }

    SkipLine(file);
    // Newer files have one more number here. It is read and dropped to stay in step.
    if (version > 1) {
        ReadLineInt(file);
    }
    car->anim_count = ReadCarCount(&reader, kMax_anim_steer);
    for (int i = 0; i < car->anim_count; i++) {
        int n = ReadLineInt(file);
        car->anim_steer[i] = n >= 0 ? n + slot_base : n;
    }
    ReadAnimationNumbers(file, car->anim_wheel_a, 4, slot_base);
    ReadAnimationNumbers(file, car->anim_wheel_b, 4, slot_base);
    ReadAnimationNumbers(file, car->anim_extra_a, 2, slot_base);
    ReadAnimationNumbers(file, car->anim_extra_b, 2, slot_base);
    ReadAnimationNumbers(file, car->anim_driven_spin, 4, slot_base);
    ReadAnimationNumbers(file, car->anim_free_spin, 4, slot_base);
    float driven_radius = ReadLineFloat(file);
    RequirePositive(&reader, driven_radius);
    // A radius of 0.5 gives about 3.14 units of travel for each turn of the wheel.
    car->driven_wheel_circumference = kTwo_pi * driven_radius;
    float free_radius = ReadLineFloat(file);
    RequirePositive(&reader, free_radius);
    car->free_wheel_circumference = kTwo_pi * free_radius;
    car->is_not_player = driver != eDriver_local_human;
    SkipLine(file);
    AddFunks(file, car->index, slot_base, &gCar_crush_entries);
    FindWheelsAndPivots(car);
    SkipLine(file);
    AddGrooves(file, car->index, car->car_master_actor, slot_base, 1);
    // Version 0 files keep old crush data at this point, which is skipped up to its closing
    // marker. Later versions have just one row here.
    if (version == 0) {
        if (!SkipPast(file, "START OF MECHANICS STUFF")) {
            PDShowFatalErrorAndExit("Can't find old end of crush data comment");
        }
    } else {
        SkipLine(file);
    }
    ReadCarMechanics(&reader, car);
    ReadCameraBlocks(&reader, car);

    PackedFile_Close(file);
    PackedFile_Close(resolution);
    gCar_being_loaded = nullptr;
    WalkActorTree(car->car_model_actor, StoreGrooveInList, nullptr);
    PrepareCarCrush(car);
    RefuseCrushPointCount(car, car_file_name);
    PackedFile_CloseArchive(archive);
    // From here on the files are closed and only the materials in memory are worked on.
    GiveRootMaterial(car, storage_space);
    FlushSmashMaterialsIfOn();
    // Comes last because it changes material names, and the reads above look materials up by name.
    MarkCarMaterials(car, storage_space);
}

// Reads one direction's clauses. Each has a row of conditions, a count of effects and one row per
// effect. The array belongs to the car and is freed by DisposeCarLoadedParts.
void ReadZorevuClauses(const tCar_reader* reader, tCar_spec* car, int direction) {
    int count = ReadLineInt(reader->file);
    // A bound far above any car's, so that a wild count is refused rather
    // than read line by line from the end of the file.
    if (count < 0 || count > kMax_clauses_per_direction) {
        CarFileFault(reader);
    }
    tZorevu_clause_list* list = &car->zorevu_clauses[direction];
    list->count = count;
    // No clauses means a null pointer with count 0, which the disposal step checks for.
    list->clauses =
        count == 0
            ? nullptr
            : static_cast<tZorevu_clause*>(MemAllocate(sizeof(tZorevu_clause) * (size_t)count, kMem_zorevu_clauses));
    for (int i = 0; i < count; i++) {
        tZorevu_clause* clause = &list->clauses[i];
        *clause = tZorevu_clause{};
        tCar_line line;
        // The row is split at "&": "x<0.5&z>2" gives axis 0 with operator_ 0 and value 0.5, then
        // axis 2 with operator_ 1 and value 2.
        ReadCarLine(reader, &line, "&");
        for (int t = 0; t < line.count && clause->condition_count < kMax_clause_conditions; t++) {
            const char* term = line.Token(t);
            const char* axes = "xyz";
            // The test for an empty term is needed because strchr also finds the terminating zero,
            // which would pass for a fourth axis.
            const char* axis = term[0] != 0 ? std::strchr(axes, term[0]) : nullptr;
            // A term that begins with no axis letter ends the conditions without an error, so a
            // row holding just a word gives a clause with no conditions.
            if (axis == nullptr) {
                break;
            }
            if (term[1] != '<' && term[1] != '>') {
                FatalError(92);
            }
            tZorevu_condition* condition = &clause->conditions[clause->condition_count++];
            condition->axis = (int)(axis - axes);
            condition->operator_ = term[1] == '>';
            condition->value = FiniteTokenAsFloat(reader, term + 2);
        }
        clause->effect_count = ReadCarCount(reader, kMax_clause_effects);
        for (int e = 0; e < clause->effect_count; e++) {
            ReadCarLine(reader, &line);
            int unit = -1;
            for (int u = 0; u < kZorevu_unit_count; u++) {
                if (std::strcmp(line.Token(0), gZorevu_unit_names[u]) == 0) {
                    unit = u;
                }
            }
            // A unit name not in the table is fatal, as the effect would have nothing to act on. A
            // row "lf_brake 0.5" is stored as unit 4 with weight 0.5.
            if (unit < 0) {
                FatalError(91, line.Token(0));
            }
            clause->effects[e].unit = unit;
            clause->effects[e].weight = FiniteTokenAsFloat(reader, line.Token(1));
        }
    }
}
