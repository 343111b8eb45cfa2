// The platform hooks on wxMSW, through the Windows API directly where wx
// does not reach.
#include "platform.h"

#include "icon_sizes.h"

#include <wx/debug.h>
#include <wx/icon.h>
#include <wx/textctrl.h>
#include <wx/window.h>
#include <wx/msw/wrapwin.h>

// A desktop matches a window to its program by the executable.
void SetDesktopIdentity(const char* /* appId */, const char* /* name */) {}

// The program icon, from the resource script.
wxIconBundle TallywickIcons()
{
    // Each image asked for by its size: wxICON would load the large one
    // only, and the title bar would show it shrunk rather than its own
    // drawing.
    wxIconBundle icons;
    for (int size : kTallywickIconSizes)
        icons.AddIcon(
            wxIcon("tallywick", wxBITMAP_TYPE_ICO_RESOURCE, size, size));
    return icons;
}

// Windows keeps a window's minimum size as it is given.
void KeepMinimumSize(wxTopLevelWindow& /* window */) {}

// The title bar is the system's, drawn to its own layout.
void FollowDesktopTitleBar(wxTopLevelWindow& /* window */) {}

// Key codes are virtual keys, which do not depend on the keyboard layout: a
// key always comes with its key code.
int LatinKeyOfPhysicalKey(const wxKeyEvent& /* event */) { return WXK_NONE; }

// The system names a field after the label before it.
void SetAccessibleName(wxWindow& /* window */, const wxString& /* name */) {}

// The number fields: an edit control holds 30,000 characters unless told
// otherwise, and its limit can be raised; 0 raises it to the system's
// maximum.
void KeepInsertionsWhole(wxTextCtrl& field) { field.SetMaxLength(0); }

// Any paste fits once the limit is raised.
bool CanHoldClipboardPaste(const wxTextCtrl& /* field */) { return true; }

// wx's own best size for a text field is the native one.
bool TextFieldTakesNativeHeight() { return false; }

int TextWidthInField(const wxTextCtrl& field, const wxString& text)
{
    return field.GetTextExtent(text).x;
}

int TextFieldFrameWidth(const wxTextCtrl& field)
{
    // The control draws its text in its formatting rectangle, which lies
    // inside its border and margins (and under Wine a pixel further in than
    // the margins alone say).
    RECT area{};
    ::SendMessageW(field.GetHWND(), EM_GETRECT, 0,
                   reinterpret_cast<LPARAM>(&area));
    DWORD caret = 1;
    ::SystemParametersInfoW(SPI_GETCARETWIDTH, 0, &caret, 0);
    return field.GetSize().x - static_cast<int>(area.right - area.left) +
           static_cast<int>(caret);
}

// The dialog guard: a dialog that opens partly off screen is moved into its
// monitor's work area, through a hook on the GUI thread's window messages.

namespace
{

// A hook procedure has no data of its own, so the guard's is here: one guard
// at a time, on the one GUI thread.
const DialogGuard* g_guard = nullptr;
HHOOK g_hook = nullptr;
HWND g_owner = nullptr;

// Shifts the window by as little as will bring it inside the work area; one
// larger than the work area keeps its top left corner in it.
void MoveIntoWorkArea(HWND window)
{
    RECT rect;
    MONITORINFO monitor;
    monitor.cbSize = sizeof monitor;
    if (!GetWindowRect(window, &rect) ||
        !GetMonitorInfo(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST),
                        &monitor))
        return;
    const RECT& work = monitor.rcWork;
    LONG x = rect.left;
    LONG y = rect.top;
    if (rect.right > work.right)
        x -= rect.right - work.right;
    if (rect.bottom > work.bottom)
        y -= rect.bottom - work.bottom;
    if (x < work.left)
        x = work.left;
    if (y < work.top)
        y = work.top;
    if (x != rect.left || y != rect.top)
        SetWindowPos(window, nullptr, x, y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A dialog is shown once it has been laid out and placed: move it after it
// has handled the message that announces that, before it is first drawn.
LRESULT CALLBACK AfterMessage(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && g_owner && message->message == WM_SHOWWINDOW &&
        message->wParam && GetWindow(message->hwnd, GW_OWNER) == g_owner)
    {
        g_owner = nullptr;
        MoveIntoWorkArea(message->hwnd);
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

} // namespace

DialogGuard::DialogGuard(const wxWindow* owner)
{
    // A second guard would replace the first's hook, which then would never
    // be removed; it watches nothing instead.
    wxCHECK_RET(!g_guard, "one DialogGuard at a time");
    g_guard = this;
    g_owner = owner->GetHWND();
    g_hook = SetWindowsHookEx(WH_CALLWNDPROCRET, AfterMessage, nullptr,
                              GetCurrentThreadId());
}

DialogGuard::~DialogGuard()
{
    if (g_guard != this)
        return;
    g_guard = nullptr;
    if (g_hook)
        UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
    g_owner = nullptr;
}
