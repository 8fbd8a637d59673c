// setwright run as a program: scripted answers on its standard input, a
// registry file written here, the configuration file and transcript read back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "addon/addon_settings.h"
#include "addon/test_program.h"
#include "host/test_folder.h"

namespace {

namespace fs = std::filesystem;

const char* const kSetwright = RUCKSTORM_BUILD_DIR "/setwright";

const char* const kNick_prompt = "What would you like your default Nick Name to be? ";
const char* const kMod_prompt = "Are you installing ZRK with a Modification such as Motorquest? (true or false) ";
const char* const kMod_name_prompt = "What is the name of the Modification? (e.g. Motorquest or VRX) ";
const char* const kVersion_prompt = "What version do you have? (e.g. STD) ";
const char* const kKey_prompt = "Which key number do you use for recovery? (e.g. 64 for INSERT): ";
const char* const kPath_prompt = "Please enter the path manually (e.g. C:\\Ruckstorm 2 Grindfall Now): \n";
const char* const kFailed = "setwright has failed!\n";
const char* const kSucceeded = "\nsetwright has completed successfully! ";

const char* const kGame_key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\PELVANE\\RUCKSTORM2";
const char* const kWrapper_key =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\GlidewrapMirel";
const char* const kAddon_key =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Prefs\\com\\Grelmoth\\Ruckstorm 2 Online (BETA)";

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) count++;
    return count;
}

// A literal's bytes, NULs too.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

// A REGEDIT4 string in quotes.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// What the registry holds; an empty text leaves the value out.
struct tRegistry {
    std::string game_location = "C:\\Games\\Ruckstorm 2";
    std::string uninstall;  // the wrapper's uninstall command
    bool addon_key = true;
    std::string addon_location;  // filled in by the fixture when empty and addon_value is set
    bool addon_value = true;
};

class SetwrightTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        ASSERT_TRUE(fs::exists(kSetwright)) << "build the setwright target first";
        registry_file_ = folder_.Path("registry.reg");
        addon_folder_ = folder_.Path("ZRK Online (BETA)");
        fs::create_directories(addon_folder_);
        config_ = addon_folder_ + "/ZRK_CONFIG.txt";
    }

    void WriteRegistry(const tRegistry& registry) {
        std::string text = "REGEDIT4\r\n\r\n";
        if (!registry.game_location.empty())
            text += std::string("[") + kGame_key + "]\r\n\"ExecutableLocation\"=" + Quoted(registry.game_location) +
                    "\r\n\r\n";
        if (!registry.uninstall.empty())
            text +=
                std::string("[") + kWrapper_key + "]\r\n\"UninstallString\"=" + Quoted(registry.uninstall) + "\r\n\r\n";
        if (registry.addon_key) {
            text += std::string("[") + kAddon_key + "]\r\n";
            if (registry.addon_value) {
                std::string location = registry.addon_location.empty() ? addon_folder_ + "/" : registry.addon_location;
                text += "\"ExecutableLocation\"=" + Quoted(location) + "\r\n";
            }
        }
        WriteRegistryText(text);
    }
    void WriteRegistryText(const std::string& text) { folder_.Write("registry.reg", text); }

    // Runs setwright; the registry must read byte for byte as before.
    tProgram_run Run(const std::string& input, const std::vector<std::string>& arguments = {}) {
        const std::string before = ReadWholeFile(registry_file_);
        tProgram_run run =
            RunProgram(kSetwright, arguments, input, folder_.path(), {{"RUCKSTORM_REGISTRY", registry_file_}});
        EXPECT_EQ(ReadWholeFile(registry_file_), before) << "the registry is only read";
        return run;
    }

    std::string Config() const { return ReadWholeFile(config_); }

    TempFolder folder_{"setwright"};
    std::string registry_file_;
    std::string addon_folder_;
    std::string config_;
};

// The whole dialogue of a run with a modification and a wrapper, and the
// file it writes, byte for byte.
TEST_F(SetwrightTest, WholeTranscriptAndFile) {
    tRegistry registry;
    registry.uninstall = "\"/opt/GlideWrap/Uninstall.exe\"";
    WriteRegistry(registry);
    tProgram_run run = Run("Hurtle\ntrue\nVRX\nGRN\n64\n\n");
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "Welcome to setwright. Please answer the following questions:\n"
              "\n"
              "What would you like your default Nick Name to be? "
              "Are you installing ZRK with a Modification such as Motorquest? (true or false) "
              "What is the name of the Modification? (e.g. Motorquest or VRX) \n"
              "Ruckstorm 2 was released in several versions including:\n"
              "\n"
              "Standard Edition (STD), Grindfall Now (GRN), Gold Edition (GLD)\n"
              "Budget Reissue (BUD), European Edition (EUR)\n"
              "\n"
              "What version do you have? (e.g. STD) \n"
              "Ruckstorm 2 offers the following keyboard controls:\n"
              "\n"
              "[#0]=(L-SHIFT)   [#1]=(L-ALT)     [#2]=(L-CTRL)    [#3]=(CMD)       [#4]=(CAPSLK)\n"
              "[#5]=(R-SHIFT)   [#6]=(R-ALT)     [#7]=(R-CTRL)    [#8]=(L-SHIFT)   [#9]=(L-ALT)\n"
              "[#10]=(L-CTRL)   [#11]=(0)        [#12]=(1)        [#13]=(2)        [#14]=(3)\n"
              "[#15]=(4)        [#16]=(5)        [#17]=(6)        [#18]=(7)        [#19]=(8)\n"
              "[#20]=(9)        [#21]=(A)        [#22]=(B)        [#23]=(C)        [#24]=(D)\n"
              "[#25]=(E)        [#26]=(F)        [#27]=(G)        [#28]=(H)        [#29]=(I)\n"
              "[#30]=(J)        [#31]=(K)        [#32]=(L)        [#33]=(M)        [#34]=(N)\n"
              "[#35]=(O)        [#36]=(P)        [#37]=(Q)        [#38]=(R)        [#39]=(S)\n"
              "[#40]=(T)        [#41]=(U)        [#42]=(V)        [#43]=(W)        [#44]=(X)\n"
              "[#45]=(Y)        [#46]=(Z)        [#47]=(`)        [#48]=(-)        [#49]=(=)\n"
              "[#50]=(BACKSPC)  [#51]=(RTN)      [#52]=(ENTER)    [#53]=(TAB)      [#54]=(/)\n"
              "[#55]=(\\)        [#56]=(;)        [#57]=(')        [#58]=(.)        [#59]=(,)\n"
              "[#60]=([)        [#61]=(])        [#62]=(#)        [#63]=(ESC)      [#64]=(INSERT)\n"
              "[#65]=(DEL)      [#66]=(HOME)     [#67]=(END)      [#68]=(PGUP)     [#69]=(PGDWN)\n"
              "[#70]=(CSR-L)    [#71]=(CSR-R)    [#72]=(CSR-UP)   [#73]=(CSR-DWN)  [#74]=(NUMLK)\n"
              "[#75]=(NPAD/)    [#76]=(NPAD*)    [#77]=(NPAD-)    [#78]=(NPAD+)    [#79]=(NPAD.)\n"
              "[#80]=(NPAD=)    [#81]=(NPAD0)    [#82]=(NPAD1)    [#83]=(NPAD2)    [#84]=(NPAD3)\n"
              "[#85]=(NPAD4)    [#86]=(NPAD5)    [#87]=(NPAD6)    [#88]=(NPAD7)    [#89]=(NPAD8)\n"
              "[#90]=(NPAD9)    [#91]=(F1)       [#92]=(F2)       [#93]=(F3)       [#94]=(F4)\n"
              "[#95]=(F5)       [#96]=(F6)       [#97]=(F7)       [#98]=(F8)       [#99]=(F9)\n"
              "[#100]=(F10)     [#101]=(F11)     [#102]=(F12)     [#103]=(PRTSCR)  [#104]=(SCRLCK)\n"
              "[#105]=(PAUSE)   [#106]=(SPACE)\n"
              "\n"
              "Which key number do you use for recovery? (e.g. 64 for INSERT): \n"
              "According to the Windows Registry, Ruckstorm 2 has been installed to:\n"
              "\"C:\\Games\\Ruckstorm 2\"\n"
              "\n"
              "According to the Windows Registry, Glide Wrapper has been installed to:\n"
              "/opt/GlideWrap\n"
              "\n"
              "setwright has completed successfully! \n"
              "\n"
              "Press Return to continue . . .");
    EXPECT_EQ(Config(), std::string("NICK_NAME Hurtle\r\n"
                                    "USING_MOD true\r\n"
                                    "MOD_NAME VRX\r\n"
                                    "GAME_PATH C:\\Games\\Ruckstorm 2\r\n"
                                    "GAME_VERSION GRN\r\n"
                                    "MASTER_SERVER_ADDRESS ") +
                            kAddon_master_server_address +
                            "\r\n"
                            "RECOVERY_KEY 64\r\n"
                            "GLIDE_WRAPPER_PATH /opt/GlideWrap\r\n");
}

// Without a modification there is no MOD_NAME line; the wrapper folder is
// the uninstall command without its first character and its last 15, and
// none below 17 characters. An earlier file is replaced.
TEST_F(SetwrightTest, WrapperFolderFromTheUninstallCommand) {
    struct tCase {
        std::string uninstall;
        std::string wrapper_line;  // "" when the file has none
    };
    const tCase cases[] = {
        {"", ""},
        {"\"/Uninstall.exe\"", ""},  // 16 characters
        {"\"x/Uninstall.exe\"", "GLIDE_WRAPPER_PATH x\r\n"},
        {"C:\\Glide Wrap\\unins000.exe /S", "GLIDE_WRAPPER_PATH :\\Glide Wrap\\\r\n"},
    };
    for (const tCase& c : cases) {
        folder_.Write("ZRK Online (BETA)/ZRK_CONFIG.txt", "OLD FILE\r\n");
        tRegistry registry;
        registry.uninstall = c.uninstall;
        WriteRegistry(registry);
        tProgram_run run = Run("Nick false STD 91\n\n");
        EXPECT_EQ(run.code, 0) << c.uninstall;
        EXPECT_EQ(Config(), std::string("NICK_NAME Nick\r\n"
                                        "USING_MOD false\r\n"
                                        "GAME_PATH C:\\Games\\Ruckstorm 2\r\n"
                                        "GAME_VERSION STD\r\n"
                                        "MASTER_SERVER_ADDRESS ") +
                                kAddon_master_server_address + "\r\nRECOVERY_KEY 91\r\n" + c.wrapper_line)
            << c.uninstall;
        EXPECT_EQ(Count(run.out, "Glide Wrapper has been installed to:"), c.wrapper_line.empty() ? 0u : 1u);
    }
}

enum tSetup {
    eFull,
    eNo_game,
    eLower_case,
    eNo_addon_key,
    eNo_addon_value,
    eNo_separator,
    eMissing_folder,
    eGame_with_cr,
    eGame_with_nul,
    eAddon_with_cr,
};

// Scripted dialogues: what each answer does to the questions and the file.
struct tDialogue_case {
    const char* what;
    std::string input;
    tSetup setup;
    int code;
    std::string file_line;  // a line the file must hold; "" when no file may be written
    std::string prompt;     // a prompt and how often it shows
    size_t prompt_count;
    std::string output_part;  // text the transcript must hold
};

class SetwrightDialogueTest : public SetwrightTest {
  public:
    void Prepare(tSetup setup) {
        tRegistry registry;
        switch (setup) {
        case eFull: break;
        case eNo_game: registry.game_location = ""; break;
        case eLower_case:
            WriteRegistryText(
                "REGEDIT4\n\n[hkey_local_machine\\software\\pelvane\\ruckstorm2]\n\"EXECUTABLELOCATION\"=\"D:"
                "\\\\Ruck\"\n\n"
                "[HKEY_LOCAL_MACHINE\\software\\javasoft\\prefs\\COM\\grelmoth\\RUCKSTORM 2 ONLINE (beta)]\n"
                "\"executablelocation\"=" +
                Quoted(addon_folder_ + "/") + "\n");
            return;
        case eNo_addon_key: registry.addon_key = false; break;
        case eNo_addon_value: registry.addon_value = false; break;
        case eNo_separator: registry.addon_location = addon_folder_; break;
        case eMissing_folder: registry.addon_location = folder_.Path("Not There/"); break;
        case eGame_with_cr: registry.game_location = "C:\\Ruck\rMASTER_SERVER_ADDRESS evil"; break;
        case eGame_with_nul: registry.game_location = Bytes("C:\\Ru\0ck"); break;
        case eAddon_with_cr: registry.addon_location = addon_folder_ + "\r/"; break;
        }
        WriteRegistry(registry);
    }
};

TEST_F(SetwrightDialogueTest, ScriptedAnswers) {
    const std::string long_path(256, 'p');
    const std::string longest_path = "C:\\" + std::string(252, 'q');
    const tDialogue_case cases[] = {
        {"a capital T is not true", "Nick True TRUE true VRX STD 64\n", eFull, 0, "MOD_NAME VRX\r\n", kMod_prompt, 3,
         ""},
        {"the modification name is exact", "Nick true vrx Motorquest STD 64\n", eFull, 0, "MOD_NAME Motorquest\r\n",
         kMod_name_prompt, 2, ""},
        {"the version is exact", "Nick false std GRX GLD 64\n", eFull, 0, "GAME_VERSION GLD\r\n", kVersion_prompt, 3,
         ""},
        {"107 and -1 are asked again", "Nick false STD 107 -1 106\n", eFull, 0, "RECOVERY_KEY 106\r\n", kKey_prompt, 3,
         ""},
        {"0 is a key", "Nick false STD 0\n", eFull, 0, "RECOVERY_KEY 0\r\n", kKey_prompt, 1, ""},
        {"a non-number goes with its line", "Nick false STD x 12\n5\n", eFull, 0, "RECOVERY_KEY 5\r\n", kKey_prompt, 2,
         ""},
        {"a 14-character nick is cut to 11", "Hurtlemaster99 false STD 64\n", eFull, 0, "NICK_NAME Hurtlemaste\r\n",
         kNick_prompt, 1, ""},
        {"a typed path is one whole line", "Nick false STD 64 abc\nC:\\Ruck Storm 2\\  x\n", eNo_game, 0,
         "GAME_PATH C:\\Ruck Storm 2\\  x\r\n", kPath_prompt, 1,
         "\nYour Ruckstorm 2 executable path could not be found in the Windows Registry.\n"},
        {"a typed path over 255 characters is asked again",
         "Nick false STD 64\n" + long_path + "\n" + longest_path + "\r\n", eNo_game, 0,
         "GAME_PATH " + longest_path + "\r\n", kPath_prompt, 2, "longer than 255 characters"},
        {"keys and names in another case", "Nick false STD 64\n", eLower_case, 0, "GAME_PATH D:\\Ruck\r\n",
         kPath_prompt, 0, "\"D:\\Ruck\"\n"},
        {"a folder without its separator", "Nick false STD 64\n", eNo_separator, 0, "NICK_NAME Nick\r\n", kNick_prompt,
         1, kSucceeded},
        {"no add-on key", "Nick false STD 64\n", eNo_addon_key, 1, "", kSucceeded, 0,
         "\nYour ZRK executable path could not be found in the Windows Registry.\nsetwright has failed!\n\n\n"},
        {"an add-on key without its folder", "Nick false STD 64\n", eNo_addon_value, 1, "", kSucceeded, 0,
         "\nYour ZRK executable path could not be read from the Windows Registry.\nsetwright has failed!\n"},
        {"an add-on folder that is missing", "Nick false STD 64\n", eMissing_folder, 1, "", kSucceeded, 0,
         "ZRK_CONFIG.txt\" could not be written.\nsetwright has failed!\n"},
        {"a nick with control characters is asked again", Bytes("Ni\0ck Ni\x1b[1mck Ni\b\x07 Nick false STD 64\n"),
         eFull, 0, "NICK_NAME Nick\r\n", kNick_prompt, 4, "holds a control character"},
        {"a typed path with a lone CR or a NUL is asked again",
         Bytes("Nick false STD 64\nC:\\A\rMASTER_SERVER_ADDRESS evil\nC:\\B\0x\nC:\\Good\n"), eNo_game, 0,
         "GAME_PATH C:\\Good\r\n", kPath_prompt, 3, "holds a control character"},
        {"a registry game path holding a CR is refused", "Nick false STD 64\nC:\\Typed\n", eGame_with_cr, 0,
         "GAME_PATH C:\\Typed\r\n", kPath_prompt, 1, "could not be found in the Windows Registry"},
        {"a registry game path holding a NUL is refused", "Nick false STD 64\nC:\\Typed\n", eGame_with_nul, 0,
         "GAME_PATH C:\\Typed\r\n", kPath_prompt, 1, "could not be found in the Windows Registry"},
        {"an add-on folder holding a CR is refused", "Nick false STD 64\n", eAddon_with_cr, 1, "", kSucceeded, 0,
         "\nYour ZRK executable path could not be read from the Windows Registry.\nsetwright has failed!\n"},
    };
    for (const tDialogue_case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(config_);
        Prepare(c.setup);
        tProgram_run run = Run(c.input);
        EXPECT_EQ(run.code, c.code) << run.out;
        const std::string file = Config();
        if (c.file_line.empty()) {
            EXPECT_EQ(file, "<missing>");
            EXPECT_EQ(Count(run.out, kFailed), 1u);
        } else {
            EXPECT_NE(file.find(c.file_line), std::string::npos) << file;
            EXPECT_EQ(Count(run.out, kSucceeded), 1u);
            // No control character but the CR LF that ends each line.
            for (size_t k = 0; k < file.size(); k++) {
                unsigned char u = static_cast<unsigned char>(file[k]);
                bool line_end = (u == '\r' && k + 1 < file.size() && file[k + 1] == '\n') ||
                                (u == '\n' && k > 0 && file[k - 1] == '\r');
                EXPECT_TRUE(line_end || (u >= 0x20 && u != 0x7F)) << "byte " << k << " of\n" << file;
            }
        }
        EXPECT_EQ(Count(run.out, c.prompt), c.prompt_count);
        EXPECT_NE(run.out.find(c.output_part), std::string::npos) << run.out;
        EXPECT_EQ(run.out.size() - run.out.rfind("\n\nPress Return to continue . . ."), 32u) << "the pause ends it";
    }
}

// An earlier file stays as it was when nothing new is written: a failure
// never leaves half a file.
TEST_F(SetwrightDialogueTest, FailuresKeepTheEarlierFile) {
    for (tSetup setup : {eNo_addon_key, eNo_addon_value}) {
        folder_.Write("ZRK Online (BETA)/ZRK_CONFIG.txt", "EARLIER\r\n");
        Prepare(setup);
        EXPECT_EQ(Run("Nick false STD 64\n").code, 1);
        EXPECT_EQ(Config(), "EARLIER\r\n");
    }
    std::string earlier = folder_.Write("ZRK Online (BETA)/ZRK_CONFIG.txt", "READ ONLY\r\n");
    ASSERT_EQ(chmod(earlier.c_str(), 0444), 0);
    Prepare(eFull);
    tProgram_run run = Run("Nick false STD 64\n");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.out.find("could not be written"), std::string::npos);
    EXPECT_EQ(Count(run.out, kSucceeded), 0u);
    EXPECT_EQ(Config(), "READ ONLY\r\n");
}

// At the end of its input setwright stops asking, names the question left
// unanswered, and writes nothing; a run that asked for ever would be cut
// short and fail here.
TEST_F(SetwrightDialogueTest, EndOfInputAtEachQuestion) {
    struct tCase {
        std::string input;
        tSetup setup;
        const char* unanswered;
    };
    const tCase cases[] = {
        {"", eFull, "your Nick Name"},
        {"  \n\t", eFull, "your Nick Name"},
        {"Nick", eFull, "whether you use a Modification"},
        {"Nick maybe", eFull, "whether you use a Modification"},
        {"Nick true", eFull, "the name of the Modification"},
        {"Nick false", eFull, "your version"},
        {"Nick false STD", eFull, "your recovery key"},
        {"Nick false STD 200", eFull, "your recovery key"},
        {"Nick false STD -", eFull, "your recovery key"},
        {"Nick false STD 64", eNo_game, "the Ruckstorm 2 path"},
        {"Nick false STD 64\n" + std::string(300, 'p'), eNo_game, "the Ruckstorm 2 path"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.input);
        Prepare(c.setup);
        tProgram_run run = Run(c.input);
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.out.find(std::string("\nThe input ended before ") + c.unanswered + " was given.\n" + kFailed),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(Config(), "<missing>");
    }
}

// A command line is refused before anything is asked; an unreadable registry
// is named, and nothing is written.
TEST_F(SetwrightDialogueTest, ArgumentsAndAnUnreadableRegistry) {
    Prepare(eFull);
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{{"x"}, {""}, {"-h", "y"}}) {
        tProgram_run run = Run("Nick false STD 64\n", arguments);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("usage: setwright", 0), 0u) << run.err;
        EXPECT_EQ(Count(run.err, "\n"), 1u) << "one line";
    }
    EXPECT_EQ(Config(), "<missing>");

    fs::remove(registry_file_);
    fs::create_directories(registry_file_);
    tProgram_run run = Run("Nick false STD 64\n");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.out.find("\nThe Windows Registry file \"" + registry_file_ + "\" cannot be read.\n" + kFailed),
              std::string::npos)
        << run.out;
    EXPECT_EQ(Config(), "<missing>");

    // A missing registry file is an empty registry: the path is asked for,
    // then the add-on key is missing.
    fs::remove(registry_file_);
    run = Run("Nick false STD 64\nC:\\Ruck\n");
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(Count(run.out, kPath_prompt), 1u);
    EXPECT_NE(run.out.find("Your ZRK executable path could not be found"), std::string::npos);
}

// The closing pause waits for a line of its own: the rest of the last
// answer's line does not end it.
TEST_F(SetwrightDialogueTest, PauseWaitsForANewLine) {
    Prepare(eFull);
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    FILE* out = tmpfile();
    FILE* err = tmpfile();
    ASSERT_TRUE(out && err);
    pid_t child =
        StartProgram(kSetwright, {}, folder_.path(), {{"RUCKSTORM_REGISTRY", registry_file_}}, input[0], out, err);
    close(input[0]);
    const std::string answers = "Nick false STD 64 and more\n";
    ASSERT_EQ(write(input[1], answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
    ASSERT_TRUE(WaitForFile(config_));
    usleep(200000);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "still waiting";
    ASSERT_EQ(write(input[1], "\n", 1), 1);
    close(input[1]);
    EXPECT_EQ(WaitForProgram(child), 0);
    fclose(err);
    EXPECT_EQ(ReadBack(out).substr(0, 9), "Welcome t");
}

}  // namespace
