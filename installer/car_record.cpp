// Reading one opponent record.
#include "installer/car_record.h"

#include <cstring>

namespace {

// Parses one opponent record from a text held in memory. Each line is cut down to its value, and
// the count of values that are not empty decides which field the next one fills, so a missing or
// extra line would shift all that follow. Alongside, the trimmed lines, comments included, are
// gathered for writing the record back. The reader's position and line number carry over from call
// to call, so records are read one after another with the same reader.
const int kRecord_lines = 11;

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

bool tText_reader::ReadLine(std::string* line) {
    if (position >= text.size()) {
        return false;
    }
    size_t end = text.find('\n', position);
    if (end == std::string::npos) {
        end = text.size();
    }
    line->clear();
    for (size_t k = position; k < end; k++) {
        if (text[k] != '\r') {
            line->push_back(text[k]);
        }
    }
    // Steps past the LF. A last line without one leaves position at the end of the text, and the
    // next call returns false.
    position = end < text.size() ? end + 1 : end;
    line_number++;
    return true;
}

std::string LineValue(const std::string& line) { return Trimmed(line.substr(0, line.find("//"))); }

bool IsGameDataLineStart(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80) {
        return true;
    }
    // strchr also finds the terminating NUL, so a zero byte has to be ruled out first.
    return c != 0 && std::strchr("*-+.!&('\"", c) != nullptr;
}

bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name.find("..") != std::string::npos) {
        return false;
    }
    // Unsigned, or else bytes from 0x80 up could compare as negative and fall under 0x20.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '\\' || c == '/' || c == ':') {
            return false;
        }
    }
    return true;
}

tRecord_result ReadCarRecord(tText_reader* file, CCarRecord* record, std::string* error) {
    static const char* const kParts[kRecord_lines] = {
        "Driver: ", nullptr, "Car: ", "Strength: ", "Cost: ",       "Network Availability: ",
        nullptr,    "",      "",      "",           "Description: "};
    *record = CCarRecord();
    int meaningful = 0;
    std::string line;
    while (meaningful < kRecord_lines) {
        if (!file->ReadLine(&line)) {
            return kRecord_short;
        }
        std::string trimmed = Trimmed(line);
        std::string value = LineValue(line);
        if (!trimmed.empty() && trimmed.compare(0, 10, "// Opponen") != 0) {
            record->record_text += trimmed + "\r\n";
        }
        // Blank and comment-only lines fill no slot, so they may stand between any two values.
        if (value.empty()) {
            continue;
        }
        std::string where = file->name + " line " + std::to_string(file->line_number);
        if (!IsGameDataLineStart((unsigned char)value[0])) {
            *error = where + ": \"" + value + "\" is a line the game skips; the record would be read out of step";
            return kRecord_refused;
        }
        if (kParts[meaningful] != nullptr) {
            record->description += kParts[meaningful] + value + "\r\n";
        }
        if (meaningful == 2) {
            record->car_name = value;
        } else if (meaningful == 6) {
            if (!IsPlainFileName(value)) {
                *error = where + ": the car file \"" + value + "\" is not a plain file name";
                return kRecord_refused;
            }
            // Cuts four characters, a dot and three letters: "EAGLE.TXT" gives "EAGLE". A value of
            // four characters or fewer gives an empty base.
            record->car_file_base = value.size() > 4 ? value.substr(0, value.size() - 4) : "";
        }
        meaningful++;
    }
    // Comments after the record stay with it; the next meaningful line
    // starts the next record.
    for (;;) {
        size_t noted = file->position;
        int noted_line = file->line_number;
        if (!file->ReadLine(&line)) {
            break;
        }
        if (!LineValue(line).empty()) {
            // Puts the line back, its number included, so that the next call reads it again and
            // its messages name the right line.
            file->position = noted;
            file->line_number = noted_line;
            break;
        }
        std::string trimmed = Trimmed(line);
        if (!trimmed.empty() && trimmed.compare(0, 10, "// Opponen") != 0) {
            record->record_text += trimmed + "\r\n";
        }
    }
    return kRecord_read;
}
