// The number field's size on wxGTK 3.
#include "number_field.h"

#include "number_text.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace
{

// How wide GTK draws `text` in the entry: a layout of the entry's own, in
// its font, at the screen's resolution and scale.
int TextWidth(GtkWidget* entry, const wxString& text)
{
    PangoLayout* layout =
        gtk_widget_create_pango_layout(entry, text.utf8_str());
    PangoRectangle ink{};
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    g_object_unref(layout);
    return std::max(logical.width, ink.x + ink.width);
}

// What the entry has around its text: its margin, border and padding as
// the theme gives them.
int FrameWidth(GtkWidget* entry)
{
    GtkStyleContext* style = gtk_widget_get_style_context(entry);
    const GtkStateFlags state = gtk_style_context_get_state(style);
    GtkBorder margin{};
    GtkBorder border{};
    GtkBorder padding{};
    gtk_style_context_get_margin(style, state, &margin);
    gtk_style_context_get_border(style, state, &border);
    gtk_style_context_get_padding(style, state, &padding);
    return margin.left + margin.right + border.left + border.right +
           padding.left + padding.right;
}

} // namespace

wxSize NumberField::DoGetBestSize() const
{
    wxSize size = wxTextCtrl::DoGetBestSize();
    // A native control's best size: GTK's natural size.
    size.y = wxControl::DoGetBestSize().y;
    // wx's default width is a fixed 80 pixels of text whatever the font, and
    // GtkEntry scrolls a longer text: the widest decimal or hex number would
    // show cut, as another number.
    GtkWidget* entry = m_widget;
    const auto digitWidth = [entry](wxUniChar digit)
    { return TextWidth(entry, wxString(digit)); };
    int text = 0;
    for (int base : {10, 16})
        text = std::max(text,
                        TextWidth(entry, WidestNumberText(base, digitWidth)));
    size.x = std::max(size.x, text + FrameWidth(entry));
    return size;
}
