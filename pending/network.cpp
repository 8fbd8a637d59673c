// Placeholders for network functions not built yet.
#include "network/network.h"

void NetService(int) {}
int NetInitialise() { return 0; }
void NetDisableProcessing() {}
void NetEnableProcessing() {}
void NetFullScreenMessage(int, int) {}
int NetCarMaterialRanges(tCar_material_range**, int) { return 0; }

tNet_game_details* gNet_current_game = nullptr;
tNet_player gNet_players[kNet_player_capacity];
int gNet_player_count = 0;
int gNet_special_player = -1;
int gThis_net_player_index = 0;
int gNet_game_over = 0;
int gNet_cars_loaded = 0;

void NetLeaveGame(tNet_game_details*) {}
void NetShutdown() {}
void NetSendRaceOver(tNet_game_details*, int) {}
void NetInitRaceState() {}
void NetSetMyStatus(int) {}
int NetRaceTotalsReceived() { return 0; }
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

tNet_player* NetPlayerFromCar(tCar_spec*) { return nullptr; }
void NetSendCarWasted(int, int) {}
tCar_spec* NetCarFromPlayerID(int) { return nullptr; }
void NetSendOilSpill(tCar_spec*, float, float, float) {}
void NetPassSpecialRoleOnContact(tNet_player*) {}
void NetPackOrientation(uint16_t[4], const br_matrix34*) {}
void NetUnpackOrientation(br_matrix34*, const uint16_t[4]) {}

void NetReceiveMessages() {}
void NetSendGameStatus() {}
void NetFlushBatches() {}
void RestoreNetCarMaterials() {}
void DrawNetScoreList(int) {}

uint32_t gRace_hold_until = 0;
int NetGameStartMode() { return 0; }
void NetHideCar(tCar_spec*) {}
void NetShowCar(tCar_spec*) {}
int NetPlayerMarkedOut(tCar_spec*) { return 0; }

// smashable scenery
uint8_t* NetBuildGuaranteedMessage(int, int) { return nullptr; }
void NetGuaranteeToEverybody(tNet_game_details*, uint8_t*) {}
void NetQueueMessageToPlayer(const uint8_t*, int, int) {}
uint32_t NetGetStamp() { return 0; }
