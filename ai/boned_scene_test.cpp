// The demo content set's figures in a small scene: they load from their
// files, walk, drop into physics on a floor, tumble and rest, lose limbs,
// and are drawn into PNG frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "ai/skeleton_test_support.h"
#include "cars/car_dynamics.h"
#include "host/host.h"
#include "kit/pixelmap.h"
#include "kit/render.h"
#include "physics/collision.h"
#include "physics/physics_services.h"
#include "platform/storage.h"
#include "race/race_events.h"

namespace {

// Two triangles that together make a 10 by 10 square at height 0, from -5 to 5 in x and z. SetUp
// fills them before a figure is made, and FloorFaces copies them out to the physics.
tCollision_face gFloor[2];

// The corner order decides which side is up, since the normal is (b - a) x (c - a). For the first
// floor triangle that is (0, 0, 10) x (10, 0, 10) = (0, 100, 0), normalised to straight up;
// swapping b and c would turn the floor upside down.
tCollision_face FloorFace(br_vector3 a, br_vector3 b, br_vector3 c, uint32_t flags) {
    tCollision_face face = {};
    face.vertices[0] = a;
    face.vertices[1] = b;
    face.vertices[2] = c;
    br_vector3 ab, ac;
    BrVector3Sub(&ab, &b, &a);
    BrVector3Sub(&ac, &c, &a);
    BrVector3Cross(&face.normal, &ab, &ac);
    BrVector3Normalise(&face.normal, &face.normal);
    // The plane's distance along its normal. Each of the three corners would give the same value,
    // which is 0 for a floor at height 0.
    face.d = BrVector3Dot(&face.normal, &a);
    face.flags = flags;
    return face;
}

// The physics' face finder, set in table_. It returns how many faces it wrote to the caller's
// array; faces beyond room are dropped without notice.
int FloorFaces(tFace_query* query, tCollision_face* faces, int room, tPhysics_callbacks*) {
    // Has to run before the loop, which compares each face against the query's world_box.
    TransformFacesToBox(query);
    int n = 0;
    for (const tCollision_face& face : gFloor) {
        br_bounds3 box;
        // A flat triangle gives a box with no height, so the overlap test below picks a face only
        // when the query's box reaches the floor's level.
        CalcPointsBounds(face.vertices, 3, &box);
        if (n < room && BoxesOverlap(&box, &query->world_box)) {
            faces[n++] = face;
        }
    }
    return n;
}

// The same friction for both triangles, so the diagonal between them makes no difference to a
// sliding body.
br_scalar FloorFriction(const tCollision_face*) { return 1.0f; }

// Valid only while the figure is driven by a simple body. actor->body is an index whose meaning
// depends on the mode: here it picks a simple body, while for a jointed figure the same field
// picks a boned set, as the detaching test does.
tCollision_object* DrivingBodyOf(tBoner_actor* actor) {
    return actor->personality->form->simple_bodies[actor->body].body;
}

// The figure's bone matrices at the end of a scene, and what it went through.
struct tScene_result {
    std::vector<br_matrix34> bones;
    int steps = 0;
    // Starts far above all heights in the scene, so the first step's root height replaces it.
    float lowest = 1e9f;
    // Holds 1 minus the y part of the root's up row: 0 is upright, 1 lying level, 2 upside down.
    // The 0.2 asked for by the falling test therefore means a lean of about 37 degrees, whose
    // cosine is 0.8.
    float most_tilt = 0.0f;  // the root's up from the vertical, cosine
    bool rested = false;
};

// Gives each test the demo content, a flat floor and a physics step table, with a clock that moves
// only in Step. Tests make a figure with Figure, change or push it, call Step as needed, and free
// the figure themselves before the fixture is torn down.
class BonedSceneTest : public SkeletonTest {
  public:
    void SetUp() override {
        SkeletonTest::SetUp();
        data_path_.UseDemo();
        // The space is filled and handed to gPed_storage before a figure is loaded, and is emptied
        // and freed only in TearDown, after the figures' module has been disposed of.
        CreateStorageSpace(0, &space_, 100, 10, 60, 300, 10);
        gPed_storage = &space_;
        // The root of the drawn scene: DrawFrame hangs its camera here and renders from this
        // actor.
        gNon_track_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        gGravity_multiplier = 1.0f;
        gFloor[0] = FloorFace({{-5, 0, -5}}, {{-5, 0, 5}}, {{5, 0, 5}}, 0x4);
        gFloor[1] = FloorFace({{-5, 0, -5}}, {{5, 0, 5}}, {{5, 0, -5}}, 0x1);
        table_ = {};
        table_.find_faces = FloorFaces;
        table_.face_friction = FloorFriction;
        record_ = {};
        // record_ keeps a pointer to table_, not a copy, so both are fixture members and outlive
        // every PRAXStep call.
        record_.table = &table_;
        record_.moved = OnBodyMoved;
        // Rest and wake are decided by the figure code rather than by the physics alone. This is
        // how FallScene gets a figure handed over and later back to animation.
        record_.may_rest = MayBodyRest;
        record_.may_wake = MayBodyWake;
        // The hook is global, so the old one is kept and put back in TearDown; otherwise later
        // tests in the same process would find ground at 0 everywhere.
        saved_ground_ = gRace_events.find_ground_height_near;
        // Ground height 0 agrees with the height of gFloor, so the figure code and the collision
        // faces speak of the same floor.
        gRace_events.find_ground_height_near = [](const br_vector3*) { return 0.0f; };
    }
    void TearDown() override {
        gRace_events.find_ground_height_near = saved_ground_;
        // The figures' module goes first, then the physics, and only then the scene root and the
        // storage set up for them.
        DisposeBoner();
        PRAXReset();
        BrActorFree(gNon_track_actor);
        gNon_track_actor = nullptr;
        gPed_storage = nullptr;
        EmptyStorageSpace(&space_);
        FreeStorageSpaceArrays(&space_);
        SkeletonTest::TearDown();
    }
    // Brings figures, physics, storage and the recorded calls back to an empty start within one
    // test. Pointers to earlier actors, bodies or forms must not be used afterwards, and the
    // recorded log is lost. clock_ is left alone, so a caller that needs equal times resets it
    // too.
    void Restart() {
        DisposeBoner();
        PRAXReset();
        EmptyStorageSpace(&space_);
        // Cleared before InitBoner, so the log holds only calls made from the new start.
        gBoner_calls = {};
        tBoner_callbacks callbacks = RecordingBonerCallbacks();
        InitBoner(&callbacks);
    }
    // Makes a jointed figure at height y with move 30, the walk, started and brought to time 1000.
    // Later UpdateBonedActor times count on from there. The caller owns the actor and frees it
    // with FreeBonedActor.
    tBoner_actor* Figure(const char* name, float y) {
        br_matrix34 m;
        BrMatrix34Identity(&m);
        // Row 3 of the matrix is the translation, so this lifts the figure without turning it.
        m.m[3][1] = y;
        tBoner_actor* actor = CreateBonedActor(name, &m);
        EXPECT_EQ(MakeBonedActorBoned(actor, 0), kBoner_done);
        EXPECT_EQ(AnimateBonedActor(actor, 30, -1, 0, 0, 0), 0);
        UpdateBonedActor(actor, 1000);
        return actor;
    }
    // Steps the physics a frame of 40 ms.
    void Step() {
        // The step is given the time at its start; the clock moves on afterwards. After
        // FallScene's reset the first three steps run at 0, 40 and 80.
        PRAXStep(&record_, clock_, 40);
        clock_ += 40;
    }
    // A figure walking, hit and handed to physics, until it rests.
    tScene_result FallScene() {
        // The fresh start and the zeroed clock let two runs of this scene be compared bit for bit.
        // The restart also makes the form loaded next gBoner_forms[0], which is used below.
        Restart();
        clock_ = 0;
        tScene_result result;
        tBoner_actor* actor = Figure("NIGEL", 0.5f);
        const br_vector3 above = {{0.0f, 0.5f, 0.0f}};
        SetBonedActorPosition(actor, &above, -1);
        // Entering physics in this mode gives the figure one simple body, still resting: animation
        // goes on driving until the wake question below.
        EXPECT_EQ(SetBonedActorPhysics(actor, 1, 0), kBoner_done);
        tCollision_object* body = gBoner_forms[0]->simple_bodies[actor->body].body;
        EXPECT_EQ(body->owner_kind, 2);
        EXPECT_EQ(PRAXGetObjectState(body), kSlot_resting);
        // Set before the wake question, while the figure still drives, so that it already has a
        // speed when physics takes over.
        actor->velocity = {{0.6f, 0.8f, 0.0f}};
        // The physics asks whether a resting body may wake: the figure takes over.
        EXPECT_EQ(MayBodyWake(body, nullptr), 0);
        EXPECT_NE(actor->physics_state & kBoner_physics_drives, 0u);
        // The spin goes directly on the body and only after the handover, to make the figure
        // tumble rather than drop upright.
        body->angular_velocity = {{4.0f, 0.0f, 6.0f}};
        // Ends as soon as the figure goes back to animation. The limit of 500 steps of 40 ms, 20
        // seconds of scene time, keeps a figure that does not settle from hanging the test.
        for (; result.steps < 500 && (actor->physics_state & kBoner_physics_drives); result.steps++) {
            Step();
            const br_matrix34* root = GetBonedActorMatrix(actor);
            result.lowest = std::fmin(result.lowest, root->m[3][1]);
            result.most_tilt = std::fmax(result.most_tilt, 1.0f - root->m[1][1]);
        }
        result.rested = !(actor->physics_state & kBoner_physics_drives);
        for (int b = 0; b < actor->personality->form->bone_count; b++) {
            // Copied by value, because the actor is freed before the result is returned.
            result.bones.push_back(*GetBonedActorBoneMatrix(actor, b));
        }
        // Saved outside gBoner_calls, which the next Restart clears.
        rest_root_ = gBoner_calls.rest_root;
        FreeBonedActor(actor);
        return result;
    }

    tStorage_space space_{};
    tPhysics_callbacks table_;
    tPhysics_step_callbacks record_;
    uint32_t clock_ = 0;
    // The root matrix recorded when the figure came to rest in the latest FallScene; a further run
    // overwrites it.
    br_matrix34 rest_root_ = {};
    br_scalar (*saved_ground_)(const br_vector3*) = nullptr;
};

// Checks the loaded data alone, with no actor made: the two people share one form, the dog has its
// own, and each form has every move in the list.
TEST_F(BonedSceneTest, TheDemoFiguresLoadFromTheirFiles) {
    tBoner_personality* nigel = GetBonerPersonality("NIGEL");
    tBoner_personality* mavis = GetBonerPersonality("MAVIS");
    tBoner_personality* fido = GetBonerPersonality("FIDO");
    tBoner_form* human = nigel->form;
    // Compares pointers: both people must use the very same form, not two equal ones, so the bone
    // checks below hold for MAVIS as well.
    ASSERT_EQ(mavis->form, human);
    ASSERT_EQ(human->bone_count, 10);
    const char* names[] = {"BODY",  "HEAD",   "LTHIGH",   "LSHIN",  "RTHIGH",
                           "RSHIN", "LUPARM", "LFOREARM", "RUPARM", "RFOREARM"};
    // The index of each bone's parent, -1 for the root. Parents come before their children: the
    // left shin, bone 3, hangs from bone 2, the left thigh, which hangs from bone 0.
    const int parents[] = {-1, 0, 0, 2, 0, 4, 0, 6, 0, 8};
    const int joints[] = {-1,           kJoint_four_rows, kJoint_ball,  kJoint_hinge, kJoint_ball,
                          kJoint_hinge, kJoint_ball,      kJoint_hinge, kJoint_ball,  kJoint_hinge};
    // Marks each shape type met among the ten bodies, so the check after the loop does not depend
    // on which bone has which shape.
    bool shapes[5] = {};
    for (int b = 0; b < 10; b++) {
        SCOPED_TRACE(names[b]);
        EXPECT_STREQ(human->bones[b].name, names[b]);
        EXPECT_EQ(human->bones[b].parent, parents[b]);
        EXPECT_GT(human->bones[b].mass, 0.0f);
        // A bone without a joint counts as -1, which only the root is expected to give.
        EXPECT_EQ(human->bones[b].joint != nullptr ? human->bones[b].joint->type : -1, joints[b]);
        ASSERT_NE(nigel->parts[b].models[0], nullptr);
        shapes[human->boned_sets[0].bodies[b]->shapes->type] = true;
    }
    EXPECT_TRUE(shapes[kShape_box] && shapes[kShape_wire_frame] && shapes[kShape_sphere]);
    EXPECT_EQ(human->bones[1].joint->entry_count, 2);
    EXPECT_NE(human->remap, nullptr);
    EXPECT_EQ(fido->form->bone_count, 6);
    EXPECT_EQ(fido->form->remap, nullptr);
    // These are move numbers, not places in the form's move array. FindBonerMoveIndex turns a
    // number into an index, and the assert stops the test before a negative one is used.
    for (int number : {0, 2, 30, 40, 41, 72, 74, 80, 81, 91, 93, 94, 95, 96, 111, 112}) {
        SCOPED_TRACE(number);
        for (const tBoner_form* form : {human, fido->form}) {
            int index = FindBonerMoveIndex(form, number);
            ASSERT_GE(index, 0);
            EXPECT_GT(form->moves[index].move->frame_count, 0);
        }
    }
    // NIGEL's second shirt is his own; the other alternates are cloned.
    EXPECT_STREQ(nigel->parts[0].models[1]->faces[0].material->identifier, "NIGEL1.MAT");
    EXPECT_EQ(nigel->parts[0].models[1]->faces[0].material->colour, 0x601010u);
    EXPECT_STREQ(mavis->parts[0].models[1]->faces[0].material->identifier, "MAVIS1.MAT");
    EXPECT_NE(BrMapFind("NIGELB"), nullptr);
    EXPECT_NE(BrMapFind("FIDOB"), nullptr);
    const tBoner_move* walk = human->moves[FindBonerMoveIndex(human, 30)].move;
    EXPECT_FALSE(walk->stationary);
    // The walk moves forward along +z, which is why DrawFrame sees the figure from the side by
    // looking along x.
    EXPECT_NEAR(walk->travel.v[2], 1.0f, 1e-5f);
    EXPECT_EQ(nigel->move_settings[FindBonerMoveIndex(human, 30)].ground, 0);
}

// Runs the same fall twice. The log and rest_root_ must be checked between the runs, since the
// second FallScene clears the one and overwrites the other.
TEST_F(BonedSceneTest, AFigureHandedToPhysicsFallsTumblesAndRests) {
    tScene_result first = FallScene();
    EXPECT_TRUE(first.rested);
    EXPECT_LT(first.steps, 500);
    // The root begins at 0.5, so a low point under 0.12 shows that it really fell to the floor.
    EXPECT_LT(first.lowest, 0.12f);
    EXPECT_GT(first.most_tilt, 0.2f);
    EXPECT_NE(std::find(gBoner_calls.log.begin(), gBoner_calls.log.end(), "hit"), gBoner_calls.log.end());
    EXPECT_NE(std::find(gBoner_calls.log.begin(), gBoner_calls.log.end(), "rest"), gBoner_calls.log.end());
    EXPECT_NE(std::find(gBoner_calls.log.begin(), gBoner_calls.log.end(), "moved"), gBoner_calls.log.end());
    // Back to animation the root stays where physics left it.
    EXPECT_EQ(std::memcmp(&first.bones[0], &rest_root_, sizeof(br_matrix34)), 0);
    for (const br_matrix34& m : first.bones) {
        for (int i = 0; i < 12; i++) {
            // Index i walks the 4 rows of 3 numbers; i = 7 is row 2, column 1. A NaN or infinity
            // from the solver would show here.
            EXPECT_TRUE(std::isfinite(m.m[i / 3][i % 3]));
        }
    }
    tScene_result second = FallScene();
    ASSERT_EQ(second.bones.size(), first.bones.size());
    EXPECT_EQ(second.steps, first.steps);
    // Exact equality, not nearness: the same start and the same step times have to give the same
    // bits.
    EXPECT_EQ(std::memcmp(second.bones.data(), first.bones.data(), first.bones.size() * sizeof(br_matrix34)), 0);
}

TEST_F(BonedSceneTest, ADetachedBoneLeavesTheJointTreeAndFliesAsGiven) {
    tBoner_actor* actor = Figure("NIGEL", 0.3f);
    // This mode puts the whole jointed figure into physics, so actor->body now picks a boned set
    // instead of a simple body.
    ASSERT_EQ(SetBonedActorPhysics(actor, 6, 0), kBoner_done);
    tCollision_object* first = GetBonedActorBody(actor);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->owner_kind, 3);
    for (int i = 0; i < 5; i++) {
        Step();
    }
    const br_vector3 velocity = {{1.0f, 2.0f, 0.5f}}, spin = {{3.0f, -1.0f, 2.0f}};
    ASSERT_EQ(DetachBone(actor, 3, &velocity, &spin), 1);
    // A bone comes off only once; the second call answers 0 and must leave the first result as it
    // was.
    EXPECT_EQ(DetachBone(actor, 3, &velocity, &spin), 0);
    EXPECT_NE(actor->detached & (1u << 3), 0u);
    // The loose shin flies as a body of the spare set, apart from the jointed set that still
    // drives the rest of the figure.
    tCollision_object* limb = gBoner_forms[0]->boned_sets[actor->spare_set].bodies[3];
    EXPECT_EQ(limb->owner_kind, 5);
    EXPECT_EQ(limb->parent, nullptr);
    EXPECT_EQ(limb->joint, nullptr);
    EXPECT_EQ(PRAXGetObjectState(limb), kSlot_moving);
    // Compared before the next Step, which would change the speeds.
    EXPECT_EQ(std::memcmp(&limb->velocity, &velocity, sizeof(velocity)), 0);
    EXPECT_EQ(std::memcmp(&limb->angular_velocity, &spin, sizeof(spin)), 0);
    // The shin of the jointed set no longer hangs from the thigh.
    tCollision_object* jointed = gBoner_forms[0]->boned_sets[actor->body].bodies[3];
    EXPECT_EQ(jointed->parent, nullptr);
    // Copied out, because the step below moves the body's matrix in place.
    br_vector3 before = {{limb->matrix.m[3][0], limb->matrix.m[3][1], limb->matrix.m[3][2]}};
    Step();
    EXPECT_GT(limb->matrix.m[3][0], before.v[0]);
    // Goes on for a while with a gap in the joint tree, then checks that all ten bones, the loose
    // one included, still have finite matrices.
    for (int i = 0; i < 20; i++) {
        Step();
    }
    for (int b = 0; b < 10; b++) {
        for (int i = 0; i < 12; i++) {
            EXPECT_TRUE(std::isfinite(GetBonedActorBoneMatrix(actor, b)->m[i / 3][i % 3]));
        }
    }
    FreeBonedActor(actor);
}

// The figure walking, drawn into a 96 x 96 frame at frame `frame` of the walk.
// The figure walking, then set by pose, drawn into a 96 x 96 frame from its side.
std::vector<uint16_t> DrawFrame(BonedSceneTest* test, const std::function<void(tBoner_actor*)>& pose,
                                const std::string& png) {
    tBoner_actor* actor = test->Figure("NIGEL", 0.165f);
    // Runs before the camera is placed, so the view follows a figure that has walked or tumbled
    // away from its start.
    pose(actor);
    br_actor* camera = BrActorAdd(gNon_track_actor, BrActorAllocate(BR_ACTOR_CAMERA, nullptr));
    br_camera* cam = static_cast<br_camera*>(camera->type_data);
    cam->type = BR_CAMERA_PERSPECTIVE;
    cam->field_of_view = BR_ANGLE_DEG(40);
    cam->aspect = 1.0f;
    cam->hither_z = 0.05f;
    cam->yon_z = 10.0f;
    camera->t.type = BR_TRANSFORM_MATRIX34;
    // From the figure's side, looking along -x.
    const br_matrix34* root = GetBonedActorMatrix(actor);
    // The camera stands 0.4 to the +x side and takes x and z from the root, but keeps a fixed
    // height of 0.13. A fallen figure therefore appears lower in the picture instead of being
    // centred.
    const br_vector3 look = {{-1.0f, 0.0f, 0.0f}}, up = {{0.0f, 1.0f, 0.0f}},
                     at = {{root->m[3][0] + 0.4f, 0.13f, root->m[3][2]}};
    BrMatrix34LookUp(&camera->t.t.mat, &look, &up, &at);
    br_pixelmap* colour = BrPixelmapAllocate(BR_PMT_RGB_565, 96, 96, nullptr, 0);
    // Puts the centre of projection in the middle of the 96 x 96 picture; row 48 is then level
    // with the camera.
    colour->origin_x = colour->origin_y = 48;
    br_pixelmap* depth = BrPixelmapMatch(colour, BR_PMMATCH_DEPTH_16);
    // WalkFramesDifferAtTheLegsAndRepeat counts every pixel unlike this value as figure, so the
    // two must be changed together.
    BrPixelmapFill(colour, 0x18e3);
    // The farthest depth everywhere, so whatever is drawn first passes the depth test.
    BrPixelmapFill(depth, 0xFFFF);
    BrSceneRender(gNon_track_actor, camera, colour, depth);
    BrRenderFlush();
    std::vector<uint16_t> pixels(96 * 96);
    for (int y = 0; y < 96; y++) {
        // Copied row by row, because row_bytes may be more than the 192 bytes of visible pixels.
        // The result has no gaps, as the PNG writer's row size and Differing expect.
        std::memcpy(&pixels[y * 96], (uint8_t*)colour->pixels + y * colour->row_bytes, 96 * 2);
    }
    EXPECT_EQ(HostWritePng(png.c_str(), pixels.data(), 96, 96, 96 * 2, 1), 1);
    BrPixelmapFree(depth);
    BrPixelmapFree(colour);
    // Camera and figure both go before returning, so the next picture does not show this figure as
    // well.
    BrActorFree(camera);
    FreeBonedActor(actor);
    return pixels;
}

// At frame `frames` of the walk, the root kept in place.
std::vector<uint16_t> DrawWalkFrame(BonedSceneTest* test, int frames, const std::string& png) {
    return DrawFrame(
        test,
        [frames](tBoner_actor* actor) {
            // The switch takes no actor and so holds for all figures; it has to be turned on again
            // before the next scene. Figure has already set the pose at time 1000, so 0 frames
            // keeps it and 10 frames gives time 2000.
            BonerRootMotionOff();
            UpdateBonedActor(actor, 1000 + 100 * frames);
            BonerRootMotionOn();
        },
        png);
}

// Counts unequal pixels. Both pictures must have the same size, since only the length of a bounds
// the loop.
int Differing(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); i++) {
        n += a[i] != b[i];
    }
    return n;
}

// Draws the walk at two times and looks at where the pixels change, then draws the second one
// again from a fresh start and expects an identical picture.
TEST_F(BonedSceneTest, WalkFramesDifferAtTheLegsAndRepeat) {
    std::string zero = folder_.Path("WALK00.PNG"), ten = folder_.Path("WALK10.PNG");
    std::vector<uint16_t> a = DrawWalkFrame(this, 0, zero);
    std::vector<uint16_t> b = DrawWalkFrame(this, 10, ten);
    EXPECT_GT(std::filesystem::file_size(zero), 0u);
    int figure = 0, upper = 0, lower = 0;
    // Pixel i lies in row i / 96, so 4607 is the last of the upper half, in row 47, and 4608 the
    // first of the lower, in row 48.
    for (int i = 0; i < 96 * 96; i++) {
        figure += a[i] != 0x18e3;
        if (a[i] != b[i]) {
            (i / 96 < 48 ? upper : lower)++;
        }
    }
    EXPECT_GT(figure, 200);
    EXPECT_GT(lower, 20);  // the legs swing below the hips
    EXPECT_GT(lower, upper);
    // Without the fresh start the second drawing could pass or fail because of state left by the
    // first two.
    Restart();
    EXPECT_EQ(DrawWalkFrame(this, 10, folder_.Path("WALK10B.PNG")), b);
}

// Passes poses to DrawFrame as lambdas. An ASSERT that fails in one leaves only that lambda; the
// picture is still drawn and the later checks still run.
TEST_F(BonedSceneTest, RunningUpASlopeAndLyingFallenAreDrawn) {
    std::vector<uint16_t> walk = DrawWalkFrame(this, 0, folder_.Path("WALK00.PNG"));
    std::vector<uint16_t> run = DrawFrame(
        this,
        [](tBoner_actor* actor) {
            // From the walk into the run, blended, turned up a slope.
            ASSERT_EQ(AnimateBonedActor(actor, 40, -1, 64, 0, 1), 0);
            EXPECT_NE(actor->transition, nullptr);
            // The two directions are at right angles: 0.2 * 1 + 1 * -0.2 = 0. A new slope has to
            // keep this.
            const br_vector3 facing = {{0.0f, 0.2f, 1.0f}}, up = {{0.0f, 1.0f, -0.2f}};
            SetBonedActorDirection(actor, &facing, &up);
            // Seven updates, from 1000 to 1300, carry the blend to its end; the transition must be
            // gone afterwards.
            for (int t = 1000; t <= 1300; t += 50) {
                UpdateBonedActor(actor, t);
            }
            EXPECT_EQ(actor->transition, nullptr);
            const br_vector3 at = {{0.0f, 0.17f, 0.0f}};
            // Root motion is on during these updates, so the figure is put back to a known place
            // before it is drawn.
            SetBonedActorPosition(actor, &at, -1);
            PoseBonedActor(actor, 3, 0);
        },
        folder_.Path("RUN.PNG"));
    std::vector<uint16_t> fallen = DrawFrame(
        this,
        [this](tBoner_actor* actor) {
            const br_vector3 above = {{0.0f, 0.4f, 0.0f}};
            SetBonedActorPosition(actor, &above, -1);
            actor->velocity = {{0.0f, 0.5f, 0.3f}};
            ASSERT_EQ(SetBonedActorPhysics(actor, 5, 0), kBoner_done);
            // Has to follow SetBonedActorPhysics, as actor->body picks the simple body only once
            // physics has been entered.
            DrivingBodyOf(actor)->angular_velocity = {{8.0f, 0.0f, 1.0f}};
            // At most 300 steps of 40 ms, 12 seconds; the check after the loop tells a figure at
            // rest from one that ran out of time.
            for (int i = 0; i < 300 && (actor->physics_state & kBoner_physics_drives); i++) {
                Step();
            }
            EXPECT_EQ(actor->physics_state & kBoner_physics_drives, 0u);
            // An up part under 0.5 means the root leans more than 60 degrees.
            EXPECT_LT(GetBonedActorMatrix(actor)->m[1][1], 0.5f);  // lying, not standing
        },
        folder_.Path("FALLEN.PNG"));
    EXPECT_GT(Differing(walk, run), 20);
    EXPECT_GT(Differing(walk, fallen), 100);
    EXPECT_GT(std::filesystem::file_size(folder_.Path("FALLEN.PNG")), 0u);
}

// The cases of the scene's pools, on the small figure of the other tests.
class BonedPoolsTest : public BipedTest {
  public:
    tBoner_actor* Figure() {
        br_matrix34 m;
        BrMatrix34Identity(&m);
        tBoner_actor* actor = CreateBonedActor("BOB", &m);
        MakeBonedActorBoned(actor, 0);
        AnimateBonedActor(actor, 30, 100, 0, 0, 0);
        actors_.push_back(actor);
        return actor;
    }
    void TearDown() override {
        // Must come before the base class takes its set-up down. The case loop empties the list
        // after freeing, so a figure is not freed twice.
        for (tBoner_actor* actor : actors_) {
            FreeBonedActor(actor);
        }
        BipedTest::TearDown();
    }
    std::vector<tBoner_actor*> actors_;
};

// The cases share one form and its pools, so each must put back what it marks or scales; the loop
// only frees the figures and resets physics.
TEST_F(BonedPoolsTest, ThePoolCasesGoAsTheySay) {
    tBoner_form* form = GetBonerForm("BIPED");
    const struct {
        const char* name;
        std::function<void(BonedPoolsTest*, tBoner_form*)> check;
    } cases[] = {
        {"simplified without a free stored pose, detached bones move on",
         [](BonedPoolsTest* t, tBoner_form* f) {
             // A stored pose counts as free while the first number of its first matrix is 0.
             // Writing 1 to all of them makes the pool look full, and the loop at the end of the
             // case opens it again.
             for (int p = 0; p < f->stored_pose_count; p++) {
                 f->stored_poses[p][0].m[0][0] = 1.0f;
             }
             tBoner_actor* a = t->Figure();
             EnterBonedActorPhysics(a, 1, 0, -1);
             ASSERT_EQ(DetachBone(a, 2, nullptr, nullptr), 1);
             EXPECT_EQ(MakeBonedActorSimple(a), kBoner_done);
             EXPECT_EQ(a->stored_pose, nullptr);
             EXPECT_EQ(MakeBonedActorBoned(a, 0), kBoner_done);
             // With no pose to go back to, bone 2 is flagged as moving on, and its actor stays out
             // of the world.
             EXPECT_NE(a->moving_on & (1u << 2), 0u);
             EXPECT_FALSE(BoneActorInWorld(f->actor_sets[0].actors[2]));
             for (int p = 0; p < f->stored_pose_count; p++) {
                 f->stored_poses[p][0].m[0][0] = 0.0f;
             }
         }},
        {"with a stored pose the detached bone comes back",
         [](BonedPoolsTest* t, tBoner_form* f) {
             tBoner_actor* a = t->Figure();
             EnterBonedActorPhysics(a, 1, 0, -1);
             ASSERT_EQ(DetachBone(a, 2, nullptr, nullptr), 1);
             // A copy, since the matrix behind the pointer may change while the figure is simple;
             // the restored bone must match it bit for bit.
             br_matrix34 leg = *GetBonedActorBoneMatrix(a, 2);
             EXPECT_EQ(MakeBonedActorSimple(a), kBoner_done);
             EXPECT_NE(a->stored_pose, nullptr);
             EXPECT_EQ(MakeBonedActorBoned(a, 1), kBoner_done);
             EXPECT_EQ(a->moving_on, 0u);
             EXPECT_EQ(std::memcmp(GetBonedActorBoneMatrix(a, 2), &leg, sizeof(leg)), 0);
             // The pose has been used and its slot is free again, by the same mark the case before
             // sets.
             EXPECT_EQ(f->stored_poses[0][0].m[0][0], 0.0f);
         }},
        {"boned physics with every set busy takes the simple body",
         [](BonedPoolsTest* t, tBoner_form* f) {
             // Marks every boned set as taken, so the only body left for the figure is the simple
             // one. The marks are removed at the end for the later cases.
             for (int s = 0; s < f->boned_set_count; s++) {
                 f->boned_sets[s].in_use = 1;
             }
             tBoner_actor* a = t->Figure();
             EXPECT_EQ(EnterBonedActorPhysics(a, 1, 0, -1), kBoner_done);
             EXPECT_EQ(a->physics_state, (uint32_t)kBoner_simple_in_physics);
             EXPECT_EQ(EnterBonedActorPhysics(a, 0, 0, -1), kBoner_refused);
             for (int s = 0; s < f->boned_set_count; s++) {
                 f->boned_sets[s].in_use = 0;
             }
         }},
        {"a negative state showing none of the bone's models shows state 0",
         [](BonedPoolsTest* t, tBoner_form*) {
             tBoner_actor* a = t->Figure();
             // A model that is not one of bone 1's own, so a state of -1, which normally keeps the
             // current state, finds none to keep and falls back to 0.
             SetBoneModel(a, 1, BrModelFind("LEG.DAT"), 0);
             EXPECT_EQ(SetBoneModelState(a, 1, -1, 1), 1);
             // The expected slot is 2 * state + variant: state 0 with variant 1 is slot 1 here,
             // and state 1 with variant 1 is slot 3 further down.
             EXPECT_EQ(GetBoneModel(a, 1), a->personality->parts[1].models[1]);
             EXPECT_EQ(GetBonedActorVariant(a), 1);
             EXPECT_EQ(SetBoneModelState(a, 1, 1, 0), 1);
             EXPECT_EQ(GetBoneModel(a, 1), BrModelFind("HEAD2.DAT"));
             EXPECT_EQ(SetBoneModelState(a, 1, -1, 1), 1);  // keeps state 1
             EXPECT_EQ(GetBoneModel(a, 1), a->personality->parts[1].models[3]);
             EXPECT_EQ(SetBoneModelState(a, 1, 2, 0), 0);  // an empty state changes nothing
             EXPECT_EQ(GetBoneModel(a, 1), a->personality->parts[1].models[3]);
             EXPECT_EQ(SetBoneModelState(a, 1, 4, 0), 0);
         }},
        {"a hit out of physics calls nothing",
         [](BonedPoolsTest* t, tBoner_form*) {
             tBoner_actor* a = t->Figure();
             // Drops whatever making the figure recorded, so the log shows only the hit.
             gBoner_calls.log.clear();
             EXPECT_EQ(MakeBonedActorPhysical(a, nullptr), 1);
             EXPECT_TRUE(gBoner_calls.log.empty());
             EXPECT_EQ(LeaveBonedActorPhysics(a), kBoner_not_in_physics);
             EXPECT_EQ(HandBonedActorToPhysics(a), kBoner_no_free);
         }},
        {"a hit in physics hands the body over once",
         [](BonedPoolsTest* t, tBoner_form*) {
             tBoner_actor* a = t->Figure();
             ASSERT_EQ(SetBonedActorPhysics(a, 1, 0), kBoner_done);
             // Cleared after entering physics, so the two entries expected below come from the two
             // hits alone.
             gBoner_calls.log.clear();
             EXPECT_EQ(MakeBonedActorPhysical(a, nullptr), 0);
             EXPECT_EQ(MakeBonedActorPhysical(a, nullptr), 0);
             std::vector<std::string> expected = {"hit", "hit-driven"};
             EXPECT_EQ(gBoner_calls.log, expected);
             EXPECT_EQ(HandBonedActorToPhysics(a), kBoner_refused);
         }},
        {"scaling every bone scales the models, joint points and masses",
         [](BonedPoolsTest* t, tBoner_form* f) {
             tBoner_actor* a = t->Figure();
             br_model* head = a->personality->parts[1].models[0];
             float width = head->bounds.max.v[0] - head->bounds.min.v[0];
             float mass = f->simple_bodies[0].body->mass;
             br_vector3 twice = {{2.0f, 2.0f, 2.0f}};
             ScaleAllBoners(-1, &twice, 0);
             EXPECT_NEAR(head->bounds.max.v[0] - head->bounds.min.v[0], 2 * width, 1e-5f);
             EXPECT_NEAR(a->personality->parts[2].own_joint_point.v[1], 0.5f, 1e-6f);
             // Mass grows with volume: doubled in all three directions, it is 2 * 2 * 2 = 8 times
             // as much.
             EXPECT_FLOAT_EQ(f->simple_bodies[0].body->mass, 8 * mass);
             br_vector3 half = {{0.5f, 0.5f, 0.5f}};
             // Scaling works on the shared models themselves, so the halving is both a check and
             // the way back for the cases that follow.
             ScaleAllBoners(-1, &half, 0);
             EXPECT_NEAR(head->bounds.max.v[0] - head->bounds.min.v[0], width, 1e-5f);
         }},
        {"the leg's scaling triple swaps y and z",
         [](BonedPoolsTest* t, tBoner_form*) {
             tBoner_actor* a = t->Figure();
             br_model* leg = a->personality->parts[2].models[0];
             float y = leg->bounds.max.v[1] - leg->bounds.min.v[1], z = leg->bounds.max.v[2] - leg->bounds.min.v[2];
             // The third number, 3, has to stretch the leg model along its y and leave its z
             // alone.
             br_vector3 taller = {{1.0f, 1.0f, 3.0f}};
             ScaleAllBoners(2, &taller, 0);
             EXPECT_NEAR(leg->bounds.max.v[1] - leg->bounds.min.v[1], 3 * y, 1e-5f);
             EXPECT_NEAR(leg->bounds.max.v[2] - leg->bounds.min.v[2], z, 1e-5f);
             br_vector3 back = {{1.0f, 1.0f, 1.0f / 3.0f}};
             ScaleAllBoners(2, &back, 0);
         }},
        {"a spare body needs a spare set and the bone's actor",
         [](BonedPoolsTest* t, tBoner_form*) {
             tBoner_actor* a = t->Figure();
             // Before physics there is no spare set to take a body from, so the answer is null.
             EXPECT_EQ(PrepareSpareBoneBody(a, 2, 0, 0), nullptr);
             EnterBonedActorPhysics(a, 1, 0, -1);
             ASSERT_EQ(DetachBone(a, 2, nullptr, nullptr), 1);
             tCollision_object* body = PrepareSpareBoneBody(a, 2, 0, 0);
             ASSERT_NE(body, nullptr);
             EXPECT_EQ(body->actor, a->personality->form->actor_sets[a->actor_set].actors[2]);
             a->actor_set = -1;  // as while simple during a replay
             EXPECT_EQ(PrepareSpareBoneBody(a, 2, 0, 0), nullptr);
             // Put back before the case ends, since the figure still has to be freed.
             a->actor_set = 0;
         }},
        {"the walks over bodies, models and materials",
         [](BonedPoolsTest* t, tBoner_form*) {
             t->Figure();
             // Static, so that the lambdas can count without a capture. It is set up only once,
             // hence the explicit zero before each walk.
             static int count;
             count = 0;
             ForEachBonerBody([](tCollision_object*) { count++; });
             EXPECT_EQ(count, 2 * 3 + 1);  // two boned sets of three bones, one simple body
             count = 0;
             ForEachBonerModel([](br_model*) { count++; });
             EXPECT_EQ(count, 8);  // four models and their alternates
             count = 0;
             ForEachBonerMaterial([](br_material*) { count++; });
             EXPECT_EQ(count, 2);  // the first model's and the one clone
         }},
        {"a vetoed rest keeps physics driving",
         [](BonedPoolsTest* t, tBoner_form*) {
             tBoner_actor* a = t->Figure();
             ASSERT_EQ(SetBonedActorPhysics(a, 5, 0), kBoner_done);
             // The recorded rest callback now answers no. The figure must then stay under physics
             // until the answer is put back to 1, which also clears the way for other cases.
             gBoner_calls.at_rest_answer = 0;
             EXPECT_EQ(ReturnBonedActorToAnimation(a), 0);
             EXPECT_NE(a->physics_state & kBoner_physics_drives, 0u);
             gBoner_calls.at_rest_answer = 1;
             EXPECT_EQ(ReturnBonedActorToAnimation(a), 1);
             EXPECT_EQ(a->physics_state & kBoner_physics_drives, 0u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed ASSERT leaves only the case's own lambda, so the clearing up below runs and the
        // next case still starts.
        c.check(this, form);
        for (tBoner_actor* actor : actors_) {
            FreeBonedActor(actor);
        }
        actors_.clear();
        PRAXReset();
    }
}

}  // namespace
