// Placeholders for track world, power-up and effect functions not built yet.
#include "world/world.h"
#include "platform/data_files.h"
#include "world/effects.h"
#include "world/powerups/powerup_objects.h"
#include "world/smash.h"

int32_t gPowerup_slots[100];
int32_t gPowerup_gift_slots[20];

void LoadPowerupModels() {}
void LoadPowerups() {}
void ResetPowerupsForRace() {}
void DisposePowerupObjects() {}
void CancelAllPowerups() {}
void TogglePowerupDisplay() {}
int gInstant_handbrake = 0;
int gSwapped_controls = 0;
void SelectPreviousPowerup() {}
void SelectNextPowerup() {}

void InitPowerupPickupActor(br_actor*, int) {}
void CreatePowerupPickup(br_actor*) {}

void TouchPowerupObject(tCollision_object*, tCollision_object*, float) {}
void ProcessPowerups(uint32_t) {}
void ProcessPowerupObjects(uint32_t) {}
void DrawPowerupIcons(uint32_t) {}

int IsCarCloaked(const tCar_spec*) { return 0; }
void ForgetCloakedCar(tCar_spec*) {}
void UncloakCar(tCar_spec*) {}

float gOpponent_activity_factor = 1.0f;
void ProcessMines(uint32_t) {}

// Power-ups: given by the cheats, the edit keys and the smashes.
void GivePowerup(tCar_spec*, int) {}
const char* GetPowerupName(int) { return ""; }
void ScheduleRespawn(br_actor*) {}
void KickNonCarBody(tCollision_object*, int) {}

// Pedestrians: the content sets' power-up file.
void SetPowerupFileDefault() {}
void SetPowerupFileBlood() {}
void SetPowerupFileZombie() {}
void SetPowerupFileAlien() {}

// Pedestrians: the tail power-up's state, read by the hits.
int gTail_state = 0;
uint32_t gTail_release_time = 0;

// Pedestrians: the repulsion's beam.
void AddBeamEffect(uint32_t, tCar_spec*, tCar_spec*, const br_vector3*, const br_vector3*, float, float) {}
