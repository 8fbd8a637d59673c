// Placeholders for network functions not built yet.
#include "network/network.h"
#include "network/net_internal.h"

int NetCarMaterialRanges(tCar_material_range**, int) { return 0; }

void NetSortPlayersByPoints() {}
void NetSendGameEventToHost(int, int) {}

int gNet_watching_requests = 0;
int gNet_watching_request_id = -1;
void NetSendWatching(int player_id) {
    gNet_watching_requests++;
    gNet_watching_request_id = player_id;
}

int gNet_credit_multiplier = 0;
void RefreshNetHeadup() {}

void RestoreNetCarMaterials() {}

uint32_t gRace_hold_until = 0;
int NetGameStartMode() { return 0; }
int NetPlayerMarkedOut(tCar_spec*) { return 0; }

// Network menus: the race set-up they call.
void NetSetUpGrid() {}
void NetStartRace() {}
