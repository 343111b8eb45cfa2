// The menu accelerators as the frame's key hook matches them against key
// presses, whatever keyboard layout is active.
#ifndef TALLYWICK_FRAME_KEY_ACCELERATORS_H
#define TALLYWICK_FRAME_KEY_ACCELERATORS_H

#include <wx/accel.h>

#include <vector>

class wxKeyEvent;
class wxMenuBar;

// The accelerator of every item of every menu of `menuBar`, each with the
// item's command.
std::vector<wxAcceleratorEntry> MenuAccelerators(const wxMenuBar& menuBar);

// Gives the key code of the Latin character on the physical key of `event`,
// or WXK_NONE.
using LatinKeyLookup = int (*)(const wxKeyEvent& event);

// The Latin character that some group of the active keyboard layout puts on
// the physical key of `event`, as a key code (letters in upper case); when
// no group has one there, the character of the key in that place on a US
// keyboard; or WXK_NONE. Only wxGTK needs it: there, a key of a non-Latin
// layout comes with no key code at all, while wxMSW's key codes are virtual
// keys that do not depend on the layout.
int LatinKeyOfPhysicalKey(const wxKeyEvent& event);

// The character (letters in upper case) of the key with this Linux input
// code (KEY_A is 30) on a US QWERTY keyboard, or WXK_NONE for a key with
// none.
int UsQwertyKeyOfEvdevCode(unsigned code);

// The command of the accelerator that `event` presses, or wxID_NONE. The
// modifiers must be exactly the accelerator's, so Ctrl+Shift+A or AltGr+A
// (Ctrl+Alt) is no Ctrl+A. A key with no key code of its own (a letter of a
// non-Latin layout) matches by what `latinKeyOf` finds on the same physical
// key.
int FindAcceleratorCommand(const std::vector<wxAcceleratorEntry>& accelerators,
                           const wxKeyEvent& event,
                           LatinKeyLookup latinKeyOf = LatinKeyOfPhysicalKey);

#endif
