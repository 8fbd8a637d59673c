// The network score table: the places and the boxes drawn over the race.
#include "network/net_score_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/car_icons.h"
#include "kit/diag.h"
#include "kit/pixelmap.h"
#include "network/net_game_types.h"
#include "platform/game_clock.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_fonts.h"
#include "platform/pixelmap_loading.h"
#include "platform/utility.h"
#include "race/race_state.h"

br_pixelmap* gNet_headup_digits = nullptr;
// No setting of the network game sets it: awards stay as they are.
int gNet_credit_multiplier = 0;

namespace {

// A score of plus or minus kOut_score marks a player who is out. kNot_racing_tie sorts unused rows
// last, as it exceeds the ranking + 1 given to players who are out.
enum { kOut_score = 1000000, kNot_racing_tie = 1000, kFlash_ms = 200, kBox_count = 4 };

br_pixelmap* gBoxes[kBox_count] = {};
uint32_t gFlash_stamp = 0;
int gFlash_on = 0;

int GameType() { return gNet_current_game != nullptr ? gNet_current_game->type : 0; }
// In these types the lower score is the better one, which decides on which side the filler score
// of an unused row lies.
bool LowerLeads(int type) { return type == 3 || type == 6; }

// NetFitName takes a plain function that is given only the text, so the font reaches RowFontWidth
// through this variable. DrawRow must set it before fitting the name.
int gRow_font = kNet_table_font;
int RowFontWidth(const char* text) { return GetTextWidthInFont(&gPixelmap_fonts[gRow_font], text); }

// Loads each box on first use and keeps it until DisposeNetHeadupDigits; a missing one is fatal.
void LoadBoxes() {
    for (int i = 0; i < kBox_count; i++) {
        if (gBoxes[i] != nullptr) continue;
        char name[16];
        std::snprintf(name, sizeof name, "NETBOX%d.PIX", i + 1);
        gBoxes[i] = LoadPixelmap(name);
        if (gBoxes[i] == nullptr) BrFatal(__FILE__, __LINE__, "Cannot find headup graphic %s", name);
    }
}

void DrawRow(int row, const tNet_player* player, bool own, int type, int flash) {
    if (gBack_screen == nullptr) return;
    LoadBoxes();
    int y = 1 + kNet_table_row_step * row;
    const br_pixelmap* box = gBoxes[own ? 1 : 0];
    // The box is copied only when its pixel type matches the screen's; otherwise the row appears
    // without it. The size is cut to the box's own, so the copy never reads past a smaller
    // picture.
    if (box->type == gBack_screen->type) {
        int w = std::min<int>(kNet_table_box_width, box->width), h = std::min<int>(kNet_table_box_height, box->height);
        BrPixelmapRectangleCopy(gBack_screen, kNet_table_box_x, y, box, 0, 0, w, h);
    }
    int font = own ? kNet_table_own_font : kNet_table_font;
    LoadFont(font);
    char name[kNet_player_name_capacity];
    std::snprintf(name, sizeof name, "%s", player->player_name);
    gRow_font = font;
    NetFitName(name, kNet_table_name_width, RowFontWidth);
    // In type 7 the special player's name is drawn only in the lit phase of the flash;
    // NetScoreText blanks the time in step with it.
    bool holder = type == 7 && player - gNet_players == gNet_special_player;
    if (!holder || flash) DrawTextInFont(kNet_table_box_x + 4, y + 4, &gPixelmap_fonts[font], name);
    char score[64];
    NetScoreText(score, sizeof score, type, player, flash);
    DrawTextInFont(kNet_table_box_x + 4, y + 20, &gPixelmap_fonts[font], score);
    if (player->car != nullptr) DrawCarIcon(CarIconRow(player->car), kNet_table_icon_x, y + 4);
}

}  // namespace

// Fills one entry per player slot, sorts them and writes the places back as rankings. Returns how
// many players are racing; the entries behind them have player -1.
int NetOrderScoreTable(tNet_place_entry entries[kNet_player_capacity]) {
    int type = GameType();
    int worse = LowerLeads(type) ? kOut_score + 1 : -(kOut_score + 1);
    int filled = 0;
    for (int i = 0; i < kNet_player_capacity; i++) {
        const tNet_player* p = &gNet_players[i];
        if (i >= gNet_player_count || p->player_status < eNet_player_racing) {
            entries[i] = {-1, worse, kNot_racing_tie};
            continue;
        }
        // Players who are out get their old ranking + 1, so even ranking 0 gives a tie of 1 and 0
        // stays free for those in play. A negative score also counts as out, except in type 1.
        bool out = p->score == kOut_score || p->score == -kOut_score || (p->score < 0 && type != 1);
        entries[i] = {i, p->score, out ? p->ranking + 1 : 0};
        filled++;
    }
    // Players in play come first, ordered by score and then by old ranking; those out follow in
    // their old order. Two unused rows both have tie 1000 and are settled by the second test, so
    // the last one never indexes gNet_players with -1.
    std::stable_sort(entries, entries + kNet_player_capacity,
                     [type](const tNet_place_entry& a, const tNet_place_entry& b) {
                         if ((a.tie == 0) != (b.tie == 0)) return a.tie == 0;
                         if (a.tie != 0) return a.tie < b.tie;
                         if (a.sort != b.sort) return NetScoreLeads(type, a.sort, b.sort) != 0;
                         return gNet_players[a.player].ranking < gNet_players[b.player].ranking;
                     });
    // Rankings are stored only after the sort, because the comparison reads the old ones.
    for (int position = 0; position < kNet_player_capacity; position++) {
        if (entries[position].player >= 0) gNet_players[entries[position].player].ranking = position;
    }
    return filled;
}

void NetScoreText(char* out, size_t size, int type, const tNet_player* p, int flash_on) {
    // The text starts empty, so each branch that writes nothing in the dark phase leaves a blank
    // to flash.
    out[0] = '\0';
    if (p->score == kOut_score || p->score == -kOut_score) {
        if (flash_on) std::snprintf(out, size, "%s", GetGameText(173));
        return;
    }
    switch (type) {
    case 0: std::snprintf(out, size, "%d%%", p->score); break;
    // The number left sits in the upper 16 bits: 196615 is 3 * 65536 + 7 and prints as "3 left".
    case 3: std::snprintf(out, size, "%d left", (int)((uint32_t)p->score >> 16)); break;
    case 4:
        if (p->score < 0) {
            if (flash_on) std::snprintf(out, size, "%s", GetGameText(93));
        } else {
            std::snprintf(out, size, "%s -%d-", GetGameText(92), p->score);
        }
        break;
    case 5: {
        int per_lap = gCheckpoint_count + 1;
        // Splits the score into laps and the next checkpoint, counted from 1. With 4 checkpoints
        // per_lap is 5, so a score of 12 prints as "2-3".
        std::snprintf(out, size, "%d-%d", p->score / per_lap, p->score % per_lap + 1);
        break;
    }
    case 6:
        if (!p->caught) {
            std::snprintf(out, size, "%s", GetGameText(192));
        } else if (flash_on) {
            std::snprintf(out, size, "%s", GetGameText(93));
        }
        break;
    case 7: {
        if (p - gNet_players == gNet_special_player && !flash_on) break;
        char time[16];
        FormatRaceTime(time, p->score, 0, 1, 0);
        std::snprintf(out, size, "%s", time);
        break;
    }
    default: std::snprintf(out, size, "%d", p->score); break;
    }
}

// Cuts characters off the end, in place, until the text fits. It stops at an empty name, so a
// width that nothing fits still ends the loop.
void NetFitName(char* name, int width, int (*measure)(const char* text)) {
    size_t length = std::strlen(name);
    while (length > 0 && measure(name) > width) name[--length] = '\0';
}

void DrawNetHeadup(int partial) {
    tNet_place_entry entries[kNet_player_capacity];
    // The order is worked out before the early return, so rankings stay current even when nothing
    // is drawn.
    NetOrderScoreTable(entries);
    if (partial || gNet_current_game == nullptr) return;
    // Asked once per drawing, so that all rows flash together.
    int flash = RaceTimeFlash(kFlash_ms, &gFlash_stamp, &gFlash_on);
    int type = GameType();
    for (int row = 0; row < kNet_player_capacity; row++) {
        int index = entries[row].player;
        if (index < 0) continue;
        DrawRow(row, &gNet_players[index], index == gThis_net_player_index, type, flash);
    }
}

void RefreshNetHeadup() { DrawNetHeadup(0); }

void LoadNetHeadupDigits() {
    if (gNet_headup_digits == nullptr) gNet_headup_digits = LoadPixelmap("HDIGITS.PIX");
}

// Frees the digits and the boxes and sets the pointers to null, so a second call does nothing and
// the next use loads them again.
void DisposeNetHeadupDigits() {
    if (gNet_headup_digits != nullptr) BrPixelmapFree(gNet_headup_digits);
    gNet_headup_digits = nullptr;
    for (br_pixelmap*& box : gBoxes) {
        if (box != nullptr) BrPixelmapFree(box);
        box = nullptr;
    }
}
