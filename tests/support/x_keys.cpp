#include "x_keys.h"

#include <X11/extensions/XTest.h>

#include <string>

namespace
{

std::string KeysymName(KeySym keysym)
{
    const char* name = XKeysymToString(keysym);
    return name ? name : "keysym " + std::to_string(keysym);
}

} // namespace

bool SetsAModifier(Display* display, KeyCode key, const char* what)
{
    static const char* const rows[] = {"Shift", "Lock", "Control", "Mod1",
                                       "Mod2",  "Mod3", "Mod4",    "Mod5"};
    XModifierKeymap* map = XGetModifierMapping(display);
    std::string found;
    for (int row = 0; map && row < 8 && found.empty(); ++row)
    {
        for (int i = 0; i < map->max_keypermod; ++i)
        {
            if (map->modifiermap[row * map->max_keypermod + i] == key)
                found = rows[row];
        }
    }
    if (map)
        XFreeModifiermap(map);
    if (found.empty())
        ADD_FAILURE() << what << " (keycode " << static_cast<int>(key)
                      << ") is in no row of the X server's modifier map "
                         "(xmodmap -pm), so pressing it would modify nothing; "
                         "the keyboard map is not one a user has";
    return !found.empty();
}

KeyCode ModifierKey(Display* display, KeySym modifier)
{
    const KeyCode key = XKeysymToKeycode(display, modifier);
    const std::string name = KeysymName(modifier);
    if (key == 0)
    {
        ADD_FAILURE() << "no key of the X server's keyboard map gives " << name;
        return 0;
    }
    return SetsAModifier(display, key, name.c_str()) ? key : 0;
}

HeldModifiers::HeldModifiers(Display* display,
                             const std::vector<KeySym>& modifiers)
    : m_display(display)
{
    for (KeySym modifier : modifiers)
    {
        const KeyCode key = ModifierKey(display, modifier);
        if (key == 0)
            return;
        m_keys.push_back(key);
    }
    for (KeyCode key : m_keys)
        XTestFakeKeyEvent(m_display, key, True, CurrentTime);
    // Processed before any key that another connection sends next.
    XSync(m_display, False);
    m_held = true;
}

HeldModifiers::~HeldModifiers()
{
    if (!m_held)
        return;
    for (auto key = m_keys.rbegin(); key != m_keys.rend(); ++key)
        XTestFakeKeyEvent(m_display, *key, False, CurrentTime);
    XSync(m_display, False);
}

bool PressWith(Display* display, std::initializer_list<KeySym> modifiers,
               KeySym key)
{
    const HeldModifiers held(display, modifiers);
    if (!held.Held())
        return false;
    const KeyCode code = XKeysymToKeycode(display, key);
    EXPECT_NE(code, 0) << "no key gives " << KeysymName(key);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    return true;
}
