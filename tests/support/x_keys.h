// Modifier keys pressed through XTest the way a keyboard presses them: by the
// keysym the keymap puts on the key (Alt_L for Alt). wxUIActionSimulator
// sends Meta_L for Alt, which xkeyboard-config 2.44 and later put on a key
// that sets no modifier, so its Alt+F reaches the focused field as a plain F.
#ifndef TALLYWICK_TESTS_SUPPORT_X_KEYS_H
#define TALLYWICK_TESTS_SUPPORT_X_KEYS_H

// GoogleTest before Xlib, whose macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <initializer_list>
#include <vector>

// Whether the X server's modifier map has `key` in one of its rows, that is,
// whether pressing it modifies anything. If not, adds a test failure that
// names `what` and the key.
bool SetsAModifier(Display* display, KeyCode key, const char* what);

// The key the keymap gives `modifier` (XK_Alt_L, XK_Control_L, ...), once it
// is known to set a modifier; else 0, with a test failure saying why.
KeyCode ModifierKey(Display* display, KeySym modifier);

// Holds modifier keys down while it lives and releases them in reverse
// order, each press and release processed by the server before it returns.
class HeldModifiers
{
public:
    HeldModifiers(Display* display, const std::vector<KeySym>& modifiers);
    ~HeldModifiers();
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;

    // False when one of them cannot be pressed (the failure says why); then
    // none is held.
    bool Held() const { return m_held; }

private:
    Display* m_display;
    std::vector<KeyCode> m_keys;
    bool m_held = false;
};

// Presses and releases `key` while `modifiers` are held; false if they
// cannot be held.
bool PressWith(Display* display, std::initializer_list<KeySym> modifiers,
               KeySym key);

#endif
