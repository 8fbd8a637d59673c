// Values of the online add-on's tools that are ours to choose: the game's
// editions as setwright offers them, and the add-on's master server.
#ifndef ADDON_ADDON_SETTINGS_H
#define ADDON_ADDON_SETTINGS_H

struct tAddon_edition {
    const char* code;  // three letters, written as GAME_VERSION
    const char* name;  // shown with the code in the question
};

inline constexpr int kAddon_edition_count = 5;
inline constexpr tAddon_edition kAddon_editions[kAddon_edition_count] = {
    {"STD", "Standard Edition"}, {"GRN", "Grindfall Now"},    {"GLD", "Gold Edition"},
    {"BUD", "Budget Reissue"},   {"EUR", "European Edition"},
};
// How many editions the first of the two edition lines shows.
inline constexpr int kAddon_editions_first_line = 3;

// The master server every configuration file names.
inline constexpr const char* kAddon_master_server_address = "http://master.zrk.example.org/";

#endif
