// The tail: a chain of links ending in a heavy ball, dragged behind a car
// and let go to lie where it fell.
#include <cstring>

#include "cars/car.h"
#include "kit/actor.h"
#include "kit/model.h"
#include "kit/registry.h"
#include "physics/physics_interface.h"
#include "physics/prax.h"
#include "platform/actor_utilities.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/memory.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "platform/utility.h"
#include "platform/vectors.h"
#include "race/general_tables.h"
#include "replay/playback.h"
#include "replay/replay.h"
#include "sound/sound.h"
#include "world/powerups/powerup_objects.h"
#include "world/powerups/powerups.h"
#include "world/powerups/tail_internal.h"
#include "world/world.h"

using namespace vector_ops;

// Moves from never placed to attached in AttachTail, then between attached and lying free as the
// tail is dropped and taken again. Its address also serves as the owner of the link bodies.
int gTail_state = kTail_never_placed;
uint32_t gTail_drop_time = 0;

namespace {

// Power-up 95 is given to the car when the tail is attached, and its held slots are emptied on the
// drop; 94 is ended on the drop.
enum { kOwner_tail = 32, kTail_turn = 63700, kTail_powerup_held = 95, kTail_powerup_dragged = 94 };
// Fractions of a model's z length: a link of length 0.2 carries the next one at 0.198, and a ball
// of length 0.4 is held at -0.18 from its origin.
constexpr float kLink_reach = 0.99f;
constexpr float kBall_reach = 0.45f;
constexpr float kDefault_link_mass = 0.2f;
constexpr float kDefault_ball_mass = 2.0f;

// Bodies, actors and joints share one index: 0 is the root, which hangs on the car, and the last
// link in use is the ball. Bodies are linked to each other by address, so they must stay in place.
tCollision_object gTail_bodies[kMax_tail_links];
br_actor* gTail_actors[kMax_tail_links];
tPhysics_joint* gTail_joints[kMax_tail_links];
int gTail_links = 0;
// The root joint as BuildTail left it. AttachTail changes the joint to suit a car, so it starts
// from this copy each time.
tPhysics_joint gTail_root_joint_saved;
tPhysics_joint* gTail_root_joint = nullptr;
tCar_spec* gTail_car = nullptr;

// The result is above zero even for a null or flat model, so joint points derived from it do not
// fall together.
float LinkLength(const br_model* model) {
    float length = model != nullptr ? model->bounds.max.v[2] - model->bounds.min.v[2] : 0.0f;
    return length > 0.0f ? length : 0.1f;
}

void BoxBody(tCollision_object* body, br_actor* actor, br_model* model, float mass, int ball) {
    // A body keeps its shape from an earlier build only when it is of the
    // kind asked for (the ball's place moves with the link count).
    tCollision_shape* shape = body->shapes;
    const int32_t kind = ball ? kShape_sphere : kShape_box;
    // Say a tail of three links is rebuilt with two: index 1 was a box and is now the ball, so its
    // shape is freed and a sphere made.
    if (shape != nullptr && (shape->type != kind || shape->next != nullptr)) {
        PRAXFreeShapeList(shape);
        shape = nullptr;
    }
    if (shape == nullptr) {
        shape = ball ? PRAXNewSphereShape(kMem_collision_shape) : PRAXNewBoxShape(kMem_collision_shape);
    }
    br_bounds3 box = model != nullptr ? model->bounds : br_bounds3{{{-0.05f, -0.05f, 0.0f}}, {{0.05f, 0.05f, 0.1f}}};
    if (ball) {
        // The cast holds because the kind test above leaves nothing but a sphere here. The radius
        // comes from the x extent alone: x from -0.3 to 0.3 gives 0.3, and 0.09 squared.
        auto* sphere = reinterpret_cast<tCollision_shape_sphere*>(shape);
        float r = 0.5f * (box.max.v[0] - box.min.v[0]);
        sphere->radius = r > 0.0f ? r : 0.05f;
        sphere->radius_squared = sphere->radius * sphere->radius;
        sphere->centre = Scale(Add(box.min, box.max), 0.5f);
    }
    shape->box = box;
    PRAXPrepareShape(shape);
    *body = tCollision_object{};
    // The body has just been cleared, so the shape is hung back on it. Owner, joint and links to
    // other bodies are lost too, which is why BuildTail sets them after this call.
    body->shapes = shape;
    body->actor = actor;
    body->mass = mass;
    float dx = box.max.v[0] - box.min.v[0], dy = box.max.v[1] - box.min.v[1], dz = box.max.v[2] - box.min.v[2];
    // Inertia of a solid box about its centre, used for the ball as well. Mass 0.2 and sides of
    // 0.1 give 0.2 * 0.02 / 12, about 0.00033 on each axis.
    body->inertia =
        V3(mass * (dy * dy + dz * dz) / 12.0f, mass * (dx * dx + dz * dz) / 12.0f, mass * (dx * dx + dy * dy) / 12.0f);
    body->owner_kind = kOwner_tail;
    body->surface_level = kNo_surface_level;
    // Two behind the current stamp, so the two differ; the cast wraps, and a stamp of 1 gives
    // 65535.
    body->faces_stamp = (uint16_t)(gFace_cache_stamp - 2);
    PRAXCalcObjectBounds(body);
}

void LinksIntoWorld(int in) {
    for (int i = 0; i < gTail_links; i++) {
        br_actor* actor = gTail_actors[i];
        if (in) {
            // Testing the parent lets this run again on links already in the world without adding
            // them twice.
            if (actor->parent == nullptr && gNon_track_actor != nullptr) {
                BrActorAdd(gNon_track_actor, actor);
            }
            actor->render_style = BR_RSTYLE_DEFAULT;
        } else {
            if (actor->parent != nullptr) {
                BrActorRemove(actor);
            }
            actor->render_style = BR_RSTYLE_NONE;
        }
    }
}

// Each link behind the one before it, turned a little down.
void LayOutLinks(const br_matrix34& root) {
    br_matrix34 placement = root;
    for (int i = 0; i < gTail_links; i++) {
        tCollision_object* body = &gTail_bodies[i];
        if (i > 0) {
            br_matrix34 turn;
            // A br_angle counts 65536 to the full turn, so 63700 is about -10.1 degrees. The turns
            // add up along the chain: link 3 lies about 30 degrees from the root.
            BrMatrix34RotateX(&turn, (br_angle)kTail_turn);
            const tPhysics_joint* joint = gTail_joints[i];
            br_vector3 at;
            BrMatrix34ApplyP(&at, &joint->parent_point, &placement);
            br_matrix34 next = turn;
            BrMatrix34Post(&next, &placement);
            // The product with the previous placement gives the rotation; its position is replaced
            // by the joint point on the previous link.
            for (int a = 0; a < 3; a++) next.m[3][a] = at.v[a];
            placement = next;
        }
        // Actor and body get the same matrix so that picture and physics agree, and speeds from an
        // earlier use are wiped.
        body->actor->t.t.mat = placement;
        body->matrix = placement;
        body->velocity = V3(0.0f, 0.0f, 0.0f);
        body->angular_velocity = V3(0.0f, 0.0f, 0.0f);
    }
}

}  // namespace

// Actors, joints and fitting shapes from an earlier build are used again. Call it while the tail
// is neither attached nor lying free, since it resets the state without taking the root out of the
// physics.
void BuildTail(br_model* link, br_model* ball, int links) {
    // A count of 0 or less becomes 1, and the tail is then the ball alone.
    gTail_links = links < 1 ? 1 : links > kMax_tail_links ? kMax_tail_links : links;
    float link_mass = gTail_link_mass > 0.0f ? gTail_link_mass : kDefault_link_mass;
    float ball_mass = gTail_ball_mass > 0.0f ? gTail_ball_mass : kDefault_ball_mass;
    for (int i = 0; i < gTail_links; i++) {
        int is_ball = i == gTail_links - 1;
        br_model* model = is_ball ? ball : link;
        if (gTail_actors[i] == nullptr) {
            gTail_actors[i] = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
            gTail_actors[i]->t.type = BR_TRANSFORM_MATRIX34;
        }
        gTail_actors[i]->model = model;
        gTail_actors[i]->render_style = BR_RSTYLE_NONE;
        BoxBody(&gTail_bodies[i], gTail_actors[i], model, is_ball ? ball_mass : link_mass, is_ball);
        gTail_bodies[i].owner = &gTail_state;
        if (gTail_joints[i] == nullptr) {
            gTail_joints[i] = PRAXNewJoint(0, kMem_collision_shape);
        }
        tPhysics_joint* joint = gTail_joints[i];
        joint->type = kJoint_ball;
        joint->entry_count = 0;
        joint->body_point = V3(0.0f, 0.0f, 0.0f);
        if (i > 0) {
            // on the link before, 0.99 of its length along it
            br_model* before = link;
            joint->parent_point = V3(0.0f, 0.0f, kLink_reach * LinkLength(before));
            if (is_ball) {
                joint->body_point = V3(0.0f, 0.0f, -kBall_reach * LinkLength(ball));
            }
            // The root gets no joint on its body here; AttachTail sets it once the car is known.
            gTail_bodies[i].joint = joint;
            PRAXAddChild(&gTail_bodies[i - 1], &gTail_bodies[i]);
        }
    }
    gTail_root_joint = gTail_joints[0];
    gTail_root_joint_saved = *gTail_root_joint;
    gTail_state = kTail_never_placed;
    gTail_car = nullptr;
}

void LoadTail() {
    char folder[kPath_capacity];
    JoinPath(folder, gApplication_path, "TAIL");
    LoadDirEverything(&gGeneral_storage, folder, 1);
    br_model* link = BrModelFind("TAILLINK");
    br_model* ball = BrModelFind("TAILBALL");
    // BuildTail would accept a null model and use its small box, so a missing one has to be
    // stopped here.
    if (link == nullptr) {
        FatalError(117, "TAILLINK");
    }
    if (ball == nullptr) {
        FatalError(117, "TAILBALL");
    }
    BuildTail(link, ball, gTail_link_count);
}

int TailLinkCount() { return gTail_links; }
tCollision_object* TailBody(int n) { return n >= 0 && n < gTail_links ? &gTail_bodies[n] : nullptr; }
tCar_spec* TailCar() { return gTail_car; }

// Returns 0, or -1 with nothing changed when the tail is already on a car, was not built, or the
// car has no body.
int AttachTail(tCar_spec* car) {
    if (gTail_state == kTail_attached || gTail_links == 0 || car == nullptr || car->body == nullptr) {
        return -1;
    }
    tCollision_object* root = &gTail_bodies[0];
    // A dropped root is an active object of its own and must leave that list before it becomes the
    // car's child. The replay shows attached and lying free alike, so only a first placing is
    // recorded.
    if (gTail_state == kTail_lying_free) {
        PRAXRemoveActiveObject(root);
    } else {
        PipePowerupAttachment(kTail_attached);
    }
    *gTail_root_joint = gTail_root_joint_saved;
    const br_bounds3& b = car->body->bounds;
    // Set after the saved joint is copied back, which would overwrite it. A body 1.2 high reaching
    // z 2.0 gives the point (0, 0.6, 1.9).
    gTail_root_joint->parent_point = V3(0.0f, 0.5f * (b.max.v[1] - b.min.v[1]), 0.95f * b.max.v[2]);
    root->joint = gTail_root_joint;
    br_matrix34 placement = car->body->actor->t.t.mat;
    br_vector3 at;
    BrMatrix34ApplyP(&at, &gTail_root_joint->parent_point, &placement);
    for (int a = 0; a < 3; a++) placement.m[3][a] = at.v[a];
    LinksIntoWorld(1);
    LayOutLinks(placement);
    PRAXAddChild(car->body, root);
    gTail_car = car;
    // gTail_car is already set during this call, but gTail_state keeps its former value until the
    // end of the function.
    GivePowerup(car, kTail_powerup_held);
    br_vector3 still = V3(0.0f, 0.0f, 0.0f);
    StartSoundAtPoint(gEffects_outlet, 3901, &at, &still, 1, -1, 65536, 65536);
    gTail_state = kTail_attached;
    return 0;
}

void DropTail() {
    if (gTail_state != kTail_attached) {
        return;
    }
    EmptyHeldSlotsOf(kTail_powerup_held);
    if (tPowerup* dragged = PowerupOf(kTail_powerup_dragged); dragged != nullptr) {
        EndPowerup(dragged);
    }
    tCollision_object* root = &gTail_bodies[0];
    // Only the root is cut loose; the other links stay its children and go with it.
    PRAXUnlinkObject(root);
    root->joint = nullptr;
    // The tail starts off with the car's velocity, so it does not stop dead when released.
    br_vector3 velocity =
        gTail_car != nullptr && gTail_car->body != nullptr ? gTail_car->body->velocity : V3(0.0f, 0.0f, 0.0f);
    br_vector3 spin = V3(0.0f, 0.0f, 0.0f);
    PRAXAddMovingObject(root, &root->actor->t.t.mat, &velocity, &spin);
    br_vector3 at = V3(root->actor->t.t.mat.m[3][0], root->actor->t.t.mat.m[3][1], root->actor->t.t.mat.m[3][2]);
    StartSoundAtPoint(gEffects_outlet, 3902, &at, &velocity, 1, -1, 65536, 65536);
    PipePowerupAttachment(kTail_lying_free);
    gTail_car = nullptr;
    gTail_state = kTail_lying_free;
    gTail_drop_time = GameClockMs();
}

void DisposeTail() {
    // Before the first build gTail_root_joint is null, and the code below writes through it.
    if (gTail_links == 0) {
        return;
    }
    tCollision_object* root = &gTail_bodies[0];
    if (gTail_state == kTail_attached) {
        PRAXUnlinkObject(root);
    } else if (gTail_state == kTail_lying_free) {
        PRAXRemoveActiveObject(root);
    }
    // Nothing is freed: links, joints and shapes stay, so AttachTail can place the tail again
    // without a new build.
    LinksIntoWorld(0);
    *gTail_root_joint = gTail_root_joint_saved;
    root->joint = nullptr;
    gTail_car = nullptr;
    gTail_state = kTail_never_placed;
}

// Changes just the actors; gTail_state and the physics stay as they are, which lets the replay use
// it.
void ShowTail() {
    if (gTail_links > 0) LinksIntoWorld(1);
}

void HideTail() {
    if (gTail_links > 0) LinksIntoWorld(0);
}

// ---- the action replay: the tail's state (event 8, its id)

namespace {

// The value is written even when the event is too short, so callers must test the result before
// using it.
bool AttachmentOf(const uint8_t* event, uint32_t* value) {
    tPipe_reader r = ReplayEventReader(event);
    *value = r.U32();
    r.U16();
    return !r.bad;
}

void ShowAttachment(uint32_t value) {
    if (value == kTail_attached || value == kTail_lying_free) {
        ShowTail();
    } else {
        HideTail();
    }
}

}  // namespace

void ReplayPowerupAttachment(uint8_t** event) {
    uint32_t value;
    if (AttachmentOf(*event, &value)) ShowAttachment(value);
}

void UnreplayPowerupAttachment(uint8_t** event, uint8_t* earlier) {
    uint32_t value;
    if (!AttachmentOf(*event, &value)) {
        return;
    }
    // Going backwards, the state to show is that of the earlier event, or never placed without
    // one. Undoing a first attachment therefore hides the tail, while undoing a drop that followed
    // it leaves the tail shown.
    uint32_t before = kTail_never_placed;
    if (earlier != nullptr && !AttachmentOf(earlier, &before)) {
        return;
    }
    ShowAttachment(before);
}
