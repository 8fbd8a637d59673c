// The front end's services used elsewhere.
#ifndef FRONTEND_FRONTEND_H
#define FRONTEND_FRONTEND_H

// Reads NETDEFLT.TXT into the current network settings block and the
// blocks of the eight network game types (no file: nothing happens).
void LoadNetworkDefaults();

void DisableKeyRepeat();

#endif
