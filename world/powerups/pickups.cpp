// The track's power-up pick-ups: raised a little, turned as they are drawn,
// and, for the made pick-ups, cycling through the three pick-up models.
#include <cstdio>
#include <cstring>

#include "kit/actor.h"
#include "kit/datafile.h"
#include "kit/material.h"
#include "kit/model.h"
#include "kit/registry.h"
#include "kit/render.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/packed_file.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "platform/utility.h"
#include "replay/playback.h"
#include "replay/replay_handles.h"
#include "world/powerups/pickup_internal.h"
#include "world/powerups/powerup_objects.h"

namespace {

// Keeps a table of known pick-up actors and animates them from inside the renderer. Set-up raises
// an actor, records it and hooks DrawPickup into its model; drawing that model then runs
// SpinPickup, which finds the record by actor pointer and turns the actor by the game clock.
// Placed and made pick-ups share this path, but made ones also take their model from a table that
// LoadPickupModels must fill first. The tables are file-wide and last until the Forget functions
// reset them. The replay handlers at the end only switch an actor's render style.
enum { kMax_pickups = 100, kModel_period_ms = 256, kMade_turn = 2184, kTint_records = 100 };
constexpr float kRaise = 0.1f;

struct tPickup {
    br_actor* actor;
    // Game clock in milliseconds; SpinPickup measures the next turn from it.
    uint32_t last_render;
    int made;  // cycles the pick-up models
};
tPickup gPickups[kMax_pickups];
int gPickup_count = 0;

// A slot may stay null when its model was found nowhere, so users of the table test it.
br_model* gPickup_models[kPickup_model_count];
const char* const kPickup_model_names[kPickup_model_count] = {"PowArm", "PowPow", "PowOff"};
const char* const kPickup_actor_files[kPickup_model_count] = {"&68powerup1.ACT", "&70powerup1.ACT", "&69powerup1.ACT"};
const int kPickup_list_entries[kPickup_model_count] = {67, 68, 69};

// The render records of tinted pick-up materials: words 133, 1, 190, the
// tint, 0, 0.
int32_t gTint_records[kTint_records][6];
int gTint_record_count = 0;

// Linear search by actor pointer; null means the actor is no known pick-up.
tPickup* PickupOf(const br_actor* actor) {
    for (int i = 0; i < gPickup_count; i++) {
        if (gPickups[i].actor == actor) {
            return &gPickups[i];
        }
    }
    return nullptr;
}

// An actor already known reuses its slot, so adding it twice takes no extra room. The record is
// rewritten either way, which clears made. Returns null once 100 others are held.
tPickup* AddPickup(br_actor* actor) {
    tPickup* pickup = PickupOf(actor);
    if (pickup == nullptr && gPickup_count < kMax_pickups) {
        pickup = &gPickups[gPickup_count++];
    }
    if (pickup != nullptr) {
        *pickup = tPickup{actor, GameClockMs(), 0};
    }
    return pickup;
}

void Turn(br_actor* actor, br_angle angle) {
    if (actor->t.type != BR_TRANSFORM_MATRIX34) {
        return;
    }
    br_matrix34 turn;
    BrMatrix34RotateY(&turn, angle);
    br_matrix34* m = &actor->t.t.mat;
    // The place is saved and put back after the multiplication, because a rotation applied
    // afterwards would otherwise swing the pick-up around the world origin instead of turning it
    // on the spot.
    br_vector3 place = {{m->m[3][0], m->m[3][1], m->m[3][2]}};
    m->m[3][0] = m->m[3][1] = m->m[3][2] = 0.0f;
    BrMatrix34Post(m, &turn);
    for (int a = 0; a < 3; a++) {
        m->m[3][a] = place.v[a];
    }
}

void DrawPickup(br_actor* actor, br_model* model, br_material* material, br_render_context* context, br_uint8 style,
                int on_screen) {
    // Must run before the model is chosen below, since spinning a made pick-up may swap
    // actor->model.
    SpinPickup(actor, GameClockMs());
    BrModelDrawDefault(actor, actor->model != nullptr ? actor->model : model, material, context, style, on_screen);
}

void Hook(br_model* model) {
    if (model != nullptr) {
        model->custom = DrawPickup;
        model->flags |= BR_MODF_CUSTOM;
    }
}

// Adds to the present height, so a second call on the same actor lifts it again.
void Raise(br_actor* actor) {
    if (actor->t.type == BR_TRANSFORM_MATRIX34) {
        actor->t.t.mat.m[3][1] += kRaise;
    }
}

void Tint(br_material* material, int tint) {
    if (material == nullptr || gTint_record_count >= kTint_records) {
        return;
    }
    // The material keeps a pointer to this record, so it lives in a static table and not on the
    // stack. A tint of 7 is stored as 7 * 65536 = 458752.
    int32_t* record = gTint_records[gTint_record_count++];
    const int32_t words[6] = {133, 1, 190, tint * 65536, 0, 0};
    std::memcpy(record, words, sizeof words);
    material->user = record;
}

// The actor file named on line n of the pick-up list, or "" when the list
// has no such line.
bool ListedActor(tFile_handle list, int n, char* name, size_t size) {
    char line[kText_line_capacity];
    // Skips n lines, so n counts from zero: entry 67 is the 68th line that GetNextTextLine yields.
    for (int i = 0; i < n; i++) {
        if (GetNextTextLine(list, line) == nullptr) {
            return false;
        }
    }
    if (GetNextTextLine(list, line) == nullptr) {
        return false;
    }
    // Cuts the line at the first blank, tab, comma or slash, so "A.ACT, 5" gives "A.ACT". A line
    // that starts with one of these gives an empty name and the result false.
    line[std::strcspn(line, " \t,/")] = '\0';
    std::snprintf(name, size, "%s", line);
    return name[0] != '\0';
}

// The model of an actor file's actor (or of its first child with one);
// the actor itself is not kept (its models are the registry's).
br_model* ModelOfActor(br_actor* actor) {
    if (actor == nullptr) {
        return nullptr;
    }
    br_model* model = actor->model;
    // Looks at direct children only and stops at the first that has a model.
    for (br_actor* child = actor->children; model == nullptr && child != nullptr; child = child->next) {
        model = child->model;
    }
    BrActorFree(actor);
    return model;
}

br_model* ModelOfActorFile(const char* name) { return ModelOfActor(LoadActor(name)); }

// An actor file of the ACTORS folder that may be missing.
br_model* ModelOfOptionalActorFile(const char* name) {
    char folder[kPath_capacity], path[kPath_capacity];
    JoinPath(folder, gApplication_path, "ACTORS");
    JoinPath(path, folder, name);
    // The flag is global, so the former value is put back right after the load; left at 1, it
    // would let later opens fail too.
    int allowed = gAllow_open_to_fail;
    gAllow_open_to_fail = 1;
    br_actor* actor = BrActorLoad(path);
    gAllow_open_to_fail = allowed;
    return ModelOfActor(actor);
}

}  // namespace

void InitPowerupPickupActor(br_actor* actor, int tint) {
    if (actor == nullptr) {
        return;
    }
    Raise(actor);
    AddPickup(actor);
    Hook(actor->model);
    // A tint outside 1 to 254 leaves the materials alone.
    if (tint >= 1 && tint <= 254 && actor->model != nullptr) {
        if (actor->material != nullptr) {
            Tint(actor->material, tint);
        } else {
            for (int f = 0; f < actor->model->nfaces; f++) {
                br_material* material = actor->model->faces[f].material;
                // Faces often share a material; the test on user gives it one record however many
                // faces use it.
                if (material != nullptr && material->user == nullptr) {
                    Tint(material, tint);
                }
            }
        }
    }
}

void CreatePowerupPickup(br_actor* actor) {
    if (actor == nullptr) {
        return;
    }
    LoadPickupModels();
    Raise(actor);
    tPickup* pickup = AddPickup(actor);
    if (pickup != nullptr) {
        // Set after AddPickup, which clears it.
        pickup->made = 1;
    }
    if (gPickup_models[0] != nullptr) {
        actor->model = gPickup_models[0];
    }
    for (br_model* model : gPickup_models) {
        Hook(model);
    }
    // Covers an actor that kept its own model because slot 0 is empty.
    Hook(actor->model);
}

void LoadPickupModels() {
    // looked up afresh: the registry may have changed since the last track
    bool missing = false;
    for (int i = 0; i < kPickup_model_count; i++) {
        gPickup_models[i] = BrModelFind(kPickup_model_names[i]);
        if (gPickup_models[i] == nullptr) {
            gPickup_models[i] = ModelOfOptionalActorFile(kPickup_actor_files[i]);
        }
        missing = missing || gPickup_models[i] == nullptr;
    }
    if (!missing) {
        return;
    }
    char path[kPath_capacity];
    JoinPath(path, gApplication_path, "POWRSHIT.TXT");
    tFile_handle list = WRfopen(path, "rt");
    if (list == 0) {
        FatalError(117, "POWRSHIT.TXT");
    }
    for (int i = 0; i < kPickup_model_count; i++) {
        if (gPickup_models[i] != nullptr) {
            continue;
        }
        // Entry numbers count from the top of the list, and the search for the former model has
        // moved the read position.
        PackedFile_Rewind(list);
        char name[kText_line_capacity];
        if (ListedActor(list, kPickup_list_entries[i], name, sizeof name)) {
            gPickup_models[i] = ModelOfActorFile(name);
        }
    }
    PackedFile_Close(list);
}

void SpinPickup(br_actor* actor, uint32_t now) {
    tPickup* pickup = PickupOf(actor);
    if (pickup == nullptr) {
        return;
    }
    // Unsigned subtraction stays right when the clock wraps past 32 bits.
    uint32_t since = now - pickup->last_render;
    pickup->last_render = now;
    if (pickup->made) {
        Turn(actor, (br_angle)kMade_turn);
        // At 512 ms the index is 2; at 768 ms it is 3 % 3 = 0, the first model again.
        br_model* shown = gPickup_models[(now / kModel_period_ms) % kPickup_model_count];
        if (shown != nullptr) {
            actor->model = shown;
        }
    } else if (since < 0x80000000u) {
        // 182 units are about one degree, so 160 ms give 10 * 182 = 1820 units, some ten degrees.
        Turn(actor, (br_angle)(since / 16 * 182));
    }
}

br_model* PickupModel(int n) { return n >= 0 && n < kPickup_model_count ? gPickup_models[n] : nullptr; }

void ForgetPickups() {
    gPickup_count = 0;
    gTint_record_count = 0;
}

// Drops the pointers without freeing the models, which belong to the registry.
void ForgetPickupModels() {
    for (br_model*& model : gPickup_models) {
        model = nullptr;
    }
}

// ---- the action replay: a pick-up shown again (event 65)

namespace {

br_actor* ShownPickup(const uint8_t* event) {
    tPipe_reader r = ReplayEventReader(event);
    uint32_t handle = r.U32();
    // The second word is read and dropped, so an event too short to hold it also sets r.bad and
    // gives null.
    r.U32();
    if (r.bad) {
        return nullptr;
    }
    return static_cast<br_actor*>(ReplayObjectOf(handle));
}

}  // namespace

void ReplayPowerupObjectShown(uint8_t** event) {
    if (br_actor* actor = ShownPickup(*event)) {
        actor->render_style = BR_RSTYLE_FACES;
    }
}

void UnreplayPowerupObjectShown(uint8_t** event, uint8_t*) {
    if (br_actor* actor = ShownPickup(*event)) {
        actor->render_style = BR_RSTYLE_NONE;
    }
}
