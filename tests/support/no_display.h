// Whether there is a display for the window tests at all. Without one, as on
// a distribution's build machine, they are skipped with this reason rather
// than failed; a display that is named but cannot be opened still fails.
#ifndef TALLYWICK_TESTS_SUPPORT_NO_DISPLAY_H
#define TALLYWICK_TESTS_SUPPORT_NO_DISPLAY_H

#include <cstdlib>

inline bool IsSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

// The reason to skip a test that needs an X display (`x11Only`) or any
// display; null when there is one.
inline const char* NoDisplayReason(bool x11Only)
{
    if (IsSet("DISPLAY"))
        return nullptr;
    if (!x11Only && IsSet("WAYLAND_DISPLAY"))
        return nullptr;
    return x11Only ? "no X display (DISPLAY is unset); scripts/on-display.sh "
                     "runs a command on one"
                   : "no display (DISPLAY and WAYLAND_DISPLAY are unset); "
                     "scripts/on-display.sh runs a command on one";
}

#endif
