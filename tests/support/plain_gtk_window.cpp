// A plain GTK 3 window of the main window's layout, with nothing of wx in
// it: what GTK itself shows and prints, which the window tests hold the
// program to. A menu bar of two menus over three labelled fields and a
// button; Ctrl+A opens a message box (Enter closes it) and Alt+X ends it,
// like the program's keys matched by the keys' places, so under any keyboard
// layout. Its title is "Plain".
#include <gtk/gtk.h>

namespace
{

void ShowAbout(GtkWidget* window)
{
    GtkWidget* box = gtk_message_dialog_new(
        GTK_WINDOW(window), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK,
        "Plain is a plain GTK window.");
    gtk_window_set_title(GTK_WINDOW(box), "About Plain");
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

GtkWidget* AddItem(GtkWidget* menu, const char* label)
{
    GtkWidget* item = gtk_menu_item_new_with_mnemonic(label);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    return item;
}

// The keys where a US keyboard has A and X, as XKB numbers them on X11 and
// on Wayland alike.
constexpr guint16 kKeyA = 38;
constexpr guint16 kKeyX = 53;

gboolean OnKeyPress(GtkWidget* window, GdkEventKey* event, gpointer /* data */)
{
    const guint modifiers =
        event->state &
        static_cast<guint>(gtk_accelerator_get_default_mod_mask());
    if (modifiers == static_cast<guint>(GDK_CONTROL_MASK) &&
        event->hardware_keycode == kKeyA)
    {
        ShowAbout(window);
        return TRUE;
    }
    if (modifiers == static_cast<guint>(GDK_MOD1_MASK) &&
        event->hardware_keycode == kKeyX)
    {
        gtk_widget_destroy(window);
        return TRUE;
    }
    return FALSE;
}

GtkWidget* AddMenu(GtkWidget* bar, const char* label)
{
    GtkWidget* title = gtk_menu_item_new_with_mnemonic(label);
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), title);
    return menu;
}

} // namespace

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Plain");
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress),
                     nullptr);

    GtkWidget* bar = gtk_menu_bar_new();
    GtkWidget* file = AddMenu(bar, "_File");
    g_signal_connect_swapped(AddItem(file, "_About..."), "activate",
                             G_CALLBACK(ShowAbout), window);
    g_signal_connect_swapped(AddItem(file, "E_xit"), "activate",
                             G_CALLBACK(gtk_widget_destroy), window);
    GtkWidget* vendor = AddMenu(bar, "Vendor");
    AddItem(vendor, "Visit the website...");
    AddItem(vendor, "Feed the little monsters...");

    GtkWidget* grid = gtk_grid_new();
    const char* const labels[] = {"Decimal", "Hex", "Binary"};
    for (int row = 0; row < 3; ++row)
    {
        gtk_grid_attach(GTK_GRID(grid), gtk_label_new(labels[row]), 0, row, 1,
                        1);
        gtk_grid_attach(GTK_GRID(grid), gtk_entry_new(), 1, row, 1, 1);
    }
    gtk_grid_attach(GTK_GRID(grid), gtk_button_new_with_label("Convert"), 0, 3,
                    2, 1);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), grid, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), box);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
