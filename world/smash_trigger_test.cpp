/*
 * Drives the smash code end to end: text records are loaded as a track's smashable environment, an
 * impact is delivered to one collision face, and the models, materials, queues and paid credits
 * are then checked. A hit may act at once, as face removal does, or only queue work, so tests that
 * look at textures or pick-ups run ProcessPendingSmashes before checking. The fixture holds the
 * materials, two cars and the scenery actors, and puts the race event hooks back after each test.
 * Much of the state is global, so a test that replaces other globals saves them first and restores
 * them itself at its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cars/crush.h"
#include "cars/test_car_test_support.h"
#include "kit/actor.h"
#include "physics/prax.h"
#include "platform/game_clock.h"
#include "race/race_events.h"
#include "race/race_events_test_support.h"
#include "world/powerups/powerup_test_support.h"
#include "world/smash_test_support.h"
#include "world/track.h"

namespace {

// The hook installed in SetUp is a lambda with no capture, so it has no way to reach the fixture
// except through this pointer. SetUp aims it at the running test's own list, which dies with that
// fixture.
std::vector<int>* gRounded_credits;

// An effects block paying credits in an award mode.
std::string Paying(const char* mode, const char* credits) {
    // The block is line-based, so the number of lines matters: eight lines that ask for nothing,
    // then the mode, then the credits, then four zeros. The leading std::string makes the
    // additions concatenate, as two char pointers cannot be added.
    return std::string("0\n0\n0\nnone\n0\n0\n0\n0\n") + mode + "\n" + credits + "\n0\n0\n0\n0\n";
}

// Shared fixture for hits on scenery and cars. Tests build a face with Face, strike it with Hit
// and read the outcome from globals or from the recorded events. Actors made by Face belong to
// actors_ and must not be freed by a test.
class SmashTriggerTest : public SmashTest {
  protected:
    // The base part runs first, then the hooks are copied before one of them is replaced; the
    // other order would save the test's lambda as the original. The three materials exist before
    // any test calls Load, which renames materials.
    void SetUp() override {
        SmashTest::SetUp();
        gRounded_credits = &rounded_;
        saved_events_ = gRace_events;
        gRace_events.award_credits_rounded = [](int amount) { gRounded_credits->push_back(amount); };
        glass_ = Material("GLASS.MAT");
        sign_ = Material("SIGN.MAT");
        wall_ = Material("WALL.MAT");
        player_.Actor();
        player_.WithBody();
        computer_.Actor();
        computer_.WithBody();
    }
    // Undoes SetUp in reverse, with the base last. Whatever a test hangs in actors_ is freed here,
    // so queues that still point at such an actor should be emptied within the test.
    void TearDown() override {
        for (br_actor* actor : actors_) BrActorFree(actor);
        gRace_events = saved_events_;
        SmashTest::TearDown();
    }
    // The count becomes the first line of the text and must equal the number of records that
    // follow, as the chain test does by passing 2 for its SIGN and WALL records.
    void Load(const std::string& records, int count) {
        LoadSmashableEnvironment(Lines(std::to_string(count) + "\n" + records), "DUSTBOWL");
        RenameSmashMaterials();
    }
    // A face of an actor showing model (its face index f).
    tCollision_face Face(br_model* model, int f = 0) {
        // Each call makes a new actor, even for a model that already has one. The identifier is
        // allocated as a child of the actor, so freeing the actor releases it as well.
        br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        actor->model = model;
        actor->identifier = BrResStrDup(actor, "SCENERY.ACT");
        actors_.push_back(actor);
        tCollision_face face{};
        face.material = model->faces[f].material;
        // The corner positions are copied out of the model, so the face keeps them even when the
        // hit later removes that face from the model.
        for (int k = 0; k < 3; k++) face.vertices[k] = model->vertices[model->faces[f].vertices[k]].p;
        face.normal = {{0.0f, 0.0f, 1.0f}};
        face.actor = actor;
        face.group = -1;
        face.face = (uint16_t)f;
        return face;
    }
    // Returns -1 when nothing was smashed. Otherwise the tests expect the threshold back rather
    // than the force: a hit of 60 on a record with threshold 50 gives 50. The last argument is 0
    // for a hit of our own; the received smash test calls DoSmashOnImpact directly to pass 1.
    float Hit(TestCar& car, tCollision_face* face, float force) {
        br_vector3 point = {{0.25f, 0.25f, 0.0f}}, impact = {{0.0f, 0.0f, -force}}, direction = {{1.0f, 2.0f, 3.0f}};
        return DoSmashOnImpact(car.body, face, force, &point, &impact, &direction, 1, 0);
    }
    // Amounts that went through the rounded award hook, kept apart from the plain credits that
    // RecordedRaceEvents collects.
    std::vector<int> rounded_;
    tRace_events saved_events_;
    br_material *glass_, *sign_, *wall_;
    TestCar player_{eDriver_local_human};
    TestCar computer_{eDriver_oppo};
    std::vector<br_actor*> actors_;
};

// Four zero lines that close each record given to Load. Leaving them out would shift the lines
// read for whatever follows.
const std::string kTrailing = "0\n0\n0\n0\n";

// The threshold is inclusive: a force of 49 leaves both faces in place, while 50 removes them.
TEST_F(SmashTriggerTest, BelowTheThresholdNothingChanges) {
    Load("0\nWALL.MAT\nremove\n50\n" + kEmpty_smash_block + kTrailing, 1);
    br_model* model = Faces("WALL", 2, wall_, true);
    tCollision_face face = Face(model);
    EXPECT_EQ(Hit(player_, &face, 49.0f), -1.0f);
    EXPECT_EQ(model->nfaces, 2);
    EXPECT_EQ(Hit(player_, &face, 50.0f), 50.0f);
    EXPECT_EQ(model->nfaces, 0);
    // its last faces gone, the actor is hidden rather than left empty
    EXPECT_EQ(face.actor->render_style, BR_RSTYLE_NONE);
}

TEST_F(SmashTriggerTest, RemovingSomeFacesKeepsTheRestShown) {
    Load("0\nWALL.MAT\nremove\n50\n" + kEmpty_smash_block + kTrailing, 1);
    br_model* model = Faces("MIXED", 3, wall_, true);
    model->faces[1].material = sign_;
    // BRender works from prepared model data, so a material changed on a face needs this update
    // before the model is used again.
    BrModelUpdate(model, BR_MODU_ALL);
    tCollision_face face = Face(model);
    // All faces with the struck material go, not just the struck one: of three faces the two WALL
    // ones are removed and the SIGN one in the middle moves to index 0.
    EXPECT_EQ(Hit(player_, &face, 60.0f), 50.0f);
    ASSERT_EQ(model->nfaces, 1);
    EXPECT_EQ(model->faces[0].material, sign_);
    EXPECT_NE(face.actor->render_style, BR_RSTYLE_NONE);
    EXPECT_EQ(player_.body->faces_end, 0);  // its cached faces are stale
}

TEST_F(SmashTriggerTest, ANoChangeTriggerFiresOncePerContact) {
    // The doitregardless mode pays on every firing, so the number of credit events counts the
    // firings exactly.
    Load("0\nSIGN.MAT\nnochange\n10\n" + Paying("doitregardless", "7") + kTrailing, 1);
    RecordedRaceEvents events;
    br_model* model = Faces("SIGN", 1, sign_, false);
    tCollision_face face = Face(model);
    // Five contacts: the first fires and the next two belong to the same contact. Before the
    // fourth comes a step with no hit, so it fires again, and the fifth is once more a
    // continuation.
    const struct {
        bool step_without_contact;
        bool fires;
    } frames[] = {{false, true}, {false, false}, {false, false}, {true, true}, {false, false}};
    uint32_t now = 123456789;
    for (const auto& frame : frames) {
        // The end of the previous round has already swept once after its hit. This second sweep,
        // with no hit in between, finds a time that was not renewed and drops it, which lets the
        // next hit count as a new contact.
        if (frame.step_without_contact) {
            gPhysics_clock += 40;
            ForgetStaleSmashTimes(now);
            now += 40;
        }
        size_t before = events.Values("credits").size();
        EXPECT_EQ(Hit(player_, &face, 20.0f) != -1.0f, frame.fires);
        EXPECT_EQ(events.Values("credits").size() - before, frame.fires ? 1u : 0u);
        // a frame with a contact keeps the trigger's time
        gPhysics_clock += 40;
        ForgetStaleSmashTimes(GameClockMs());
    }
}

// Thresholds are 100, 200 and 300, so a force of 350 goes straight to the last level. The levels
// that pay 11 and 33 have 1 on the line after their threshold and pay nothing in such a jump; the
// one that pays 22 has 0 there and still pays although it is passed over.
TEST_F(SmashTriggerTest, AHardHitSkipsLevelsAndTheirSingleStepEffects) {
    Load(
        "0\nGLASS.MAT\ntexturechange\nCRACK0.PIX\n3\n"
        "100\n1\nsolid\n" +
            Paying("doitregardless", "11") +
            "1\nCRACK1.PIX\n"
            "200\n0\nsolid\n" +
            Paying("doitregardless", "22") +
            "1\nCRACK1.PIX\n"
            "300\n1\nedges\n" +
            Paying("doitregardless", "33") + "1\nCRACK2.PIX\n" + kTrailing,
        1);
    RecordedRaceEvents events;
    br_model* model = Faces("PANE", 1, glass_, true);
    tCollision_face face = Face(model);
    EXPECT_NE(Hit(player_, &face, 350.0f), -1.0f);
    // The hit only queues the texture change; the face keeps its old material until the queue is
    // processed.
    ProcessPendingSmashes(0);
    br_material* cracked = model->faces[0].material;
    ASSERT_NE(cracked, glass_);  // the hit region has a material of its own
    EXPECT_EQ(cracked->colour_map, Map("CRACK2.PIX"));
    EXPECT_EQ(events.Values("credits"), std::vector<int>{22});
    EXPECT_EQ(cracked->identifier[0], '?');  // "edges" now
    // The shared material must stay untouched, or other faces that use GLASS.MAT would crack along
    // with this one.
    EXPECT_EQ(glass_->colour_map, nullptr);
    // a later hit on the region advances the same clone, not a new one
    int records = gSmashable_count;
    tCollision_face again = Face(model);
    EXPECT_EQ(Hit(player_, &again, 400.0f), -1.0f);  // at its last level already
    EXPECT_EQ(gSmashable_count, records);
}

TEST_F(SmashTriggerTest, QueuesStopAtTheirRoom) {
    Load("0\nGLASS.MAT\ntexturechange\nCRACK0.PIX\n1\n1\n0\nsolid\n" + kEmpty_smash_block + "1\nCRACK1.PIX\n" +
             kTrailing,
         1);
    // Every queue call gets the address of a different change. The vector is never resized and
    // outlives the queued entries, which are cleared further down, so those addresses stay valid.
    std::vector<tTexture_change> changes(25, gSmashable_specs[0].texture_change);
    br_model* model = Faces("PANE", 1, glass_, true);
    tCollision_face face = Face(model);
    int queued = 0;
    for (tTexture_change& change : changes) {
        queued += QueuePendingSmash(nullptr, player_.body, nullptr, nullptr, face.actor, nullptr, &change, 5.0f, 0,
                                    0) != nullptr;
    }
    EXPECT_EQ(queued, kMax_pending_smashes);
    ClearPendingSmashes();
    // Like the 25 changes above, 60 requests must be more than the queue has room for, or the
    // check on the limit would fail. Raise these numbers if the limits grow beyond them.
    for (int i = 0; i < 60; i++) QueueSmashPowerup(player_.body, 3, nullptr);
    EXPECT_EQ(gSmash_powerup_count, kMax_smash_powerups);
    // another player's car queues no ordinary power-up
    gSmash_powerup_count = 0;
    QueueSmashPowerup(computer_.body, 3, nullptr);
    EXPECT_EQ(gSmash_powerup_count, 0);
}

// Every row hits the same sign twice. Positive credits are paid as they stand: singleshot once,
// repeated on both hits but not to a computer car, doitregardless to either. Negative credits
// scale with force and go through the rounded hook: -5 at force 1000 gives 5000, while at 10000
// the product of 50000 is held to 20000.
TEST_F(SmashTriggerTest, AwardsByModeAndForce) {
    const struct {
        const char* mode;
        const char* credits;
        bool computer;
        float force;
        std::vector<int> plain, rounded;
    } cases[] = {
        {"singleshot", "100", false, 20.0f, {100}, {}},
        {"repeated", "100", false, 20.0f, {100, 100}, {}},
        {"repeated", "100", true, 20.0f, {}, {}},
        {"doitregardless", "100", true, 20.0f, {100, 100}, {}},
        {"repeated", "-5", false, 1000.0f, {}, {5000, 5000}},
        {"repeated", "-5", false, 10000.0f, {}, {20000, 20000}},
    };
    for (const auto& c : cases) {
        // A fresh record for every row, so that a singleshot award used up by an earlier row
        // cannot affect this one. SIGN.MAT is made again before Load so that the new record finds
        // it.
        DisposeSmashables();
        sign_ = Material("SIGN.MAT");
        Load("0\nSIGN.MAT\nnochange\n10\n" + Paying(c.mode, c.credits) + kTrailing, 1);
        RecordedRaceEvents events;
        rounded_.clear();
        br_model* model = Faces("SIGN", 1, sign_, false);
        tCollision_face face = Face(model);
        for (int i = 0; i < 2; i++) {
            // Clearing the time makes the second hit a new contact. Otherwise a nochange trigger
            // would stay quiet and the repeated modes would look like singleshot.
            gSmashable_specs[0].last_smash_time = 0;
            Hit(c.computer ? computer_ : player_, &face, c.force);
        }
        EXPECT_EQ(events.Values("credits"), c.plain) << c.mode << " " << c.credits;
        EXPECT_EQ(rounded_, c.rounded) << c.mode << " " << c.credits;
        // The model leaves the BRender registry before its memory is freed, so the registry never
        // holds a dangling pointer and the next row can add its own SIGN.
        BrModelRemove(model);
        BrModelFree(model);
    }
}

// The same hit is delivered twice, first as received and then as our own. Both count as a smash,
// but only the second queues the launch and pays the 100 credits.
TEST_F(SmashTriggerTest, AReceivedSmashQueuesNoLaunchesAndPaysNothing) {
    Load(
        "0\nSIGN.MAT\nnochange\n10\n0\n0\n0\nnone\n"
        "1\n0, 1\nabsolute\n-1\n-5 -5 -5\n5 5 5\n0, 0\n1\n0\n0\n0\n0\n"
        "0\n0\n0\ndoitregardless\n100\n0\n0\n0\n0\n" +
            kTrailing,
        1);
    br_actor* object = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    object->identifier = BrResStrDup(object, "&01a0001.ACT");
    actors_.push_back(object);
    br_actor* list[1] = {object};
    tTrack_spec saved = gTrack_spec;
    // The launch search is pointed at a list with this one object. The list lives on the stack, so
    // the track spec has to be put back before the test returns.
    gTrack_spec.non_car_actors = list;
    gTrack_spec.non_car_count = 1;
    RecordedRaceEvents events;
    br_model* model = Faces("SIGN", 1, sign_, false);
    tCollision_face face = Face(model);
    br_vector3 point = {}, impact = {{0.0f, 0.0f, -1.0f}}, direction = {{0.0f, 0.0f, 1.0f}};
    EXPECT_NE(DoSmashOnImpact(player_.body, &face, 20.0f, &point, &impact, &direction, 1, 1), -1.0f);
    // A null body marks a free slot, so this shows that nothing was queued.
    EXPECT_EQ(gPending_effects[0].body, nullptr);
    EXPECT_TRUE(events.Values("credits").empty());
    gSmashable_specs[0].last_smash_time = 0;
    EXPECT_NE(DoSmashOnImpact(player_.body, &face, 20.0f, &point, &impact, &direction, 1, 0), -1.0f);
    EXPECT_EQ(gPending_effects[0].body, player_.body);
    EXPECT_EQ(gPending_effects[0].count, 1);
    EXPECT_EQ(gPending_effects[0].actors[0], object);
    EXPECT_EQ(events.Values("credits"), std::vector<int>{100});
    // The pending slot still points at the object, which TearDown will free, so it is emptied
    // first.
    ResetPendingEffects();
    gTrack_spec = saved;
}

TEST_F(SmashTriggerTest, ANameThatPointsAtNoRecordSmashesNothing) {
    Load("0\nWALL.MAT\nremove\n50\n" + kEmpty_smash_block + kTrailing, 1);
    // One record is loaded, and each name misses the expected form in its own way: a number beyond
    // that record, a non-digit, a cut extension, and no space before the bar. None may be taken as
    // an index, so the face must survive.
    const char* names[] = {"WALL |07.MAT", "WALL |0x.MAT", "WALL |00.MA", "WALL|00.MAT"};
    for (const char* name : names) {
        br_material* stray = Material(name);
        br_model* model = Faces("STRAY", 1, stray, true);
        tCollision_face face = Face(model);
        EXPECT_EQ(Hit(player_, &face, 100.0f), -1.0f) << name;
        EXPECT_EQ(model->nfaces, 1) << name;
    }
}

}  // namespace

namespace {

// With flags 2 the contact swaps POST for BENT; with flags 1 the same contact leaves the model
// alone. The record is matched by the &02 at the start of the actor's identifier.
TEST_F(SmashTriggerTest, AnObjectKnockedFreeRunsItsSmashOnlyWhenItsFlagsAllow) {
    // Both models are empty because only their addresses are compared.
    br_model* post = BrModelAdd(BrModelAllocate("POST", 0, 0));
    br_model* bent = BrModelAdd(BrModelAllocate("BENT", 0, 0));
    for (int flags : {2, 1}) {
        DisposeSmashables();
        Load("0\n&02\n" + std::to_string(flags) + "\nreplacemodel\n0\n" + kEmpty_smash_block + "BENT\n0\n" + kTrailing,
             1);
        br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        actor->identifier = BrResStrDup(actor, "&02a0004.ACT");
        actor->model = post;
        actors_.push_back(actor);
        tCollision_object body{};
        body.actor = actor;
        br_vector3 point = {}, up = {{0.0f, 1.0f, 0.0f}}, velocity = {{0.0f, 0.0f, 2.0f}};
        SmashNonCarOnContact(&body, &point, &up, &velocity);
        EXPECT_EQ(actor->model, flags == 2 ? bent : post) << flags;
    }
}

// SmashCarSmashables takes no force, and both parts reach level 1 even though its threshold is
// 500. The parts share one level array but have separate materials, so each lamp shows its own
// change.
TEST_F(SmashTriggerTest, ASmashedCarStepsEveryPartUpAndARepairBringsThemBack) {
    tCar_smashable parts[2] = {};
    tSmash_level levels[2] = {};
    levels[0].pixelmaps[0] = Map("CRACK0.PIX");
    levels[1].pixelmaps[0] = Map("CRACK1.PIX");
    levels[1].pixelmap_count = 1;
    levels[1].threshold = 500.0f;
    br_material* lamps[2] = {Material("LAMPL.MAT"), Material("LAMPR.MAT")};
    for (int i = 0; i < 2; i++) {
        parts[i].texture_change.levels = levels;
        parts[i].texture_change.level_count = 2;
        parts[i].texture_change.material = lamps[i];
        parts[i].texture_change.funk_index = -1;
    }
    tCrush_entry entry{};
    entry.smashable_count = 2;
    entry.smashables = parts;
    auto* data = new tCrush_data{};
    data->entry_count = 1;
    data->entries[0] = &entry;
    player_.crush_data = data;
    player_.car_model_actor = player_.car_master_actor;
    br_model* shape = Faces("CAR", 1, nullptr, false);
    player_.car_master_actor->type = BR_ACTOR_MODEL;
    player_.car_master_actor->model = shape;
    SmashCarSmashables(&player_);
    ProcessPendingSmashes(0);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(parts[i].texture_change.current_level, 1) << i;
        EXPECT_EQ(lamps[i]->colour_map, Map("CRACK1.PIX")) << i;
    }
    // Unlike the smash, the repair takes effect at once, with no queue to process.
    RestoreCarSmashTextures(&player_);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(parts[i].texture_change.current_level, 0) << i;
        EXPECT_EQ(lamps[i]->colour_map, Map("CRACK0.PIX")) << i;
    }
    // The car is a fixture member and outlives this block and the stack entry it points to, so it
    // must let go of them before the delete.
    player_.crush_data = nullptr;
    delete data;
}

}  // namespace

namespace {

TEST_F(SmashTriggerTest, FreedCarPartsLeaveNoQueuedAdvanceBehind) {
    Material("LAMPL.MAT");
    tCrush_entry entry{};
    ReadCarSmashables(Lines("1\nLAMPL.MAT\nCRACK0.PIX\n1\n1\n0\n" + kEmpty_smash_block + "1\nCRACK1.PIX\nNEXT\n"),
                      &entry, &gTrack_storage_space);
    // The reader must take exactly its own lines; one too many or too few and the next section of
    // the file would be misread.
    EXPECT_EQ(NextLine(), "NEXT");
    // Stops the test before the part is indexed if nothing was read.
    ASSERT_EQ(entry.smashable_count, 1);
    static_cast<tCar_smashable*>(entry.smashables)[0].texture_change.material = Material("LAMP.MAT");
    player_.car_model_actor = player_.car_master_actor;
    player_.car_master_actor->type = BR_ACTOR_MODEL;
    player_.car_master_actor->model = Faces("CAR", 1, nullptr, false);
    SmashCarPart(&player_, &entry, 0, 5.0f);
    EXPECT_EQ(gPending_smash_count, 1);
    // The queued advance refers to a part inside this entry, so freeing the parts has to drop it
    // from the queue as well.
    FreeCarSmashables(&entry);
    EXPECT_EQ(gPending_smash_count, 0);
    ProcessPendingSmashes(0);  // nothing left to reach the freed part
}

}  // namespace

namespace {

// A box of 100 each way takes in both scenery actors, so three faces are within reach. The one on
// OWN is left out because the body is that actor, which leaves the two on WALLS. The second hit
// finds both already pending and must not raise the count to 4.
TEST_F(SmashTriggerTest, AChainNeverTargetsTheBodysOwnActorNorAPendingTargetTwice) {
    Load(
        "0\nSIGN.MAT\nnochange\n1\n0\n0\n0\nnone\n0\n"
        "1\n5, 5\n*.MAT\nabsolute\n-100 -100 -100\n100 100 100\naway\n3\n"
        "0\n0\nnone\n0\n" +
            kTrailing + "0\nWALL.MAT\nremove\n1\n" + kEmpty_smash_block + kTrailing,
        2);
    tTrack_spec saved = gTrack_spec;
    br_actor* saved_accessories = gTrack_accessories_actor;
    gTrack_spec = tTrack_spec{};  // no grid: the accessories alone are met
    // Root of the accessories. Its children are not put in actors_, since freeing the root at the
    // end frees them too.
    br_actor* scenery = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    br_actor* walls = BrActorAdd(scenery, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
    walls->identifier = BrResStrDup(walls, "WALLS.ACT");
    walls->model = Faces("WALLS", 2, wall_, true);
    br_actor* own = BrActorAdd(scenery, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
    own->identifier = BrResStrDup(own, "OWN.ACT");
    own->model = Faces("OWN", 1, wall_, true);
    // A shift of 5 still lies well inside the box, so this face can only be left out for belonging
    // to the body.
    for (int v = 0; v < own->model->nvertices; v++) own->model->vertices[v].p.v[0] += 5.0f;  // a face of its own
    BrModelUpdate(own->model, BR_MODU_ALL);
    gTrack_accessories_actor = scenery;
    tCollision_object body{};
    body.actor = own;
    br_model* sign = Faces("SIGN", 1, sign_, false);
    tCollision_face face = Face(sign);
    br_vector3 point = {}, impact = {{0.0f, 0.0f, -1.0f}}, direction = {{0.0f, 0.0f, 1.0f}};
    for (int hit = 0; hit < 2; hit++) {
        gSmashable_specs[0].last_smash_time = 0;
        EXPECT_NE(DoSmashOnImpact(&body, &face, 5.0f, &point, &impact, &direction, 1, 0), -1.0f);
        int chains = 0;
        for (const tPending_effect& slot : gPending_effects) {
            // Slots with no body are free, and type 1 picks out the chains among the pending
            // effects.
            if (slot.body == nullptr || slot.type != 1) continue;
            chains++;
            EXPECT_EQ(slot.face.actor, walls);
            EXPECT_FLOAT_EQ(slot.force, 3.0f);
        }
        EXPECT_EQ(chains, 2) << "after hit " << hit;
    }
    // The slots hold faces of WALLS, so they are emptied before the scenery is freed.
    ResetPendingEffects();
    gTrack_accessories_actor = saved_accessories;
    gTrack_spec = saved;
    BrActorFree(scenery);
}

// At namespace scope so that the hook, which captures nothing, can count in it. The test sets it
// to zero to be independent of earlier runs.
int gIn_car_refreshes = 0;

// Three routes change a map: applying a level, setting a car's level and replaying a change. Each
// must refresh exactly once, and the first does so even with a null first argument.
TEST_F(SmashTriggerTest, EveryMapChangeRefreshesTheInCarView) {
    gRace_events.refresh_in_car_view = [] { gIn_car_refreshes++; };
    gIn_car_refreshes = 0;
    tSmash_level levels[2] = {};
    levels[0].pixelmaps[0] = Map("CRACK0.PIX");
    levels[0].pixelmap_count = 1;
    levels[1].pixelmaps[0] = Map("CRACK1.PIX");
    levels[1].pixelmap_count = 1;
    tTexture_change change{};
    change.levels = levels;
    change.level_count = 2;
    change.material = Material("LAMP.MAT");
    change.funk_index = -1;
    ApplySmashLevel(nullptr, &change, 1);
    EXPECT_EQ(gIn_car_refreshes, 1);
    SetCarTextureLevel(&player_, &change, 0);
    EXPECT_EQ(gIn_car_refreshes, 2);
    ReplaySmashMaterial(change.material, &player_, Map("CRACK0.PIX"), Map("CRACK1.PIX"), -1);
    EXPECT_EQ(gIn_car_refreshes, 3);
    EXPECT_EQ(change.material->colour_map, Map("CRACK0.PIX"));
}

// Taken at 100000 with a respawn time of 5000, the pick-up is still hidden 5999 ms later and back
// at 6000, so its return comes 1000 ms after the respawn time itself.
TEST_F(SmashTriggerTest, APickupTakenIsHeldHiddenAndShownAgainAfterItsRespawnTime) {
    PowerupTableForTest table;
    table.Entry(76, 0, 5, -1);
    uint8_t set[kMax_powerups] = {};
    set[76] = 1;
    gCurrent_pickup_set = set;
    tCar_spec* saved_self = gSelf_car_spec;
    gSelf_car_spec = &player_;
    // Saved in the order start, frame, lost; the restore at the end relies on the same indexes.
    const uint32_t saved_frame[3] = {gFrame_start_time, gFrame_time, gLost_time};
    gFrame_time = gLost_time = 0;
    const int saved_respawn = gPickup_respawn_ms, saved_tint = gTinted_poly_time_ms;
    gFrame_start_time = 100000;
    gPickup_respawn_ms = 5000;
    gTinted_poly_time_ms = 2000;
    std::memset(&gBuilt_in_smash_specs[kSmash_spec_pickup], 0, sizeof(tSmashable_spec));
    gBuilt_in_smash_specs[kSmash_spec_pickup].kind = 3;
    gBuilt_in_smash_specs[kSmash_spec_pickup].mode = 3;

    tCollision_face face = Face(Faces("PICK", 1, wall_, false));
    br_actor* pickup = face.actor;
    // The literal is split because a hex escape takes in every hex digit after it. Written in one
    // piece, the 7 and 6 would join the escape instead of naming power-up 76.
    pickup->identifier = BrResStrDup(pickup,
                                     "&\xa3"
                                     "76PICK");
    // The pick-up must start out visible, since a hidden one gives nothing.
    pickup->render_style = BR_RSTYLE_FACES;
    Hit(player_, &face, 1.0f);
    ProcessPendingSmashes(0);
    EXPECT_EQ(gHeld_slots[0], 76);
    EXPECT_EQ(pickup->render_style, BR_RSTYLE_NONE);
    // a hidden pick-up gives nothing more
    Hit(player_, &face, 1.0f);
    ProcessPendingSmashes(0);
    EXPECT_EQ(gPowerups[76].held_amount, 5000);
    struct tStep {
        uint32_t at;
        bool shown;
    };
    for (const tStep& step : {tStep{100000 + 5999, false}, tStep{100000 + 6000, true}}) {
        gFrame_start_time = step.at;
        ProcessPowerupObjects(40);
        EXPECT_EQ(pickup->render_style != BR_RSTYLE_NONE, step.shown) << step.at;
    }
    gFrame_start_time = saved_frame[0];
    gFrame_time = saved_frame[1];
    gLost_time = saved_frame[2];
    gPickup_respawn_ms = saved_respawn;
    gTinted_poly_time_ms = saved_tint;
    gSelf_car_spec = saved_self;
}

}  // namespace
