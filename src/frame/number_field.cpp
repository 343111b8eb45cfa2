// The number field, the same on every port.
#include "number_field.h"

#include "platform.h"
#include "tallywick_frame.h"

NumberField::NumberField(wxWindow* parent)
    : wxTextCtrl(parent, ID_NumberField, wxEmptyString, wxDefaultPosition,
                 wxDefaultSize, wxTE_PROCESS_ENTER)
{
    // The base class cached its own best size while it was being made.
    InvalidateBestSize();
    SetInitialSize();
    KeepInsertionsWhole(*this);
}

wxSize NumberField::DoGetBestSize() const
{
    wxSize size = wxTextCtrl::DoGetBestSize();
    if (TextFieldTakesNativeHeight())
        size.y = wxControl::DoGetBestSize().y;
    return size;
}
