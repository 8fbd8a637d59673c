// Track sounds: specs read and written, the generator section and its bad
// forms, the timing of each kind, the near list and the ambient slots.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "kit/actor.h"
#include "kit/kit.h"
#include "kit/model.h"
#include "kit/registry.h"
#include "physics/non_car_spec.h"
#include "platform/game_clock.h"
#include "platform/platform_test_support.h"
#include "platform/storage.h"
#include "platform/win32_main.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "sound/sonk_internal.h"
#include "sound/sound_internal.h"
#include "sound/sound_test_support.h"
#include "world/track.h"

namespace {

using namespace audio_test;

class TrackSoundTest : public SoundTest {
  protected:
    void SetUp() override {
        SoundTest::SetUp();
        HostSetExitHook(HostThrowingExitHook);
        ASSERT_EQ(BrBegin(), BRE_OK);
        PackedFile_Init();
        CreateStorageSpace(0, &gTrack_storage_space, 10, 10, 10, 10, 20);
        WriteTone("A.WAV", 500, 100);
        WriteTone("B.WAV", 700, 100);
        WriteTone("C.WAV", 900, 100);
        WriteTone("LOOP.WAV", 300, 1000);
        WriteBank(Entry(10, 0, 0, "A.WAV", 0, 1, 210, 210) + Entry(11, 0, 0, "B.WAV", 0, 1, 210, 210) +
                  Entry(12, 0, 0, "C.WAV", 0, 1, 210, 210) + Entry(20, 0, 0, "LOOP.WAV", 0, 0, 210, 210) +
                  Entry(5350, 0, 0, "LOOP.WAV", 0, 0, 210, 210));
        gSound_detail_level = 2;  // five ambient channels
        InitSound();
        ASSERT_EQ(gSound_ready, 1);
        gTrack_spec = tTrack_spec{};
        // The near list also walks the track's accessories.
        gTrack_accessories_actor = nullptr;
        BrMatrix34Identity(&gCamera_to_world);
        gAmbient_sound = 1;
        gFrame_start_time = 1000;
        gFrame_time = 0;
        gLost_time = 0;
        StartSoundSources();
    }
    void TearDown() override {
        StopSoundSources();
        ResetSoundLayerForTests();
        gTrack_spec = tTrack_spec{};
        gNon_car_specs = nullptr;
        gNum_non_car_specs = 0;
        gAmbient_sound = 0;
        gSound_detail_level = 0;
        gFrame_start_time = 0;
        EmptyStorageSpace(&gTrack_storage_space);
        FreeStorageSpaceArrays(&gTrack_storage_space);
        for (br_actor* actor : actors_) {
            br_model* model = actor->model;
            actor->model = nullptr;
            BrActorFree(actor);
            BrModelFree(model);
        }
        BrEnd();
        SoundTest::TearDown();
    }
    void At(int ms) { gFrame_start_time = static_cast<uint32_t>(ms); }
    // A data file of the test's folder, open for reading.
    tFile_handle Open(const std::string& text) {
        std::string path = folder_.Write("DATA/SPEC.TXT", text);
        return PackedFile_Open(path.c_str(), "rt");
    }
    // The ids of the one-shot sounds started on the ambient outlet since the
    // last call.
    std::vector<int> Started() {
        std::vector<int> ids;
        for (tSonk_channel* c = gAmbient_outlet->first_channel; c != nullptr; c = c->next) {
            if (c->in_use && c->mode_3d == 1 && seen_.insert(c->tag).second)
                ids.push_back(static_cast<int>(c->descriptor->id));
        }
        return ids;
    }
    static tSound_spec Spec(int kind, int low_ms, int high_ms, std::vector<int> sounds) {
        tSound_spec spec = {};
        spec.timing_kind = kind;
        spec.min_gap_ms = low_ms;
        spec.max_gap_ms = high_ms;
        spec.sound_count = static_cast<int>(sounds.size());
        for (size_t i = 0; i < sounds.size(); i++) spec.sounds[i] = static_cast<int16_t>(sounds[i]);
        return spec;
    }
    // A POINT generator of one spec, the track's only one once its record
    // is the track's list.
    static tSound_generator OnlyPoint(const br_vector3& position, const tSound_spec& spec) {
        tSound_generator point = {};
        point.kind = kSound_generator_point;
        point.position = position;
        point.spec[0] = spec;
        gTrack_spec.sound_generator_count = 1;
        return point;
    }
    br_actor* Actor(const char* name, const char* model_name, float x, float z) {
        br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        actor->identifier = BrResStrDup(actor, name);
        actor->model = BrModelAllocate(model_name, 0, 0);
        actor->t.type = BR_TRANSFORM_MATRIX34;
        BrMatrix34Identity(&actor->t.t.mat);
        actor->t.t.mat.m[3][0] = x;
        actor->t.t.mat.m[3][2] = z;
        actors_.push_back(actor);
        return actor;
    }

    std::set<tSonk_tag> seen_;
    std::vector<br_actor*> actors_;
};

TEST_F(TrackSoundTest, SpecsAreWrittenBackExactlyAsTheyAreRead) {
    const char* specs[] = {
        "RANDOM\t\t\t\t\t// sound time type\n2.00,4.00\t\t\t\t\t// min,max gap\n10\t\t\t\t\t// max deviation\n"
        "2\t\t\t\t\t// num sounds\n10\t\t\t\t\t// sound ID\n11\t\t\t\t\t// sound ID\n",
        "PERIODIC\t\t\t\t\t// sound time type\n1.50\t\t\t\t\t// period\n33\t\t\t\t\t// max deviation\n"
        "1\t\t\t\t\t// num sounds\n12\t\t\t\t\t// sound ID\n",
        "CONTINUOUS\t\t\t\t\t// sound time type\n0\t\t\t\t\t// max deviation\n1\t\t\t\t\t// num sounds\n"
        "20\t\t\t\t\t// sound ID\n",
        "NONE\t\t\t\t\t// sound time type\n",
    };
    for (const char* text : specs) {
        SCOPED_TRACE(text);
        tFile_handle file = Open(text);
        ASSERT_NE(file, 0);
        tSound_spec spec;
        ReadSoundSpec(file, &spec);
        PackedFile_Close(file);
        char out[1024] = {};
        FILE* written = fmemopen(out, sizeof(out) - 1, "w");
        WriteSoundSpec(written, &spec);
        std::fclose(written);
        EXPECT_STREQ(out, text);
    }
    // The values as stored.
    tFile_handle file = Open(specs[0]);
    tSound_spec spec;
    ReadSoundSpec(file, &spec);
    PackedFile_Close(file);
    EXPECT_EQ(spec.timing_kind, 0);
    EXPECT_EQ(spec.min_gap_ms, 2000);
    EXPECT_EQ(spec.max_gap_ms, 4000);
    EXPECT_EQ(spec.pitch_deviation, 6553);
    EXPECT_EQ(spec.next_time, 0);
}

TEST_F(TrackSoundTest, BadSpecsEndTheGameNamingTheLine) {
    struct {
        const char* what;
        const char* text;
        const char* message;
    } cases[] = {
        {"six sounds", "CONTINUOUS\n0\n6\n10\n10\n10\n10\n10\n10\n", "Too many envuironmental sound alternatives"},
        {"a negative count", "CONTINUOUS\n0\n-1\n", "a negative count of sounds"},
        {"an id the bank lacks", "CONTINUOUS\n0\n2\n10\n99\n", "sound 99 is not in the sound bank"},
        {"an id past 16 bits", "CONTINUOUS\n0\n1\n65546\n", "sound 65546 is not in the sound bank"},
        {"the shortest gap longer than the longest", "RANDOM\n4.0, 2.0\n0\n1\n10\n", "shortest random sound gap"},
        {"a negative period", "PERIODIC\n-1\n0\n1\n10\n", "0 to 1000000 seconds"},
        {"a negative deviation", "RANDOM\n1, 2\n-5\n1\n10\n", "pitch deviation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string message = FatalText([&] {
            tFile_handle file = Open(std::string("// a spec\n") + c.text);
            tSound_spec spec;
            ReadSoundSpec(file, &spec);
        });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_NE(message.find("(line "), std::string::npos) << message;
    }
    // The line named is the bad one.
    std::string message = FatalText([&] {
        tFile_handle file = Open("// a spec\nCONTINUOUS\n0\n2\n10\n\n99\n");
        tSound_spec spec;
        ReadSoundSpec(file, &spec);
    });
    EXPECT_NE(message.find("(line 7)"), std::string::npos) << message;
}

TEST_F(TrackSoundTest, BadGeneratorSectionsEndTheGameNamingTheLine) {
    br_model* shorty = BrModelAllocate("AB", 0, 0);
    BrModelAdd(shorty);
    struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"a kind of none of the three", "1\nPOINTS\n0, 0, 0\nNONE\n", "NONCAR, ACTOR or POINT"},
        {"more than 100 (three digits)", "101\n", "0 to 100"},
        {"a negative count", "-1\n", "0 to 100"},
        {"a model name of two characters", "1\nACTOR\nAB\nNONE\n", "three characters or more"},
        {"a model not loaded", "1\nACTOR\nNOWHERE\nNONE\n",
         "Can't find model 'NOWHERE' referenced in sound generator list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string message = FatalText([&] {
            tFile_handle file = Open(c.text);
            LoadSoundGenerators(file, &gTrack_spec);
        });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_NE(message.find("(line "), std::string::npos) << message;
        DisposeSoundGenerators(&gTrack_spec);
    }
    EXPECT_STREQ(shorty->identifier, "AB");
    BrModelRemove(shorty);
    BrModelFree(shorty);
}

TEST_F(TrackSoundTest, GeneratorsMarkTheirModelsAndKeepTheirSpecs) {
    br_model* cone = BrModelAllocate("CONE", 0, 0);
    BrModelAdd(cone);
    tFile_handle file = Open(
        "2\nPOINT\n1, 2, 3\nRANDOM\n2, 4\n0\n1\n10\nNONCAR\nCONE\nNONE\nPERIODIC\n1\n0\n1\n11\nCONTINUOUS\n0\n1\n20\n");
    LoadSoundGenerators(file, &gTrack_spec);
    PackedFile_Close(file);
    ASSERT_EQ(gTrack_spec.sound_generator_count, 2);
    const tSound_generator* g = static_cast<const tSound_generator*>(gTrack_spec.sound_generators);
    EXPECT_EQ(g[0].kind, kSound_generator_point);
    EXPECT_EQ(g[0].position.v[2], 3.0f);
    EXPECT_EQ(g[0].spec[0].max_gap_ms, 4000);
    EXPECT_EQ(g[1].kind, kSound_generator_noncar);
    EXPECT_EQ(g[1].spec[0].timing_kind, -1);
    EXPECT_EQ(g[1].spec[1].sounds[0], 11);
    EXPECT_EQ(g[1].spec[2].timing_kind, 2);
    EXPECT_STREQ(cone->identifier, ")01");
    DisposeSoundGenerators(&gTrack_spec);
    BrModelRemove(cone);
    BrModelFree(cone);
}

TEST_F(TrackSoundTest, EachTimingKindFiresWhenItShould) {
    br_vector3 here = {{0, 0, 2}};
    // RANDOM 2 to 4 s: at once, then 2000 to 4000 ms later.
    tSound_spec random = Spec(0, 2000, 4000, {10, 11});
    At(1000);
    TriggerSoundGenerator(&random, &random, 200, &here);
    EXPECT_EQ(Started().size(), 1u);
    int next = random.next_time;
    EXPECT_GE(next, 3000);
    EXPECT_LE(next, 5000);
    At(next - 1);
    TriggerSoundGenerator(&random, &random, 200, &here);
    EXPECT_TRUE(Started().empty());
    At(next);
    SonkService(1, 1);  // the first one's channel freed
    TriggerSoundGenerator(&random, &random, 200, &here);
    EXPECT_EQ(Started().size(), 1u);

    // PERIODIC, its next time far in the past (a pause): once, then a period
    // from now, with no catching up.
    tSound_spec periodic = Spec(1, 1000, 0, {12});
    periodic.next_time = 2000;
    At(50000);
    TriggerSoundGenerator(&periodic, &periodic, 200, &here);
    TriggerSoundGenerator(&periodic, &periodic, 200, &here);
    EXPECT_EQ(Started(), std::vector<int>{12});
    EXPECT_EQ(periodic.next_time, 51000);
    At(51500);  // half a period late: the next keeps the beat
    TriggerSoundGenerator(&periodic, &periodic, 200, &here);
    EXPECT_EQ(periodic.next_time, 52000);
    EXPECT_EQ(Started(), std::vector<int>{12});

    // A spec without sounds, or of none, never fires.
    tSound_spec silent = Spec(0, 0, 0, {});
    tSound_spec none = Spec(-1, 0, 0, {10});
    TriggerSoundGenerator(&silent, &silent, 200, &here);
    TriggerSoundGenerator(&none, &none, 200, &here);
    EXPECT_TRUE(Started().empty());
}

// Continuous sounds hold an ambient slot each, five at most; one not
// sustained in a frame is silenced that frame and its slot is free again.
TEST_F(TrackSoundTest, ContinuousSoundsHoldFiveSlotsAndLeaveThemTheFrameTheyStop) {
    tSound_spec loops[6];
    br_vector3 here = {{0, 0, 2}};
    ServiceSoundGenerators();
    for (tSound_spec& loop : loops) {
        loop = Spec(2, 0, 0, {20});
        TriggerSoundGenerator(&loop, &loop, 200, &here);
    }
    int taken = 0;
    for (const tAmbient_slot& slot : gAmbient_slots) taken += slot.taken;
    EXPECT_EQ(taken, 5);
    for (const tAmbient_slot& slot : gAmbient_slots) EXPECT_NE(slot.owner, &loops[5]);
    SonkService(1, 1);
    EXPECT_EQ(SonkCountChannelsInUse(gAmbient_outlet), 5);
    // The next frame nothing sustains them: all silenced and freed.
    ServiceSoundGenerators();
    for (const tAmbient_slot& slot : gAmbient_slots) {
        EXPECT_EQ(slot.taken, 0);
        EXPECT_EQ(slot.source->volume, 0);
        EXPECT_EQ(slot.source->channel, nullptr);
    }
}

// The near list: a POINT within 100 units, a marked scenery actor and a
// loose object within 10; rebuilt every 200 ms, timers kept.
TEST_F(TrackSoundTest, TheNearListFindsGeneratorsAroundTheCameraAndKeepsTheirTimers) {
    tSound_generator generators[3] = {};
    generators[0].kind = kSound_generator_point;
    generators[0].position = br_vector3{{0, 0, 3}};
    generators[0].spec[0] = Spec(0, 2000, 2000, {10});
    generators[1].kind = kSound_generator_noncar;
    generators[1].spec[0] = Spec(1, 500, 0, {10});
    generators[1].spec[1] = Spec(1, 500, 0, {11});
    generators[1].spec[2] = Spec(1, 500, 0, {12});
    generators[2].kind = kSound_generator_point;
    generators[2].position = br_vector3{{50, 0, 0}};
    generators[2].spec[0] = Spec(0, 2000, 2000, {12});
    gTrack_spec.sound_generators = generators;
    gTrack_spec.sound_generator_count = 3;
    br_actor* objects[] = {Actor("&01A0001", ")01", 3, 0), Actor("&01!0002", ")01", -3, 0),
                           Actor("&01A0003", ")01", 0, 30)};
    gTrack_spec.non_car_actors = objects;
    gTrack_spec.non_car_count = 3;
    tNon_car_spec specs[1] = {};
    tCollision_object body = {};
    body.actor = objects[0];
    specs[0].body = &body;
    gNon_car_specs = specs;
    gNum_non_car_specs = 1;

    At(1000);
    ServiceSoundGenerators();
    // The point 3 away, the standing cone (spec 1) and the marked one (spec
    // 3); not the cone 30 away, nor the point 50 away (out of hearing).
    std::vector<int> first = Started();
    std::multiset<int> heard(first.begin(), first.end());
    EXPECT_EQ(heard, (std::multiset<int>{10, 10, 12})) << first.size();
    // Rebuilt 200 ms on: the timers kept, nothing fires again yet.
    At(1200);
    ServiceSoundGenerators();
    EXPECT_TRUE(Started().empty());
    // The cone knocked moving: its moving spec from the next rebuild.
    body.velocity = br_vector3{{1, 0, 0}};
    At(1600);
    SonkService(1, 1);
    ServiceSoundGenerators();
    std::vector<int> later = Started();
    EXPECT_NE(std::find(later.begin(), later.end(), 11), later.end());
    EXPECT_EQ(std::find(later.begin(), later.end(), 10), later.end());
}

// A POINT beyond 10 units gets a negative volume: its sound plays at the
// bank entry's own (here the listener stands by the point).
TEST_F(TrackSoundTest, APointFiftyAwayFiresAtTheBanksOwnVolume) {
    tSound_generator point = OnlyPoint(br_vector3{{50, 0, 0}}, Spec(0, 2000, 2000, {10}));
    gTrack_spec.sound_generators = &point;
    gCamera_to_world.m[3][0] = 50.0f;
    StartSoundSources();
    SonkService(1, 1);  // the listener at the point
    gCamera_to_world.m[3][0] = 0.0f;
    ResetSoundGeneratorNearList();
    ServiceSoundGenerators();
    tSonk_channel* playing = nullptr;
    for (tSonk_channel* c = gAmbient_outlet->first_channel; c != nullptr; c = c->next)
        if (c->in_use && c->mode_3d == 1) playing = c;
    ASSERT_NE(playing, nullptr);
    EXPECT_EQ(playing->base_volume, 210);
}

// A continuous POINT that drops out of the near list at a rebuild is
// silenced in that same frame.
TEST_F(TrackSoundTest, AContinuousSoundLeavingTheNearListIsSilencedThatFrame) {
    tSound_generator loop = OnlyPoint(br_vector3{{0, 0, 2}}, Spec(2, 0, 0, {20}));
    gTrack_spec.sound_generators = &loop;
    ServiceSoundGenerators();
    SonkService(1, 1);
    ASSERT_EQ(SonkCountChannelsInUse(gAmbient_outlet), 1);
    gCamera_to_world.m[3][0] = 150.0f;
    At(1100);  // no rebuild yet: still held
    ServiceSoundGenerators();
    int taken = 0;
    for (const tAmbient_slot& slot : gAmbient_slots) taken += slot.taken;
    EXPECT_EQ(taken, 1);
    At(1200);
    ServiceSoundGenerators();
    for (const tAmbient_slot& slot : gAmbient_slots) {
        EXPECT_EQ(slot.taken, 0);
        EXPECT_EQ(slot.source->channel, nullptr);
    }
}

// Switched off, the ambient sounds go quiet and their slots come free.
TEST_F(TrackSoundTest, TheAmbientSoundOptionSwitchesThemOff) {
    tSound_generator loop = OnlyPoint(br_vector3{{0, 0, 2}}, Spec(2, 0, 0, {20}));
    gTrack_spec.sound_generators = &loop;
    ServiceSoundGenerators();
    SonkService(1, 1);
    EXPECT_EQ(SonkCountChannelsInUse(gAmbient_outlet), 1);
    gAmbient_sound = 0;
    ServiceSoundGenerators();
    SonkService(1, 1);
    EXPECT_EQ(SonkCountChannelsInUse(gAmbient_outlet), 0);
    for (const tAmbient_slot& slot : gAmbient_slots) EXPECT_EQ(slot.taken, 0);
}

}  // namespace
