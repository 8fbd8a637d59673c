// Placeholders for network functions not built yet.
#include "network/network.h"
