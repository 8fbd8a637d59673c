// The opponent list.
#include "race/opponent_list.h"

tOpponent* gOpponents = nullptr;
int gNumber_of_opponents = 0;
