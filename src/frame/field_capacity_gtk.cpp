// The number fields' capacity on wxGTK. A GtkEntry holds at most 65,534
// bytes of UTF-8 (65,535 with the terminating NUL) and cuts a longer
// insertion to what fits.
#include "field_capacity.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/log.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <cstring>

namespace
{

constexpr std::size_t kEntryCapacityBytes = 65534;

// "insert-text" runs before GtkEntry's own handler, which would cut the text.
void RefuseTooLong(GtkEditable* editable, const gchar* text, gint length,
                   gpointer /* position */, gpointer /* data */)
{
    const std::size_t inserted =
        length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    const std::size_t held =
        std::strlen(gtk_entry_get_text(GTK_ENTRY(editable)));
    if (held + inserted > kEntryCapacityBytes)
        g_signal_stop_emission_by_name(editable, "insert-text");
}

} // namespace

void KeepInsertionsWhole(wxTextCtrl& field)
{
    GtkWidget* widget = field.GetHandle();
    if (GTK_IS_ENTRY(widget))
        g_signal_connect(widget, "insert-text",
                         reinterpret_cast<GCallback>(&RefuseTooLong), nullptr);
}

bool CanHoldClipboardPaste(const wxTextCtrl& field)
{
    wxTextDataObject pasted;
    {
        wxLogNull noLog;
        if (!wxTheClipboard->Open())
            return true;
        const bool read = wxTheClipboard->GetData(pasted);
        wxTheClipboard->Close();
        if (!read)
            return true;
    }
    long from = 0;
    long to = 0;
    field.GetSelection(&from, &to);
    const wxString text = field.GetValue();
    const std::size_t kept =
        text.Left(static_cast<std::size_t>(from)).utf8_str().length() +
        text.Mid(static_cast<std::size_t>(to)).utf8_str().length();
    return kept + pasted.GetText().utf8_str().length() <= kEntryCapacityBytes;
}
