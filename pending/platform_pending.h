// Declarations of platform functions that game code calls before their
// modules exist (storage spaces, actor loading, actor-tree utilities); the
// placeholders are in pending/platform.cpp. Each moves to its module's
// header when that module is built.
#ifndef PENDING_PLATFORM_PENDING_H
#define PENDING_PLATFORM_PENDING_H

struct tStorage_space;
struct br_actor;
struct br_material;

// The storage space of the game-wide resources.
tStorage_space* GeneralStorageSpace();
// Records a sound id in a storage space and loads its sample; the id.
int StoreSound(tStorage_space* space, int sound_id);
// Loads every pixelmap of a folder into a storage space.
void LoadAllImagesInDirectory(tStorage_space* space, const char* path);
// One actor tree from the ACTORS folder (or the track's folder); null when
// it cannot be loaded.
br_actor* LoadActor(const char* name);
// Calls fn on every material of an actor tree.
void ApplyToActorMaterials(br_actor* actor, void (*fn)(br_material* material));

#endif
