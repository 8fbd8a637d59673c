// The network race's score table: a box per player with his name, his
// score as the game type shows it and his car's icon, in place order.
// Ordering the table decides every player's place (ranking): lower scores
// lead in types 3 and 6 (type 6 compares its caught marks as unsigned, so
// the free, at 0, lead and the last caught follow), higher in the others;
// a player out (a score of -1000000, or below 0 in any type but 1) sorts
// after the others by his place before; players not racing and empty
// slots come last.
#ifndef NETWORK_NET_SCORE_TABLE_H
#define NETWORK_NET_SCORE_TABLE_H

#include <cstddef>

#include "network/network.h"

struct br_pixelmap;

enum {
    kNet_table_box_width = 100,
    kNet_table_box_height = 38,
    kNet_table_box_x = 540,  // screen x of the boxes' left edge
    kNet_table_row_step = 40,
    kNet_table_icon_x = 610,
    kNet_table_name_width = 77,
    kNet_table_font = 18,
    kNet_table_own_font = 19,
};

struct tNet_place_entry {
    int player;  // -1: nobody
    int sort;
    int tie;
};

// The 12 entries in table order; each racing player's ranking becomes his
// position. Returns how many entries name a player.
int NetOrderScoreTable(tNet_place_entry entries[kNet_player_capacity]);
// A player's score as the table shows it (flash_on: the blink's phase).
void NetScoreText(char* out, size_t size, int type, const tNet_player* player, int flash_on);
// The name cut one character at a time until measure (the text's width
// in pixels) gives at most width.
void NetFitName(char* name, int width, int (*measure)(const char* text));
// Orders the table and, unless partial, draws it.
void DrawNetHeadup(int partial);
// The digits picture of the network head-up, kept while the network runs.
void LoadNetHeadupDigits();
void DisposeNetHeadupDigits();
extern br_pixelmap* gNet_headup_digits;

#endif
