// A test helper run under Wine beside tallywick.exe: for each edit control in
// the top-level window titled "Tallywick", from the top of the window down,
// puts the caret after the last character, as typing does, lets the control
// scroll to it, and prints one line: the text (UTF-8), the left and right of
// the area the control draws text in (its formatting rectangle), and where
// its first and last characters start, all in the control's client
// coordinates, and where the caret after the last one is (-1 where the
// control does not tell), then the width of the whole control. A text too
// long for the field starts left of the area.
#include "edit_fields.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// The x of the character at `index`, or -1.
int CharacterX(HWND field, int index)
{
    const LRESULT position =
        Send(field, EM_POSFROMCHAR, static_cast<WPARAM>(index), 0, -1);
    return position == -1
               ? -1
               : static_cast<short>(LOWORD(static_cast<DWORD>(position)));
}

} // namespace

int main()
{
    const std::vector<HWND> fields = TallywickFields();
    for (const HWND edit : fields)
    {
        const std::string text = Utf8Text(edit);
        const auto length = static_cast<int>(text.size());
        Send(edit, EM_SETSEL, static_cast<WPARAM>(length), length);
        Send(edit, EM_SCROLLCARET, 0, 0);
        RECT area{};
        Send(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
        RECT outer{};
        GetWindowRect(edit, &outer);
        std::printf("%s %ld %ld %d %d %d %ld\n", text.c_str(), area.left,
                    area.right, CharacterX(edit, 0),
                    CharacterX(edit, length - 1), CharacterX(edit, length),
                    outer.right - outer.left);
    }
    return fields.empty() ? 1 : 0;
}
