// The per-race state of a network game; cars hidden out of the world
// (1000 units off in each axis) and shown again.
#include "ai/ai.h"
#include "cars/car.h"
#include "kit/actor.h"
#include "network/net_car_state.h"
#include "network/net_game_types.h"
#include "network/net_internal.h"
#include "network/net_race_setup.h"
#include "physics/prax.h"

void NetInitRaceState() {
    int type = gNet_current_game != nullptr ? gNet_current_game->type : 0;
    int credits = gNet_current_game != nullptr ? gNet_current_game->starting_credits : 0;
    for (int i = 0; i < gNet_player_count; i++) {
        tNet_player* p = &gNet_players[i];
        p->score = type == 0 ? 100 : type == 3 ? 65535 : 0;
        p->credits = credits;
        p->knocked_out = 0;
        p->respawn_time = 0;
        p->watched_id = 0;
        p->caught = 0;
    }
    gNet_special_player = -1;
    gNet_score_totals_changed = 0;
    NetForgetCarStates();
    NetResetGameTypes();
    NetAnnounceGameType();
    NetClearRaceStart();
    gNet_own_respawn_hold = 0;
}

// The totals of the race came (sent by the host when it declared the race's
// winner, or received from it).
int NetRaceTotalsReceived() { return gNet_score_totals_changed; }

namespace {

constexpr float kHidden_offset = 1000.0f;
constexpr float kHidden_x = 500.0f;

// The car's placement moved by offset in each axis, its body and
// position with it.
void ShiftCar(tCar_spec* car, float offset) {
    br_matrix34* m = &car->car_master_actor->t.t.mat;
    for (int a = 0; a < 3; a++) m->m[3][a] += offset;
    if (car->body != nullptr) {
        for (int a = 0; a < 3; a++) car->body->matrix.m[3][a] = m->m[3][a];
    }
    for (int a = 0; a < 3; a++) car->pos.v[a] += offset;
}

}  // namespace

void NetHideCar(tCar_spec* car) {
    if (car == nullptr || car->car_master_actor == nullptr) return;
    if (!car->hidden) RequestOpponentPhysicsUpdate();
    car->hidden = 1;
    if (car->car_master_actor->t.t.mat.m[3][0] < kHidden_x) ShiftCar(car, kHidden_offset);
}

void NetShowCar(tCar_spec* car) {
    if (car == nullptr || car->car_master_actor == nullptr) return;
    if (car->hidden) RequestOpponentPhysicsUpdate();
    car->hidden = 0;
    if (car->car_master_actor->t.t.mat.m[3][0] > kHidden_x) ShiftCar(car, -kHidden_offset);
}
