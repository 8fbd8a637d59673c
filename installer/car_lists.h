// The car installer's two lists: the cars of the game's opponent file and
// the cars of the packages beside it, with the commands that move them and
// the writers of the opponent file and the packages. No user interface.
#ifndef INSTALLER_CAR_LISTS_H
#define INSTALLER_CAR_LISTS_H

#include <functional>
#include <string>
#include <vector>

#include "installer/car_record.h"

enum {
    kMax_listed_cars = 2000,
    kMax_game_opponents = 1000,  // the most the game's opponent reader takes
};

extern const char* const kOpponent_file;  // "data\opponent.txt"
extern const char* const kOpponent_backup;

// Looks up a record's picture by its car file base (-1: none).
typedef std::function<int(const std::string& car_file_base)> tImage_lookup;

class CCarLists {
  public:
    std::vector<CCarRecord> installed;
    std::vector<CCarRecord> available;
    // What stands above the count in the opponent file (its '@' line and
    // comments), each line followed by CR LF.
    std::string header;

    // Reads the installed list from the opponent file's text. False with a
    // message naming the file and line when a record is broken before "END"
    // or would be read out of step by the game.
    bool ReadInstalled(tText_reader* file, const tImage_lookup& image, std::string* error);
    // Adds the record of one package's text to the available list; false
    // with a message naming it when it is skipped.
    bool AddPackage(tText_reader* file, const tImage_lookup& image, std::string* error);
    // Reads both lists in the current folder: every *.rkc, then the opponent
    // file. Skipped packages are noted; false when the opponent file cannot
    // be read.
    bool LoadCarLists(const tImage_lookup& image, std::vector<std::string>* notes, std::string* error);

    // Appends a copy of an available record to the installed list; its new
    // index, or -1 when there is none or the list is full.
    int InstallCar(int available_index);
    // Removes an installed record. When no available record bears its car
    // name it goes back to the available list and its package is written
    // first; *added is its new available index (-1 when none was added).
    // False with a message when the package cannot be written (nothing then
    // changes).
    bool UninstallCar(int installed_index, int* added, std::string* error);
    // Swaps an installed record with the one before (up) or after it; its
    // index afterwards.
    int MoveInstalledCar(int index, bool up);

    // The opponent file's bytes for the installed list.
    std::string OpponentFileText() const;
    // Replaces the opponent file with OpponentFileText(). Refused without a
    // backup or with more cars than the game reads; false with a message.
    bool WriteOpponentFile(std::string* error) const;
};

// The text of a file named the game's way (any case, either separator);
// false when it is missing or not a regular file.
bool ReadGameFile(const std::string& path, std::string* text);

#endif
