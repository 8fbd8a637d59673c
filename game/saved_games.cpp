// Saved games.
#include "game/saved_games.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/game_data_files.h"
#include "network/network.h"
#include "platform/byte_reader.h"
#include "platform/memory.h"
#include "platform/pd_file_replace.h"
#include "platform/pd_services.h"
#include "platform/text_fields.h"
#include "platform/utility.h"
#include "platform/win32_main.h"
#include "race/opponent_list.h"
#include "race/race_info.h"
#include "race/race_state.h"

namespace {

// Allocated by LoadSavedGamesList only when the file holds at least one whole record, and freed by
// DisposeSavedGamesList. GetSavedGame hands out pointers into this array, so they end with it.
tSaved_game* gSaved_games = nullptr;  // in file order
int gSaved_game_count = 0;
// Kept apart from gSaved_games, which stays null for a missing or empty file even though the list
// counts as loaded.
bool gSaved_games_loaded = false;

void SavedGamesPath(char* path) { DataFilePath(path, "SAVEDGAMES.ARS"); }

// Little-endian fields at a moving offset.
struct tRecord_writer {
    uint8_t* bytes;
    size_t offset;

    // Low byte first whatever the machine's own order: 0x12345678 is stored as 78 56 34 12. There
    // is no bounds check, so the buffer must have room for the whole record.
    void Int(uint32_t value) {
        for (int i = 0; i < 4; i++) {
            bytes[offset++] = (uint8_t)(value >> (8 * i));
        }
    }
    void Ints(const int32_t* values, int count) {
        for (int i = 0; i < count; i++) {
            Int((uint32_t)values[i]);
        }
    }
    // Copies the full field, not just the characters up to the terminator, so that the next field
    // keeps its fixed offset.
    void Text(const char* text, size_t size) {
        std::memcpy(bytes + offset, text, size);
        offset += size;
    }
};

void ReadInts(tByte_reader* r, int32_t* values, int count) {
    for (int i = 0; i < count; i++) {
        values[i] = r->S32();
    }
}

// The zero must lie inside the field, so a 14-byte name holds at most 13 characters.
bool Terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

bool IsOpponentIndex(int index) { return index >= 0 && index < gNumber_of_opponents; }

// Depends on gRace_count and gNumber_of_opponents, so the race and opponent lists must be in place
// before a record is judged.
bool IsSound(const tSaved_game* game) {
    if (game->magic != kSaved_game_magic) {
        return false;
    }
    if (!Terminated(game->player_name, sizeof(game->player_name)) ||
        !Terminated(game->car_name, sizeof(game->car_name)) || !Terminated(game->date, sizeof(game->date)) ||
        !Terminated(game->time, sizeof(game->time))) {
        return false;
    }
    if (game->race_index < 0 || game->race_index >= gRace_count) {
        return false;
    }
    if (game->skill_level < 0 || game->skill_level > 2) {
        return false;
    }
    if (!IsOpponentIndex(game->chosen_car)) {
        return false;
    }
    // Must come before the loop below, which uses the count as its bound. A full list of 59 cars
    // passes and 60 is refused.
    if (game->cars_owned_count < 0 || game->cars_owned_count > kCars_owned_capacity) {
        return false;
    }
    // Only the slots in use are checked; RestoreSavedGame writes 0 over the rest whatever the
    // record holds there.
    for (int i = 0; i < game->cars_owned_count; i++) {
        if (!IsOpponentIndex(game->cars_owned[i])) {
            return false;
        }
    }
    return true;
}

// The whole file's bytes; false when there is no file or it cannot be read.
bool ReadSavedGamesFile(std::string* bytes) {
    char path[kPath_capacity];
    SavedGamesPath(path);
    tFile_handle file = PackedFile_Open(path, "rb");
    if (file == 0) {
        return false;
    }
    long length = FileLength(file);
    // An empty file is a success with no bytes, so it lists as zero records; only a negative
    // length counts as a failure.
    bool ok = length >= 0;
    if (ok && length > 0) {
        bytes->resize((size_t)length);
        ok = PackedFile_Read(bytes->data(), 1, (size_t)length, file) == (size_t)length;
    }
    PackedFile_Close(file);
    return ok;
}

}  // namespace

// The order of these writes is the file format, and DecodeSavedGame must read in the same order.
// Going field by field keeps struct padding and byte order out of the file: 4 + 14 + 32 + 32 + 34
// puts the play counts at 116.
void EncodeSavedGame(const tSaved_game* game, uint8_t* bytes) {
    tRecord_writer w{bytes, 0};
    w.Int(game->magic);
    w.Text(game->player_name, sizeof(game->player_name));
    w.Text(game->car_name, sizeof(game->car_name));
    w.Text(game->date, sizeof(game->date));
    w.Text(game->time, sizeof(game->time));
    w.Ints(game->play_counts, kMax_race_count);
    w.Int((uint32_t)game->credits);
    w.Int((uint32_t)game->skill_level);
    w.Int((uint32_t)game->races_completed);
    w.Int((uint32_t)game->second_count);
    w.Int((uint32_t)game->cars_owned_count);
    w.Ints(game->cars_owned, kCars_owned_capacity);
    w.Int((uint32_t)game->chosen_car);
    w.Int((uint32_t)game->race_index);
    w.Int((uint32_t)game->race_record);
    w.Ints(game->upgrade_levels, kUpgrade_category_count);
    w.Ints(game->upgrade_ceilings, kUpgrade_category_count);
}

// Reads every field first and tests the reader's fault flag once at the end, so game may hold
// partial values until that test clears it.
int DecodeSavedGame(const uint8_t* bytes, size_t size, tSaved_game* game) {
    tByte_reader r(bytes, size);
    game->magic = r.U32();
    r.Copy(game->player_name, sizeof(game->player_name));
    r.Copy(game->car_name, sizeof(game->car_name));
    r.Copy(game->date, sizeof(game->date));
    r.Copy(game->time, sizeof(game->time));
    ReadInts(&r, game->play_counts, kMax_race_count);
    game->credits = r.S32();
    game->skill_level = r.S32();
    game->races_completed = r.S32();
    game->second_count = r.S32();
    game->cars_owned_count = r.S32();
    ReadInts(&r, game->cars_owned, kCars_owned_capacity);
    game->chosen_car = r.S32();
    game->race_index = r.S32();
    game->race_record = r.S32();
    ReadInts(&r, game->upgrade_levels, kUpgrade_category_count);
    ReadInts(&r, game->upgrade_ceilings, kUpgrade_category_count);
    if (r.fault) {
        // A short record is no saved game at all.
        std::memset(game, 0, sizeof(*game));
        return 0;
    }
    return 1;
}

void FillSavedGame(tSaved_game* game) {
    // Play counts beyond gRace_count and car slots beyond the owned count are not written below,
    // so they go to the file as the zeros set here.
    std::memset(game, 0, sizeof(*game));
    game->magic = kSaved_game_magic;
    CopyTextField(game->player_name, sizeof(game->player_name), gPlayer_name);
    CopyTextField(game->car_name, sizeof(game->car_name), gProgress.car_name);
    char text[kPD_date_time_size];
    PDGetDateString(text, sizeof(text));
    CopyTextField(game->date, sizeof(game->date), text);
    PDGetTimeString(text, sizeof(text));
    CopyTextField(game->time, sizeof(game->time), text);
    for (int i = 0; i < gRace_count && i < kMax_race_count; i++) {
        game->play_counts[i] = gRaces[i].play_count;
    }
    game->credits = gCredits;
    game->skill_level = gSkill_level;
    game->races_completed = gProgress.races_completed;
    game->second_count = gProgress.second_count;
    int owned = gProgress.cars_owned_count;
    // Keeps the copy below inside both arrays and gives a count that IsSound accepts: 70 becomes
    // 59 and -1 becomes 0.
    owned = owned < 0 ? 0 : owned > kCars_owned_capacity ? kCars_owned_capacity : owned;
    game->cars_owned_count = owned;
    for (int i = 0; i < owned; i++) {
        game->cars_owned[i] = gProgress.cars_owned[i];
    }
    game->chosen_car = gProgress.chosen_car;
    game->race_index = gCurrent_race;
    // Holds the same index as race_index. RestoreSavedGame takes the race from race_index and does
    // not read this one.
    game->race_record = gCurrent_race;
    for (int k = 0; k < kUpgrade_category_count; k++) {
        game->upgrade_levels[k] = gProgress.upgrade_levels[k];
        game->upgrade_ceilings[k] = gProgress.upgrade_ceilings[k];
    }
}

int AppendSavedGame() {
    if (gNet_mode != 0) {
        return 0;
    }
    // Stays empty when there is no file yet, so the first save writes a file of one record.
    std::string bytes;
    ReadSavedGamesFile(&bytes);
    // A partial record left at the end would put every later record off
    // its place.
    bytes.resize(bytes.size() - bytes.size() % kSaved_game_size);
    // Must run before FillSavedGame, which takes the upgrades from gProgress; otherwise the record
    // would miss changes made to the race's own levels.
    for (int k = 0; k < kUpgrade_category_count; k++) {
        gProgress.upgrade_levels[k] = gRace_upgrade_levels[k];
        gProgress.upgrade_ceilings[k] = gRace_upgrade_ceilings[k];
    }
    tSaved_game game;
    FillSavedGame(&game);
    uint8_t record[kSaved_game_size];
    EncodeSavedGame(&game, record);
    bytes.append(reinterpret_cast<const char*>(record), sizeof(record));
    char path[kPath_capacity];
    SavedGamesPath(path);
    if (!PDReplaceFile(path, bytes.data(), bytes.size())) {
        return 0;
    }
    gProgress.unsaved_game = 0;
    return 1;
}

int LoadSavedGamesList() {
    if (gSaved_games_loaded) {
        PDShowFatalErrorAndExit("Saved games list already started");
    }
    // Set before the file is read, so a missing file counts as loaded too and
    // DisposeSavedGamesList is needed before the next load.
    gSaved_games_loaded = true;
    gSaved_game_count = 0;
    std::string bytes;
    if (!ReadSavedGamesFile(&bytes)) {
        return 0;
    }
    // The division ignores a partial record at the end: 1000 bytes give one record.
    int count = (int)(bytes.size() / kSaved_game_size);
    if (count > 0) {
        gSaved_games = static_cast<tSaved_game*>(MemAllocate(sizeof(tSaved_game) * (uint32_t)count, kMem_misc));
        for (int i = 0; i < count; i++) {
            // Fields are not judged here. An unsound record still takes its place in the list and
            // is refused only when it is restored.
            DecodeSavedGame(reinterpret_cast<const uint8_t*>(bytes.data()) + (size_t)i * kSaved_game_size,
                            kSaved_game_size, &gSaved_games[i]);
        }
    }
    gSaved_game_count = count;
    return count;
}

// Works with no list in memory as well: the free is skipped, and resetting the flag lets
// LoadSavedGamesList run again.
void DisposeSavedGamesList() {
    if (gSaved_games != nullptr) {
        MemFreeAndClear(reinterpret_cast<void**>(&gSaved_games));
    }
    gSaved_game_count = 0;
    gSaved_games_loaded = false;
}

const tSaved_game* GetSavedGame(int index) {
    if (index < 0 || index >= gSaved_game_count) {
        return nullptr;
    }
    // Turns file order into newest first: with three records, index 0 is slot 2 and index 2 is
    // slot 0.
    return &gSaved_games[gSaved_game_count - 1 - index];
}

int RestoreSavedGame(const tSaved_game* game) {
    // All checks come before the first assignment, so a refused record leaves the game's state as
    // it was.
    if (game == nullptr || !IsSound(game)) {
        return 0;
    }
    gCredits = game->credits;
    gSkill_level = game->skill_level;
    CopyTextField(gPlayer_name, sizeof(gPlayer_name), game->player_name);
    CopyTextField(gProgress.car_name, sizeof(gProgress.car_name), game->car_name);
    for (int i = 0; i < gRace_count; i++) {
        gRaces[i].play_count = game->play_counts[i];
    }
    gProgress.races_completed = game->races_completed;
    gProgress.second_count = game->second_count;
    gProgress.cars_owned_count = game->cars_owned_count;
    for (int i = 0; i < kCars_owned_capacity; i++) {
        // Slots past the count are cleared so that no car of the previous game stays behind in
        // them.
        gProgress.cars_owned[i] = i < game->cars_owned_count ? game->cars_owned[i] : 0;
    }
    gProgress.chosen_car = game->chosen_car;
    gCurrent_race = game->race_index;
    // Points into gRaces, not into the saved record, so it outlives DisposeSavedGamesList. IsSound
    // has already checked the index.
    gCurrent_race_record = &gRaces[game->race_index];
    // The race's levels must be set along with the progress: AppendSavedGame copies them over
    // gProgress, so old values there would undo the restored upgrades at the next save.
    for (int k = 0; k < kUpgrade_category_count; k++) {
        gProgress.upgrade_levels[k] = game->upgrade_levels[k];
        gProgress.upgrade_ceilings[k] = game->upgrade_ceilings[k];
        gRace_upgrade_levels[k] = game->upgrade_levels[k];
        gRace_upgrade_ceilings[k] = game->upgrade_ceilings[k];
        // A game restored during a race outlasts the race's end, which
        // keeps the race's levels as the game's.
        gPlayer_upgrade_level[k] = game->upgrade_levels[k];
        gPlayer_upgrade_ceiling[k] = game->upgrade_ceilings[k];
    }
    gProgress.game_loaded = 1;
    return 1;
}

int RestoreSavedGameByIndex(int index) { return RestoreSavedGame(GetSavedGame(index)); }

// No list may be loaded when this is called, as a second load is fatal. With no records
// GetSavedGame gives null, which RestoreSavedGame turns into 0. The list is freed only after the
// restore, which reads from it.
int LoadLatestSavedGame() {
    LoadSavedGamesList();
    int restored = RestoreSavedGame(GetSavedGame(0));
    DisposeSavedGamesList();
    return restored;
}
