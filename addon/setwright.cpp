// setwright: asks the player five questions on the console, finds the game,
// a Glide wrapper and the add-on in the registry, and writes the add-on's
// configuration file ZRK_CONFIG.txt into the add-on's folder.
//
// Exit codes: 0 when the file was written whole, 1 when nothing was written
// (a missing registry entry, an unanswered question, a failed write), 2 for
// a command line that is not empty.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "addon/addon_settings.h"
#include "host/host.h"

namespace {

const char* const kGame_key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Pelvane\\Ruckstorm2";
const char* const kWrapper_key =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\GlidewrapMirel";
const char* const kAddon_key =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Prefs\\com\\Grelmoth\\Ruckstorm 2 Online (BETA)";
const char* const kLocation_value = "ExecutableLocation";
const char* const kUninstall_value = "UninstallString";
const char* const kConfig_name = "ZRK_CONFIG.txt";

const size_t kMax_path = 255;
const size_t kMax_nick = 11;
// The uninstall command is the wrapper's folder between one leading
// character and a 15-character tail.
const size_t kUninstall_head = 1;
const size_t kUninstall_tail = 15;
const size_t kMin_uninstall = 17;

// The game's key numbers, as the player is shown them.
const char* const kKey_names[] = {
    "L-SHIFT", "L-ALT", "L-CTRL", "CMD",   "CAPSLK", "R-SHIFT", "R-ALT",   "R-CTRL",  "L-SHIFT", "L-ALT",  "L-CTRL",
    "0",       "1",     "2",      "3",     "4",      "5",       "6",       "7",       "8",       "9",      "A",
    "B",       "C",     "D",      "E",     "F",      "G",       "H",       "I",       "J",       "K",      "L",
    "M",       "N",     "O",      "P",     "Q",      "R",       "S",       "T",       "U",       "V",      "W",
    "X",       "Y",     "Z",      "`",     "-",      "=",       "BACKSPC", "RTN",     "ENTER",   "TAB",    "/",
    "\\",      ";",     "'",      ".",     ",",      "[",       "]",       "#",       "ESC",     "INSERT", "DEL",
    "HOME",    "END",   "PGUP",   "PGDWN", "CSR-L",  "CSR-R",   "CSR-UP",  "CSR-DWN", "NUMLK",   "NPAD/",  "NPAD*",
    "NPAD-",   "NPAD+", "NPAD.",  "NPAD=", "NPAD0",  "NPAD1",   "NPAD2",   "NPAD3",   "NPAD4",   "NPAD5",  "NPAD6",
    "NPAD7",   "NPAD8", "NPAD9",  "F1",    "F2",     "F3",      "F4",      "F5",      "F6",      "F7",     "F8",
    "F9",      "F10",   "F11",    "F12",   "PRTSCR", "SCRLCK",  "PAUSE",   "SPACE",
};
const int kKey_count = static_cast<int>(std::size(kKey_names));
static_assert(kKey_count == 107);
const int kKeys_per_line = 5;
const size_t kKey_column = 17;

void Print(const std::string& text) { fputs(text.c_str(), stdout); }

// Standard input read as the console reads answers: words, numbers and
// whole lines. What an answer leaves of its line stays for the next read.
class tConsole_input {
  public:
    // The next word, after any white space; false at the end of the input.
    bool Word(std::string* word) {
        word->clear();
        SkipSpace();
        for (int c = Peek(); c != EOF && !IsSpace(c); c = Peek()) *word += static_cast<char>(Take());
        return !word->empty();
    }

    // 1 for a number (what follows it stays), 0 for an answer that is not a
    // number (dropped with the rest of its line), -1 at the end of the input.
    int Integer(long* value) {
        SkipSpace();
        if (Peek() == EOF) return -1;
        bool negative = false;
        if (Peek() == '+' || Peek() == '-') negative = Take() == '-';
        long number = 0;
        bool any = false;
        for (int c = Peek(); c >= '0' && c <= '9'; c = Peek()) {
            Take();
            any = true;
            // Far beyond any key number: the question is asked again.
            if (number < 1000000) number = number * 10 + (c - '0');
        }
        if (!any) {
            DropLine();
            return 0;
        }
        *value = negative ? -number : number;
        return 1;
    }

    // Drops what the last answer left of its line, its line break too.
    void DropLine() {
        if (at_line_start_) return;
        for (int c = Take(); c != EOF && c != '\n'; c = Take()) {
        }
    }

    // One whole line, without its line break (nor a CR before it); false at
    // the end of the input when nothing was read.
    bool Line(std::string* line) {
        line->clear();
        int c = Take();
        if (c == EOF) return false;
        for (; c != EOF && c != '\n'; c = Take()) *line += static_cast<char>(c);
        if (!line->empty() && line->back() == '\r') line->pop_back();
        return true;
    }

  private:
    static bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    int Peek() {
        if (next_ == kNone) {
            fflush(stdout);
            next_ = getchar();
        }
        return next_;
    }
    int Take() {
        int c = Peek();
        if (c != EOF) next_ = kNone;
        at_line_start_ = c == '\n';
        return c;
    }
    void SkipSpace() {
        while (Peek() != EOF && IsSpace(Peek())) Take();
    }

    static const int kNone = -2;
    int next_ = kNone;
    bool at_line_start_ = true;
};

std::string EditionLine(int first, int end) {
    std::string line;
    for (int i = first; i < end; i++) {
        if (i > first) line += ", ";
        line += std::string(kAddon_editions[i].name) + " (" + kAddon_editions[i].code + ")";
    }
    return line;
}

bool IsEdition(const std::string& code) {
    for (const tAddon_edition& edition : kAddon_editions) {
        if (code == edition.code) return true;
    }
    return false;
}

std::string KeyTable() {
    std::string table;
    for (int i = 0; i < kKey_count; i++) {
        std::string entry = "[#" + std::to_string(i) + "]=(" + kKey_names[i] + ")";
        bool line_ends = i % kKeys_per_line == kKeys_per_line - 1 || i == kKey_count - 1;
        if (!line_ends) entry.resize(kKey_column, ' ');
        table += entry;
        if (line_ends) table += "\n";
    }
    return table;
}

// A control character would reach the file as it stands: a CR makes a line
// of its own for a reader that splits lines at CR.
bool HoldsControl(const std::string& text) {
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return true;
    }
    return false;
}

const char* const kControl_message = "\nThat answer holds a control character; please type it again.\n";

struct tAnswers {
    std::string nick_name;
    std::string using_mod;
    std::string mod_name;
    std::string edition;
    long recovery_key = 0;
    std::string game_path;
    std::string wrapper_folder;  // empty when no wrapper is registered
};

// The questions before the registry is read; the question left unanswered
// when the input ends, or null.
const char* AskQuestions(tConsole_input* input, tAnswers* answers) {
    Print("Welcome to setwright. Please answer the following questions:\n\n");
    for (;;) {
        Print("What would you like your default Nick Name to be? ");
        if (!input->Word(&answers->nick_name)) return "your Nick Name";
        if (!HoldsControl(answers->nick_name)) break;
        Print(kControl_message);
    }
    if (answers->nick_name.size() > kMax_nick) answers->nick_name.resize(kMax_nick);

    do {
        Print("Are you installing ZRK with a Modification such as Motorquest? (true or false) ");
        if (!input->Word(&answers->using_mod)) return "whether you use a Modification";
    } while (answers->using_mod != "true" && answers->using_mod != "false");

    if (answers->using_mod == "true") {
        do {
            Print("What is the name of the Modification? (e.g. Motorquest or VRX) ");
            if (!input->Word(&answers->mod_name)) return "the name of the Modification";
        } while (answers->mod_name != "Motorquest" && answers->mod_name != "VRX");
    }

    do {
        Print("\nRuckstorm 2 was released in several versions including:\n\n");
        Print(EditionLine(0, kAddon_editions_first_line) + "\n");
        Print(EditionLine(kAddon_editions_first_line, kAddon_edition_count) + "\n\n");
        Print(std::string("What version do you have? (e.g. ") + kAddon_editions[0].code + ") ");
        if (!input->Word(&answers->edition)) return "your version";
    } while (!IsEdition(answers->edition));

    const std::string table = KeyTable();
    for (;;) {
        Print("\nRuckstorm 2 offers the following keyboard controls:\n\n");
        Print(table);
        Print("\nWhich key number do you use for recovery? (e.g. 64 for INSERT): ");
        int got = input->Integer(&answers->recovery_key);
        if (got < 0) return "your recovery key";
        if (got > 0 && answers->recovery_key >= 0 && answers->recovery_key < kKey_count) return nullptr;
    }
}

// The registry file cannot be read: named, so that the player can mend it.
void PrintUnreadableRegistry() {
    char name[4096];
    if (HostRegFileName(name, sizeof name)) {
        Print(std::string("\nThe Windows Registry file \"") + name + "\" cannot be read.\n");
    } else {
        Print("\nNo Windows Registry file can be named (RUCKSTORM_REGISTRY is not set).\n");
    }
}

// A string value of at most kMax_path characters; one holding a control
// character reads as unreadable.
bool ReadPathValue(const char* key, const char* value_name, std::string* value) {
    // Filled first, so that a NUL inside the value shows as a second NUL.
    char buffer[kMax_path + 1];
    std::memset(buffer, 0xFF, sizeof buffer);
    if (!HostRegGetString(key, value_name, buffer, sizeof buffer)) return false;
    size_t length = strnlen(buffer, sizeof buffer);
    if (length == sizeof buffer || std::memchr(buffer + length + 1, 0, sizeof buffer - length - 1) != nullptr) {
        return false;
    }
    *value = buffer;
    return !HoldsControl(*value);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string ConfigText(const tAnswers& answers) {
    std::string text;
    auto line = [&text](const char* key, const std::string& value) { text += std::string(key) + " " + value + "\r\n"; };
    line("NICK_NAME", answers.nick_name);
    line("USING_MOD", answers.using_mod);
    if (answers.using_mod == "true") line("MOD_NAME", answers.mod_name);
    line("GAME_PATH", answers.game_path);
    line("GAME_VERSION", answers.edition);
    line("MASTER_SERVER_ADDRESS", kAddon_master_server_address);
    line("RECOVERY_KEY", std::to_string(answers.recovery_key));
    if (!answers.wrapper_folder.empty()) line("GLIDE_WRAPPER_PATH", answers.wrapper_folder);
    return text;
}

// The dialogue up to the written file; 0 when it was written, 1 otherwise.
int Dialogue(tConsole_input* input) {
    tAnswers answers;
    if (const char* unanswered = AskQuestions(input, &answers)) {
        Print(std::string("\n\nThe input ended before ") + unanswered + " was given.\nsetwright has failed!\n");
        return 1;
    }

    int game_key = HostRegKeyExists(kGame_key);
    if (game_key < 0) {
        PrintUnreadableRegistry();
        Print("setwright has failed!\n");
        return 1;
    }
    if (game_key > 0 && ReadPathValue(kGame_key, kLocation_value, &answers.game_path)) {
        Print("\nAccording to the Windows Registry, Ruckstorm 2 has been installed to:\n");
        Print("\"" + answers.game_path + "\"\n");
    } else {
        Print("\nYour Ruckstorm 2 executable path could not be found in the Windows Registry.\n");
        // What the key answer left of its line is not the path.
        input->DropLine();
        for (;;) {
            Print("Please enter the path manually (e.g. C:\\Ruckstorm 2 Grindfall Now): \n");
            if (!input->Line(&answers.game_path)) {
                Print("\nThe input ended before the Ruckstorm 2 path was given.\nsetwright has failed!\n");
                return 1;
            }
            if (HoldsControl(answers.game_path)) {
                Print(kControl_message);
            } else if (answers.game_path.size() <= kMax_path) {
                break;
            } else {
                Print("\nThat path is longer than 255 characters.\n");
            }
        }
    }

    std::string uninstall;
    if (ReadPathValue(kWrapper_key, kUninstall_value, &uninstall) && uninstall.size() >= kMin_uninstall) {
        answers.wrapper_folder =
            uninstall.substr(kUninstall_head, uninstall.size() - kUninstall_head - kUninstall_tail);
        Print("\nAccording to the Windows Registry, Glide Wrapper has been installed to:\n");
        Print(answers.wrapper_folder + "\n");
    }

    int addon_key = HostRegKeyExists(kAddon_key);
    if (addon_key < 0) {
        PrintUnreadableRegistry();
        Print("setwright has failed!\n");
        return 1;
    }
    if (addon_key == 0) {
        Print("\nYour ZRK executable path could not be found in the Windows Registry.\nsetwright has failed!\n");
        return 1;
    }
    std::string folder;
    if (!ReadPathValue(kAddon_key, kLocation_value, &folder) || folder.empty()) {
        Print("\nYour ZRK executable path could not be read from the Windows Registry.\nsetwright has failed!\n");
        return 1;
    }
    // The file goes inside the folder even when the value lacks its closing
    // separator.
    if (!IsSeparator(folder.back())) folder += '\\';
    const std::string config_path = folder + kConfig_name;
    const std::string text = ConfigText(answers);
    if (!HostReplaceFile(config_path.c_str(), text.data(), text.size())) {
        Print("\n\"" + config_path + "\" could not be written.\nsetwright has failed!\n");
        return 1;
    }
    Print("\nsetwright has completed successfully! ");
    return 0;
}

// The console's pause: waits for a line of its own, not the rest of the
// last answer's line; ends at once at the end of the input.
void Pause(tConsole_input* input) {
    Print("Press Return to continue . . .");
    input->DropLine();
    std::string ignored;
    input->Line(&ignored);
}

}  // namespace

int main(int argc, char** argv) {
    (void)argv;
    if (argc > 1) {
        fprintf(stderr, "usage: setwright (no arguments: the answers are read from standard input)\n");
        return 2;
    }
    tConsole_input input;
    int code = Dialogue(&input);
    Print("\n\n");
    Pause(&input);
    fflush(stdout);
    return code;
}
