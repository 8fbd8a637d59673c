// Placeholders for the functions of other subsystems that the cars call.
#include "pending/cars_services_calls.h"
#include "platform/data_files.h"

void FlushSmashMaterialsIfOn() {}
void ResetCarSkids(tCar_spec*) {}
void ForgetCloakedCar(tCar_spec*) {}
void UncloakCar(tCar_spec*) {}

int FindGroundFace(const br_vector3*, br_scalar, br_scalar* above, br_scalar* below) {
    *above = 30000.0f;
    *below = -30000.0f;
    return 0;
}

int NetGameStartMode() { return 0; }
void NetHideCar(tCar_spec*) {}
void NetShowCar(tCar_spec*) {}
int NetPlayerMarkedOut(tCar_spec*) { return 0; }
