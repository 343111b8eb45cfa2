// The number field, the same on every port.
#include "number_field.h"

#include "number_text.h"
#include "platform.h"
#include "tallywick_frame.h"

#include <algorithm>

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
    // wx's default width is a fixed width of text whatever the font (80
    // pixels on GTK, 100 DIP on Windows), and the native control scrolls a
    // longer text: the widest decimal or hex number would show cut, as
    // another number.
    const auto digitWidth = [this](wxUniChar digit)
    { return TextWidthInField(*this, wxString(digit)); };
    int text = 0;
    for (int base : {10, 16})
        text = std::max(
            text, TextWidthInField(*this, WidestNumberText(base, digitWidth)));
    size.x = std::max(size.x, text + TextFieldFrameWidth(*this));
    return size;
}
