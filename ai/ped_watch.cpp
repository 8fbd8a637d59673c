// The watched pedestrian the edit keys pick and the pedestrian camera
// follows, and the editors' flush of the cached ground.
#include "ai/ai.h"
#include "ai/pedestrians.h"
#include "cars/car.h"
#include "platform/shared_records.h"

namespace {

// The index can be left over from a larger array, so the code that reads the array with it falls
// back to 0 when it is out of range.
int gWatched_ped = 0;

// Steps the watched index round until an active pedestrian or the start.
void StepWatchedPed(int step) {
    int count = gPedestrian_count;
    if (count <= 0) {
        return;
    }
    int start = gWatched_ped >= 0 && gWatched_ped < count ? gWatched_ped : 0;
    int i = start;
    do {
        // Adding count keeps the remainder from going negative: of 5, index 0 with step -1 gives
        // (0 - 1 + 5) % 5 = 4.
        i = (i + step + count) % count;
    } while (i != start && !(gPedestrian_array[i].flags & kPed_active));
    gWatched_ped = i;
}

}  // namespace

void ResetWatchedPed() { gWatched_ped = 0; }

int WatchedPedIndex() { return gWatched_ped; }

tBoner_actor* GetWatchedPedActor() {
    if (gPedestrian_count <= 0 || gPedestrian_array == nullptr) {
        return nullptr;
    }
    // The fallback is local: WatchedPedIndex still returns the stored value.
    int i = gWatched_ped >= 0 && gWatched_ped < gPedestrian_count ? gWatched_ped : 0;
    return gPedestrian_array[i].boned_actor;
}

void WatchNextActivePed() { StepWatchedPed(1); }

void WatchPreviousActivePed() { StepWatchedPed(-1); }

void WatchNearestPed() {
    tCar_spec* car = gSelf_car_spec;
    if (car == nullptr || gPedestrian_count <= 0) {
        return;
    }
    float best = 0.0f;
    for (int i = 0; i < gPedestrian_count; i++) {
        float d2 = 0.0f;
        for (int a = 0; a < 3; a++) {
            float d = gPedestrian_array[i].position.v[a] - car->pos.v[a];
            d2 += d * d;
        }
        // The strict comparison gives a tie to the lower index. No flag is looked at, so an
        // inactive pedestrian can be picked.
        if (i == 0 || d2 < best) {
            best = d2;
            gWatched_ped = i;
        }
    }
    WakeAllNearPeds();
}

void FlushPedFaceCaches() {
    // The nodes are let go before the rings are linked again, so no process keeps a pointer to
    // ground cached earlier.
    for (tPed_process& process : gPed_processes) {
        process.node = nullptr;
    }
    LinkPedCacheRings();
}

void MakePedPhysical(tPedestrian* pedestrian, uint32_t time) {
    // There are fewer processes than pedestrians allowed, so the owner check keeps a turn of
    // another pedestrian from being reset.
    if (pedestrian->process != nullptr && pedestrian->process->owner == pedestrian) {
        pedestrian->process->turn_start_time = 0;
    }
    SetPedPhysicsMode(pedestrian, 5, time);
}
