// A test helper run under Wine beside tallywick.exe: for each edit control in
// the top-level window titled "Tallywick", from the top of the window down,
// puts the caret after the last character, as typing does, lets the control
// scroll to it, and prints one line: the text (UTF-8), the left and right of
// the area the control draws text in (its formatting rectangle), and where
// its first and last characters start, all in the control's client
// coordinates, and where the caret after the last one is (-1 where the
// control does not tell), then the width of the whole control. A text too
// long for the field starts left of the area.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace
{

BOOL CALLBACK CollectEdit(HWND window, LPARAM fields)
{
    wchar_t className[16];
    if (GetClassNameW(window, className, 16) > 0 &&
        lstrcmpiW(className, L"Edit") == 0)
    {
        RECT rect;
        GetWindowRect(window, &rect);
        reinterpret_cast<std::vector<std::pair<LONG, HWND>>*>(fields)
            ->emplace_back(rect.top, window);
    }
    return TRUE;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_BLOCK, 10000,
                             &result))
        return -1;
    return static_cast<LRESULT>(result);
}

std::string Utf8Text(HWND window)
{
    const auto length =
        static_cast<std::size_t>(Send(window, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    text.resize(static_cast<std::size_t>(Send(
        window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]))));
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                         static_cast<int>(text.size()), nullptr,
                                         0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                        &utf8[0], size, nullptr, nullptr);
    return utf8;
}

// The x of the character at `index`, or -1.
int CharacterX(HWND field, int index)
{
    const LRESULT position =
        Send(field, EM_POSFROMCHAR, static_cast<WPARAM>(index), 0);
    return position == -1
               ? -1
               : static_cast<short>(LOWORD(static_cast<DWORD>(position)));
}

} // namespace

int main()
{
    const HWND frame = FindWindowW(nullptr, L"Tallywick");
    if (!frame)
    {
        std::fputs("no window titled Tallywick\n", stderr);
        return 1;
    }
    std::vector<std::pair<LONG, HWND>> fields;
    EnumChildWindows(frame, CollectEdit, reinterpret_cast<LPARAM>(&fields));
    std::sort(fields.begin(), fields.end());
    for (const auto& field : fields)
    {
        const HWND edit = field.second;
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
