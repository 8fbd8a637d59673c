/*
 * Records pedestrian events into the action replay's buffer, steps back and forth over them, and
 * checks that the pedestrian follows. The fixture builds one awake walker and a freshly
 * initialised replay, and clears the shared replay globals again afterwards. One test makes each
 * change live, records it, and compares the state after one step back and one step forwards. The
 * other hands hand-written events straight to ApplyPipedEvent and expects the walker to stay as it
 * was.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/ped_figure_test_support.h"
#include "ai/ped_replay.h"
#include "host/host.h"
#include "platform/pd_services.h"
#include "replay/pipe_buffer.h"
#include "replay/pipe_events.h"
#include "replay/pipe_search.h"
#include "replay/playback.h"
#include "replay/replay.h"
#include "replay/replay_handles.h"

namespace {

// One walker on a spot over a floor, awake, the replay recording.
class PedReplayTest : public PedFigureTest {
  protected:
    // The base fixture comes first, then the settings and spawn data that CreatePedestrian needs.
    // The replay is set up last, once the walker exists.
    void SetUp() override {
        PedFigureTest::SetUp();
        Settings();
        br_material* spot = Material("SPOT.MAT", 0xff0000);
        Spawns("1\nSPOT.MAT\n0\n0\n-1\n0\n0\n");
        br_model* model = Ground("SPOT", 0, 0, 0, 0.2f, spot);
        CreatePedestrian(&model->faces[0], model);
        // With the array trimmed to the one walker, the second test can use index 5 as one beyond
        // the pedestrians.
        TrimPedestrianArray();
        Ground("FLOOR", 0, -0.01f, 0, 60, Material("FLOOR.MAT", 0x808080));
        WakeAllNearPeds();
        Frame();
        // The bone model and sleep cases need a boned figure, so the set-up fails here rather than
        // in the middle of a test.
        ASSERT_GE(Actor()->actor_set, 0);
        gNet_mode = 0;
        DisposeActionReplay();
        PDResetActionReplayBufferForTests();
        // The memory figures are fixed before InitActionReplay, so that its set-up does not depend
        // on the machine running the test.
        tHost_memory_status status = {40000000, 1000, 0, 0};
        HostSetMemoryStatusOverride(&status);
        gRace_in_progress = 1;
        gAction_replay_playing = 0;
        gPipe_replay_cursor = kPipe_none;
        InitActionReplay();
        gReplay = {1.0f, 1, 1, 0, 0, 0, 0, 0};
    }
    // Puts the replay globals back before the base fixture goes, so that no replay state leaks
    // into another test.
    void TearDown() override {
        DisposeActionReplay();
        PDResetActionReplayBufferForTests();
        HostSetMemoryStatusOverride(nullptr);
        gRace_in_progress = 0;
        gAction_replay_playing = 0;
        gPipe_replay_cursor = kPipe_none;
        gReplay = {1.0f, 1, 1, 0, 0, 0, 0, 0};
        PedFigureTest::TearDown();
    }
    tPedestrian* Ped() { return &gPedestrian_array[0]; }
    tBoner_actor* Actor() { return Ped()->boned_actor; }
    // Gives the number the events use, not the actor's index, so the result can be compared with
    // the number passed to StartPedMove.
    int MoveNumber() {
        const tBoner_form* form = Actor()->personality->form;
        return Actor()->move >= 0 ? form->moves[Actor()->move].number : -1;
    }
    // A frame-time event closes a frame. The replay steps by whole frames, so what is recorded
    // between two of these is played or undone together.
    void EndFrame(uint32_t t) { PipeEvent(kPipe_frame_time, 0, {PipeValue(4, 0, t)}); }
    uint32_t Now() { return GameClockMs(); }
};

// The cases share one pedestrian and each ends with its change played forwards, so a case starts
// from what the one before it left. Removal stands last for that reason.
TEST_F(PedReplayTest, EachEventForwardsThenBackwardsRestoresThePedestrian) {
    const br_vector3 up = {{0, 1, 0}};
    // The body and its actor outlive all the cases, since the lambdas hold them by reference and
    // the buffer holds their handles.
    tCollision_object body{};
    body.actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    // The state function returns plain floats so that one loop can compare cases of every kind. It
    // is called four times per case: before, after, stepped back and stepped forwards.
    struct tCase {
        const char* name;
        std::function<void()> first;   // recorded in the first frame
        std::function<void()> change;  // the live change and its record
        std::function<std::vector<float>()> state;
    } cases[] = {
        {"move (42)", [] {}, [&] { StartPedMove(Ped(), 40, 60, 0, 0, Now(), ePed_running); },
         [&] {
             return std::vector<float>{(float)MoveNumber(), (float)Actor()->period, (float)Ped()->action};
         }},
        {"move rate (45)", [] {}, [&] { SetPedMoveRate(Actor(), -1, 90, 0, 0, Now()); },
         [&] { return std::vector<float>{(float)Actor()->period}; }},
        {"direction (41)",
         [&] {
             // Direction, matrix and body transform events carry only a new value. A first one is
             // recorded in the first frame, so that stepping back has an earlier value to return
             // to.
             const br_vector3 ahead = {{0, 0, 1}};
             SetPedDirection(Actor(), &ahead, &up);
         },
         [&] {
             const br_vector3 left = {{1, 0, 0}};
             SetPedDirection(Actor(), &left, &up);
         },
         [&] {
             return std::vector<float>{Actor()->facing.v[0], Actor()->facing.v[2]};
         }},
        {"matrix (43)", [&] { PipePedMatrix(PedReplayId(Ped()), GetBonedActorMatrix(Actor())); },
         [&] {
             br_matrix34 m = *GetBonedActorMatrix(Actor());
             m.m[3][0] += 0.5f;
             *GetBonedActorMatrix(Actor()) = m;
             PipePedMatrix(PedReplayId(Ped()), &m);
         },
         [&] { return std::vector<float>{GetBonedActorMatrix(Actor())->m[3][0]}; }},
        {"position (46)", [] {},
         [&] {
             // The live change is made by hand and recorded by hand, with both positions, because
             // the undo reads the old one from the event.
             br_vector3 before = Ped()->position, after = before;
             after.v[2] += 0.75f;
             SetBonedActorPosition(Actor(), &after, -1);
             Ped()->position = after;
             PipePedPosition(Ped(), &before, &after);
         },
         [&] {
             return std::vector<float>{BonedActorPosition(Actor()).v[2], Ped()->position.v[2]};
         }},
        {"bone models (47)", [] {},
         [&] {
             // The old model and variant must be fetched before the change, since the undo puts
             // back exactly these.
             br_model* old = GetBoneModel(Actor(), 1);
             int old_variant = Actor()->variant;
             SetBoneModelState(Actor(), 1, 0, 1);
             PipePedBoneModels(Ped(), 1, 0, 1, old_variant, old);
         },
         [&] {
             return std::vector<float>{(float)(GetBoneModel(Actor(), 1) == BrModelFind("HEAD2.DAT")),
                                       (float)Actor()->variant};
         }},
        {"moving bones (55)", [] {},
         [&] {
             uint32_t before = Actor()->moving_on;
             Actor()->moving_on = 0x6;
             PipePedAnimValue(Ped(), before, 0x6);
         },
         [&] { return std::vector<float>{(float)Actor()->moving_on}; }},
        {"body transform (48)", [&] { PipePhysicsBodyTransform(&body); },
         [&] {
             body.actor->t.t.mat.m[3][1] = 2.0f;
             body.matrix.m[3][1] = 2.0f;
             PipePhysicsBodyTransform(&body);
         },
         [&] {
             return std::vector<float>{body.actor->t.t.mat.m[3][1], body.matrix.m[3][1]};
         }},
        {"put to sleep (40)", [] {},
         [&] {
             // With the camera far from the walker, the next frame makes it simple and inactive,
             // and that frame records the state event.
             CameraAt(1000, 0, 1000);
             Frame();
         },
         [&] {
             return std::vector<float>{(float)(Actor()->actor_set >= 0), (float)(Ped()->flags & kPed_active)};
         }},
        // Whether the physics drives the figure is played; which bodies are
        // in the physics world is not (the replay does not rebuild it).
        {"handed to the physics (40)", [] {}, [&] { SetPedPhysicsMode(Ped(), 5, Now()); },
         [&] { return std::vector<float>{(float)(Actor()->physics_state & kBoner_physics_drives)}; }},
        {"removal (46)", [] {}, [&] { RemovePedestrian(Ped()); },
         [&] { return std::vector<float>{(float)(Ped()->flags & kPed_removed)}; }},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the buffer leaves only this case's two frames, so one step back lands at the
        // end of the first.
        ResetPipeBuffer();
        gAction_replay_playing = 0;
        c.first();
        EndFrame(10);
        std::vector<float> before = c.state();
        c.change();
        EndFrame(20);
        std::vector<float> after = c.state();
        // A change that did nothing would pass the comparisons below without testing anything.
        ASSERT_NE(before, after);
        // The first toggle starts playback and the one at the end of the loop leaves it, so that
        // the next case can record again.
        ASSERT_EQ(ToggleActionReplay(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
        // The sign of the rate is set to match the direction of the step passed to MoveReplay.
        gReplay.rate = -1.0f;
        MoveReplay(-1, nullptr);
        EXPECT_EQ(c.state(), before);
        gReplay.rate = 1.0f;
        MoveReplay(1, nullptr);
        EXPECT_EQ(c.state(), after);
        ASSERT_EQ(ToggleActionReplay(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    }
    BrActorFree(body.actor);
}

// Events cut short, naming no pedestrian or a pedestrian beyond the
// track's change nothing.
TEST_F(PedReplayTest, ShortOrStrayEventsChangeNothing) {
    // A matrix 3 units off along x, so that a matrix event applied by mistake would show in the
    // root.
    br_matrix34 moved = *GetBonedActorMatrix(Actor());
    moved.m[3][0] += 3.0f;
    // A live object with a valid handle that is not a pedestrian. It must be refused by the
    // address check, not for being gone.
    br_actor* stranger = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    struct tCase {
        const char* name;
        int type;
        uint32_t id;
        // Whole payloads are 100 bytes for a move, 48 for a matrix and 80 for a state, so 60, 40
        // and 79 are each too short. Those cases name the real walker, which leaves the length as
        // the only reason to refuse.
        uint32_t size;  // of the payload
    } cases[] = {
        {"a move cut short", kPipe_ped_move, ReplayHandleOf(Ped()), 60},
        {"a move naming another object", kPipe_ped_move, ReplayHandleOf(stranger), 100},
        {"a move naming a gone object", kPipe_ped_move, 0x7ffffff0u, 100},
        {"a position naming another object", kPipe_ped_position, ReplayHandleOf(stranger), 24},
        {"a matrix beyond the pedestrians", kPipe_ped_matrix, 5, 48},
        {"a matrix cut short", kPipe_ped_matrix, 0, 40},
        {"a state cut short", kPipe_ped_state, ReplayHandleOf(Ped()), 79},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Room for the 4-byte id and the largest payload, that of a move. Fields not written below
        // stay zero.
        uint8_t event[4 + 100] = {};
        tPipe_writer w = PipeWriter(event, sizeof(event));
        w.U32(c.id);
        if (c.type == kPipe_ped_move) {
            w.U16(40);  // the new move, rate 200, put 3 units along x
            w.U16(30);
            // The offsets follow ReadMove after the 4-byte id. Four 16-bit values put the new rate
            // at 8; two rates, the blend and the first position then put the new position at 8 + 8
            // + 4 + 12 = 32.
            w.Seek(4 + 8);
            w.F32(200.0f);
            w.Seek(4 + 32);
            w.Vector({{3.0f, 0.0f, 0.0f}});
        } else if (c.type == kPipe_ped_position) {
            // Skips the old position, which takes 12 bytes, to write the new one.
            w.Seek(4 + 12);
            w.Vector({{3.0f, 0.0f, 0.0f}});
        } else if (c.type == kPipe_ped_matrix) {
            w.Matrix(moved);
        } else {
            // The two zeros are the backwards and forwards articulation. If the event were
            // applied, actor_set would no longer match.
            w.U8(0);  // made simple forwards
            w.U8(0);
        }
        int move = MoveNumber();
        br_matrix34 root = *GetBonedActorMatrix(Actor());
        int set = Actor()->actor_set;
        // The event is applied as if in playback, and the flag is dropped at once so that nothing
        // later in the loop runs in that mode.
        gAction_replay_playing = 1;
        ApplyPipedEvent(c.type, event, 4 + c.size);
        gAction_replay_playing = 0;
        EXPECT_EQ(MoveNumber(), move);
        // The events written above shift the walker along x only, so comparing x is enough to
        // notice one that was applied.
        EXPECT_EQ(GetBonedActorMatrix(Actor())->m[3][0], root.m[3][0]);
        EXPECT_EQ(Actor()->actor_set, set);
    }
    BrActorFree(stranger);
}

}  // namespace
