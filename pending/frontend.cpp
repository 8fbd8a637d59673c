// Placeholders for front-end functions not built yet.
#include "frontend/frontend.h"
