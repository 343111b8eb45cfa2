// The number field's size where the toolkit's own is the native one.
#include "number_field.h"

wxSize NumberField::DoGetBestSize() const
{
    return wxTextCtrl::DoGetBestSize();
}
