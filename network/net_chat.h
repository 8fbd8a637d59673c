// Chat typing in a network race and the taunt lines of ABUSE.TXT (beside
// the game: its first ten lines, each cut to 63 characters, for keypad 1
// to 9 and 0).
#ifndef NETWORK_NET_CHAT_H
#define NETWORK_NET_CHAT_H

enum { kNet_taunt_lines = 10 };

// The taunt lines, read when the network starts and freed when it stops.
void LoadTauntLines();
void FreeTauntLines();
// A taunt line (null: none) and the text being typed.
const char* NetTauntLine(int index);
const char* NetChatText();
// The chat line's height on a screen of that height (the typing box
// reaches one line above it and six below).
int NetChatLineY(int screen_height);
// Typing off and the text empty (tests and start-up).
void NetResetChat();

#endif
