#include "replay/pipe_events.h"

#include <cstring>

#include "ai/ped_replay.h"
#include "ai/pedestrians.h"
#include "platform/memory.h"
#include "platform/shared_records.h"
#include "replay/playback_handlers.h"
#include "replay/replay.h"
#include "replay/replay_handles.h"
#include "world/effects.h"
#include "world/powerups/powerup_objects.h"
#include "world/powerups/powerups.h"
#include "world/sparks.h"

uint8_t* gPipe_scratch = nullptr;

namespace {

// Types 3 and 24 keep the vertex count in the id, so that their size never
// depends on a live model.
uint32_t ModelGeometrySize(uint32_t id, tPipe_reader*) {
    return 10 + 2 * static_cast<uint64_t>(id) > 0xffffu ? 0xffffu : 10 + 2 * id;
}
uint32_t SplitModelSize(uint32_t id, tPipe_reader*) {
    return 4 + 6 * static_cast<uint64_t>(id) > 0xffffu ? 0xffffu : 4 + 6 * id;
}
uint32_t ShrapnelSize(uint32_t id, tPipe_reader*) { return id & 0x8000 ? 20 : 12; }
uint32_t VertexShadeSize(uint32_t, tPipe_reader* payload) { return 8 + 4 * payload->U16(); }
uint32_t SmashFacesSize(uint32_t, tPipe_reader* payload) {
    payload->Skip(4);
    uint32_t count = payload->U32();
    return count > 0xffffu ? 0xffffu : 8 + 8 * count;
}
uint32_t TotalSize(uint32_t, tPipe_reader* payload) {
    uint32_t total = payload->U32();
    return total > 0xffffu ? 0xffffu : total;
}

// A row without handlers: the playback fills them in.
constexpr tPipe_event_type Row(uint32_t fixed, int reverse_class, tPipe_size_function size = nullptr) {
    return {nullptr, fixed, size, nullptr, reverse_class, nullptr};
}

// A row with its playback handlers and pre-step hook.
constexpr tPipe_event_type Play(tPipe_event_type row, tPipe_forward_handler forward, tPipe_reverse_handler reverse,
                                void (*pre_step)()) {
    row.forward = forward;
    row.reverse = reverse;
    row.pre_step = pre_step;
    return row;
}

enum { kEvent_record_size = 1024 };

}  // namespace

const tPipe_event_type gPipe_event_types[kPipe_event_type_count] = {
    Play(Row(4, 0), ReplayFrameTime, nullptr, nullptr),
    Row(20, 0),
    Play(Row(20, 0), ReplaySound, nullptr, nullptr),
    Play(Row(0, 5, ModelGeometrySize), ReplayModelGeometry, UnreplayModelGeometry, nullptr),
    Row(0, 1),
    Play(Row(68, 3), ReplayCarState, nullptr, nullptr),
    Play(Row(6, 3), ReplayCarWheelValues, nullptr, nullptr),
    Play(Row(12, 4), ReplayCarDamage, UnreplayCarDamage, nullptr),
    Play(Row(2, 4), ReplayPowerupAttachment, UnreplayPowerupAttachment, nullptr),
    Row(0, 2),
    Play(Row(24, 2), ReplaySpark, nullptr, ResetSparks),
    Play(Row(0, 2, ShrapnelSize), ReplayShrapnelSlot, nullptr, ResetShrapnel),
    Play(Row(2, 4), ReplayScreenShake, UnreplayScreenShake, ResetReplayScreenShake),
    Play(Row(64, 2), ReplayGrooveTransform, nullptr, nullptr),
    Play(Row(52, 3), ReplayActorTransform, nullptr, nullptr),
    Play(Row(10, 2), ReplaySmokePuff, nullptr, ResetSmokePuffs),
    Play(Row(84, 2), ReplayOilSpill, nullptr, nullptr),
    Play(Row(20, 1), ReplaySmokeColumn, nullptr, nullptr),
    Play(Row(20, 1), ReplayFlamePiece, nullptr, nullptr),
    Play(Row(0, 4, VertexShadeSize), ReplayCarVertexShade, UnreplayCarVertexShade, nullptr),
    Play(Row(16, 4), ReplayBodyWaterPlane, UnreplayBodyWaterPlane, nullptr),
    Play(Row(8, 1), ReplayPedBeam, nullptr, ClearPedBeams),
    Play(Row(52, 4), ReplaySkidMark, UnreplaySkidMark, nullptr),
    Play(Row(8, 5), ReplayCarCrushValue, UnreplayCarCrushValue, nullptr),
    Play(Row(0, 5, SplitModelSize), ReplaySplitModel, UnreplaySplitModel, nullptr),
    Play(Row(12, 5), ReplayActorRelink, UnreplayActorRelink, nullptr),
    Play(Row(4, 1), ReplayActorMatrixReset, nullptr, nullptr),
    Play(Row(20, 4), ReplayCarModelSwap, UnreplayCarModelSwap, nullptr),
    Row(24, 5),
    Row(6, 5),
    Play(Row(208, 4), ReplaySmashShrapnelEvent, UnreplaySmashShrapnelEvent, nullptr),
    Play(Row(120, 2), ReplayDebris, nullptr, nullptr),
    Play(Row(4, 5), ReplaySmashPieceShownEvent, UnreplaySmashPieceShownEvent, nullptr),
    Play(Row(8, 5), ReplaySmashActorStateEvent, UnreplaySmashActorStateEvent, nullptr),
    Play(Row(0, 5, SmashFacesSize), ReplaySmashFacesEvent, UnreplaySmashFacesEvent, nullptr),
    Play(Row(4, 5), ReplaySmashActorReattachEvent, UnreplaySmashActorReattachEvent, nullptr),
    Play(Row(16, 5), ReplaySmashMaterialEvent, UnreplaySmashMaterialEvent, nullptr),
    Play(Row(12, 2), ReplayBeam, nullptr, ClearBeams),
    Row(0, 1, TotalSize),
    Row(16, 5),
    Play(Row(80, 5), ReplayPedState, UnreplayPedState, nullptr),
    Play(Row(12, 2), ReplayPedDirection, nullptr, nullptr),
    Play(Row(100, 5), ReplayPedMove, UnreplayPedMove, nullptr),
    Play(Row(48, 2), ReplayPedMatrix, nullptr, nullptr),
    Play(Row(4, 5), ReplayPedLimbDetached, UnreplayPedLimbDetached, nullptr),
    Play(Row(8, 5), ReplayPedMoveRate, UnreplayPedMoveRate, nullptr),
    Play(Row(24, 5), ReplayPedPosition, UnreplayPedPosition, nullptr),
    Play(Row(24, 5), ReplayPedBoneModels, UnreplayPedBoneModels, nullptr),
    Play(Row(48, 2), ReplayPhysicsBodyTransform, nullptr, nullptr),
    Play(Row(52, 4), ReplayPedBloodSpray, UnreplayPedBloodSpray, nullptr),
    Play(Row(44, 4), ReplayPedBleed, UnreplayPedBleed, nullptr),
    Play(Row(8, 5), ReplayGrooveFlags, UnreplayGrooveFlags, nullptr),
    Play(Row(4, 5), ReplayPowerupGain, UnreplayPowerupGain, nullptr),
    Play(Row(4, 5), ReplayPowerupLoss, UnreplayPowerupLoss, nullptr),
    Play(Row(2, 5), ReplayGrooveOnOff, UnreplayGrooveOnOff, nullptr),
    Play(Row(8, 5), ReplayPedAnimValue, UnreplayPedAnimValue, nullptr),
    Play(Row(2, 1), ReplayCarModelFlags, nullptr, nullptr),
    Row(620, 2),
    Play(Row(12, 5), ReplayPointOffset, UnreplayPointOffset, nullptr),
    Play(Row(44, 4), ReplayImmersedBody, UnreplayImmersedBody, nullptr),
    Play(Row(2, 1), ReplayDroneRenderingEvent, nullptr, nullptr),
    Play(Row(30, 1), ReplayDronePhysicsMoveEvent, nullptr, nullptr),
    Play(Row(8, 1), ReplayDroneControlledMoveEvent, nullptr, nullptr),
    Row(4, 1),
    Play(Row(88, 4), ReplayPedFlameSet, UnreplayPedFlameSet, HideAllPedFlames),
    Play(Row(4, 5), ReplayPowerupObjectShown, UnreplayPowerupObjectShown, nullptr),
    Play(Row(48, 5), ReplayMinePosition, UnreplayMinePosition, nullptr),
    Play(Row(48, 5), ReplayMineRemoved, UnreplayMineRemoved, nullptr),
    Play(Row(2, 5), ReplayActorTransformType, UnreplayActorTransformType, nullptr),
    Play(Row(2, 1), ReplayOpponentMaterialised, nullptr, nullptr),
};

uint32_t AddPipedEvent(int type, uint32_t id, int n, const tPipe_field* fields) {
    if (!PipeRecordingActive() || type < 0 || type >= kPipe_event_type_count) {
        return 0;
    }
    const tPipe_event_type* row = &gPipe_event_types[type];
    uint8_t record[kEvent_record_size];
    uint32_t fixed_end = 4 + row->fixed_size;
    if (fixed_end > kEvent_record_size) {
        return 0;
    }
    std::memset(record, 0, fixed_end);
    tPipe_writer w = PipeWriter(record, kEvent_record_size);
    w.U32(id);
    for (int i = 0; i < n; i++) {
        const tPipe_field& f = fields[i];
        if (f.offset < 0) {
            return 0;
        }
        if (f.length < 0) {
            w.Seek(static_cast<uint32_t>(f.offset));
            w.F32(f.number);
            continue;
        }
        w.Seek(4 + static_cast<uint32_t>(f.offset));
        switch (f.length) {
        case 1: w.U8(f.value); break;
        case 2: w.U16(f.value); break;
        case 4: w.U32(f.value); break;
        default: w.Bytes(f.address, static_cast<uint32_t>(f.length)); break;
        }
    }
    if (w.bad) {
        return 0;
    }
    uint32_t size = fixed_end;
    if (row->size_function != nullptr) {
        tPipe_reader payload = PipeReader(record + 4, kEvent_record_size - 4);
        size += row->size_function(id, &payload);
        if (payload.bad || size > kEvent_record_size) {
            return 0;
        }
    }
    AddPipedRawEvent(id, record + 4, size - 4);
    return size - 4;
}

uint32_t PipeEvent(int type, uint32_t id, int n, const tPipe_field* fields) {
    StartPipeChunk(type);
    uint32_t size = AddPipedEvent(type, id, n, fields);
    EndPipeChunk();
    return size;
}

void InitActionReplay() {
    int on = gNet_mode == 0;
    AllocatePipeBuffers(on, kPipe_event_type_count, gPipe_event_types);
    if (IsPipeBufferAllocated() && gPipe_scratch == nullptr) {
        gPipe_scratch = static_cast<uint8_t*>(MemAllocate(kPipe_scratch_size, kMem_pipe_model_geometry));
    }
}

void DisposeActionReplay() {
    DisposePipeBuffers();
    if (gPipe_scratch != nullptr) {
        MemFree(gPipe_scratch);
        gPipe_scratch = nullptr;
    }
    ClearReplayHandles();
}
