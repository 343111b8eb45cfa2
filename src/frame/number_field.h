// The main window's number field.
#ifndef TALLYWICK_FRAME_NUMBER_FIELD_H
#define TALLYWICK_FRAME_NUMBER_FIELD_H

#include <wx/textctrl.h>

// A single-line field with the number fields' identifier, empty, that
// reports Enter. It never cuts what is put into it. Its width is the
// toolkit's default, but at least that of the widest decimal and hex number
// in the field's own font with the field's frame around it; its height is
// the native control's own for the theme's font (TextFieldTakesNativeHeight
// says where wx's is not).
class NumberField : public wxTextCtrl
{
public:
    explicit NumberField(wxWindow* parent);

protected:
    wxSize DoGetBestSize() const override;
};

#endif
