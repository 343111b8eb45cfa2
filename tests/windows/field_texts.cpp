// A test helper run under Wine beside tallywick.exe: prints the text of each
// edit control in the top-level window titled "Tallywick", one a line, from
// the top of the window down, as UTF-8. It asks the fields themselves, so
// reading them neither needs nor disturbs the clipboard.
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

// GetWindowText would give another process's control its creation text:
// the control itself answers WM_GETTEXT with what it holds now.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_BLOCK, 10000,
                             &result))
        return 0;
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
        std::printf("%s\n", Utf8Text(field.second).c_str());
    return fields.empty() ? 1 : 0;
}
