/*
 * Records live state into the replay pipe, closes frames with a time event, then switches replay
 * on and steps it to see whether the same state comes back. The fixture puts its own cars behind
 * the global car pointers, so playback acts on objects the test owns. The usual order is change
 * and record, EndFrame, StartReplay, a jump or a new rate, then MoveReplay, after which the state
 * is read straight from the globals. Two table-driven tests run that order over many event types.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "ai/opponent_records.h"
#include "ai/physics_set.h"
#include "cars/test_car_test_support.h"
#include "game/frame_render.h"
#include "kit/actor.h"
#include "kit/material.h"
#include "kit/model.h"
#include "physics/prax.h"
#include "race/race_state.h"
#include "replay/pipe_test_support.h"
#include "replay/playback.h"
#include "replay/replay.h"
#include "world/effects.h"
#include "world/funks.h"
#include "world/grooves.h"
#include "world/oil_spills.h"
#include "world/skid_marks.h"
#include "world/sparks.h"

namespace {

// Keeps the earlier values of the globals it replaces, since gtest builds a new fixture object for
// each test while the globals live on.
class PlaybackTest : public PipeTest {
  protected:
    void SetUp() override {
        PipeTest::SetUp();
        saved_self_ = gSelf_car_spec;
        saved_opponents_ = gNum_opponent_specs;
        gSelf_car_spec = &player_;
        gNum_opponent_specs = 0;
        saved_spec_ = gOpponent_specs[0].car_spec;
        // The slot is filled while the count is 0, so a test brings the opponent in just by
        // setting gNum_opponent_specs to 1.
        gOpponent_specs[0].car_spec = &opponent_;
        player_.At(0.0f, 0.0f, 0.0f).WithBody();
        InitCarReplayIds();
        // Written whole, so a rate or pause left by an earlier test can't carry over.
        gReplay = {1.0f, 1, 1, 0, 0, 0, 0, 0};
        ResetSparks();
        SetViewOffset(0, 0);
    }
    // Undoes SetUp with the base last. gOpponent_physics_changed is cleared as well, though SetUp
    // doesn't touch it, so a change made during a test ends with that test.
    void TearDown() override {
        gSelf_car_spec = saved_self_;
        gNum_opponent_specs = saved_opponents_;
        gOpponent_specs[0].car_spec = saved_spec_;
        gOpponent_physics_changed = 0;
        ResetSparks();
        SetViewOffset(0, 0);
        gReplay = {1.0f, 1, 1, 0, 0, 0, 0, 0};
        PipeTest::TearDown();
    }
    // The time event closes a frame: what was piped since the last one belongs to this frame, and
    // t becomes gReplay_time when the frame is replayed.
    void EndFrame(uint32_t t) { PipeEvent(kPipe_frame_time, 0, {PipeValue(4, 0, t)}); }
    // The call is a toggle, so it must be made while replay is off; a second one would end the
    // replay. A failed ASSERT here leaves only this helper, and the test carries on.
    void StartReplay() { ASSERT_EQ(ToggleActionReplay(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1); }

    struct tSnapshot {
        br_matrix34 matrix;
        float speed;
        int damage[kZorevu_unit_count];
        int shake_x, shake_y;
        uint32_t clock;
    };
    // Reads the live globals, so the same function serves while recording and while replaying. The
    // clock means something only after a replay step, which is why the recording's clock is never
    // compared.
    tSnapshot Snap() {
        tSnapshot s = {};
        s.matrix = player_.car_master_actor->t.t.mat;
        s.speed = player_.speed;
        for (int u = 0; u < kZorevu_unit_count; u++) {
            s.damage[u] = player_.zorevu_units[u].zorevu_level;
        }
        s.shake_x = gView_offset_x;
        s.shake_y = gView_offset_y;
        s.clock = gReplay_time;
        return s;
    }
    // Compares bytes, so a backward step must return the exact float bits of the forward pass. The
    // clock is left to the caller.
    static void ExpectSame(const tSnapshot& a, const tSnapshot& b) {
        EXPECT_EQ(std::memcmp(&a.matrix, &b.matrix, sizeof(a.matrix)), 0);
        EXPECT_EQ(std::memcmp(&a.speed, &b.speed, sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(a.damage, b.damage, sizeof(a.damage)), 0);
        EXPECT_EQ(a.shake_x, b.shake_x);
        EXPECT_EQ(a.shake_y, b.shake_y);
    }

    TestCar player_{eDriver_local_human};
    TestCar opponent_{eDriver_oppo};
    tCar_spec* saved_self_ = nullptr;
    tCar_spec* saved_spec_ = nullptr;
    int saved_opponents_ = 0;
};

// A drive of frames: the car moves and turns, its speed and damage change,
// the view shakes.
TEST_F(PlaybackTest, PlayingForwardsGivesTheRecordedFramesAndBackwardsTheForwardPass) {
    enum { kFrames = 40 };
    std::vector<tSnapshot> recorded;
    for (int k = 0; k < kFrames; k++) {
        player_.At(0.5f * k, 0.01f * k * k, -0.25f * k);
        player_.car_master_actor->t.t.mat.m[0][1] = 0.01f * k;
        player_.speed = 0.001f * k;
        // One unit takes the 3 points in each frame, so the levels of the other units have to
        // carry over from earlier frames.
        player_.zorevu_units[k % kZorevu_unit_count].zorevu_level += 3;
        PipeAllCarStates();
        // Recording the shake and applying it are separate calls, so both must get the same pair;
        // k = 9 gives (-1, -4).
        PipeScreenShake(k % 7 - 3, -(k % 5));
        SetViewOffset(k % 7 - 3, -(k % 5));
        EndFrame(1000 + 30 * k);
        recorded.push_back(Snap());
    }
    StartReplay();
    // Replay begins at the newest end, so the cursor has to go to the oldest chunk before the
    // first step can show frame 0.
    JumpReplayToStart(nullptr);
    std::vector<tSnapshot> forwards;
    for (int k = 0; k < kFrames; k++) {
        SCOPED_TRACE(k);
        MoveReplay(1, nullptr);
        tSnapshot s = Snap();
        EXPECT_EQ(std::memcmp(&s.matrix, &recorded[k].matrix, sizeof(s.matrix)), 0);
        // The speed may lose a little precision in the pipe, so it gets a tolerance where the
        // matrix and the damage must match exactly.
        EXPECT_NEAR(s.speed, recorded[k].speed, 3e-6f);
        EXPECT_EQ(std::memcmp(s.damage, recorded[k].damage, sizeof(s.damage)), 0);
        EXPECT_EQ(s.shake_x, recorded[k].shake_x);
        EXPECT_EQ(s.clock, 1000u + 30 * k);
        // The backward pass is held against this one and not the recording, so any rounding of the
        // speed is the same on both sides.
        forwards.push_back(s);
    }
    // After 40 steps the cursor stands past frame 39, so the first step back lands on frame 38 and
    // the 39th on frame 0.
    for (int k = kFrames - 2; k >= 0; k--) {
        SCOPED_TRACE(k);
        MoveReplay(-1, nullptr);
        ExpectSame(Snap(), forwards[k]);
        EXPECT_EQ(gReplay_time, forwards[k].clock);
    }
}

// A step past either end leaves the cursor where it is and brings the rate to 0; at the newest end
// it is also checked that the replay is paused.
TEST_F(PlaybackTest, AtTheNewestEndPlayingForwardsPausesAndAtTheOldestBackwardsDoesNothing) {
    for (int k = 0; k < 3; k++) {
        PipeAllCarStates();
        EndFrame(100 + k);
    }
    StartReplay();
    EXPECT_EQ(gReplay.rate, 1.0f);
    // The rate alone doesn't decide the answer: it is 1 here, yet a replay that has just begun
    // doesn't count as going forwards until the jump to the start.
    EXPECT_FALSE(IsReplayGoingForwards());
    MoveReplay(1, nullptr);
    EXPECT_EQ(gReplay.rate, 0.0f);
    EXPECT_EQ(gReplay.paused, 1);
    EXPECT_EQ(gPipe_replay_cursor, PipeWritePosition());

    JumpReplayToStart(nullptr);
    EXPECT_EQ(gPipe_replay_cursor, OldestPipeChunk());
    EXPECT_TRUE(IsReplayGoingForwards());
    gReplay.rate = -1.0f;
    MoveReplay(-1, nullptr);
    EXPECT_EQ(gPipe_replay_cursor, OldestPipeChunk());
    EXPECT_EQ(gReplay.rate, 0.0f);
}

// The body goes into the live table without being piped, and the two frames hold only their times.
// A table made again from the pipe must therefore be empty.
TEST_F(PlaybackTest, AJumpMakesTheImmersedBodyTableAgain) {
    int owner = 0;
    br_vector3 up = {{0.0f, 1.0f, 0.0f}};
    br_bounds3 box = {};
    EndFrame(10);
    EndFrame(20);
    StartReplay();
    // The body is put in again for each jump, because the first jump has already emptied the
    // table.
    for (auto jump : {JumpReplayToStart, JumpReplayToEnd}) {
        RecordImmersedBody(&owner, 3, 1.0f, &up, &box);
        ASSERT_NE(gImmersed_body_mask, 0u);
        jump(nullptr);
        EXPECT_EQ(gImmersed_body_mask, 0u);  // no body is in water now
    }
}

// The pipe holds an empty frame, then slot 3 at x = 1, then at x = 2. The first step back undoes x
// = 2 and finds x = 1 as the earlier event; the second finds none for the slot, and the spark is
// gone from the mask.
TEST_F(PlaybackTest, AClassTwoEventWithoutAnEarlierOneIsSkippedBackwards) {
    br_vector3 tail = {{0.0f, 0.0f, 0.0f}};
    EndFrame(10);
    for (int k = 1; k <= 2; k++) {
        br_vector3 p = {{static_cast<float>(k), 0.0f, 0.0f}};
        AddPipedSpark(3, &p, &tail);
        EndFrame(10 + k);
    }
    StartReplay();
    gReplay.rate = -1.0f;
    MoveReplay(-1, nullptr);
    EXPECT_EQ(gSparks[3].position.v[0], 1.0f);
    EXPECT_NE(gSpark_mask & (1u << 3), 0u);
    MoveReplay(-1, nullptr);
    EXPECT_EQ(gSpark_mask, 0u);
}

TEST_F(PlaybackTest, AClassThreeEventWithoutAnEarlierOneReappliesItself) {
    player_.At(4.0f, 5.0f, 6.0f);
    PipeAllCarStates();
    EndFrame(10);
    StartReplay();
    // The car is moved away without a record, so an x of 4 after the step can only have come from
    // the single piped event applying its own values.
    player_.At(0.0f, 0.0f, 0.0f);
    gReplay.rate = -1.0f;
    MoveReplay(-1, nullptr);
    EXPECT_EQ(player_.car_master_actor->t.t.mat.m[3][0], 4.0f);
}

// The search runs back from a chunk and compares the type and the low twelve bits of the id.
// 0x1005 and 0x2005 both end in 0x005, so asking for 0x0005 gives the later of them.
TEST_F(PlaybackTest, TheEarlierEventMatchesTheLowTwelveBitsWithinAThousandChunks) {
    uint8_t shake[2] = {1, 2};
    PipeRawEvent(kPipe_screen_shake, 0x1005, shake, 2);
    PipeRawEvent(kPipe_screen_shake, 0x2005, shake, 2);
    uint32_t size = 0;
    uint8_t* found = FindPreviousPipedEvent(PipeWritePosition(), kPipe_screen_shake, 0x0005, &size);
    ASSERT_NE(found, nullptr);
    // Four bytes of id and the two shake bytes. The id is copied out with memcpy because an event
    // needn't lie on a four-byte boundary.
    EXPECT_EQ(size, 6u);
    uint32_t id;
    std::memcpy(&id, found, 4);
    EXPECT_EQ(id, 0x2005u);
    EXPECT_EQ(FindPreviousPipedEvent(PipeWritePosition(), kPipe_screen_shake, 0x0006, &size), nullptr);

    Record(4000);
    PipeRawEvent(kPipe_screen_shake, 7, shake, 2);
    // With 999 frame chunks after it, the shake is the thousandth chunk back and still found; one
    // more frame puts it out of reach.
    for (int i = 0; i < 999; i++) {
        EndFrame(i);
    }
    EXPECT_NE(FindPreviousPipedEvent(PipeWritePosition(), kPipe_screen_shake, 7, &size), nullptr);
    EndFrame(1000);
    EXPECT_EQ(FindPreviousPipedEvent(PipeWritePosition(), kPipe_screen_shake, 7, &size), nullptr);
}

TEST_F(PlaybackTest, AnEventNamingAGoneObjectOrTooShortForItsTypeIsSkipped) {
    br_actor* actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    actor->t.type = 1;
    PipeActorTransformType(actor, 1, 2);
    EndFrame(5);
    // Forgotten only after the event was piped, so the record keeps a handle that leads to no
    // actor. The event would set type 2, and the live type 1 shows that it wasn't applied.
    ForgetReplayHandle(actor);
    StartReplay();
    JumpReplayToStart(nullptr);
    MoveReplay(1, nullptr);
    EXPECT_EQ(actor->t.type, 1);
    BrActorFree(actor);

    // A car state too short for its type: the walk stops there, nothing
    // of it applied.
    Record();
    EndFrame(5);
    uint8_t part[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Ten bytes follow the id, where a whole car state has 68.
    PipeRawEvent(kPipe_car_state, 0, part, sizeof(part));
    EndFrame(10);
    // Moved after recording, so any part of the cut event that was applied would show as a change
    // in the matrix.
    player_.At(7.0f, 8.0f, 9.0f);
    br_matrix34 kept = player_.car_master_actor->t.t.mat;
    StartReplay();
    JumpReplayToStart(nullptr);
    JumpReplayToEnd(nullptr);
    EXPECT_EQ(std::memcmp(&player_.car_master_actor->t.t.mat, &kept, sizeof(kept)), 0);
}

// One event type each: its state after the change, undone backwards, then
// redone forwards.
TEST_F(PlaybackTest, EachTypeForwardsThenBackwardsRestoresTheState) {
    br_actor* a = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    br_actor* b = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    br_actor* child = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    BrActorAdd(a, child);
    br_model* whole = BrModelAllocate("whole", 4, 2);
    br_model* broken = BrModelAllocate("broken", 4, 1);
    // Face 1 gets corners of its own, so the face case can tell it from face 0 when it reads the
    // last face.
    whole->faces[1].vertices[0] = 1;
    whole->faces[1].vertices[1] = 2;
    whole->faces[1].vertices[2] = 3;
    a->model = whole;
    // The hiding case sets this to NONE, and the step back has to return to FACES.
    b->render_style = BR_RSTYLE_FACES;
    float point[3] = {1.0f, 2.0f, 3.0f};
    tCollision_object* body = player_.body;
    struct tCase {
        const char* name;
        std::function<void()> change;  // the live change and its record
        // Flattened to floats so that one loop can compare levels, styles and pointers alike. A
        // pointer is coded as 1 or 2 for the two expected targets and 0 for neither.
        std::function<std::vector<float>()> state;
    } cases[] = {
        {"damage",
         [&] {
             // Damage is piped as a difference. The loop pipes the car before this change, so the
             // next record has a level to count the 7 points from.
             player_.zorevu_units[4].zorevu_level += 7;
             PipeAllCarStates();
         },
         [&] { return std::vector<float>{float(player_.zorevu_units[4].zorevu_level)}; }},
        {"screen shake",
         [&] {
             SetViewOffset(4, -2);
             PipeScreenShake(4, -2);
         },
         [&] {
             return std::vector<float>{float(gView_offset_x), float(gView_offset_y)};
         }},
        {"water plane",
         [&] {
             body->surface_level = 2.5f;
             body->surface_normal = {{0.0f, 1.0f, 0.0f}};
             AddPipedBodyWaterPlane(body);
         },
         [&] { return std::vector<float>{body->surface_level}; }},
        {"point offset",
         [&] {
             // The event carries the difference, which playback adds or takes away. These values
             // are exact in binary, such as 1 + 0.5 = 1.5, so undoing them gives back the same
             // floats.
             br_vector3 d = {{0.5f, -1.0f, 2.0f}};
             for (int i = 0; i < 3; i++) {
                 point[i] += d.v[i];
             }
             PipePointOffset(point, &d);
         },
         [&] {
             return std::vector<float>{point[0], point[1], point[2]};
         }},
        {"relink",
         [&] {
             // The event names both the old and the new parent, which lets the step back hang the
             // child under a again.
             PipeActorRelink(child, a, b);
             BrActorRelink(b, child);
         },
         [&] {
             return std::vector<float>{child->parent == a ? 1.0f : child->parent == b ? 2.0f : 0.0f};
         }},
        {"opponent shown",
         [&] {
             gNum_opponent_specs = 1;
             opponent_.car_ID = 2 * 256;
             PipeOpponentMaterialised(&opponent_, 1);
             opponent_.Actor()->render_style = BR_RSTYLE_DEFAULT;
         },
         [&] { return std::vector<float>{float(opponent_.Actor()->render_style)}; }},
        {"transform kind",
         [&] {
             // Piped before the assignment, while a->t.type still holds the old kind that the step
             // back needs.
             PipeActorTransformType(a, a->t.type, 3);
             a->t.type = 3;
         },
         [&] { return std::vector<float>{float(a->t.type)}; }},
        {"smash: the actor's model replaced",
         [&] {
             PipeSmashActorState(a, whole, broken);
             a->model = broken;
         },
         [&] {
             return std::vector<float>{a->model == whole ? 1.0f : a->model == broken ? 2.0f : 0.0f};
         }},
        {"smash: the actor hidden",
         [&] {
             // A null replacement records that the actor is hidden and not given another model.
             PipeSmashActorState(b, whole, nullptr);
             b->render_style = BR_RSTYLE_NONE;
         },
         [&] { return std::vector<float>{float(b->render_style)}; }},
        {"smash: a face taken out",
         [&] {
             const br_face& last = whole->faces[whole->nfaces - 1];
             // Copied out before nfaces drops: the event has to hold the corners, smoothing and
             // material from which the step back rebuilds the face.
             uint16_t words[4] = {last.vertices[0], last.vertices[1], last.vertices[2], last.smoothing};
             PipeSmashFaces(whole, 1, words, last.material);
             whole->nfaces--;
         },
         [&] {
             // Reads whichever face is last now, so a count put back without the face's contents
             // would fail. With both faces present that is face 1, with corners 1 and 3.
             const br_face& last = whole->faces[whole->nfaces - 1];
             return std::vector<float>{float(whole->nfaces), float(last.vertices[0]), float(last.vertices[2])};
         }},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty pipe, replay off and the water plane and opponent back to
        // nothing, so no earlier case shows through.
        ResetPipeBuffer();
        gAction_replay_playing = 0;
        body->surface_level = kNo_surface_level;
        gNum_opponent_specs = 0;
        opponent_.Actor()->render_style = BR_RSTYLE_NONE;
        // This car state and the frame time after it make the frame on which the step back lands.
        PipeAllCarStates();
        EndFrame(10);
        std::vector<float> before = c.state();
        c.change();
        EndFrame(20);
        std::vector<float> after = c.state();
        // If the change didn't show in state(), the checks below would pass without proving
        // anything.
        ASSERT_NE(before, after);
        StartReplay();
        gReplay.rate = -1.0f;
        // Replay begins at the newest end, so one step back undoes the second frame and one step
        // forward plays it again.
        MoveReplay(-1, nullptr);
        EXPECT_EQ(c.state(), before);
        gReplay.rate = 1.0f;
        MoveReplay(1, nullptr);
        EXPECT_EQ(c.state(), after);
        // Leaves replay mode, so that StartReplay in the next turn switches it on and not off.
        ASSERT_EQ(ToggleActionReplay(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    }
    // Taken out of whichever parent it ended under, so that it is freed once and on its own.
    BrActorRemove(child);
    BrActorFree(child);
    a->model = nullptr;
    BrActorFree(a);
    BrActorFree(b);
    BrModelFree(whole);
    BrModelFree(broken);
}

// The slot and state types: frame one records state 0, frame two state 1.
// Forwards each frame shows its own state; backwards, as the type's reverse
// class allows, the frame before comes back, and past the first event the
// state before any event.
TEST_F(PlaybackTest, EachSlotTypeShowsItsFrameForwardsAndBackwards) {
    // How far back a case is checked: not at all, to state 0, or on to the state before the first
    // record.
    enum { kForwards_only, kBack_a_frame, kBack_to_the_start };
    br_actor* actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    br_material* material = BrMaterialAllocate("mark");
    br_vector3 zero = {{0.0f, 0.0f, 0.0f}};
    // State 0 has x = 1.5, and state 1 has x = 2.5, y = -2 and 0.25 off the diagonal. Both differ
    // from the identity that the loop puts in the actor, so an undone matrix can be told from a
    // recorded one.
    auto matrix = [](int k) {
        br_matrix34 m;
        BrMatrix34Identity(&m);
        m.m[3][0] = 1.5f + k;
        m.m[3][1] = -2.0f * k;
        m.m[0][1] = 0.25f * k;
        return m;
    };
    // The cases write to these fixed slots and tables, so the old contents are kept and put back
    // after the loop.
    tShrapnel saved_shrapnel = gShrapnel[4];
    tOil_spill saved_spill = gOil_spills[2];
    tSkidmark saved_mark = gSkidmarks[5];
    tExplosion saved_explosion = gExplosions[6];
    tGroove_spec* saved_grooves = gGrooves;
    int saved_groove_count = gGroove_count;
    tFunk_spec* saved_funks = gFunks;
    int saved_funk_count = gFunk_count;
    // One actor can serve several slot types because the loop resets its style and matrix before
    // each case.
    gShrapnel[4].actor = actor;
    gOil_spills[2].actor = actor;
    gSkidmarks[5].actor = actor;
    tGroove_spec grooves[2] = {};
    tFunk_spec funks[2] = {};
    // The global tables point at arrays on this function's stack, so the old pointers have to go
    // back before it returns.
    gGrooves = grooves;
    gGroove_count = 2;
    gFunks = funks;
    gFunk_count = 2;
    br_model* shaded = BrModelAllocate("shaded", 3, 1);
    for (int k = 0; k < 3; k++) {
        shaded->faces[0].vertices[k] = static_cast<br_uint16>(k);
        // The points (0,0), (1,0) and (2,1) aren't in one line, so the face has an area.
        shaded->vertices[k].p = {{float(k), float(k == 2), 0.0f}};
    }
    // Set before BrModelUpdate, which builds the prepared vertices that the shade case changes and
    // reads.
    shaded->flags |= BR_MODF_UPDATEABLE;
    BrModelUpdate(shaded, BR_MODU_ALL);
    ASSERT_NE(shaded->prepared, nullptr);
    br_actor* shaded_actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    shaded_actor->model = shaded;
    br_actor* saved_model_actor = player_.car_model_actor;
    // Shade events name a car and not a model, so the small model has to hang on the player's car
    // to be reached.
    player_.car_model_actor = shaded_actor;
    // The top byte of each prepared vertex's colour and the model vertex's own.
    auto shades = [&] {
        std::vector<float> v;
        const br_prepared_model* p = shaded->prepared;
        for (uint32_t i = 0; i < p->nvertices; i++) {
            v.push_back(float(p->vertices[i].colour >> 24));
            // source leads from a prepared vertex to the model vertex it was made from, as the two
            // arrays needn't share an order.
            v.push_back(float(shaded->vertices[p->vertices[i].source].index));
        }
        return v;
    };
    int owner = 0;
    tCollision_object immersed{};
    immersed.owner = &owner;
    immersed.owner_kind = 3;
    // Looks the body up by owner because its slot isn't fixed. Entries whose mask bit is clear are
    // passed over, and -1 means that none was found.
    auto immersed_offset = [&] {
        for (int n = 0; n < kImmersed_body_count; n++) {
            if ((gImmersed_body_mask & (1u << n)) && gImmersed_bodies[n].owner == &owner) {
                return gImmersed_bodies[n].plane_offset;
            }
        }
        return -1.0f;
    };
    // Wheel values in the writer's units, rounded: the recorded values are cut.
    auto wheels = [&] {
        std::vector<float> v = {std::round(player_.anim_value_a * 546.1166666666667f)};
        for (float h : {player_.anim_value_c, player_.anim_value_d, player_.anim_value_e, player_.anim_value_f}) {
            v.push_back(std::round(h * 846.6666666666667f));
        }
        return v;
    };
    struct tCase {
        const char* name;
        int reach;
        std::function<void(int)> set;  // the live state k and its record
        std::function<std::vector<float>()> state;
    } cases[] = {
        {"spark", kBack_to_the_start,
         [&](int k) {
             br_vector3 p = {{1.0f + k, 2.0f, 3.0f}};
             // This call only records; the next one makes the state live, so that state() can be
             // read before any replay.
             AddPipedSpark(3, &p, &zero);
             SetSparkFromReplay(3, &p, &zero);
         },
         [&] {
             return std::vector<float>{float((gSpark_mask >> 3) & 1), gSparks[3].position.v[0]};
         }},
        {"shrapnel", kBack_to_the_start,
         [&](int k) {
             br_vector3 p = {{2.0f * k, 1.0f, -1.0f}};
             // Both calls carry the bit 0x8000 with the slot number, while state() reads plain
             // slot 4: the bit is no part of the index.
             AddPipedShrapnelSlot(4 | 0x8000, &p, 10 + k, material);
             SetShrapnelFromReplay(4 | 0x8000, &p, 10 + k, material);
         },
         [&] {
             // Position and age count only while the mask bit is set. Reporting 0 otherwise keeps
             // leftovers in a cleared slot from spoiling the comparison with the initial state.
             bool shown = (gShrapnel_mask >> 4) & 1;
             return std::vector<float>{float(shown), shown ? actor->t.t.mat.m[3][0] : 0.0f,
                                       shown ? float(gShrapnel[4].age) : 0.0f};
         }},
        {"smoke puff", kBack_to_the_start,
         [&](int k) {
             // Placed relative to the camera, so the puff is near it wherever the camera happens
             // to stand.
             br_vector3 p = {{gCamera_to_world.m[3][0] + 1.25f * (k + 1), gCamera_to_world.m[3][1],
                              gCamera_to_world.m[3][2] - 0.5f}};
             // k + 1 comes last when piping but second when applying. Counting from 1 keeps a
             // shown kind apart from the 0 reported for a hidden puff.
             AddPipedSmokePuff(7, &p, 0.5f, 0.5f, k + 1);
             SetSmokePuffFromReplay(7, k + 1, &p, 0.5f, 0.5f);
         },
         [&] {
             bool shown = (gSmoke_puff_mask >> 7) & 1;
             return std::vector<float>{float(shown), shown ? float(gSmoke_puffs[7].kind) : 0.0f,
                                       shown ? gSmoke_puffs[7].position.v[0] : 0.0f,
                                       shown ? gSmoke_puffs[7].size : 0.0f};
         }},
        {"oil spill", kBack_a_frame,
         [&](int k) {
             br_matrix34 m = matrix(k);
             br_vector3 origin = {{0.0f, 1.0f * k, 0.0f}};
             PipeOilSpill(2, &m, 0.4f + k, 0.001f, 100u + k, nullptr, &origin);
             SetOilSpillFromReplay(2, &m, 0.4f + k, 0.001f, 100u + k, nullptr, &origin);
         },
         [&] {
             return std::vector<float>{actor->t.t.mat.m[3][0], gOil_spills[2].full_size,
                                       float(gOil_spills[2].start_time), gOil_spills[2].origin.v[1]};
         }},
        {"flame", kForwards_only,
         [&](int k) {
             // 2 * 16 + 1 = 33 packs column 2 and piece 1, the two indices that state() reads.
             AddPipedFlamePiece(2 * 16 + 1, 3 + k, 0.5f + k, 0.75f, 0.1f * k, -0.2f);
             SetFlameFromReplay(2 * 16 + 1, 3 + k, 0.5f + k, 0.75f, 0.1f * k, -0.2f);
         },
         [&] {
             const tSmoke_column& c = gSmoke_columns[2];
             return std::vector<float>{float(c.flame_frame[1]), c.flame_width[1], c.flame_offset_x[1]};
         }},
        {"explosion", kBack_a_frame,
         [&](int k) {
             // Zeroed first, so fields not set below are the same in both records.
             tExplosion e = {};
             e.start_time = 500 + k;
             e.frame_period = 40;
             e.frame_count = 3;
             e.scale = 1.0f + k;
             e.offset = {{0.0f, 0.5f * k, 0.0f}};
             PipeDebrisSpawn(6, &e);
             SetExplosionFromReplay(6, &e);
         },
         [&] {
             const tExplosion& e = gExplosions[6];
             return std::vector<float>{float(e.start_time), e.scale, e.offset.v[1]};
         }},
        {"skid mark", kBack_to_the_start,
         [&](int k) {
             br_matrix34 m = matrix(k);
             PipeSkidMark(5, &m, material);
             SetSkidmarkFromReplay(5, &m, material);
         },
         [&] {
             // No mask is read here: the mark counts as shown by its actor's style, which the loop
             // sets to NONE beforehand.
             bool shown = actor->render_style == BR_RSTYLE_DEFAULT;
             return std::vector<float>{float(shown), shown ? actor->t.t.mat.m[3][0] : 0.0f};
         }},
        {"groove transform", kBack_a_frame,
         [&](int k) {
             br_matrix34 m = matrix(k);
             // k and 1 - k give the two states opposite values, 0 and 1 and then 1 and 0, so a
             // swap of the two in the pipe would show.
             PipeGrooveTransform(1, &m, k, 1 - k, 0.5f * k, 2.0f);
             ApplyGrooveReplayState(1, &m, k, 1 - k, 0.5f * k, 2.0f);
         },
         [&] {
             return std::vector<float>{float(grooves[1].path_state), float(grooves[1].object_state),
                                       grooves[1].path_hold, actor->t.t.mat.m[0][1]};
         }},
        {"groove flags", kBack_to_the_start,
         [&](int k) {
             // Only records, with 0 for setting the flag and 1 for clearing it, so the live call
             // below has to be the matching one.
             PipeGrooveFlags(actor, k, 0x4);
             if (k == 0) {
                 SetGrooveFlags(actor, 0x4);
             } else {
                 ClearGrooveFlags(actor, 0x4);
             }
         },
         [&] { return std::vector<float>{float(grooves[1].flags)}; }},
        {"funk switched", kBack_to_the_start,
         [&](int k) {
             // No pipe call stands beside these two: they have to record their own event, or the
             // replay would have nothing to show.
             if (k == 0) {
                 SuspendFunk(1);
             } else {
                 ResumeFunk(1);
             }
         },
         [&] { return std::vector<float>{float(funks[1].flags & kFunk_switched_off)}; }},
        {"actor transform", kBack_a_frame,
         [&](int k) {
             // The matrix goes in first, because the event takes the transform from the actor
             // itself.
             actor->t.t.mat = matrix(k);
             PipeActorTransform(9, actor);
         },
         [&] {
             return std::vector<float>{actor->t.t.mat.m[3][0], actor->t.t.mat.m[3][1], actor->t.t.mat.m[0][1]};
         }},
        {"wheel values", kBack_a_frame,
         [&](int k) {
             // The .3 keeps the scaled value clear of a whole number. 100.3 is cut to 100 in the
             // pipe and wheels() rounds both to 100, whereas an exact 100 could fall to 99 through
             // float error.
             player_.anim_value_a = (100.3f + 10.0f * k) / 546.1166666666667f;
             float* heights[4] = {&player_.anim_value_c, &player_.anim_value_d, &player_.anim_value_e,
                                  &player_.anim_value_f};
             for (int i = 0; i < 4; i++) {
                 *heights[i] = (20.3f + 5.0f * i + 10.0f * k) / 846.6666666666667f;
             }
             const float values[4] = {player_.anim_value_c, player_.anim_value_d, player_.anim_value_e,
                                      player_.anim_value_f};
             PipeCarWheelValues(&player_, player_.anim_value_a, values);
         },
         wheels},
        {"car vertex shade", kBack_to_the_start,
         [&](int k) {
             // Entries hold changes, not levels: vertex 0 goes up by 5 and then by 6, and vertex 2
             // goes down by 3 each time.
             tPiped_vertex_shade entries[2] = {{0, static_cast<int8_t>(5 + k)}, {2, -3}};
             AddPipedCarVertexShade(&player_, 0, 2, entries);
             for (const tPiped_vertex_shade& e : entries) {
                 br_prep_vertex* v = &shaded->prepared->vertices[e.vertex];
                 // The sum wraps within eight bits, so -3 on a top byte of 0 gives 253, and the
                 // three lower bytes of the colour stay as they are.
                 uint32_t top = ((v->colour >> 24) + static_cast<uint32_t>(e.change)) & 0xffu;
                 v->colour = (v->colour & 0x00ffffffu) | top << 24;
                 shaded->vertices[v->source].index = static_cast<br_uint8>(top);
             }
         },
         shades},
        {"immersed body", kBack_to_the_start,
         [&](int k) {
             immersed.surface_level = 2.0f + k;
             immersed.surface_normal = {{0.0f, 1.0f, 0.0f}};
             AddPipedImmersedBody(&immersed, nullptr);
             RecordImmersedBody(&owner, 3, immersed.surface_level, &immersed.surface_normal, &immersed.bounds);
         },
         [&] { return std::vector<float>{immersed_offset()}; }},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetPipeBuffer();
        gAction_replay_playing = 0;
        ResetShrapnel();
        ResetSmokePuffs();
        gImmersed_body_mask = 0;
        actor->render_style = BR_RSTYLE_NONE;
        BrMatrix34Identity(&actor->t.t.mat);
        grooves[1] = {};
        grooves[1].actor = actor;
        funks[1] = {};
        // Read after the resets and before the first record: this is what a step back past that
        // record has to bring.
        std::vector<float> initial = c.state();
        // An empty frame comes first, so there is a place to step back to before state 0.
        EndFrame(5);
        c.set(0);
        EndFrame(10);
        std::vector<float> first = c.state();
        c.set(1);
        EndFrame(20);
        std::vector<float> second = c.state();
        ASSERT_NE(first, second);
        StartReplay();
        JumpReplayToStart(nullptr);
        MoveReplay(1, nullptr);
        // The first step played the empty frame; this one plays the frame with state 0.
        MoveReplay(1, nullptr);
        EXPECT_EQ(c.state(), first);
        MoveReplay(1, nullptr);
        EXPECT_EQ(c.state(), second);
        if (c.reach != kForwards_only) {
            gReplay.rate = -1.0f;
            MoveReplay(-1, nullptr);
            EXPECT_EQ(c.state(), first);
            if (c.reach == kBack_to_the_start) {
                // If the two were equal, the check after the next step would pass even when
                // nothing had been undone.
                ASSERT_NE(initial, first);
                MoveReplay(-1, nullptr);
                EXPECT_EQ(c.state(), initial);
            }
        }
        ASSERT_EQ(ToggleActionReplay(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    }
    // The resets run while the slots still point at the live actor, before the saved contents
    // return and the actor is freed.
    ResetShrapnel();
    ResetSmokePuffs();
    gImmersed_body_mask = 0;
    gShrapnel[4] = saved_shrapnel;
    gOil_spills[2] = saved_spill;
    gSkidmarks[5] = saved_mark;
    gExplosions[6] = saved_explosion;
    gSmoke_columns[2] = {};
    gGrooves = saved_grooves;
    gGroove_count = saved_groove_count;
    gFunks = saved_funks;
    gFunk_count = saved_funk_count;
    // The car gets its own model actor back before the small one is freed.
    player_.car_model_actor = saved_model_actor;
    shaded_actor->model = nullptr;
    BrActorFree(shaded_actor);
    BrModelFree(shaded);
    BrMaterialFree(material);
    BrActorFree(actor);
}

TEST_F(PlaybackTest, ReplayModeNeedsABufferAndBeginsPausedAtTheNewestFrame) {
    EndFrame(10);
    // Set against the expected value, so the check below shows that entering replay turns the
    // direction to 1.
    gReplay.direction = -1;
    StartReplay();
    EXPECT_EQ(gAction_replay_playing, 1);
    EXPECT_EQ(gReplay.paused, 1);
    EXPECT_EQ(gReplay.direction, 1);
    EXPECT_EQ(gPipe_replay_cursor, PipeWritePosition());
    ASSERT_EQ(ToggleActionReplay(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(gAction_replay_playing, 0);

    // With the buffer gone the toggle returns 0 and the mode stays off.
    DisposeActionReplay();
    EXPECT_EQ(ToggleActionReplay(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(gAction_replay_playing, 0);
}

}  // namespace
