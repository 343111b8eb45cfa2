// Moves a dialog that opens partly off screen into its monitor's work area,
// through a hook on the GUI thread's window messages.
#include "dialog_on_screen.h"

#include <wx/debug.h>
#include <wx/window.h>
#include <wx/msw/wrapwin.h>

namespace
{

// A hook procedure has no data of its own, so the guard's is here: one guard
// at a time, on the one GUI thread.
const DialogOnScreenGuard* g_guard = nullptr;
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

DialogOnScreenGuard::DialogOnScreenGuard(const wxWindow* owner)
{
    // A second guard would replace the first's hook, which then would never
    // be removed; it watches nothing instead.
    wxCHECK_RET(!g_guard, "one DialogOnScreenGuard at a time");
    g_guard = this;
    g_owner = owner->GetHWND();
    g_hook = SetWindowsHookEx(WH_CALLWNDPROCRET, AfterMessage, nullptr,
                              GetCurrentThreadId());
}

DialogOnScreenGuard::~DialogOnScreenGuard()
{
    if (g_guard != this)
        return;
    g_guard = nullptr;
    if (g_hook)
        UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
    g_owner = nullptr;
}
