// Repairing crush damage: all at once, or step by step while the repair
// key is held.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ai/opponent_records.h"
#include "cars/cars.h"
#include "cars/crush/crush_internal.h"
#include "network/network.h"
#include "physics/prax.h"
#include "platform/utility.h"
#include "platform/win32_main.h"
#include "race/race_events.h"
#include "replay/replay.h"
#include "world/smash.h"

using namespace crush;

namespace {

// Every crushable model of an actor tree of the car at every detail level.
template <typename Fn>
void ForEachCrushModelOf(tCar_spec* car, br_actor* root, Fn&& fn) {
    ForEachActor(root, [&](br_actor* actor) {
        tCar_detail_list* list = DetailList(actor);
        if (list == nullptr || list->crush_entry == nullptr) {
            return;
        }
        for (int level = 0; level < car->detail_level_count && level < kDetail_list_slots - 1; level++) {
            tCrush_model_data* data = ModelData(list->models[level]);
            // Models without packed vertex records have no rest position to go back to and are
            // passed over.
            if (data != nullptr && data->vertices != nullptr) {
                fn(list->models[level], data, list->crush_entry, level);
            }
        }
    });
}

// Every crushable model of the car at every detail level.
template <typename Fn>
void ForEachCrushModel(tCar_spec* car, Fn&& fn) {
    ForEachCrushModelOf(car, car->car_model_actor, fn);
}

// The models of the car's body tree: its own and those of its hanging parts.
template <typename Fn>
void ForEachBodyTreeModel(tCar_spec* car, Fn&& fn) {
    // Needed while parts still hang from the car by actors of their own. The complete repair
    // attaches them first and so gets by with ForEachCrushModel.
    ForEachCrushModel(car, fn);
    const tCrush_data* data = car->crush_data;
    for (int i = 0; i < data->hanging_bit_count; i++) {
        ForEachCrushModelOf(car, data->hanging_bits[i].actor, fn);
    }
}

// What is left to repair on a model: every coordinate's distance from rest.
float MeasureRemainingCrush(const br_model* model, const tCrush_model_data* data) {
    float left = 0.0f;
    for (int i = 0; i < model->nvertices; i++) {
        br_vector3 rest = RestPosition(&data->vertices[i]);
        for (int a = 0; a < 3; a++) {
            // Adds up the axes separately rather than taking a straight distance: a vertex off by
            // (0.1, -0.2, 0) counts 0.3. The sum is 0 only when the model is exactly at rest.
            left += std::fabs(rest.v[a] - model->vertices[i].p.v[a]);
        }
    }
    return left;
}

void ResetEntry(tCrush_entry* entry) {
    entry->smashed = 0;
    // A flapping bit with any flag set keeps its state here.
    if (entry->flapping_bit != nullptr && entry->flapping_bit->flags == 0) {
        entry->flapping_bit->moved = 0;
        entry->flapping_bit->attached = 1;
        entry->flapping_bit->bend = 0.0f;
    }
    if (entry->detachable_bit != nullptr) {
        entry->detachable_bit->zorevu = 0.0f;
    }
}

// Puts the vertices back at rest and pipes the moves for the replay. The old positions must be
// copied first, as the piped offsets are the difference between the two. The buffer is large
// enough because PackCrushVertices refuses models with more vertices.
void RestoreModelVertices(br_model* model, const tCrush_model_data* data) {
    br_vector3 before[kMax_crush_vertices];
    CopyModelVertices(model, before);
    for (int i = 0; i < model->nvertices; i++) {
        model->vertices[i].p = RestPosition(&data->vertices[i]);
    }
    PipeModelMoves(model, before);
    MarkModelChanged(model);
}

void RestoreShapePoints(tCrush_data* data) {
    for (int k = 0; k < data->crush_shape_count; k++) {
        tCrush_shape* shape = &data->crush_shapes[k];
        for (int i = 0; i < shape->point_count; i++) {
            shape->points[i].current_position = shape->points[i].rest_position;
        }
    }
    // Moving the points does not change the collision shapes yet; these flags leave that to
    // RebuildCarCrushShape, which the repair functions call afterwards.
    data->crush_shapes_changed = kCrush_rebuild | kCrush_copy_points;
}

// Moves a towards b by at most step; returns what is left.
float StepTowards(float* a, float b, float step) {
    float d = b - *a;
    // Landing exactly on the target matters, because the gradual repair tests its total against 0
    // exactly. From 0.03 towards 0 by 0.02, the first call leaves 0.01 and the second returns 0.
    if (std::fabs(d) <= step) {
        *a = b;
        return 0.0f;
    }
    *a += d > 0.0f ? step : -step;
    return std::fabs(b - *a);
}

}  // namespace

// Restores the vertices alone; part entries, shape points and flaps keep their state.
void crush::RestoreCarModels(tCar_spec* car) {
    ForEachCrushModel(
        car, [](br_model* model, tCrush_model_data* block, tCrush_entry*, int) { RestoreModelVertices(model, block); });
}

// Undoes the car's damage in one call. Halves and parts come back first, then the bend, then the
// dents, because the walk over the models covers just the tree below the car's model actor. The
// collision shape is rebuilt last, from points already at rest.
void RepairCarCompletely(tCar_spec* car) {
    if (car == nullptr) {
        return;
    }
    car->repair_time += 100000;
    for (tZorevu_unit& unit : car->zorevu_units) {
        unit.zorevu_level = unit.last_level = unit.smoke_last_level = 0;
    }
    tCrush_data* data = car->crush_data;
    // Its smashable parts go back to level 0 even when nothing is dented.
    RestoreCarSmashTextures(car);
    if (car->crush_clean || data == nullptr) {
        return;
    }
    RejoinSplitCar(car);
    ReattachAllBits(car);
    if (data->bent) {
        UnbendCar(car);
        data->bent = 0;
    }
    // The moves RestoreModelVertices pipes for the models are gathered in this one chunk, which
    // must be closed after the walk.
    StartPipeChunk(kPipe_split_model);
    ForEachCrushModel(car, [](br_model* model, tCrush_model_data* block, tCrush_entry* entry, int) {
        RestoreModelVertices(model, block);
        ResetEntry(entry);
    });
    EndPipeChunk();
    RestoreShapePoints(data);
    CloseAllFlaps(car);
    RebuildCarCrushShape(car);
    car->crush_clean = 1;
    ForgetCarCrushWork(car);
}

void RepairPlayerCar() { RepairCarCompletely(gSelf_car_spec); }

// Moves the damage back by a step that grows with elapsed and returns how much is left; 0 means
// done or nothing to do. A split car and drivers up to eDriver_oppo are not repaired here.
// remaining_on_bits may be null; the dent repair adds to it, so the caller has to set it to a
// starting value.
float RepairCarGradually(tCar_spec* car, uint32_t elapsed, float* remaining_on_bits) {
    car->repair_time += elapsed;
    tCrush_data* data = car->crush_data;
    if (car->crush_clean || car->driver <= eDriver_oppo || data == nullptr || data->split) {
        return 0.0f;
    }
    float total;
    // A bent car is only straightened in this call; its dents wait until the bend is gone.
    if (data->bent) {
        total = StraightenBentCar(car, elapsed, remaining_on_bits);
    } else {
        ReattachReturnedBits(car);
        // An elapsed of 40 gives a step of 0.002, so a coordinate 0.1 out of place needs 2000 in
        // all. The axes move independently of one another.
        float step = (float)elapsed * 0.00005f;
        total = 0.0f;
        StartPipeChunk(kPipe_split_model);
        ForEachBodyTreeModel(car, [&](br_model* model, tCrush_model_data* block, tCrush_entry* entry, int level) {
            br_vector3 before[kMax_crush_vertices];
            CopyModelVertices(model, before);
            float left = 0.0f;
            for (int i = 0; i < model->nvertices; i++) {
                br_vector3 rest = RestPosition(&block->vertices[i]);
                for (int a = 0; a < 3; a++) {
                    left += StepTowards(&model->vertices[i].p.v[a], rest.v[a], step);
                }
            }
            total += left;
            // The entry is shared by the part's detail levels, and the detailed one decides when
            // the part counts as mended.
            if (level == 0 && left == 0.0f) {
                ResetEntry(entry);
            }
            PipeModelMoves(model, before);
            MarkModelChanged(model);
        });
        EndPipeChunk();
        // The swing of an open panel follows its shape back.
        ForEachActor(car->car_model_actor, RefitFlapHinge);
        for (int k = 0; k < data->crush_shape_count; k++) {
            tCrush_shape* shape = &data->crush_shapes[k];
            for (int i = 0; i < shape->point_count; i++) {
                tCrush_shape_point* p = &shape->points[i];
                for (int a = 0; a < 3; a++) {
                    // Shape points count towards the total as well, so the repair goes on until
                    // the collision shape is back too.
                    total += StepTowards(&p->current_position.v[a], p->rest_position.v[a], step);
                }
            }
        }
        data->crush_shapes_changed = kCrush_rebuild | kCrush_copy_points;
        if (remaining_on_bits != nullptr) {
            // Measured after the step above, which has already moved the hanging parts' vertices.
            for (int i = 0; i < data->hanging_bit_count; i++) {
                ForEachCrushModelOf(car, data->hanging_bits[i].actor,
                                    [&](br_model* model, tCrush_model_data* block, tCrush_entry*, int) {
                                        *remaining_on_bits += MeasureRemainingCrush(model, block);
                                    });
            }
        }
        if (total == 0.0f) {
            RestoreShapePoints(data);
            // The host announces the reattaching and a game without network does it directly; any
            // other network mode does neither here.
            if (gNet_mode == eNet_mode_host) {
                SendReattachAll(car);
            } else if (gNet_mode == 0) {
                ReattachAllBits(car);
            }
            ForEachCrushModel(car, [](br_model* model, tCrush_model_data* block, tCrush_entry*, int) {
                RestoreModelVertices(model, block);
            });
            ForgetCarCrushWork(car);
            // In a network game, parts may still be off the car at this point.
            bool parts_away = gNet_mode != 0 && (data->hanging_bit_count > 0 || data->loose_bit_count > 0);
            if ((remaining_on_bits != nullptr && *remaining_on_bits != 0.0f) || parts_away) {
                // A tiny amount instead of 0 tells the caller that the repair is not over.
                // crush_clean stays unset, so the next call carries on.
                total = 1.1920929e-7f;
            } else {
                CloseAllFlaps(car);
                if (car == gSelf_car_spec) {
                    car->repair_time += 100000;
                }
                car->crush_clean = 1;
            }
        }
    }
    if (RebuildCarCrushShape(car) && car == gSelf_car_spec) {
        gRace_events.show_headup_message(4, 0, 1000, -4, GetGameText(6));
    }
    return total;
}

float RepairCarGraduallyById(int id, uint32_t elapsed, float* remaining_on_bits) {
    // A loose object's id names no car record.
    if (id >> 8 == eVehicle_non_car) {
        return 0.0f;
    }
    // The high byte is the kind of vehicle and the low byte its index: 0x0203 asks for index 3 of
    // kind 2. An id below 256 means the player's own car.
    tCar_spec* car = id >= 256 ? GetCarSpec(id >> 8, id & 0xFF) : gSelf_car_spec;
    return car != nullptr ? RepairCarGradually(car, elapsed, remaining_on_bits) : 0.0f;
}
