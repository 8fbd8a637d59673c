// Placeholders for network functions not built yet.
#include "network/network.h"

int gNet_mode = 0;

void NetService(int) {}
void NetDisableProcessing() {}
void NetEnableProcessing() {}
void NetFullScreenMessage(int, int) {}
