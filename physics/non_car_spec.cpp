// Non-car physics specs, shape lists and simple materials.
#include "physics/non_car_spec.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "kit/kit_memory.h"
#include "kit/registry.h"
#include "physics/physics_services.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/win32_main.h"

// One shared material per colour, filled from the front; only the first gSimple_material_count
// entries are valid.
br_material* gSimple_materials[kSimple_material_cache_size];
int gSimple_material_count = 0;

// GetSimpleMaterial searches this by the two digits after an "M"; a code that isn't listed is
// fatal there.
const tSimple_material_code gSimple_material_codes[kOld_material_code_count] = {
    {0, 93, 3, 3},    {2, 165, 110, 4}, {3, 169, 169, 5},  {8, 0, 104, 104},    {13, 60, 54, 38}, {14, 33, 33, 33},
    {21, 40, 76, 33}, {25, 0, 50, 106}, {26, 147, 73, 29}, {30, 192, 191, 192}, {35, 20, 20, 20},
};

namespace {

const br_scalar kShortest_axis = 2.3841858e-7f;

[[noreturn]] void FatalText(const char* format, int value) {
    char text[256];
    std::snprintf(text, sizeof(text), format, value);
    PDShowFatalErrorAndExit(text);
}

// Degrees to the kit's 16-bit angle, truncated.
br_angle DegreesToTurnUnits(br_scalar degrees) {
    // The factor is 65536 / 360. 10 degrees give 1820.44 and so 1820; 370 degrees wrap round to
    // the same 1820, and -10 degrees become 63716.
    br_scalar units = degrees * 182.04444f;
    // The negated test also catches a NaN, and it keeps the conversion to a 64-bit integer within
    // range.
    if (!(std::fabs(units) < 4.0e18f)) {
        return 0;
    }
    return (br_angle)(uint16_t)(int64_t)units;
}

// Gives a unit vector at right angles to d: the smallest component is set to zero, and the other
// two are swapped with one negated, so the dot product cancels. (0, 0, 2) gives (0, 2, 0) and then
// (0, 1, 0). A d of nearly no length gives the x axis.
void Perpendicular(br_vector3* out, const br_vector3* d) {
    br_scalar ax = std::fabs(d->v[0]), ay = std::fabs(d->v[1]), az = std::fabs(d->v[2]);
    if (ax <= ay && ax <= az) {
        BrVector3Set(out, 0.0f, d->v[2], -d->v[1]);
    } else if (ay > az) {
        BrVector3Set(out, d->v[1], -d->v[0], 0.0f);
    } else {
        BrVector3Set(out, -d->v[2], 0.0f, d->v[0]);
    }
    br_scalar length = BrVector3Length(out);
    if (length <= kShortest_axis) {
        BrVector3Set(out, 1.0f, 0.0f, 0.0f);
    } else {
        BrVector3Set(out, out->v[0] / length, out->v[1] / length, out->v[2] / length);
    }
}

// The spec and its body point to the same joint, so both pointers are replaced together; otherwise
// the body would keep a freed one. A spec has one world joint, and a later keyword replaces an
// earlier joint.
tPhysics_joint* NewWorldJoint(tNon_car_spec* spec, int entry_room) {
    if (spec->world_joint != nullptr) {
        PRAXFreeJoint(spec->world_joint);
    }
    tPhysics_joint* joint = PRAXNewJoint(entry_room, kMem_physics_joint);
    spec->world_joint = joint;
    spec->body->world_joint = joint;
    return joint;
}

// "WORLD_BALL_JOINT" and "WORLD_HINGE_JOINT": a ball joint with room for entries.
void ReadBallJoint(tFile_handle file, tNon_car_spec* spec, int with_second_vector) {
    br_vector3 point, ignored;
    ReadLineVector(file, &point);
    // The second vector isn't used, but it must be read to keep the file position right.
    if (with_second_vector) {
        ReadLineVector(file, &ignored);
    }
    br_scalar friction = ReadLineFloat(file);
    int room = ReadLineInt(file);
    tPhysics_joint* joint = NewWorldJoint(spec, room);
    joint->type = kJoint_ball;
    joint->friction = friction;
    joint->body_point = point;
}

// Builds a joint with one entry and three axes: the given direction, a unit vector at right angles
// to it, and their cross product. The direction is stored as read, without being normalised.
void ReadTranslationJoint(tFile_handle file, tNon_car_spec* spec) {
    br_vector3 point, direction;
    ReadLineVector(file, &point);
    ReadLineVector(file, &direction);
    br_scalar limit = ReadLineFloat(file);
    tTranslation_joint_params params;
    ReadLineFourFloats(file, &params.values[0], &params.values[1], &params.values[2], &params.values[3]);
    params.count = ReadLineInt(file);
    // Turns a rate into a decay factor: 0 gives 1, 1 gives about 0.65 and 10 about 0.014.
    params.values[2] = std::exp(-0.43f * params.values[2]);
    params.values[3] = std::exp(-0.43f * params.values[3]);
    tPhysics_joint* joint = NewWorldJoint(spec, 1);
    joint->type = kJoint_translation;
    joint->body_point = point;
    joint->axis_3 = direction;
    Perpendicular(&joint->axis_1, &direction);
    BrVector3Cross(&joint->axis_2, &joint->axis_1, &direction);
    joint->entry_count = 1;
    joint->entries[0].kind = 11;
    joint->entries[0].limit = limit;
    spec->spec_flags |= kNon_car_translation_joint;
    // A repeated keyword reuses the block, so the spec allocates it once.
    if (spec->translation_params == nullptr) {
        spec->translation_params =
            (tTranslation_joint_params*)BrMemAllocate(sizeof(tTranslation_joint_params), kMem_non_car_spec);
    }
    *spec->translation_params = params;
}

// The case numbers below are positions in this table, so a new keyword must be added to both in
// step. Reading goes on until "END".
void ReadKeywords(tFile_handle file, tNon_car_spec* spec) {
    static const char* const kKeywords[] = {
        "END",
        "WORLD_FRICTION",
        "OBJECT_FRICTION",
        "TUMBLE",
        "WORLD_BALL_JOINT",
        "WORLD_HINGE_JOINT",
        "WORLD_TRANSLATION_JOINT",
        "RISE_WHEN_HIT",
        "RISE_WHEN_DRIVEN_ON",
        "NUMBER_OF_PUSHES",
        "DRIVABLE_ON",
        "INFINITE_I",
        "IGNORE_WORLD_COLLISIONS",
        "BLOCK_CAMERA",
        "SPARKY",
    };
    tCollision_object* body = spec->body;
    for (;;) {
        switch (ReadLineKeyword(file, kKeywords, (int)(sizeof(kKeywords) / sizeof(kKeywords[0])))) {
        case 0: return;
        // Friction is stored as the difference from 1, so 1.0 in the file means no adjustment.
        case 1: body->world_friction_adjust = ReadLineFloat(file) - 1.0f; break;
        case 2: body->object_friction_adjust = ReadLineFloat(file) - 1.0f; break;
        case 3: {
            br_scalar second;
            ReadLineTwoFloats(file, &spec->tumble_1, &second);
            spec->tumble_2 = second / 6.9f;
            break;
        }
        case 4: ReadBallJoint(file, spec, 0); break;
        case 5: ReadBallJoint(file, spec, 1); break;
        case 6: ReadTranslationJoint(file, spec); break;
        case 7: spec->spec_flags |= kNon_car_rise_when_hit; break;
        case 8: spec->spec_flags |= kNon_car_rise_when_driven_on; break;
        case 9: spec->push_count = (uint8_t)ReadLineInt(file); break;
        case 10: body->drivable_on = 1; break;
        case 11: body->flags |= kBody_infinite_inertia; break;
        case 12: body->flags |= kBody_drop_faces; break;
        case 13: spec->spec_flags |= kNon_car_block_camera; break;
        case 14: spec->spec_flags |= kNon_car_sparky; break;
        default: FatalError(174);
        }
    }
}

// Reads a keyword and the data of that kind of shape. The shape is prepared once, at the end, when
// its data is complete.
tCollision_shape* ReadOneShape(tFile_handle file) {
    static const char* const kShapes[] = {"box", "polyhedron", "sphere", "wire"};
    tCollision_shape* shape = nullptr;
    switch (ReadLineKeyword(file, kShapes, 4)) {
    case 0:
        shape = PRAXNewBoxShape(kMem_collision_shape);
        ReadLineVector(file, &shape->box.min);
        ReadLineVector(file, &shape->box.max);
        break;
    case 1: {
        int count = ReadLineInt(file);
        if (count > kMax_polyhedron_points) {
            FatalText("Ow! Physics shape is mad (having %d points is silly)", count);
        }
        shape = PRAXNewPolyhedronShape(count, kMem_collision_shape);
        tConvex_hull* hull = &((tCollision_shape_polyhedron*)shape)->hull;
        for (int i = 0; i < count; i++) {
            ReadLineVector(file, &hull->points[i]);
        }
        hull->point_count = count;
        break;
    }
    case 2: {
        tCollision_shape_sphere* sphere = (tCollision_shape_sphere*)PRAXNewSphereShape(kMem_collision_shape);
        sphere->radius = ReadLineFloat(file);
        ReadLineVector(file, &sphere->centre);
        shape = &sphere->head;
        break;
    }
    case 3: {
        int points = ReadLineInt(file);
        if (points > kMax_wire_frame_points) {
            FatalError(93, " Too many points in wire frame shape ");
        }
        if (points < 0) {
            points = 0;
        }
        // The points wait in a local array because the shape is allocated with both counts, and
        // the edge count follows the points in the file. The limit on points must therefore be
        // tested before this loop.
        br_vector3 read_points[kMax_wire_frame_points];
        for (int i = 0; i < points; i++) {
            ReadLineVector(file, &read_points[i]);
        }
        int edges = ReadLineInt(file);
        // Edges join two distinct points at most once each.
        if (edges < 0 || edges > points * (points - 1) / 2) {
            FatalError(173);
        }
        tCollision_shape_wire_frame* wire =
            (tCollision_shape_wire_frame*)PRAXNewWireFrameShape(points, edges, kMem_collision_shape);
        std::memcpy(wire->points, read_points, sizeof(br_vector3) * points);
        for (int e = 0; e < edges; e++) {
            int a, b;
            ReadLineTwoInts(file, &a, &b);
            if (a < 0 || a >= points || b < 0 || b >= points) {
                FatalError(173);
            }
            wire->edges[e].v[0] = (uint8_t)a;
            wire->edges[e].v[1] = (uint8_t)b;
        }
        shape = &wire->head;
        break;
    }
    default: FatalError(173);
    }
    PRAXPrepareShape(shape);
    return shape;
}

// Reads the material list; option 2 for specs whose state is above 5, else 1.
void ReadMaterials(tFile_handle file, tNon_car_spec* spec) {
    int count = ReadLineInt(file);
    if (count > kNon_car_max_materials) {
        FatalText("Too many simple materials in a non-car spec (%d; at most 18)", count);
    }
    // A negative count is read as an empty list.
    if (count < 0) {
        count = 0;
    }
    spec->material_count = count;
    for (int i = 0; i < count; i++) {
        char line[kText_line_capacity];
        GetNextTextLine(file, line);
        // LoadNonCarSpec sets driver to 0 before it gets here, so its materials use option 1.
        // Option 2 can come only through ReadSimpleMaterialList, on a spec whose driver was set
        // elsewhere.
        spec->materials[i] = GetSimpleMaterial(line, spec->driver > 5 ? 2 : 1);
    }
}

}  // namespace

void ReadBoundingShapes(tCollision_shape** list, tFile_handle file) {
    int count = ReadLineInt(file);
    // `link` is the pointer to fill next, so an empty list needs no special case. New shapes
    // follow those already present, in file order.
    tCollision_shape** link = list;
    while (*link != nullptr) {
        link = &(*link)->next;
    }
    for (int i = 0; i < count; i++) {
        tCollision_shape* shape = ReadOneShape(file);
        *link = shape;
        link = &shape->next;
    }
}

// Takes either an "M" code or "red,green,blue" and returns the shared material of that colour,
// made on first use. The caller must not free or recolour it, since other specs may hold the same
// pointer.
br_material* GetSimpleMaterial(const char* text, int lighting_option) {
    while (*text == ' ' || *text == '\t') {
        text++;
    }
    br_colour colour;
    if (text[0] == 'M') {
        size_t length = std::strcspn(text, "\t ,/");
        int code = -1;
        // Needs two digits right after the "M": "M14" gives 14, while "M5" is too short and keeps
        // -1, which matches no entry.
        if (length >= 3 && text[1] >= '0' && text[1] <= '9' && text[2] >= '0' && text[2] <= '9') {
            code = (text[1] - '0') * 10 + (text[2] - '0');
        }
        const tSimple_material_code* found = nullptr;
        for (const auto& entry : gSimple_material_codes) {
            if (entry.code == code) {
                found = &entry;
            }
        }
        if (found == nullptr) {
            PDShowFatalErrorAndExit("Obsolete simple material");
        }
        colour = BR_COLOUR_RGB(found->red, found->green, found->blue);
    } else {
        int red = 0, green = 0, blue = 0;
        // Numbers missing from the text stay 0, so "10,20" gives 10 * 65536 + 20 * 256 = 660480.
        std::sscanf(text, "%d,%d,%d", &red, &green, &blue);
        colour = (br_colour)((uint32_t)red * 65536u + (uint32_t)green * 256u + (uint32_t)blue);
    }
    for (int i = 0; i < gSimple_material_count; i++) {
        // Only the colour is compared; the lighting option takes effect when the colour is first
        // made and is ignored here.
        if (gSimple_materials[i]->colour == colour) {
            return gSimple_materials[i];
        }
    }
    if (gSimple_material_count >= kSimple_material_cache_size) {
        FatalText("Too many simple materials (at most %d colours)", kSimple_material_cache_size);
    }
    br_material* material = BrMaterialAllocate("Simple");
    material->colour = colour;
    material->index_base = (br_uint8)FindNearestRenderPaletteColour(colour);
    material->index_range = 0;
    SetMaterialsLighting(&material, 1, lighting_option);
    BrMaterialAdd(material);
    gSimple_materials[gSimple_material_count++] = material;
    return material;
}

void ReadSimpleMaterialList(tFile_handle file, tNon_car_spec* spec) { ReadMaterials(file, spec); }

// Reads one spec in one of two layouts. A first number below 100 is itself the index, followed by
// a single box. From 100 on, the index and a shape list follow, and a material list comes at the
// end; above 100 keywords come after that. spec->body and spec->car_master_actor must be set
// before the call.
void LoadNonCarSpec(tFile_handle file, tNon_car_spec* spec) {
    tCollision_object* body = spec->body;
    spec->driver = 0;
    int version = ReadLineInt(file);
    br_vector3 joint_point, size;
    br_scalar angle, speed;
    if (version < 100) {
        spec->index = version;
        ReadLineVector(file, &body->centre_of_mass);
        ReadLineVector(file, &joint_point);
        br_bounds3 box;
        ReadLineVector(file, &box.min);
        ReadLineVector(file, &box.max);
        int extra = ReadLineInt(file);
        if (extra > kMax_old_extra_points) {
            char id[16];
            std::snprintf(id, sizeof(id), "%d", spec->index);
            FatalError(93, id);
        }
        // These points are read only to move past them in the file.
        for (int i = 0; i < extra; i++) {
            br_vector3 unused;
            ReadLineVector(file, &unused);
        }
        ReadLineTwoFloats(file, &spec->mass, &spec->jointed_mass);
        ReadLineVector(file, &size);
        angle = ReadLineFloat(file);
        speed = ReadLineFloat(file);
        tCollision_shape* shape = PRAXNewBoxShape(kMem_collision_shape);
        shape->box = box;
        shape->next = body->shapes;
        body->shapes = shape;
    } else {
        br_scalar id = ReadLineFloat(file);
        // The limit lies inside the 32-bit range, so the conversion is defined; a larger value or
        // a NaN gives index 0.
        spec->index = std::fabs(id) < 2.0e9f ? (int32_t)id : 0;
        ReadLineVector(file, &body->centre_of_mass);
        ReadLineVector(file, &joint_point);
        ReadBoundingShapes(&body->shapes, file);
        ReadLineTwoFloats(file, &spec->mass, &spec->jointed_mass);
        ReadLineVector(file, &size);
        angle = ReadLineFloat(file);
        speed = ReadLineFloat(file);
    }
    // Uses the angle after truncation to 16-bit units: 10 degrees become 1820 units and a cosine
    // of about 0.985. angle_squared below comes from the untruncated angle.
    spec->release_cos = std::cos((br_scalar)DegreesToTurnUnits(angle) * (2.0f * BR_PI) / 65536.0f);
    br_scalar radians = angle * 0.017444444f;
    spec->angle_squared = radians * radians;
    // The speed is divided by 6.9 and kept squared: 13.8 gives 2 and is stored as 4.
    br_scalar break_speed = speed / 6.9f;
    spec->break_speed_squared = break_speed * break_speed;
    br_scalar sx = size.v[0], sy = size.v[1], sz = size.v[2];
    // Inertia of a solid box for a mass of 1: the size (1, 2, 3) gives 13/12, 10/12 and 5/12.
    BrVector3Set(&spec->inertia_per_mass, (sy * sy + sz * sz) / 12.0f, (sx * sx + sz * sz) / 12.0f,
                 (sx * sx + sy * sy) / 12.0f);
    // An angle of 0 means no joint, and joint_point is then unused. A joint keyword read later
    // replaces the one made here.
    if (angle != 0.0f) {
        tPhysics_joint* joint = NewWorldJoint(spec, 1);
        joint->type = kJoint_ball;
        joint->body_point = joint_point;
        joint->entry_count = 1;
        joint->entries[0].kind = 10;
        joint->entries[0].limit = spec->break_speed_squared;
    }
    // The bounds depend on the shapes, so this comes after both layouts have added theirs;
    // rest_bounds then keeps a copy.
    PRAXCalcObjectBounds(body);
    body->actor = spec->car_master_actor;
    body->rest_bounds = body->bounds;
    if (version >= 100) {
        ReadMaterials(file, spec);
        // Equal to 1.4 in an "OBJECT_FRICTION" line. It must be set before the keywords are read
        // so that such a line can override it.
        body->object_friction_adjust = 0.4f;
        if (version > 100) {
            ReadKeywords(file, spec);
        }
    }
}
