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
// or WXK_NONE; the frame's is the port's LatinKeyOfPhysicalKey (platform.h).
using LatinKeyLookup = int (*)(const wxKeyEvent& event);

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
                           const wxKeyEvent& event, LatinKeyLookup latinKeyOf);

#endif
