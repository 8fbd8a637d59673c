// The car installer's dialog over GTK 3.
#include "installer/dialog/car_installer_dialog.h"

#include <cmath>
#include <cstdio>

#include "installer/data_folder.h"

namespace {

// Shows the available and the installed cars side by side and lets the user move records between
// the two lists. The window is built first with empty lists; its first map queues an idle call
// that unpacks the archive, loads the records and fills the rows. A row's index in a list box is
// also its record's index in the matching list, so a change is made in lists first and then
// repeated on the rows. Ok writes the opponent file before it closes, while Cancel and the close
// button close without writing it. These ways out and a failed load meet in End, which takes
// effect once.
const char* const kDialog_font = "Sans 8";

// Controls keep the sizes they are given.
const char* const kDialog_css =
    "#hauldrift-dialog * { min-height: 0; min-width: 0; }"
    "#hauldrift-dialog button { padding: 0; }"
    "#hauldrift-dialog { font-family: Sans; font-size: 8pt; }";

// Descriptions are built with CR LF after each part; for the text view the LF alone breaks the
// line.
std::string WithLineFeeds(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != '\r') {
            out += c;
        }
    }
    return out;
}

// A framed view that scrolls child up and down.
GtkWidget* Scrolled(GtkWidget* child, GtkPolicyType vertical) {
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, vertical);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(scrolled), child);
    return scrolled;
}

// The caller owns the pixbuf returned. The image's bytes are packed RGB, three to a pixel, with no
// gap between rows.
GdkPixbuf* PixbufOfImage(const tCar_image& image) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, kCar_image_width, kCar_image_height);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    // Copied row by row, because the pixbuf may pad its rows: its stride can be larger than the
    // width times three.
    for (int y = 0; y < kCar_image_height; y++) {
        std::copy_n(image.rgb.data() + (size_t)y * kCar_image_width * 3, kCar_image_width * 3,
                    pixels + (size_t)y * stride);
    }
    return pixbuf;
}

}  // namespace

tDialog_units DialogUnits(GtkWidget* widget) {
    PangoContext* context = gtk_widget_get_pango_context(widget);
    PangoFontDescription* font = pango_font_description_from_string(kDialog_font);
    PangoFontMetrics* metrics = pango_context_get_metrics(context, font, nullptr);
    tDialog_units units;
    units.x = pango_font_metrics_get_approximate_char_width(metrics) / (double)PANGO_SCALE / 4.0;
    units.y =
        (pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics)) / (double)PANGO_SCALE / 8.0;
    pango_font_metrics_unref(metrics);
    pango_font_description_free(font);
    return units;
}

// Position and size are rounded separately, halves away from zero. At 1.5 pixels a unit, x = 13
// gives 19.5 and so 20, and w = 154 gives 231.
GdkRectangle DialogRectToPixels(const tDialog_units& units, const tDialog_rect& rect) {
    return GdkRectangle{(int)std::lround(rect.x * units.x), (int)std::lround(rect.y * units.y),
                        (int)std::lround(rect.w * units.x), (int)std::lround(rect.h * units.y)};
}

void ShowMessageBox(GtkWindow* parent, const std::string& text, bool is_error) {
    std::fprintf(stderr, "Hauldrift: %s\n", text.c_str());
    // The text goes in through "%s", so a percent sign in a file name is not taken for a format.
    GtkWidget* box =
        gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, is_error ? GTK_MESSAGE_ERROR : GTK_MESSAGE_WARNING,
                               GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), "Hauldrift");
    // Runs a main loop of its own until the box is answered, so idle calls and other events of the
    // program are still served meanwhile.
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

// Draws on a grid of 32 by 32 that is scaled to size, so one drawing serves all sizes. The caller
// owns the pixbuf returned.
GdkPixbuf* MakeInstallerIcon(int size) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, size / 32.0, size / 32.0);
    // A red car from the side on a blue ground, with an arrow into it.
    cairo_set_source_rgb(cr, 0.15, 0.3, 0.65);
    cairo_rectangle(cr, 0, 0, 32, 32);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.85, 0.1, 0.1);
    cairo_rectangle(cr, 3, 15, 26, 7);
    cairo_rectangle(cr, 9, 10, 13, 6);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
    cairo_arc(cr, 9, 23, 3.5, 0, 2 * M_PI);
    cairo_arc(cr, 23, 23, 3.5, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 0.85, 0.2);
    cairo_move_to(cr, 2, 4);
    cairo_line_to(cr, 10, 4);
    cairo_line_to(cr, 10, 1);
    cairo_line_to(cr, 15, 6);
    cairo_line_to(cr, 10, 11);
    cairo_line_to(cr, 10, 8);
    cairo_line_to(cr, 2, 8);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_destroy(cr);
    // The pixbuf gets its own copy of the pixels, so the surface can be destroyed right after.
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, size, size);
    cairo_surface_destroy(surface);
    return pixbuf;
}

// ---------------------------------------------------------------- CCarCan

CCarCan::CCarCan(const std::vector<GdkPixbuf*>* image_list) : image_list_(image_list) {
    widget = gtk_drawing_area_new();
    // The handler keeps this as a plain pointer, so the can must stay at its address as long as
    // the widget lives.
    g_signal_connect(widget, "draw", G_CALLBACK(Draw), this);
}

void CCarCan::ShowImage(int index) {
    // A record without a picture leaves the one shown before in place.
    if (index < 0) {
        return;
    }
    image_index = index;
    gtk_widget_queue_draw(widget);
}

gboolean CCarCan::Draw(GtkWidget*, cairo_t* cr, gpointer self) {
    CCarCan* can = static_cast<CCarCan*>(self);
    // The picture is looked up at each drawing, so the list may still be empty when the can is
    // made. Without a matching picture nothing is painted.
    if (can->image_index >= 0 && can->image_index < (int)can->image_list_->size()) {
        gdk_cairo_set_source_pixbuf(cr, (*can->image_list_)[can->image_index], 0, 0);
        cairo_paint(cr);
    }
    return FALSE;
}

// ---------------------------------------------------------------- CCarInstallerDlg

const std::map<int, tDialog_rect>& CCarInstallerDlg::Layout() {
    // The pictures sit under the descriptions, the dialog grown by their height.
    static const std::map<int, tDialog_rect> layout = {
        {kId_available_list, {13, 22, 154, 193}},
        {kId_installed_list, {209, 23, 126, 193}},
        {kId_install, {179, 46, 18, 18}},
        {kId_uninstall, {180, 86, 19, 18}},
        {kId_up, {339, 47, 24, 20}},
        {kId_down, {339, 78, 24, 20}},
        {kId_available_description, {13, 229, 154, 57}},
        {kId_installed_description, {209, 229, 154, 57}},
        {kId_available_picture, {54, 292, 127, 79}},
        {kId_installed_picture, {227, 292, 128, 79}},
        {kId_ok, {180, 234, 19, 18}},
        {kId_cancel, {180, 260, 19, 18}},
    };
    return layout;
}

// The pictures end at 292 + 79 = 371 units, two above the bottom edge at 373.
tDialog_rect CCarInstallerDlg::DialogSize() { return {0, 0, 377, 294 + 79}; }

// The widgets of both cans have to exist before Build, which puts them into the window.
CCarInstallerDlg::CCarInstallerDlg() : available_can(&image_list), installed_can(&image_list) { Build(); }

CCarInstallerDlg::~CCarInstallerDlg() {
    // An idle call still waiting would otherwise run on a destroyed dialog.
    if (idle_ != 0) {
        g_source_remove(idle_);
    }
    // The widgets go before the pixbufs, since the cans draw from image_list.
    gtk_widget_destroy(window);
    for (GdkPixbuf* pixbuf : image_list) {
        g_object_unref(pixbuf);
    }
    g_object_unref(icon_);
}

void CCarInstallerDlg::Build() {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(window, "hauldrift-dialog");
    static bool styled = false;
    // The style is added to the whole screen, so once per process serves later dialogs too.
    if (!styled) {
        styled = true;
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, kDialog_css, -1, nullptr);
        gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window), GTK_STYLE_PROVIDER(css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(css);
    }
    gtk_window_set_title(GTK_WINDOW(window), "Hauldrift");
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    // The big and the small icon.
    icon_ = MakeInstallerIcon(32);
    GdkPixbuf* small_icon = MakeInstallerIcon(16);
    GList* icons = g_list_append(g_list_append(nullptr, icon_), small_icon);
    gtk_window_set_icon_list(GTK_WINDOW(window), icons);
    // The window holds its own references to the icons. The list and the small icon can go, while
    // icon_ is kept for the About box and released in the destructor.
    g_list_free(icons);
    g_object_unref(small_icon);

    // The window menu's "About" entry lives in the header bar's menu.
    GtkWidget* bar = gtk_header_bar_new();
    gtk_header_bar_set_title(GTK_HEADER_BAR(bar), "Hauldrift");
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
    gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(bar), "icon:minimize,close");
    GtkWidget* menu = gtk_menu_new();
    about_item = gtk_menu_item_new_with_mnemonic("_About Hauldrift...");
    g_signal_connect(about_item, "activate", G_CALLBACK(OnAbout), this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), about_item);
    // A popup menu is no child of its button, so showing the header bar below would not reach its
    // items.
    gtk_widget_show_all(menu);
    GtkWidget* menu_button = gtk_menu_button_new();
    gtk_menu_button_set_popup(GTK_MENU_BUTTON(menu_button), menu);
    gtk_header_bar_pack_start(GTK_HEADER_BAR(bar), menu_button);
    gtk_window_set_titlebar(GTK_WINDOW(window), bar);

    fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), fixed);
    tDialog_units units = DialogUnits(window);
    GdkRectangle size = DialogRectToPixels(units, DialogSize());
    gtk_widget_set_size_request(fixed, size.width, size.height);
    auto place = [&](GtkWidget* widget, const tDialog_rect& rect) {
        GdkRectangle r = DialogRectToPixels(units, rect);
        gtk_widget_set_size_request(widget, r.width, r.height);
        gtk_fixed_put(GTK_FIXED(fixed), widget, r.x, r.y);
    };
    // The frames are put in first, so the controls placed later are drawn over them.
    place(gtk_frame_new("Available Cars"), {7, 7, 168, 283});
    place(gtk_frame_new("Installed Cars"), {203, 7, 168, 283});
    for (int x : {13, 209}) {
        GtkWidget* label = gtk_label_new("Description");
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        place(label, {x, 218, 60, 9});
    }
    for (const auto& [id, rect] : Layout()) {
        GtkWidget* widget = nullptr;
        switch (id) {
        case kId_available_list:
        case kId_installed_list: {
            GtkWidget* list = gtk_list_box_new();
            gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_SINGLE);
            // A double click activates a row.
            gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(list), FALSE);
            g_signal_connect(list, "row-selected", G_CALLBACK(OnRowSelected), this);
            g_signal_connect(list, "row-activated", G_CALLBACK(OnRowActivated), this);
            // Both lists share their handlers, which tell them apart by this id.
            g_object_set_data(G_OBJECT(list), "control-id", GINT_TO_POINTER(id));
            widget = Scrolled(list, GTK_POLICY_ALWAYS);
            // Keeps the list box and not the scrolled view around it, because rows are added to
            // and selected in the list box itself. The text views are kept in the same way.
            controls[id] = list;
            break;
        }
        case kId_available_description:
        case kId_installed_description: {
            GtkWidget* text = gtk_text_view_new();
            gtk_text_view_set_editable(GTK_TEXT_VIEW(text), FALSE);
            gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(text), GTK_WRAP_WORD_CHAR);
            widget = Scrolled(text, GTK_POLICY_AUTOMATIC);
            controls[id] = text;
            break;
        }
        case kId_available_picture:
            widget = available_can.widget;
            controls[id] = widget;
            break;
        case kId_installed_picture:
            widget = installed_can.widget;
            controls[id] = widget;
            break;
        default: {
            // at throws for an id without a text, so a button added to the layout needs an entry
            // here as well.
            static const std::map<int, const char*> kTexts = {{kId_install, ">"}, {kId_uninstall, "<"},
                                                              {kId_up, "Up"},     {kId_down, "Down"},
                                                              {kId_ok, "Ok"},     {kId_cancel, "Can"}};
            widget = gtk_button_new_with_label(kTexts.at(id));
            g_object_set_data(G_OBJECT(widget), "control-id", GINT_TO_POINTER(id));
            g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), this);
            controls[id] = widget;
            break;
        }
        }
        place(widget, rect);
    }
    // GTK takes a widget as the window's default only once it can be one. Enter then presses Ok.
    gtk_widget_set_can_default(controls[kId_ok], TRUE);
    gtk_window_set_default(GTK_WINDOW(window), controls[kId_ok]);
    g_signal_connect(window, "map", G_CALLBACK(OnMap), this);
    g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), this);
    // Shows the contents but not the window; mapping the window is what starts the loading.
    gtk_widget_show_all(fixed);
    gtk_widget_show_all(bar);
}

void CCarInstallerDlg::OnMap(GtkWidget*, gpointer self) {
    // A map comes again after minimising: what was moved since stays.
    CCarInstallerDlg* dialog = static_cast<CCarInstallerDlg*>(self);
    if (!dialog->prepared_) {
        dialog->prepared_ = true;
        // Put off to the idle call, so the unpacking and its message boxes do not run inside the
        // map signal.
        dialog->idle_ = g_idle_add(OnIdlePrepare, dialog);
    }
}

gboolean CCarInstallerDlg::OnIdlePrepare(gpointer self) {
    CCarInstallerDlg* dialog = static_cast<CCarInstallerDlg*>(self);
    // Cleared first, because the return value removes the source and the destructor must not
    // remove it a second time.
    dialog->idle_ = 0;
    dialog->PrepareAndLoad();
    return G_SOURCE_REMOVE;
}

// Unpacks before loading, so the lists are read from the files the archive brought. Notes from all
// steps are shown together in one box, and they appear even when the load fails. A failed load
// shows its error, ends the dialog with 1 and returns false.
bool CCarInstallerDlg::PrepareAndLoad() {
    std::vector<std::string> notes;
    UnpackDataArchive(&notes);
    std::string error;
    bool loaded =
        lists.LoadCarLists([this](const std::string& base) { return images.AddCarImage(base); }, &notes, &error);
    // The backup is made from an opponent file that reads.
    if (loaded) {
        BackUpOpponentFile(&notes);
    }
    // Goes on from the pictures already converted, so an index means the same picture in
    // image_list and in images.
    for (size_t k = image_list.size(); k < images.images.size(); k++) {
        image_list.push_back(PixbufOfImage(images.images[k]));
    }
    if (!notes.empty()) {
        std::string text;
        for (const std::string& note : notes) {
            text += note + "\n";
        }
        message(GTK_WINDOW(window), text, false);
    }
    if (!loaded) {
        // Drops what a failed load may have left behind before the error box starts handling
        // events.
        lists = CCarLists();
        message(GTK_WINDOW(window), error, true);
        End(1);
        return false;
    }
    for (const CCarRecord& record : lists.available) {
        AddRow(kId_available_list, record.car_name, -1);
    }
    for (const CCarRecord& record : lists.installed) {
        AddRow(kId_installed_list, record.car_name, -1);
    }
    return true;
}

void CCarInstallerDlg::End(int code) {
    if (ended) {
        return;
    }
    // Set before the window is hidden and on_end is called, so a call to End from either returns
    // at once.
    ended = true;
    result = code;
    gtk_widget_hide(window);
    // The records go with the dialog.
    lists = CCarLists();
    if (on_end) {
        on_end(code);
    }
}

gboolean CCarInstallerDlg::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<CCarInstallerDlg*>(self)->End(0);
    // TRUE keeps GTK from destroying the window, which is left to the destructor.
    return TRUE;
}

// Gives -1 when no row is selected.
int CCarInstallerDlg::Selected(int list_id) {
    GtkListBoxRow* row = gtk_list_box_get_selected_row(GTK_LIST_BOX(controls[list_id]));
    return row != nullptr ? gtk_list_box_row_get_index(row) : -1;
}

// The list box wraps the label in a row of its own. A position of -1 appends; any other inserts
// the row at that index.
void CCarInstallerDlg::AddRow(int list_id, const std::string& text, int position) {
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_widget_show(label);
    gtk_list_box_insert(GTK_LIST_BOX(controls[list_id]), label, position);
}

void CCarInstallerDlg::SelectRow(int list_id, int index) {
    GtkListBoxRow* row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(controls[list_id]), index);
    gtk_list_box_select_row(GTK_LIST_BOX(controls[list_id]), row);
    // Selecting the row already selected tells nobody: shown here too.
    ShowRecord(list_id, index);
}

void CCarInstallerDlg::ShowRecord(int list_id, int index) {
    bool available = list_id == kId_available_list;
    const std::vector<CCarRecord>& list = available ? lists.available : lists.installed;
    // End empties the lists but leaves the rows standing, so a row may have no record behind it.
    if (index < 0 || index >= (int)list.size()) {
        return;
    }
    GtkTextBuffer* text = gtk_text_view_get_buffer(
        GTK_TEXT_VIEW(controls[available ? kId_available_description : kId_installed_description]));
    std::string shown = WithLineFeeds(list[index].description);
    gtk_text_buffer_set_text(text, shown.c_str(), -1);
    (available ? available_can : installed_can).ShowImage(list[index].image_index);
}

void CCarInstallerDlg::Install() {
    int added = lists.InstallCar(Selected(kId_available_list));
    // A negative result adds no row. Otherwise the row is appended and then selected by the index
    // returned, so the two agree only if the new record is the last one. The row in the available
    // list stays.
    if (added >= 0) {
        AddRow(kId_installed_list, lists.installed[added].car_name, -1);
        SelectRow(kId_installed_list, added);
    }
}

void CCarInstallerDlg::Uninstall() {
    int index = Selected(kId_installed_list);
    if (index < 0) {
        return;
    }
    int added = -1;
    std::string error;
    // The record is taken out before any row is touched, so after a failure the rows still match
    // the lists.
    if (!lists.UninstallCar(index, &added, &error)) {
        message(GTK_WINDOW(window), error, true);
        return;
    }
    gtk_widget_destroy(GTK_WIDGET(gtk_list_box_get_row_at_index(GTK_LIST_BOX(controls[kId_installed_list]), index)));
    // A negative added means that no record joined the available list, so there is no row to add
    // there.
    if (added >= 0) {
        AddRow(kId_available_list, lists.available[added].car_name, -1);
        SelectRow(kId_available_list, added);
    }
}

void CCarInstallerDlg::Move(bool up) {
    int index = Selected(kId_installed_list);
    int moved = lists.MoveInstalledCar(index, up);
    // An index that comes back unchanged means that nothing moved, so the rows are left alone.
    if (moved == index) {
        return;
    }
    GtkListBox* box = GTK_LIST_BOX(controls[kId_installed_list]);
    // The row is taken out and a new one put in at the target index. Moving row 1 down gives 2:
    // once row 1 is gone the old row 2 stands at 1, and inserting at 2 puts the car behind it.
    gtk_widget_destroy(GTK_WIDGET(gtk_list_box_get_row_at_index(box, index)));
    AddRow(kId_installed_list, lists.installed[moved].car_name, moved);
    SelectRow(kId_installed_list, moved);
}

void CCarInstallerDlg::Ok() {
    std::string error;
    if (!lists.WriteOpponentFile(&error)) {
        message(GTK_WINDOW(window), error, true);
        // The dialog stays open with its lists unchanged, so the user can try again or cancel.
        return;
    }
    End(0);
}

void CCarInstallerDlg::OnClicked(GtkButton* button, gpointer self) {
    CCarInstallerDlg* dialog = static_cast<CCarInstallerDlg*>(self);
    // After End the lists are empty, and a late press of Ok would write them out that way.
    if (dialog->ended) {
        return;
    }
    switch (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "control-id"))) {
    case kId_install: dialog->Install(); break;
    case kId_uninstall: dialog->Uninstall(); break;
    case kId_up: dialog->Move(true); break;
    case kId_down: dialog->Move(false); break;
    case kId_ok: dialog->Ok(); break;
    case kId_cancel: dialog->End(0); break;
    }
}

void CCarInstallerDlg::OnRowSelected(GtkListBox* box, GtkListBoxRow* row, gpointer self) {
    // GTK also reports a lost selection, with a null row, as when the selected row is destroyed.
    // The description and picture shown last then stay.
    if (row != nullptr) {
        static_cast<CCarInstallerDlg*>(self)->ShowRecord(
            GPOINTER_TO_INT(g_object_get_data(G_OBJECT(box), "control-id")), gtk_list_box_row_get_index(row));
    }
}

void CCarInstallerDlg::OnRowActivated(GtkListBox* box, GtkListBoxRow* row, gpointer self) {
    CCarInstallerDlg* dialog = static_cast<CCarInstallerDlg*>(self);
    if (dialog->ended || row == nullptr) {
        return;
    }
    // Install and Uninstall work on the selected row, so the activated one is selected first.
    gtk_list_box_select_row(box, row);
    if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(box), "control-id")) == kId_available_list) {
        dialog->Install();
    } else {
        // This may destroy the activated row, so row must not be used afterwards.
        dialog->Uninstall();
    }
}

void CCarInstallerDlg::OnAbout(GtkMenuItem*, gpointer self) { static_cast<CCarInstallerDlg*>(self)->ShowAbout(); }

void CCarInstallerDlg::ShowAbout() {
    GtkWidget* about = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(about), "About Hauldrift");
    gtk_window_set_transient_for(GTK_WINDOW(about), GTK_WINDOW(window));
    gtk_window_set_modal(GTK_WINDOW(about), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(about), FALSE);
    // Bears the same name as the main window, so the same style rules apply to it.
    gtk_widget_set_name(about, "hauldrift-dialog");
    GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(about));
    GtkWidget* box = gtk_fixed_new();
    tDialog_units units = DialogUnits(about);
    GdkRectangle size = DialogRectToPixels(units, {0, 0, 217, 55});
    gtk_widget_set_size_request(box, size.width, size.height);
    auto place = [&](GtkWidget* widget, const tDialog_rect& rect) {
        GdkRectangle r = DialogRectToPixels(units, rect);
        // A width of 0 in the layout leaves the widget at its natural size.
        if (rect.w > 0) {
            gtk_widget_set_size_request(widget, r.width, r.height);
        }
        gtk_fixed_put(GTK_FIXED(box), widget, r.x, r.y);
    };
    place(gtk_image_new_from_pixbuf(icon_), {11, 17, 0, 0});
    place(gtk_label_new("Hauldrift Version 1.1"), {40, 10, 0, 0});
    place(gtk_label_new("Installs, removes and orders add-on cars."), {40, 25, 0, 0});
    GtkWidget* ok = gtk_button_new_with_label("OK");
    // The plus turns the lambda into a plain function pointer that G_CALLBACK can cast. The
    // swapped connection passes the About box as the first argument in place of the button.
    g_signal_connect_swapped(ok, "clicked", G_CALLBACK(+[](GtkDialog* dialog) { gtk_dialog_response(dialog, 1); }),
                             about);
    place(ok, {178, 7, 32, 14});
    gtk_container_add(GTK_CONTAINER(area), box);
    gtk_widget_show_all(about);
    // Returns on OK as well as on closing the box, so the box is destroyed in one place. The
    // response itself is not looked at.
    gtk_dialog_run(GTK_DIALOG(about));
    gtk_widget_destroy(about);
}
