/*
 * Tests the smash messages down to their bytes, the refusal of malformed ones, and the replay
 * events run both ways. The message tests fill a buffer with the builders, compare it with
 * expected bytes or hand it to the receivers, and then look at the history count or the track's
 * list. The replay tests run an event in one direction and then in the other and expect the scene
 * to return. Because the code under test works on global state, the fixture and some tests save
 * globals first and put them back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "cars/test_car_test_support.h"
#include "kit/actor.h"
#include "network/network.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "world/smash_test_support.h"
#include "world/track.h"
#include "world/track_columns.h"

namespace {

// Vectors compare by content and gtest prints both on a mismatch, whereas plain arrays would
// compare as pointers.
std::vector<uint8_t> Bytes(const uint8_t* data, int size) { return std::vector<uint8_t>(data, data + size); }

// Puts back the network globals the tests change. Player 1 is saved as a whole record, because a
// test points its car at a local object that is gone when the test ends.
class SmashNetTest : public SmashTest {
  protected:
    void SetUp() override {
        SmashTest::SetUp();
        saved_mode_ = gNet_mode;
        saved_count_ = gNet_player_count;
        saved_player_ = gNet_players[1];
    }
    void TearDown() override {
        // The reset runs in host mode, whatever mode the test left, and before the saved mode
        // returns. It empties the history, the waiting slots and the pending queue for the next
        // test.
        gNet_mode = eNet_mode_host;
        ResetSmashState();
        gNet_mode = saved_mode_;
        gNet_player_count = saved_count_;
        gNet_players[1] = saved_player_;
        SmashTest::TearDown();
    }
    int saved_mode_, saved_count_;
    tNet_player saved_player_;
};

// Pins the layout of a smash message, which sender and receiver must share. The stamp 0x01020304
// appears as 4, 3, 2, 1, lowest byte first, and the force 100 is the float 0x42c80000.
TEST_F(SmashNetTest, SmashContentsGoldenBytes) {
    br_vector3 point = {{1.0f, 2.0f, 3.0f}}, impact = {{-1.0f, 0.5f, 0.0f}}, direction = {{0.0f, 0.0f, 2.0f}};
    uint8_t out[kNet_smash_contents_size];
    BuildSmashContents(out, 0x01020304u, 2, 100.0f, &point, &impact, &direction, 3);
    const uint8_t expected[kNet_smash_contents_size] = {
        56, 33, 0,    0,                                      // size, type, padding
        4,  3,  2,    1,                                      // stamp
        2,  0,  0,    0,                                      // player
        0,  0,  0xc8, 0x42,                                   // force 100
        0,  0,  0x80, 0x3f, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40,  // point
        0,  0,  0x80, 0xbf, 0, 0, 0, 0x3f, 0, 0, 0,    0,     // impact vector
        0,  0,  0,    0,    0, 0, 0, 0,    0, 0, 0,    0x40,  // direction
        3,  0,  0,    0,                                      // flags
    };
    EXPECT_EQ(Bytes(out, sizeof(out)), Bytes(expected, sizeof(expected)));
}

// Pins the layout of a thrown piece, with values chosen to show their place: piece 0x0102 must
// come out as 2, 1. The matrix, velocity and spin are sampled at single floats, the four smoke
// numbers compared in full.
TEST_F(SmashNetTest, PieceContentsGoldenBytes) {
    br_matrix34 m;
    BrMatrix34Identity(&m);
    m.m[3][1] = 2.0f;
    br_vector3 v = {{1.0f, 0.0f, 0.0f}}, w = {{0.0f, 0.0f, 0.5f}};
    int smoke_range[2] = {3, 4};
    uint8_t out[kNet_smash_pieces_size];
    BuildSmashPiecesContents(out, 7, 0x0102, "CR", &m, &v, &w, 50, 2, smoke_range);
    EXPECT_EQ(Bytes(out, 12), (std::vector<uint8_t>{100, 34, 0, 0, 7, 0, 0, 0, 2, 1, 'C', 'R'}));
    EXPECT_EQ(Bytes(out + 12, 4), (std::vector<uint8_t>{0, 0, 0x80, 0x3f}));  // m[0][0] 1
    EXPECT_EQ(Bytes(out + 52, 4), (std::vector<uint8_t>{0, 0, 0, 0x40}));     // m[3][1] 2
    EXPECT_EQ(Bytes(out + 60, 4), (std::vector<uint8_t>{0, 0, 0x80, 0x3f}));  // velocity x
    EXPECT_EQ(Bytes(out + 80, 4), (std::vector<uint8_t>{0, 0, 0, 0x3f}));     // spin z 0.5
    EXPECT_EQ(Bytes(out + 84, 16), (std::vector<uint8_t>{50, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}));
}

TEST_F(SmashNetTest, MalformedReceivedSmashesAreDropped) {
    // Host mode is needed because the history, whose count this test watches, is kept by the host
    // alone. The reset then allocates its block and sets the count to 0.
    gNet_mode = eNet_mode_host;
    ResetSmashState();
    TestCar car(eDriver_net_human);
    car.Actor();
    car.WithBody();
    gNet_player_count = 2;
    gNet_players[1].car = &car;
    br_vector3 point = {{0.0f, 0.0f, 0.0f}}, impact = {}, direction = {};
    uint8_t good[kNet_smash_contents_size];
    // A stamp of 0 is never ahead of the clock, so the good message is applied at once and takes
    // no waiting slot.
    BuildSmashContents(good, 0, 1, 10.0f, &point, &impact, &direction, 0);
    const struct {
        const char* what;
        int size;
        // -1 leaves the contents as they are, for the cases where the length alone is wrong.
        // Offset 12 is the force, 20 the point's y.
        int offset;  // a byte or float changed
        float value;
    } cases[] = {
        {"short", kNet_smash_contents_size - 1, -1, 0.0f},
        {"long", kNet_smash_contents_size + 1, -1, 0.0f},
        {"not a number", kNet_smash_contents_size, 12, std::numeric_limits<float>::quiet_NaN()},
        {"endless", kNet_smash_contents_size, 20, std::numeric_limits<float>::infinity()},
        {"no such player", kNet_smash_contents_size, 8, 0.0f},
    };
    for (const auto& c : cases) {
        // One byte longer than a message, so the "long" case still stays inside the array.
        uint8_t bad[kNet_smash_contents_size + 1] = {};
        std::memcpy(bad, good, sizeof(good));
        if (c.offset == 8) {
            int32_t player = 0;  // a player without a car
            std::memcpy(bad + 8, &player, 4);
        } else if (c.offset >= 0) {
            std::memcpy(bad + c.offset, &c.value, 4);
        }
        NetReceiveSmash(bad, c.size);
        EXPECT_EQ(gStored_smash_count, 0) << c.what;
    }
    // The unchanged message must be stored, which shows that the refusals above came from the
    // changes and not from the setup.
    NetReceiveSmash(good, sizeof(good));
    EXPECT_EQ(gStored_smash_count, 1);
}

// A piece number outside the list must leave the track alone. An accepted piece would raise
// non_car_count to its number plus one, so a count that stays at 2 shows the refusal.
TEST_F(SmashNetTest, APieceBeyondTheListIsDropped) {
    br_actor* list[4] = {};
    tTrack_spec saved = gTrack_spec;
    int saved_capacity = gNon_car_list_capacity;
    gTrack_spec.non_car_actors = list;
    gTrack_spec.non_car_count = 2;
    gNon_car_list_capacity = 4;
    br_matrix34 m;
    BrMatrix34Identity(&m);
    br_vector3 zero = {};
    int range[2] = {0, 0};
    uint8_t contents[kNet_smash_pieces_size];
    // 4 is the first number past a list of four, 5000 lies far beyond it and 65535 is the largest
    // the 16-bit field can hold.
    for (int piece : {4, 5000, 65535}) {
        BuildSmashPiecesContents(contents, 1, piece, "CR", &m, &zero, &zero, 0, 0, range);
        NetReceiveSmashPieces(contents, sizeof(contents));
        EXPECT_EQ(gTrack_spec.non_car_count, 2) << piece;
    }
    NetReceiveSmashPieces(contents, sizeof(contents) - 1);
    EXPECT_EQ(gTrack_spec.non_car_count, 2);
    // Put back before the test ends, since the track's list points at a local array.
    gTrack_spec = saved;
    gNon_car_list_capacity = saved_capacity;
}

// ---- replay events: forwards then backwards leave the scene as it was

TEST_F(SmashNetTest, ActorStateEventsUndo) {
    br_model* before = BrModelAllocate("POST", 0, 0);
    br_model* bent = BrModelAllocate("BENT", 0, 0);
    br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    actor->model = before;
    actor->render_style = BR_RSTYLE_FACES;
    ReplaySmashActorState(actor, before, bent, 1);
    EXPECT_EQ(actor->model, bent);
    ReplaySmashActorState(actor, before, bent, -1);
    EXPECT_EQ(actor->model, before);
    // A null new model selects the other kind of event, where the actor is hidden and shown and
    // its model left alone.
    ReplaySmashActorState(actor, before, nullptr, 1);
    EXPECT_EQ(actor->render_style, BR_RSTYLE_NONE);
    ReplaySmashActorState(actor, before, nullptr, -1);
    EXPECT_EQ(actor->render_style, BR_RSTYLE_FACES);
    BrActorFree(actor);
    BrModelFree(before);
    BrModelFree(bent);
}

// Runs the removal backwards first, as when a replay is rewound from after the smash, and then
// forwards again.
TEST_F(SmashNetTest, RemovedFacesComeBackAndGoAgain) {
    br_material* wall = Material("WALL.MAT");
    br_material* other = Material("OTHER.MAT");
    br_model* model = Faces("WALL", 3, other, true);
    // as a smash leaves it: one face kept, two taken (three corners and the smoothing word each)
    model->faces[1].material = wall;
    model->faces[2].material = wall;
    model->faces[1].smoothing = 5;
    // A copy of the three faces made before the cut, to compare the returned ones with.
    std::vector<br_face> whole(model->faces, model->faces + 3);
    // Face 1 has corners 3, 4, 5 and smoothing 5; face 2 has corners 6, 7, 8 and smoothing 0.
    const uint16_t taken[8] = {3, 4, 5, 5, 6, 7, 8, 0};
    // Lowering the count leaves the array and its room in place, so two faces can come back: 1 + 2
    // = 3.
    model->nfaces = 1;
    BrModelUpdate(model, BR_MODU_ALL);
    ReplaySmashFaces(model, 2, taken, wall, -1);
    ASSERT_EQ(model->nfaces, 3);
    for (int f = 0; f < 3; f++) {
        EXPECT_EQ(std::memcmp(model->faces[f].vertices, whole[f].vertices, sizeof(whole[f].vertices)), 0) << f;
        EXPECT_EQ(model->faces[f].material, whole[f].material) << f;
        EXPECT_EQ(model->faces[f].smoothing, whole[f].smoothing) << f;
    }
    ReplaySmashFaces(model, 2, taken, wall, 1);
    EXPECT_EQ(model->nfaces, 1);
    // The face that was not taken has to be the one that remains, which its material shows.
    EXPECT_EQ(model->faces[0].material, other);
}

// Covers two events: a material's map swapped and swapped back, then a decal taken off its parent
// and put on again.
TEST_F(SmashNetTest, TextureLevelAndDecalEventsUndo) {
    br_material* glass = Material("GLASS.MAT");
    br_pixelmap* intact = Map("CRACK0.PIX");
    br_pixelmap* cracked = Map("CRACK1.PIX");
    glass->colour_map = intact;
    ReplaySmashMaterial(glass, nullptr, intact, cracked, 1);
    EXPECT_EQ(glass->colour_map, cracked);
    ReplaySmashMaterial(glass, nullptr, intact, cracked, -1);
    EXPECT_EQ(glass->colour_map, intact);

    InitDebrisPool();
    br_model* pane = Faces("PANE", 1, glass, false);
    br_actor* window = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    window->model = pane;
    br_actor* decal = MakeDecalActor(window, 0, glass);
    ASSERT_NE(decal, nullptr);
    EXPECT_EQ(decal->parent, window);
    // Slot 0 is the decal made just above, the first one after the pool was set up.
    ReplaySmashActorReattach(0, -1);
    EXPECT_EQ(decal->parent, nullptr);
    ReplaySmashActorReattach(0, 1);
    EXPECT_EQ(decal->parent, window);
    // Taken off before the window is freed, because BrActorFree frees an actor's children along
    // with it.
    ReplaySmashActorReattach(0, -1);
    BrActorFree(window);
    // Zeroed so that the reset in TearDown finds null actors in both pools and passes over them.
    std::memset(static_cast<void*>(gDebris_pieces), 0, sizeof(gDebris_pieces));
    std::memset(static_cast<void*>(gDecal_actors), 0, sizeof(gDecal_actors));
}

}  // namespace
