// The desktop identity on wxGTK: GTK sends the program name as the Wayland
// app_id and as the instance part of WM_CLASS on X11; wx sets the class part
// from the application's display name.
#include "desktop_identity.h"

#include <glib.h>

void SetDesktopIdentity(const char* appId, const char* name)
{
    // Once, before gtk_init, which would take the executable's name.
    g_set_prgname(appId);
    // Otherwise the program name, now the id, would be read out.
    g_set_application_name(name);
}
