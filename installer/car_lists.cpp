// The installed and available car lists and the files written from them.
#include "installer/car_lists.h"

#include "host/host.h"
#include "host/host_files.h"
#include "installer/data_folder.h"

// Reads the opponent file and the car packages into two lists of records, changes those lists in
// memory, and writes them back as text the game can load. A load fills the available list from the
// packages first, then the installed list and its header from the opponent file. Installing,
// uninstalling and moving work on list indexes, and uninstalling may also write a package at once.
// The opponent file itself changes only in the final write, which rebuilds it from the header and
// the stored text of the installed records.
const char* const kOpponent_file = "data\\opponent.txt";
// The lists only test for this file before writing the opponent file; they never create it.
const char* const kOpponent_backup = "data\\opponent.old";

namespace {

// 256 MiB, the size limit handed to the host when a whole file is read.
const size_t kMax_file_size = 256u << 20;

// The package of a car: its name and ".RKC".
std::string PackageName(const std::string& car_name) { return car_name + ".RKC"; }

}  // namespace

bool ReadGameFile(const std::string& path, std::string* text) {
    char resolved[4096];
    return HostResolvePath(path.c_str(), resolved, sizeof(resolved)) &&
           HostReadWholeFile(resolved, text, kMax_file_size);
}

// Fills installed in file order up to the "END" line. On failure the records read before the bad
// one stay in the list, so the caller must go by the result and not by the list's size.
bool CCarLists::ReadInstalled(tText_reader* file, const tImage_lookup& image, std::string* error) {
    installed.clear();
    header.clear();
    std::string line;
    // The count is the first line the game reads: its '@' line and the
    // comments above are kept to be written again.
    for (;;) {
        if (!file->ReadLine(&line)) {
            *error = file->name + ": no opponent count";
            return false;
        }
        // The first value that starts like game data is the count. It ends the header but is not
        // stored or compared: the written count comes from the size of the list.
        std::string value = LineValue(line);
        if (!value.empty() && IsGameDataLineStart((unsigned char)value[0])) {
            break;
        }
        size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos) {
            // Trimmed and ended with CR LF, so "  // note  " becomes "// note\r\n". Blank lines
            // are dropped.
            header += line.substr(first, line.find_last_not_of(" \t") - first + 1) + "\r\n";
        }
    }
    for (;;) {
        // The record ahead starts at the next meaningful line.
        size_t noted = file->position;
        int noted_line = file->line_number;
        std::string value;
        // value can only be empty after this loop when the text has run out; the message for a
        // short record below relies on that.
        while (file->ReadLine(&line) && (value = LineValue(line)).empty()) {
        }
        if (value == "END") {
            return true;
        }
        int start = file->line_number;
        file->position = noted;
        file->line_number = noted_line;
        CCarRecord record;
        tRecord_result result = ReadCarRecord(file, &record, error);
        if (result == kRecord_refused) {
            return false;
        }
        if (result == kRecord_short) {
            *error = value.empty() ? file->name + " line " + std::to_string(file->line_number) + ": no END line"
                                   : file->name + " line " + std::to_string(start) +
                                         ": the record that starts here is broken before END";
            return false;
        }
        // Records past the limit are still parsed, so a broken one among them is still reported,
        // but they are not kept.
        if (installed.size() < kMax_listed_cars) {
            record.image_index = image(record.car_file_base);
            installed.push_back(std::move(record));
        }
    }
}

// Reads one record from the start of the text. A full list still gives true, since false means
// that the package's text was refused.
bool CCarLists::AddPackage(tText_reader* file, const tImage_lookup& image, std::string* error) {
    CCarRecord record;
    tRecord_result result = ReadCarRecord(file, &record, error);
    if (result == kRecord_short) {
        *error = file->name + ": fewer than eleven meaningful lines; skipped";
        return false;
    }
    if (result == kRecord_refused) {
        *error += "; skipped";
        return false;
    }
    if (available.size() < kMax_listed_cars) {
        record.image_index = image(record.car_file_base);
        available.push_back(std::move(record));
    }
    return true;
}

// A bad package costs only a note, while a bad opponent file fails the load. As the packages come
// first, the available list is already filled when that happens.
bool CCarLists::LoadCarLists(const tImage_lookup& image, std::vector<std::string>* notes, std::string* error) {
    installed.clear();
    available.clear();
    tHost_find_data data;
    tHost_find* find = HostFindFirst("*.rkc", &data);
    // The first match is already in data when the loop starts, so the step to the next one comes
    // after the body; continue goes through it too.
    for (bool more = find != nullptr; more; more = HostFindNext(find, &data) != 0) {
        if (data.attributes & kHost_attr_directory) {
            continue;
        }
        tText_reader file;
        file.name = data.name;
        std::string message;
        if (!ReadGameFile(data.name, &file.text)) {
            notes->push_back(std::string(data.name) + ": cannot be read; skipped");
        } else if (!AddPackage(&file, image, &message)) {
            notes->push_back(message);
        }
    }
    if (find != nullptr) {
        HostFindClose(find);
    }
    tText_reader file;
    file.name = kOpponent_file;
    if (!ReadGameFile(kOpponent_file, &file.text)) {
        *error = std::string(kOpponent_file) + ": missing or unreadable";
        return false;
    }
    return ReadInstalled(&file, image, error);
}

// The available record is copied, not moved, so the same car can be installed again and then
// stands in the list twice.
int CCarLists::InstallCar(int available_index) {
    if (available_index < 0 || available_index >= (int)available.size() || installed.size() >= kMax_listed_cars) {
        return -1;
    }
    CCarRecord record = available[available_index];
    record.car_file_base.clear();
    installed.push_back(std::move(record));
    return (int)installed.size() - 1;
}

// The steps run from refusable to final: check the name, check an existing package, write the
// package, then change the lists. An early return therefore leaves both lists as they were. An
// index out of range changes nothing and counts as success.
bool CCarLists::UninstallCar(int installed_index, int* added, std::string* error) {
    *added = -1;
    if (installed_index < 0 || installed_index >= (int)installed.size()) {
        return true;
    }
    // A reference into installed, valid until the erase at the end; only available grows before
    // that.
    const CCarRecord& record = installed[installed_index];
    bool listed = false;
    for (const CCarRecord& other : available) {
        listed = listed || other.car_name == record.car_name;
    }
    if (!listed) {
        if (!IsPlainFileName(record.car_name)) {
            *error = "The car name \"" + record.car_name + "\" cannot name a package file; the car stays installed.";
            return false;
        }
        std::string package = PackageName(record.car_name);
        // A package of that name that holds another car is never replaced.
        tText_reader existing;
        existing.name = package;
        // A package can exist without being listed, for example when it was skipped on loading. It
        // is overwritten only if it reads as a record with this very car name.
        if (HostGetFileAttributes(package.c_str()) != kHost_attr_invalid) {
            CCarRecord other;
            std::string ignored;
            if (!ReadGameFile(package, &existing.text) || ReadCarRecord(&existing, &other, &ignored) != kRecord_read ||
                other.car_name != record.car_name) {
                *error = package + " holds another car; the car stays installed.";
                return false;
            }
        }
        if (!HostReplaceFile(package.c_str(), record.record_text.data(), record.record_text.size())) {
            *error = "Cannot write " + package + "; the car stays installed.";
            return false;
        }
        // With a full available list the package is still written and the car removed, but *added
        // stays -1.
        if (available.size() < kMax_listed_cars) {
            CCarRecord back = record;
            back.car_file_base.clear();
            available.push_back(std::move(back));
            *added = (int)available.size() - 1;
        }
    }
    installed.erase(installed.begin() + installed_index);
    return true;
}

// A move past either end returns the index unchanged: index 0 going up gives other = -1 and
// returns 0.
int CCarLists::MoveInstalledCar(int index, bool up) {
    int other = up ? index - 1 : index + 1;
    if (index < 0 || index >= (int)installed.size() || other < 0 || other >= (int)installed.size()) {
        return index;
    }
    std::swap(installed[index], installed[other]);
    return other;
}

std::string CCarLists::OpponentFileText() const {
    // The game opens the file only with its '@' line first.
    std::string text = header.empty() || header[0] != '@' ? "@\r\n" + header : header;
    // Counted afresh, so the number agrees with the records that follow.
    text += std::to_string(installed.size()) + "\r\n\r\n";
    for (size_t i = 0; i < installed.size(); i++) {
        text += "// Opponent " + std::to_string(i) + "\r\n" + installed[i].record_text + "\r\n\r\n";
    }
    return text + "END\r\n";
}

// Both refusals come before any writing. The limit itself is allowed: 1000 cars pass and 1001 are
// refused.
bool CCarLists::WriteOpponentFile(std::string* error) const {
    if (installed.size() > kMax_game_opponents) {
        *error = "The game takes at most " + std::to_string(kMax_game_opponents) + " cars; " +
                 std::to_string(installed.size()) + " are installed.";
        return false;
    }
    // A folder or a link standing there keeps nothing.
    if (!OpponentBackupIsRegularFile()) {
        *error = std::string("There is no backup of the opponent file (") + kOpponent_backup +
                 " is missing or not a regular file); the opponent file is left as it was.";
        return false;
    }
    std::string text = OpponentFileText();
    if (!HostReplaceFile(kOpponent_file, text.data(), text.size())) {
        *error = std::string("Cannot write ") + kOpponent_file + "; it is left as it was.";
        return false;
    }
    return true;
}
