// The track's column grid.
#include "world/track_columns.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ai/ai.h"
#include "kit/actor.h"
#include "kit/model.h"
#include "kit/registry.h"
#include "kit/render.h"
#include "platform/actor_utilities.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/win32_main.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "world/track_resources.h"
#include "world/world.h"

// Entries the non-car list may hold: the track's count plus kNon_car_list_spare. Compaction lowers
// it by the gaps it closes, so the spare room behind the list stays the same.
int gNon_car_list_capacity = 0;
// How many entries at the front of the list came from the track itself. DisposeColumns frees
// actors only from this index on.
int gNum_track_non_cars = 0;
// Nonzero draws a cell's column actor, smashable faces included; zero draws just the track piece.
int gDraw_whole_columns = 1;

namespace {

enum { kMax_track_non_cars = 9999 };  // instance numbers have four digits

// The cell's smashable-faces actor while a piece is being sorted.
br_actor* gSmash_faces_actor = nullptr;

// Never null, so callers can test the first character of an unnamed actor.
const char* Name(const br_actor* actor) { return actor->identifier != nullptr ? actor->identifier : ""; }

[[noreturn]] void RefuseTrackName(const char* name, const char* what, long value) {
    char message[200];
    std::snprintf(message, sizeof(message), "Track actor '%.40s': %s %ld is out of range", name, what, value);
    PDShowFatalErrorAndExit(message);
}

// The grid's numbers from the track actor's name; how many were read.
int ReadGridNumbers(const char* name, unsigned* x, unsigned* z, float* margin, int* non_cars) {
    const char* numbers = name;
    // After a "PP" prefix the fourth character must be '1' and the numbers start at the sixth:
    // "PP01 12 10 5.0 37" gives 12 by 10 columns, margin 5 and 37 non-cars. A four-character name
    // has nothing there, and starting at name + 5 would pass its terminator.
    if (std::strncmp(name, "PP", 2) == 0) {
        if (std::strlen(name) < 4 || name[3] != '1') {
            char message[200];
            std::snprintf(message, sizeof(message), "The World has officially ended: Wrong format of track!!! '%.4s'",
                          name);
            PDShowFatalErrorAndExit(message);
        }
        numbers = std::strlen(name) >= 5 ? name + 5 : "";
    }
    // An empty string makes sscanf return EOF, which is negative; ExtractColumns treats it like
    // any other count below 3.
    return std::sscanf(numbers, "%u%u%f%d", x, z, margin, non_cars);
}

// The two leading unsigned numbers of a piece's name inside the grid.
bool PieceCell(const br_actor* actor, const tTrack_spec* spec, unsigned* x, unsigned* z) {
    // "3 7" names column x 3, z 7. x and z may have been written even when the result is false, so
    // they are valid only after true.
    return std::sscanf(Name(actor), "%u%u", x, z) == 2 && *x < spec->columns_x && *z < spec->columns_z;
}

bool IsNonCarName(const char* name) { return name[0] == '&' && name[1] >= '0' && name[1] <= '9'; }

// The instance number is the four digits at characters 4 to 7, as in "&12x0037" for 37; -1 when
// the name is too short or one of them is no digit.
int InstanceNumber(const char* name) {
    if (std::strlen(name) < 8) {
        return -1;
    }
    int n = 0;
    for (int i = 4; i < 8; i++) {
        if (name[i] < '0' || name[i] > '9') {
            return -1;
        }
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

int TwoDigits(const char* text) {
    if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') {
        return -1;
    }
    return (text[0] - '0') * 10 + (text[1] - '0');
}

// The model starts empty, with room for faces to be moved in. It is not registered here;
// SortActorIntoColumn does that once it is filled.
br_actor* NewSmashFacesActor() {
    br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    actor->render_style = BR_RSTYLE_FACES;
    br_model* model = BrModelAllocateRoom("smashable faces", 0, 0, kSmash_faces_room, kSmash_faces_room);
    model->flags |= BR_MODF_UPDATEABLE;
    actor->model = model;
    return actor;
}

// A vertex of the smashable-faces model equal to v in position and
// mapping, appended when there is none; -1 when the model is full.
int SharedVertex(br_model* model, const br_vertex& v) {
    for (int i = 0; i < model->nvertices; i++) {
        const br_vertex& w = model->vertices[i];
        // A bytewise comparison, so 0.0 and -0.0 count as different. Other vertex fields are
        // ignored: a shared vertex keeps those of the face that came first.
        if (std::memcmp(&w.p, &v.p, sizeof(v.p)) == 0 && std::memcmp(&w.map, &v.map, sizeof(v.map)) == 0) {
            return i;
        }
    }
    if (model->nvertices >= model->vertex_room) {
        return -1;
    }
    model->vertices[model->nvertices] = v;
    return model->nvertices++;
}

// Moves face f of source into the smashable-faces model; false when that
// model has no room left for it.
bool MoveFace(br_model* source, int f, br_model* target) {
    // Room for three new vertices is demanded up front, even if some would be shared. That way
    // SharedVertex cannot return -1 halfway, which the cast to br_uint16 would turn into 65535.
    if (target->nfaces >= target->face_room || target->nvertices + 3 > target->vertex_room) {
        return false;
    }
    br_face face = source->faces[f];
    for (int k = 0; k < 3; k++) {
        if (face.vertices[k] >= source->nvertices) {
            return false;
        }
        face.vertices[k] = (br_uint16)SharedVertex(target, source->vertices[face.vertices[k]]);
    }
    target->faces[target->nfaces++] = face;
    // Closes the gap in order: taking face 1 of 5 shifts three faces down. The next face now sits
    // at index f, so the caller must not advance f after a move.
    std::memmove(&source->faces[f], &source->faces[f + 1], sizeof(br_face) * (size_t)(source->nfaces - f - 1));
    source->nfaces--;
    return true;
}

// fn for each child of actor; a child may be moved elsewhere by fn.
void ForEachChild(br_actor* actor, int (*fn)(br_actor*, tTrack_spec*), tTrack_spec* spec) {
    for (br_actor* child = actor->children; child != nullptr;) {
        // Read before the call, because fn may link child under another parent and so change its
        // next pointer.
        br_actor* next = child->next;
        fn(child, spec);
        child = next;
    }
}

// Moves the non-empty entries of the non-car list to its front, renumbering
// their names.
void CompactNonCarList(tTrack_spec* spec) {
    // With entries A, null, B the list becomes A, B, and B's digits change from 0002 to 0001,
    // since a non-car's number is its index in the list. Slots past the new count keep their old
    // pointers, so readers must stop at non_car_count.
    int kept = 0;
    for (int i = 0; i < spec->non_car_count; i++) {
        br_actor* actor = spec->non_car_actors[i];
        if (actor == nullptr) {
            continue;
        }
        spec->non_car_actors[kept] = actor;
        // a number above 9999 does not fit the name's four digits
        if (kept <= 9999 && actor->identifier != nullptr && std::strlen(actor->identifier) >= 8) {
            char digits[12];
            // Printed to a buffer first: writing straight into the name would put a terminator
            // over its ninth character.
            std::snprintf(digits, sizeof(digits), "%04d", kept);
            std::memcpy(actor->identifier + 4, digits, 4);
        }
        kept++;
    }
    int gaps = spec->non_car_count - kept;
    spec->non_car_count = kept;
    gNon_car_list_capacity -= gaps;
}

}  // namespace

// Null means the actor was already there and nothing changed. Otherwise BrActorRelink adjusts its
// transform so that it keeps its place in the world.
br_actor* ReparentActor(br_actor* parent, br_actor* actor) {
    if (actor->parent == parent) {
        return nullptr;
    }
    return BrActorRelink(parent, actor);
}

int CalcRelativeTransform(br_matrix34* out, br_actor* from, br_actor* to) {
    return BrActorToActorMatrix34(out, from, to);
}

void XZToColumnXZ(int* x_index, int* z_index, float x, float z, const tTrack_spec* spec) {
    // With origin -100, cell size 50 and 4 columns, x = 30 gives 130 / 50 = 2.6, column 2.
    // Positions outside the grid map to its edge: x = -500 gives 0 and x = 900 gives 3.
    int columns[2] = {spec->columns_x, spec->columns_z};
    float offsets[2] = {x - spec->origin_x, z - spec->origin_z};
    float sizes[2] = {spec->column_size_x, spec->column_size_z};
    int* out[2] = {x_index, z_index};
    for (int a = 0; a < 2; a++) {
        // A cell size of 0 (a flat grid) or a position that is not a number
        // maps to the first cell.
        float cell = sizes[a] > 0.0f ? offsets[a] / sizes[a] : 0.0f;
        // The range is checked before the cast, as converting a float too large for an int is
        // undefined.
        int i = cell >= 0.0f && cell < 65536.0f ? (int)cell : (cell >= 65536.0f ? 65535 : 0);
        *out[a] = i >= columns[a] ? columns[a] - 1 : (i < 0 ? 0 : i);
        // A grid with no columns makes the upper limit -1; the result is still kept at 0.
        if (*out[a] < 0) {
            *out[a] = 0;
        }
    }
}

// Walks the faces once, moving those with a smashable material to the actor shared by the cell.
// Returns that actor, or null if no smashable face was met since it was last reset.
br_actor* SeparateSmashableFaces(br_actor* actor, br_model* model) {
    bool moved = false;
    for (int f = 0; f < model->nfaces;) {
        // Runs for every face, before the material decides whether it moves; a moved face is gone
        // from this model afterwards.
        CreatePedestrian(&model->faces[f], model);
        br_material* material = model->faces[f].material;
        if (material == nullptr || !IsSmashChangedMaterial(material)) {
            f++;
            continue;
        }
        if (gSmash_faces_actor == nullptr) {
            gSmash_faces_actor = NewSmashFacesActor();
        }
        if (!MoveFace(model, f, gSmash_faces_actor->model)) {
            // The cell's model is full: the face stays where it is.
            f++;
            continue;
        }
        moved = true;
    }
    if (moved) {
        // A model that lost some faces is prepared again for drawing. One that lost them all is
        // detached, while its actor stays in the tree for the children below it.
        if (model->nfaces != 0) {
            BrModelUpdate(model, BR_MODU_ALL);
        } else {
            actor->model = nullptr;
            actor->render_style = BR_RSTYLE_NONE;
        }
    }
    return gSmash_faces_actor;
}

void SetUpPickupActor(br_actor* actor) {
    const char* name = Name(actor);
    // The cast matters: where char is signed, the byte 0xA3 reads as a negative number and would
    // never equal 0xA3.
    if (name[0] != 0 && (unsigned char)name[1] == 0xA3) {
        MakeAccessoryFullyLit(actor);
        int n = TwoDigits(name + 2);
        // Numbers 66 to 85 and 86 to 87 take different set-up calls; any other number, or the -1
        // for missing digits, leaves the actor just fully lit.
        if (n >= 66 && n <= 85) {
            InitPowerupPickupActor(actor, 0);
        } else if (n == 86 || n == 87) {
            CreatePowerupPickup(actor);
        }
    }
}

int SetUpAccessoryActor(br_actor* actor, tTrack_spec* spec) {
    // Comes before the name is read, so the tests below see the name as this call leaves it.
    RenameSmashActor(actor);
    const char* name = Name(actor);
    if (name[0] == '&' && actor->model == nullptr) {
        char message[200];
        std::snprintf(message, sizeof(message), "Accessory %.60s has no model. Well how does it pose? Awful!", name);
        PDShowFatalErrorAndExit(message);
    }
    if (IsNonCarName(name)) {
        int i = InstanceNumber(name);
        // The list has entries for the count given in the track's name; a number outside it is not
        // stored. ForEachChild ignores the 1 returned here.
        if (i < 0 || i >= spec->non_car_count) {
            return 1;
        }
        br_matrix34 matrix;
        BrTransformToMatrix34(&matrix, &actor->t);
        br_matrix34* m = &matrix;
        float squares[3];
        for (int r = 0; r < 3; r++) {
            br_vector3 row = {{m->m[r][0], m->m[r][1], m->m[r][2]}};
            squares[r] = BrVector3LengthSquared(&row);
        }
        // The squared row lengths are the squared scales along the axes: scale 0.5 gives 0.25,
        // small, and scale 2 gives 4, large. An actor stretched on one axis and shrunk on another
        // is both, so it is moved away and also normalised.
        bool small = squares[0] < 0.999f || squares[1] < 0.999f || squares[2] < 0.999f;
        bool large = squares[0] > 1.001f || squares[1] > 1.001f || squares[2] > 1.001f;
        if (small) {
            DebugPrintf("non car was scaled down %s", name);
            // Out of the way along the parent's x axis.
            m->m[3][0] += 2000.0f;
        }
        if (large) {
            DebugPrintf("non car was scaled up %s", name);
            for (int r = 0; r < 3; r++) {
                float length = std::sqrt(squares[r]);
                if (length > 0.0f) {
                    for (int c = 0; c < 3; c++) {
                        m->m[r][c] /= length;
                    }
                }
            }
        }
        // Written back only after a change, so an unscaled actor keeps its original kind of
        // transform.
        if (small || large) {
            actor->t.type = BR_TRANSFORM_MATRIX34;
            actor->t.t.mat = matrix;
        }
        // Filed by number, not by order of discovery; if two actors carry the same number, the
        // later one takes the entry. A non-car's children are not visited.
        spec->non_car_actors[i] = actor;
        actor->type_data = nullptr;
        return 0;
    }
    SetUpPickupActor(actor);
    ForEachChild(actor, SetUpAccessoryActor, spec);
    return 0;
}

// A piece gets a new column actor in its old place in the tree and is moved beneath it. Its
// smashable faces are split off, its accessories are set up, and the cell records the results. An
// actor that names no cell is searched for pieces further down.
int SortActorIntoColumn(br_actor* actor, tTrack_spec* spec) {
    unsigned x, z;
    if (PieceCell(actor, spec, &x, &z)) {
        tTrack_column* cell = &spec->columns[z][x];
        actor->material = gDefault_track_material;
        br_actor* column = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        BrActorAdd(actor->parent, column);
        cell->column_actor = column;
        cell->track_piece = actor;
        ReparentActor(column, actor);
        // Reset for each piece, or its faces would join the model of the piece before.
        gSmash_faces_actor = nullptr;
        br_actor* smash_faces = nullptr;
        if (actor->model != nullptr) {
            smash_faces = SeparateSmashableFaces(actor, actor->model);
        } else {
            // A piece without a model of its own may carry it on a child. The first child not
            // named with '&' decides, whether it has a model or not.
            for (br_actor* child = actor->children; child != nullptr; child = child->next) {
                if (Name(child)[0] != '&') {
                    if (child->model != nullptr) {
                        smash_faces = SeparateSmashableFaces(child, child->model);
                    }
                    break;
                }
            }
        }
        gSmash_faces_actor = nullptr;
        ForEachChild(actor, SetUpAccessoryActor, spec);
        if (smash_faces != nullptr) {
            BrActorAdd(column, smash_faces);
            br_model* model = smash_faces->model;
            model->flags |= BR_MODF_UPDATEABLE;
            BrModelAdd(model);
            int extra_vertices = 0, extra_faces = 0;
            EstimateSmashSplitRoom(model, &extra_vertices, &extra_faces);
            // The room of a model is fixed when it is allocated, so more room means a larger copy.
            // The old model leaves the registry before it is freed, and the actor is pointed at
            // the copy.
            if (extra_vertices > 0 || extra_faces > 0) {
                br_model* grown =
                    BrModelAllocateRoom(model->identifier, model->nvertices, model->nfaces,
                                        model->vertex_room + extra_vertices, model->face_room + extra_faces);
                std::memcpy(grown->vertices, model->vertices, sizeof(br_vertex) * model->nvertices);
                std::memcpy(grown->faces, model->faces, sizeof(br_face) * model->nfaces);
                grown->flags = model->flags;
                BrModelRemove(model);
                BrModelFree(model);
                BrModelAdd(grown);
                smash_faces->model = grown;
                model = grown;
            }
            // Comes last, when the faces and the room are final, whichever of the two models is in
            // use.
            BrModelUpdate(model, BR_MODU_ALL);
            cell->smash_faces = smash_faces;
        }
    } else {
        ForEachChild(actor, SortActorIntoColumn, spec);
    }
    RenameSmashActor(actor);
    return 0;
}

void ExtractColumns(tTrack_spec* spec) {
    br_actor* track = spec->track_actor;
    const char* name = Name(track);
    unsigned x = 1, z = 1;
    float margin = 0.0f;
    int non_cars = 0;
    int read = ReadGridNumbers(name, &x, &z, &margin, &non_cars);
    bool single = false;
    // Four numbers are a complete name and need nothing more. Three lack the non-car count, taken
    // as 0. With fewer, the track is not taken apart: it becomes the piece of a single cell.
    if (read == 4) {
    } else if (read == 3) {
        DebugPrintf("Attempt to extract columns from invalid track (an old preprocessor's name: no non-car count)");
        non_cars = 0;
    } else {
        x = z = 1;
        margin = 0.0f;
        non_cars = 0;
        single = true;
    }
    // A count of 0 would divide by zero below: one cell instead.
    x = x == 0 ? 1 : x;
    z = z == 0 ? 1 : z;
    // The counts are stored in uint8_t fields, where 256 would become 0.
    if (x > 255) {
        RefuseTrackName(name, "the x column count", (long)x);
    }
    if (z > 255) {
        RefuseTrackName(name, "the z column count", (long)z);
    }
    if (non_cars < 0 || non_cars > kMax_track_non_cars) {
        RefuseTrackName(name, "the non-car count", non_cars);
    }
    // scanf accepts "inf" and "nan" as floats, and either would spoil the sizes and origin below.
    if (!std::isfinite(margin)) {
        margin = 0.0f;
    }
    spec->columns_x = (uint8_t)x;
    spec->columns_z = (uint8_t)z;
    spec->non_car_count = non_cars;
    gNum_track_non_cars = non_cars;

    br_bounds3 box;
    // Measured before the sort, because SetUpAccessoryActor can push a shrunken non-car 2000 units
    // away, which would stretch the box.
    if (BrActorToBounds(&box, track) == nullptr) {
        BrVector3Set(&box.min, 0.0f, 0.0f, 0.0f);
        box.max = box.min;
    }
    // A box from -90 to 110 with margin 10 and 4 columns gives (200 + 20) / 4 = 55 a cell from
    // origin -100, so the grid ends at 120, the margin beyond the box.
    spec->column_size_x = (box.max.v[0] - box.min.v[0] + 2.0f * margin) / (float)x;
    spec->column_size_z = (box.max.v[2] - box.min.v[2] + 2.0f * margin) / (float)z;
    spec->origin_x = box.min.v[0] - margin;
    spec->origin_z = box.min.v[2] - margin;

    // Indexed as columns[z][x]. The rows are zeroed, so null pointers mark a cell that no piece
    // names.
    spec->columns = static_cast<tTrack_column**>(MemAllocate(sizeof(tTrack_column*) * z, kMem_columns_z));
    for (unsigned row = 0; row < z; row++) {
        spec->columns[row] = static_cast<tTrack_column*>(MemAllocate(sizeof(tTrack_column) * x, kMem_columns_x));
        std::memset(static_cast<void*>(spec->columns[row]), 0, sizeof(tTrack_column) * x);
    }
    gNon_car_list_capacity = non_cars + kNon_car_list_spare;
    size_t list_size = sizeof(br_actor*) * (size_t)gNon_car_list_capacity;
    spec->non_car_actors = static_cast<br_actor**>(MemAllocate((uint32_t)list_size, kMem_non_car_list));
    std::memset(static_cast<void*>(spec->non_car_actors), 0, list_size);

    if (single) {
        spec->columns[0][0].track_piece = track;
    } else {
        ForEachChild(track, SortActorIntoColumn, spec);
    }
    // Waits until the whole tree is sorted, since the numbers are handed out in tree order and
    // gaps show only at the end.
    CompactNonCarList(spec);
    gNum_track_non_cars = spec->non_car_count;
}

void DisposeColumns(tTrack_spec* spec) {
    if (spec->columns != nullptr) {
        for (int z = 0; z < spec->columns_z; z++) {
            for (int x = 0; x < spec->columns_x; x++) {
                // The split-off models were allocated by this code, so they are freed here. The
                // actors stay in the track's tree and must still exist at this point; their model
                // pointer is cleared so that nothing reaches the freed model.
                br_actor* faces = spec->columns[z][x].smash_faces;
                if (faces != nullptr && faces->model != nullptr) {
                    BrModelRemove(faces->model);
                    BrModelFree(faces->model);
                    faces->model = nullptr;
                }
            }
            MemFree(spec->columns[z]);
        }
        MemFree(spec->columns);
        spec->columns = nullptr;
    }
    if (spec->non_car_actors != nullptr) {
        // The track's own non-cars at the front belong to its tree and are skipped. Later entries
        // are freed unless they hang under gNon_track_actor.
        for (int i = gNum_track_non_cars; i < spec->non_car_count; i++) {
            br_actor* actor = spec->non_car_actors[i];
            if (actor != nullptr && actor->parent != gNon_track_actor) {
                BrActorFree(actor);
            }
        }
        MemFree(spec->non_car_actors);
        spec->non_car_actors = nullptr;
    }
    // With the pointers null and the counts 0, a second call does nothing.
    spec->non_car_count = 0;
    spec->columns_x = spec->columns_z = 0;
}

int VisibleColumns(const tTrack_spec* spec, const br_actor* camera_actor, const br_matrix34* m, tTrack_column** out,
                   int room) {
    if (spec->columns == nullptr) {
        return 0;
    }
    const br_camera* camera = static_cast<const br_camera*>(camera_actor->type_data);
    // field_of_view is a 16-bit angle, 65536 a turn, so multiplying by pi / 65536 gives half of it
    // in radians: 60 degrees, about 10923, gives tan 30 degrees, 0.577.
    float t = std::tan((float)camera->field_of_view * (float)BR_PI / 65536.0f);
    float far = camera->yon_z * gYon_factor;
    float half_height = t * far, half_width = camera->aspect * t * far;
    // The view is a pyramid: the camera's position is its tip, and the four corners of the far
    // plane follow.
    br_vector3 points[5] = {{{m->m[3][0], m->m[3][1], m->m[3][2]}}};
    const float signs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (int i = 0; i < 4; i++) {
        br_vector3 corner = {{signs[i][0] * half_width, signs[i][1] * half_height, -far}};
        BrMatrix34ApplyP(&points[i + 1], &corner, m);
    }
    // Started inside out, so the first point sets both ends.
    int lo[2] = {spec->columns_x, spec->columns_z}, hi[2] = {-1, -1};
    for (const br_vector3& p : points) {
        int cell[2];
        XZToColumnXZ(&cell[0], &cell[1], p.v[0], p.v[2], spec);
        for (int a = 0; a < 2; a++) {
            lo[a] = cell[a] < lo[a] ? cell[a] : lo[a];
            hi[a] = cell[a] > hi[a] ? cell[a] : hi[a];
        }
    }
    int counts[2] = {spec->columns_x, spec->columns_z};
    for (int a = 0; a < 2; a++) {
        // One more cell on every side, within the grid, takes in pieces that reach beyond their
        // own cell: 3 to 5 of 8 becomes 2 to 6.
        lo[a] = lo[a] > 0 ? lo[a] - 1 : 0;
        hi[a] = hi[a] < counts[a] - 1 ? hi[a] + 1 : counts[a] - 1;
    }
    // Back to front: the camera looks along minus its z axis.
    const float* z_axis = m->m[2];
    // The outer loop follows the axis the camera looks along more. With a z axis of (0, 0, 1) the
    // view runs toward minus z, so the lowest row is the farthest and the loop climbs from it.
    bool z_outer = std::fabs(z_axis[2]) >= std::fabs(z_axis[0]);
    int steps[2] = {z_axis[0] > 0.0f ? 1 : -1, z_axis[2] > 0.0f ? 1 : -1};
    int outer = z_outer ? 1 : 0, inner = 1 - outer;
    int written = 0;
    for (int i = 0; i <= hi[outer] - lo[outer]; i++) {
        int o = steps[outer] > 0 ? lo[outer] + i : hi[outer] - i;
        for (int j = 0; j <= hi[inner] - lo[inner]; j++) {
            int n = steps[inner] > 0 ? lo[inner] + j : hi[inner] - j;
            int x = z_outer ? n : o, z = z_outer ? o : n;
            tTrack_column* cell = &spec->columns[z][x];
            if (cell->column_actor != nullptr && written < room) {
                out[written++] = cell;
            }
        }
    }
    return written;
}

void CullTrackColumns(br_actor* world, tTrack_spec* spec, br_actor* camera, const br_matrix34* camera_to_world) {
    if (spec->columns == nullptr) {
        BrSceneRenderTree(world);
        return;
    }
    // Room for the whole grid, so VisibleColumns never has to drop a cell.
    int room = spec->columns_x * spec->columns_z;
    std::vector<tTrack_column*> cells((size_t)room);
    int count = VisibleColumns(spec, camera, camera_to_world, cells.data(), room);
    std::vector<br_actor*> trees((size_t)count);
    for (int i = 0; i < count; i++) {
        trees[i] = gDraw_whole_columns ? cells[i]->column_actor : cells[i]->track_piece;
    }
    // Each run of opaque trees is drawn front to back: the depth buffer
    // decides what shows, and hidden pixels cost only their depth test.
    // See-through trees keep their place among them, back to front.
    for (int i = 0; i < count;) {
        // For opaque A, B, see-through S, then opaque C, D, listed far to near, the drawing order
        // is B, A, S, D, C.
        int end = i;
        while (end < count && trees[end] != nullptr && BrActorTreeOpaque(trees[end])) {
            end++;
        }
        if (end == i) {
            BrSceneRenderTree(trees[i++]);
            continue;
        }
        for (int j = end - 1; j >= i; j--) {
            BrSceneRenderTree(trees[j]);
        }
        i = end;
    }
}

// The accessories' tree is outside the grid, so it is handed over whole, after the columns.
void DrawTrackColumns(br_actor* world, tTrack_spec* spec, br_actor* camera, const br_matrix34* camera_to_world) {
    CullTrackColumns(world, spec, camera, camera_to_world);
    if (gTrack_accessories_actor != nullptr) {
        BrSceneRenderTree(gTrack_accessories_actor);
    }
}

namespace {

// A negative position counts from the end: -1 in "ABCD" is 'D'. Positions outside the name match
// nothing.
bool NameCharacterMatches(const char* name, int position, char character) {
    int length = (int)std::strlen(name);
    int at = position >= 0 ? position : length + position;
    return at >= 0 && at < length && name[at] == character;
}

// Offers an actor and then its children, even when the actor itself was filtered out. Kind 1 tests
// the model's name, kind 2 the actor's, and other kinds offer everything. The first nonzero
// callback result ends the search and is passed up.
int OfferNearby(br_actor* actor, tNearby_filter* filter) {
    bool offered = true;
    if (filter->kind == 1) {
        offered = actor->model != nullptr && actor->model->identifier != nullptr &&
                  NameCharacterMatches(actor->model->identifier, filter->position, filter->character);
    } else if (filter->kind == 2) {
        offered = NameCharacterMatches(Name(actor), filter->position, filter->character);
    }
    if (offered) {
        int result = filter->callback(actor, filter);
        if (result != 0) {
            return result;
        }
    }
    // The next pointer is read after the callbacks have run, so a callback that relinks or frees
    // an actor must end the search with a nonzero result.
    for (br_actor* child = actor->children; child != nullptr; child = child->next) {
        int result = OfferNearby(child, filter);
        if (result != 0) {
            return result;
        }
    }
    return 0;
}

}  // namespace

int FindNearbyActors(const tTrack_spec* spec, const br_vector3* point, float radius, tNearby_filter* filter) {
    if (spec->columns == nullptr || filter->callback == nullptr) {
        return 0;
    }
    // No distance is tested here. The point and radius go into the filter for the callback, which
    // may be offered actors well outside the radius.
    filter->half_size = radius;
    filter->radius_squared = radius * radius;
    filter->point = *point;
    int x0, z0, x1, z1;
    // With origin -100 and cell size 50, x = 30 and radius 40 reach from -10 to 70, columns 1 to
    // 3. A point outside the grid still searches the cells at its edge.
    XZToColumnXZ(&x0, &z0, point->v[0] - radius, point->v[2] - radius, spec);
    XZToColumnXZ(&x1, &z1, point->v[0] + radius, point->v[2] + radius, spec);
    for (int z = z0; z <= z1; z++) {
        for (int x = x0; x <= x1; x++) {
            br_actor* column = spec->columns[z][x].column_actor;
            int result = column != nullptr ? OfferNearby(column, filter) : 0;
            if (result != 0) {
                return result;
            }
        }
    }
    return 0;
}
