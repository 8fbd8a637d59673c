// Head-up messages over the race view.
#ifndef GAME_HEADUP_H
#define GAME_HEADUP_H

// Shows text in a slot of the layout kind for duration ms (0 stays) in
// head-up font -font; the slot, or -1 when none is free.
int ShowHeadupMessage(int kind, int flash_rate, int duration, int font, const char* text);
// Each ignores a negative slot.
void SetHeadupSlotText(int slot, const char* text);
void SetHeadupSlotFont(int slot, int font);
// Puts the slot's text left-justified at x, y.
void SetHeadupSlotCoords(int slot, int x, int y);

#endif
