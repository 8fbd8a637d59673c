// The game's functions and records behind the platform's and the physics'
// hook tables.
#include "game/game_hooks.h"
#include "game/game_texts.h"

#include <cstring>

#include "ai/ai.h"
#include "ai/ped_files.h"
#include "cars/car.h"
#include "cars/cars.h"
#include "game/camera.h"
#include "game/car_icons.h"
#include "game/depth_effects.h"
#include "game/frame_render.h"
#include "game/game_flow.h"
#include "game/game_main.h"
#include "game/headup.h"
#include "game/opponents.h"
#include "game/options.h"
#include "game/picking.h"
#include "game/race_cars.h"
#include "game/race_headups.h"
#include "game/race_map.h"
#include "game/render_detail.h"
#include "network/network.h"
#include "physics/physics_services.h"
#include "platform/game_hooks.h"
#include "race/race_events.h"
#include "replay/replay.h"
#include "sound/sound.h"
#include "world/smash_specs.h"
#include "world/special_volume.h"
#include "world/track.h"
#include "world/track_columns.h"
#include "world/world.h"

namespace {

// Fills the tables through which the platform, the race code and the physics call up into the
// game, so that those layers need no direct link to it. Most entries are game functions used as
// they are; the small functions here adapt track, car and race data to the form that a table
// wants. InstallGameHooks assigns the tables whole, and it has to run before anything calls
// through them.
int PlayerCockpit(tCockpit_camera* camera, int32_t mirror_rect[4]) {
    const tCar_spec* car = gSelf_car_spec;
    // Without a player's car neither output is written, so a caller may use them only when the
    // result is 1.
    if (car == nullptr) {
        return 0;
    }
    *camera = car->cockpit_camera;
    // The size comes from the car's field because the parameter is really a pointer, and sizeof on
    // it would give the size of a pointer.
    std::memcpy(mirror_rect, car->mirror_rect, sizeof(car->mirror_rect));
    return 1;
}

// Both counts are 0 unless the grid exists and both sides are positive, so a loop over the columns
// does nothing on a track without one. With 8 by 0 columns, for example, the result is 0 by 0 and
// not 8 by 0.
void ColumnCounts(int* count_x, int* count_z) {
    const tTrack_spec* track = &gTrack_spec;
    bool grid = track->columns != nullptr && track->columns_x > 0 && track->columns_z > 0;
    *count_x = grid ? track->columns_x : 0;
    *count_z = grid ? track->columns_z : 0;
}

void ColumnOf(int* x, int* z, br_scalar world_x, br_scalar world_z) {
    XZToColumnXZ(x, z, world_x, world_z, &gTrack_spec);
}

br_actor* ColumnActor(int x, int z) {
    // A track of one piece has it in cell 0, 0 without a column actor.
    const tTrack_column* cell = &gTrack_spec.columns[z][x];
    return cell->column_actor != nullptr ? cell->column_actor : cell->track_piece;
}

br_scalar MaterialFriction(const br_material* material) {
    // Looks the friction up in the current race's table, so the same material can grip differently
    // from race to race.
    return gRace_info.material_modifiers[MaterialModifierIndex(material)].contact_friction;
}

void VolumeMultipliers(const tSpecial_volume* volume, br_scalar* gravity, br_scalar* viscosity) {
    *gravity = volume->gravity_multiplier;
    *viscosity = volume->viscosity_multiplier;
}

}  // namespace

void InstallGameHooks() {
    // The entries are matched to the table's fields by position alone. Two neighbours with the
    // same signature, such as ShowTintedPoly and HideTintedPoly, would compile if swapped and then
    // do each other's work.
    gGame_hooks = tPlatform_game_hooks{
        GameMain,
        QuitGame,
        AskQuitGame,
        ServiceGameInMenus,

        GetYonFactor,
        ApplyYonToCameras,
        PlayerCockpit,
        RemoveTemporaryActors,
        MakeCarIconMaterials,
        ShowHeadupMessage,
        SetHeadupSlotText,
        SetHeadupSlotFont,
        SetHeadupSlotCoords,

        GetRoadTexturingLevel,
        GetWallTexturingLevel,
        GetRoadVariantMaterial,
        GetWallVariantMaterial,
        GetPwallVariantMaterial,
        ApplyToModelFaceMaterials,

        // The content sets: the pedestrians' folder and the variants, then the text file.
        [] {
            SelectPedsContent();
            SelectTextFilePlain();
        },
        [] {
            SelectZombiesContent();
            SelectTextFileZombie();
        },
        [] {
            SelectBloodContent();
            SelectTextFileBlood();
        },
        [] {
            SelectAliensContent();
            SelectTextFileAlien();
        },

        NetCarMaterialRanges,
        ForgetSmashMaterial,
        CreateTintedPoly,
        ShowTintedPoly,
        HideTintedPoly,
        PositionTintedPoly,
        UpdateTintedPoly,
        RenderTintedPolys,
        SetTintedPolyTexture,

        NetService,
        NetFullScreenMessage,

        ServiceSound,
        []() { StopAllSounds(); },
        StopMusic,
        RestartMusicTrack,
        [](tSonk_outlet* outlet, int sound_id) { return (int)StartSound(outlet, sound_id); },
        [](int id) -> void* { return SonkGetSoundHeader(id); },
        [](int id) { SonkLoadSample(id); },
    };
    // Also filled by position, so a new entry must go in at the same place as its field in the
    // struct.
    gRace_events = tRace_events{
        ShowHeadupMessage,
        ShowBigHeadupMessage,
        AwardCredits,
        SpendCredits,
        AwardTime,
        AwardCreditsWithLabel,
        [] { return gTimer_frozen; },
        [](int frozen) { gTimer_frozen = frozen; },
        StoreHUDActor,

        DeclareRaceOver,
        QueueKnockOutNotice,
        LoadOpponents,
        LoadOpponentsCars,

        UpdateCamera,
        ResetCameraDirection,
        RequestCameraReset,
        AddScreenShake,
        AddScreenCamera,
        ApplyRenderScreenSize,
        UpdateSkyModel,
        RefreshSkyMaterial,
        RestoreDepthEffectSettings,
        SetAccessoryRendering,
        RestoreTrackMaterials,
        [](const br_vector3* point, br_scalar range, br_scalar* above, br_scalar* below) {
            return FindGroundFace(point, range, above, below);
        },
        FindGroundHeightNear,
        AwardCreditsRounded,
        AwardTimeRounded,
        ApplyDepthEffectToMaterial,
        [] {
            // The car's body materials are redone only for the view from inside the car; in the
            // other camera modes this hook does nothing.
            if (gCamera_mode == eCamera_in_car) UpdateCarBodyMaterialsForView(gSelf_car_spec, 1);
        },
        AddMapMarker,
    };
    // Only the address is taken, so this may run before the start-up has created the storage
    // space.
    gPed_storage = &gPedestrians_storage_space;
    // Read across, then down: two entries stand on a line. The accessories actor is fetched by a
    // function at each call because the pointer can change after the hooks are installed; a stored
    // copy would go stale.
    gPhysics_services = tPhysics_services{
        ColumnCounts,         ColumnOf,
        ColumnActor,          []() { return gTrack_accessories_actor; },
        MaterialFriction,     VolumeMultipliers,
        CalcSpecVolImmersion, UpdateCarSpecVol,
        FindSurfaceSpecVol,   PipePhysicsBodyTransform,
        NetPackOrientation,   NetUnpackOrientation,
    };
}
