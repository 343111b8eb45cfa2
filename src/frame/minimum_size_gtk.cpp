// The minimum size on wxGTK. wx gives GTK the minimum of the whole window,
// worked out from the decorations of the moment, and GTK adds its own title
// bar and shadow to it; the decorations change when the window is maximized
// (GTK's title bar loses its shadow, a window manager its borders), and the
// window came back from maximize larger by the difference. So GTK gets the
// minimum as a size request of the box that holds the menu bar and the
// client area instead, from which it works the window's minimum out itself
// whatever the decorations, and wx's geometry hints are dropped each time wx
// sets them. (wx's own request on the client area lasts only until the
// window is first shown.)
#include "minimum_size.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>

#include <algorithm>

namespace
{

struct Minimum
{
    wxTopLevelWindow* window;
    wxSize clientSize; // as wx had it first
};

void FindTitleBar(GtkWidget* child, gpointer data)
{
    if (GTK_IS_HEADER_BAR(child))
        *static_cast<GtkWidget**>(data) = child;
}

// The box's request, once the window is realized (the menu bar's height is
// known by then, and GTK has made its own title bar, an internal child of
// the window, if it draws one) and again whenever it is laid out, since the
// title bar has its final width only once it is styled. That title bar's
// minimum has room for "Tally..." only, so the width is its natural one at
// least.
void RequestMinimum(GtkWidget* widget, const Minimum& state)
{
    GtkWidget* clientArea = state.window->m_wxwindow;
    GtkWidget* box = gtk_widget_get_parent(clientArea);
    if (!box)
        return;
    const wxSize minimum = state.clientSize;
    int height = std::max(minimum.y, 0);
    GList* children = gtk_container_get_children(GTK_CONTAINER(box));
    for (GList* child = children; child; child = child->next)
    {
        auto* other = static_cast<GtkWidget*>(child->data);
        if (other == clientArea || !gtk_widget_get_visible(other))
            continue;
        int otherHeight = 0;
        gtk_widget_get_preferred_height(other, &otherHeight, nullptr);
        height += otherHeight;
    }
    g_list_free(children);
    int width = std::max(minimum.x, 0);
    GtkWidget* titleBar = nullptr;
    gtk_container_forall(GTK_CONTAINER(widget), FindTitleBar, &titleBar);
    if (titleBar)
    {
        int titleMinimum = 0;
        int titleNatural = 0;
        gtk_widget_get_preferred_width(titleBar, &titleMinimum, &titleNatural);
        width = std::max(width, titleNatural);
    }
    int oldWidth = 0;
    int oldHeight = 0;
    gtk_widget_get_size_request(box, &oldWidth, &oldHeight);
    if (width != oldWidth || height != oldHeight)
        gtk_widget_set_size_request(box, width, height);
}

// After wx's own handlers of the events on which it sets geometry hints.
void DropHints(GtkWidget* widget)
{
    gtk_window_set_geometry_hints(GTK_WINDOW(widget), nullptr, nullptr,
                                  GdkWindowHints(0));
}

void OnRealize(GtkWidget* widget, gpointer data)
{
    const auto* state = static_cast<const Minimum*>(data);
    DropHints(widget);
    RequestMinimum(widget, *state);
    // With GTK's own title bar, wx takes its outer minimum, shadow included,
    // for the size of the window without the shadow, and restores it that
    // much larger; the box's request holds the minimum instead.
    GtkWidget* titleBar = nullptr;
    gtk_container_forall(GTK_CONTAINER(widget), FindTitleBar, &titleBar);
    if (titleBar)
        state->window->SetMinSize(wxDefaultSize);
}

void OnSizeAllocate(GtkWidget* widget, GdkRectangle* /* allocation */,
                    gpointer state)
{
    RequestMinimum(widget, *static_cast<const Minimum*>(state));
}

gboolean OnEvent(GtkWidget* widget, GdkEvent* /* event */, gpointer /* data */)
{
    DropHints(widget);
    return FALSE;
}

} // namespace

void KeepMinimumSize(wxTopLevelWindow& window)
{
    GtkWidget* widget = window.GetHandle();
    auto* state = new Minimum{&window, window.GetMinClientSize()};
    DropHints(widget);
    g_signal_connect_data(
        widget, "realize", G_CALLBACK(OnRealize), state,
        [](gpointer data, GClosure*) { delete static_cast<Minimum*>(data); },
        G_CONNECT_AFTER);
    g_signal_connect_after(widget, "size-allocate", G_CALLBACK(OnSizeAllocate),
                           state);
    // wx sets its hints again when the decorations change (_NET_FRAME_EXTENTS)
    // and when the window is maximized or restored.
    g_signal_connect_after(widget, "property-notify-event", G_CALLBACK(OnEvent),
                           nullptr);
    g_signal_connect_after(widget, "window-state-event", G_CALLBACK(OnEvent),
                           nullptr);
}
