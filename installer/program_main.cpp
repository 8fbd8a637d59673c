// Hauldrift: installs, removes and orders add-on cars of the game in whose
// folder it runs.
//   Hauldrift [GTK options]
#include <gtk/gtk.h>

#include <cstdio>

#include "installer/dialog/car_installer_dialog.h"

int main(int argc, char** argv) {
    // GTK's own options are taken without opening the display; anything
    // else is a mistake.
    GOptionContext* options = g_option_context_new(nullptr);
    g_option_context_set_help_enabled(options, FALSE);
    g_option_context_add_group(options, gtk_get_option_group(FALSE));
    GError* error = nullptr;
    bool parsed = g_option_context_parse(options, &argc, &argv, &error);
    g_option_context_free(options);
    if (error != nullptr) {
        g_error_free(error);
    }
    if (!parsed || argc != 1) {
        std::fprintf(stderr, "usage: Hauldrift [GTK options]\n");
        return 2;
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "Hauldrift: cannot open the display\n");
        return 1;
    }
    int code = 0;
    {
        CCarInstallerDlg dialog;
        dialog.on_end = [&code](int result) {
            code = result;
            gtk_main_quit();
        };
        gtk_widget_show(dialog.window);
        gtk_main();
    }
    return code;
}
