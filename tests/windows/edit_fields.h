// Shared by the test helpers run under Wine beside tallywick.exe: finds the
// edit controls of the top-level window titled "Tallywick" and asks them for
// their text, through the window system.
#ifndef TALLYWICK_TESTS_WINDOWS_EDIT_FIELDS_H
#define TALLYWICK_TESTS_WINDOWS_EDIT_FIELDS_H

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

inline BOOL CALLBACK CollectEdit(HWND window, LPARAM fields)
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

// The edit controls of the window titled "Tallywick", from the top of the
// window down; none, with a message on stderr, where there is no such window.
inline std::vector<HWND> TallywickFields()
{
    const HWND frame = FindWindowW(nullptr, L"Tallywick");
    if (!frame)
    {
        std::fputs("no window titled Tallywick\n", stderr);
        return {};
    }
    std::vector<std::pair<LONG, HWND>> fields;
    EnumChildWindows(frame, CollectEdit, reinterpret_cast<LPARAM>(&fields));
    std::sort(fields.begin(), fields.end());
    std::vector<HWND> edits;
    for (const auto& field : fields)
        edits.push_back(field.second);
    return edits;
}

// Sends a message to another process's control and gives its answer, or
// `failed` where it gives none in 10 s. GetWindowText would give such a
// control its creation text: the control itself answers WM_GETTEXT with what
// it holds now.
inline LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                    LRESULT failed = 0)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_BLOCK, 10000,
                             &result))
        return failed;
    return static_cast<LRESULT>(result);
}

// The control's text, as UTF-8.
inline std::string Utf8Text(HWND window)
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

#endif // TALLYWICK_TESTS_WINDOWS_EDIT_FIELDS_H
