// The number field's size on wxMSW.
#include "number_field.h"

#include "number_text.h"

#include <wx/msw/wrapwin.h>

#include <algorithm>

wxSize NumberField::DoGetBestSize() const
{
    wxSize size = wxTextCtrl::DoGetBestSize();
    // wx's default width is a fixed 100 pixels of text (scaled with the
    // DPI, not with the font), and an edit control scrolls a longer text:
    // the widest decimal or hex number would show cut, as another number.
    // The text is measured in the field's own font; around it the control
    // has its border, its own left and right margins, and the caret after
    // the last character.
    const auto digitWidth = [this](wxUniChar digit)
    { return GetTextExtent(wxString(digit)).x; };
    int text = 0;
    for (int base : {10, 16})
        text =
            std::max(text, GetTextExtent(WidestNumberText(base, digitWidth)).x);
    const auto margins =
        static_cast<DWORD>(::SendMessageW(GetHWND(), EM_GETMARGINS, 0, 0));
    DWORD caret = 1;
    ::SystemParametersInfoW(SPI_GETCARETWIDTH, 0, &caret, 0);
    const int frame = GetSize().x - GetClientSize().x + LOWORD(margins) +
                      HIWORD(margins) + static_cast<int>(caret);
    size.x = std::max(size.x, text + frame);
    return size;
}
