// The car installer's dialog: the available and installed cars side by side
// with their descriptions and pictures, and the buttons that move them.
#ifndef INSTALLER_DIALOG_CAR_INSTALLER_DIALOG_H
#define INSTALLER_DIALOG_CAR_INSTALLER_DIALOG_H

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "installer/car_images.h"
#include "installer/car_lists.h"

// Control ids of the dialog.
enum {
    kId_available_list = 1000,
    kId_installed_list = 1001,
    kId_install = 1002,
    kId_uninstall = 1003,
    kId_down = 1005,
    kId_up = 1006,
    kId_available_description = 1008,
    kId_installed_description = 1009,
    kId_installed_picture = 1017,
    kId_available_picture = 1018,
    kId_cancel = 1026,
    kId_ok = 1027,
};

// A rectangle in dialog units: x, y, width, height.
struct tDialog_rect {
    int x, y, w, h;
};

// The size of a dialog unit in pixels, from the metrics of the dialog's font
// (sans, 8 points): a quarter of the average character width across, an
// eighth of the height down.
struct tDialog_units {
    double x, y;
};
tDialog_units DialogUnits(GtkWidget* widget);
GdkRectangle DialogRectToPixels(const tDialog_units& units, const tDialog_rect& rect);

// Shows a message to the player; the dialog's default is a modal box.
typedef void tMessage_fn(GtkWindow* parent, const std::string& text, bool is_error);
void ShowMessageBox(GtkWindow* parent, const std::string& text, bool is_error);

// The application's icon, drawn in code.
GdkPixbuf* MakeInstallerIcon(int size);

// A picture view: draws one picture of the image list at its top left.
class CCarCan {
  public:
    explicit CCarCan(const std::vector<GdkPixbuf*>* image_list);
    GtkWidget* widget;
    int image_index = -1;

    // Shows picture index (-1: the view stays as it was).
    void ShowImage(int index);

  private:
    const std::vector<GdkPixbuf*>* image_list_;
    static gboolean Draw(GtkWidget* widget, cairo_t* cr, gpointer self);
};

class CCarInstallerDlg {
  public:
    CCarInstallerDlg();
    ~CCarInstallerDlg();
    CCarInstallerDlg(const CCarInstallerDlg&) = delete;
    CCarInstallerDlg& operator=(const CCarInstallerDlg&) = delete;

    GtkWidget* window;
    GtkWidget* fixed;  // holds the controls at their places
    GtkWidget* about_item;
    std::map<int, GtkWidget*> controls;
    CCarCan available_can;
    CCarCan installed_can;
    tMessage_fn* message = ShowMessageBox;
    // Called when the dialog ends: 0 after Ok, Can or the close box, 1 when
    // the opponent file could not be read.
    std::function<void(int code)> on_end;
    bool ended = false;
    int result = -1;

    CCarLists lists;
    CCarImages images;
    std::vector<GdkPixbuf*> image_list;

    // The controls' places in dialog units.
    static const std::map<int, tDialog_rect>& Layout();
    static tDialog_rect DialogSize();

    // The steps the first show runs: the data folder prepared and the lists
    // loaded; false (and the dialog ended with 1) when the opponent file
    // cannot be read.
    bool PrepareAndLoad();
    void ShowAbout();

  private:
    bool prepared_ = false;
    guint idle_ = 0;
    GdkPixbuf* icon_ = nullptr;

    void Build();
    void End(int code);
    int Selected(int list_id);
    void AddRow(int list_id, const std::string& text, int position);
    void SelectRow(int list_id, int index);
    void ShowRecord(int list_id, int index);
    void Install();
    void Uninstall();
    void Move(bool up);
    void Ok();

    static void OnMap(GtkWidget*, gpointer self);
    static gboolean OnIdlePrepare(gpointer self);
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
    static void OnClicked(GtkButton* button, gpointer self);
    static void OnRowSelected(GtkListBox* box, GtkListBoxRow* row, gpointer self);
    static void OnRowActivated(GtkListBox* box, GtkListBoxRow* row, gpointer self);
    static void OnAbout(GtkMenuItem*, gpointer self);
};

#endif
