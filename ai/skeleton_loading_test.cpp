// The skeleton loaders over a small content set: what each file gives, the
// edge cases of the formats, every fatal error and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "ai/skeleton_test_support.h"
#include "kit/kit_memory.h"
#include "physics/collision_pass.h"
#include "platform/memory.h"
#include "platform/platform_test_support.h"

namespace {

// Loads a small figure (form, remap, moves, models, personality) from content files and compares
// the loaded records, or the text of the fatal error, with known values. The tests share the
// BipedTest fixture: each one rewrites the files it cares about, asks for a form, personality or
// remap by name, then checks the result. Loaded records stay in global tables and are found again
// by name, so loops over several cases call DisposeBoner between them to make the next case read
// its files afresh. Binary move files are pieced together from Bytes, Name and the vector
// operator+, while FillTable stands in for tables with no room left.
int CurrentMoveAngleBones(const tBoner_actor* actor) {
    return actor->personality->form->moves[actor->move].move->angle_bones;
}

// Compares each component by absolute difference, so a mismatch reports the component that failed.
void ExpectVector(const br_vector3& v, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(v.v[0], x, tolerance);
    EXPECT_NEAR(v.v[1], y, tolerance);
    EXPECT_NEAR(v.v[2], z, tolerance);
}

class SkeletonLoadingTest : public BipedTest {};

TEST_F(SkeletonLoadingTest, TheFormReadsItsBonesJointsBodiesAndMoves) {
    tBoner_form* form = GetBonerForm("BIPED");
    ASSERT_NE(form, nullptr);
    // The second request must return the same record rather than load the file again.
    EXPECT_EQ(GetBonerForm("BIPED"), form);
    EXPECT_EQ(form->bone_count, 3);
    EXPECT_EQ(form->simple_body_count, 1);
    EXPECT_EQ(form->boned_set_count, 2);
    EXPECT_EQ(form->actor_set_count, 2);
    EXPECT_EQ(form->stored_pose_count, 2);
    ASSERT_NE(form->remap, nullptr);
    EXPECT_EQ(form->remap->bone_count, 3);
    // The leg's own x axis runs against the model's, which is why the knee's hinge line below
    // comes out as (-1, 0, 0).
    EXPECT_EQ(form->remap->entries[2].axes[0], kAxis_minus_x);
    EXPECT_EQ(form->remap->entries[2].scale_axes[2], kAxis_plus_y);
    // The body is the root, marked by -1, and the head and leg both hang from it.
    const int parents[3] = {-1, 0, 0};
    // The three masses add up to 55, the mass expected of the single simple body further down.
    const float masses[3] = {40.0f, 5.0f, 10.0f};
    const int shapes[3] = {kShape_box, kShape_sphere, kShape_wire_frame};
    for (int b = 0; b < 3; b++) {
        SCOPED_TRACE(b);
        EXPECT_EQ(form->bones[b].parent, parents[b]);
        EXPECT_EQ(form->bones[b].remap, &form->remap->entries[b]);
        // Both boned sets need bodies of their own with equal values. The pointer is asserted
        // before the mass and shape are read through it.
        for (int s = 0; s < 2; s++) {
            ASSERT_NE(form->boned_sets[s].bodies[b], nullptr);
            EXPECT_FLOAT_EQ(form->boned_sets[s].bodies[b]->mass, masses[b]);
            EXPECT_EQ(form->boned_sets[s].bodies[b]->shapes->type, shapes[b]);
        }
        EXPECT_EQ(form->actor_sets[0].actors[b]->render_style, BR_RSTYLE_FACES);
    }
    EXPECT_FLOAT_EQ(form->simple_bodies[0].body->mass, 55.0f);
    EXPECT_EQ(form->simple_bodies[0].body->shapes->type, kShape_box);
    // A joint ties a bone to its parent, so the root has none.
    EXPECT_EQ(form->bones[0].joint, nullptr);

    // The neck: a universal entry and its follow-on, 30 degrees on.
    const tPhysics_joint* neck = form->bones[1].joint;
    ASSERT_NE(neck, nullptr);
    EXPECT_EQ(neck->type, kJoint_four_rows);
    ASSERT_EQ(neck->entry_count, 2);
    EXPECT_EQ(neck->entries[0].kind, kJoint_limit_hinge);
    // The limit is held as a cosine: 45 degrees gives about 0.7071.
    EXPECT_NEAR(neck->entries[0].limit, std::cos(45.0 * M_PI / 180.0), 1e-5);
    ExpectVector(neck->entries[1].axis, 0, -1, 0);
    EXPECT_NEAR(BrVector3Length(&neck->entries[1].direction), 1.0f, 1e-5f);
    EXPECT_NEAR(neck->entries[1].direction.v[2], 0.0f, 1e-5f);
    // With the axis at (0, -1, 0) and a unit direction whose z is 0, a dot product of cos 30,
    // about 0.866, puts the direction's y at -0.866 and its x at 0.5 either way. The tolerance is
    // wider here than for the other values.
    EXPECT_NEAR(BrVector3Dot(&neck->entries[1].axis, &neck->entries[1].direction), std::cos(30.0 * M_PI / 180.0), 1e-3);

    // The knee: a plane limit cut to whole degrees, its hinge line in the
    // bone's axes (x reversed) and the two axes across it.
    const tPhysics_joint* knee = form->bones[2].joint;
    ASSERT_NE(knee, nullptr);
    EXPECT_EQ(knee->type, kJoint_hinge);
    EXPECT_EQ(knee->entries[0].kind, kJoint_limit_angle);
    EXPECT_NEAR(knee->entries[0].limit, 0.5f, 1e-5f);
    ExpectVector(knee->entries[0].direction, 0, 1, 0);
    ExpectVector(knee->entries[0].axis, 0, 0, 1);
    ExpectVector(knee->axis_3, -1, 0, 0);
    ExpectVector(knee->parent_axis, 1, 0, 0);
    ExpectVector(knee->axis_1, 0, 0, -1);
    // The three axes are square to each other: axis_2 crossed with axis_1 gives (-1, 0, 0), which
    // is axis_3.
    ExpectVector(knee->axis_2, 0, 1, 0);

    // Asserted rather than expected, because the loop below indexes three moves.
    ASSERT_EQ(form->move_count, 3);
    const struct {
        // The period is 1000 divided by the file's frames per second, so 10 frames per second
        // gives 100.
        int number, period, flags, stationary;
        float travel_z, facing_z, first_step_z;
    } moves[] = {
        {0, 100, 0, 1, 0, 1, 0},      // one frame: no step, facing (0, 0, 1)
        {30, 100, 0, 0, 1, 1, 0.1f},  // first step copies the second
        {40, 50, 1, 1, 0, 1, -0.2f},  // X (and Z) close the loop: stationary
    };
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(moves[i].number);
        const tBoner_move* move = form->moves[i].move;
        EXPECT_EQ(form->moves[i].number, moves[i].number);
        EXPECT_EQ(move->frame_period, moves[i].period);
        EXPECT_EQ(move->move_flags, moves[i].flags);
        EXPECT_EQ(move->stationary, moves[i].stationary);
        EXPECT_NEAR(move->travel.v[2], moves[i].travel_z, 1e-5f);
        EXPECT_NEAR(move->facing.v[2], moves[i].facing_z, 1e-5f);
        EXPECT_NEAR(move->frames[0].root_step.v[2], moves[i].first_step_z, 1e-5f);
    }
    // One bit for each axis that closes the loop: 1 for X and 4 for Z make 5.
    EXPECT_EQ(form->moves[2].move->closed_axes, 5);
    EXPECT_NEAR(form->moves[1].move->frames[2].root_step.v[2], 0.1f, 1e-5f);
}

TEST_F(SkeletonLoadingTest, ThePersonalityReadsModelsJointPointsMoveSettingsAndItsBox) {
    tBoner_personality* bob = GetBonerPersonality("BOB");
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(GetBonerPersonality("BOB"), bob);
    EXPECT_EQ(bob->form, GetBonerForm("BIPED"));
    // Slots 0 and 2 hold the models the file names. Slots 1 and 3 hold their alternates, named by
    // putting a 1 before the extension, so HEAD2.DAT gives HEAD21.DAT.
    EXPECT_EQ(bob->parts[1].models[0], BrModelFind("HEAD.DAT"));
    EXPECT_EQ(bob->parts[1].models[2], BrModelFind("HEAD2.DAT"));
    ASSERT_NE(bob->parts[1].models[1], nullptr);
    EXPECT_STREQ(bob->parts[1].models[1]->identifier, "HEAD1.DAT");
    EXPECT_STREQ(bob->parts[1].models[3]->identifier, "HEAD21.DAT");
    br_material* alternate = bob->parts[1].models[1]->faces[0].material;
    ASSERT_NE(alternate, nullptr);
    EXPECT_STREQ(alternate->identifier, "SKIN1.MAT");
    // The torso and head use the same material, so their alternates must share one clone. A clone
    // for each model would raise the count above 1.
    EXPECT_EQ(bob->parts[0].models[1]->faces[0].material, alternate);  // cloned once
    EXPECT_EQ(gBoner_clone_count, 1);
    EXPECT_NE(bob->parts[1].models[1]->flags & BR_MODF_UPDATEABLE, 0);
    ExpectVector(bob->parts[2].own_joint_point, 0, 0.25f, 0);
    ExpectVector(bob->parts[2].parent_joint_point, 0, -0.3f, 0);
    ASSERT_NE(bob->parts[2].joint, nullptr);
    // The personality keeps its own copy of the joint, since the joint points belong to its models
    // and ScaleAllBoners writes to them. Writing through the form's joint would change every
    // personality of that form.
    EXPECT_NE(bob->parts[2].joint, bob->form->bones[2].joint);
    // The copy already carries the part's own joint point.
    ExpectVector(bob->parts[2].joint->body_point, 0, 0.25f, 0);
    EXPECT_EQ(bob->parts[0].joint, nullptr);
    const struct {
        int index, ground;
        float speed, clearance;
    } settings[] = {{0, -1, 1.0f, 0.0f}, {1, -1, 1.5f, 0.25f}, {2, 0, 2.0f, 0.5f}};
    for (const auto& s : settings) {
        SCOPED_TRACE(s.index);
        EXPECT_EQ(bob->move_settings[s.index].ground, s.ground);
        EXPECT_FLOAT_EQ(bob->move_settings[s.index].speed, s.speed);
        EXPECT_FLOAT_EQ(bob->move_settings[s.index].clearance, s.clearance);
    }
    ExpectVector(bob->box_min, -0.3f, -0.6f, -0.2f);
    ExpectVector(bob->box_max, 0.3f, 0.6f, 0.2f);
    // The radius equals the largest half side of the box. The half diagonal would be the root of
    // 0.09 + 0.36 + 0.04, which is 0.7.
    EXPECT_FLOAT_EQ(bob->radius, 0.6f);
    EXPECT_FLOAT_EQ(bob->mass, 55.0f);
}

TEST_F(SkeletonLoadingTest, EdgeCasesOfTheFormats) {
    // An empty list is still a remap, with no bones. The name NONE, by contrast, gives a null
    // pointer and no error.
    WritePed("REMAPS/EMPTY", "START OF BONES\nEND OF BONES\n");
    tBoner_remap* empty = GetBonerRemap("EMPTY");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->bone_count, 0);
    EXPECT_EQ(GetBonerRemap("NONE"), nullptr);

    // A bone of the move file that the form lacks is read past.
    WriteMove("TAILED.MOV", {"TAIL", "BODY", "LEG"},
              {{{{0, 1, 0}}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {16384, 0, 0, 0}}},
               {{{0, 1, 0}}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 8192, 0, 0}}}});
    // Another form sharing the walk: the move is shared, its period the last form's.
    WritePed("FORMS/OTHER.TXT",
             "0\n0\n0\n0\nNONE\nSTART OF BONES\nBODY\n0\nNEXT BONE\nLEG\n0\nEND OF BONES\n"
             "START OF MOVES\n30\n25\nZ\n0, 0, 0\nWALK.MOV\n0\n31\n5\n-\n0, 0, 0\nTAILED.MOV\n0\n"
             "END OF MOVES\n");
    // The order matters: BIPED loads the walk first with a period of 100, then OTHER finds the
    // same move and writes its own period over it.
    tBoner_form* biped = GetBonerForm("BIPED");
    tBoner_form* other = GetBonerForm("OTHER");
    EXPECT_EQ(other->remap, nullptr);
    EXPECT_EQ(other->moves[0].move, biped->moves[1].move);
    // OTHER asks for 25 frames per second, and 1000 / 25 is 40. BIPED sees the change because both
    // forms point to one record.
    EXPECT_EQ(biped->moves[1].move->frame_period, 40);
    const tBoner_move* tailed = other->moves[1].move;
    EXPECT_EQ(tailed->frame_count, 2);
    // The file names three bones but OTHER has only two of them, so angles are kept for two.
    EXPECT_EQ(tailed->angle_bones, 2);
    // Angles lie three to a bone in the form's order, so LEG, third in the file, starts at index
    // 3. The file's 16-bit angle loses its low byte: 16384 >> 8 is 64, and 64 of 256 steps is 90
    // degrees.
    EXPECT_EQ(tailed->frames[0].angles[3 * 1 + 0], 64);  // LEG: a quarter turn about x
    // 8192 >> 8 is 32, an eighth of a turn about y in the second frame.
    EXPECT_EQ(tailed->frames[1].angles[3 * 1 + 1], 32);
}

// A move is stored for the form that loads it first. OTHER has BODY and LEG, so the shared record
// holds two bones, and BIPED with its three bones must pose from it without reading past the end.
TEST_F(SkeletonLoadingTest, AMoveLoadedForFewerBonesPosesTheOthersAtAngleZero) {
    WriteMove("TAILED.MOV", {"BODY", "LEG"},
              {{{{0, 1, 0}}, {{0, 0, 0, 0}, {16384, 0, 0, 0}}}, {{{0, 1, 0}}, {{0, 0, 0, 0}, {8192, 0, 0, 0}}}});
    WritePed("FORMS/OTHER.TXT",
             "0\n0\n0\n0\nNONE\nSTART OF BONES\nBODY\n0\nNEXT BONE\nLEG\n0\nEND OF BONES\n"
             "START OF MOVES\n31\n5\n-\n0, 0, 0\nTAILED.MOV\n0\nEND OF MOVES\n");
    std::string form = BipedForm("");
    // A replacement of length 0 inserts the new move in front of the closing line.
    form.replace(form.find("END OF MOVES"), 0, "31\n10\n-\n0, 0, 0\nTAILED.MOV\n0\n");
    WritePed("FORMS/BIPED.TXT", form);
    // An empty list of move settings keeps the personality's file from depending on the changed
    // form.
    WritePed("MOVES/BIPED.TXT", "START OF MOVES\nEND OF MOVES\n");
    // OTHER must come before BOB. Were BIPED loaded first, the move would hold three bones and the
    // test would prove nothing.
    GetBonerForm("OTHER");
    br_matrix34 start;
    BrMatrix34Identity(&start);
    tBoner_actor* actor = CreateBonedActor("BOB", &start);
    ASSERT_EQ(actor->personality->form->bone_count, 3);
    MakeBonedActorBoned(actor, 0);
    ASSERT_EQ(AnimateBonedActor(actor, 31, 100, 0, 0, 0), 0);
    // Still two, although the actor's form has three bones.
    EXPECT_EQ(CurrentMoveAngleBones(actor), 2);
    // LEG is bone 2 here: past the move's two bones, it stands unturned.
    const br_matrix34* leg = GetBonedActorBoneMatrix(actor, 2);
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            EXPECT_NEAR(leg->m[r][c], r == c ? 1.0f : 0.0f, 1e-6f);
        }
    }
    // HEAD (bone 1) takes the move's second bone's angles.
    EXPECT_NEAR(GetBonedActorBoneMatrix(actor, 1)->m[1][1], 0.0f, 1e-5f);
    FreeBonedActor(actor);
}

TEST_F(SkeletonLoadingTest, TheFiftyFirstAlternateKeepsTheModelsMaterial) {
    // Raising the count alone makes the loader believe that every clone slot is taken.
    gBoner_clone_count = kBoner_clone_slots;
    tBoner_personality* bob = GetBonerPersonality("BOB");
    // The alternate model is still made, but its faces keep the material they had, and no clone is
    // registered.
    EXPECT_EQ(bob->parts[1].models[1]->faces[0].material, BrMaterialFind("SKIN.MAT"));
    EXPECT_EQ(BrMaterialFind("SKIN1.MAT"), nullptr);
    // No slot was really filled, so the raised count must not outlast the test.
    gBoner_clone_count = 0;
}

TEST_F(SkeletonLoadingTest, AnEntryForABoneTheFormLacksIsSkipped) {
    // WING is not a bone of BIPED, but with NULL for its model the entry is passed over, and it
    // carries no joint points. The same bone with a real model is fatal, as the unknown bone case
    // further down shows.
    WritePed("PEEPS/ODD/ODD.TXT",
             "BIPED\nBIPED\nSTART OF BONES\nBODY\nTORSO.DAT\nWING\nNULL\n"
             "HEAD\nHEAD.DAT\n0, 0.1, 0\n0, 0.3, 0\nEND OF BONES\nSTART OF MOVES\nEND OF MOVES\n"
             "-1, -1, -1\n1, 1, 1\n0, 0, 0\n");
    tBoner_personality* odd = GetBonerPersonality("ODD");
    EXPECT_EQ(odd->parts[1].models[0], BrModelFind("HEAD.DAT"));
    // LEG has no entry in this file, so its model slot stays null.
    EXPECT_EQ(odd->parts[2].models[0], nullptr);
}

TEST_F(SkeletonLoadingTest, FreeingADefinitionCallsItsCallbackFirst) {
    GetBonerPersonality("BOB");
    DisposeBoner();
    // The personality goes before the form it points to, so its callback can still reach the form.
    std::vector<std::string> expected = {"personality freed BOB form", "form freed BIPED BODY"};
    EXPECT_EQ(gBoner_calls.log, expected);
    // Emptied slots keep a later search by name from meeting a freed record.
    for (tBoner_form* form : gBoner_forms) {
        EXPECT_EQ(form, nullptr);
    }
}

TEST_F(SkeletonLoadingTest, TwentyLoadsAndDisposalsLeaveNoBlockBehind) {
    tBoner_callbacks callbacks = {};
    InitBoner(&callbacks);
    // One load and disposal before counting, so that blocks taken once and then kept are not
    // mistaken for leaks.
    GetBonerPersonality("BOB");
    DisposeBoner();
    br_uint32 before = BrMemBlockCount();
    for (int i = 0; i < 20; i++) {
        GetBonerPersonality("BOB");
        br_matrix34 place;
        BrMatrix34Identity(&place);
        tBoner_actor* actor = CreateBonedActor("BOB", &place);
        MakeBonedActorBonedAnySet(actor);
        AnimateBonedActor(actor, 30, -1, 0, 0, 0);
        // The actor points to its personality, so it is freed before the definitions go.
        FreeBonedActor(actor);
        DisposeBoner();
        // Each round ends with InitBoner, so any block it took and failed to give back would show
        // in the final count too.
        InitBoner(&callbacks);
    }
    EXPECT_EQ(BrMemBlockCount(), before);
}

// Fills a table with stand-ins so that the next load finds it full.
template <typename T, size_t N>
void FillTable(T* (&table)[N]) {
    // Static, because the table keeps pointers to these records after the function returns. Each
    // record type and table size gets its own array.
    static T stand_ins[N];
    for (size_t i = 0; i < N; i++) {
        // The names differ from every real one, so a search by name finds no match and the loader
        // has to look for a free slot.
        std::snprintf(stand_ins[i].name, sizeof(stand_ins[i].name), "STAND%zu", i);
        table[i] = &stand_ins[i];
    }
}

TEST_F(SkeletonLoadingTest, EveryFatalErrorHasItsTextAndName) {
    const struct {
        const char* name;
        std::function<void(SkeletonLoadingTest*)> arrange;
        std::function<void()> load;
        const char* message;
    } cases[] = {
        {"134 missing moves list",
         [](SkeletonLoadingTest* t) {
             // All the bone entries are valid, which leaves the moves list named on the second
             // line, NOPE, as the one thing that can fail.
             t->WritePed("PEEPS/BOB/BOB.TXT",
                         "BIPED\nNOPE\nSTART OF BONES\n"
                         "BODY\nNULL\nHEAD\nNULL\n0,0,0\n0,0,0\nLEG\nNULL\n0,0,0\n0,0,0\n"
                         "END OF BONES\nSTART OF MOVES\n");
         },
         [] { GetBonerPersonality("BOB"); }, "BONER ERROR: Unable to open file 'NOPE'"},
        {"134 missing form", nullptr, [] { GetBonerForm("GHOST"); }, "BONER ERROR: Unable to open file 'GHOST'"},
        {"137 missing model",
         [](SkeletonLoadingTest* t) {
             // The text may stop here because the missing model ends the load before anything
             // further is read.
             t->WritePed("PEEPS/BOB/BOB.TXT", "BIPED\nBIPED\nSTART OF BONES\nBODY\nNOSUCH.DAT\n");
         },
         [] { GetBonerPersonality("BOB"); }, "BONER ERROR: Unable to find model 'NOSUCH.DAT'"},
        {"138 unknown bone",
         [](SkeletonLoadingTest* t) {
             // A real model makes the unknown bone fatal, where NULL would have let the entry
             // pass.
             t->WritePed("PEEPS/BOB/BOB.TXT", "BIPED\nBIPED\nSTART OF BONES\nWING\nTORSO.DAT\n");
         },
         [] { GetBonerPersonality("BOB"); }, "BONER ERROR: Unable to find bone 'WING'"},
        {"143 remap start", [](SkeletonLoadingTest* t) { t->WritePed("REMAPS/HUMAN", "BODY\n"); },
         [] { GetBonerForm("BIPED"); }, "BONER ERROR: Syntax error in form file (expected 'START OF BONES')"},
        {"144 unknown move",
         [](SkeletonLoadingTest* t) {
             // The form has moves 0, 30 and 40 only. The message joins the personality's name and
             // the offending number.
             t->WritePed("MOVES/BIPED.TXT", "START OF MOVES\n77\n1\nGROUND\n0\nEND OF MOVES\n");
         },
         [] { GetBonerPersonality("BOB"); }, "BONER ERROR: Illegal move ID (BOB/77)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back whatever the previous case overwrote. It has to run before arrange, which then
        // spoils one file.
        WriteBipedFiles();
        if (c.arrange) {
            c.arrange(this);
        }
        EXPECT_EQ(FatalMessage(c.load), c.message);
        // A form left over from one case would be found by name in the next. The remap case, for
        // instance, would get the loaded BIPED and never open the broken remap.
        DisposeBoner();
    }
}

TEST_F(SkeletonLoadingTest, NoMemoryIsFatal) {
    // The game's allocator refusing the remap's record, the first block asked for.
    const br_allocator* previous = BrAllocatorGet();
    InstallGameAllocator();
    TolerateAllocFailure();
    // A lambda that captures nothing can still use a static, which lets it be passed as a plain
    // function.
    static int refused;
    // A static is initialised once per process, so it is set again here for a repeated run.
    refused = 0;
    // Only the first request gets null. Later ones succeed, so the message can come from that one
    // refusal alone.
    MemSetHeapAllocatorForTests([](size_t size) -> void* { return refused++ == 0 ? nullptr : std::malloc(size); });
    std::string message = FatalMessage([] { GetBonerRemap("HUMAN"); });
    // The allocator hooks are undone before the result is checked, so that nothing after this
    // point runs on the test allocator.
    MemSetHeapAllocatorForTests(nullptr);
    StopToleratingAllocFailure();
    BrAllocatorSet(previous);
    EXPECT_EQ(message, "BONER ERROR: Unable to allocate memory");
}

TEST_F(SkeletonLoadingTest, FullTablesAreFatal) {
    const struct {
        const char* name;
        // Each case fills one table, runs a load that needs a slot in it, then clears it. The
        // moves table is reached through a form, whose own table still has room.
        std::function<void()> fill, empty, load;
        const char* message;
    } cases[] = {
        {"forms", [] { FillTable(gBoner_forms); }, [] { std::memset(gBoner_forms, 0, sizeof(gBoner_forms)); },
         [] { LoadBonerForm("BIPED"); }, "BONER ERROR: Too many forms loaded"},
        {"personalities", [] { FillTable(gBoner_personalities); },
         [] { std::memset(gBoner_personalities, 0, sizeof(gBoner_personalities)); },
         [] { LoadBonerPersonality("BOB"); }, "BONER ERROR: Too many personalities loaded"},
        {"moves", [] { FillTable(gBoner_moves); }, [] { std::memset(gBoner_moves, 0, sizeof(gBoner_moves)); },
         [] { LoadBonerForm("BIPED"); }, "BONER ERROR: Too many moves loaded"},
        {"remaps", [] { FillTable(gBoner_remaps); }, [] { std::memset(gBoner_remaps, 0, sizeof(gBoner_remaps)); },
         [] { LoadBonerRemap("HUMAN"); }, "BONER ERROR: Too many remaps loaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.fill();
        EXPECT_EQ(FatalMessage(c.load), c.message);
        c.empty();
        // What the failed load left in the other tables goes.
        DisposeBoner();
    }
}

// Lays out each word as four bytes, lowest first: 32768 becomes 00 80 00 00 and -1 becomes four
// bytes of FF. The cast to unsigned keeps the shift of a negative word well defined.
std::vector<uint8_t> Bytes(std::initializer_list<int32_t> words) {
    std::vector<uint8_t> out;
    for (int32_t w : words) {
        for (int i = 0; i < 4; i++) {
            out.push_back((uint8_t)((uint32_t)w >> (8 * i)));
        }
    }
    return out;
}

// Builds a fixed field padded with zeros. A name as long as the field or longer is cut and leaves
// no terminating zero, which the unterminated name case relies on: its 37 letters fill all 33
// bytes.
std::vector<uint8_t> Name(const char* name, size_t size = 33) {
    std::vector<uint8_t> out(size, 0);
    std::memcpy(out.data(), name, std::min(std::strlen(name), size));
    return out;
}

// Takes the left side by value, so chained pieces build a new vector and the named operands stay
// unchanged.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(SkeletonLoadingTest, BadMoveFilesAreFatalNamingTheFile) {
    // One bone's matrix in one frame: 12 floats of 4 bytes. A file holds the bone and frame
    // counts, a name field and skip count for each bone, then the matrices.
    const std::vector<uint8_t> frame(48, 0);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"negative bone count", Bytes({-1, 1})},
        {"negative frame count", Bytes({1, -1}) + Name("BODY") + Bytes({0})},
        {"frame count above 32767", Bytes({0, 32768})},
        {"negative skip count", Bytes({1, 1}) + Name("BODY") + Bytes({-1}) + frame},
        {"skip count past the end", Bytes({1, 1}) + Name("BODY") + Bytes({100}) + frame},
        {"frames cut short", Bytes({1, 2}) + Name("BODY") + Bytes({0}) + frame},
        {"name without terminator", Bytes({1, 1}) + Name("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJK") + Bytes({0}) + frame},
        {"header cut short", Bytes({1})},
        {"bone count past the end", Bytes({5, 1}) + Name("BODY") + Bytes({0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the walk is replaced, so the form's text stays valid and the load fails at this
        // file.
        WritePedBytes("MOVES/WALK.MOV", c.bytes);
        std::string text = FatalText([] { GetBonerForm("BIPED"); });
        // Only the first line of the text is compared. Without a line break, find gives npos and
        // substr keeps the whole text.
        EXPECT_EQ(text.substr(0, text.find('\n')), "BONER ERROR: Unable to open file 'WALK.MOV'");
        DisposeBoner();
    }
}

TEST_F(SkeletonLoadingTest, BadTextFilesAreFatalSayingWhatWasExpected) {
    std::string form = BipedForm("");
    // Edits a copy of the good form at the first match only. A fragment that is not there makes
    // replace throw, so a stale case cannot pass unnoticed.
    auto replaced = [&form](const std::string& from, const std::string& to) {
        std::string text = form;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    std::string many_bones = "0\n0\n0\n0\nNONE\nSTART OF BONES\n";
    // 33 bones, one over the limit. The last one closes the list properly, so the count is the
    // only error.
    for (int b = 0; b < 33; b++) {
        many_bones += "B" + std::to_string(b) + "\n0\n" + (b < 32 ? "NEXT BONE\n" : "END OF BONES\n");
    }
    std::string many_moves = replaced("END OF MOVES\n", "");
    // The form already has three moves, so 126 more make 129, past the limit of 127. They all name
    // STAND.MOV, which is stored once, so the table of loaded moves does not fill up first.
    for (int m = 0; m < 126; m++) {
        many_moves += std::to_string(100 + m) + "\n10\n-\n0, 0, 0\nSTAND.MOV\n0\n";
    }
    many_moves += "END OF MOVES\n";
    // The parent cases change the leg, bone 2 of 0 to 2: parent 3 is just past the end, -2 is
    // below the root's mark of -1, and 2 is the leg itself.
    const struct {
        const char* name;
        const char* file;
        std::string text;
        const char* expected;
    } cases[] = {
        {"long name", "FORMS/BIPED.TXT", replaced("HEAD\n5000", std::string(41, 'H') + "\n5000"),
         "a name of at most 40 characters"},
        {"unknown axis", "REMAPS/HUMAN", "START OF BONES\nBODY\n+X\n+Q\n+Z\n+X\n+Y\n+Z\nEND OF BONES\n",
         "+X, +Y, +Z, -X, -Y or -Z"},
        {"parent past the bones", "FORMS/BIPED.TXT", replaced("HINGE\n0\n", "HINGE\n3\n"),
         "a parent bone of the form other than the bone itself"},
        {"parent below -1", "FORMS/BIPED.TXT", replaced("HINGE\n0\n", "HINGE\n-2\n"),
         "a parent bone of the form other than the bone itself"},
        {"its own parent", "FORMS/BIPED.TXT", replaced("HINGE\n0\n", "HINGE\n2\n"),
         "a parent bone of the form other than the bone itself"},
        {"frames per second of 0", "FORMS/BIPED.TXT", replaced("0\n10\n-", "0\n0\n-"), "frames per second above 0"},
        {"more than 32 bones", "FORMS/BIPED.TXT", many_bones, "at most 32 bones"},
        {"more than 127 moves", "FORMS/BIPED.TXT", many_moves, "at most 127 moves"},
        {"more than 127 sets", "FORMS/BIPED.TXT", replaced("1\n2\n2\n2\n", "1\n128\n2\n2\n"), "a count of 0 to 127"},
        {"no end of moves", "FORMS/BIPED.TXT", replaced("END OF MOVES\n", ""), "END OF MOVES"},
        {"no separator", "FORMS/BIPED.TXT", replaced("NONE\nNEXT BONE", "NONE\nNEXT BONES"), "NEXT BONE"},
        {"more than four models", "PEEPS/BOB/BOB.TXT",
         "BIPED\nBIPED\nSTART OF BONES\nBODY\nTORSO.DAT,TORSO.DAT,TORSO.DAT,TORSO.DAT,TORSO.DAT\n",
         "at most four models"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBipedFiles();
        WritePed(c.file, c.text);
        std::string file = std::string(c.file).substr(std::string(c.file).rfind('/') + 1);
        // Loading BOB reads his own file, the BIPED form and the HUMAN remap, so one call reaches
        // whichever file the case has spoiled.
        std::string text = FatalText([] { GetBonerPersonality("BOB"); });
        EXPECT_EQ(text.substr(0, text.find('\n')),
                  std::string("BONER ERROR: Syntax error in form file (expected '") + c.expected + "')");
        // The file's name is looked for anywhere in the text, since the first line compared above
        // does not hold it.
        EXPECT_NE(text.find(file), std::string::npos) << text;
        DisposeBoner();
    }
}

}  // namespace
