// The network game's services used elsewhere.
#ifndef NETWORK_NETWORK_H
#define NETWORK_NETWORK_H

extern int gNet_mode;  // 0 none, 1 searching, 2 host, 3 client

void NetService(int in_race);
void NetDisableProcessing();
void NetEnableProcessing();
// Shows interface text number full screen for 3000 ms (waiting when asked).
void NetFullScreenMessage(int text_number, int wait);

#endif
