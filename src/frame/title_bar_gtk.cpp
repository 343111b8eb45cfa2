// The title bar on wxGTK. Where GTK draws the title bar (Wayland, and X11
// with client-side decorations), wx 3.2 gives its header bar a button
// layout made from the frame's style alone ("icon,menu:minimize,maximize,
// close"), in place of the desktop's gtk-decoration-layout, which GNOME sets
// from its button-layout. Here the header bar gets the desktop's layout back,
// with only the buttons the style forbids taken out, and again whenever wx
// sets its own or the desktop's setting changes. Under an X11 window manager
// there is no header bar, and nothing to do.
#include "title_bar.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>

#include <string>

namespace
{

// On the header bar: the layout's words that the window's style forbids,
// each followed by a comma, after a comma.
const char kForbiddenKey[] = "tallywick-forbidden-buttons";

std::string ForbiddenButtons(long style)
{
    std::string forbidden = ",";
    if (!(style & wxMINIMIZE_BOX))
        forbidden += "minimize,";
    if (!(style & wxMAXIMIZE_BOX))
        forbidden += "maximize,";
    if (!(style & wxCLOSE_BOX))
        forbidden += "close,";
    // wx shows the window menu for a window with a system menu only.
    if (!(style & wxSYSTEM_MENU))
        forbidden += "menu,";
    return forbidden;
}

// `layout` with the words in `forbidden` taken out, in GTK's syntax: the
// buttons left of the title, a colon, those right of it. Everything else,
// words GTK does not know included, stays as it is.
std::string AllowedLayout(const char* layout, const std::string& forbidden)
{
    std::string allowed;
    gchar** sides = g_strsplit(layout, ":", 2);
    for (gchar** side = sides; *side; ++side)
    {
        if (side != sides)
            allowed += ':';
        gchar** words = g_strsplit(*side, ",", -1);
        bool first = true;
        for (gchar** word = words; *word; ++word)
        {
            if (forbidden.find("," + std::string(*word) + ",") !=
                std::string::npos)
                continue;
            if (!first)
                allowed += ',';
            allowed += *word;
            first = false;
        }
        g_strfreev(words);
    }
    g_strfreev(sides);
    return allowed;
}

// Sets the header bar's layout to the desktop's, less the forbidden
// buttons. With none taken out it is left unset, so that GTK itself reads
// the desktop's setting, as for any GTK window.
void ApplyDesktopLayout(GtkHeaderBar* bar)
{
    const auto* forbidden = static_cast<const char*>(
        g_object_get_data(G_OBJECT(bar), kForbiddenKey));
    gchar* desktop = nullptr;
    g_object_get(gtk_widget_get_settings(GTK_WIDGET(bar)),
                 "gtk-decoration-layout", &desktop, nullptr);
    const std::string layout = desktop ? desktop : "";
    g_free(desktop);
    const std::string allowed =
        AllowedLayout(layout.c_str(), forbidden ? forbidden : "");
    const char* wanted = allowed == layout ? nullptr : allowed.c_str();
    // Setting the layout notifies even when it stays the same, and that
    // notification comes back here.
    const char* current = gtk_header_bar_get_decoration_layout(bar);
    if ((!wanted && !current) ||
        (wanted && current && std::string(wanted) == current))
        return;
    gtk_header_bar_set_decoration_layout(bar, wanted);
}

void OnLayoutChanged(GtkHeaderBar* bar) { ApplyDesktopLayout(bar); }

void FindHeaderBar(GtkWidget* child, gpointer data)
{
    if (GTK_IS_HEADER_BAR(child))
        *static_cast<GtkWidget**>(data) = child;
}

// GTK makes its title bar, an internal child of the window, when the window
// is realized; wx sets its layout when the client area is, which comes
// later. Everything hangs on the header bar, so it all goes with it.
void OnRealize(GtkWidget* widget, gpointer data)
{
    GtkWidget* bar = nullptr;
    gtk_container_forall(GTK_CONTAINER(widget), FindHeaderBar, &bar);
    if (!bar)
        return;
    const long style = static_cast<wxTopLevelWindow*>(data)->GetWindowStyle();
    const bool followed =
        g_object_get_data(G_OBJECT(bar), kForbiddenKey) != nullptr;
    g_object_set_data_full(G_OBJECT(bar), kForbiddenKey,
                           g_strdup(ForbiddenButtons(style).c_str()), g_free);
    if (!followed)
    {
        g_signal_connect_object(
            gtk_widget_get_settings(bar), "notify::gtk-decoration-layout",
            G_CALLBACK(OnLayoutChanged), bar, G_CONNECT_SWAPPED);
        g_signal_connect(bar, "notify::decoration-layout",
                         G_CALLBACK(OnLayoutChanged), nullptr);
    }
    ApplyDesktopLayout(GTK_HEADER_BAR(bar));
}

} // namespace

void FollowDesktopTitleBar(wxTopLevelWindow& window)
{
    GtkWidget* widget = window.GetHandle();
    g_signal_connect_after(widget, "realize", G_CALLBACK(OnRealize), &window);
    if (gtk_widget_get_realized(widget))
        OnRealize(widget, &window);
}
