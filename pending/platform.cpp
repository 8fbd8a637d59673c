// Placeholders for platform functions not built yet.
#include "platform/win32_main.h"

// The back screen is never locked before the screens exist.
int PDUnlockBackScreen() { return 0; }

#include "pending/platform_pending.h"

// No storage spaces yet: nothing is recorded or loaded.
tStorage_space* GeneralStorageSpace() { return nullptr; }
int StoreSound(tStorage_space*, int sound_id) { return sound_id; }
void LoadAllImagesInDirectory(tStorage_space*, const char*) {}
br_actor* LoadActor(const char*) { return nullptr; }
void ApplyToActorMaterials(br_actor*, void (*)(br_material*)) {}
