// Placeholders for the functions of other subsystems that the cars call.
// The funk and groove readers consume their list's lines so that a car
// file reads whole.
#include <cstring>

#include "pending/cars_services_calls.h"
#include "platform/data_files.h"

namespace {

void SkipListTo(tFile_handle file, const char* end) {
    char line[kText_line_capacity];
    while (GetNextTextLine(file, line) != nullptr) {
        if (std::strncmp(line, end, std::strlen(end)) == 0) {
            return;
        }
    }
}

}  // namespace

void LoadCarDirMaterials(tStorage_space*, const char*, tCar_spec*) {}
void AddFunks(tFile_handle file, int, int, tCrush_entry_list*) { SkipListTo(file, "END OF FUNK"); }
void AddGrooves(tFile_handle file, int, br_actor*, int, int) { SkipListTo(file, "END OF GROOVE"); }
void* FindGrooveByActor(br_actor*) { return nullptr; }
void FlushSmashMaterialsIfOn() {}
void ResetCarSkids(tCar_spec*) {}
void ForgetCloakedCar(tCar_spec*) {}
void UncloakCar(tCar_spec*) {}

int FindGroundFace(const br_vector3*, br_scalar, br_scalar* above, br_scalar* below) {
    *above = 30000.0f;
    *below = -30000.0f;
    return 0;
}
void SetUpMirrorView() {}
void ResetCameraDirection() {}

int NetGameStartMode() { return 0; }
void NetHideCar(tCar_spec*) {}
void NetShowCar(tCar_spec*) {}
int NetPlayerMarkedOut(tCar_spec*) { return 0; }
