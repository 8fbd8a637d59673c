// The car contact handler: smashes cap the impulses and end the call,
// contacts gather into groups of at most four, weak groups do nothing, hard
// landings hurt twice, and CrashCar's share of an impact by who hit whom.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cars/car_damage_test_support.h"
#include "host/audio_test_support.h"
#include "host/host_internal.h"
#include "host/test_folder.h"
#include "kit/material.h"
#include "physics/collision_pass.h"
#include "physics/non_car_spec.h"
#include "physics/physics_interface.h"
#include "platform/data_files.h"
#include "platform/data_path_test_support.h"
#include "platform/pd_services.h"
#include "race/general_tables.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"

namespace {

class ContactTest : public DamageTest {
  protected:
    // A contact of the car's body with a world face, pushing it along the
    // car's y.
    tContact WorldContact(tCar_spec* car, tCollision_face* face, float ny = 1.0f) {
        tContact c{};
        c.body_a = car->body;
        c.face = face;
        c.kind = kContact_point_face;
        BrVector3Set(&c.point_a, 0.0f, -0.3f, 0.0f);
        BrVector3Set(&c.normal_a, 0.0f, ny, std::sqrt(1.0f - ny * ny));
        c.normal_b = c.normal_a;
        return c;
    }
    tCollision_face face_{};
};

// Stubs of the smash calls: the number of calls and the limit they report.
int gFace_smashes = 0;
int gPending_runs = 0;
float gStub_limit = -1.0f;
float StubSmashFace(tCollision_object*, tCollision_face*, float, const br_vector3*, const br_vector3*,
                    const br_vector3*, int contact_kind, int from_network) {
    EXPECT_EQ(contact_kind, 1);
    EXPECT_EQ(from_network, 0);
    gFace_smashes++;
    return gStub_limit;
}
void StubProcessPending(int) { gPending_runs++; }

TEST_F(ContactTest, ASmashCapsTheSmashingContactsAndEndsTheCall) {
    br_material* smashable = BrMaterialAllocate("WALL1|01.MAT");
    tCollision_face smash_face{};
    smash_face.material = smashable;
    BrVector3Set(&smash_face.normal, 0.0f, 1.0f, 0.0f);
    for (float limit : {0.5f, -1.0f}) {
        SCOPED_TRACE(limit);
        gFace_smashes = gPending_runs = 0;
        gStub_limit = limit;
        gContact_smash_calls.smash_face = StubSmashFace;
        gContact_smash_calls.process_pending = StubProcessPending;
        tCar_spec* car = MakePlayer();
        tContact contacts[4] = {WorldContact(car, &smash_face), WorldContact(car, &smash_face),
                                WorldContact(car, &face_), WorldContact(car, &smash_face)};
        float impulses[4] = {1.0f, 1.0f, 1.0f, 0.02f};  // the last too weak to smash
        EXPECT_EQ(CarContactCallback(contacts, impulses, 4), 0);
        EXPECT_EQ(gFace_smashes, 2);
        EXPECT_EQ(gPending_runs, 1);
        if (limit > 0.0f) {
            EXPECT_FLOAT_EQ(impulses[0], 0.25f);
            EXPECT_FLOAT_EQ(impulses[1], 0.25f);
            EXPECT_EQ(impulses[2], 0.0f);
            EXPECT_EQ(impulses[3], 0.0f);
            for (const tContact& c : contacts) {
                EXPECT_EQ(c.kind, kContact_zero_impulse);
            }
            EXPECT_EQ(car->impact_strength, 0.0f) << "nothing else after a smash";
        } else {
            EXPECT_EQ(impulses[0], 1.0f);
            EXPECT_EQ(contacts[0].kind, kContact_point_face);
            EXPECT_GT(car->impact_strength, 0.0f);
        }
    }
    BrMaterialFree(smashable);
}

TEST_F(ContactTest, AFifthContactStartsANewGroup) {
    // The player's car against the world: each group adds the square of
    // its damage vector, J x 0.2 (factor 1), to the impact strength.
    struct Case {
        const char* what;
        std::vector<float> ys;  // each contact's normal y (the rest along z)
        float strength;
    };
    const Case cases[] = {
        {"four in a group", {1, 1, 1, 1}, 0.08f * 0.08f},
        {"a fifth starts a group", {1, 1, 1, 1, 1}, 0.08f * 0.08f + 0.02f * 0.02f},
        {"another direction starts a group", {1, 0.5f}, 2 * 0.02f * 0.02f},
        {"within 45 degrees joins", {1, 0.75f}, 0.02f * 0.02f * ((1 + 0.75f) * (1 + 0.75f) + (1 - 0.5625f))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tCar_spec* car = MakePlayer();
        std::vector<tContact> contacts;
        std::vector<float> impulses;
        for (float y : c.ys) {
            contacts.push_back(WorldContact(car, &face_, y));
            impulses.push_back(0.1f);
        }
        CarContactCallback(contacts.data(), impulses.data(), (int)contacts.size());
        EXPECT_NEAR(car->impact_strength, c.strength, 1e-7f);
    }
}

TEST_F(ContactTest, AContactTheOtherWayAboutJoinsWithOppositeNormals) {
    // The car against a loose object: a contact of the object with the car
    // pushing the same way (its normal opposite in the object's frame)
    // joins the car's group.
    tNon_car_spec object{};
    object.driver = 4;
    tCollision_object object_body{};
    object_body.owner = &object;
    object_body.owner_kind = kOwner_car_record;
    object_body.actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    BrMatrix34Identity(&object_body.actor->t.t.mat);
    struct Case {
        const char* what;
        float second_normal;
        float strength;
    };
    const Case cases[] = {{"opposite normals join", -1.0f, 0.04f * 0.04f},
                          {"the same normals do not", 1.0f, 2 * 0.02f * 0.02f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tCar_spec* car = MakePlayer();
        tContact contacts[2] = {};
        contacts[0].body_a = car->body;
        contacts[0].body_b = &object_body;
        contacts[0].kind = kContact_body_point;
        BrVector3Set(&contacts[0].normal_a, 1.0f, 0.0f, 0.0f);
        contacts[0].normal_b = contacts[0].normal_a;
        contacts[1].body_a = &object_body;
        contacts[1].body_b = car->body;
        contacts[1].kind = kContact_body_point;
        BrVector3Set(&contacts[1].normal_a, c.second_normal, 0.0f, 0.0f);
        contacts[1].normal_b = contacts[1].normal_a;
        float impulses[2] = {0.1f, 0.1f};
        CarContactCallback(contacts, impulses, 2);
        EXPECT_NEAR(car->impact_strength, c.strength, 1e-8f);
        EXPECT_EQ(object.last_hit_by, car);
        object.last_hit_by = nullptr;
    }
    BrActorFree(object_body.actor);
}

TEST_F(ContactTest, WeakGroupsDoNothingAndHardLandingsHurtTwice) {
    struct Case {
        const char* what;
        float impulse;
        float vertical_velocity;
        float strength;
    };
    const float j = 0.1f;
    const Case cases[] = {
        {"a group of 0.02", 0.02f, 0.0f, 0.0f},
        {"just above 0.02", 0.0201f, 0.0f, 0.0201f * 0.2f * 0.0201f * 0.2f},
        {"falling at the landing speed", j, -2.8985507f, 0.02f * 0.02f},
        {"falling faster: twice the impulse", j, -2.9f, 0.04f * 0.04f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tCar_spec* car = MakePlayer();
        car->body->velocity.v[1] = c.vertical_velocity;
        tContact contact = WorldContact(car, &face_);
        float impulse = c.impulse;
        CarContactCallback(&contact, &impulse, 1);
        EXPECT_NEAR(car->impact_strength, c.strength, 1e-8f);
    }
}

TEST_F(ContactTest, WhoHitWhomDecidesTheShareOfAnImpact) {
    br_vector3 point = {{0.0f, 0.0f, -1.0f}};
    br_vector3 impulse = {{0.0f, 0.0f, 0.1f}};
    // The player's blows carry its offensive value x 0.9: make that 1.
    for (int c = 0; c < kGeneral_column_count; c++) {
        gCar_general_rows[kCar_row_offensive][c] = 1.0f / 0.9f;
    }
    tCar_spec* player = MakePlayer();
    tCar_spec* victim = MakeCar(eDriver_oppo);
    CrashCar(victim, &point, &impulse, player, 1, &point, nullptr);
    float from_player = victim->impact_strength;
    EXPECT_GT(from_player, 0.0f);
    EXPECT_EQ(victim->last_hit_by, player);
    EXPECT_EQ(player->last_hit_by, victim);
    tCar_spec* other = MakeCar(eDriver_oppo);
    tCar_spec* second = MakeCar(eDriver_oppo);
    CrashCar(second, &point, &impulse, other, 1, &point, nullptr);
    EXPECT_NEAR(std::sqrt(second->impact_strength / from_player), 0.2f, 1e-5f) << "two opponents: a fifth";

    // An opponent far from the camera is not hurt by its own crashes.
    struct Far {
        float z;
        bool hurt;
    };
    for (Far f : {Far{9.99f, true}, Far{10.01f, false}}) {
        tCar_spec* car = MakeCar(eDriver_oppo);
        BrVector3Set(&car->pos, 10.0f, 0.0f, f.z);
        CrashCar(car, &point, &impulse, nullptr, 1, &point, nullptr);
        EXPECT_EQ(car->impact_strength > 0.0f, f.hurt) << f.z;
    }
    // A car whose unit damage is blocked gathers no impact strength.
    tCar_spec* blocked = MakePlayer();
    blocked->race_flags[2] = 1;
    CrashCar(blocked, &point, &impulse, nullptr, 1, &point, nullptr);
    EXPECT_EQ(blocked->impact_strength, 0.0f);
}

// Two hits of one victim in a frame (two physics steps in a long frame) deal
// what the same hits deal in two frames: each hit's increase is doubled for
// its culprit once, not again with the next hit of the frame.
TEST_F(ContactTest, TwoHitsInOneFrameDealWhatTheyDealInTwoFrames) {
    tZorevu_clause bottom = {};
    bottom.effect_count = 1;
    bottom.effects[0] = {eUnit_transmission, 1.0f};
    int levels[2];
    for (int frames = 1; frames <= 2; frames++) {
        SCOPED_TRACE(frames);
        tCar_spec* culprit = MakeCar(eDriver_oppo);
        tCar_spec* car = MakeCar(eDriver_oppo);
        car->zorevu_clauses[eImpact_bottom] = {1, &bottom};
        car->last_culprit = culprit;
        car->last_hit_time = PDGetMilliseconds();
        RememberCarStateAtFrameStart(car);
        for (int hit = 0; hit < 2; hit++) {
            if (hit == 1 && frames == 2) {
                RememberCarStateAtFrameStart(car);
            }
            tContact contact = WorldContact(car, &face_);
            float impulse = 3.0f;
            CarContactCallback(&contact, &impulse, 1);
        }
        levels[frames - 1] = car->zorevu_units[eUnit_transmission].zorevu_level;
        car->zorevu_clauses[eImpact_bottom] = {0, nullptr};
    }
    EXPECT_GT(levels[1], 0);
    EXPECT_EQ(levels[0], levels[1]);
}

// The crash and scrape sounds draw their sound and pitch whether or not a
// sound starts: with sound on (the first contact's sounds still playing at
// the later ones) and with sound off, the same contacts leave the random
// generator in the same state.
class ContactSoundTest : public ContactTest {
  protected:
    void SetUp() override {
        ContactTest::SetUp();
        HostNullResetForTests();
        PDInitTimers();
        ResetSoundLayerForTests();
        unsetenv("RUCKSTORM_MUTE");
        data_path_.Use(folder_.Path("DATA"));
        gFull_install = 1;
        folder_.Write("DATA/SOUND/TONE.WAV",
                      audio_test::Wave16(1, 22050, audio_test::Sine(440, 22050, 22050 * 2, 8000)));
        std::string bank;
        for (int id : {5000, 5001, 5002, 5003, 5004, 5010, 5011, 5012}) {
            // id, type and flags, file, priority, repeats, volume, pitch, speed, aliases
            bank += std::to_string(id) + "\n0, 0\nTONE.WAV\n10\n1\n255, 255\n0, 0\n0, 0\n0\n0\n";
        }
        folder_.Write("DATA/SOUND/SOUND.TXT", bank);
        for (tMaterial_modifiers& m : gRace_info.material_modifiers) {
            m.impact_sound = 1;
            m.scrape_sound = 1;
        }
    }
    void TearDown() override {
        ResetSoundLayerForTests();
        HostAudioClose();
        data_path_.Restore();
        ContactTest::TearDown();
    }
    TempFolder folder_{"rs_contact_sound"};
    DataPathForTest data_path_;
};

TEST_F(ContactSoundTest, HeardAndMutedContactsDrawTheSameRandomNumbers) {
    uint32_t states[2];
    for (int heard = 0; heard < 2; heard++) {
        SCOPED_TRACE(heard ? "heard" : "muted");
        ResetSoundLayerForTests();
        ResetContactSmashCalls();
        if (heard) {
            InitSound();
            ASSERT_EQ(gSound_on, 1);
        }
        SeedRandom(7);
        tCar_spec* car = MakePlayer();
        car->race_flags[2] = 1;  // no damage: only the sounds draw
        BrVector3Set(&car->body->velocity, 2.0f, 0.0f, 0.0f);
        for (int i = 0; i < 3; i++) {
            tContact contact = WorldContact(car, &face_);
            float impulse = 1.0f;
            CarContactCallback(&contact, &impulse, 1);
        }
        if (heard) {
            EXPECT_NE(gCrash_sound_slot.tag, 0);
            EXPECT_TRUE(SoundIsPlaying(gCrash_sound_slot.tag));
            EXPECT_TRUE(SoundIsPlaying(gScrape_sound_slot.tag));
        } else {
            EXPECT_EQ(gCrash_sound_slot.tag, 0);
        }
        states[heard] = GetRandomState();
    }
    EXPECT_EQ(states[0], states[1]);
}

}  // namespace
