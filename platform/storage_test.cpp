/*
 * Runs the storage loaders against small resource files that each test writes into a temporary
 * data folder, then checks the space's counts, what the kit can find by name and the text of fatal
 * errors. Files are made with the kit's own savers, so a test covers the way from disk through a
 * loader into a space and the kit's registries. Later tests cover list files, lighting parameters,
 * single resources and the start-up registries, ending with the demo game folder. Several tests
 * set globals such as gBack_screen and gTrack_load_folder, and those two have to be cleared again
 * by hand.
 */
#include "platform/storage.h"

#include <gtest/gtest.h>

#include "platform/actor_utilities.h"
#include "platform/data_path_test_support.h"
#include "platform/media_test_support.h"
#include "platform/pixelmap_loading.h"
#include "platform/platform_test_support.h"
#include "world/world.h"

namespace {

// The writers save a resource and free the object it was made from, so whatever a test finds
// afterwards was read back from the file. None of the objects is registered with the kit here.
class StorageTest : public MediaTest {
  protected:
    // A material file of the names given, under DATA.
    void WriteMaterials(const std::string& relative, std::vector<std::string> names) {
        std::vector<br_material*> materials;
        for (const std::string& name : names) {
            materials.push_back(BrMaterialAllocate(name.c_str()));
        }
        // The kit's savers do not make folders; saving into a missing one writes nothing and gives
        // 0.
        std::filesystem::create_directories(std::filesystem::path(Data(relative)).parent_path());
        ASSERT_EQ(BrMaterialSaveMany(Data(relative).c_str(), materials.data(), (br_uint32)materials.size()),
                  materials.size());
        for (br_material* m : materials) {
            BrMaterialFree(m);
        }
    }
    // One triangle with corners (0,0,0), (1,0,0) and (0,1,0). The red of 10 and the
    // BR_MODF_DONT_WELD flag are there to be changed: the folder test expects a loaded model to
    // have red 255 and that flag off.
    void WriteModel(const std::string& relative, const char* name) {
        br_model* model = BrModelAllocate(name, 3, 1);
        model->vertices[1].p.v[0] = 1.0f;
        model->vertices[2].p.v[1] = 1.0f;
        model->vertices[0].red = 10;
        model->faces[0].vertices[1] = 1;
        model->faces[0].vertices[2] = 2;
        model->flags = BR_MODF_DONT_WELD;
        std::filesystem::create_directories(std::filesystem::path(Data(relative)).parent_path());
        ASSERT_EQ(BrModelSave(Data(relative).c_str(), model), 1u);
        BrModelFree(model);
    }
    void WriteTable(const std::string& relative, const char* name) {
        br_pixelmap* table = MakeTestPixelmap(BR_PMT_INDEX_8, 256, 2, name, 3);
        SavePix(relative, table);
        BrPixelmapFree(table);
    }
};

TEST_F(StorageTest, LoadingOneMaterialFileTwiceAddsEachMaterialOnce) {
    // After the flags come the capacities in the order of CreateStorageSpace: pixelmaps, shade
    // tables, materials, models, sounds.
    tStorage_space* space = Space(&gTrack_storage_space, 0, 10, 10, 10, 10, 10);
    WriteMaterials("MATERIAL/TWO.MAT", {"first", "second"});
    EXPECT_EQ(LoadAndStoreMaterialFile(space, Game("MATERIAL/TWO.MAT").c_str(), 1), 2);
    // Both names are already held, so the second set is freed as duplicates and 0 are added. The
    // kit's own count stays at 2 as well, which shows that duplicates are not registered.
    EXPECT_EQ(LoadAndStoreMaterialFile(space, Game("MATERIAL/TWO.MAT").c_str(), 1), 0);
    EXPECT_EQ(space->materials_count, 2);
    EXPECT_EQ(BrMaterialCount("*"), 2u);
    EXPECT_EQ(BrMaterialFind("first"), space->materials[0]);
    EXPECT_FLOAT_EQ(space->materials[0]->kd, 0.8f);  // lit as kind 1
}

TEST_F(StorageTest, AFullSpaceStopsWithTheKindsMessage) {
    tStorage_space* space = Space(&gTrack_storage_space, 0, 1, 1, 1, 1, 1);
    WriteMaterials("MATERIAL/TWO.MAT", {"first", "second"});
    // With one material slot, "first" fits and "second" is the one that stops the load.
    EXPECT_EQ(FatalMessage([&] { LoadAndStoreMaterialFile(space, Game("MATERIAL/TWO.MAT").c_str(), 1); }),
              "Insufficient material slots in storage area");
    // The comma runs both calls in one statement: id 5 takes the only slot and id 6 finds none.
    EXPECT_EQ(FatalMessage([&] { StoreSound(space, 5), StoreSound(space, 6); }),
              "Insufficient sound slots in storage area");
}

TEST_F(StorageTest, TheFiveHundredAndFirstPixelmapOfTheGeneralSpaceIsFatal) {
    tStorage_space* space = Space(&gGeneral_storage, 0, 500, 5, 500, 500, 10);
    // The names "0" to "500" all differ, so no map is dropped as a duplicate and the 501st really
    // needs a slot.
    std::vector<br_pixelmap*> maps;
    for (int i = 0; i < 501; i++) {
        maps.push_back(MakeTestPixelmap(BR_PMT_INDEX_8, 1, 1, std::to_string(i).c_str(), 0));
    }
    EXPECT_EQ(FatalMessage([&] { StoreLoadedPixelmaps(space, maps.data(), 501); }),
              "Insufficient pixelmap slots in storage area");
    EXPECT_EQ(space->pixelmaps_count, 500);
    // The last map was refused, so it still belongs to the test; the 500 before it belong to the
    // space.
    BrPixelmapFree(maps[500]);
}

TEST_F(StorageTest, StoreResultsAndNameChecks) {
    tStorage_space* plain = Space(&gTrack_storage_space, 0, 2, 2, 2, 3, 2);
    br_model* a = BrModelAllocate("same", 0, 0);
    br_model* b = BrModelAllocate("same", 0, 0);
    EXPECT_EQ(StoreModel(plain, a), kStorage_added);
    EXPECT_EQ(StoreModel(plain, b), kStorage_added);  // no model name check by default
    // This space has room for two models, so refusing b can only come from the name check and not
    // from a lack of slots. Both models are held by the first space too, which is why only the
    // arrays are freed below: emptying this space would free a model the other still points to.
    tStorage_space checked;
    CreateStorageSpace(kStorage_check_model_names, &checked, 1, 1, 1, 2, 1);
    EXPECT_EQ(StoreModel(&checked, a), kStorage_added);
    EXPECT_EQ(StoreModel(&checked, b), kStorage_duplicate);
    FreeStorageSpaceArrays(&checked);
    br_pixelmap* unnamed[2] = {MakeTestPixelmap(BR_PMT_INDEX_8, 1, 1, nullptr, 0),
                               MakeTestPixelmap(BR_PMT_INDEX_8, 1, 1, nullptr, 0)};
    EXPECT_EQ(StorePixelmap(plain, unnamed[0]), kStorage_added);
    EXPECT_EQ(StorePixelmap(plain, unnamed[1]), kStorage_added);  // no name never matches
    // The same pointer is offered again, yet the result is full and not duplicate: matching goes
    // by name, and this map has none.
    EXPECT_EQ(StorePixelmap(plain, unnamed[1]), kStorage_full);
    br_material* m = BrMaterialAllocate("Case");
    br_material* n = BrMaterialAllocate("case");
    EXPECT_EQ(StoreMaterial(plain, m), kStorage_added);
    EXPECT_EQ(StoreMaterial(plain, n), kStorage_added);  // names compare case-sensitively
    EXPECT_EQ(StoreSoundId(plain, 0), kStorage_added);
    EXPECT_EQ(StoreSoundId(plain, 0), kStorage_added);  // id 0 never matches
    EXPECT_EQ(StoreSoundId(plain, 0), kStorage_full);
}

TEST_F(StorageTest, EmptyingKeepsTheSoundIds) {
    tStorage_space* space = Space(&gTrack_storage_space, 0, 2, 2, 2, 2, 2);
    EXPECT_EQ(StoreSound(space, 3001), 3001);
    // A name that cannot be found gives null here and the test goes on, whereas
    // LoadAndStorePixelmapFile treats a missing path as fatal.
    br_pixelmap* pm = LoadAndStorePixelmap(space, "none");
    EXPECT_EQ(pm, nullptr);
    br_pixelmap* map = MakeTestPixelmap(BR_PMT_INDEX_8, 1, 1, "m", 0);
    ASSERT_EQ(StoreLoadedPixelmaps(space, &map, 1), 1);
    EXPECT_EQ(BrMapFind("m"), map);
    EmptyStorageSpace(space);
    EXPECT_EQ(space->pixelmaps_count, 0);
    EXPECT_EQ(BrMapFind("m"), nullptr);
    EXPECT_EQ(space->sounds_count, 1);
    // The id is still recorded after emptying, so it is found and not added again. The return
    // value is the id itself, not one of the kStorage results.
    EXPECT_EQ(StoreSound(space, 3001), 3001);
    EXPECT_EQ(space->sounds_count, 1);
}

TEST_F(StorageTest, RemovingMaterialsClosesTheGapAndShiftsLaterCarRanges) {
    // It has to be gCar_storage_space, since the cars' material ranges follow a removal only
    // there.
    tStorage_space* space = Space(&gCar_storage_space, 0, 10, 10, 40, 10, 10);
    for (int i = 0; i < 30; i++) {
        // The temporary vector lives until the end of this statement, long enough for the call;
        // after that only the material pointer may be in use, not the array.
        ASSERT_EQ(StoreLoadedMaterials(
                      space, std::vector<br_material*>{BrMaterialAllocate(std::to_string(i).c_str())}.data(), 1),
                  1);
    }
    // Materials "10" to "19" go and "20" to "29" move down by ten, so "20" lands in slot 10, 30 -
    // 10 = 20 remain, and the freed slot 20 reads null.
    RemoveStoredMaterials(space, 10, 20);
    EXPECT_EQ(space->materials_count, 20);
    EXPECT_STREQ(space->materials[10]->identifier, "20");
    EXPECT_EQ(space->materials[20], nullptr);
    EXPECT_EQ(BrMaterialFind("15"), nullptr);
    // With 20 left, 99 is cut to 20 and just slots 18 and 19 are removed.
    RemoveStoredMaterials(space, 18, 99);  // the end is held to the count
    EXPECT_EQ(space->materials_count, 18);
    // The shift is 20 - 10 = 10 and applies to ranges that begin at 20 or later: {20, 30} becomes
    // {10, 20}, while {0, 10} stays. The range being removed begins at 10, below the end, so its
    // start stays too. The null entry checks that a missing range is skipped.
    tCar_material_range before{0, 10}, after{20, 30}, inside{10, 20};
    tCar_material_range* ranges[] = {&before, &after, nullptr, &inside};
    ShiftCarMaterialRanges(ranges, 4, 10, 20);
    EXPECT_EQ(before.first, 0);
    EXPECT_EQ(before.end, 10);
    EXPECT_EQ(after.first, 10);
    EXPECT_EQ(after.end, 20);
    EXPECT_EQ(inside.first, 10);
}

TEST_F(StorageTest, SwappingAPixelmapThatIsNotHeldIsFatal) {
    tStorage_space* space = Space(&gTrack_storage_space, 0, 2, 2, 2, 2, 2);
    br_pixelmap* old_map = MakeTestPixelmap(BR_PMT_INDEX_8, 1, 1, "old", 0);
    br_pixelmap* new_map = MakeTestPixelmap(BR_PMT_INDEX_8, 1, 1, "new", 0);
    StoreLoadedPixelmaps(space, &old_map, 1);
    EXPECT_EQ(SwapPixelmapInStorage(new_map, old_map, space), new_map);
    EXPECT_EQ(BrMapFind("new"), new_map);
    EXPECT_EQ(BrMapFind("old"), nullptr);
    // This map was never stored, so there is no slot to swap. It stays the test's own and is freed
    // below.
    br_pixelmap* stranger = MakeTestPixelmap(BR_PMT_INDEX_8, 1, 1, "x", 0);
    EXPECT_EQ(FatalMessage([&] { SwapPixelmapInStorage(stranger, stranger, space); }), "Can't swap in pixelmap");
    BrPixelmapFree(stranger);
}

TEST_F(StorageTest, FolderOfEverything) {
    tStorage_space* space = Space(&gTrack_storage_space, 0, 10, 10, 10, 10, 10);
    WriteTable("TRACK/FADE.TAB", "fade");
    br_pixelmap* pm = MakeTestPixelmap(BR_PMT_RGB_565, 2, 2, "wall", 0x1234);
    SavePix("TRACK/PIX16/wall.PIX", pm);
    SavePix("TRACK/sky.PIX", pm);  // outside packed-data mode read from PIX16
    SavePix("TRACK/PIX16/sky.PIX", pm);
    BrPixelmapFree(pm);
    std::vector<uint8_t> rgb(2 * 2 * 3, 200);
    ASSERT_TRUE(WriteTestTiff(Data("TRACK/TIFFRGB/road.TIF"), 2, 2, 3, rgb));
    WriteMaterials("TRACK/TRACK.MAT", {"a", "b"});
    WriteModel("TRACK/TRACK.DAT", "box");
    br_pixelmap* fake_screen = MakeTestPixelmap(BR_PMT_RGB_565, 1, 1, nullptr, 0);
    // The global is cleared before the pixelmap is freed, so it never points to freed memory.
    gBack_screen = fake_screen;
    LoadDirEverything(space, Game("TRACK").c_str(), 2);
    gBack_screen = nullptr;
    BrPixelmapFree(fake_screen);
    EXPECT_EQ(space->shade_tables_count, 1);
    // The three are wall, sky and road: sky lies in two places but counts once, and road comes
    // from the TIFF, whose converted form is also written to PIX16.
    EXPECT_EQ(space->pixelmaps_count, 3);
    EXPECT_NE(BrMapFind("wall"), nullptr);
    EXPECT_NE(BrMapFind("road"), nullptr);
    EXPECT_TRUE(std::filesystem::exists(Data("TRACK/PIX16/road.PIX")));
    ASSERT_EQ(space->materials_count, 2);
    EXPECT_FLOAT_EQ(space->materials[0]->ka, 0.6f);
    ASSERT_EQ(space->models_count, 1);
    br_model* model = space->models[0];
    // The mask looks at two flags at once: updateable must be on, and the don't-weld flag that
    // WriteModel saved must be off.
    EXPECT_EQ(model->flags & (BR_MODF_UPDATEABLE | BR_MODF_DONT_WELD), BR_MODF_UPDATEABLE);
    EXPECT_EQ(model->vertices[0].red, 255);
    EXPECT_EQ(BrModelFind("box"), model);
}

TEST_F(StorageTest, EmptyFilesAreFatalWithTheirPath) {
    tStorage_space* space = Space(&gTrack_storage_space, 0, 10, 10, 10, 10, 10);
    folder_.Write("DATA/TRACK/EMPTY.MAT", "");
    // Two bytes that are no model give the same message as a file of no bytes, because what counts
    // is that nothing was loaded. The missing pixelmap path below ends the same way.
    folder_.Write("DATA/TRACK/EMPTY.DAT", "xx");
    std::string mat = Game("TRACK/EMPTY.MAT"), dat = Game("TRACK/EMPTY.DAT");
    EXPECT_EQ(FatalMessage([&] { LoadAndStoreMaterialFile(space, mat.c_str(), 1); }),
              "Can't load material file '" + mat + "' (or it's empty)");
    EXPECT_EQ(FatalMessage([&] { LoadAndStoreModelFile(space, dat.c_str()); }),
              "Can't load model file '" + dat + "' (or it's empty)");
    EXPECT_EQ(FatalMessage([&] { LoadAndStorePixelmapFile(space, Game("TRACK/nothing").c_str()); }),
              "Can't load pixelmap file '" + Game("TRACK/nothing") + "' (or it's empty)");
}

TEST_F(StorageTest, ListFilesNameWhatToLoad) {
    tStorage_space* space = Space(&gTrack_storage_space, 0, 10, 10, 10, 10, 10);
    WriteMaterials("MATERIAL/ONE.MAT", {"one"});
    WriteMaterials("MATERIAL/TWO.MAT", {"two", "one"});
    WriteTable("SHADETAB/T.TAB", "t");
    WriteModel("MODELS/M.DAT", "m");
    // The calls below share one handle and each goes on where the last stopped, so their order
    // must match the file. A name ends at the comma, and the comment line does not count towards
    // the 2. The last M.DAT has no count before it, as LoadModelFromListLine reads a single line.
    folder_.Write("DATA/LIST.TXT", "2\nONE.MAT, first\n// comment\nTWO.MAT\n1\nT.TAB\n1\nM.DAT\nM.DAT\n");
    tFile_handle file = PackedFile_Open(Game("LIST.TXT").c_str(), "rt");
    ASSERT_NE(file, 0);
    // ONE.MAT adds "one"; TWO.MAT adds "two" and its own "one" is dropped as a duplicate, so 1 + 1
    // = 2.
    EXPECT_EQ(LoadListedMaterials(space, file, ReadLineInt(file), 3), 2);
    EXPECT_EQ(ReadLineIntAndLoadShadeTables(space, file), 1);
    EXPECT_EQ(ReadLineIntAndLoadModels(space, file), 1);
    EXPECT_EQ(LoadModelFromListLine(space, file), 1);  // no model name check: added again
    PackedFile_Close(file);
    EXPECT_FLOAT_EQ(BrMaterialFind("two")->kd, 0.8f);
    EXPECT_EQ(space->models_count, 2);
}

TEST_F(StorageTest, LightingParametersStoreTheThirdPairFirst) {
    folder_.Write("DATA/LIGHT.TXT", "10,20,30\n0.1,0.2\n0.3,0.4\n0.5,0.6\n");
    tFile_handle file = PackedFile_Open(Game("LIGHT.TXT").c_str(), "rt");
    ASSERT_NE(file, 0);
    ReadLightingParameters(file);
    PackedFile_Close(file);
    EXPECT_EQ(gTrack_lighting.green, 20);
    // The file's last line, 0.5 and 0.6, goes to pairs[0] and its first, 0.1 and 0.2, to pairs[2].
    EXPECT_FLOAT_EQ(gTrack_lighting.pairs[0][0], 0.5f);
    EXPECT_FLOAT_EQ(gTrack_lighting.pairs[2][1], 0.2f);
}

TEST_F(StorageTest, SingleResourcesComeFromTheirFolders) {
    WriteMaterials("MATERIAL/M.MAT", {"m"});
    WriteTable("SHADETAB/S.TAB", "s");
    WriteModel("MODELS/B.DAT", "b");
    br_actor* actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    actor->identifier = BrResStrDup(actor, "trackside");
    std::filesystem::create_directories(Data("RACES/T"));
    ASSERT_EQ(BrActorSave(Data("RACES/T/A.ACT").c_str(), actor), 1u);
    BrActorFree(actor);
    br_material* m = LoadMaterial("M.MAT");
    ASSERT_NE(m, nullptr);
    BrMaterialFree(m);
    br_pixelmap* s = LoadShadeTable("S.TAB");
    ASSERT_NE(s, nullptr);
    BrPixelmapFree(s);
    br_model* b = LoadModel("B.DAT");
    ASSERT_NE(b, nullptr);
    // The update comes first because the kit prepares its drawing data from the source vertices
    // and faces, which are gone after the next call.
    BrModelUpdate(b, BR_MODU_ALL);
    FreeModelSourceGeometry(b);
    EXPECT_EQ(b->nvertices, 0);
    BrModelFree(b);
    std::snprintf(gTrack_load_folder, sizeof(gTrack_load_folder), "%s", Game("RACES/T").c_str());
    br_actor* loaded = LoadActor("A.ACT");
    // Cleared before the assertion, which would leave the test at once on failure and let the
    // folder carry over into later tests.
    gTrack_load_folder[0] = 0;
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->identifier, "trackside");
    BrActorFree(loaded);
}

TEST_F(StorageTest, AFolderOfMoreThanAThousandNamesGivesTheFirstThousand) {
    // Five files over the limit; the extra names are dropped without an error. The files can be
    // empty because only their names are collected.
    for (int i = 0; i < 1005; i++) {
        folder_.Write("DATA/MANY/PIX16/p" + std::to_string(i) + ".PIX", "");
    }
    auto* list = new tPixelmap_name_list();
    CollectPixelmapFolderNames(list, Game("MANY").c_str());
    EXPECT_EQ(list->count, 1000);
    delete list;
}

// The registry tree LoadInRegistries walks, in a temporary data folder.
TEST_F(StorageTest, RegistriesLoadEveryFolder) {
    Space(&gGeneral_storage, 0, 500, 5, 500, 500, 10);
    br_pixelmap* render = MakeTestPalette("WRRENDER.PAL", {0xFFFFFF, 0x102030});
    // Entry 0 starts as white and entry 17 as black to show both palette repairs: after loading,
    // entry 0 must be 0 and entry 17 must be 0x010101, so that black is left to entry 0.
    static_cast<uint32_t*>(render->pixels)[17] = 0;
    br_pixelmap* flic = MakeTestPalette("WRACEFLC.PAL");
    std::filesystem::create_directories(Data("REG/PALETTES"));
    br_pixelmap* palettes[] = {render, flic};
    // Both palettes share one file whose name matches neither, so they can only be told apart by
    // their identifiers.
    ASSERT_EQ(BrPixelmapSaveMany(Data("REG/PALETTES/PAL.PAL").c_str(), palettes, 2), 2u);
    BrPixelmapFree(render);
    BrPixelmapFree(flic);
    WriteTable("REG/SHADETAB/BLEND50.TAB", "BLEND50.TAB");
    br_pixelmap* pm = MakeTestPixelmap(BR_PMT_RGB_565, 2, 2, "x", 0x1234);
    SavePix("REG/PIXELMAP/PIX16/logo.PIX", pm);
    BrPixelmapFree(pm);
    WriteMaterials("REG/MATERIAL/REG.MAT", {"regmat"});
    WriteModel("REG/MODELS/REG.DAT", "regmodel");
    br_actor* actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    ASSERT_EQ(BrActorSave(Data("REG/ACTORS/A.ACT").c_str(), actor), 0u);  // no folder yet
    std::filesystem::create_directories(Data("REG/ACTORS"));
    ASSERT_EQ(BrActorSave(Data("REG/ACTORS/A.ACT").c_str(), actor), 1u);
    BrActorFree(actor);
    // The file is empty, so the light's type, colour and attenuation cannot come from it. The red
    // set below shows up as the top byte of the colour 0x12FFFF.
    folder_.Write("DATA/REG/LIGHTS/SUN.LIT", "");
    gTrack_lighting.red = 0x12;
    LoadInRegistries();
    ASSERT_NE(gRender_palette, nullptr);
    EXPECT_EQ(static_cast<uint32_t*>(gRender_palette->pixels)[0], 0u);
    EXPECT_EQ(static_cast<uint32_t*>(gRender_palette->pixels)[17], 0x010101u);
    EXPECT_NE(gRace_flic_palette, nullptr);
    EXPECT_NE(BrTableFind("BLEND50.TAB"), nullptr);
    // Only the logo counts; the palettes and the shade table do not take pixelmap slots of the
    // general space.
    EXPECT_EQ(gGeneral_storage.pixelmaps_count, 1);
    EXPECT_NE(BrMapFind("logo"), nullptr);
    br_material* material = BrMaterialFind("regmat");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->flags & BR_MATF_LIGHT, 0u);
    br_model* model = BrModelFind("regmodel");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->flags, BR_MODF_UPDATEABLE);
    EXPECT_EQ(gNumber_of_registry_actors, 1);
    ASSERT_EQ(gLight_count, 1);
    br_light* light = static_cast<br_light*>(gLights[0]->type_data);
    EXPECT_EQ(light->type, BR_LIGHT_DIRECT);
    EXPECT_EQ(light->colour, 0x12FFFFu);
    EXPECT_FLOAT_EQ(light->attenuation_c, 1.0f);
}

TEST_F(StorageTest, MissingRenderPaletteIsFatal) {
    // The REG folder exists but holds no palettes, so the load stops at the missing palette.
    std::filesystem::create_directories(Data("REG"));
    EXPECT_EQ(FatalMessage([] { LoadInRegistries(); }), "Unable to find required palette");
}

// The demo game folder the build makes: everything start-up loads is there.
TEST_F(StorageTest, TheDemoGameFolderHoldsTheRegistries) {
    ASSERT_TRUE(std::filesystem::exists(DemoDataPath() + "/REG/PALETTES")) << DemoDataPath();
    data_path_.UseDemo();
    Space(&gGeneral_storage, 0, 500, 5, 500, 500, 10);
    LoadInRegistries();
    EXPECT_NE(gRender_palette, nullptr);
    EXPECT_NE(gRace_flic_palette, nullptr);
    // These are lower bounds, so the demo folder may gain resources without breaking the test.
    EXPECT_GE(gGeneral_storage.pixelmaps_count, 3);
    EXPECT_GE(BrTableCount("*"), 4u);
    EXPECT_GE(BrMaterialCount("*"), 1u);
    EXPECT_GE(BrModelCount("*"), 1u);
    EXPECT_GE(gNumber_of_registry_actors, 1);
    EXPECT_EQ(gLight_count, 1);
    br_material* checker = BrMaterialFind("CHECKER.MAT");
    ASSERT_NE(checker, nullptr);
    // The links from material to pixelmap, model to material and actor to model are resolved by
    // name as each file is read. They hold only if LoadInRegistries registers pixelmaps before
    // materials, materials before models and models before actors.
    EXPECT_EQ(checker->colour_map, BrMapFind("CHECKER"));
    br_model* box = BrModelFind("DEMOBOX");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->faces[0].material, checker);
    EXPECT_EQ(gRegistry_actors[0]->model, box);
    for (int i = 0; i < gGeneral_storage.pixelmaps_count; i++) {
        EXPECT_EQ(gGeneral_storage.pixelmaps[i]->type, BR_PMT_RGB_565) << gGeneral_storage.pixelmaps[i]->identifier;
    }
}

}  // namespace
