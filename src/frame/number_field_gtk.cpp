// The number field's size on wxGTK 3.
#include "number_field.h"

wxSize NumberField::DoGetBestSize() const
{
    wxSize size = wxTextCtrl::DoGetBestSize();
    // A native control's best size: GTK's natural size.
    size.y = wxControl::DoGetBestSize().y;
    return size;
}
