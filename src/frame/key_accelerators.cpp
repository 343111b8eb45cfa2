// Matching key presses against the menu accelerators.
#include "key_accelerators.h"

#include <wx/event.h>
#include <wx/menu.h>

#ifdef __WXGTK__
#include <gdk/gdk.h>
#endif

#include <memory>

std::vector<wxAcceleratorEntry> MenuAccelerators(const wxMenuBar& menuBar)
{
    std::vector<wxAcceleratorEntry> accelerators;
    for (size_t m = 0; m < menuBar.GetMenuCount(); ++m)
    {
        for (const wxMenuItem* item : menuBar.GetMenu(m)->GetMenuItems())
        {
            // Parsed from the item's label, with the item's command.
            const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
            if (accel)
                accelerators.emplace_back(accel->GetFlags(),
                                          accel->GetKeyCode(), item->GetId());
        }
    }
    return accelerators;
}

int LatinKeyOfPhysicalKey(const wxKeyEvent& event)
{
#ifdef __WXGTK__
    // wxGTK's raw key flags are the hardware keycode. GTK's own accelerators
    // look for the accelerator's key in every group of the layout; so does
    // this, taking the lowest group that has a Latin character there.
    GdkDisplay* display = gdk_display_get_default();
    GdkKeymap* keymap = display ? gdk_keymap_get_for_display(display) : nullptr;
    GdkKeymapKey* keys = nullptr;
    guint* keyvals = nullptr;
    gint count = 0;
    if (!keymap || !gdk_keymap_get_entries_for_keycode(
                       keymap, event.GetRawKeyFlags(), &keys, &keyvals, &count))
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
    return keyCode;
#else
    wxUnusedVar(event);
    return WXK_NONE;
#endif
}

int FindAcceleratorCommand(const std::vector<wxAcceleratorEntry>& accelerators,
                           const wxKeyEvent& event, LatinKeyLookup latinKeyOf)
{
    const int modifiers = event.GetModifiers();
    int keyCode = event.GetKeyCode();
    if (keyCode == WXK_NONE)
        keyCode = latinKeyOf(event);
    if (keyCode == WXK_NONE)
        return wxID_NONE;
    for (const wxAcceleratorEntry& accel : accelerators)
    {
        if (accel.GetFlags() == modifiers && accel.GetKeyCode() == keyCode)
            return accel.GetCommand();
    }
    return wxID_NONE;
}
