// Game main, the start-up in its fixed order, the service steps and the
// orderly quit.
#include "game/game_main.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "ai/ai.h"
#include "ai/drones.h"
#include "cars/cars.h"
#include "commands/commands.h"
#include "frontend/frontend.h"
#include "frontend/interface_screen.h"
#include "game/depth_effects.h"
#include "game/frame_render.h"
#include "game/game_flow.h"
#include "game/game_texts.h"
#include "game/general_params.h"
#include "game/headup.h"
#include "game/headup_models.h"
#include "game/options.h"
#include "game/race_map.h"
#include "game/race_setup.h"
#include "game/races.h"
#include "game/saved_games.h"
#include "host/host.h"
#include "kit/kit.h"
#include "network/network.h"
#include "physics/physics_interface.h"
#include "physics/prax.h"
#include "platform/data_files.h"
#include "platform/draw_2d.h"
#include "platform/errors.h"
#include "platform/game_filesystem.h"
#include "platform/memory.h"
#include "platform/mouse_pointer.h"
#include "platform/packed_file.h"
#include "platform/palettes.h"
#include "platform/pd_input.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_fonts.h"
#include "platform/poly_fonts.h"
#include "platform/random.h"
#include "platform/screen_modes.h"
#include "platform/utility.h"
#include "platform/win32_main.h"
#include "race/general_tables.h"
#include "replay/replay.h"
#include "sound/sound.h"
#include "world/effects.h"
#include "world/funks.h"
#include "world/powerups/powerups.h"
#include "world/powerups/tinted_polys.h"
#include "world/world.h"

// Brings the game up in one long fixed sequence, hands control to the game loop and takes
// everything down again in a second sequence. GameMain and QuitGame end in the same shutdown,
// which consults flags set along the way, such as gBRender_running, to skip what isn't active. In
// between, the two service steps keep input, system messages, the random generator and the network
// moving, one for the menus and one for the race. The quit question suspends a running race around
// its screen and then restores it.
int gStartup_archive_open = 0;

br_actor* gSelf = nullptr;
br_actor* gSelf_children[kSelf_child_count];
br_actor* gCamera_list[kCamera_count];
// A value of -1 means that no tint has been made for the slot yet.
int gFull_screen_tints[2] = {-1, -1};

tStorage_space gOur_car_storage_space;
tStorage_space gTheir_cars_storage_space;
tStorage_space gPedestrians_storage_space;

// Every start-up and shutdown call is noted in the diagnostic log first, so
// that a run's log shows the order the calls were made in.
#define LOGGED_CALL(phase, call)            \
    do {                                    \
        DebugPrintf("%s %s", phase, #call); \
        call;                               \
    } while (0)
// The name is logged before the step runs, so the last one in a log that breaks off is the step
// that was under way. Plain assignments can be passed as well as calls.
#define STARTUP(call) LOGGED_CALL("startup", call)
// The same for a font loaded at start-up: kept until the shutdown frees it.
#define STARTUP_FONT(call)                      \
    do {                                        \
        DebugPrintf("%s %s", "startup", #call); \
        KeepStartupFont(call);                  \
    } while (0)
#define SHUTDOWN(call) LOGGED_CALL("shutdown", call)

// The context the quit screen was asked from and its picture (read by the
// screen's handlers).
int gQuit_context = 0;
// One of 130, 131 and 132, drawn by AskQuitGame before the screen runs.
int gQuit_flic = 0;

namespace {

// A BRender angle divides the full turn into 65536 steps, and 65536 / 360 = 182.0444. A field of
// view of 90 degrees gives 16383 once the fraction is cut off.
const float kFov_degrees_to_angle = 182.0444f;
enum { kDefault_track_colour_index = 227 };

// The fonts loaded at start-up, freed at the shutdown.
tBr_font* gStartup_fonts[3] = {};

// Takes ownership of the font. The three slots match the three fonts loaded at start-up; a fourth
// would be freed on the spot, so an added font needs a larger array too.
void KeepStartupFont(tBr_font* font) {
    for (tBr_font*& slot : gStartup_fonts) {
        if (slot == nullptr) {
            slot = font;
            return;
        }
    }
    FreeBRenderFont(font);
}

void FreeStartupFonts() {
    for (tBr_font*& slot : gStartup_fonts) {
        FreeBRenderFont(slot);
        // Emptied so that a second call can't free the same font again.
        slot = nullptr;
    }
}

// With a null parent the actor stays on its own as a root. The caller chooses the fatal error
// number reported when the allocation fails.
br_actor* NewActorUnder(br_actor* parent, br_uint8 type, tFatal_error_number<> error_number) {
    br_actor* actor = BrActorAllocate(type, nullptr);
    if (actor == nullptr) {
        FatalError(error_number);
    }
    if (parent != nullptr) {
        BrActorAdd(parent, actor);
    }
    return actor;
}

void CreateWorldRoots() {
    gRoot_actor = NewActorUnder(nullptr, BR_ACTOR_NONE, 3);
    // The copy of the name is attached to the actor as a BRender resource, so it is released
    // together with the actor.
    gRoot_actor->identifier = BrResStrDup(gRoot_actor, "Root");
    BrEnvironmentSet(gRoot_actor);
    gNon_track_actor = NewActorUnder(gRoot_actor, BR_ACTOR_NONE, 3);
    gEffects_actor = NewActorUnder(gRoot_actor, BR_ACTOR_NONE, 3);
    // Roots of their own: the world pass draws each at its depth bias, and
    // a track without a grid draws the whole world root.
    for (int level = 1; level < kDepth_bias_root_count; level++) {
        // The loop starts at 1, so entry 0 is not set here.
        gDepth_bias_roots[level] = NewActorUnder(nullptr, BR_ACTOR_NONE, 3);
    }
}

// The camera comes back unattached; the caller decides whether it joins the world.
br_actor* NewCamera(float yon) {
    br_actor* actor = BrActorAllocate(BR_ACTOR_CAMERA, nullptr);
    if (actor == nullptr) {
        FatalError(5);
    }
    br_camera* camera = static_cast<br_camera*>(actor->type_data);
    camera->type = BR_CAMERA_PERSPECTIVE;
    // The step through a 32-bit integer cuts off the fraction and lets the narrowing to br_angle
    // wrap. Converting an out-of-range float directly would be undefined.
    camera->field_of_view = static_cast<br_angle>(static_cast<int32_t>(gCamera_angle * kFov_degrees_to_angle));
    camera->hither_z = gCamera_hither;
    camera->yon_z = yon;
    // The start-up's render view is the whole back screen.
    int width = gBack_screen != nullptr ? static_cast<int>(gBack_screen->width) : static_cast<int>(kPD_screen_width);
    int height = gBack_screen != nullptr ? static_cast<int>(gBack_screen->height) : static_cast<int>(kPD_screen_height);
    // Both sides are made float first: 640 by 480 gives 1.333, where integer division would give
    // 1.
    camera->aspect = static_cast<float>(width) / static_cast<float>(height);
    return actor;
}

void MakeDefaultTrackMaterial() {
    gDefault_track_material = BrMaterialAllocate("gDefault_track_material");
    if (gDefault_track_material == nullptr) {
        return;
    }
    br_colour colour = 0;
    // Without a render palette the colour stays 0, but the index base below is set either way.
    if (gRender_palette != nullptr) {
        colour = BrPixelmapPixelGet(gRender_palette, 0, kDefault_track_colour_index);
    }
    gDefault_track_material->colour = colour;
    gDefault_track_material->index_base = kDefault_track_colour_index;
    gDefault_track_material->index_range = 1;
    // Ambient light alone counts, so the material looks the same however it is turned to the
    // lights.
    gDefault_track_material->ka = 1.0f;
    gDefault_track_material->kd = 0.0f;
    gDefault_track_material->ks = 0.0f;
    BrMaterialAdd(gDefault_track_material);
}

void ChooseGraphicsMode() {
    int mode = kDefault_graphics_mode;
    if (mode < 0 || mode >= kGraphics_mode_count) {
        FatalError(0);
    }
    gGraphics_mode_index = mode;
    gScreen_layout_index = mode;
}

// These two slots are the ones that PauseRace hides and ResumeRace shows again.
void MakeFullScreenTints() {
    gFull_screen_tints[0] = CreateTintedPoly(0, 0, kPD_screen_width, kPD_screen_height, 2, 0, 0, 0);
    gFull_screen_tints[1] = CreateTintedPoly(0, 0, kPD_screen_width, kPD_screen_height, 3, 2, 0, 0);
}

void OpenStartupArchive(int* slot) {
    *slot = PackedFile_OpenArchive(gApplication_path);
    // A negative slot means that no archive was opened, and the flag then stays 0.
    gStartup_archive_open = *slot >= 0;
}

void CloseStartupArchive(int slot) {
    PackedFile_CloseArchive(slot);
    gStartup_archive_open = 0;
}

void ResetCameraMatrices() {
    BrMatrix34Identity(&gCamera_to_world);
    if (gCamera != nullptr) {
        BrMatrix34Identity(&gCamera->t.t.mat);
    }
}

void ClearFontTexturePages() { std::memset(gFont_texture_pages, 0, sizeof(gFont_texture_pages)); }

void ClearPowerupTables() {
    std::memset(gPowerup_respawns, 0, sizeof(gPowerup_respawns));
    std::memset(gHeld_slots, 0, sizeof(gHeld_slots));
}

void SetDefaultPlayerName() { std::snprintf(gPlayer_name, sizeof(gPlayer_name), "%s", kDefault_player_name); }

// The steps shared by the end of GameMain and QuitGame.
[[noreturn]] void ShutdownGame() {
    SHUTDOWN(SaveOptions());
    if (gProgress.unsaved_game) {
        SHUTDOWN(AppendSavedGame());
    }
    SHUTDOWN(FinishMovieExport());
    SHUTDOWN(PRAXDisable());
    // Edits are saved only out of a running race whose track has accessories. The test reads
    // gRace_in_progress, so it must come before the flag is cleared below.
    if (gRace_in_progress && gTrack_accessories_actor != nullptr && gTrack_accessories_actor->children != nullptr) {
        SHUTDOWN(SaveEditsOnExit());
    }
    gRace_in_progress = 0;
    SHUTDOWN(SaveOptions());
    // The game is left while the network still runs; NetShutdown follows.
    if (gNet_mode != 0) {
        SHUTDOWN(NetLeaveGame(gNet_current_game));
    }
    SHUTDOWN(NetShutdown());
    if (gSound_on) {
        SHUTDOWN(ShutdownSound());
    }
    // The screen can be cleared only while the renderer is up, so this comes before its devices
    // are shut down. A quit early in the start-up skips both.
    if (gBRender_running) {
        SHUTDOWN(ClearEntireScreen());
    }
    SHUTDOWN(StopMusic());
    if (gBRender_running) {
        SHUTDOWN(ShutdownBRenderDevices());
    }
    FreeStartupFonts();
    DebugPrintf("shutdown PDShutdownSystem()");
    // This must not return: ShutdownGame is declared noreturn, and running off its end would be
    // undefined behaviour.
    PDShutdownSystem();
}

}  // namespace

// Needs gRoot_actor, so CreateWorldRoots has to run first.
void CreateRootActors() {
    gSelf = NewActorUnder(gRoot_actor, BR_ACTOR_NONE, 6);
    gSelf->identifier = BrResStrDup(gSelf, "self");
    for (br_actor*& child : gSelf_children) {
        child = NewActorUnder(gSelf, BR_ACTOR_NONE, 6);
    }
}

void CreateCameras() {
    for (br_actor*& camera : gCamera_list) {
        camera = NewCamera(gYon);
    }
    SetFunkYon(gYon);
    // Only this entry of the list is attached to the world root; the others are left without a
    // parent.
    gCamera = gCamera_list[1];
    BrActorAdd(gRoot_actor, gCamera);
    // The mirror sees half as far as the main view: a gYon of 100 gives 50.
    gRearview_camera = NewCamera(gYon / 2.0f);
    BrActorAdd(gRoot_actor, gRearview_camera);
}

void AttachGameLights() {
    for (int i = 0; i < gLight_count; i++) {
        br_actor* light = gLights[i];
        if (light == nullptr) {
            continue;
        }
        BrActorAdd(gRoot_actor, light);
        // The children pointer is the head of the list, so this removes and frees the light's
        // first child with all below it.
        if (light->children != nullptr) {
            BrActorFree(BrActorRemove(light->children));
        }
        BrLightEnable(light);
    }
}

// The order is part of the contract, since later steps use what earlier ones set up. The allocator
// and the filesystem are installed before the data loads, and the world roots exist before the
// actors and cameras that hang from them. A new step belongs after everything it reads.
void InitialiseApplication(int, char**) {
    int archive = -1;
    STARTUP(PDInitKeyboard());
    STARTUP(InitMovieExport());
    STARTUP(ClearFontTexturePages());
    STARTUP(PackedFile_Init());
    STARTUP(SeedRandom(static_cast<uint32_t>(HostCalendarSeconds())));
    // Both hooks are set before BrBegin, because BRender calls the begin hook from inside it to
    // register the drivers.
    STARTUP(BrBeginHookSet(PDAddStaticRenderDriver));
    STARTUP(BrEndHookSet(PDBRenderEndHook));
    STARTUP(BrBegin());
    STARTUP(RegisterMemoryClasses());
    STARTUP(PDInstallBRenderDiagHandler());
    STARTUP(InstallGameAllocator());
    STARTUP(InstallGameFilesystem());
    // The archive stays open for the loads that follow and is closed by the last step.
    STARTUP(OpenStartupArchive(&archive));
    STARTUP(ResetSmashMaterialList());
    STARTUP(PDInitTimers());
    STARTUP(InitGraphicsFrameTables());
    STARTUP(LoadGeneralParameters());
    STARTUP(SetDefaultPlayerName());
    STARTUP(LoadOptions());
    STARTUP(LoadKeyMapping());
    STARTUP(ChooseGraphicsMode());
    STARTUP(SelectGraphicsMode());
    // Set only once the graphics mode is selected; from here on the shutdown clears the screen and
    // releases the devices.
    STARTUP(gBRender_running = 1);
    STARTUP(SetUpRenderBuffers(0, 0, 0, 0));
    STARTUP(CreateWorldRoots());
    STARTUP(CreateRootActors());
    STARTUP(CreateCameras());
    STARTUP(InitFontTable());
    STARTUP_FONT(LoadBRenderFont("BIGFONT.FNT"));
    STARTUP_FONT(LoadBRenderFont("FONT7.FNT"));
    STARTUP_FONT(LoadBRenderFont("HEADUP.FNT"));
    STARTUP(InitExplosions());
    STARTUP(LoadMiscStrings());
    STARTUP(CreateStorageSpace(0, &gGeneral_storage, 500, 5, 500, 500, 10));
    STARTUP(LoadInRegistries());
    STARTUP(LoadStatusDisplays());
    STARTUP(CreateHeadupCamera());
    STARTUP(CreateLineModel());
    STARTUP(InitSmoke());
    STARTUP(CreateHeadupModels());
    STARTUP(InitTintedPolys());
    STARTUP(MakeFullScreenTints());
    STARTUP(LoadFlicTranslations());
    STARTUP(PRAXInitialise());
    STARTUP(InitCrush());
    STARTUP(InitFlicPalette());
    STARTUP(ResetMousePointer());
    STARTUP(InitSound());
    STARTUP(InitHeadups());
    STARTUP(MakeDefaultTrackMaterial());
    STARTUP(LoadPowerupModels());
    STARTUP(InitShadows());
    STARTUP(ClearFlicTable());
    STARTUP(AttachGameLights());
    STARTUP(LoadAIGameStuff());
    STARTUP(LoadPowerups());
    STARTUP(LoadRaces(&gRaces, &gRace_count, -1));
    STARTUP(gPalette_changed = 0);
    STARTUP(CreatePickCamera());
    STARTUP(InitDepthEffects());
    STARTUP(InitDebrisPool());
    STARTUP(CreateStorageSpace(0, &gOur_car_storage_space, 100, 2, 100, 100, 10));
    STARTUP(CreateStorageSpace(0, &gTheir_cars_storage_space, 1100, 50, 1000, 1000, 50));
    STARTUP(CreateStorageSpace(0, &gDrone_storage_space, 200, 50, 200, 128, 10));
    STARTUP(CreateStorageSpace(0, &gPedestrians_storage_space, 100, 10, 50, 300, 100));
    STARTUP(CreateStorageSpace(0, &gTrack_storage_space, 500, 50, 500, 500, 50));
    STARTUP(FinishLoadingGeneral());
    STARTUP(InitOilSpills());
    STARTUP(ClearEntireScreen());
    STARTUP(InitSkids());
    STARTUP(InitPedestrians());
    STARTUP(gPedestrian_count = 0);
    STARTUP(LoadHeadupImages());
    // Comes after LoadRaces, since the new game points gRace_info at an entry of the loaded list.
    STARTUP(PrepareNewGame(gFrontend_start_race));
    STARTUP(ResetCameraMatrices());
    STARTUP(ClearPowerupTables());
    STARTUP(CloseStartupArchive(archive));
}

void GameMain(int argc, char** argv) {
    PDSetDirectorySeparator();
    PDGetApplicationPath(gApplication_path, kPath_capacity);
    size_t length = std::strlen(gApplication_path);
    // The size of "DATA" is 5 with its terminator, so the test covers the whole result: with a
    // capacity of 256, a length of 251 still fits and 252 is fatal. No separator is added, so the
    // path must already end in one.
    if (length + sizeof("DATA") > kPath_capacity) {
        FatalError(4);
    }
    std::memcpy(gApplication_path + length, "DATA", sizeof("DATA"));
    // Opened ahead of the start-up, whose steps write to the log.
    OpenDiagnostics();
    ReadInstallPaths();
    InitialiseApplication(argc, argv);
    DoGame();
    ShutdownGame();
}

void QuitGame() {
    DebugPrintf("QuitGame()");
    ShutdownGame();
}

void ServiceGameInMenus() {
    ResetKeyStamps();
    PollKeys();
    // The number is thrown away; the call only moves the generator on, so later draws depend on
    // how many service steps have run.
    NextRandom();
    PDServiceMessages();
    DispatchKeyCommands(0);
    if (gSound_on) {
        ServiceSound();
    }
    NetService(0);
}

// Unlike the menu step, this one neither dispatches key commands nor services the sound, and it
// tells the network that a race is on by passing 1.
void ServiceGameInRace() {
    PollKeys();
    NextRandom();
    PDServiceMessages();
    NetService(1);
    CheckCheatCode();
}

int AskQuitGame(int context) {
    int race_paused_here = 0;
    if (gRace_in_progress) {
        ClearEntireScreen();
        PauseRace();
        // Cleared while the question is up, so code that tests the flag doesn't treat the race as
        // running. The local variable remembers to undo this, and a call made outside a race
        // leaves both alone.
        gRace_in_progress = 0;
        race_paused_here = 1;
    }
    // The screen's picture: one of three interface flics, a third each.
    gQuit_flic = 130 + RandomIntInRange(0, 2);
    int pointer_was_visible = gMouse_pointer_visible;
    if (pointer_was_visible) {
        HideMousePointer();
    }
    PauseFlicBuffers();
    // Set before the screen runs, because its handlers read it.
    gQuit_context = context;
    StopOutletSounds(gInterface_outlet);
    int result = DoInterfaceScreen(gQuit_interface_spec, 0);
    if (pointer_was_visible) {
        ShowMousePointer();
    }
    // Undone only if this call did the pausing, and in reverse order: the race resumes first, then
    // the flag returns.
    if (race_paused_here) {
        ResumeRace();
        gRace_in_progress = 1;
    }
    return result;
}
