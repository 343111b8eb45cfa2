// Everything the frame and the application do differently on the two ports
// of the toolkit they are built for. Each port has one source beside this
// header, platform_gtk.cpp for wxGTK 3 and platform_msw.cpp for wxMSW, and
// CMake builds the one of the port it has found; the code that calls these
// is the same on both.
#ifndef TALLYWICK_FRAME_PLATFORM_H
#define TALLYWICK_FRAME_PLATFORM_H

#include <wx/iconbndl.h>

class wxKeyEvent;
class wxString;
class wxTextCtrl;
class wxTopLevelWindow;
class wxWindow;

// The application

// Tells the toolkit the application's id, by which a desktop matches the
// program's windows to its desktop entry, and its name as people read it.
// Must come before the toolkit starts. On Windows, where a desktop matches a
// window to its program by the executable, it does nothing.
void SetDesktopIdentity(const char* appId, const char* name);

// The main window

// The images of the program icon, one for each size res/icon-sizes gives
// the program (16x16 and 32x32): from the resource script on Windows, from
// pixel data compiled in on GTK, so that no file is read at start-up.
wxIconBundle TallywickIcons();

// Makes the minimum client size that `window` has been given hold in every
// state the window goes through, maximized and restored too, without the
// window growing; and where the toolkit draws the title bar itself (GTK on
// Wayland), keeps the window wide enough for the whole title. Windows keeps
// the minimum as it is given.
void KeepMinimumSize(wxTopLevelWindow& window);

// Where the toolkit draws the title bar itself (GTK on Wayland), gives it
// the desktop's own button layout, less the buttons that the window's style
// forbids, and follows the desktop's setting when it changes. Where the
// window manager draws the title bar (Windows, X11), it does nothing.
void FollowDesktopTitleBar(wxTopLevelWindow& window);

// The Latin character that some group of the active keyboard layout puts on
// the physical key of `event`, as a key code (letters in upper case); when
// no group has one there, the character of the key in that place on a US
// keyboard; or WXK_NONE. Only wxGTK needs it: there, a key of a non-Latin
// layout comes with no key code at all, while wxMSW's key codes are virtual
// keys that do not depend on the layout, so there it is always WXK_NONE.
int LatinKeyOfPhysicalKey(const wxKeyEvent& event);

// The names assistive technology (a screen reader) gives the windows.

// Gives `window` this accessible name, where the toolkit does not take it
// from the label itself (GTK's does not; Windows names a field after the
// label before it).
void SetAccessibleName(wxWindow& window, const wxString& name);

// The number fields: how much text one can hold, so that no text is ever
// cut, since a number cut short would convert to a wrong value.

// Keeps `field` from ever cutting what is typed, dropped or pasted into it,
// where the native control would keep the start and silently drop the rest.
// Where the control's limit can be raised (an edit control's 30,000
// characters), it is, so the field holds any paste whole; where it cannot
// (GtkEntry's), an insertion the field could not hold whole is refused whole.
void KeepInsertionsWhole(wxTextCtrl& field);

// Whether `field` can hold the text on the clipboard in place of its
// selection. True also when the clipboard cannot be read or holds no text:
// the toolkit's paste then does what it does, and the guard above still
// holds.
bool CanHoldClipboardPaste(const wxTextCtrl& field);

// Whether a text field's best height is the native control's own rather than
// wx's estimate for a text field (wxGTK works that out from GTK's text
// offsets, which are known only once the field is on screen; before that the
// height comes out short of GTK's own, and the top and bottom of the digits
// are cut, the more the larger the font).
bool TextFieldTakesNativeHeight();

// How wide `field` draws `text` on one line, in the field's own font.
int TextWidthInField(const wxTextCtrl& field, const wxString& text);

// What a single-line `field` takes beside its text: on GTK the entry's
// margin, border and padding as the theme gives them; on Windows all of the
// edit control outside the rectangle it draws its text in (border and
// margins), and the caret after the last character.
int TextFieldFrameWidth(const wxTextCtrl& field);

// While one of these exists, the first dialog owned by `owner` that is shown
// is put right where the native box gets it wrong. On GTK, a message box is
// named by its kind ("Information"); it gets its title as its accessible
// name instead. On Windows, a message box centres itself on its owner and
// does not check the result against the screen, so a box wider than a window
// near the screen's edge opens partly off it; it is moved, if it has to be,
// into the work area of its monitor. Create one on the stack around the call
// that shows the dialog; it watches the GUI thread only, and only one may
// exist at a time.
class DialogGuard
{
public:
    explicit DialogGuard(const wxWindow* owner);
    ~DialogGuard();

    DialogGuard(const DialogGuard&) = delete;
    DialogGuard& operator=(const DialogGuard&) = delete;
};

#endif
