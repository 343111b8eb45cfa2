// The main window's number field.
#ifndef TALLYWICK_FRAME_NUMBER_FIELD_H
#define TALLYWICK_FRAME_NUMBER_FIELD_H

#include <wx/textctrl.h>

// A single-line field with the number fields' identifier, empty, that
// reports Enter. It never cuts what is put into it. Its width is the
// toolkit's default; its height is the native control's own for the
// theme's font (wxGTK works a text field's height out from GTK's text
// offsets, which are known only once the field is on screen; before that
// the height comes out short of GTK's own, and the top and bottom of the
// digits are cut, the more the larger the font).
class NumberField : public wxTextCtrl
{
public:
    explicit NumberField(wxWindow* parent);

protected:
    wxSize DoGetBestSize() const override;
};

#endif
