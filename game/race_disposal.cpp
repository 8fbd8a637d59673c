// Taking a race apart after the race loop, disposing of cars and bodies.
#include "game/race_disposal.h"

#include <cstring>
#include <initializer_list>

#include "ai/ai.h"
#include "cars/car_loader.h"
#include "cars/cars.h"
#include "commands/commands.h"
#include "frontend/frontend.h"
#include "game/depth_effects.h"
#include "game/game_main.h"
#include "game/races.h"
#include "game/status_panel.h"
#include "kit/kit.h"
#include "network/network.h"
#include "physics/physics_interface.h"
#include "physics/prax.h"
#include "platform/cutscenes.h"
#include "platform/data_files.h"
#include "platform/draw_2d.h"
#include "platform/flic_player.h"
#include "platform/game_clock.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mouse_pointer.h"
#include "platform/palettes.h"
#include "platform/pixelmap_fonts.h"
#include "platform/poly_fonts.h"
#include "platform/screen_modes.h"
#include "platform/shade_tables.h"
#include "platform/storage.h"
#include "race/game_progress.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "sound/sound.h"
#include "world/funks.h"
#include "world/grooves.h"
#include "world/world.h"

// The screen set-up always makes the 3D-card kind of screen.
int gTextures_power_of_two = 1;

namespace {

// Skips empty entries and nulls each freed one, so a repeated call frees nothing twice.
void FreePictures(br_pixelmap** pictures, int count) {
    for (int i = 0; i < count; i++) {
        if (pictures[i] != nullptr) {
            BrPixelmapFree(pictures[i]);
            pictures[i] = nullptr;
        }
    }
}

// Single pictures are passed by address as arrays of one, so their fields are nulled as well.
void DisposePlayerCarPictures(tCar_spec* car) {
    tCockpit_images* images = &car->cockpit_images;
    FreePictures(images->view_pictures, 3);
    FreePictures(images->overlays, 4);
    FreePictures(images->gauges, 2);
    FreePictures(&images->panel, 1);
    FreePictures(images->lists, kCockpit_list_entries);
    FreePictures(&images->backdrop, 1);
    for (tZorevu_unit& unit : car->zorevu_units) {
        FreePictures(&unit.images, 1);
    }
}

// Doubles from 1 until the size is reached: 100 gives 128, while 64 stays 64. The stop at 1 << 30
// keeps the shift within a signed int.
int PowerOfTwoAtLeast(int size) {
    int power = 1;
    while (power < size && power < (1 << 30)) {
        power <<= 1;
    }
    return power;
}

}  // namespace

// Takes apart what the race set up around the cars; the cars and the track have their own
// functions below. ServiceGameWhileLoading is called between the steps so that the game is still
// serviced during a long teardown.
void DisposeRace() {
    DisposePowerupObjects();
    ServiceGameWhileLoading();
    DisposeSmashedActors();
    ServiceGameWhileLoading();
    DisposeActionReplay();
    ServiceGameWhileLoading();
    CancelAllPowerups();
    FreeShadowMaterials();
    ServiceGameWhileLoading();
    // Fonts 1 and 2 stay loaded while any flic text overlay is counted; the other kinds go
    // regardless.
    if (GetFlicTextOverlayCount() == 0) {
        DisposeFont(1);
        DisposeFont(2);
    }
    for (int kind : {6, 7, 8, 3, 4, 5}) {
        DisposeFont(kind);
    }
    ServiceGameWhileLoading();
    StopSoundSources();
    ServiceGameWhileLoading();
    PratcamRaceEnd();
    DropStatusOpponent();
    DisposeAIStuff();
    ServiceGameWhileLoading();
    DisposePedestrians();
    ServiceGameWhileLoading();
}

// Copies the player's upgrades into gProgress first, so they outlast the race's cars. Then it
// disposes of the cars under the owner numbers used by LoadOpponentsCars and empties both storage
// spaces.
void DisposeRaceCars(tRace_info* race_info) {
    for (int k = 0; k < kUpgrade_category_count; k++) {
        gProgress.upgrade_levels[k] = gPlayer_upgrade_level[k];
        gProgress.upgrade_ceilings[k] = gPlayer_upgrade_ceiling[k];
    }
    DisposeCar(gSelf_car_spec, 0);
    if (race_info != nullptr) {
        for (int i = 0; i < race_info->opponent_count && i < kMax_listed_opponents; i++) {
            // A reference, so that clearing it clears the race's own entry and leaves no pointer
            // to a freed car.
            tCar_spec*& car = race_info->opponents[i].car;
            // The grid's own entry for the player holds the player's car,
            // disposed of above.
            if (car == gSelf_car_spec) {
                car = nullptr;
            } else if (car != nullptr) {
                DisposeCar(car, i + 1);
                // DisposeCar releases what the spec holds but not the spec, which was allocated
                // for this entry. The player's spec is not freed here.
                MemFree(car);
                car = nullptr;
            }
        }
    }
    // Emptied after the cars, whose disposal still works on their models and parts.
    EmptyStorageSpace(&gOur_car_storage_space);
    EmptyStorageSpace(&gTheir_cars_storage_space);
}

// Releases everything a loaded car holds, leaving the tCar_spec block to the caller. The owner
// index must be the one given to LoadCar, since funks and grooves are found by it. The root actor
// doubles as the loaded mark: it is nulled here, so a second call returns at once.
void DisposeCar(tCar_spec* car, int owner_index) {
    // A loaded car has its root actor.
    if (car == nullptr || car->car_master_actor == nullptr) {
        return;
    }
    // The slot is cleared only if it still points to this car; a slot since taken by another car
    // is left alone.
    if (car->anim_slot >= 0 && car->anim_slot < kCar_loading_slots && gLoaded_cars[car->anim_slot] == car) {
        gLoaded_cars[car->anim_slot] = nullptr;
    }
    if (car->driver == eDriver_local_human) {
        DisposePlayerCarPictures(car);
    }
    // The repair walks the detail lists and the crush records: they go
    // after it, the detail lists last.
    if (car->crush_data != nullptr) {
        RepairCarCompletely(car);
    }
    DisposeCarCrush(car);
    DisposeCarCrushData(car->crush_data, car);
    car->crush_data = nullptr;
    DisposeCarLoadedParts(car);
    if (car->car_master_actor != nullptr) {
        // An actor still in a tree is unlinked before it is freed, or its parent would keep a
        // dangling child.
        if (car->car_master_actor->parent != nullptr) {
            BrActorRemove(car->car_master_actor);
        }
        BrActorFree(car->car_master_actor);
        car->car_master_actor = nullptr;
    }
    DisposeFunks(owner_index);
    DisposeGrooves(owner_index);
    DisposePhysicsObject(car->body);
    car->body = nullptr;
    // In a network game cars can go one at a time, so only this car's range of materials is taken
    // out of the shared space. In single player DisposeRaceCars empties the car spaces whole.
    if (gNet_mode != 0) {
        RemoveStoredMaterials(&gCar_storage_space, car->first_material, car->last_material);
    } else {
        RequestOpponentPhysicsUpdate();
    }
}

// Leaves the game if one is on, disposes of the players' cars if they were loaded, and shuts the
// network down in either case.
void ResetAfterNetworkGame() {
    if (gNet_mode != 0) {
        NetLeaveGame(gNet_current_game);
    }
    if (gNet_cars_loaded) {
        for (int i = 0; i < gNet_player_count; i++) {
            // Each player's car_index serves as the owner number here, in place of the list
            // position used in single player.
            DisposeCar(gNet_players[i].car, gNet_players[i].car_index);
        }
        LoadRaces(&gRaces, &gRace_count, -1);
        // The shared space goes only after the loop, because each DisposeCar still removes its
        // materials from it. Clearing the flag keeps a later call from repeating this.
        FreeStorageSpaceArrays(&gCar_storage_space);
        gNet_cars_loaded = 0;
    }
    NetShutdown();
}

void DisposeCurrentTrack() {
    // The sky picture is the track's: the sky must not show it afterwards.
    DropTrackSky();
    DisposeTrack(&gTrack_spec);
}

// Sizes of 1 or less, zero and negative included, give 1; larger ones round up, so 65 becomes 128.
// With gTextures_power_of_two off, the size comes back unchanged.
int RoundTextureSizeForRenderer(int size) {
    if (!gTextures_power_of_two) {
        return size;
    }
    return size <= 1 ? 1 : PowerOfTwoAtLeast(size);
}

// Heights follow the same rule as widths, each rounded on its own, so the result need not be
// square.
int RoundTextureHeightForRenderer(int height) { return RoundTextureSizeForRenderer(height); }
