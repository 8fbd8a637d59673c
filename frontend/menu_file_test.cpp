// Menu description files: every value lands in its field, bad files end
// with a fatal error naming the file and the value, texts are cut to their
// field, and backdrop names cannot leave the data folder.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/frontend_test_support.h"
#include "platform/platform_test_support.h"

namespace {

// Writes small description files into the data folder, loads them into one global menu and checks
// either the filled fields or the fatal message. MenuFile joins a header, the items built by Item
// and a tail into the file's text; Write puts it in place, and LoadText runs the load and returns
// the message, empty when the load went through. SetUp clears and names the global menu first,
// since the loader finds the file by that name. The shared list tests overwrite two lists the
// folder already holds, so their helper puts the saved texts back after each case.
tFrontend_menu gFixture_menu;

// Binary mode keeps the line ends as they are, so the result is the file's exact bytes. A file
// that cannot be opened gives an empty string.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Text of a description file: the header, the items given as text blocks,
// then the tail (scroll lists, groups, bars).
std::string MenuFile(const std::string& name, int count, const std::string& items, const std::string& tail,
                     const std::string& version = "VERSION 3") {
    return "@ fixture\n" + version + "\n" + name + "\n" + std::to_string(count) + "\n1\nFIXBACK.PIX\n" + items + tail;
}

// An item whose lines hold base + 1, base + 2, ... (text "T<base>").
std::string Item(int base, const std::string& text = "", int grouped = 0) {
    // An item takes eleven lines. With grouped set it names group 1 and bar 1, so the tail must
    // then describe a bar, or the load fails.
    std::string t = text.empty() ? "T" + std::to_string(base) : text;
    auto n = [&](int k) { return std::to_string(base + k); };
    // Fonts 1 and 2 and picture 0 are fixed, because the loader refuses numbers beyond its tables;
    // base + 5 is skipped for that reason. The comma, slash and tab are mixed on purpose: each has
    // to separate two numbers.
    return t + "\n" + n(1) + ", " + n(2) + "\n" + n(3) + "/" + n(4) + "\n" + "1\t2\n0\n" + n(6) + "\n" + n(7) + "\n" +
           (grouped ? "1\n1\n" : "0\n0\n") + n(8) + "\n" + n(9) + "\n";
}

// The values from 70 up differ from one another, so one that lands in the wrong field shows. The
// rows and the items of the group and the bar stay within 0 to 2, because they are checked against
// a menu of three items. The # lines are passed over by the loader.
const char kTail[] =
    "# scroll lists\n1\n70, 71\n2, 1\n1, 2\n72\n73, 74\n75, 76\n"
    "# groups\n1\n81, 82\n0, 2\n90, 85\n86, 87\n88, 89\n"
    "# bars\n1\n91, 92\n1, 2\n";

// One broken shared list: the file to replace, its new text, and the piece of text the fatal
// message must contain.
struct tShared_list_case {
    const char* file;
    const char* text;
    const char* wanted;
};

class MenuFileTest : public FrontendTest {
  protected:
    void SetUp() override {
        FrontendTest::SetUp();
        // The file does not supply visible, so after the clearing it is set by hand below; the
        // scroll list test relies on rows starting out shown.
        std::memset(&gFixture_menu, 0, sizeof gFixture_menu);
        std::snprintf(gFixture_menu.name, sizeof gFixture_menu.name, "Fixture");
        gFixture_menu.item_count = 3;
        for (tFrontend_item& item : gFixture_menu.items) {
            item.visible = 1;
        }
    }
    void TearDown() override {
        // Some tests have removed the file themselves; remove on a missing file just returns
        // false.
        std::filesystem::remove(Path("Fixture.TXT"));
        FrontendTest::TearDown();
    }
    // The full path, for direct file calls; the folder's own Write takes a path relative to the
    // data folder.
    static std::string Path(const std::string& name) { return gData_folder->path() + "/DATA/INTRFACE/" + name; }
    static void Write(const std::string& text) { gData_folder->Write("DATA/INTRFACE/Fixture.TXT", text); }
    // Each text in its file ends the load with a message naming the file.
    template <size_t N>
    static void ExpectSharedListsRefused(const tShared_list_case (&cases)[N]) {
        std::string images = gData_folder->path() + "/DATA/INTRFACE/MENUIMAGES.TXT";
        std::string models = gData_folder->path() + "/DATA/INTRFACE/MENUMODELS.TXT";
        // Both lists are saved before the first case and both are written back after each one,
        // whichever was replaced, so a case starts from one broken file at most.
        std::string saved_images = ReadWhole(images);
        std::string saved_models = ReadWhole(models);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            gData_folder->Write(std::string("DATA/INTRFACE/") + c.file, c.text);
            std::string text = FatalText([&] {
                // c.file is a char pointer, so it is wrapped in a string to compare the characters
                // and not the addresses.
                if (std::string(c.file) == "MENUIMAGES.TXT") {
                    FRONTEND_LoadMenuImages();
                } else {
                    FRONTEND_LoadMenuModels();
                }
            });
            // A list that loads gives an empty message, which cannot contain the wanted text, so a
            // missing refusal fails here too. EXPECT rather than ASSERT lets the lists be restored
            // after a failure.
            EXPECT_NE(text.find(c.wanted), std::string::npos) << text;
            EXPECT_NE(text.find(c.file), std::string::npos) << text;
            gData_folder->Write("DATA/INTRFACE/MENUIMAGES.TXT", saved_images);
            gData_folder->Write("DATA/INTRFACE/MENUMODELS.TXT", saved_models);
        }
    }
    // The fatal message a load ends with, "" when it loads.
    std::string LoadText() {
        return FatalText([] { FRONTEND_LoadMenuFile(&gFixture_menu); });
    }
};

TEST_F(MenuFileTest, EveryLineLandsInItsField) {
    // The three items cover the three kinds of text: XXX stands for no text, underscores turn into
    // spaces, and the third is kept as it is.
    Write(MenuFile("Fixture", 3, Item(10, "XXX", 1) + Item(20, "A_long_name", 1) + Item(30, "", 1), kTail));
    ASSERT_EQ(LoadText(), "");
    const tFrontend_menu& m = gFixture_menu;
    EXPECT_EQ(m.loaded, 1);
    EXPECT_EQ(m.skip_group_on_move, 1);
    EXPECT_STREQ(m.backdrop_name, "FIXBACK.PIX");
    EXPECT_STREQ(m.items[0].text, "");
    EXPECT_STREQ(m.items[1].text, "A long name");
    EXPECT_STREQ(m.items[2].text, "T30");
    const tFrontend_item& it = m.items[1];
    // Item 1 was built with base 20, so x is 20 + 1 = 21 and pulse_group 20 + 9 = 29. The place is
    // stored twice, in x, y and in home_x, home_y.
    const int fields[][2] = {{it.x, 21},     {it.y, 22},          {it.home_x, 21},     {it.home_y, 22},
                             {it.width, 23}, {it.height, 24},     {it.font, 1},        {it.highlight_font, 2},
                             {it.image, 0},  {it.spare, 26},      {it.toggleable, 27}, {it.group, 1},
                             {it.bar, 1},    {it.fixed_size, 28}, {it.pulse_group, 29}};
    for (size_t i = 0; i < std::size(fields); i++) {
        EXPECT_EQ(fields[i][0], fields[i][1]) << "field " << i;
    }
    // The scroll list's rows: top 1 of rows 1..2 with two shown.
    const tFrontend_scroll_list& list = m.scroll_lists[0];
    EXPECT_EQ(m.scroll_list_count, 1);
    EXPECT_EQ(list.data_count, 71);
    EXPECT_EQ(list.visible_rows, 2);
    EXPECT_EQ(list.top, 1);
    EXPECT_EQ(list.saved_top, 1);
    EXPECT_EQ(list.first_row, 1);
    EXPECT_EQ(list.last_row, 2);
    EXPECT_EQ(list.values[0], 72);
    EXPECT_EQ(list.values[4], 76);
    // The group: words 1-2, 3-4, 10-5, 6-7, 8-9.
    const tFrontend_group& g = m.groups[0];
    EXPECT_EQ(g.words[0], 81);
    EXPECT_EQ(g.words[1], 82);
    EXPECT_EQ(g.first_item, 0);
    EXPECT_EQ(g.last_item, 2);
    EXPECT_EQ(g.more[5], 90);  // word 10
    EXPECT_EQ(g.more[0], 85);  // word 5
    EXPECT_EQ(g.more[1], 86);
    EXPECT_EQ(g.more[2], 87);
    EXPECT_EQ(g.more[3], 88);
    EXPECT_EQ(g.more[4], 89);
    EXPECT_EQ(m.bars[0].unused[0], 91);
    EXPECT_EQ(m.bars[0].first_item, 1);
    EXPECT_EQ(m.bars[0].last_item, 2);
}

TEST_F(MenuFileTest, ScrollRowsBeyondTheShownOnesAreHidden) {
    // Rows 0..3 from the top 0, three shown.
    std::string tail = "1\n0, 4\n3, 0\n0, 3\n0\n0, 0\n0, 0\n0\n0\n";
    // All four rows belong to the list, but three fit: rows 0 to 2 keep visible at 1 and row 3 is
    // turned off.
    Write(MenuFile("Fixture", 4, Item(10) + Item(20) + Item(30) + Item(40), tail));
    gFixture_menu.item_count = 4;
    ASSERT_EQ(LoadText(), "");
    for (int row = 0; row < 4; row++) {
        EXPECT_EQ(gFixture_menu.items[row].visible, row < 3) << row;
    }
}

TEST_F(MenuFileTest, ACountThatDisagreesIsReadWithTheFilesCount) {
    // SetUp left the menu expecting three items and the file has two; the file's count replaces
    // the menu's without an error.
    Write(MenuFile("Fixture", 2, Item(10) + Item(20), "0\n0\n0\n"));
    ASSERT_EQ(LoadText(), "");
    EXPECT_EQ(gFixture_menu.item_count, 2);
    EXPECT_STREQ(gFixture_menu.items[1].text, "T20");
}

TEST_F(MenuFileTest, ALongTextIsCutToItsField) {
    std::string text(400, 'W');
    Write(MenuFile("Fixture", 1, Item(10, text), "0\n0\n0\n"));
    ASSERT_EQ(LoadText(), "");
    // One place of the field is kept for the closing zero. The numbers after the long line still
    // have to load, so the part cut off must not be read as the item's place.
    EXPECT_EQ(std::string(gFixture_menu.items[0].text), std::string(kFrontend_item_text_capacity - 1, 'W'));
}

TEST_F(MenuFileTest, BadFilesEndWithAnErrorNamingTheFileAndTheValue) {
    // These items name bar 1, so they load only with a tail that has a bar; one case below uses
    // just that.
    const std::string three = Item(10, "", 1) + Item(20, "", 1) + Item(30, "", 1);
    // Several tails stop right after the bad number, so the count has to be refused before
    // anything it announces is read. Index cases go past the three items: row 7, item 9 and item
    // -1.
    const struct {
        std::string file;
        std::string wanted;
    } cases[] = {
        {MenuFile("Fixture", 3, three, kTail, "VERSON 3"), "must start with \"VERSION\""},
        {MenuFile("Fixture", 3, three, kTail, "VERSION 2"), "Can't cope with version 2"},
        {MenuFile("Fixture", 101, three, kTail), "items 101"},
        {MenuFile("Fixture", -1, three, kTail), "items -1"},
        {MenuFile("Fixture", 3, three, "101\n"), "scroll lists 101"},
        {MenuFile("Fixture", 3, three, "1\n0, 1\n1, 0\n0, 7\n0\n0, 0\n0, 0\n"), "row 7"},
        {MenuFile("Fixture", 3, three, "0\n101\n"), "groups 101"},
        {MenuFile("Fixture", 3, three, "0\n1\n0, 0\n2, 9\n0, 0\n0, 0\n0, 0\n"), "group item 9"},
        {MenuFile("Fixture", 3, three, "0\n0\n101\n"), "bars 101"},
        {MenuFile("Fixture", 3, three, "0\n0\n1\n0, 0\n-1, 2\n"), "bar item -1"},
        {MenuFile("Fixture", 3, three, "0\n0\n0\n"), "bar 1"},  // items name bar 1, the file has none
        {MenuFile("Fixture", 1, "T\n0,0\n0,0\n0,0\n64\n0\n0\n0\n0\n0\n0\n", "0\n0\n0\n"), "picture 64"},
        {MenuFile("Fixture", 1, "T\n0,0\n0,0\n27,0\n0\n0\n0\n0\n0\n0\n0\n", "0\n0\n0\n"), "font 27"},
        {MenuFile("Fixture", 1, "T\n0,0\n0,0\n0,0\n0\n0\n0\n101\n0\n0\n0\n", "0\n0\n0\n"), "group 101"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted);
        // SetUp runs once for the whole test, so the menu is reset here for each case; a load that
        // failed halfway may have left values in it.
        std::memset(&gFixture_menu, 0, sizeof gFixture_menu);
        std::snprintf(gFixture_menu.name, sizeof gFixture_menu.name, "Fixture");
        gFixture_menu.item_count = 3;
        Write(c.file);
        std::string text = LoadText();
        EXPECT_NE(text.find(c.wanted), std::string::npos) << text;
        // The two version messages are not required to name the file.
        if (c.wanted.find("VERSION") == std::string::npos && c.wanted.find("version") == std::string::npos) {
            EXPECT_NE(text.find("Fixture.TXT"), std::string::npos) << text;
        }
    }
    // With no file at all, the message must still name it.
    std::filesystem::remove(Path("Fixture.TXT"));
    std::string missing = LoadText();
    EXPECT_NE(missing.find("Fixture.TXT"), std::string::npos) << missing;
}

TEST_F(MenuFileTest, ItemPlacesAndSizesOffTheScreenAreRefusedWithTheirLine) {
    // The limits themselves are allowed: 640 and 480 load, while 641 and 481 do not. 4294967296
    // does not fit an int and has to be read as the largest one, 2147483647; wrapped round it
    // would be 0 and pass.
    const struct {
        const char* place;
        const char* size;
        const char* wanted;  // "" when it loads
    } cases[] = {
        {"4294967296, 0", "0, 0", "\"x 2147483647\""},
        {"-1, 0", "0, 0", "\"x -1\""},
        {"0, 481", "0, 0", "\"y 481\""},
        {"0, 0", "641, 10", "\"width 641\""},
        {"0, 0", "10, -1", "\"height -1\""},
        {"0, 0", "2147483647, 0", "\"width 2147483647\""},
        {"640, 480", "640, 480", ""},
    };
    for (const auto& c : cases) {
        // The string in the middle is needed, as two char pointers cannot be added.
        SCOPED_TRACE(c.place + std::string(" / ") + c.size);
        gFixture_menu.item_count = 1;
        // Lines 7 to 9: the text, the place, the size.
        Write(MenuFile("Fixture", 1, std::string("T\n") + c.place + "\n" + c.size + "\n0,0\n0\n0\n0\n0\n0\n0\n0\n",
                       "0\n0\n0\n"));
        std::string text = LoadText();
        if (c.wanted[0] == 0) {
            EXPECT_EQ(text, "");
            continue;
        }
        int line = std::string(c.wanted).find("width") != std::string::npos ||
                           std::string(c.wanted).find("height") != std::string::npos
                       ? 9
                       : 8;
        EXPECT_NE(text.find(std::string("Mysterious ") + c.wanted + " in "), std::string::npos) << text;
        EXPECT_NE(text.find("Fixture.TXT (line " + std::to_string(line) + ")"), std::string::npos) << text;
    }
}

TEST_F(MenuFileTest, AMenusFileIsReadOnceARun) {
    Write(MenuFile("Fixture", 3, Item(10, "", 1) + Item(20, "", 1) + Item(30, "", 1), kTail));
    FRONTEND_LoadMenuFileOnce(&gFixture_menu);
    // With the file gone, a second read would end in a fatal error, and the 5 set below would not
    // survive a reload, since the file says 11.
    std::filesystem::remove(Path("Fixture.TXT"));
    gFixture_menu.items[0].x = 5;
    EXPECT_EQ(ExitCodeOf([] { FRONTEND_LoadMenuFileOnce(&gFixture_menu); }), -1);
    EXPECT_EQ(gFixture_menu.items[0].x, 5);
}

TEST_F(MenuFileTest, BackdropNamesStayInsideTheDataFolder) {
    FRONTEND_CreateBackdropMaterials();
    // Refused are names without a stem or an extension, with a slash, backslash or drive colon,
    // and with dots for a stem.
    const char* refused[] = {"", "A", ".PIX", "..\\..\\X.PIX", "C:X.PIX", "A/B.PIX", "A\\B.PIX", "....PIX"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        std::snprintf(gFixture_menu.backdrop_name, sizeof gFixture_menu.backdrop_name, "%s", name);
        FRONTEND_LoadBackdrop(&gFixture_menu);
        EXPECT_EQ(gFrontend.backdrop, nullptr);
    }
    // A failed load does not stop the next menu loading its own: the loose
    // picture of the demo's newgame and the archived one of Main.
    for (const char* name : {"NOSUCH.PIX", "NEWBACK.PIX", "NOSUCH.PIX", "MAINBACK.PIX"}) {
        SCOPED_TRACE(name);
        std::snprintf(gFixture_menu.backdrop_name, sizeof gFixture_menu.backdrop_name, "%s", name);
        FRONTEND_LoadBackdrop(&gFixture_menu);
        bool wanted = std::string(name) != "NOSUCH.PIX";
        // ASSERT stops the test before the size checks would read through a null backdrop.
        ASSERT_EQ(gFrontend.backdrop != nullptr, wanted);
        if (wanted) {
            EXPECT_EQ(gFrontend.backdrop->width, 640);
            EXPECT_EQ(gFrontend.backdrop->height, 480);
        }
    }
}

TEST_F(MenuFileTest, SharedListsLongerThanTheirRoomAreRefused) {
    FRONTEND_CreateBackdropMaterials();
    // The models file holds three counts, each with its own limit. A first count of 0 is accepted,
    // which lets the later cases reach the second and third.
    const tShared_list_case cases[] = {
        {"MENUMODELS.TXT", "@\n13\n", "count 13"},     {"MENUMODELS.TXT", "@\n0\n13\n", "count 13"},
        {"MENUMODELS.TXT", "@\n0\n0\n7\n", "count 7"}, {"MENUMODELS.TXT", "@\n-2\n", "count -2"},
        {"MENUIMAGES.TXT", "@\n57\n", "count 57"},
    };
    ExpectSharedListsRefused(cases);
}

TEST_F(MenuFileTest, SharedListsShortOfTheirCountOrWithoutOneAreRefused) {
    FRONTEND_CreateBackdropMaterials();
    const tShared_list_case cases[] = {
        {"MENUIMAGES.TXT", "@\n0\n", "count 0"},
        {"MENUIMAGES.TXT", "@\n-0\nARROWUP\n", "count 0"},
        {"MENUIMAGES.TXT", "@\n+1\nARROWUP\n", "count 1"},
        {"MENUIMAGES.TXT", "@\n3\nARROWUP\nARROWDN\n", "(cut short after line 4)"},
        {"MENUIMAGES.TXT", "@\n2\rARROWUP\rARROWDN\r", "count 2"},
        {"MENUIMAGES.TXT", "@ images\r2\rARROWUP\rARROWDN\r", "(cut short after line 1)"},
        {"MENUIMAGES.TXT", "@\n", "(cut short after line 1)"},
        {"MENUMODELS.TXT", "@\n4\nBIGDISC\n", "(cut short after line 3)"},
        {"MENUMODELS.TXT", "@\n1\nBIGDISC\n-0\n", "count 0"},
        {"MENUMODELS.TXT", "@\n1\nBIGDISC\n0\n", "(cut short after line 4)"},
        {"MENUMODELS.TXT", "@\n2\nBIGDISC\n1\n", "Mysterious \"1.DAT\" in "},
        {"MENUMODELS.TXT", "@\n1\nBIGDISC\n-3\n", "MENUMODELS.TXT (line 4)"},
    };
    ExpectSharedListsRefused(cases);
}

}  // namespace
