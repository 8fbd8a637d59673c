// The placeholder menus' key press seen once and menu picture, until the
// front end is built.
#ifndef FRONTEND_PLACEHOLDER_SCREEN_H
#define FRONTEND_PLACEHOLDER_SCREEN_H

#include <cstdint>

enum { kPlaceholder_key_return = 51, kPlaceholder_key_escape = 63 };

// Tracks one key: a press counts once it has been seen up.
struct tPlaceholder_key {
    int key_code;
    int seen_up;
};
// Reads the keyboard: 1 when the key went down after having been up.
int PlaceholderKeyPressed(tPlaceholder_key* key);
// Draws a menu (a column of bars, the first lit) into the back screen and
// presents it.
void PlaceholderPresentMenu(int frame);

#endif
