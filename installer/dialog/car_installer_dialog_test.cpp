// The dialog on its own X server: lists, descriptions, pictures, layout and
// the buttons, driven through the widgets' own signals.
#include "installer/dialog/car_installer_dialog.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "addon/test_program.h"
#include "host/test_folder.h"

namespace {

namespace fs = std::filesystem;

// Process id of the X server, -1 while there is none. TearDownTestSuite signals it only when it is
// above 0, because kill() with -1 would signal every process the user may signal.
pid_t gXvfb = -1;
// Set once for the suite and checked by each SetUp, so a failed start is reported in every test of
// the fixture.
bool gDisplay_ready = false;

// Starts Xvfb on a free display it reports through a pipe; false when it
// does not start.
bool StartXvfb() {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return false;
    // The child inherits both ends of the pipe, and Xvfb gets the number of the write end as text.
    // If fork fails, gXvfb is -1, the reading loop is skipped and the empty number gives false.
    gXvfb = fork();
    if (gXvfb == 0) {
        close(pipe_fds[0]);
        std::string fd = std::to_string(pipe_fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               (char*)nullptr);
        // Reached only when Xvfb cannot be run. _exit leaves without running the exit handlers or
        // flushing the stdio buffers copied from the test process.
        _exit(127);
    }
    // The parent must drop its own write end: only then does read() return 0 when the child dies
    // without reporting, instead of waiting out the timeout.
    close(pipe_fds[1]);
    std::string number;
    struct pollfd wait_for = {pipe_fds[0], POLLIN, 0};
    // Xvfb writes its display number as digits and a line feed, so "99\n" gives number "99" and
    // DISPLAY ":99". The 30 seconds apply to each wait for a byte, not to the whole start.
    while (gXvfb > 0 && poll(&wait_for, 1, 30000) > 0) {
        char c;
        if (read(pipe_fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(pipe_fds[0]);
    if (number.empty()) return false;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

// One X server and one GTK initialisation serve the whole suite, while each test gets its own game
// folder and dialog. The tests use relative paths, so they depend on SetUp having made that folder
// the current one.
class DialogTest : public ::testing::Test {
  protected:
    // The order matters: StartXvfb sets DISPLAY, which gtk_init_check then reads. When the server
    // does not start, GTK is not tried at all.
    static void SetUpTestSuite() { gDisplay_ready = StartXvfb() && gtk_init_check(nullptr, nullptr); }
    static void TearDownTestSuite() {
        if (gXvfb > 0) {
            kill(gXvfb, SIGTERM);
            // Waits for the server to go, so that no zombie process stays behind.
            waitpid(gXvfb, nullptr, 0);
            gXvfb = -1;
        }
    }
    void SetUp() override {
        // Never skipped: a machine without Xvfb fails here.
        ASSERT_TRUE(gDisplay_ready) << "Xvfb did not start or GTK cannot open its display";
        ASSERT_NE(getcwd(previous_, sizeof(previous_)), nullptr);
        // The demo game's cars, packages and pictures.
        std::string demo = RUCKSTORM_BUILD_DIR "/game";
        fs::create_directories(folder_.Path("DATA/INTRFACE"));
        fs::copy(demo + "/DATA/OPPONENT.TXT", folder_.Path("DATA/OPPONENT.TXT"));
        fs::copy(demo + "/DATA/INTRFACE/CARIMAGE", folder_.Path("DATA/INTRFACE/CARIMAGE"), fs::copy_options::recursive);
        for (const auto& entry : fs::directory_iterator(demo)) {
            if (entry.path().extension() == ".RKC") fs::copy(entry.path(), folder_.Path(entry.path().filename()));
        }
        // Comes last, once the folder is filled; from here on names such as DATA/OPPONENT.TXT mean
        // the test's copies and not the demo's files.
        ASSERT_EQ(chdir(folder_.path().c_str()), 0);
    }
    void TearDown() override {
        // The dialog goes first and its remaining events are run while the test's folder is still
        // current; only then is the previous folder restored.
        dialog_.reset();
        Pump();
        ASSERT_EQ(chdir(previous_), 0);
    }

    // Runs the main loop until nothing is pending, then until done() holds
    // (at most a few seconds).
    static bool Pump(const std::function<bool()>& done = [] { return true; }) {
        for (int round = 0; round < 500; round++) {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            if (round >= 2 && done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Builds a fresh dialog, replacing an earlier one, and waits until it is mapped and has
    // installed cars. The result of the wait is not passed on: if the list stays empty, the rounds
    // run out and the test itself has to check what happened.
    void Open() {
        dialog_ = std::make_unique<CCarInstallerDlg>();
        // Must be set before the window is shown, since the first show loads the lists and may
        // already report an error; a modal box would then wait for a player. The hook is a plain
        // function pointer, so the lambda cannot capture and the texts go to a static vector.
        dialog_->message = [](GtkWindow*, const std::string& text, bool) { gMessages.push_back(text); };
        gMessages.clear();
        gtk_widget_show(dialog_->window);
        Pump([this] { return gtk_widget_get_mapped(dialog_->window) && Rows(kId_installed_list).size() > 0; });
    }
    std::vector<std::string> Rows(int id) {
        std::vector<std::string> names;
        GList* rows = gtk_container_get_children(GTK_CONTAINER(dialog_->controls[id]));
        for (GList* row = rows; row != nullptr; row = row->next) {
            names.push_back(gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(row->data)))));
        }
        // Frees only the list's nodes; the rows still belong to the list box.
        g_list_free(rows);
        return names;
    }
    // Gives null when the index is past the last row, and selecting null clears the selection.
    GtkListBoxRow* Row(int id, int index) {
        return gtk_list_box_get_row_at_index(GTK_LIST_BOX(dialog_->controls[id]), index);
    }
    std::string Text(int id) {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(dialog_->controls[id]));
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
        std::string out = text;
        g_free(text);
        return out;
    }
    void Click(int id) {
        gtk_button_clicked(GTK_BUTTON(dialog_->controls[id]));
        Pump();
    }
    // Whether the picture view shows the picture, sampled across its six tiles.
    bool ViewShows(int view_id, const tCar_image& image) {
        GdkWindow* window = gtk_widget_get_window(dialog_->controls[view_id]);
        GtkAllocation at;
        gtk_widget_get_allocation(dialog_->controls[view_id], &at);
        // A view with a window of its own is drawn from its window's origin.
        bool own = gtk_widget_get_has_window(dialog_->controls[view_id]);
        // The smaller of view and picture in each direction keeps the samples inside both.
        int width = std::min<int>(at.width, kCar_image_width), height = std::min<int>(at.height, kCar_image_height);
        GdkPixbuf* shot = gdk_pixbuf_get_from_window(window, own ? 0 : at.x, own ? 0 : at.y, width, height);
        if (shot == nullptr) return false;
        bool same = true;
        const guchar* pixels = gdk_pixbuf_get_pixels(shot);
        int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
        for (int y = 5; y < height; y += 20) {
            for (int x = 3; x < width; x += 17) {
                // The two buffers are laid out differently: the capture has its own row stride and
                // three or four channels, the picture has packed rows of three bytes a pixel. The
                // sample at x 3, y 5 is at 5 * stride + 3 * channels in one and (5 *
                // kCar_image_width + 3) * 3 in the other.
                const guchar* p = pixels + y * stride + x * channels;
                const uint8_t* q = image.rgb.data() + ((size_t)y * kCar_image_width + x) * 3;
                same = same && p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
            }
        }
        g_object_unref(shot);
        return same;
    }
    // For comparing a stored description, whose lines may end in carriage return and line feed,
    // with the text view's contents.
    static std::string LineFeeds(std::string text) {
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    }
    std::string File(const std::string& name) {
        std::string text;
        ReadGameFile(name, &text);
        return text;
    }

    // Static because the capture-free message hook fills it; Open empties it, so it holds the
    // messages of the latest dialog only.
    static inline std::vector<std::string> gMessages;
    TempFolder folder_{"hauldrift"};
    char previous_[4096];
    std::unique_ptr<CCarInstallerDlg> dialog_;
};

TEST_F(DialogTest, ShowsBothListsWithDescriptionsPicturesAndTheControlsInPlace) {
    // Read before the dialog opens, as the reference for the backup checked below and for the file
    // after "Can".
    std::string opponents = File("DATA/OPPONENT.TXT");
    Open();
    EXPECT_TRUE(gMessages.empty()) << gMessages[0];
    EXPECT_EQ(Rows(kId_installed_list),
              (std::vector<std::string>{"Zipper Mk1", "Grinder", "Tumbler", "Bruiser", "Wasp"}));
    std::vector<std::string> available = Rows(kId_available_list);
    // Compared as a set: the order of the available cars is not part of what is checked, so the
    // Scrapjet's row is looked up later.
    EXPECT_EQ(std::set<std::string>(available.begin(), available.end()),
              (std::set<std::string>{"Ironhog", "Scrapjet"}));
    EXPECT_EQ(File("DATA/OPPONENT.OLD"), opponents);
    EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(dialog_->about_item)), "_About Hauldrift...");
    EXPECT_TRUE(gtk_menu_item_get_use_underline(GTK_MENU_ITEM(dialog_->about_item)));
    GList* icons = gtk_window_get_icon_list(GTK_WINDOW(dialog_->window));
    EXPECT_EQ(g_list_length(icons), 2u);
    g_list_free(icons);

    // Each control where the dialog's rectangles put it: left, top, width
    // and height in dialog units, a unit across and a unit down being the
    // font's measures; pixels are rounded to the nearest.
    struct Place {
        const char* control;
        int id;
        int left, top, width, height;
    };
    // These numbers are written out apart from CCarInstallerDlg::Layout(), so a control moved
    // there has to be moved here too.
    const Place kPlaces[] = {
        {"available list", kId_available_list, 13, 22, 154, 193},
        {"installed list", kId_installed_list, 209, 23, 126, 193},
        {"install", kId_install, 179, 46, 18, 18},
        {"uninstall", kId_uninstall, 180, 86, 19, 18},
        {"up", kId_up, 339, 47, 24, 20},
        {"down", kId_down, 339, 78, 24, 20},
        {"available description", kId_available_description, 13, 229, 154, 57},
        {"installed description", kId_installed_description, 209, 229, 154, 57},
        {"available picture", kId_available_picture, 54, 292, 127, 79},
        {"installed picture", kId_installed_picture, 227, 292, 128, 79},
        {"ok", kId_ok, 180, 234, 19, 18},
        {"cancel", kId_cancel, 180, 260, 19, 18},
    };
    tDialog_units units = DialogUnits(dialog_->window);
    EXPECT_GT(units.x, 1.0);
    EXPECT_GT(units.y, 1.0);
    // At 1.75 pixels a unit, left 13 is 22.75 and becomes 23, and width 154 is 269.5 and becomes
    // 270. Position and size are rounded separately.
    auto across = [&](int dialog_units) { return (int)std::lround(dialog_units * units.x); };
    auto down = [&](int dialog_units) { return (int)std::lround(dialog_units * units.y); };
    GtkAllocation origin;
    gtk_widget_get_allocation(dialog_->fixed, &origin);
    int bottom = 0;
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.control);
        // Indexing the map adds a null entry for an id the dialog never registered, which the next
        // check catches.
        GtkWidget* widget = dialog_->controls[place.id];
        ASSERT_NE(widget, nullptr);
        // The placed widget is the scrolled window around a list or text. A text view is its
        // direct child, while a list box has a viewport in between, hence the second step up.
        if (GTK_IS_LIST_BOX(widget) || GTK_IS_TEXT_VIEW(widget)) widget = gtk_widget_get_parent(widget);
        if (GTK_IS_VIEWPORT(widget)) widget = gtk_widget_get_parent(widget);
        GtkAllocation at;
        gtk_widget_get_allocation(widget, &at);
        EXPECT_EQ(at.x - origin.x, across(place.left));
        EXPECT_EQ(at.y - origin.y, down(place.top));
        EXPECT_EQ(at.width, across(place.width));
        EXPECT_EQ(at.height, down(place.height));
        // Ends at 371, from the pictures' top 292 and height 79.
        bottom = std::max(bottom, place.top + place.height);
    }
    // The pictures, lowest of all, are inside the window.
    EXPECT_GE(origin.height, down(bottom));

    // A selection shows its description and picture.
    int scrapjet = available[0] == "Scrapjet" ? 0 : 1;
    gtk_list_box_select_row(GTK_LIST_BOX(dialog_->controls[kId_available_list]), Row(kId_available_list, scrapjet));
    Pump();
    EXPECT_EQ(Text(kId_available_description),
              "Driver: Nell Scrapjet\nCar: Scrapjet\nStrength: 2\nCost: 0\nNetwork Availability: all\n"
              "Built from three\ndead Zippers and a\nlawnmower. Goes like\nDescription: the clappers.\n");
    int zipper_image = dialog_->lists.available[scrapjet].image_index;
    // Stops the test here, because the index is used on the image list next and -1 stands for no
    // picture.
    ASSERT_GE(zipper_image, 0);
    EXPECT_TRUE(Pump([&] { return ViewShows(kId_available_picture, dialog_->images.images[zipper_image]); }));
    // The Grinder's loose tiles, a different picture.
    gtk_list_box_select_row(GTK_LIST_BOX(dialog_->controls[kId_installed_list]), Row(kId_installed_list, 1));
    Pump();
    int grinder_image = dialog_->lists.installed[1].image_index;
    ASSERT_GE(grinder_image, 0);
    EXPECT_NE(grinder_image, zipper_image);
    EXPECT_TRUE(Pump([&] { return ViewShows(kId_installed_picture, dialog_->images.images[grinder_image]); }));
    EXPECT_EQ(LineFeeds(dialog_->lists.installed[1].description), Text(kId_installed_description));
    // Zipper Mk1 and Scrapjet share one picture.
    EXPECT_EQ(dialog_->lists.installed[0].image_index, zipper_image);

    // ">" installs the selection at the end and selects it.
    Click(kId_install);
    EXPECT_EQ(Rows(kId_installed_list).back(), "Scrapjet");
    EXPECT_EQ(Text(kId_installed_description), Text(kId_available_description));
    // A double click on it uninstalls it again: it is available, so no package is written.
    g_signal_emit_by_name(dialog_->controls[kId_installed_list], "row-activated", Row(kId_installed_list, 5));
    Pump();
    EXPECT_EQ(Rows(kId_installed_list).size(), 5u);
    EXPECT_EQ(Rows(kId_available_list).size(), 2u);
    // "<" on the Wasp writes its package and lists it as available, selected.
    gtk_list_box_select_row(GTK_LIST_BOX(dialog_->controls[kId_installed_list]), Row(kId_installed_list, 4));
    Click(kId_uninstall);
    EXPECT_EQ(Rows(kId_available_list).back(), "Wasp");
    EXPECT_TRUE(fs::exists("Wasp.RKC"));
    EXPECT_NE(Text(kId_available_description).find("Car: Wasp"), std::string::npos);

    // "Up" on the first changes nothing; "Down" moves it and keeps it selected.
    gtk_list_box_select_row(GTK_LIST_BOX(dialog_->controls[kId_installed_list]), Row(kId_installed_list, 0));
    Click(kId_up);
    EXPECT_EQ(Rows(kId_installed_list), (std::vector<std::string>{"Zipper Mk1", "Grinder", "Tumbler", "Bruiser"}));
    // The two clicks work on the same car only because the selection moves along: the Zipper Mk1
    // goes from row 0 to 1 and then to 2.
    Click(kId_down);
    Click(kId_down);
    EXPECT_EQ(Rows(kId_installed_list), (std::vector<std::string>{"Grinder", "Tumbler", "Zipper Mk1", "Bruiser"}));
    EXPECT_EQ(
        gtk_list_box_row_get_index(gtk_list_box_get_selected_row(GTK_LIST_BOX(dialog_->controls[kId_installed_list]))),
        2);

    // The window as it shows, kept beside the game's captures.
    GdkWindow* window = gtk_widget_get_window(dialog_->window);
    GdkPixbuf* shot =
        gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window), gdk_window_get_height(window));
    ASSERT_NE(shot, nullptr);
    // Every third pixel across and down, packed as red, green and blue into one number. More than
    // 20 different values show that the window was really drawn and is not a blank area.
    std::set<uint32_t> colours;
    const guchar* pixels = gdk_pixbuf_get_pixels(shot);
    for (int y = 0; y < gdk_pixbuf_get_height(shot); y += 3) {
        for (int x = 0; x < gdk_pixbuf_get_width(shot); x += 3) {
            const guchar* p = pixels + y * gdk_pixbuf_get_rowstride(shot) + x * gdk_pixbuf_get_n_channels(shot);
            colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
        }
    }
    EXPECT_GT(colours.size(), 20u);
    fs::create_directories(RUCKSTORM_BUILD_DIR "/captures");
    EXPECT_TRUE(gdk_pixbuf_save(shot, RUCKSTORM_BUILD_DIR "/captures/hauldrift.png", "png", nullptr, nullptr));
    g_object_unref(shot);

    // Shown again (as after minimising): nothing is read again, the moves stay.
    gtk_widget_hide(dialog_->window);
    Pump();
    gtk_widget_show(dialog_->window);
    Pump([this] { return gtk_widget_get_mapped(dialog_->window); });
    EXPECT_EQ(Rows(kId_installed_list), (std::vector<std::string>{"Grinder", "Tumbler", "Zipper Mk1", "Bruiser"}));

    // "Can" ends without writing.
    Click(kId_cancel);
    EXPECT_TRUE(dialog_->ended);
    EXPECT_EQ(dialog_->result, 0);
    EXPECT_EQ(File("DATA/OPPONENT.TXT"), opponents);
    EXPECT_TRUE(dialog_->lists.installed.empty());
}

TEST_F(DialogTest, OkWritesTheListShownAndTheCloseBoxNothing) {
    std::string opponents = File("DATA/OPPONENT.TXT");
    Open();
    gtk_list_box_select_row(GTK_LIST_BOX(dialog_->controls[kId_installed_list]), Row(kId_installed_list, 4));
    Click(kId_up);
    // A failed write keeps the dialog open and loses nothing.
    fs::rename("DATA/OPPONENT.OLD", "DATA/OPPONENT.KEEP");
    Click(kId_ok);
    ASSERT_EQ(gMessages.size(), 1u);
    EXPECT_FALSE(dialog_->ended);
    fs::rename("DATA/OPPONENT.KEEP", "DATA/OPPONENT.OLD");
    Click(kId_ok);
    EXPECT_TRUE(dialog_->ended);
    std::string written = File("DATA/OPPONENT.TXT");
    EXPECT_EQ(written.rfind("@ OPPONENT.TXT", 0), 0u);
    // With the line ends around them the names match only as whole lines. The Wasp went from row 4
    // to row 3, ahead of the Bruiser.
    EXPECT_LT(written.find("\r\nWasp\r\n"), written.find("\r\nBruiser\r\n"));
    EXPECT_EQ(File("DATA/OPPONENT.OLD"), opponents);

    // The close box writes nothing.
    Open();
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    // Freeing the event releases its window, so the event needs a reference of its own; without it
    // the dialog's window would lose one it still uses.
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(dialog_->window)));
    gtk_main_do_event(event);
    gdk_event_free(event);
    Pump();
    EXPECT_TRUE(dialog_->ended);
    EXPECT_EQ(File("DATA/OPPONENT.TXT"), written);
}

TEST_F(DialogTest, BrokenOpponentFileEndsWithOneAndWritesNothing) {
    std::string broken = "@\n2\nDriver\nShort\nCar\n1\n0\nall\nX.TXT\na\nb\nc\nd\nHalf a driver\n";
    TempFolder& folder = folder_;
    folder.Write("DATA/OPPONENT.TXT", broken);
    Open();
    // The dialog ends by itself here, without a button being pressed.
    Pump([this] { return dialog_->ended; });
    EXPECT_EQ(dialog_->result, 1);
    ASSERT_FALSE(gMessages.empty());
    EXPECT_NE(gMessages.back().find("line 14"), std::string::npos) << gMessages.back();
    // A file that cannot be read must not become the backup either.
    EXPECT_FALSE(fs::exists("DATA/OPPONENT.OLD"));
    EXPECT_EQ(File("DATA/OPPONENT.TXT"), broken);
}

// Needs no fixture or X server. DISPLAY is empty, so code 2 also shows that the arguments are
// judged before the display is opened, which would give 1. "extra" passes the parser but is left
// over in argc, while "--no-such-option" fails in the parser itself.
TEST(HauldriftProgramTest, ArgumentsBesidesGtksGiveTheUsage) {
    for (const char* argument : {"extra", "--no-such-option"}) {
        FILE* out = tmpfile();
        FILE* err = tmpfile();
        int code = WaitForProgram(
            StartProgram(RUCKSTORM_BUILD_DIR "/Hauldrift", {argument}, "", {{"DISPLAY", ""}}, 0, out, err));
        EXPECT_EQ(code, 2) << argument;
        EXPECT_NE(ReadBack(err).find("usage: Hauldrift"), std::string::npos);
        fclose(out);
    }
}

}  // namespace
