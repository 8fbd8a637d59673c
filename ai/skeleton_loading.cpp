// The skeleton module's loaders: remap files, binary move files, form files
// and personality files with their move settings.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ped_files.h"
#include "ai/skeleton_internal.h"
#include "kit/kit_memory.h"
#include "kit/registry.h"
#include "physics/collision_pass.h"
#include "physics/prax.h"
#include "platform/actor_utilities.h"
#include "platform/byte_reader.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/trig.h"
#include "platform/vectors.h"

using namespace skeleton;

namespace {

// The position in this table is the axis code: code % 3 picks the component and a code of 3 or
// more negates it, so "-Y" is 4, component 1 negated. RemapBonerVector relies on this order.
const char* const kAxis_keywords[] = {"+X", "+Y", "+Z", "-X", "-Y", "-Z"};
const char* const kShape_keywords[] = {"BOX", "POLYHEDRON", "LINE", "POLYGON", "SPHERE", "NONE"};
// Runs parallel to kShape_keywords, so a new keyword needs a code at the same position. "NONE" is
// at position 5 but has code 8.
const int kShape_codes[] = {0, 1, 2, 3, 4, 8};
const char* const kJoint_keywords[] = {"NONE", "HINGE", "UNIVERSAL", "BALLNSOCKET", "QUICKHINGE", "PHANTOM", "FALSE"};
// Runs parallel to kJoint_keywords. ReadFormBone builds a joint for codes 1 to 7, so "PHANTOM" (8)
// and "FALSE" (9) give a bone a parent but no joint.
const int kJoint_codes[] = {0, 1, 2, 3, 4, 8, 9};
const char* const kLimit_keywords[] = {"PLANE", "UNIVERSAL"};
const char* const kGround_keywords[] = {"GROUND"};

// Must equal the code of "NONE" in kShape_codes. Bones without mass get it directly, since their
// block has no shape line.
enum { kShape_none = 8 };

// A text file of the content set read line by line; anything that does not
// fit is fatal error 143 saying what was expected.
struct tBoner_reader {
    // The reader does not own the handle: there is no destructor, and each loader closes the file
    // itself.
    tFile_handle file;

    // Being noreturn, it lets the checks below fall through to code that relies on the condition
    // having held.
    [[noreturn]] void Expected(const char* what) const { FatalError(143, what); }

    // The next data line, or "" at the end of the file.
    std::string Line() const {
        char line[kText_line_capacity];
        return GetNextTextLine(file, line) != nullptr ? line : "";
    }
    // Compares the whole line, so trailing text on a marker line is a mismatch, and so is the end
    // of the file.
    void Expect(const char* text) const {
        if (Line() != text) {
            Expected(text);
        }
    }
    // The first token of the next line, of at most 40 characters.
    void Name(char* out) const { TokenName(Line(), out); }
    void TokenName(const std::string& line, char* out) const {
        // With no separator in the line, find_first_of gives npos and substr keeps the whole line.
        // A line that starts with a separator gives an empty name.
        size_t end = line.find_first_of("\t ,/");
        std::string token = line.substr(0, end);
        if (token.size() > kBoner_name_size) {
            Expected("a name of at most 40 characters");
        }
        // Copies the terminator too, so out needs room for kBoner_name_size + 1 characters.
        std::memcpy(out, token.c_str(), token.size() + 1);
    }
    // N is deduced from the table, so the count passed on follows the table when a keyword is
    // added. The callers take a negative result as no match.
    template <size_t N>
    int Keyword(const char* const (&keywords)[N]) const {
        return ReadLineKeyword(file, keywords, (int)N);
    }
    int Axis() const {
        int code = Keyword(kAxis_keywords);
        if (code < 0) {
            Expected("+X, +Y, +Z, -X, -Y or -Z");
        }
        return code;
    }
    int Int() const { return ReadLineInt(file); }
    float Float() const { return ReadLineFloat(file); }
    br_vector3 Vector() const {
        br_vector3 v;
        ReadLineVector(file, &v);
        return v;
    }
    // Both ends are allowed: at_most itself passes. The callers size arrays and narrow to small
    // integer fields on the strength of this check.
    int Count(int at_most, const char* what) const {
        int n = Int();
        if (n < 0 || n > at_most) {
            Expected(what);
        }
        return n;
    }
};

// A value-initialised handle is what counts as a failed open; name serves only the error message.
tFile_handle MustOpen(tFile_handle file, const char* name) {
    if (file == tFile_handle{}) {
        FatalError(134, name);
    }
    return file;
}

// The comparison is case-sensitive and the first match wins. A null remap gives null, which
// RemapBonerVector treats as no change of axes.
const tBoner_remap_entry* FindRemapEntry(const tBoner_remap* remap, const char* bone) {
    for (int i = 0; remap != nullptr && i < remap->bone_count; i++) {
        if (std::strcmp(remap->entries[i].bone_name, bone) == 0) {
            return &remap->entries[i];
        }
    }
    return nullptr;
}

// ReadFormBone fills in the remap pointers bone by bone, so the parent's entry is found here once
// the parent's own block has been read. A root gives null.
const tBoner_remap_entry* ParentRemap(const tBoner_form* form, int bone) {
    int parent = form->bones[bone].parent;
    return parent >= 0 ? form->bones[parent].remap : nullptr;
}

br_vector3 Remapped(const br_vector3& v, const tBoner_remap_entry* entry) {
    br_vector3 out;
    RemapBonerVector(&out, &v, entry);
    return out;
}

// ---------------------------------------------------------------- moves

// Source rows (x, y, z) to the game's (x, z, -y), rows 1 and 2 exchanged
// and the new row 2 negated.
void ConvertSourceMatrix(br_matrix34* out, const float in[12]) {
    br_vector3 rows[4];
    for (int r = 0; r < 4; r++) {
        // A source row (1, 2, 3) becomes (1, 3, -2). This changes the axes each row is expressed
        // in; the reordering below changes the axes the rows stand for.
        rows[r] = {{in[3 * r], in[3 * r + 2], -in[3 * r + 1]}};
    }
    // Both halves are needed for a consistent change of basis. The source identity gives rows (1,
    // 0, 0), (0, 0, -1), (0, 1, 0); swapping the last two and negating the new row 2 gives the
    // identity again. Row 3 is the translation and keeps its place.
    const br_vector3 order[4] = {rows[0], rows[2], {{-rows[1].v[0], -rows[1].v[1], -rows[1].v[2]}}, rows[3]};
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 3; c++) {
            out->m[r][c] = order[r].v[c];
        }
    }
    BrMatrix34LPNormalise(out, out);
}

std::vector<uint8_t> ReadWholeBinary(tFile_handle file) {
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t n;
    // With an element size of 1 the result is a byte count, so a short last chunk appends just the
    // bytes read.
    while ((n = PackedFile_Read(chunk, 1, sizeof(chunk), file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

}  // namespace

// Each output component names its source component. With axes +X, +Z, -Y (codes 0, 2, 4) the
// vector (1, 2, 3) becomes (1, 3, -2).
void RemapBonerVector(br_vector3* out, const br_vector3* v, const tBoner_remap_entry* entry) {
    if (entry == nullptr) {
        *out = *v;
        return;
    }
    // Built in a temporary because out may be v itself, as in RemapModel; writing straight to out
    // would overwrite components still to be read.
    br_vector3 w;
    for (int i = 0; i < 3; i++) {
        int code = entry->axes[i];
        w.v[i] = code >= 3 ? -v->v[code % 3] : v->v[code % 3];
    }
    *out = w;
}

// Turns a move number from the files into a position in form->moves. The same position indexes a
// personality's move_settings. With duplicate numbers the first entry wins.
int FindBonerMoveIndex(const tBoner_form* form, int number) {
    for (int i = 0; i < form->move_count; i++) {
        if (form->moves[i].number == number) {
            return i;
        }
    }
    return -1;
}

// Reads the file twice: once to count bones, then again from the start to fill an array of that
// size. "NONE" yields null, which the remapping code takes as axes left alone.
tBoner_remap* LoadBonerRemap(const char* name) {
    if (std::strcmp(name, "NONE") == 0) {
        return nullptr;
    }
    tBoner_reader in{MustOpen(OpenPedRemapFile(name), name)};
    in.Expect("START OF BONES");
    int count = 0;
    for (std::string line = in.Line(); !line.empty(); line = in.Line()) {
        // The first line after the start marker counts as a bone unless it is the end marker;
        // after that each separator adds one. Name, "NEXT BONE", name, "END OF BONES" thus gives
        // 2.
        if (count == 0 ? line != "END OF BONES" : line == "NEXT BONE") {
            count++;
        }
    }
    if (count > kBoner_max_bones) {
        in.Expected("at most 32 bones");
    }
    PackedFile_Rewind(in.file);
    // Steps over "START OF BONES", already verified in the counting pass.
    in.Line();
    tBoner_remap* remap = AllocateArray<tBoner_remap>(1, kBoner_mem_type_remap);
    CopyName(remap->name, name);
    remap->bone_count = count;
    remap->entries = AllocateArray<tBoner_remap_entry>(count, kBoner_mem_type_remap);
    for (int b = 0; b < count; b++) {
        tBoner_remap_entry* entry = &remap->entries[b];
        in.Name(entry->bone_name);
        for (int& axis : entry->axes) {
            axis = in.Axis();
        }
        for (int& axis : entry->scale_axes) {
            axis = in.Axis();
        }
        // Consumes the separator or end marker after the block, so that the next name is read from
        // the right line.
        in.Line();
    }
    PackedFile_Close(in.file);
    EnterRemap(remap);
    return remap;
}

// Matches the source's bones to the form's by name, converts each frame's matrices, and keeps
// 8-bit angles for every matched bone but a full rotation and a step only for bone 0. The first
// frame's step and the travel direction are worked out once all frames are summed.
tBoner_move* LoadBonerMove(const char* file_name, tBoner_form* form, const char* loop_letters, const br_vector3* facing,
                           int move_flags) {
    tFile_handle file = MustOpen(OpenPedMoveData(file_name), file_name);
    // The whole file is held in memory so that the counts it declares can be checked against the
    // bytes that remain.
    std::vector<uint8_t> bytes = ReadWholeBinary(file);
    PackedFile_Close(file);
    tByte_reader in(bytes.data(), bytes.size());
    int32_t source_bones = in.S32();
    int32_t frame_count = in.S32();
    // 32767 is the largest count the int16_t frame_count field can hold.
    if (in.fault || source_bones < 0 || frame_count < 0 || frame_count > 32767) {
        FatalError(134, file_name);
    }
    // The form bone of each source bone, -1 for none.
    std::vector<int> match(source_bones, -1);
    for (int s = 0; s < source_bones; s++) {
        const uint8_t* text = in.Bytes(33);
        // The terminator must lie inside the 33-byte field, or the strcmp below would run on into
        // the following data.
        if (text == nullptr || std::memchr(text, 0, 33) == nullptr) {
            FatalError(134, file_name);
        }
        for (int b = 0; b < form->bone_count; b++) {
            // A source bone the form lacks keeps -1 in match; its matrices are still read below,
            // then dropped.
            if (std::strcmp((const char*)text, form->bones[b].name) == 0) {
                match[s] = b;
                break;
            }
        }
        int32_t skip = in.S32();
        // Widened to 64 bits before multiplying: a skip of 0x40000000 times 4 would wrap to 0 in
        // 32 bits and pass the test.
        if (in.fault || skip < 0 || (uint64_t)skip * 4 > in.Left()) {
            FatalError(134, file_name);
        }
        in.Skip((size_t)skip * 4);
    }
    // Each bone takes 12 floats, 48 bytes, per frame, so 30 frames of 20 bones need 28800 bytes.
    // This one test covers all the U32 reads in the frame loop. The product cannot overflow, as
    // frame_count is at most 32767.
    if ((uint64_t)frame_count * (uint64_t)source_bones * 48 > in.Left()) {
        FatalError(134, file_name);
    }
    tBoner_move* move = AllocateArray<tBoner_move>(1, kBoner_mem_type_sequence);
    CopyName(move->name, file_name);
    move->frame_count = (int16_t)frame_count;
    move->move_flags = move_flags;
    // Records how many bones each frame's angles array covers, three bytes apiece.
    move->angle_bones = form->bone_count;
    move->frames = AllocateArray<tBoner_frame>(frame_count, kMem_boner_type_frames);
    br_vector3 sum = {};
    br_vector3 last_root = {};
    for (int f = 0; f < frame_count; f++) {
        tBoner_frame* frame = &move->frames[f];
        // Sized by the form's bones, not the source's. Form bones without a source bone keep the
        // zero angles from Allocate.
        frame->angles = AllocateArray<uint8_t>((size_t)form->bone_count * 3, kBoner_mem_type_frame_2);
        for (int r = 0; r < 3; r++) {
            // Starts as the identity, which stays if no source bone matches the form's bone 0.
            frame->root_rotation[r][r] = 1.0f;
        }
        for (int s = 0; s < source_bones; s++) {
            float values[12];
            for (float& value : values) {
                uint32_t raw = in.U32();
                // Reinterprets the bits as a float; a plain assignment would convert the integer's
                // value instead.
                std::memcpy(&value, &raw, sizeof(value));
            }
            int b = match[s];
            if (b < 0) {
                // Skips only after all 12 values are consumed, so the reader stays aligned on the
                // next bone.
                continue;
            }
            br_matrix34 m;
            ConvertSourceMatrix(&m, values);
            if (b == 0) {
                for (int r = 0; r < 3; r++) {
                    for (int c = 0; c < 3; c++) {
                        frame->root_rotation[r][c] = m.m[r][c];
                    }
                }
                br_vector3 root = {{m.m[3][0], m.m[3][1], m.m[3][2]}};
                // Steps are differences between successive root positions, so frame 0 has none
                // yet; the loop after the frames supplies it.
                if (f > 0) {
                    BrVector3Sub(&frame->root_step, &root, &last_root);
                    BrVector3Accumulate(&sum, &frame->root_step);
                }
                last_root = root;
            }
            RotationAngles(&frame->angles[3 * b], &m);
        }
    }
    // Frame 0's step joins the last frame back to the first. With later steps of 2 and 3, a closed
    // axis gets -5, so a full cycle ends where it began; an open axis repeats frame 1's step, 2,
    // and the cycle travels 7.
    for (int axis = 0; axis < 3 && frame_count > 0; axis++) {
        br_scalar& first = move->frames[0].root_step.v[axis];
        if (std::strchr(loop_letters, "XYZ"[axis]) != nullptr) {
            first = -sum.v[axis];
            sum.v[axis] = 0.0f;
            // Bit 0 stands for X, bit 1 for Y and bit 2 for Z.
            move->closed_axes |= (uint8_t)(1 << axis);
        } else {
            first = frame_count > 1 ? move->frames[1].root_step.v[axis] : 0.0f;
            sum.v[axis] += first;
        }
    }
    bool given = facing != nullptr && IsVectorNonZero(facing);
    // A move closed in X counts as stationary even if the other axes still add up to a distance.
    if (!IsVectorNonZero(&sum) || (move->closed_axes & 1)) {
        move->stationary = 1;
        move->travel = {};
        move->facing = given ? *facing : br_vector3{{0.0f, 0.0f, 1.0f}};
    } else {
        move->travel = UnitOrX(sum);
        // A facing from the form file takes precedence; otherwise the move faces the way it
        // travels, or +Z when stationary.
        move->facing = given ? *facing : move->travel;
    }
    EnterMove(move);
    return move;
}

namespace {

// ---------------------------------------------------------------- forms

struct tMove_line {
    // The number other files use to refer to the move, not its position in the form.
    int number;
    // Whole milliseconds per frame.
    int period;
    char letters[kText_line_capacity];
    // Either a unit vector or zero, where zero means that none was given.
    br_vector3 facing;
    char file[kBoner_name_size + 1];
    int flags;
};

// Shape codes without a case here, including 8 and the -1 of an unknown keyword, leave the body
// with no shapes.
tCollision_object* NewBoneBody(int bone, br_scalar mass, int shape, uint8_t memory_class) {
    tCollision_object* body = AllocateArray<tCollision_object>(1, memory_class);
    body->identifier = (uint16_t)bone;
    body->mass = mass;
    body->surface_level = kNo_surface_level;
    switch (shape) {
    case kShape_box: body->shapes = PRAXNewBoxShape(kMem_collision_shape); break;
    case kShape_wire_frame: {
        body->shapes = PRAXNewWireFrameShape(2, 1, kMem_collision_shape);
        tCollision_shape_wire_frame* wire = (tCollision_shape_wire_frame*)body->shapes;
        // The single edge joins the shape's two points, 0 and 1.
        wire->edges[0].v[0] = 0;
        wire->edges[0].v[1] = 1;
        break;
    }
    case kShape_sphere: body->shapes = PRAXNewSphereShape(kMem_collision_shape); break;
    default: break;
    }
    return body;
}

void ReadJointEntries(const tBoner_reader& in, tPhysics_joint* joint, const tBoner_remap_entry* own,
                      const tBoner_remap_entry* parent) {
    // Set after a UNIVERSAL entry: the next slot is then derived from it and takes just one angle
    // from the file. The file's entry count must therefore include the derived slot.
    bool follows_universal = false;
    for (int e = 0; e < joint->entry_count; e++) {
        tPhysics_joint_entry* entry = &joint->entries[e];
        br_vector3 first, second;
        if (follows_universal) {
            const tPhysics_joint_entry& previous = joint->entries[e - 1];
            CrossOrPerpendicular(&first, &previous.axis, &previous.direction);
            first = UnitOrX(first);
            br_matrix34 turn;
            br_vector3 about = UnitOrX(previous.direction);
            // A br_angle splits a turn into 65536 steps, about 182 per degree: 90 degrees gives
            // 16380. Going through int32_t lets a negative angle wrap into the unsigned type;
            // converting a negative float directly would be undefined.
            BrMatrix34Rotate(&turn, (br_angle)(int32_t)(in.Float() * 182.0f), &about);
            BrMatrix34ApplyV(&second, &first, &turn);
            // Only the axes are set here. Kind and limit keep the zeros from the memset in
            // ReadFormBone.
            entry->axis = UnitOrX(first);
            entry->direction = UnitOrX(second);
            follows_universal = false;
            continue;
        }
        entry->kind = in.Keyword(kLimit_keywords);
        if (entry->kind < 0) {
            in.Expected("PLANE or UNIVERSAL");
        }
        // The first vector is in the bone's own axes and the second in its parent's, so each goes
        // through a different remap entry.
        first = UnitOrX(Remapped(in.Vector(), own));
        second = UnitOrX(Remapped(in.Vector(), parent));
        // The limit is kept as a cosine, and a fraction of a degree is cut off: 45.9 counts as 45.
        entry->limit = CosWholeDegrees((int)in.Float());
        if (entry->kind == kJoint_limit_angle) {
            // A plane limit carries the body's axis into the parent's frame.
            entry->direction = first;
            entry->axis = second;
        } else {
            entry->axis = first;
            entry->direction = second;
            follows_universal = true;
        }
    }
}

// The two axes across a hinge: its line crossed with the unit axes other
// than the one of its largest component.
void DeriveHingeAxes(tPhysics_joint* joint) {
    // The hinge line must already be in axis_3. For (0, 0, 1) the largest component is Z, so the
    // line is crossed with X and then Y, giving (0, 1, 0) and (-1, 0, 0). Leaving out the largest
    // keeps the products from vanishing for a line along an axis. The results are not normalised.
    const br_vector3& h = joint->axis_3;
    int largest = 0;
    for (int i = 1; i < 3; i++) {
        if (std::fabs(h.v[i]) > std::fabs(h.v[largest])) {
            largest = i;
        }
    }
    br_vector3* out[2] = {&joint->axis_1, &joint->axis_2};
    int k = 0;
    for (int i = 0; i < 3; i++) {
        if (i != largest) {
            br_vector3 unit = {};
            unit.v[i] = 1.0f;
            BrVector3Cross(out[k++], &h, &unit);
        }
    }
}

// Consumes exactly one bone block, including its closing marker. The lines present depend on the
// mass and the joint type, so the order of reads here is the file format.
void ReadFormBone(const tBoner_reader& in, tBoner_form* form, int b, br_scalar* total_mass) {
    tBoner_bone* bone = &form->bones[b];
    in.Name(bone->name);
    bone->remap = const_cast<tBoner_remap_entry*>(FindRemapEntry(form->remap, bone->name));
    // Zero would mean bone 0, so the zero-filled fields must be set to -1 to stand for no parent
    // and no child.
    bone->parent = -1;
    bone->first_child = -1;
    bone->shape = kShape_none;
    bone->mass = in.Float() * 0.001f;
    *total_mass += bone->mass;
    // A massless bone's block ends right after the mass: it has no parent, no joint, and null body
    // pointers in the boned sets.
    if (bone->mass != 0.0f) {
        int shape = in.Keyword(kShape_keywords);
        bone->shape = shape >= 0 ? kShape_codes[shape] : -1;
        int keyword = in.Keyword(kJoint_keywords);
        int joint_type = keyword >= 0 ? kJoint_codes[keyword] : -1;
        // "NONE" has no parent line. Any other keyword, even an unrecognised one, is followed by a
        // parent index.
        if (joint_type != 0) {
            int parent = in.Int();
            // -1 is accepted for a bone without a parent. The range check lets later code index
            // form->bones with the parent unchecked.
            if (parent < -1 || parent >= form->bone_count || parent == b) {
                in.Expected("a parent bone of the form other than the bone itself");
            }
            bone->parent = (int8_t)parent;
        }
        if (joint_type >= 1 && joint_type <= 7) {
            int n = in.Count(16, "a joint entry count of 0 to 16");
            bone->joint = PRAXNewJoint(n, kMem_physics_joint);
            // Clears the joint together with the entries that trail it; the derived universal
            // entries depend on these zeros.
            std::memset(bone->joint, 0, sizeof(tPhysics_joint) + n * sizeof(tPhysics_joint_entry));
            bone->joint->type = joint_type;
            bone->joint->entry_count = n;
            ReadJointEntries(in, bone->joint, bone->remap, ParentRemap(form, b));
            if (joint_type == kJoint_hinge || joint_type == kJoint_paired_hinge) {
                // One line from the file is stored twice, in the bone's axes and in the parent's.
                br_vector3 hinge = in.Vector();
                bone->joint->axis_3 = Remapped(hinge, bone->remap);
                bone->joint->parent_axis = Remapped(hinge, ParentRemap(form, b));
                DeriveHingeAxes(bone->joint);
            }
        }
        for (int s = 0; s < form->boned_set_count; s++) {
            // Every set gets a body of its own, so the sets can be simulated independently while
            // sharing the bone's description.
            form->boned_sets[s].bodies[b] = NewBoneBody(b, bone->mass, bone->shape, kBoner_mem_type_boned_coll_obj);
        }
    }
    std::string end = in.Line();
    if (end != "NEXT BONE" && end != "END OF BONES") {
        in.Expected("NEXT BONE");
    }
}

// Collects the lines first because their number is not known in advance; the caller allocates the
// table from the result. Each move takes six lines: number, frame rate, loop letters, facing, file
// name and flags.
std::vector<tMove_line> ReadFormMoves(const tBoner_reader& in) {
    in.Expect("START OF MOVES");
    std::vector<tMove_line> lines;
    for (;;) {
        std::string line = in.Line();
        if (line.empty()) {
            in.Expected("END OF MOVES");
        }
        if (line == "END OF MOVES") {
            return lines;
        }
        if (lines.size() == kBoner_max_moves) {
            in.Expected("at most 127 moves");
        }
        tMove_line entry = {};
        entry.number = std::atoi(line.c_str());
        int fps = in.Int();
        if (fps <= 0) {
            in.Expected("frames per second above 0");
        }
        // Integer division, so 30 frames per second gives 33. The test above also rules out
        // dividing by zero.
        entry.period = 1000 / fps;
        ReadLineString(in.file, entry.letters);
        br_vector3 facing = in.Vector();
        // Zero must stay zero: UnitOrX would turn it into (1, 0, 0), and LoadBonerMove would take
        // that for a facing given on purpose.
        entry.facing = IsVectorNonZero(&facing) ? UnitOrX(facing) : facing;
        in.Name(entry.file);
        entry.flags = in.Int();
        lines.push_back(entry);
    }
}

}  // namespace

// Counts the bones in a first pass, rewinds, and then reads them into arrays of the right size.
// The body sets must exist before ReadFormBone puts bodies in them, and the bones before the
// moves, which are matched to them by name.
tBoner_form* LoadBonerForm(const char* name) {
    tBoner_reader in{MustOpen(OpenPedFormFile(name), name)};
    int counts[4];
    for (int& count : counts) {
        count = in.Count(kBoner_max_sets, "a count of 0 to 127");
    }
    char remap_name[kBoner_name_size + 1];
    in.Name(remap_name);
    tBoner_remap* remap = GetBonerRemap(remap_name);
    int bones = 0;
    for (;;) {
        std::string line = in.Line();
        if (line.empty()) {
            in.Expected("END OF BONES");
        }
        if (line == "NEXT BONE") {
            // Separators stand between bones and the end marker closes the last one: two "NEXT
            // BONE" lines and the end marker make 3.
            bones++;
        } else if (line == "END OF BONES") {
            bones++;
            break;
        }
    }
    if (bones > kBoner_max_bones) {
        in.Expected("at most 32 bones");
    }
    PackedFile_Rewind(in.file);
    // Skips the four counts and the remap name, which were read before the rewind.
    for (int i = 0; i < 5; i++) {
        in.Line();
    }
    in.Expect("START OF BONES");

    tBoner_form* form = AllocateArray<tBoner_form>(1, kBoner_mem_type_form);
    CopyName(form->name, name);
    form->simple_body_count = (uint8_t)counts[0];
    form->boned_set_count = (uint8_t)counts[1];
    form->actor_set_count = (uint8_t)counts[2];
    form->stored_pose_count = (uint8_t)counts[3];
    form->bone_count = (uint8_t)bones;
    form->remap = remap;
    form->bones = AllocateArray<tBoner_bone>(bones, kBoner_mem_type_bone_info);
    form->boned_sets = AllocateArray<tBoner_body_set>(form->boned_set_count, kBoner_mem_type_boned_phys);
    for (int s = 0; s < form->boned_set_count; s++) {
        form->boned_sets[s].bodies = AllocateArray<tCollision_object*>(bones, kBoner_mem_type_boned_coll);
    }
    br_scalar total_mass = 0.0f;
    for (int b = 0; b < bones; b++) {
        ReadFormBone(in, form, b, &total_mass);
    }
    // Goes backwards so that the lowest-numbered child is written last: if bones 3 and 5 share a
    // parent, 5 is stored first and then replaced by 3. Bone 0 is left out as the root.
    for (int b = bones - 1; b > 0; b--) {
        int parent = form->bones[b].parent;
        if (parent >= 0) {
            form->bones[parent].first_child = b;
        }
    }
    form->simple_bodies = AllocateArray<tBoner_simple_body>(form->simple_body_count, kBoner_mem_type_simple_phys);
    for (int s = 0; s < form->simple_body_count; s++) {
        // A simple body stands for the whole figure: one box with the mass of all bones together.
        form->simple_bodies[s].body = NewBoneBody(0, total_mass, kShape_box, kBoner_mem_type_simple_coll_obj);
    }
    form->actor_sets = AllocateArray<tBoner_actor_set>(form->actor_set_count, kBoner_mem_type_actor_sets);
    for (int s = 0; s < form->actor_set_count; s++) {
        form->actor_sets[s].actors = AllocateArray<br_actor*>(bones, kBoner_mem_type_actor_ptrs);
        for (int b = 0; b < bones; b++) {
            br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
            if (actor == nullptr) {
                FatalError(135);
            }
            actor->render_style = BR_RSTYLE_FACES;
            form->actor_sets[s].actors[b] = actor;
        }
    }
    std::vector<tMove_line> moves = ReadFormMoves(in);
    // Runs while the file is still open, just past the end of the moves. The form's move table is
    // not filled in yet at this point.
    if (gBoner_callbacks.form_extra != nullptr) {
        gBoner_callbacks.form_extra(form, in.file);
    }
    PackedFile_Close(in.file);
    form->move_count = (uint8_t)moves.size();
    form->moves = AllocateArray<tBoner_move_entry>(moves.size(), kBoner_mem_type_moves);
    for (size_t i = 0; i < moves.size(); i++) {
        const tMove_line& line = moves[i];
        tBoner_move* move = GetBonerMove(line.file, form, line.letters, &line.facing, line.flags);
        // LoadBonerMove knows nothing of the frame rate, so the period is set here.
        move->frame_period = line.period;
        move->move_flags = line.flags;
        // The order of this table is fixed from here on, since each personality keeps its move
        // settings by the same positions.
        form->moves[i] = {line.number, move};
    }
    form->stored_poses = AllocateArray<br_matrix34*>(form->stored_pose_count, kBoner_mem_type_stored_ptrs);
    for (int p = 0; p < form->stored_pose_count; p++) {
        form->stored_poses[p] = AllocateArray<br_matrix34>(bones, kBoner_mem_type_stored);
    }
    EnterForm(form);
    return form;
}

namespace {

// ---------------------------------------------------------------- personalities

void RemapModel(br_model* model, const tBoner_remap_entry* entry) {
    for (int v = 0; v < model->nvertices; v++) {
        // Changes the model's own vertices, so a second call on the same model would turn them
        // again.
        RemapBonerVector(&model->vertices[v].p, &model->vertices[v].p, entry);
    }
    BrModelUpdate(model, BR_MODU_ALL);
}

// "ARM.DAT" gives "ARM". A null name gives an empty string, and a name without a dot comes back
// whole.
std::string BeforeDot(const char* name) {
    std::string text = name != nullptr ? name : "";
    return text.substr(0, text.find('.'));
}

// The alternate-material copy of a model.
br_model* MakeAlternate(br_model* model) {
    std::string name = BeforeDot(model->identifier) + "1.DAT";
    br_model* copy = BrModelAllocate(name.c_str(), model->nvertices, model->nfaces);
    if (copy == nullptr) {
        FatalError(135);
    }
    // The vertices are copied as they stand, so ReadPart remaps the model before calling this. The
    // copied faces still point to the original materials.
    std::memcpy(copy->vertices, model->vertices, sizeof(br_vertex) * model->nvertices);
    std::memcpy(copy->faces, model->faces, sizeof(br_face) * model->nfaces);
    // Only the material of the first face is given an alternate; faces with another material keep
    // theirs.
    br_material* material = model->nfaces > 0 ? model->faces[0].material : nullptr;
    if (material != nullptr) {
        std::string alternate_name = BeforeDot(material->identifier) + "1.MAT";
        br_material* alternate = BrMaterialFind(alternate_name.c_str());
        // An alternate already registered under that name is reused. When the clone slots are used
        // up, the copy simply keeps the original material.
        if (alternate == nullptr && gBoner_clone_count < kBoner_clone_slots) {
            alternate = CloneMaterial(material, 0);  // registered
            if (alternate != nullptr) {
                alternate->identifier = BrResStrDup(alternate, alternate_name.c_str());
                BrMaterialUpdate(alternate, BR_MATU_ALL);
                gBoner_clones[gBoner_clone_count++] = alternate;
            }
        }
        for (int f = 0; alternate != nullptr && f < copy->nfaces; f++) {
            if (copy->faces[f].material == material) {
                copy->faces[f].material = alternate;
            }
        }
    }
    // Set before the model is added and updated, so that both calls see the flag.
    copy->flags |= BR_MODF_UPDATEABLE;
    BrModelAdd(copy);
    BrModelUpdate(copy, BR_MODU_ALL);
    model->flags |= BR_MODF_UPDATEABLE;
    BrModelUpdate(model, BR_MODU_ALL);
    return copy;
}

void ReadPart(const tBoner_reader& in, tBoner_personality* personality) {
    tBoner_form* form = personality->form;
    char bone_name[kBoner_name_size + 1];
    in.Name(bone_name);
    int b = 0;
    // Blocks are matched by name, so they may come in a different order from the form's bones.
    while (b < form->bone_count && std::strcmp(form->bones[b].name, bone_name) != 0) {
        b++;
    }
    std::string models = in.Line();
    if (b == form->bone_count) {
        // Such a block has just these two lines, so returning here leaves the reader at the next
        // one.
        if (models == "NULL") {
            return;  // a bone the form lacks: nothing to keep
        }
        FatalError(138, bone_name);
    }
    tBoner_part* part = &personality->parts[b];
    const tBoner_bone& bone = form->bones[b];
    std::vector<std::string> names;
    // Splits at commas and trims blanks: "A.DAT, NULL" gives two names. An empty line still gives
    // one empty name, treated below like "NULL".
    for (size_t at = 0; at <= models.size();) {
        size_t end = models.find(',', at);
        std::string name = models.substr(at, end == std::string::npos ? std::string::npos : end - at);
        name.erase(0, name.find_first_not_of(" \t"));
        // For an all-blank name find_last_not_of gives npos, and adding 1 wraps to 0, so the erase
        // leaves the string empty.
        name.erase(name.find_last_not_of(" \t") + 1);
        names.push_back(name);
        if (end == std::string::npos) {
            break;
        }
        at = end + 1;
    }
    if (names.size() > 4) {
        in.Expected("at most four models");
    }
    bool alternates = true;
    for (size_t s = 0; s < names.size(); s++) {
        if (names[s] == "NULL" || names[s].empty()) {
            // A gap ends the alternates for the rest of the line. "A, NULL, C" fills slots 0 and 1
            // from A and slot 4 from C, leaving slot 5 null.
            alternates = false;
            continue;
        }
        br_model* model = BrModelFind(names[s].c_str());
        if (model == nullptr) {
            FatalError(137, names[s].c_str());
        }
        RemapModel(model, bone.remap);
        // Even slots hold the named models and odd slots their alternates, so four names fill up
        // to eight slots.
        part->models[2 * s] = model;
        if (alternates) {
            part->models[2 * s + 1] = MakeAlternate(model);
        }
    }
    // The two joint points are in the file only for bones with a parent, each in the axes of the
    // bone it belongs to.
    if (bone.parent >= 0) {
        part->own_joint_point = Remapped(in.Vector(), bone.remap);
        part->parent_joint_point = Remapped(in.Vector(), form->bones[bone.parent].remap);
    }
    if (bone.joint != nullptr) {
        // The form's joint is a template shared by its personalities; the copy is needed because
        // the joint points belong to this one.
        part->joint = PRAXCopyJoint(bone.joint, kMem_physics_joint);
        part->joint->body_point = part->own_joint_point;
        part->joint->parent_point = part->parent_joint_point;
    }
}

// Move lines until "END OF MOVES" (or the end of the file, when allowed).
void ReadMoveSettings(const tBoner_reader& in, tBoner_personality* personality, bool end_allowed) {
    for (;;) {
        std::string line = in.Line();
        if (line == "END OF MOVES" || (line.empty() && end_allowed)) {
            return;
        }
        if (line.empty()) {
            in.Expected("END OF MOVES");
        }
        int number = std::atoi(line.c_str());
        int index = FindBonerMoveIndex(personality->form, number);
        if (index < 0) {
            char text[kText_line_capacity];
            std::snprintf(text, sizeof(text), "%s/%d", personality->name, number);
            FatalError(144, (const char*)text);
        }
        tBoner_move_setting* setting = &personality->move_settings[index];
        setting->speed = in.Float();
        // Anything but "GROUND" on this line gives -1.
        setting->ground = in.Keyword(kGround_keywords) == 0 ? 0 : -1;
        setting->clearance = in.Float();
    }
}

}  // namespace

// The form comes first because its bone and move counts size the arrays here. Settings then build
// up in layers: defaults, the named moves list, and the personality's own lines.
tBoner_personality* LoadBonerPersonality(const char* name) {
    tBoner_reader in{MustOpen(OpenPedPersonalityFile(name), name)};
    char form_name[kBoner_name_size + 1], moves_name[kBoner_name_size + 1];
    in.Name(form_name);
    tBoner_form* form = GetBonerForm(form_name);
    if (form == nullptr) {
        FatalError(136, (const char*)form_name);
    }
    in.Name(moves_name);
    // Done before the parts are read, because ReadPart looks models up by name and a missing one
    // is fatal.
    LoadPedPersonalityFolder(name);
    in.Expect("START OF BONES");
    tBoner_personality* personality = AllocateArray<tBoner_personality>(1, kBoner_mem_type_person);
    CopyName(personality->name, name);
    personality->form = form;
    personality->parts = AllocateArray<tBoner_part>(form->bone_count, kBoner_mem_type_person_parts);
    personality->move_settings = AllocateArray<tBoner_move_setting>(form->move_count, kBoner_mem_type_person_moves);
    for (int b = 0; b < form->bone_count; b++) {
        ReadPart(in, personality);
    }
    in.Expect("END OF BONES");
    in.Expect("START OF MOVES");
    for (int m = 0; m < form->move_count; m++) {
        // Defaults for moves that neither list names; they must be in place before
        // ReadMoveSettings overwrites some of them.
        personality->move_settings[m] = {-1, 0.0f, 1.0f};
    }
    {
        tBoner_reader list{MustOpen(OpenPedMovesList(moves_name), moves_name)};
        list.Expect("START OF MOVES");
        ReadMoveSettings(list, personality, false);
        PackedFile_Close(list.file);
    }
    // Read after the moves list so that the personality's own lines win.
    ReadMoveSettings(in, personality, true);
    const tBoner_remap_entry* root = form->bone_count > 0 ? form->bones[0].remap : nullptr;
    // The two vectors are opposite corners of the box. They are sorted only after remapping, since
    // a negated axis swaps which is the smaller: y values 0 and 2 become 0 and -2.
    br_vector3 a = Remapped(in.Vector(), root);
    br_vector3 b = Remapped(in.Vector(), root);
    personality->centre = Remapped(in.Vector(), root);
    for (int i = 0; i < 3; i++) {
        personality->box_min.v[i] = std::fmin(a.v[i], b.v[i]);
        personality->box_max.v[i] = std::fmax(a.v[i], b.v[i]);
        // The largest absolute coordinate of either corner, not the distance to one: corners (-1,
        // 0, -2) and (1, 3, 2) give 3. It builds on the zero from Allocate.
        personality->radius = std::fmax(personality->radius, std::fmax(std::fabs(a.v[i]), std::fabs(b.v[i])));
    }
    // Every simple body carries the form's total mass, so the first will do. Without any, the mass
    // stays 0.
    if (form->simple_body_count > 0) {
        personality->mass = form->simple_bodies[0].body->mass;
    }
    // Called with the file still open after the centre line, so extra data can follow there.
    if (gBoner_callbacks.personality_extra != nullptr) {
        gBoner_callbacks.personality_extra(personality, in.file);
    }
    PackedFile_Close(in.file);
    ClosePedPersonalityArchive();
    EnterPersonality(personality);
    return personality;
}
