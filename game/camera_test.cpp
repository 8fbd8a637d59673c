/*
 * Drives the camera modes, the collision clearing, the watching of other cars and the free
 * camera's picking through the globals the game itself uses, and checks the resulting camera
 * matrix, viewed car and network requests. CameraTest builds one car and one camera actor;
 * ClearanceTest adds a wall, PickTest reuses that with the wall taken out and two target cars, and
 * WatchTest adds three cars and a set of network players. A typical test places the car, resets
 * the camera where old state matters, calls UpdateCamera with a frame time in ms and then reads
 * the camera actor back. Since the state is global, each SetUp sets what its tests depend on, and
 * the TearDowns drop pointers into fixture memory before that memory goes.
 */
#include "game/camera.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "ai/ai.h"
#include "ai/opponent_records.h"
#include "ai/pedestrians.h"
#include "cars/car.h"
#include "cars/test_car_test_support.h"
#include "commands/commands.h"
#include "game/camera_clearance.h"
#include "game/frame_render.h"
#include "game/game_test_support.h"
#include "game/headup.h"
#include "host/host.h"
#include "kit/kit.h"
#include "network/net_internal.h"
#include "network/network.h"
#include "physics/non_car_spec.h"
#include "physics/prax.h"
#include "platform/game_clock.h"
#include "platform/pd_services.h"
#include "platform/utility.h"
#include "race/general_tables.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "world/track.h"

namespace {

constexpr float kPi = 3.14159265f;

class CameraTest : public GameDataTest {
  protected:
    void SetUp() override {
        GameDataTest::SetUp();
        // Everything not set below stays zero or null, so a test that needs another field of the
        // car or its body must fill it itself.
        std::memset(&gSelf_car, 0, sizeof(gSelf_car));
        std::memset(&body_, 0, sizeof(body_));
        gSelf_car.car_master_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        gSelf_car.body = &body_;
        gSelf_car.driver = eDriver_local_human;
        gSelf_car_spec = &gSelf_car;
        gViewed_car = &gSelf_car;
        camera_actor_ = BrActorAllocate(BR_ACTOR_CAMERA, nullptr);
        static_cast<br_camera*>(camera_actor_->type_data)->hither_z = 0.1f;
        gCamera = camera_actor_;
        gChase_camera_hither = 0.1f;
        gCamera_hither = 0.05f;
        gCamera_angle = 60.0f;
        gRace_in_progress = 1;
        gCountdown = 0;
        gRace_over_time = 0;
        gAction_replay_playing = 0;
        gLook_keys = 0;
        gCar_flying = 0;
        gCockpit_on = 0;
        gMap_mode = 0;  // the race map's tests may leave the map shown
        gTrack_actor = nullptr;
        gChase_zoom = 0.2f;
        gChase_yaw = 0;
        gChase_turn_hold = 0;
        // A slot still in use from an earlier test would make RecordCameraSetting(0) keep the old
        // values.
        gCamera_settings[0].in_use = 0;
        gLast_camera_mode = -1;
        PlaceCar(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        SetCameraMode(eCamera_chase);
    }
    void TearDown() override {
        // The global is cleared before the actor it points to is freed, so nothing can reach the
        // camera through it afterwards.
        gCamera = nullptr;
        BrActorFree(camera_actor_);
        BrActorFree(gSelf_car.car_master_actor);
        gSelf_car.car_master_actor = nullptr;
        gSelf_car.body = nullptr;
        gSelf_car_spec = &gSelf_car;
        gViewed_car = nullptr;
        gRace_in_progress = 0;
        // Tests that need a track allocate it themselves; freeing the root also frees the actors
        // added below it, but not the models they show.
        if (gTrack_actor != nullptr) {
            BrActorFree(gTrack_actor);
            gTrack_actor = nullptr;
        }
        GameDataTest::TearDown();
    }
    // The car at (x, y, z) heading along angle (its forward axis, -z, turned
    // from -z towards +x), moving forwards at speed (units per ms).
    void PlaceCar(float x, float y, float z, float heading, float speed) {
        br_matrix34* m = &gSelf_car.car_master_actor->t.t.mat;
        // Heading 0 gives the identity rotation with forward (0, 0, -1); heading pi gives forward
        // (0, 0, 1).
        float s = std::sin(heading), c = std::cos(heading);
        // forward f = (s, 0, -c); z axis = -f; x axis = y x z.
        float rows[4][3] = {{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}, {x, y, z}};
        std::memcpy(m->m, rows, sizeof(rows));
        gSelf_car.speed = speed;
        // The body's velocity is in units per second while the car's speed is in units per ms,
        // hence the factor: speed 0.01 becomes 10 units a second.
        BrVector3Set(&body_.velocity, s * speed * 1000.0f, 0.0f, -c * speed * 1000.0f);
    }
    br_vector3 CameraPosition() const {
        // Row 3 of the matrix holds the translation, rows 0 to 2 the axes.
        const br_matrix34* m = &camera_actor_->t.t.mat;
        return {{m->m[3][0], m->m[3][1], m->m[3][2]}};
    }
    br_vector3 CarPosition() const {
        const br_matrix34* m = &gSelf_car.car_master_actor->t.t.mat;
        return {{m->m[3][0], m->m[3][1], m->m[3][2]}};
    }

    tCollision_object body_;
    br_actor* camera_actor_ = nullptr;
};

TEST_F(CameraTest, LivePlayReachesOnlyTheChaseAndInCarModes) {
    struct {
        int replay;
        int mode;
        int usable;
    } cases[] = {{0, 0, 1}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 1}, {0, 5, 0}, {0, 6, 0}, {0, 7, 1},
                 {0, 8, 1}, {1, 1, 1}, {1, 2, 1}, {1, 3, 1}, {1, 5, 0}, {1, 6, 0}, {0, 9, 0}, {0, -1, 0}};
    // Modes 9 and -1 check that numbers outside the list of modes are refused rather than used as
    // an index.
    for (const auto& c : cases) {
        gAction_replay_playing = c.replay;
        EXPECT_EQ(CameraModeUsable(c.mode), c.usable) << c.replay << " " << c.mode;
    }
    // Back to live play before cycling, since modes 1 to 3 count as usable in a replay and would
    // turn up in the cycle.
    gAction_replay_playing = 0;
    // One full round of the four modes usable in live play; the numbers in between are skipped and
    // the cycle wraps to 0.
    int expected[] = {4, 7, 8, 0};
    for (int mode : expected) {
        CycleCameraMode();
        EXPECT_EQ(gCamera_mode, mode);
        EXPECT_EQ(gCamera_type, mode);
    }
}

// Starts from the swinging chase and not from the plain chase of SetUp, so a toggle that came back
// to a fixed mode would fail.
TEST_F(CameraTest, TheInCarToggleComesBackToTheOutsideMode) {
    SetCameraMode(eCamera_swinging_chase);
    ToggleInCarCamera();
    EXPECT_EQ(gCamera_mode, eCamera_in_car);
    ToggleInCarCamera();
    EXPECT_EQ(gCamera_mode, eCamera_swinging_chase);
}

// The chase camera on a car driving a circle settles at the distance
// sqrt(zoom) + 0.5797101 behind the car and zoom^2 + 0.3 above it, at short
// and long frames alike.
TEST_F(CameraTest, TheChaseCameraSettlesBehindACarDrivingACircle) {
    for (uint32_t frame : {10u, 100u}) {
        const float radius = 20.0f, speed = 0.01f;  // 10 units a second
        // 10 units a second on a radius of 20 is 0.5 radians a second. The 400 frames therefore
        // cover 2 radians at 10 ms and 20 radians, over three rounds, at 100 ms.
        const float omega = speed * 1000.0f / radius;
        body_.angular_velocity = {{0.0f, -omega, 0.0f}};
        float angle = 0.0f;
        // Start behind the car.
        PlaceCar(radius, 0.0f, 0.0f, 0.0f, speed);
        ResetCameraDirection();
        for (int i = 0; i < 400; i++) {
            angle += omega * static_cast<float>(frame) * 0.001f;
            // Anticlockwise seen from above: the heading turns with the angle.
            PlaceCar(radius * std::cos(angle), 0.0f, -radius * std::sin(angle), -angle, speed);
            // The car is moved first, then the camera. In the other order the camera would be
            // measured against a car one step further on, up to 0.01 x 100 = 1 unit, far beyond
            // the tolerance of 0.001.
            UpdateCamera(&gSelf_car, frame);
        }
        br_vector3 camera = CameraPosition(), car = CarPosition();
        float dx = car.v[0] - camera.v[0], dz = car.v[2] - camera.v[2];
        float d = std::sqrt(dx * dx + dz * dz);
        // With zoom 0.2 the distance is 0.4472 + 0.5797 = 1.0269, and the height checked next is
        // 0.04 + 0.3 = 0.34.
        EXPECT_NEAR(d, std::sqrt(0.2f) + 0.5797101f, 1e-3f) << frame;
        EXPECT_NEAR(camera.v[1] - car.v[1], 0.2f * 0.2f + 0.3f, 1e-3f) << frame;
        // Behind: the camera looks along the direction of travel.
        float fx = std::sin(-angle), fz = -std::cos(-angle);
        // Cosine of the angle between the line from camera to car and the direction of travel; the
        // camera may swing out by less than 10 degrees.
        float along = (dx * fx + dz * fz) / d;
        EXPECT_GT(along, std::cos(10.0f * kPi / 180.0f)) << frame;
        // It looks at the car.
        const br_matrix34* m = &camera_actor_->t.t.mat;
        float horizontal = std::sqrt(m->m[2][0] * m->m[2][0] + m->m[2][2] * m->m[2][2]);
        // The camera looks along its negative z axis, so forward is row 2 negated. Dividing by the
        // horizontal length takes the pitch out, and 0.9 allows about 26 degrees to either side.
        float look = (-m->m[2][0] * dx - m->m[2][2] * dz) / (d * horizontal);
        EXPECT_GT(look, 0.9f) << frame;
    }
}

// The height base follows the car by (point t 5 + base) / (1 + t 5) a
// frame: time constant 0.2 s at 10 ms and 100 ms frames alike.
TEST_F(CameraTest, TheHeightLagFollowsItsTimeConstantAtShortAndLongFrames) {
    for (uint32_t frame : {10u, 100u}) {
        PlaceCar(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        // Drops the height left by the previous frame length, which would otherwise carry over
        // into the second pass.
        ResetCameraDirection();
        // One update settles the base on the car at height 0, so that the raise to 1 below is a
        // clean step.
        UpdateCamera(&gSelf_car, frame);
        EXPECT_NEAR(gChase_height, 0.0f, 1e-6f);
        PlaceCar(0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        // Both passes cover the same 200 ms: 20 frames of 10 ms or 2 frames of 100 ms.
        int frames = 200 / static_cast<int>(frame);
        for (int i = 0; i < frames; i++) {
            UpdateCamera(&gSelf_car, frame);
        }
        float t = static_cast<float>(frame) * 0.001f;
        // Each frame leaves 1 / (1 + 5t) of the gap. At 10 ms that is (1 / 1.05)^20 = 0.377, so
        // the height is 0.623; at 100 ms it is (1 / 1.5)^2 = 0.444, so 0.556.
        float expected = 1.0f - std::pow(1.0f / (1.0f + 5.0f * t), static_cast<float>(frames));
        EXPECT_NEAR(gChase_height, expected, 1e-4f) << frame;
        // The exact exponential gives 0.632 after one time constant. The coarse frames miss it by
        // 0.077, which is why the tolerance is as wide as 0.08.
        EXPECT_NEAR(gChase_height, 1.0f - std::exp(-1.0f), 0.08f) << frame;
        EXPECT_NEAR(CameraPosition().v[1], gChase_height + 0.2f * 0.2f + 0.3f, 1e-4f) << frame;
    }
}

// The ordinary lag would take a base at 0 only to 3 x 25 / 26 = 2.88 in this frame, so a frame
// this long has to set the height outright.
TEST_F(CameraTest, AFrameOfFiveSecondsPutsTheHeightOnTheCar) {
    PlaceCar(0.0f, 3.0f, 0.0f, 0.0f, 0.0f);
    UpdateCamera(&gSelf_car, 5000);
    EXPECT_FLOAT_EQ(gChase_height, 3.0f);
}

TEST_F(CameraTest, TheZoomKeysKeepTheZoomInItsRange) {
    struct {
        int keys;
        float zoom;
        float distance;
    } cases[] = {{kLook_up, 2.0f, 1.9939237f}, {kLook_down, 0.1f, 0.8959378f}};
    for (const auto& c : cases) {
        gLook_keys = c.keys;
        // Twenty seconds of a held key, long enough to run into the limit; the exact comparison
        // below holds because the zoom is clamped there and does not drift past it.
        for (int i = 0; i < 200; i++) {
            UpdateCamera(&gSelf_car, 100);
        }
        EXPECT_FLOAT_EQ(gChase_zoom, c.zoom);
        EXPECT_NEAR(std::sqrt(gChase_zoom) + 0.5797101f, c.distance, 1e-5f);
    }
}

// Pressing both keys zeroes the yaw and starts a hold, which lasts until an update sees neither
// key down.
TEST_F(CameraTest, BothTurnKeysSnapTheCameraBehindUntilReleased) {
    gLook_keys = kLook_right;
    UpdateCamera(&gSelf_car, 100);
    EXPECT_NE(gChase_yaw, 0);
    gLook_keys = kLook_left | kLook_right;
    UpdateCamera(&gSelf_car, 100);
    EXPECT_EQ(gChase_yaw, 0);
    gLook_keys = kLook_right;  // one key still held: the turn stays held
    UpdateCamera(&gSelf_car, 100);
    EXPECT_EQ(gChase_yaw, 0);
    gLook_keys = 0;
    // This update is needed: the release is noticed only in a frame that runs with no key set, not
    // by changing gLook_keys alone.
    UpdateCamera(&gSelf_car, 100);
    gLook_keys = kLook_right;
    UpdateCamera(&gSelf_car, 100);
    EXPECT_NE(gChase_yaw, 0);
}

TEST_F(CameraTest, ACarParkedOutsideTheWorldIsNotFollowed) {
    // Gives the camera a proper place behind the car first, which is then the place it must keep.
    UpdateCamera(&gSelf_car, 100);
    br_vector3 before = CameraPosition();
    PlaceCar(600.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    UpdateCamera(&gSelf_car, 100);
    br_vector3 after = CameraPosition();
    // Compared byte for byte, since even a slight easing towards the distant car would count as
    // following it.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(before)), 0);
}

TEST_F(CameraTest, TheCountdownStartsTheCameraTenHigher) {
    gCountdown = 7;
    // The reset reads gCountdown, so the countdown has to be set before it. The car is at height
    // 0, which makes the base exactly 10.
    ResetCameraDirection();
    EXPECT_FLOAT_EQ(gChase_height, 10.0f);
    UpdateCamera(&gSelf_car, 200);
    EXPECT_NEAR(gChase_height, 9.0f, 1e-5f);  // 5 units a second, frames of at most 0.2 s
    gCountdown = 0;
}

// A slot goes from free to in use on the first record, ignores further records, and becomes free
// again when recalled.
TEST_F(CameraTest, CameraSettingsAreKeptAndRestoredOnce) {
    gChase_zoom = 0.5f;
    gChase_yaw = 1000;
    RecordCameraSetting(0);
    gChase_zoom = 1.5f;
    RecordCameraSetting(0);  // in use: kept as it was
    gChase_yaw = 0;
    RecallCameraSetting(0);
    EXPECT_FLOAT_EQ(gChase_zoom, 0.5f);
    EXPECT_EQ(gChase_yaw, 1000);
    // Set apart from the recorded 0.5, so that a second restore from the slot would show.
    gChase_zoom = 1.0f;
    RecallCameraSetting(0);  // free: nothing
    EXPECT_FLOAT_EQ(gChase_zoom, 1.0f);
}

// A wall across the line from the car to the wanted camera point.
class ClearanceTest : public CameraTest {
  protected:
    void SetUp() override {
        CameraTest::SetUp();
        // The base TearDown frees this track root, and the wall actor with it.
        gTrack_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        br_model* wall = BrModelAllocate("wall", 4, 2);
        const float corners[4][3] = {{-50, -50, -5}, {50, -50, -5}, {50, 50, -5}, {-50, 50, -5}};
        for (int i = 0; i < 4; i++) {
            BrVector3Set(&wall->vertices[i].p, corners[i][0], corners[i][1], corners[i][2]);
        }
        // Two triangles sharing the diagonal from corner 0 to corner 2 make a square of 100 by 100
        // at z = -5.
        const br_uint16 faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int f = 0; f < 2; f++) {
            for (int k = 0; k < 3; k++) {
                wall->faces[f].vertices[k] = faces[f][k];
            }
        }
        // Has to follow the filling of vertices and faces, because the model's derived data is
        // worked out from them.
        BrModelUpdate(wall, BR_MODU_ALL);
        br_actor* actor = BrActorAdd(gTrack_actor, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
        actor->model = wall;
        wall_ = wall;
    }
    void TearDown() override {
        // The actors go first, so no actor is left pointing at the model when it is freed.
        CameraTest::TearDown();
        BrModelFree(wall_);
    }
    // Owned by the fixture and not by the actor that shows it, so a test may remove that actor and
    // hang the same model in the track again.
    br_model* wall_ = nullptr;
};

// Three wanted points lie past the wall, one of them off to the side. The last is half a unit
// short of it and still counts as blocked: 4.5 x 1.25 = 5.625 reaches beyond z = -5.
TEST_F(ClearanceTest, ACameraBehindAWallIsPlacedInFrontOfIt) {
    struct {
        float x, y, z;
    } wanted[] = {{0.0f, 0.5f, -10.0f}, {0.0f, 0.5f, -6.0f}, {2.0f, 1.0f, -20.0f}, {0.0f, 0.0f, -4.5f}};
    br_vector3 target = {{0.0f, 0.0f, 0.0f}};
    for (const auto& w : wanted) {
        br_vector3 camera = {{w.x, w.y, w.z}};
        float length = BrVector3Length(&camera);
        CollideCameraWithWorld(&target, &camera, nullptr);
        EXPECT_EQ(gCamera_blocked, 1) << w.z;
        EXPECT_GT(camera.v[2], -5.0f) << w.z;  // the target's side of the wall
        br_vector3 offset;
        BrVector3Sub(&offset, &camera, &target);
        // The factors 0.8 and 1.25 cancel to 1, so the camera must end no farther from the target
        // than the point it asked for.
        EXPECT_LE(BrVector3Length(&offset), 0.8f * 1.25f * length + 1e-4f) << w.z;
    }
}

// The camera is on the far side of the target from the wall. The flag must be written as 0 here
// too, not just left alone, since an earlier call may have set it.
TEST_F(ClearanceTest, AClearCameraIsNotMoved) {
    br_vector3 target = {{0.0f, 0.0f, 0.0f}};
    br_vector3 camera = {{0.0f, 0.5f, 3.0f}};
    CollideCameraWithWorld(&target, &camera, nullptr);
    EXPECT_EQ(gCamera_blocked, 0);
    EXPECT_FLOAT_EQ(camera.v[1], 0.5f);
    EXPECT_FLOAT_EQ(camera.v[2], 3.0f);
}

TEST_F(ClearanceTest, TheChaseCameraOfACarFacingTheWallStaysOnItsSide) {
    // The car drives away from the wall: the camera behind it would be past it.
    PlaceCar(0.0f, 0.0f, -4.5f, kPi, 0.005f);
    // Heading pi points the car towards +z, and the camera wants to be about 1.03 behind it, near
    // z = -5.53 and so beyond the wall.
    ResetCameraDirection();
    // The car is not moved between frames, so the wanted point stays behind the wall and every
    // frame has to clear the camera anew.
    for (int i = 0; i < 50; i++) {
        UpdateCamera(&gSelf_car, 20);
        EXPECT_EQ(gCamera_blocked, 1);
        EXPECT_GT(CameraPosition().v[2], -5.0f);
    }
}

TEST_F(CameraTest, TheUnderWaterRuleTakesTheLowestPointOfTheCar) {
    body_.bounds.min = {{-1.0f, -0.5f, -2.0f}};
    body_.bounds.max = {{1.0f, 0.5f, 2.0f}};
    PlaceCar(0.0f, 2.0f, 0.0f, 0.0f, 0.0f);  // lowest point 1.5 + 1 x 0.1449
    struct {
        float level;
        int under;
    } cases[] = {{kNo_surface_level, 0}, {1.0f, 0}, {1.64f, 0}, {1.65f, 1}, {3.0f, 1}};
    // The levels 1.64 and 1.65 lie on either side of the lowest point, 1.6449; a body without a
    // water surface is never under water.
    for (const auto& c : cases) {
        body_.surface_level = c.level;
        EXPECT_EQ(CarLowestPointUnderWater(&gSelf_car), c.under) << c.level;
    }
}

TEST_F(CameraTest, AimingLooksAtThePointPitchedByTheFieldOfView) {
    br_vector3 camera = {{0.0f, 1.0f, 5.0f}};
    // The aim takes the camera's position from this matrix and changes the rotation, so the
    // position is written first.
    br_matrix34* m = &camera_actor_->t.t.mat;
    m->m[3][0] = camera.v[0];
    m->m[3][1] = camera.v[1];
    m->m[3][2] = camera.v[2];
    br_vector3 point = {{0.0f, 1.0f, 0.0f}};
    AimCameraAtPoint(&point, 0.0f);
    EXPECT_NEAR(m->m[2][2], 1.0f, 1e-5f);  // looking along -z
    EXPECT_NEAR(m->m[1][1], 1.0f, 1e-5f);
    AimCameraAtPoint(&point, 1.0f);
    // Forward is the negated z axis, so its height is -m[2][1], and for a unit axis the arc sine
    // of that is the pitch.
    float pitch = std::asin(-m->m[2][1]);  // forward's height
    float fov = BrAngleToRadian(static_cast<br_camera*>(camera_actor_->type_data)->field_of_view);
    // Lifted above the line to the point: the point sits below the middle.
    EXPECT_NEAR(pitch, 0.2f * fov, 1e-4f);
    // Raising the camera to 2 puts the point 1 below and 5 ahead, an angle of about -11.3 degrees.
    // The field of view's share is added to that angle and does not replace it.
    m->m[3][1] = 2.0f;
    AimCameraAtPoint(&point, 1.0f);
    EXPECT_NEAR(std::asin(-m->m[2][1]), std::atan2(-1.0f, 5.0f) + 0.2f * fov, 1e-4f);
}

TEST_F(CameraTest, TheStartLookPointIsTheMeanOfMoreThanTwoCars) {
    TestCar others[2];
    for (int i = 0; i < 2; i++) {
        others[i].At(3.0f * (i + 1), 0.0f, 0.0f);
    }
    // The list is global and the two cars are locals of this test, so the old entries go back
    // before the locals are destroyed.
    tCar_spec* kept[3] = {gLoaded_cars[0], gLoaded_cars[1], gLoaded_cars[2]};
    gLoaded_cars[0] = &gSelf_car;
    gLoaded_cars[1] = &others[0];
    // With the third entry null two cars count, and the point is the player's x = 0 and not their
    // mean of 1.5. With all three it is (0 + 3 + 6) / 3 = 3.
    gLoaded_cars[2] = nullptr;
    SetLookAtStartPoint();
    EXPECT_FLOAT_EQ(gStart_look_point.v[0], 0.0f);  // two cars: the player's
    gLoaded_cars[2] = &others[1];
    SetLookAtStartPoint();
    EXPECT_FLOAT_EQ(gStart_look_point.v[0], 3.0f);
    for (int i = 0; i < 3; i++) {
        gLoaded_cars[i] = kept[i];
    }
}

// The player's car and three others, each with an actor: the opponent car
// list, the network players or the opponents of the race.
class WatchTest : public CameraTest {
  protected:
    enum { kOthers = 3 };
    void SetUp() override {
        CameraTest::SetUp();
        for (int i = 0; i < kOthers; i++) {
            others_[i].At(5.0f * (i + 1), 0.0f, 0.0f).WithBody();
            std::snprintf(others_[i].name, sizeof(others_[i].name), "Car %d", i);
        }
        std::snprintf(gSelf_car.name, sizeof(gSelf_car.name), "Own car");
        // The player's own car is part of the list at index 0, so cycling through the opponents
        // also comes back to it.
        gOpponent_cars[0] = &gSelf_car;
        for (int i = 0; i < kOthers; i++) {
            gOpponent_cars[i + 1] = &others_[i];
        }
        gOpponent_car_count = 1 + kOthers;
        // Player 0 (this machine) drives the player's car.
        std::memset(gNet_players, 0, sizeof(gNet_players));
        gNet_player_count = 1 + kOthers;
        for (int i = 0; i < gNet_player_count; i++) {
            // The ids start at 100, so code that confused an id with an index into the player
            // table would not match by chance.
            gNet_players[i].id = 100 + i;
            gNet_players[i].car = i == 0 ? &gSelf_car : &others_[i - 1];
            // Rankings run 10, 9, 8, 7, which makes player 3, the last one, the leader at first.
            gNet_players[i].ranking = 10 - i;
            std::snprintf(gNet_players[i].player_name, sizeof(gNet_players[i].player_name), "Player%d", i);
        }
        game_ = {};
        gNet_current_game = &game_;
        gNet_special_player = -1;
        gWatch_others = 0;
        gWatch_index = -1;
        gWatch_cycle_index = -1;
        gWatch_request_id = -1;
        gRace_outcome = -1;
        // The text table is pointed at buffers inside the fixture; TearDown must put the old
        // pointers back before those buffers go.
        kept_texts_[0] = gGame_texts[217];
        kept_texts_[1] = gGame_texts[218];
        gGame_texts[217] = watching_;
        gGame_texts[218] = leader_;
        // Head-up slots of kinds 4 and 6, and a clock well past the last message.
        for (int kind : {4, 6}) {
            tHeadup_item* item = &gSelf_car.headup_layouts[0].items[kind];
            item->numbers[0] = 320;
            item->numbers[1] = 100 + 20 * kind;
        }
        gHeadup_layout_set = 0;
        ResetHeadups();
        PDInitTimers();
        HostSleep(5000);
    }
    void TearDown() override {
        ResetHeadups();
        gGame_texts[217] = kept_texts_[0];
        gGame_texts[218] = kept_texts_[1];
        gRace_outcome = -1;
        gOpponent_car_count = 0;
        gNet_player_count = 0;
        gNet_current_game = nullptr;
        gNet_mode = 0;
        // Requests queued by the client tests would otherwise still be there for the next test to
        // count.
        NetClearGuarantees();
        NetFreeMessages();
        gThis_net_player_index = 0;
        gThis_net_player_id = 0;
        CameraTest::TearDown();
    }
    // The text shown in a slot of the kind, or "" when none.
    static std::string HeadupText(int kind) {
        // Takes the first occupied slot of the kind. An occupied slot with empty text gives the
        // same result as no slot.
        for (const tHeadup_slot& slot : gHeadup_slots) {
            if (slot.state != eHeadup_free && slot.kind == kind) {
                return slot.text;
            }
        }
        return "";
    }

    // This machine as a client, listed last without a car, asking the host
    // (player 0).
    void JoinAsClient() {
        gNet_mode = eNet_mode_client;
        // The new entry is index 4 with id 104. Its car is null because SetUp cleared the table,
        // and its ranking of 99 keeps it from being the leader.
        tNet_player& me = gNet_players[gNet_player_count];
        me.id = 100 + gNet_player_count;
        me.ranking = 99;
        gThis_net_player_index = gNet_player_count;
        gThis_net_player_id = me.id;
        // Raised last, because the old count is the new player's index and goes into the id.
        gNet_player_count++;
    }
    // The ids of the watching contents queued for the host, each one
    // guaranteed (its number follows it).
    static std::vector<int> WatchRequests() {
        std::vector<int> ids;
        const tNet_message* batch = gNet_players[0].batch;
        int end = batch != nullptr ? NetMessageLength(batch) : 0;
        // Contents start at byte 24, and each begins with its own length, by which the walk steps
        // on. A length below 2 ends the loop, as a zero would keep it on the same spot for ever.
        for (int at = 24; at + 2 <= end && batch->bytes[at] >= 2; at += batch->bytes[at]) {
            const uint8_t* c = batch->bytes + at;
            if (c[1] != eNet_watching) {
                continue;
            }
            EXPECT_EQ(c[0], 8);
            EXPECT_TRUE(at + 8 + 2 <= end && c[8 + 1] == eNet_guarantee_number);
            // The id is stored low byte first, so 101 is the bytes 101, 0, 0, 0. The top byte is
            // made unsigned before the shift so that a large value does not overflow an int.
            ids.push_back(static_cast<int>(c[4] | c[5] << 8 | c[6] << 16 | static_cast<uint32_t>(c[7]) << 24));
        }
        return ids;
    }

    TestCar others_[kOthers];
    tNet_game_details game_ = {};
    char watching_[16] = "Watching";
    char leader_[16] = "Leader";
    char* kept_texts_[2] = {};
};

// The first press leaves the player's own car for index 1; the loop then goes to indices 2 and 3,
// wraps to 0 and reaches 1 again.
TEST_F(WatchTest, TheWatchKeyCyclesTheOpponentCarsAndWraps) {
    WatchNextCar();
    EXPECT_EQ(gViewed_car, &others_[0]);
    EXPECT_EQ(HeadupText(4), "Car 0");
    tCar_spec* expected[] = {&others_[1], &others_[2], &gSelf_car, &others_[0]};
    for (tCar_spec* car : expected) {
        WatchNextCar();
        EXPECT_EQ(gViewed_car, car);
    }
    // The camera went behind the last one.
    EXPECT_EQ(gChase_yaw, 0);
    br_vector3 camera = CameraPosition();
    // No UpdateCamera has run in this test, so the position comes from the switch itself. The car
    // is at x = 5 and the chase distance is about 1.03, within the margin of 1.5.
    EXPECT_NEAR(camera.v[0], 5.0f, 1.5f);
}

// The next player is found from the car being viewed, which is set directly here. A host switches
// at once, and the notice shows the player's name and not the car's.
TEST_F(WatchTest, AHostWatchesTheNextPlayersCarAndShowsTheName) {
    gNet_mode = eNet_mode_host;
    gViewed_car = &others_[1];  // player 2's
    WatchNextCar();
    EXPECT_EQ(gViewed_car, &others_[2]);
    EXPECT_EQ(HeadupText(4), "Player3");
    WatchNextCar();
    EXPECT_EQ(gViewed_car, &gSelf_car);
    EXPECT_EQ(NetGuaranteeCount(), 0);  // nothing asked of anybody
}

// On a client the key only queues a request; the view changes when FindCarInNetGameToWatch is
// called with the id. Until then further presses are ignored, which is why one id is queued after
// two of them.
TEST_F(WatchTest, AClientAsksTheHostOnceUntilTheAnswerComes) {
    JoinAsClient();
    WatchNextCar();
    WatchNextCar();  // the answer is awaited: nothing
    EXPECT_EQ(WatchRequests(), std::vector<int>{101});
    EXPECT_EQ(gNet_players[gThis_net_player_index].watched_id, 101);
    EXPECT_EQ(gViewed_car, &gSelf_car);
    FindCarInNetGameToWatch(101);
    EXPECT_EQ(gViewed_car, &others_[0]);
    FindCarInNetGameToWatch(101);  // reported again with each car state: stays
    EXPECT_EQ(gViewed_car, &others_[0]);
    // The answer has ended the wait, so this press asks again, now for the player after the one
    // being watched.
    WatchNextCar();
    EXPECT_EQ(WatchRequests(), (std::vector<int>{101, 102}));
    FindCarInNetGameToWatch(999);  // no such player
    EXPECT_EQ(gViewed_car, &others_[0]);
}

TEST_F(WatchTest, TheLeaderIsTheSpecialRoleHolderOrTheLowestRanking) {
    struct {
        int type;
        int special;
        int rankings[4];
        int leader;
    } cases[] = {
        {0, -1, {4, 3, 2, 5}, 2},                           // lowest ranking
        {0, -1, {4, 2, 2, 5}, 1},                           // the first on ties
        {0, 3, {4, 2, 2, 5}, 1},                            // the role counts in type 7 only
        {7, 3, {4, 2, 2, 5}, 3},  {7, 4, {4, 2, 9, 5}, 1},  // no such player: by ranking
    };
    for (const auto& c : cases) {
        // gNet_current_game points at game_, so changing the type here changes the rule the lookup
        // follows.
        game_.type = c.type;
        gNet_special_player = c.special;
        for (int i = 0; i < 4; i++) {
            gNet_players[i].ranking = c.rankings[i];
        }
        EXPECT_EQ(FindNetLeaderCar(), gNet_players[c.leader].car) << c.type << " " << c.special;
    }
}

// Ten seconds after the race is over a knocked-out host watches the
// leader, with a notice once a second while the outcome is undecided.
TEST_F(WatchTest, AfterTheRaceTheHostWatchesTheLeaderWithANotice) {
    gNet_mode = eNet_mode_host;
    game_.type = 4;
    UpdateCamera(&gSelf_car, 100);
    EXPECT_EQ(gWatch_others, 0);
    // A value other than zero marks the race as over; setting it back to 0 at the end of the test
    // is what clears the watch.
    gRace_over_time = 5000;
    gRace_start_time = PDGetMilliseconds();
    UpdateCamera(&gSelf_car, 100);
    HostSleep(9000);
    UpdateCamera(&gSelf_car, 100);
    EXPECT_EQ(gWatch_others, 0);
    EXPECT_EQ(gViewed_car, &gSelf_car);
    // With the 9000 ms before it this makes 10.1 seconds: the view is unchanged at nine and
    // switches just past ten.
    HostSleep(1100);
    UpdateCamera(&gSelf_car, 100);
    EXPECT_EQ(gWatch_others, 1);
    // An index of -1 means the leader is followed, whoever that is at the time; stepping through
    // players replaces it with a fixed choice.
    EXPECT_EQ(gWatch_index, -1);
    EXPECT_EQ(gViewed_car, &others_[2]);  // player 3 ranks lowest
    EXPECT_EQ(HeadupText(6), "Leader Player3");
    // The watch key goes through the players, then back to the leader.
    WatchNextPlayer();
    EXPECT_EQ(gViewed_car, &gSelf_car);
    WatchNextPlayer();
    EXPECT_EQ(gViewed_car, &others_[0]);
    // A second has to pass before the next notice is due, and clearing the head-ups makes sure the
    // text read is the new one.
    HostSleep(1000);
    ResetHeadups();
    UpdateCamera(gViewed_car, 100);
    EXPECT_EQ(HeadupText(6), "Watching Player1");
    // A new leader is followed.
    gWatch_index = -1;
    // Below every other ranking, so player 2 becomes the leader, and the view moves without a key
    // press.
    gNet_players[2].ranking = -5;
    UpdateCamera(gViewed_car, 100);
    EXPECT_EQ(gViewed_car, &others_[1]);
    EXPECT_EQ(gWatch_index, -1);
    // A decided race shows no notice.
    gRace_outcome = 2;
    // Without this second the empty text could just mean that no notice was due yet.
    HostSleep(1000);
    ResetHeadups();
    UpdateCamera(gViewed_car, 100);
    EXPECT_EQ(HeadupText(6), "");
    // A new race clears the watch.
    gRace_over_time = 0;
    UpdateCamera(gViewed_car, 100);
    EXPECT_EQ(gWatch_others, 0);
}

// The watching of others lasts from a race's end to the next race.
TEST_F(WatchTest, ANewRaceEndsTheWatchingOfTheLastOne) {
    // All four values differ from their cleared state, so each check below proves that
    // InitRaceCamera wrote it.
    gNet_mode = eNet_mode_host;
    gWatch_others = 1;
    gWatch_index = 1;
    gWatch_cycle_index = 2;
    gWatch_request_id = 102;
    InitRaceCamera();
    EXPECT_EQ(gWatch_others, 0);
    EXPECT_EQ(gWatch_index, -1);
    EXPECT_EQ(gWatch_cycle_index, -1);
    EXPECT_EQ(gWatch_request_id, -1);
    gViewed_car = &gSelf_car;
    // From the cleared state the first step lands on player 0, whose car is the player's own; a
    // kept index would go on to somebody else's.
    WatchNextPlayer();
    EXPECT_EQ(gViewed_car, &gSelf_car);
}

TEST_F(CameraTest, TheThreeDistanceLimitsTakeTheOneValue) {
    SetCameraDistanceLimits(1000.0f);
    for (float limit : gCamera_distance_limits) {
        EXPECT_EQ(limit, 1000.0f);
    }
    SetCameraDistanceLimits(0.0f);
}

TEST_F(WatchTest, AfterTheRaceAClientAsksForTheLeaderOnce) {
    JoinAsClient();
    game_.type = 0;
    gRace_over_time = 5000;
    gRace_start_time = PDGetMilliseconds();
    UpdateCamera(&gSelf_car, 100);
    // One millisecond past the ten seconds. The five updates that follow all find the leader still
    // unanswered, yet only one request may be queued.
    HostSleep(10001);
    for (int i = 0; i < 5; i++) {
        UpdateCamera(&gSelf_car, 100);
    }
    EXPECT_EQ(WatchRequests(), std::vector<int>{103});
    FindCarInNetGameToWatch(103);
    EXPECT_EQ(gViewed_car, &others_[2]);
    // The leader, player 3 with id 103, is now in view, so a further update has nothing to ask
    // for.
    UpdateCamera(gViewed_car, 100);
    EXPECT_EQ(WatchRequests(), std::vector<int>{103});
}

// The free camera at the origin looking along -z, 100 to its far plane.
class PickTest : public ClearanceTest {
  protected:
    void SetUp() override {
        ClearanceTest::SetUp();
        // Only the actor is removed and freed; wall_ stays valid for the test that puts it back.
        BrActorFree(BrActorRemove(gTrack_actor->children));  // no wall unless a test puts one
        br_camera* data = static_cast<br_camera*>(camera_actor_->type_data);
        data->yon_z = 100.0f;
        data->field_of_view = BR_ANGLE_DEG(90);
        BrMatrix34Identity(&camera_actor_->t.t.mat);
        gAction_replay_playing = 1;
        SetCameraMode(eCamera_free);
        for (int i = 0; i < 2; i++) {
            cars_[i].At(0.0f, 0.0f, 0.0f).WithBody(1.0f, {{{-1.0f, -1.0f, -2.0f}}, {{1.0f, 1.0f, 2.0f}}});
            gOpponent_specs[i].car_spec = &cars_[i];
        }
        gNum_opponent_specs = 2;
        // The player's car would otherwise sit at the origin, right where the picking ray starts.
        gSelf_car.car_master_actor->t.t.mat.m[3][0] = 50.0f;  // off the ray
    }
    void TearDown() override {
        // The records point at cars_, which is destroyed with the fixture, so the count is dropped
        // to 0.
        gNum_opponent_specs = 0;
        gAction_replay_playing = 0;
        ClearanceTest::TearDown();
    }
    void PlaceAt(int i, float x, float z) { BrMatrix34Translate(&cars_[i].car_master_actor->t.t.mat, x, 0.0f, z); }

    TestCar cars_[2];
};

TEST_F(PickTest, APickOfNothingAimsAtTheFarPoint) {
    PlaceAt(0, 30.0f, -10.0f);
    PlaceAt(1, -30.0f, -10.0f);
    struct {
        int x, y;
        float px, py;
    } cases[] = {{320, 240, 0.0f, 0.0f}, {560, 240, 100.0f, 0.0f}, {320, 0, 0.0f, 100.0f}};
    // With a 90 degree field of view the far plane at 100 reaches 100 up from the middle, over 240
    // pixels. Both x = 560 and y = 0 are 240 pixels from the centre, hence the 100 in each case.
    for (const auto& c : cases) {
        PickCarUnderPointer(c.x, c.y, 0);
        EXPECT_EQ(gFree_target_kind, 1);
        EXPECT_NEAR(gFree_target_point.v[0], c.px, 1e-3f);
        EXPECT_NEAR(gFree_target_point.v[1], c.py, 1e-3f);
        EXPECT_NEAR(gFree_target_point.v[2], -100.0f, 1e-3f);
    }
    // The track shortens the ray.
    BrActorAdd(gTrack_actor, BrActorAllocate(BR_ACTOR_MODEL, nullptr))->model = wall_;
    PickCarUnderPointer(320, 240, 0);
    EXPECT_EQ(gFree_target_kind, 1);
    EXPECT_NEAR(gFree_target_point.v[2], -5.0f, 1e-3f);
}

TEST_F(PickTest, TheNearestCarUnderThePointerBecomesTheTarget) {
    struct {
        float z0, z1;
        int picked;
    } cases[] = {{-20.0f, -40.0f, 0}, {-40.0f, -20.0f, 1}, {-20.0f, 40.0f, 0}};
    // The third case has a car at z = 40, behind the camera, which must not be picked.
    for (const auto& c : cases) {
        PlaceAt(0, 0.0f, c.z0);
        PlaceAt(1, 0.0f, c.z1);
        PickCarUnderPointer(320, 240, 0);
        EXPECT_EQ(gFree_target_kind, 2);
        EXPECT_EQ(gFree_target_car, &cars_[c.picked]);
        // The ray stops where it enters the car's bounds, 2 in front of its centre: a car at -20
        // gives -18.
        EXPECT_NEAR(gFree_target_point.v[2], (c.picked == 0 ? c.z0 : c.z1) + 2.0f, 1e-3f);  // its near face
    }
    // A set flag, or another camera mode, picks nothing.
    gFree_target_kind = 0;
    PickCarUnderPointer(320, 240, 1);
    EXPECT_EQ(gFree_target_kind, 0);
    SetCameraMode(eCamera_chase);
    PickCarUnderPointer(320, 240, 0);
    EXPECT_EQ(gFree_target_kind, 0);
}

// A box of a non-car object between the target and the camera, on the
// physics active list.
TEST_F(CameraTest, AMovingObjectThatBlocksTheCameraIsCleared) {
    PRAXReset();
    tNon_car_spec specs[2] = {};
    tCollision_object body = {};
    tCollision_shape box = {};
    box.type = kShape_box;
    // The box is 0.5 deep on each side of its actor at z = -5, so it spans -5.5 to -4.5. A cleared
    // camera must end up nearer than -4.5.
    box.box = {{{-2.0f, -2.0f, -0.5f}}, {{2.0f, 2.0f, 0.5f}}};
    br_actor* actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    BrMatrix34Translate(&actor->t.t.mat, 0.0f, 0.0f, -5.0f);
    body.actor = actor;
    body.shapes = &box;
    body.owner = &specs[1];
    body.owner_kind = 1;
    specs[1].body = &body;
    gNon_car_specs = specs;
    gNum_non_car_specs = 2;
    ASSERT_EQ(PRAXAddActiveObject(&body), kPRAX_ok);
    struct {
        uint32_t flags;
        int blocked;
    } cases[] = {{0, 0}, {kNon_car_sparky, 0}, {kNon_car_block_camera, 1}};
    br_vector3 target = {{0.0f, 0.0f, 0.0f}};
    // The box stands in the line every time; only the spec flag decides whether it counts, so the
    // first two cases leave the camera where it was asked to be.
    for (const auto& c : cases) {
        specs[1].spec_flags = c.flags;
        br_vector3 camera = {{0.0f, 0.5f, -10.0f}};
        CollideCameraWithWorld(&target, &camera, nullptr);
        EXPECT_EQ(gCamera_blocked, c.blocked) << c.flags;
        if (c.blocked) {
            EXPECT_GT(camera.v[2], -4.5f);
        } else {
            EXPECT_FLOAT_EQ(camera.v[2], -10.0f);
        }
    }
    // Takes the body off the active list while it still exists, as it is a local of this test.
    PRAXReset();
    gNon_car_specs = nullptr;
    gNum_non_car_specs = 0;
    BrActorFree(actor);
}

}  // namespace

namespace {

// The pedestrian camera chases the watched pedestrian's root; with no
// pedestrian it follows nothing.
TEST_F(CameraTest, ThePedestrianCameraChasesTheWatchedPedestrian) {
    EXPECT_EQ(PlacePedestrianCamera(40), 0);
    tBoner_actor figure{};
    figure.actor_set = -1;
    BrMatrix34Identity(&figure.simple_matrix);
    // The root's position is read from row 3 of the figure's matrix, here (20, 0, -7).
    figure.simple_matrix.m[3][0] = 20.0f;
    figure.simple_matrix.m[3][2] = -7.0f;
    tPedestrian pedestrian{};
    pedestrian.boned_actor = &figure;
    tPedestrian* saved_array = gPedestrian_array;
    int saved_count = gPedestrian_count;
    gPedestrian_array = &pedestrian;
    gPedestrian_count = 1;
    int followed = 0;
    // Four seconds of 40 ms frames let the camera travel from the origin to the pedestrian; each
    // call returns 1 while there is one to follow, which makes the sum 100.
    for (int f = 0; f < 100; f++) {
        followed += PlacePedestrianCamera(40);
    }
    // The array points at a local, so the saved one goes back as soon as the frames are done.
    gPedestrian_array = saved_array;
    gPedestrian_count = saved_count;
    EXPECT_EQ(followed, 100);
    br_vector3 camera = CameraPosition();
    float dx = camera.v[0] - 20.0f, dz = camera.v[2] + 7.0f;
    EXPECT_LT(std::sqrt(dx * dx + dz * dz), 3.0f);
}

}  // namespace
