// The names assistive technology (a screen reader) gives the windows.
#ifndef TALLYWICK_FRAME_ACCESSIBLE_NAME_H
#define TALLYWICK_FRAME_ACCESSIBLE_NAME_H

class wxString;
class wxWindow;

// Gives `window` this accessible name, where the toolkit does not take it
// from the label itself.
void SetAccessibleName(wxWindow& window, const wxString& name);

// While one of these exists, the first dialog owned by `owner` that is shown
// gets its title as its accessible name, where the native box would be named
// by its kind (GTK names a message box "Information"). Create one on the
// stack around the call that shows the dialog; only one may exist at a time.
class DialogNamedByTitle
{
public:
    explicit DialogNamedByTitle(const wxWindow* owner);
    ~DialogNamedByTitle();

    DialogNamedByTitle(const DialogNamedByTitle&) = delete;
    DialogNamedByTitle& operator=(const DialogNamedByTitle&) = delete;
};

#endif
