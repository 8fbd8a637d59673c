// Placeholders for network functions not built yet.
#include "network/network.h"
#include "network/net_internal.h"

int gNet_watching_requests = 0;
int gNet_watching_request_id = -1;
void NetSendWatching(int player_id) {
    gNet_watching_requests++;
    gNet_watching_request_id = player_id;
}
