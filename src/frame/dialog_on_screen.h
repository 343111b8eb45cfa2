// Keeps a dialog that the system places wholly on screen.
#ifndef TALLYWICK_FRAME_DIALOG_ON_SCREEN_H
#define TALLYWICK_FRAME_DIALOG_ON_SCREEN_H

class wxWindow;

// Windows' message box centres itself on its owner and does not check
// the result against the screen, so a box wider than a window near the
// screen's edge opens partly off it. While one of these exists, the first
// dialog owned by `owner` that is shown is moved, if it has to be, into the
// work area of its monitor. Create one on the stack around the call that
// shows the dialog; it watches the calling thread only, and only one may
// exist at a time. Where the toolkit keeps dialogs on screen itself (wxGTK),
// it does nothing.
class DialogOnScreenGuard
{
public:
    explicit DialogOnScreenGuard(const wxWindow* owner);
    ~DialogOnScreenGuard();

    DialogOnScreenGuard(const DialogOnScreenGuard&) = delete;
    DialogOnScreenGuard& operator=(const DialogOnScreenGuard&) = delete;
};

#endif
