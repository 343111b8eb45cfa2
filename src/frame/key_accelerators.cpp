// Matching key presses against the menu accelerators.
#include "key_accelerators.h"

#include <wx/event.h>
#include <wx/menu.h>

#include <memory>

namespace
{

// The modifiers an accelerator's flags stand for, as a key event reports
// them: the two sets of values agree on some ports only.
int ModifiersOf(int flags)
{
    int modifiers = wxMOD_NONE;
    if (flags & wxACCEL_ALT)
        modifiers |= wxMOD_ALT;
    if (flags & wxACCEL_CTRL)
        modifiers |= wxMOD_CONTROL;
    if (flags & wxACCEL_SHIFT)
        modifiers |= wxMOD_SHIFT;
    if (flags & wxACCEL_RAW_CTRL)
        modifiers |= wxMOD_RAW_CONTROL;
    return modifiers;
}

} // namespace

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

int UsQwertyKeyOfEvdevCode(unsigned code)
{
    // The main block of a US keyboard from KEY_1 (2) to KEY_SLASH (53); a
    // blank is a key with no character (Backspace, Tab, Enter, Ctrl, Shift).
    static constexpr char kKeys[] = "1234567890-=  QWERTYUIOP[]  ASDFGHJKL;'` "
                                    "\\ZXCVBNM,./";
    constexpr unsigned kFirst = 2;
    if (code < kFirst || code - kFirst >= sizeof kKeys - 1 ||
        kKeys[code - kFirst] == ' ')
        return WXK_NONE;
    return kKeys[code - kFirst];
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
        if (ModifiersOf(accel.GetFlags()) == modifiers &&
            accel.GetKeyCode() == keyCode)
            return accel.GetCommand();
    }
    return wxID_NONE;
}
