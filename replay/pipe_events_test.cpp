#include "replay/pipe_events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "cars/test_car_test_support.h"
#include "kit/actor.h"
#include "kit/model.h"
#include "platform/platform_test_support.h"
#include "replay/pipe_test_support.h"
#include "replay/replay.h"
#include "world/effects.h"

namespace {

class PipeEventsTest : public PipeTest {};

// The bytes of the only event of the newest chunk, id first.
std::vector<uint8_t> NewestEvent() {
    uint32_t chunk = PreviousPipeChunk(PipeWritePosition());
    tPipe_reader events = PipeChunkEvents(chunk);
    return std::vector<uint8_t>(events.data, events.data + events.size);
}

uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

TEST_F(PipeEventsTest, FieldsStoreValuesCopiesAndFloats) {
    const uint8_t copied[12] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11, 12};
    uint32_t size = PipeEvent(kPipe_groove_transform, 0x11223344u,
                              {PipeValue(1, 0, 0x1ab), PipeValue(2, 2, 0x12345), PipeValue(4, 4, 0xdeadbeef),
                               PipeCopy(12, 8, copied), PipeCopy(12, 20, nullptr), PipeFloat(36, 2.5f)});
    EXPECT_EQ(size, 64u);
    std::vector<uint8_t> e = NewestEvent();
    ASSERT_EQ(e.size(), 68u);
    EXPECT_EQ(Word(e, 0), 0x11223344u);
    EXPECT_EQ(e[4], 0xab);  // low byte only
    EXPECT_EQ(e[5], 0);
    EXPECT_EQ(e[6] | e[7] << 8, 0x2345);
    EXPECT_EQ(Word(e, 8), 0xdeadbeefu);
    EXPECT_EQ(std::memcmp(e.data() + 12, copied, 12), 0);
    // A float by a negative length lands at the event start + offset.
    float f;
    std::memcpy(&f, e.data() + 36, 4);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(ListPipeChunks().size(), 1u);  // the copy from null still recorded the event
}

TEST_F(PipeEventsTest, AnEventThatWouldReach15000InItsChunkIsDropped) {
    uint8_t bytes[kPipe_chunk_limit] = {};
    StartPipeChunk(kPipe_model_geometry);
    AddPipedRawEvent(7382, bytes, 10 + 2 * 7382);  // the chunk holds 14786 bytes
    AddPipedEvent(kPipe_model_geometry, 100, {});  // 214 more: 15000
    EXPECT_EQ(gPipe.staging_count, 1u);
    AddPipedEvent(kPipe_model_geometry, 99, {});  // 212 more: 14998
    EXPECT_EQ(gPipe.staging_count, 2u);
    EndPipeChunk();
    EXPECT_EQ(ListPipeChunks(), (std::vector<tListed_chunk>{{kPipe_model_geometry, 2, 15000, 7382}}));
}

TEST_F(PipeEventsTest, AnOwnChunkEventInsideAnotherTypesChunkSitsBetweenTwoOfThem) {
    br_vector3 p = {{1.0f, 2.0f, 3.0f}};
    StartPipeChunk(kPipe_spark);
    AddPipedSpark(1, &p, &p);
    PipeFrameTime();
    AddPipedSpark(2, &p, &p);
    // A writer for another type does not add to the open chunk.
    AddPipedSmokePuff(3, &p, 0.5f, 0.5f, 1);
    EndPipeChunk();
    std::vector<tListed_chunk> want = {
        {kPipe_spark, 1, 38, 1}, {kPipe_frame_time, 1, 18, 0}, {kPipe_spark, 1, 38, 2}, {kPipe_smoke_puff, 1, 24, 3}};
    EXPECT_EQ(ListPipeChunks(), want);
}

TEST_F(PipeEventsTest, WithRecordingOffNothingIsRecordedOrAllocated) {
    struct tCase {
        const char* what;
        int net_mode, playing, in_race;
    } cases[] = {{"network game", 2, 0, 1}, {"replay playing", 0, 1, 1}, {"no race", 0, 0, 0}};
    br_vector3 p = {{1.0f, 2.0f, 3.0f}};
    br_matrix34 m = {};
    int object = 0;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        gNet_mode = c.net_mode;
        Record();
        gAction_replay_playing = c.playing;
        gRace_in_progress = c.in_race;
        PipeFrameTime();
        PipeSkidMark(1, &m, reinterpret_cast<br_material*>(&object));
        StartPipeChunk(kPipe_spark);
        AddPipedSpark(1, &p, &p);
        EndPipeChunk();
        PipeSmashActorState(reinterpret_cast<br_actor*>(&object), nullptr, nullptr);
        EXPECT_EQ(gPipe.depth, 0);
        gAction_replay_playing = 0;
        gRace_in_progress = 1;
        EXPECT_TRUE(ListPipeChunks().empty());
        if (c.net_mode != 0) {
            EXPECT_FALSE(IsPipeBufferAllocated());
            EXPECT_EQ(gPipe.staging, nullptr);
            EXPECT_EQ(gPipe_scratch, nullptr);
        }
        // No handle was given while off.
        EXPECT_EQ(ReplayHandleOf(&p), 1u);
        ClearReplayHandles();
        gNet_mode = 0;
    }
}

TEST_F(PipeEventsTest, AModelEventsSizeComesFromItselfNotTheLiveModel) {
    br_model model = {};
    model.nvertices = 5;
    br_vector3 push = {{0.0f, 3.0f, 4.0f}};
    float pushes[5] = {0.0f, 1.0f, 2.0f, 0.5f, 0.0f};
    PipeModelGeometry(&model, &push, pushes);
    br_vector3 offsets[5] = {};
    PipeSplitModel(&model, offsets);
    model.nvertices = 4000;  // freed and its memory used again
    std::vector<tListed_chunk> want = {{kPipe_model_geometry, 1, 8 + 4 + 20 + 2, 5},
                                       {kPipe_split_model, 1, 8 + 4 + 34 + 2, 5}};
    EXPECT_EQ(ListPipeChunks(), want);
    // The amounts: push x |direction| (5) packed over 0..10.
    uint32_t first = OldestPipeChunk();
    tPipe_reader g = PipeChunkEvents(first);
    g.Skip(4 + 4 + 6);
    EXPECT_EQ(g.U16(), 0u);
    EXPECT_EQ(g.U16(), 32768u);  // 5 of 10
    EXPECT_EQ(g.U16(), 65535u);  // 10 of 10
    model.nvertices = 8188;
    std::vector<float> many(8188);
    EXPECT_EQ(FatalMessage([&] { PipeModelGeometry(&model, &push, many.data()); }), "Chunk is too large to pipe");
    model.nvertices = 2731;
    std::vector<br_vector3> moved(2731);
    EXPECT_EQ(FatalMessage([&] { PipeSplitModel(&model, moved.data()); }), "Chunk is too large to pipe");
}

}  // namespace

namespace {

// Every writer records one event of its own type, the chunk sound.
TEST_F(PipeEventsTest, EveryWriterRecordsAnEventOfItsType) {
    static int object;
    void* o = &object;
    br_actor* actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    br_model model = {};
    model.nvertices = 2;
    br_vector3 v = {{1.0f, 2.0f, 3.0f}}, vs[7] = {};
    br_vector4 plane = {{0.0f, 1.0f, 0.0f, 2.0f}};
    br_matrix34 m = {};
    float values[4] = {0.1f, -0.1f, 0.0f, 0.05f}, pushes[2] = {1.0f, 0.0f};
    uint8_t record[208] = {};
    uint16_t faces[4] = {1, 2, 3, 4};
    uint16_t packed[12] = {};
    tPiped_vertex_shade shades[2] = {{3, 1}, {4, -1}};
    tPiped_ped_state state = {};
    tPiped_ped_move move = {};
    tCollision_object body = {};
    body.actor = actor;
    tSmoke_column column = {};
    tExplosion explosion = {};
    TestCar car;
    auto* material = reinterpret_cast<br_material*>(o);
    struct tCase {
        int type;
        std::function<void()> write;
    } cases[] = {
        {kPipe_frame_time, [] { PipeFrameTime(); }},
        {kPipe_incident, [&] { PipeCarIncident(&car, &v, 1.0f); }},
        {kPipe_incident, [&] { PipePedIncident(actor, actor); }},
        {kPipe_sound, [&] { PipeSound(5000, 2, -1, 0, &v); }},
        {kPipe_model_geometry, [&] { PipeModelGeometry(&model, &v, pushes); }},
        {kPipe_model_geometry, [&] { AddPipedModelGeometry(&model, &v, pushes); }},
        {kPipe_car_wheel_values, [&] { PipeCarWheelValues(&car, 0.5f, values); }},
        {kPipe_powerup_attachment, [] { PipePowerupAttachment(1); }},
        {kPipe_spark, [&] { AddPipedSpark(3, &v, &v); }},
        {kPipe_shrapnel_slot, [&] { AddPipedShrapnel(0x8003, &v, 40, material); }},
        {kPipe_shrapnel_slot, [&] { AddPipedShrapnelSlot(3, &v, 40, material); }},
        {kPipe_screen_shake, [] { PipeScreenShake(-2, 3); }},
        {kPipe_groove_transform, [&] { PipeGrooveTransform(1, &m, 1, 2, 0.5f, 0.25f); }},
        {kPipe_actor_transform, [&] { PipeActorTransform(7, actor); }},
        {kPipe_actor_transform, [&] { AddPipedActorTransform(7, actor); }},
        {kPipe_smoke_puff, [&] { AddPipedSmokePuff(2, &v, 0.5f, 0.5f, 1); }},
        {kPipe_oil_spill, [&] { PipeOilSpill(1, &m, 1.0f, 0.5f, 100, &car, &v); }},
        {kPipe_smoke_column, [&] { AddPipedSmokeColumn(1, &column, 1000, 2); }},
        {kPipe_flame_piece, [] { AddPipedFlame(17, 3, 1.0f, 1.0f, 0.0f, 0.0f); }},
        {kPipe_flame_piece, [] { AddPipedFlamePiece(17, 3, 1.0f, 1.0f, 0.0f, 0.0f); }},
        {kPipe_car_vertex_shade, [&] { AddPipedCarVertexShade(&car, 9, 2, shades); }},
        {kPipe_body_water_plane, [&] { PipeBodyWaterPlane(&body); }},
        {kPipe_body_water_plane, [&] { AddPipedBodyWaterPlane(&body); }},
        {kPipe_ped_beam, [] { AddPipedPedBeam(1, 2, 512, 100); }},
        {kPipe_skid_mark, [&] { PipeSkidMark(4, &m, material); }},
        {kPipe_car_crush_value, [&] { PipeCarCrushValue(actor, -300); }},
        {kPipe_car_crush_value, [&] { AddPipedCarCrushValue(actor, 300); }},
        {kPipe_split_model, [&] { PipeSplitModel(&model, vs); }},
        {kPipe_split_model, [&] { AddPipedSplitModel(&model, vs); }},
        {kPipe_actor_relink, [&] { PipeActorRelink(actor, nullptr, actor); }},
        {kPipe_actor_matrix_reset, [&] { PipeActorMatrixReset(actor); }},
        {kPipe_car_model_swap, [&] { PipeCarModelSwap(&car, &plane, 1); }},
        {kPipe_smash_shrapnel, [&] { PipeShrapnel(o, record); }},
        {kPipe_debris, [&] { PipeDebrisSpawn(3, &explosion); }},
        {kPipe_smash_piece_shown, [] { PipeSmashPieceShown(4); }},
        {kPipe_smash_actor_state, [&] { PipeSmashActorState(actor, &model, nullptr); }},
        {kPipe_smash_faces, [&] { PipeSmashFaces(&model, 1, faces, material); }},
        {kPipe_smash_actor_reattach, [] { PipeSmashActorReattach(2); }},
        {kPipe_smash_material, [&] { PipeSmashMaterial(material, &car, nullptr, nullptr); }},
        {kPipe_beam, [] { AddPipedBeam(1, 2, 3, 4); }},
        {kPipe_ped_state, [&] { PipePedState(o, &state); }},
        {kPipe_ped_direction, [&] { PipePedDirection(0x10002, &v); }},
        {kPipe_ped_move, [&] { PipePedMove(o, &move); }},
        {kPipe_ped_matrix, [&] { PipePedMatrix(0x10002, &m); }},
        {kPipe_ped_limb_detached, [&] { PipePedLimbDetached(o, 3, 0, 1); }},
        {kPipe_ped_move_rate, [&] { PipePedMoveRate(o, 1.0f, 2.0f); }},
        {kPipe_ped_position, [&] { PipePedPosition(o, &v, &v); }},
        {kPipe_ped_bone_models, [&] { PipePedBoneModels(o, -1, 1, 2, 3, &model); }},
        {kPipe_physics_body_transform, [&] { PipePhysicsBodyTransform(&body); }},
        {kPipe_ped_blood_spray, [&] { PipePedBloodSpray(9, 1, 2, 3, 0.5f, &v, &v, &v); }},
        {kPipe_ped_bleed, [&] { PipePedBleed(9, 2, 3, &v, &v, &v); }},
        {kPipe_groove_flags, [&] { PipeGrooveFlags(actor, 1, 6); }},
        {kPipe_lose_powerup, [&] { PipeLosePowerup(3, &car); }},
        {kPipe_powerup_effect, [&] { PipePowerupEffect(3, &car); }},
        {kPipe_groove_on_off, [] { PipeGrooveOnOff(3, 1); }},
        {kPipe_groove_on_off, [] { PipeFunkChange(3, 0); }},
        {kPipe_ped_anim_value, [&] { PipePedAnimValue(o, 1, 3); }},
        {kPipe_car_model_flags, [&] { PipeCarModelFlags(&car, 1); }},
        {kPipe_point_offset, [&] { PipePointOffset(values, &v); }},
        {kPipe_immersed_body, [&] { AddPipedImmersedBody(&body, actor); }},
        {kPipe_drone_rendering, [] { PipeDroneRendering(1, 1); }},
        {kPipe_drone_physics_move, [&] { PipeDronePhysicsMove(1, 40000, 2, 3, packed); }},
        {kPipe_drone_controlled_move, [] { PipeDroneControlledMove(1, 12, 2, 3); }},
        {kPipe_giblets, [&] { AddPipedGiblets(o, &car, 7, vs); }},
        {kPipe_powerup_object_shown, [&] { PipePowerupObjectShown(o); }},
        {kPipe_mine_position, [&] { PipeMinePosition(actor); }},
        {kPipe_mine_removed, [&] { PipeMineRemoved(actor); }},
        {kPipe_actor_transform_type, [&] { PipeActorTransformType(actor, 0, 1); }},
        {kPipe_opponent_materialised, [&] { PipeOpponentMaterialised(&car, 1); }},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.type);
        ResetPipeBuffer();
        c.write();
        std::vector<tListed_chunk> chunks = ListPipeChunks();
        ASSERT_EQ(chunks.size(), 1u);
        EXPECT_EQ(chunks[0].type, c.type);
        EXPECT_EQ(chunks[0].count, 1u);
        uint32_t fixed = gPipe_event_types[c.type].fixed_size;
        if (gPipe_event_types[c.type].size_function == nullptr) {
            EXPECT_EQ(chunks[0].size, 8 + 4 + fixed + 2);
        }
    }
    BrActorFree(actor);
}

}  // namespace
