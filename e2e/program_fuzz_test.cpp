// The ruckstorm program run whole on copies of the demo folder with one file
// broken per case: it ends in its own ways only.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_test_support.h"
#include "host/test_folder.h"
#include "platform/random.h"

namespace fs = std::filesystem;

namespace {

const int kCases = 200;
const int kShards = 10;
const int kShard_cases = kCases / kShards;
static_assert(kCases % kShards == 0);
const uint32_t kSeed = 28;
// Virtual milliseconds: the menu, a race start, some racing, out and quit.
const char kScript[] =
    "at 100 key down RETURN\nat 150 key up RETURN\nat 1900 key down A\nat 1950 key up A\nat 2100 close\n";
const int kCase_seconds = 60;
// For the readers' cases, at 40 ms a frame: newgame, its OK, the race's
// loading and first frames, then close.
const char kRace_script[] =
    "at 1200 key down RETURN\nat 1300 key up RETURN\nat 2400 key down RETURN\nat 2500 key up RETURN\nat 6500 close\n";

// The script, and frames of 100 virtual ms: a race of a few frames.
std::map<std::string, std::string> RunEnvironment(const std::string& script) {
    return {{"RUCKSTORM_INPUT_SCRIPT", script}, {"RUCKSTORM_FRAME_MS", "100"}};
}

enum tBreak {
    eFlip_bytes,
    eTruncate,
    eHuge_count,
    eNot_a_number,
    eLong_line,
    eNuls,
    eUtf16,
    eCr_line_ends,
    eEmpty,
    eFolder,
    eLink,
    eFifo,
    eFile_size_limit,  // no file broken: the options write meets the limit
    ePlanted_archive,  // the track folder's archive planted beside it, broken
    eCut_at_line,      // the text file ends after one of its lines
    eDrop_line,
    eSwap_lines,  // one line and the next
    eBreak_count
};
// The kinds the random cases draw from.
const int kRandom_kinds = ePlanted_archive + 1;
const char* const kBreak_names[eBreak_count] = {
    "flipped bytes",   "truncated",       "huge count",    "not a number",   "300 KB line",      "NULs",
    "UTF-16",          "CR line ends",    "empty",         "a folder",       "a link",           "a FIFO",
    "file-size limit", "planted archive", "cut at a line", "a line dropped", "two lines swapped"};

// The text files whose readers check what they read, each broken in a way
// its reader must catch (one case a shard): cut at a line, lines out of
// order, counts, line ends.
const struct {
    const char* file;
    std::vector<tBreak> breaks;
} kReader_files[] = {
    {"DATA/INTRFACE/MENUIMAGES.TXT", {eCut_at_line, eCr_line_ends}},
    {"DATA/INTRFACE/MENUMODELS.TXT", {eHuge_count}},
    {"DATA/CARS/64X48X8/RESDATA.TXT", {eCut_at_line, eSwap_lines}},
    {"DATA/RACES/DUSTBOWL/DUSTBOWL.TXT", {eCut_at_line}},
    {"DATA/OPPONENT.TXT", {eSwap_lines, eDrop_line}},
    {"DATA/RACES.TXT", {eCut_at_line}},
    {"DATA/GENERAL.TXT", {eCut_at_line}},
};

struct tCase {
    int number;
    tBreak kind;
    std::string file;  // relative to the game folder
    uint32_t seed;     // for the details of the break
    rlim_t file_size_limit = RLIM_INFINITY;
    bool race = false;  // run with the race script
};

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The start offsets of the numbers written in bytes.
std::vector<std::pair<size_t, size_t>> Numbers(const std::string& bytes) {
    std::vector<std::pair<size_t, size_t>> found;
    for (size_t i = 0; i < bytes.size();) {
        if (std::isdigit(static_cast<unsigned char>(bytes[i]))) {
            size_t end = i;
            while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == '.')) {
                end++;
            }
            found.push_back({i, end - i});
            i = end;
        } else {
            i++;
        }
    }
    return found;
}

// The broken bytes of a file for the kinds that rewrite it.
std::string Broken(const std::string& bytes, tBreak kind) {
    std::string out = bytes;
    size_t size = bytes.size();
    auto at = [&](size_t limit) { return limit == 0 ? 0 : static_cast<size_t>(RandomIntInRange(0, 32767)) % limit; };
    switch (kind) {
    case eFlip_bytes:
        for (int i = RandomIntInRange(1, 8); i > 0 && size > 0; i--) {
            out[at(size)] ^= static_cast<char>(RandomIntInRange(1, 255));
        }
        break;
    case eTruncate: out.resize(at(size)); break;
    case eHuge_count:
    case eNot_a_number: {
        static const char* const kCounts[] = {"999999999", "-1", "-2147483648", "2147483648", "65536", "0"};
        static const char* const kNot_numbers[] = {"nan", "inf", "-inf", "1e39", "NaN"};
        std::vector<std::pair<size_t, size_t>> numbers = Numbers(bytes);
        if (numbers.empty()) {
            return Broken(bytes, eFlip_bytes);
        }
        auto [where, length] = numbers[at(numbers.size())];
        const char* text = kind == eHuge_count ? kCounts[at(6)] : kNot_numbers[at(5)];
        out.replace(where, length, text);
        break;
    }
    case eLong_line: {
        size_t where = at(size + 1);
        while (where > 0 && out[where - 1] != '\n') {
            where--;
        }
        out.insert(where, std::string(300 * 1024, 'x') + "\r\n");
        break;
    }
    case eNuls: out.insert(at(size + 1), std::string(RandomIntInRange(1, 16), '\0')); break;
    case eUtf16:
        out = "\xFF\xFE";
        for (char c : bytes) {
            out += c;
            out += '\0';
        }
        break;
    case eCr_line_ends:
        out.clear();
        for (size_t i = 0; i < size; i++) {
            if (bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n') {
                continue;
            }
            out += bytes[i] == '\n' ? '\r' : bytes[i];
        }
        break;
    case eEmpty: out.clear(); break;
    case eCut_at_line:
    case eDrop_line:
    case eSwap_lines: {
        // The lines after the first (the marker line stays).
        std::vector<std::string> lines;
        for (size_t start = 0; start < size;) {
            size_t end = bytes.find('\n', start);
            end = end == std::string::npos ? size : end + 1;
            lines.push_back(bytes.substr(start, end - start));
            start = end;
        }
        if (lines.size() < 3) {
            return Broken(bytes, eTruncate);
        }
        size_t line = 1 + at(lines.size() - 2);
        if (kind == eCut_at_line) {
            lines.resize(line);
        } else if (kind == eDrop_line) {
            lines.erase(lines.begin() + static_cast<long>(line));
        } else {
            std::swap(lines[line], lines[line + 1]);
        }
        out.clear();
        for (const std::string& text : lines) {
            out += text;
        }
        break;
    }
    default: break;
    }
    return out;
}

const char kPlanted_archive[] = "DATA/RACES/DUSTBOWL.TWT";

// Breaks the case's file in folder (archive: a whole archive of the track
// folder).
void Break(const tCase& c, const std::string& folder, const std::string& archive) {
    SeedRandom(c.seed);
    std::string path = folder + "/" + c.file;
    std::error_code ignored;
    switch (c.kind) {
    case eFolder:
        fs::remove(path, ignored);
        fs::create_directory(path, ignored);
        break;
    case eLink: {
        static const char* const kTargets[] = {"/dev/zero", "/dev/null", "nowhere", "."};
        fs::remove(path, ignored);
        const char* target = kTargets[RandomIntInRange(0, 3)];
        fs::create_symlink(target[0] == '.' ? fs::path(path).filename().string() : target, path, ignored);
        break;
    }
    case eFifo:
        fs::remove(path, ignored);
        mkfifo(path.c_str(), 0600);
        break;
    case eFile_size_limit: break;
    case ePlanted_archive: {
        static const tBreak kArchive_breaks[] = {eFlip_bytes, eTruncate, eNuls, eEmpty, eBreak_count};
        std::string broken = Broken(archive, kArchive_breaks[RandomIntInRange(0, 4)]);
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(broken.data(), 1, broken.size(), file);
            std::fclose(file);
        }
        break;
    }
    default: {
        std::string bytes = ReadWholeFile(path);
        std::string broken = Broken(bytes, c.kind);
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(broken.data(), 1, broken.size(), file);
            std::fclose(file);
        }
        break;
    }
    }
}

// Puts the case's file and the options back as they stand in base.
void Mend(const tCase& c, const std::string& base, const std::string& folder) {
    std::error_code ignored;
    for (const std::string& relative : {c.file, std::string("DATA/OPTIONS.TXT")}) {
        fs::remove_all(folder + "/" + relative, ignored);
        fs::copy(base + "/" + relative, folder + "/" + relative, fs::copy_options::recursive, ignored);
    }
}

// The keys of an options file, line by line; empty unless it ends whole.
std::vector<std::string> OptionKeys(const std::string& text) {
    std::vector<std::string> keys;
    if (text.empty() || text.back() != '\n') {
        return keys;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        keys.push_back(line.substr(0, line.find(' ')));
    }
    return keys;
}

// What is wrong with the end of a case ("" when nothing is).
std::string Judge(const tCase& c, int code, const std::string& output, const std::string& folder,
                  const std::string& old_options) {
    if (code < 0 || code >= 1000) {
        return code < 0 ? "hung" : "ended by signal " + std::to_string(code - 1000);
    }
    size_t fatal = output.find("Fatal Error: ");
    // A fatal error ends the program where it stands: what its readers held
    // is not freed, and the leak checker's report takes the exit code.
    bool leaks_after_fatal =
        code == 1 && fatal != std::string::npos && output.find("ERROR: LeakSanitizer", fatal) != std::string::npos;
    if (leaks_after_fatal) {
        code = 700 & 0xFF;
    }
    if (code != 0 && code != (700 & 0xFF) && code != (701 & 0xFF) && code != (702 & 0xFF) && code != (703 & 0xFF)) {
        return "exit code " + std::to_string(code);
    }
    for (const char* report : {"ERROR: AddressSanitizer", "runtime error", "SIGNAL RECEIVED"}) {
        if (output.find(report) != std::string::npos) {
            return std::string("a report: ") + report;
        }
    }
    if (code == 0 && output.find("LeakSanitizer") != std::string::npos) {
        return "a leak at the end of a whole run";
    }
    if (code == (700 & 0xFF) && fatal == std::string::npos) {
        return "exit code 700 without a fatal error";
    }
    if (fatal != std::string::npos) {
        if (c.kind == eFile_size_limit) {
            return "a fatal error under a file-size limit";
        }
        // The file broken is named (some messages leave out its ending).
        std::string text = Lower(output.substr(fatal, output.find("=====", fatal) - fatal));
        if (text.find(Lower(fs::path(c.file).stem().string())) == std::string::npos) {
            return "a fatal error that does not name " + c.file;
        }
    }
    // A link, folder or FIFO put in the place of OPTIONS.TXT is left as it
    // is (the game writes through no such entry) and is not read here: a
    // FIFO or a link to /dev/zero would never end.
    fs::file_type made = fs::symlink_status(folder + "/DATA/OPTIONS.TXT").type();
    if (c.file == "DATA/OPTIONS.TXT" && (c.kind == eLink || c.kind == eFolder || c.kind == eFifo)) {
        fs::file_type wanted = c.kind == eLink     ? fs::file_type::symlink
                               : c.kind == eFolder ? fs::file_type::directory
                                                   : fs::file_type::fifo;
        if (made != wanted) {
            return "OPTIONS.TXT's " + std::string(kBreak_names[c.kind]) + " replaced";
        }
    } else {
        std::string options = ReadWholeFile(folder + "/DATA/OPTIONS.TXT");
        // Paths the game fills in by itself name this run's folder, not the clean run's.
        std::string base = (fs::path(folder).parent_path() / "base").string();
        for (size_t at = options.find(folder); at != std::string::npos; at = options.find(folder, at + base.size())) {
            options.replace(at, folder.size(), base);
        }
        if (options != old_options && OptionKeys(options) != OptionKeys(old_options)) {
            return "OPTIONS.TXT neither old nor whole";
        }
    }
    if (ReadWholeFile(folder + "/DATA/SAVEDGAMES.ARS") != "<missing>") {
        return "SAVEDGAMES.ARS written";
    }
    for (const auto& entry : fs::directory_iterator(folder + "/DATA")) {
        if (entry.path().filename().string().find(".tmp") != std::string::npos) {
            return "left " + entry.path().filename().string();
        }
    }
    return "";
}

// The cases: a kind, then a file, drawn from the seed.
std::vector<tCase> Cases(const std::string& base) {
    // Files by kind of file, so that the few text and model files are
    // broken as often as the many pictures.
    std::map<std::string, std::vector<std::string>> by_ending;
    for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_regular_file()) {
            std::string relative = it->path().lexically_relative(base).string();
            by_ending[Lower(it->path().extension().string())].push_back(relative);
        }
    }
    std::vector<std::vector<std::string>> groups;
    for (auto& [ending, files] : by_ending) {
        std::sort(files.begin(), files.end());
        groups.push_back(files);
    }
    SeedRandom(kSeed);
    std::vector<tCase> cases;
    for (int i = 0; i < kCases; i++) {
        tCase c;
        c.number = i;
        c.kind = static_cast<tBreak>(RandomIntInRange(0, kRandom_kinds - 1));
        const std::vector<std::string>& group = groups[RandomIntInRange(0, static_cast<int>(groups.size()) - 1)];
        c.file = group[RandomIntInRange(0, 32767) % group.size()];
        c.seed = static_cast<uint32_t>(RandomIntInRange(0, 32767)) * 65536u + RandomIntInRange(0, 32767);
        if (c.kind == eFile_size_limit) {
            c.file = "DATA/OPTIONS.TXT";
            c.file_size_limit = static_cast<rlim_t>(RandomIntInRange(0, 3000));
        }
        if (c.kind == ePlanted_archive) {
            c.file = kPlanted_archive;
        }
        cases.push_back(c);
    }
    // Then every checked reader's file in every way, after the random cases.
    for (const auto& reader : kReader_files) {
        for (tBreak kind : reader.breaks) {
            tCase c;
            c.number = static_cast<int>(cases.size());
            c.kind = kind;
            c.file = reader.file;
            c.race = true;
            c.seed = static_cast<uint32_t>(RandomIntInRange(0, 32767)) * 65536u + RandomIntInRange(0, 32767);
            cases.push_back(c);
        }
    }
    return cases;
}

// The cases in shards that run side by side, each on its own copy of the
// demo folder, its cases one after another.
class ProgramFuzz : public ::testing::TestWithParam<int> {};

TEST_P(ProgramFuzz, BrokenDemoFilesEndTheGameOnlyInItsOwnWays) {
    const int shard = GetParam();
    TempFolder root("ruckstorm_fuzz");
    std::string base = root.Path("base");
    fs::create_directories(base);
    CopyDemoGame(base);
    std::string script = root.Write("run.script", kScript);
    std::string race_script = root.Write("race.script", kRace_script);
    // The user's options: what a whole run writes.
    ASSERT_EQ(RunProgram(base, {"-nocutscenes"}, RunEnvironment(script), root.Path("clean.out")), 0)
        << ReadWholeFile(root.Path("clean.out"));
    std::string old_options = ReadWholeFile(base + "/DATA/OPTIONS.TXT");
    ASSERT_FALSE(OptionKeys(old_options).empty());
    std::vector<tCase> cases = Cases(base);
    // The archive planted cases break: the track folder packed by twt.
    std::string twt = std::string("ASAN_OPTIONS='") + WholeProgramSanitizerOptions() + "' '" RUCKSTORM_BUILD_DIR +
                      "/twt' pack '" + base + "/DATA/RACES/DUSTBOWL' >/dev/null 2>&1";
    ASSERT_EQ(std::system(twt.c_str()), 0);
    std::string archive = ReadWholeFile(base + "/" + kPlanted_archive);
    fs::remove(base + "/" + kPlanted_archive);

    std::string folder = root.Path("run");
    std::string output = root.Path("run.out");
    fs::copy(base, folder, fs::copy_options::recursive);
    std::vector<std::string> faults;
    int ends[3] = {};  // whole runs, fatal errors, other ends
    const int first = shard * kShard_cases;
    std::vector<int> mine;
    for (int i = first; i < first + kShard_cases; i++) {
        mine.push_back(i);
    }
    for (int i = kCases + shard; i < static_cast<int>(cases.size()); i += kShards) {
        mine.push_back(i);
    }
    for (int i : mine) {
        const tCase& c = cases[i];
        Break(c, folder, archive);
        std::map<std::string, std::string> environment =
            c.race ? std::map<std::string, std::string>{{"RUCKSTORM_INPUT_SCRIPT", race_script}}
                   : RunEnvironment(script);
        int code = Wait(Start(folder, {"-nocutscenes"}, environment, output, -1, c.file_size_limit), kCase_seconds);
        std::string text = ReadWholeFile(output);
        std::string fault = Judge(c, code, text, folder, old_options);
        ends[code == 0 ? 0 : text.find("Fatal Error: ") != std::string::npos ? 1 : 2]++;
        if (!fault.empty()) {
            faults.push_back("case " + std::to_string(c.number) + " (" + kBreak_names[c.kind] + " " + c.file +
                             "): " + fault + "\n" + text.substr(0, 600));
        }
        Mend(c, base, folder);
    }
    std::printf("cases %d to %d and %d of the readers' cases: %d whole runs, %d fatal errors, %d other ends\n", first,
                first + kShard_cases - 1, static_cast<int>(mine.size()) - kShard_cases, ends[0], ends[1], ends[2]);
    std::string all;
    for (const std::string& fault : faults) {
        all += fault + "\n";
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " of " << mine.size() << " cases:\n" << all;
}

INSTANTIATE_TEST_SUITE_P(Shards, ProgramFuzz, ::testing::Range(0, kShards));

// The demo as it stands, two races in one run: the second race set up over
// what the first left, then the quit, whole.
TEST(ProgramFuzzRaces, TwoRacesInOneRunEndWhole) {
    TempFolder root("ruckstorm_fuzz_races");
    std::string folder = root.Path("game");
    fs::create_directories(folder);
    CopyDemoGame(folder);
    // Start race and newgame's OK, Ctrl+D out of the race; Start race again
    // from Main, Ctrl+D again, and the window closed.
    std::string script;
    auto press = [&](int ms, const char* key) {
        script += "at " + std::to_string(ms) + " key down " + key + "\nat " + std::to_string(ms + 150) + " key up " +
                  key + "\n";
    };
    auto leave = [&](int ms) {
        script += "at " + std::to_string(ms) + " key down LCTRL\n";
        press(ms + 50, "D");
        script += "at " + std::to_string(ms + 400) + " key up LCTRL\n";
    };
    press(2000, "RETURN");
    press(4500, "RETURN");
    leave(10000);
    press(15000, "RETURN");
    leave(21000);
    script += "at 26000 close\n";
    std::map<std::string, std::string> environment = RunEnvironment(root.Write("two.script", script));
    environment["RUCKSTORM_LOG"] = root.Path("run.log");
    ASSERT_EQ(RunProgram(folder, {"-nocutscenes"}, environment, root.Path("run.out")), 0)
        << ReadWholeFile(root.Path("run.out"));
    std::string log = ReadWholeFile(root.Path("run.log"));
    size_t first = log.find("race result ");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find("race result ", first + 1), std::string::npos) << log;
    EXPECT_EQ(log.find("FATAL"), std::string::npos) << log;
}

}  // namespace
