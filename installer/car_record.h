// Opponent records as the car installer reads them from the game's opponent
// file and from car packages, and the text reader they are read with.
#ifndef INSTALLER_CAR_RECORD_H
#define INSTALLER_CAR_RECORD_H

#include <cstddef>
#include <string>

// One opponent record.
struct CCarRecord {
    int image_index = -1;       // the car's picture, -1 for none
    std::string car_name;       // shown in the lists; names the package written on uninstalling
    std::string car_file_base;  // the car file without its extension; set only when read from a file
    std::string description;    // shown in the dialog, each part followed by CR LF
    std::string record_text;    // the record's lines as they are written back, each followed by CR LF
};

// A text file read line by line; lines end with LF, a CR is no part of a line.
struct tText_reader {
    std::string name;  // for messages
    std::string text;
    size_t position = 0;
    int line_number = 0;  // of the last line read

    // The next line, false at the end of the text.
    bool ReadLine(std::string* line);
    bool AtEnd() const { return position >= text.size(); }
};

// A line's value: the text before "//", without blanks and tabs at both ends.
std::string LineValue(const std::string& line);
// Whether the game's text reader reads a line beginning with c (it skips any
// other line).
bool IsGameDataLineStart(unsigned char c);
// A name that can only name a file in its folder: no separator, drive, "..",
// control character, nor an empty name.
bool IsPlainFileName(const std::string& name);

enum tRecord_result {
    kRecord_read,
    kRecord_short,    // the text ended before eleven meaningful lines
    kRecord_refused,  // a record the game would read out of step; why in error
};

// Reads the record at the reader's position into record; after a record the
// reader stands at the next meaningful line.
tRecord_result ReadCarRecord(tText_reader* file, CCarRecord* record, std::string* error);

#endif
