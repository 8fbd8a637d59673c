// The race's target pedestrians: marked at spawning by the race's kind,
// and those of a kind-5 race shown on the in-race map.
#include "ai/ai.h"
#include "ai/pedestrians.h"
#include "kit/actor.h"
#include "race/race_events.h"
#include "race/race_info.h"

namespace {

// Each target's mark on the map: an actor of no model standing where it does.
br_actor* gMap_marks[kMax_pedestrians];
int gMap_mark_count = 0;

void PlaceMark(br_actor* mark, const br_vector3& position) {
    BrMatrix34Identity(&mark->t.t.mat);
    mark->t.type = BR_TRANSFORM_MATRIX34;
    for (int a = 0; a < 3; a++) {
        mark->t.t.mat.m[3][a] = position.v[a];
    }
}

bool ListedGroup(const tRace_record* race, int group) {
    for (int i = 0; i < race->target_count; i++) {
        if (race->targets[i] == group) {
            return true;
        }
    }
    return false;
}

}  // namespace

void MarkPedRaceTarget(tPedestrian* pedestrian, int group, int index) {
    const tRace_record* race = gRace_info.race;
    if (race == nullptr || index < 0 || index >= kMax_pedestrians) {
        return;
    }
    if (race->kind == kRace_variable_5 && group == race->kind_values[2]) {
        pedestrian->flags |= kPed_target;
        br_actor* mark = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        PlaceMark(mark, pedestrian->position);
        gMap_marks[index] = mark;
        gMap_mark_count++;
        gRace_events.add_map_marker(nullptr, mark, index);
    } else if (race->kind == kRace_ped_targets && (race->target_count < 0 || ListedGroup(race, group))) {
        pedestrian->flags |= kPed_target;
        gPed_target_count++;
    }
}

void MovePedMapMarks() {
    for (int i = 0; gMap_mark_count > 0 && i < gPedestrian_count; i++) {
        if (gMap_marks[i] != nullptr) {
            PlaceMark(gMap_marks[i], gPedestrian_array[i].position);
        }
    }
}

br_actor* PedMapMark(int index) { return index >= 0 && index < kMax_pedestrians ? gMap_marks[index] : nullptr; }

void FreePedMapMarks() {
    for (br_actor*& mark : gMap_marks) {
        if (mark != nullptr) {
            BrActorFree(mark);
            mark = nullptr;
        }
    }
    gMap_mark_count = 0;
}
