// Placeholders for track world, power-up and effect functions not built yet.
#include "world/world.h"
#include "platform/data_files.h"
#include "world/effects.h"
#include "world/smash.h"

int32_t gPowerup_slots[100];
int32_t gPowerup_gift_slots[20];

void LoadPowerups() {}
void ResetPowerupsForRace() {}
void CancelAllPowerups() {}
void TogglePowerupDisplay() {}
int gInstant_handbrake = 0;
int gSwapped_controls = 0;
void SelectPreviousPowerup() {}
void SelectNextPowerup() {}

void ProcessPowerups(uint32_t) {}
void ProcessPowerupObjects(uint32_t) {}
void DrawPowerupIcons(uint32_t) {}

float gOpponent_activity_factor = 1.0f;

// Power-ups: given by the cheats, the edit keys and the smashes.
void GivePowerup(tCar_spec*, int) {}
const char* GetPowerupName(int) { return ""; }
void ScheduleRespawn(br_actor*) {}

// Pedestrians: the content sets' power-up file.
void SetPowerupFileDefault() {}
void SetPowerupFileBlood() {}
void SetPowerupFileZombie() {}
void SetPowerupFileAlien() {}

// Power-up objects: the table's size and the repulse of another machine.
int gNumber_of_powerups = 0;
void RepulseFromNet(tCar_spec*, int) {}

// Car appearance: the "-AFE" flash tick the visual effects' frame step sets.
int32_t gFlash_tick = 0;
