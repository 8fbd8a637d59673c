// The crush's sounds on the demo bank: which events start which sound, at
// the car with a pitch drawn within an eighth either way, and the crush
// sounds switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "cars/crush/crush_test_support.h"
#include "cars/non_car_objects.h"
#include "host/host_audio.h"
#include "physics/prax.h"
#include "race/race_options.h"
#include "sound/sonk.h"
#include "sound/sound.h"

namespace {

class CrushSoundTest : public DemoCrushPhysicsTest {
  protected:
    void SetUp() override {
        DemoCrushPhysicsTest::SetUp();
        gNet_mode = 0;
        gPhysics_clock = 5000;
        gCrush_sounds_on = 1;
        gSound_detail_level = 2;  // four effects channels
        // The demo's bank.
        ResetSoundLayerForTests();
        InitSound();
        ASSERT_EQ(gSound_on, 1);
        ASSERT_NE(gEffects_outlet, nullptr);
        car_ = Car("ZIPPER.TXT");
        car_->pos = V3(0.5f, 0.0f, -0.25f);
    }
    void TearDown() override {
        RejoinSplitCar(car_);
        ReattachAllBits(car_);
        ResetSoundLayerForTests();
        HostAudioClose();
        gSound_detail_level = 1;
        gCrush_sounds_on = 1;
        DemoCrushPhysicsTest::TearDown();
    }
    // The ids started on the effects outlet since the last call; each
    // start's place and pitch are checked.
    std::vector<int> Started() {
        std::vector<int> ids;
        for (tSonk_channel* c = gEffects_outlet->first_channel; c != nullptr; c = c->next) {
            if (!c->in_use || !seen_.insert(c->tag).second) continue;
            ids.push_back((int)c->descriptor->id);
            EXPECT_EQ(c->mode_3d, 1);
            EXPECT_EQ(std::memcmp(c->position, car_->pos.v, sizeof(c->position)), 0);
            // The demo's crush samples are at 22050 Hz.
            float pitch = (float)c->base_frequency / 22050.0f;
            EXPECT_GE(pitch, 0.874f) << c->descriptor->id;
            EXPECT_LE(pitch, 1.126f) << c->descriptor->id;
            pitches_.insert(c->base_frequency);
        }
        return ids;
    }
    br_actor* Part(const char* name) {
        br_actor* found = nullptr;
        crush::ForEachActor(car_->car_model_actor, [&](br_actor* a) {
            if (a->identifier != nullptr && std::strlen(a->identifier) > 4 && std::strcmp(a->identifier + 4, name) == 0)
                found = a;
        });
        return found;
    }
    tFlapping_bit* Flap(br_actor* a) { return crush::EntryOf(a)->flapping_bit; }
    void OpenDoor() {
        br_actor* door = Part("DOOR");
        tFlapping_bit* f = Flap(door);
        const br_vertex* v = door->model->vertices;
        br_vector3 axis = crush::Sub(v[f->vertex_b].p, v[f->vertex_a].p);
        br_vector3 panel = crush::Sub(v[f->vertex_c].p, v[f->vertex_a].p);
        axis = crush::Scale(axis, 1.0f / crush::Length(axis));
        panel = crush::Scale(panel, 1.0f / crush::Length(panel));
        br_vector3 m = crush::Sub(crush::Scale(axis, crush::Dot(axis, panel)), panel);
        m = crush::Scale(m, 1.0f / crush::Length(m));
        StartFlapSwing(car_, door, &m, 0.02f, f->vertex_c, 7);
        UpdateSwingingFlaps();
        ASSERT_EQ(f->open, 1);
    }
    // An impact on the car marked for bending, its centre at z.
    void BendingImpact(float z) {
        gBend_percent = 100.0f;
        tCar_impact_list& list = gCar_impact_lists[0];
        list = tCar_impact_list{};
        list.car = car_;
        list.impact_count = 1;
        list.impacts[0].point_count = 1;
        list.impacts[0].points[0] = V3(0.0f, 0.1f, z);
        list.impacts[0].centre = list.impacts[0].points[0];
        list.impacts[0].direction = V3(0, 0, 1);
        list.impacts[0].amount = 8.0f;
        UpdateCrush();
    }
    tCar_spec* car_ = nullptr;
    std::set<tSonk_tag> seen_;
    std::set<int> pitches_;
};

using Ids = std::vector<int>;

TEST_F(CrushSoundTest, ABendIsHeardOnceAndAnImpactBetweenTheLimitsIsNot) {
    tCrush_data* data = car_->crush_data;
    BendingImpact(0.5f * (data->crush_values[1] + data->crush_values[2]));
    EXPECT_EQ(data->bent, 0);
    EXPECT_EQ(Started(), Ids{});
    BendingImpact(data->crush_values[2] + 0.05f);
    ASSERT_EQ(data->bent, 1);
    EXPECT_EQ(Started(), Ids{5099});
    // A bent car bends no more, and is not heard again.
    BendingImpact(data->crush_values[2] + 0.05f);
    EXPECT_EQ(Started(), Ids{});
}

TEST_F(CrushSoundTest, AFlapShutIsHeardButAClosedOneShutByARepairIsNot) {
    OpenDoor();
    EXPECT_EQ(Started(), Ids{});
    CloseFlap(Part("DOOR"), car_);
    EXPECT_EQ(Started(), Ids{5250});
    // The repair's walk shuts the closed door again without a sound, and an
    // open one with it.
    CloseAllFlaps(car_);
    EXPECT_EQ(Started(), Ids{});
    OpenDoor();
    CloseAllFlaps(car_);
    EXPECT_EQ(Started(), Ids{5250});
}

// A part put back is heard when it lay loose and the switch is on; a
// hinged bonnet shut from its hinge sounds as a flap only.
TEST_F(CrushSoundTest, APartPutBackIsHeardOnlyFromTheGroundAndWithTheSwitchOn) {
    br_actor* bumper = Part("FBUMPER");
    const struct {
        int switch_on;
        bool hanging;
        Ids heard;
    } cases[] = {
        {1, false, {5251}},
        {0, false, {}},
        {1, true, {}},
    };
    for (const auto& c : cases) {
        gCrush_sounds_on = c.switch_on;
        br_actor* parent = bumper->parent;
        int failed = 0;
        tCollision_object* body =
            c.hanging ? HangBitOnJoint(car_, bumper, 0.0f, &failed) : DetachBit(car_, bumper, nullptr);
        ASSERT_NE(body, nullptr);
        ReattachBit(car_, parent, bumper, c.hanging ? body : nullptr);
        SortCarBitLists(car_->crush_data);
        EXPECT_EQ(Started(), c.heard) << c.switch_on << c.hanging;
    }
    gCrush_sounds_on = 1;
    br_actor* bonnet = Part("BONNET");
    ASSERT_NE(Flap(bonnet)->flags, 0);
    int failed = 0;
    ASSERT_NE(HangBitOnJoint(car_, bonnet, 0.0f, &failed), nullptr);
    CloseFlap(bonnet, car_);
    EXPECT_EQ(crush::EntryOf(bonnet)->detachable_bit->state, 0);
    EXPECT_EQ(Started(), Ids{5250});
    // Lying loose, it is heard coming back too.
    ASSERT_NE(DetachBit(car_, bonnet, nullptr), nullptr);
    CloseFlap(bonnet, car_);
    Ids heard = Started();
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (Ids{5250, 5251}));
}

TEST_F(CrushSoundTest, ARejoinIsHeardOnlyWithTheSwitchOn) {
    const br_bounds3& b = car_->body->bounds;
    br_vector4 plane = {{1.0f, 0.0f, 0.0f, 0.5f * (b.min.v[0] + b.max.v[0])}};
    for (int on : {1, 0}) {
        gCrush_sounds_on = on;
        ASSERT_EQ(SplitCar(car_, &plane, 0), 1);
        EXPECT_EQ(Started(), Ids{});
        RejoinSplitCar(car_);
        EXPECT_EQ(Started(), on ? Ids{5252} : Ids{}) << on;
    }
}

// The pitch is drawn afresh for each start.
TEST_F(CrushSoundTest, EachStartDrawsItsOwnPitch) {
    br_actor* bumper = Part("FBUMPER");
    br_actor* parent = bumper->parent;
    for (int i = 0; i < 6; i++) {
        ASSERT_NE(DetachBit(car_, bumper, nullptr), nullptr);
        ReattachBit(car_, parent, bumper, nullptr);
        SortCarBitLists(car_->crush_data);
        EXPECT_EQ(Started(), Ids{5251});
    }
    EXPECT_GE(pitches_.size(), 4u);
}

}  // namespace
