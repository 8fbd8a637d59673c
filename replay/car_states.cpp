// Vehicle replay ids, the per-frame vehicle states and the searches of them.
#include <algorithm>
#include <cstring>

#include "ai/opponent_records.h"
#include "cars/car.h"
#include "kit/actor.h"
#include "physics/prax.h"
#include "platform/game_clock.h"
#include "platform/vectors.h"
#include "replay/pipe_events.h"
#include "replay/pipe_search.h"
#include "replay/replay.h"
#include "replay/replay_handles.h"

// kPipe_none means no replay position is set; the searches at the end of the file then start from
// the write position.
uint32_t gPipe_replay_cursor = kPipe_none;

namespace {

// Categories up to kLast_car_category have their states recorded; kNon_car_category only gets
// replay ids. The two body kinds choose the id under which a child's transform is written.
enum { kFirst_category = 0, kLast_car_category = 4, kNon_car_category = 5, kBody_kind_part = 1, kBody_kind_owned = 32 };
constexpr float kCentre_scale = 0.14492753f;
// A recorded x above 500 marks a car parked outside the world, where each coordinate carries an
// extra 1000: (1003, 1001, 1002) stands for (3, 1, 2).
constexpr float kOutside_world_x = 500.0f;
constexpr float kOutside_world_offset = 1000.0f;

// Visits the categories from 0 up to and including last_category and passes over empty slots, so
// visit never gets a null car.
template <typename Visit>
void ForEachCar(int last_category, Visit visit) {
    for (int category = kFirst_category; category <= last_category; category++) {
        int count = GetCarCount(category);
        for (int i = 0; i < count; i++) {
            tCar_spec* car = GetCarSpec(category, i);
            if (car != nullptr) {
                visit(category, i, car);
            }
        }
    }
}

// The car's state: matrix, velocity, speed, revs / gear / flag, light flags.
void AddCarState(tCar_spec* car) {
    // The matrix comes from the master actor, so a car without one gets no event in this frame.
    if (car->car_master_actor == nullptr) {
        return;
    }
    // A car without a body still writes a velocity, of zero, because the event's layout is fixed.
    br_vector3 velocity = car->body != nullptr ? car->body->velocity : br_vector3{{0.0f, 0.0f, 0.0f}};
    // Scaled and clamped to fit 16 bits: 0.015625 gives 7314, and 1.0 would give 468100 and is
    // stored as 65535.
    float speed = std::clamp(car->speed * 468100.0f, 0.0f, 65535.0f);
    uint32_t revs = static_cast<uint32_t>(std::clamp(car->revs / 10.0f, 0.0f, 2047.0f));
    uint32_t gear = static_cast<uint32_t>(std::clamp(car->gear + 1, 0, 15));
    // Bits 0 to 10 hold revs / 10, bit 11 the sliding flag and bits 12 to 15 the gear plus one, so
    // that reverse (-1) is stored as 0. Revs 5000 in gear 2 without sliding give 500 | 3 << 12.
    // The clamps above keep a field from spilling into its neighbour.
    uint32_t word = revs | (car->sliding ? 0x800u : 0u) | gear << 12;
    AddPipedEvent(
        kPipe_car_state, car->car_ID,
        {PipeCopy(48, 0, &car->car_master_actor->t.t.mat), PipeCopy(12, 48, &velocity),
         PipeValue(2, 60, static_cast<uint32_t>(speed)), PipeValue(2, 62, word), PipeValue(4, 64, car->light_flags)});
}

// The player's damage changes since the last record, when any.
void AddDamageChanges(tCar_spec* car, int* opened) {
    int8_t deltas[kZorevu_unit_count];
    int changed = 0;
    for (int u = 0; u < kZorevu_unit_count; u++) {
        // piped_damage holds the level last recorded and moves on as the delta is taken. A unit
        // going from 0 to 20 yields 20 in this frame and 0 in the next.
        int8_t level = static_cast<int8_t>(car->zorevu_units[u].zorevu_level);
        deltas[u] = static_cast<int8_t>(level - car->piped_damage[u]);
        car->piped_damage[u] = level;
        changed |= deltas[u] != 0;
    }
    if (!changed) {
        return;
    }
    // The damage chunk is opened by the first car that has a change, so quiet frames have none.
    // The caller must close it when opened comes back set.
    if (!*opened) {
        StartPipeChunk(kPipe_car_damage);
        *opened = 1;
    }
    AddPipedRawEvent(car->car_ID, deltas, sizeof(deltas));
}

// Walks the tree of child bodies depth first. Parts are written under the car's id, owned bodies
// under their own replay handle; other kinds write nothing themselves.
void AddChildTransforms(tCar_spec* car, tCollision_object* body) {
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        if (child->actor != nullptr) {
            if (child->owner_kind == kBody_kind_part) {
                AddPipedActorTransform(car->car_ID, child->actor);
            } else if (child->owner_kind == kBody_kind_owned && child->owner != nullptr) {
                AddPipedActorTransform(ReplayHandleOf(child), child->actor);
            }
        }
        // Outside the actor test on purpose of reach: a child without an actor, or of another
        // kind, may still have children that need recording.
        AddChildTransforms(car, child);
    }
}

// Walks the chunks of a type from the cursor in the direction of play, each
// with the time of the frame it belongs to (the frame-time chunk that
// closes it); stops when visit or beyond_end says so.
template <typename Visit, typename End>
void WalkTimedChunks(uint32_t cursor, int forwards, int type, Visit visit, End beyond_end) {
    // A ceiling taken from the buffer's size, so the walk ends even if the chunk links never lead
    // to kPipe_none.
    uint32_t steps = gPipe.size / 14 + 2;
    if (forwards) {
        // Nothing lies ahead of the write position, so a forward walk from there visits nothing.
        uint32_t c = cursor == kPipe_none ? kPipe_none : (cursor == PipeWritePosition() ? kPipe_none : cursor);
        uint32_t frame_start = c;
        for (; c != kPipe_none && steps-- > 0; c = NextPipeChunk(c)) {
            // A frame's time comes after its chunks. Going forwards, the walk therefore first runs
            // on to the frame-time chunk and then goes over the frame again from frame_start, now
            // knowing t.
            if (PipeChunkType(c) != kPipe_frame_time) {
                continue;
            }
            tPipe_reader r = PipeChunkEvents(c);
            // The event's leading id takes four bytes; the time follows it.
            r.Skip(4);
            uint32_t t = r.U32();
            if (beyond_end(t)) {
                return;
            }
            for (uint32_t d = frame_start; d != c && d != kPipe_none; d = NextPipeChunk(d)) {
                if (PipeChunkType(d) == type && visit(d, t)) {
                    return;
                }
            }
            frame_start = NextPipeChunk(c);
        }
        return;
    }
    // Going backwards, the time chunk is met before the chunks of its frame. Chunks met before any
    // time chunk belong to a frame not yet closed and are passed over.
    int timed = 0;
    uint32_t t = 0;
    for (uint32_t c = PreviousPipeChunk(cursor); c != kPipe_none && steps-- > 0; c = PreviousPipeChunk(c)) {
        int chunk_type = PipeChunkType(c);
        if (chunk_type == kPipe_frame_time) {
            tPipe_reader r = PipeChunkEvents(c);
            r.Skip(4);
            t = r.U32();
            timed = 1;
            if (beyond_end(t)) {
                return;
            }
        } else if (chunk_type == type && timed && visit(c, t)) {
            return;
        }
    }
}

// Beyond a time in the direction of play.
int Beyond(int forwards, uint32_t t, int64_t mark) {
    // The comparison is strict, so a time equal to the mark is not beyond it. The 64-bit marks let
    // now minus an offset fall below zero without wrapping.
    return forwards ? static_cast<int64_t>(t) > mark : static_cast<int64_t>(t) < mark;
}

}  // namespace

// The car's centre from a recorded matrix.
br_vector3 CarCentreOf(const tCar_spec* car, const br_matrix34& m) {
    // The offset cmpos is scaled, turned by the matrix's three rotation rows and added to its
    // translation row.
    br_vector3 c = car->cmpos;
    br_vector3 out;
    for (int i = 0; i < 3; i++) {
        out.v[i] = m.m[3][i] + kCentre_scale * (c.v[0] * m.m[0][i] + c.v[1] * m.m[1][i] + c.v[2] * m.m[2][i]);
    }
    return out;
}

// Undoes the numbering of InitCarReplayIds: 512 is category 2, index 0. Ids below 256 all give the
// player's car, whatever their index.
tCar_spec* CarOfReplayId(uint32_t id) {
    if (id < 256) {
        return gSelf_car_spec;
    }
    return GetCarSpec(static_cast<int>(id / 256), static_cast<int>(id % 256));
}

// The id is category * 256 + index, so it can be split again only while a category has at most 256
// entries. Call it once the car lists are filled; it also clears the damage baseline, so the next
// record holds full levels as deltas.
void InitCarReplayIds() {
    for (int category = kFirst_category; category <= kNon_car_category; category++) {
        int count = GetCarCount(category);
        for (int i = 0; i < count; i++) {
            tCar_spec* car = GetCarSpec(category, i);
            if (car == nullptr) {
                continue;
            }
            car->car_ID = static_cast<uint16_t>(category * 256 + i);
            if (category <= kLast_car_category) {
                std::memset(car->piped_damage, 0, sizeof(car->piped_damage));
                car->damage_piped = category == kFirst_category;
            }
        }
    }
}

// Writes states, then damage if any, then child transforms. It writes no time itself: a frame-time
// chunk must follow, or the searches cannot date these chunks.
void PipeAllCarStates() {
    if (!PipeRecordingActive()) {
        return;
    }
    StartPipeChunk(kPipe_car_state);
    ForEachCar(kLast_car_category, [](int, int, tCar_spec* car) { AddCarState(car); });
    EndPipeChunk();
    int opened = 0;
    ForEachCar(kFirst_category, [&](int, int, tCar_spec* car) {
        if (car->damage_piped) {
            AddDamageChanges(car, &opened);
        }
    });
    if (opened) {
        EndPipeChunk();
    }
    StartPipeChunk(kPipe_actor_transform);
    ForEachCar(kLast_car_category, [](int, int, tCar_spec* car) {
        if (car->body != nullptr) {
            AddChildTransforms(car, car->body);
        }
    });
    EndPipeChunk();
}

// Position and time start as the reference and 0, and each record of the car in the window
// overwrites them. A search that finds no departure thus returns 0 but leaves the last place the
// car was seen.
int FindCarDepartureFrom(uint32_t cursor, int forwards, uint32_t now, tCar_spec* car, const br_vector3* reference,
                         float distance_squared, int start_offset, int window_ms, br_vector3* position,
                         uint32_t* replay_time) {
    *position = *reference;
    *replay_time = 0;
    if (car == nullptr) {
        return 0;
    }
    // The offset and window count in the direction of play. From 1000 with offset 200 and window
    // 1000, records after 1200 and up to 2200 are looked at.
    int64_t start = forwards ? int64_t{now} + start_offset : int64_t{now} - start_offset;
    int64_t end = forwards ? start + window_ms : start - window_ms;
    int found = 0;
    WalkTimedChunks(
        cursor, forwards, kPipe_car_state,
        [&](uint32_t chunk, uint32_t t) {
            if (!Beyond(forwards, t, start)) {
                return 0;
            }
            tPipe_reader events = PipeChunkEvents(chunk);
            for (uint32_t i = PipeChunkCount(chunk); i > 0 && !events.bad; i--) {
                // Each event gets its own reader of id plus fixed size, so leaving one half read
                // still puts events at the next.
                tPipe_reader event = events.Sub(4 + gPipe_event_types[kPipe_car_state].fixed_size);
                if (event.U32() != car->car_ID) {
                    continue;
                }
                br_vector3 centre = CarCentreOf(car, event.Matrix());
                if (event.bad) {
                    return 0;
                }
                *position = centre;
                *replay_time = t;
                br_vector3 d = vector_ops::Sub(centre, *reference);
                if (vector_ops::Dot(d, d) > distance_squared) {
                    found = 1;
                    return 1;
                }
                return 0;
            }
            return 0;
        },
        [&](uint32_t t) { return Beyond(forwards, t, end); });
    // The shift comes after the search, so distances were measured on the coordinates as recorded.
    if (position->v[0] > kOutside_world_x) {
        for (float& v : position->v) {
            v -= kOutside_world_offset;
        }
    }
    return found;
}

void FindCarDepartureInPipe(tCar_spec* car, const br_vector3* reference, float distance_squared, int start_offset,
                            int window_ms, br_vector3* position, uint32_t* replay_time) {
    FindCarDepartureFrom(gPipe_replay_cursor == kPipe_none ? PipeWritePosition() : gPipe_replay_cursor,
                         IsReplayGoingForwards(), GameClockMs(), car, reference, distance_squared, start_offset,
                         window_ms, position, replay_time);
}

// Has no window: the walk goes on to the end of the recording. time_offset is signed, so going
// backwards from 1400 to an incident at 1280 gives -120. The other outputs keep their old values
// when no incident is met.
int FindNextIncidentFrom(uint32_t cursor, int forwards, uint32_t now, int start_offset, int* kind, float* strength,
                         tPiped_incident_subject* subject, int* time_offset) {
    int64_t start = forwards ? int64_t{now} + start_offset : int64_t{now} - start_offset;
    int found = 0;
    WalkTimedChunks(
        cursor, forwards, kPipe_incident,
        [&](uint32_t chunk, uint32_t t) {
            if (!Beyond(forwards, t, start)) {
                return 0;
            }
            tPipe_reader event = PipeChunkEvents(chunk).Sub(4 + gPipe_event_types[kPipe_incident].fixed_size);
            uint32_t id = event.U32();
            float s = event.F32();
            uint32_t object = event.U32();
            *subject = {};
            // Kind 1 holds a car's replay id in the low 16 bits and then a point; the other kinds
            // hold the handles of the pedestrian and the striker.
            if (id == 1) {
                subject->car = CarOfReplayId(object & 0xffff);
                subject->position = event.Vector();
            } else {
                subject->pedestrian = static_cast<br_actor*>(ReplayObjectOf(object));
                subject->striker = static_cast<br_actor*>(ReplayObjectOf(event.U32()));
            }
            // An unreadable event or a pedestrian that no longer resolves ends the search with
            // found still 0; it does not go on to a later incident. A missing striker is accepted.
            if (event.bad || (id != 1 && subject->pedestrian == nullptr)) {
                *subject = {};
                return 1;
            }
            *kind = static_cast<int>(id);
            *strength = s;
            *time_offset = static_cast<int>(t - now);
            found = 1;
            return 1;
        },
        [](uint32_t) { return 0; });
    return found;
}

int GetNextPipedIncident(int start_offset, int* kind, float* strength, tPiped_incident_subject* subject,
                         int* time_offset) {
    return FindNextIncidentFrom(gPipe_replay_cursor == kPipe_none ? PipeWritePosition() : gPipe_replay_cursor,
                                IsReplayGoingForwards(), GameClockMs(), start_offset, kind, strength, subject,
                                time_offset);
}
