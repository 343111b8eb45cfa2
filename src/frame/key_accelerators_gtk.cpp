// The Latin character on a physical key, from GDK's view of the keyboard
// layout.
#include "key_accelerators.h"

#include <wx/event.h>

#include <gdk/gdk.h>

namespace
{

// GDK's hardware keycodes are XKB's, which are the kernel's (evdev) plus 8,
// on X11 with the evdev rules and always on Wayland.
constexpr guint kEvdevOffset = 8;

} // namespace

int LatinKeyOfPhysicalKey(const wxKeyEvent& event)
{
    // wxGTK's raw key flags are the hardware keycode. GTK's own accelerators
    // look for the accelerator's key in every group of the layout; so does
    // this, taking the lowest group that has a Latin character there.
    const guint hardwareKeycode = event.GetRawKeyFlags();
    GdkDisplay* display = gdk_display_get_default();
    GdkKeymap* keymap = display ? gdk_keymap_get_for_display(display) : nullptr;
    GdkKeymapKey* keys = nullptr;
    guint* keyvals = nullptr;
    gint count = 0;
    if (!keymap || !gdk_keymap_get_entries_for_keycode(keymap, hardwareKeycode,
                                                       &keys, &keyvals, &count))
        return WXK_NONE;
    int keyCode = WXK_NONE;
    gint bestGroup = 0;
    for (gint i = 0; i < count; ++i)
    {
        // Level 0 is the key without Shift; a GDK key value below 0x80 is
        // the ASCII character itself.
        const guint keyval = gdk_keyval_to_upper(keyvals[i]);
        if (keys[i].level != 0 || keyval <= 0x20 || keyval >= 0x7F)
            continue;
        if (keyCode == WXK_NONE || keys[i].group < bestGroup)
        {
            keyCode = static_cast<int>(keyval);
            bestGroup = keys[i].group;
        }
    }
    g_free(keys);
    g_free(keyvals);
    // A layout with nothing Latin on the key at all (Russian, Greek or
    // Ukrainian alone): the key's place on a US keyboard, as browsers do.
    if (keyCode == WXK_NONE && hardwareKeycode >= kEvdevOffset)
        keyCode = UsQwertyKeyOfEvdevCode(hardwareKeycode - kEvdevOffset);
    return keyCode;
}
