// The key hook's matching of key presses against the menu accelerators, on
// synthetic key events: no display, no keyboard layout of the machine's own.
#include "key_accelerators.h"

#include "tallywick_frame.h"

#include <gtest/gtest.h>

#include <wx/event.h>

#include <vector>

namespace
{

// The hardware keycodes of the A and X keys on an evdev keyboard, and the
// key of a layout that has nothing Latin on it at all.
constexpr wxUint32 kKeyA = 38;
constexpr wxUint32 kKeyX = 53;
constexpr wxUint32 kKeyWithoutLatin = 200;

// A layout whose first group is Russian and second US: the A and X keys
// give Cyrillic letters, so the toolkit reports no key code for them, and
// the lookup finds the US group's letters.
int RussianUsLayout(const wxKeyEvent& event)
{
    switch (event.GetRawKeyFlags())
    {
    case kKeyA:
        return 'A';
    case kKeyX:
        return 'X';
    }
    return WXK_NONE;
}

// For keys that come with a key code: the layout must not be consulted.
int UnusedLayout(const wxKeyEvent&)
{
    ADD_FAILURE() << "the layout was looked up for a key with a key code";
    return 'A';
}

const std::vector<wxAcceleratorEntry> kMenus = {
    {wxACCEL_CTRL, 'A', ID_About},
    {wxACCEL_ALT, 'X', ID_Quit},
};

struct KeyCase
{
    const char* name;
    int modifiers;
    int keyCode;         // WXK_NONE: a character of a non-Latin layout
    wxUint32 rawKeyCode; // the hardware keycode
    int expected;        // wxID_NONE: the key goes on to the field
};

wxKeyEvent KeyPress(const KeyCase& c)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = c.keyCode;
    event.m_rawFlags = c.rawKeyCode;
    event.SetControlDown((c.modifiers & wxMOD_CONTROL) != 0);
    event.SetAltDown((c.modifiers & wxMOD_ALT) != 0);
    event.SetShiftDown((c.modifiers & wxMOD_SHIFT) != 0);
    return event;
}

TEST(FindAcceleratorCommandTest, MatchesTheMenusAcceleratorsOnly)
{
    const KeyCase cases[] = {
        // Latin layouts: the key code decides.
        {"Ctrl+A", wxMOD_CONTROL, 'A', kKeyA, ID_About},
        {"Alt+X", wxMOD_ALT, 'X', kKeyX, ID_Quit},
        // Other modifiers, or none, are the field's.
        {"Ctrl+Shift+A", wxMOD_CONTROL | wxMOD_SHIFT, 'A', kKeyA, wxID_NONE},
        {"AltGr+A (Ctrl+Alt)", wxMOD_CONTROL | wxMOD_ALT, 'A', kKeyA,
         wxID_NONE},
        {"Alt+A", wxMOD_ALT, 'A', kKeyA, wxID_NONE},
        {"Ctrl+X", wxMOD_CONTROL, 'X', kKeyX, wxID_NONE},
        {"A", wxMOD_NONE, 'A', kKeyA, wxID_NONE},
        {"Shift+A", wxMOD_SHIFT, 'A', kKeyA, wxID_NONE},
        {"Ctrl+B", wxMOD_CONTROL, 'B', 56, wxID_NONE},
        // A Latin layout that puts another letter on a key (Q on the A key
        // of a French keyboard) is matched by the letter the user sees.
        {"Ctrl+Q on the A key", wxMOD_CONTROL, 'Q', kKeyA, wxID_NONE},
        {"Ctrl+A on the Q key", wxMOD_CONTROL, 'A', 24, ID_About},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindAcceleratorCommand(kMenus, KeyPress(c), UnusedLayout),
                  c.expected);
    }
}

TEST(FindAcceleratorCommandTest, NonLatinLayoutMatchesByThePhysicalKey)
{
    const KeyCase cases[] = {
        {"Ctrl+A key", wxMOD_CONTROL, WXK_NONE, kKeyA, ID_About},
        {"Alt+X key", wxMOD_ALT, WXK_NONE, kKeyX, ID_Quit},
        {"Ctrl+Shift+A key", wxMOD_CONTROL | wxMOD_SHIFT, WXK_NONE, kKeyA,
         wxID_NONE},
        {"AltGr+A key", wxMOD_CONTROL | wxMOD_ALT, WXK_NONE, kKeyA, wxID_NONE},
        {"Ctrl+X key", wxMOD_CONTROL, WXK_NONE, kKeyX, wxID_NONE},
        {"A key", wxMOD_NONE, WXK_NONE, kKeyA, wxID_NONE},
        {"Ctrl+key with nothing Latin", wxMOD_CONTROL, WXK_NONE,
         kKeyWithoutLatin, wxID_NONE},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindAcceleratorCommand(kMenus, KeyPress(c), RussianUsLayout),
                  c.expected);
    }
}

TEST(UsQwertyKeyOfEvdevCodeTest, GivesTheCharacterOfTheKeyInThatPlace)
{
    const struct
    {
        unsigned code;
        int expected;
    } cases[] = {
        // The accelerators' keys, and the ends of each row of the block.
        {30, 'A'},
        {45, 'X'},
        {2, '1'},
        {13, '='},
        {16, 'Q'},
        {27, ']'},
        {38, 'L'},
        {41, '`'},
        {43, '\\'},
        {44, 'Z'},
        {53, '/'},
        // Keys with no character, and codes outside the block.
        {0, WXK_NONE},
        {1, WXK_NONE},  // Escape
        {14, WXK_NONE}, // Backspace
        {15, WXK_NONE}, // Tab
        {28, WXK_NONE}, // Enter
        {29, WXK_NONE}, // left Ctrl
        {42, WXK_NONE}, // left Shift
        {54, WXK_NONE}, // right Shift
        {57, WXK_NONE}, // Space
        {200, WXK_NONE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(UsQwertyKeyOfEvdevCode(c.code), c.expected);
    }
}

} // namespace
