// Reads an X window property of 32-bit items, the form of the window
// manager hints and of the icon the tests look at.
#ifndef TALLYWICK_TESTS_SUPPORT_X_PROPERTY_H
#define TALLYWICK_TESTS_SUPPORT_X_PROPERTY_H

#include <X11/Xlib.h>

#include <optional>
#include <vector>

// The items of `window`'s property `name`, up to `length` of them; nothing
// when the window has no such property of `type` in format 32.
inline std::optional<std::vector<long>> ReadXProperty32(Display* display,
                                                        Window window,
                                                        const char* name,
                                                        Atom type, long length)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::optional<std::vector<long>> items;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False),
                           0, length, False, type, &actualType, &format, &count,
                           &remaining, &data) == Success &&
        data && format == 32 && actualType == type)
    {
        // Format 32 comes as an array of long, whatever its width.
        const auto* values = reinterpret_cast<const long*>(data);
        items = std::vector<long>(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
}

#endif
