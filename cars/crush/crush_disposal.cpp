// Freeing a car's crush data and the crush records of its actors and
// models.
#include <cstring>

#include "cars/cars.h"
#include "cars/crush/crush_internal.h"
#include "physics/prax.h"
#include "platform/memory.h"
#include "world/smash.h"

using namespace crush;

// Frees crush records in two stages that share the entries array of the crush data.
// DisposeCarCrush walks the car's actors, frees the model blocks and the entries in use, and
// empties their slots in the array. DisposeCarCrushData then frees the remaining entries and the
// data itself, so it must come second: the walk still reads both.
void DisposeCrushEntry(tCrush_entry* entry) {
    if (entry == nullptr) {
        return;
    }
    if (entry->flapping_bit != nullptr) {
        MemFree(entry->flapping_bit);
    }
    if (entry->detachable_bit != nullptr) {
        MemFree(entry->detachable_bit);
    }
    FreeCarSmashables(entry);
    MemFree(entry);
}

// Frees the vertices but not the block, which stays the caller's to free. Clearing the pointer
// lets a second call do nothing.
void DisposeCrushBlock(void* block) {
    auto* data = static_cast<tCrush_model_data*>(block);
    if (data != nullptr && data->vertices != nullptr) {
        MemFree(data->vertices);
        data->vertices = nullptr;
    }
}

void DisposeCarCrushData(tCrush_data* data, tCar_spec* car) {
    if (data == nullptr) {
        return;
    }
    // Freeing the parent takes its child split_half_model_actor along.
    if (data->split_half_actor != nullptr) {
        BrActorFree(data->split_half_actor);
    }
    for (int k = 0; k < data->crush_shape_count; k++) {
        tCrush_shape* shape = &data->crush_shapes[k];
        MemFree(shape->points);
        PRAXFreeShape(shape->working_shape);
        PRAXFreeShape(shape->spare_shape);
    }
    if (data->crush_shapes != nullptr) {
        MemFree(data->crush_shapes);
        // The body gets its saved shapes back, and its bounds are worked out again from them. A
        // null car skips this step.
        if (car != nullptr && car->body != nullptr) {
            car->body->shapes = data->saved_body_shapes;
            PRAXCalcObjectBounds(car->body);
        }
    }
    if (data->net_sync != nullptr) {
        MemFree(data->net_sync);
    }
    if (data->bend.store != nullptr) {
        MemFree(data->bend.store);
    }
    for (tCollision_shape* probe : data->wheel_probes) {
        if (probe != nullptr) {
            PRAXFreeShape(probe);
        }
    }
    // Entries that no actor took.
    for (int i = 0; i < data->entry_count; i++) {
        DisposeCrushEntry(data->entries[i]);
    }
    MemFree(data);
}

void DisposeCarCrush(tCar_spec* car) {
    if (car->car_model_actor == nullptr) {
        return;
    }
    tCrush_data* data = car->crush_data;
    // A split car is made whole and parts that came off go back on the car
    // first: they are freed with its tree, and their bodies with the pools.
    RejoinSplitCar(car);
    ReattachAllBits(car);
    ForEachActor(car->car_model_actor, [&](br_actor* actor) {
        tCar_detail_list* list = DetailList(actor);
        if (list == nullptr) {
            return;
        }
        for (br_model* model : list->models) {
            ForgetReplayModel(model);
            if (model != nullptr && model->user != nullptr) {
                // The vertices go first, since the pointer to them lives in the block that the
                // next line frees.
                DisposeCrushBlock(model->user);
                MemFreeAndClear(&model->user);
                model->custom = nullptr;
                // Without the flag the renderer no longer calls the custom callback, which has
                // just been cleared.
                model->flags &= (br_uint16)~BR_MODF_CUSTOM;
            }
        }
        tCrush_entry* entry = list->crush_entry;
        list->crush_entry = nullptr;
        if (entry == nullptr) {
            return;
        }
        bool listed = false;
        for (int i = 0; data != nullptr && i < data->entry_count; i++) {
            if (data->entries[i] == entry) {
                // An emptied slot keeps DisposeCarCrushData from freeing the entry again.
                data->entries[i] = nullptr;
                listed = true;
            }
        }
        // A file entry that two actors share goes once.
        if (listed || data == nullptr || entry->crush_id == kDefault_crush_id) {
            DisposeCrushEntry(entry);
        }
    });
}
