// Accessible names through ATK, which GTK's accessibility bridge hands to
// AT-SPI.
#include "accessible_name.h"

#include <wx/debug.h>
#include <wx/string.h>
#include <wx/window.h>

#include <gtk/gtk.h>

namespace
{

// An emission hook has no object of its own, so the guard's data is here:
// one guard at a time, on the one GUI thread.
const DialogNamedByTitle* g_guard = nullptr;
GtkWindow* g_owner = nullptr;
guint g_showSignal = 0;
gulong g_hook = 0;

// Runs for every widget shown while the guard exists. GTK names a message
// box when it is made; the title replaces that before the box is on screen
// and announced.
gboolean NameByTitle(GSignalInvocationHint* /* hint */, guint count,
                     const GValue* params, gpointer /* data */)
{
    auto* object = count > 0
                       ? static_cast<GObject*>(g_value_get_object(&params[0]))
                       : nullptr;
    if (g_owner && GTK_IS_WINDOW(object) &&
        gtk_window_get_transient_for(GTK_WINDOW(object)) == g_owner)
    {
        g_owner = nullptr;
        if (const gchar* title = gtk_window_get_title(GTK_WINDOW(object)))
            atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(object)),
                                title);
    }
    return TRUE; // stays until the guard goes
}

} // namespace

void SetAccessibleName(wxWindow& window, const wxString& name)
{
    if (AtkObject* accessible = gtk_widget_get_accessible(window.GetHandle()))
        atk_object_set_name(accessible, name.utf8_str());
}

DialogNamedByTitle::DialogNamedByTitle(const wxWindow* owner)
{
    // A second guard would lose the first's hook.
    wxCHECK_RET(!g_guard, "one DialogNamedByTitle at a time");
    g_guard = this;
    g_owner = GTK_WINDOW(owner->GetHandle());
    g_showSignal = g_signal_lookup("show", GTK_TYPE_WIDGET);
    g_hook = g_signal_add_emission_hook(g_showSignal, 0, NameByTitle, nullptr,
                                        nullptr);
}

DialogNamedByTitle::~DialogNamedByTitle()
{
    if (g_guard != this)
        return;
    g_signal_remove_emission_hook(g_showSignal, g_hook);
    g_guard = nullptr;
    g_owner = nullptr;
    g_hook = 0;
}
