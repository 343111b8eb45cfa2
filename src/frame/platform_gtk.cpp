// The platform hooks on wxGTK 3, through GTK, GDK, ATK and GLib directly
// where wx does not reach.
#include "platform.h"

#include "icon_images.h"
#include "key_accelerators.h"

#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/debug.h>
#include <wx/event.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/string.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <string>

// The desktop identity. GTK sends the program name as the Wayland app_id and as
// the instance part of WM_CLASS on X11; wx sets the class part from the
// application's display name.
void SetDesktopIdentity(const char* appId, const char* name)
{
    // Once, before gtk_init, which would take the executable's name.
    g_set_prgname(appId);
    // Otherwise the program name, now the id, would be read out.
    g_set_application_name(name);
}

// The program icon, from pixel data compiled in.

namespace
{

wxIcon IconFromPixels(int size, const unsigned char* rgba)
{
    wxImage image(size, size, false);
    image.SetAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    for (int i = 0; i < size * size; ++i)
    {
        std::memcpy(rgb + 3 * i, rgba + 4 * i, 3);
        alpha[i] = rgba[4 * i + 3];
    }
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(image));
    return icon;
}

} // namespace

wxIconBundle TallywickIcons()
{
    wxIconBundle icons;
    for (const TallywickIconImage& image : kTallywickIconImages)
        icons.AddIcon(IconFromPixels(image.size, image.rgba));
    return icons;
}

// The minimum size. wx gives GTK the minimum of the whole window, worked out
// from the decorations of the moment, and GTK adds its own title bar and
// shadow to it; the decorations change when the window is maximized (GTK's
// title bar loses its shadow, a window manager its borders), and the window
// came back from maximize larger by the difference. So GTK gets the minimum
// as a size request of the box that holds the menu bar and the client area
// instead, from which it works the window's minimum out itself whatever the
// decorations, and wx's minimum is cleared once the window is realized: wx
// sets geometry hints of its own only while it has one. (wx's own request on
// the client area lasts only until the window is first shown.)

namespace
{

struct Minimum
{
    wxTopLevelWindow* window;
    wxSize clientSize; // as wx had it first
};

void FindTitleBar(GtkWidget* child, gpointer data)
{
    if (GTK_IS_HEADER_BAR(child))
        *static_cast<GtkWidget**>(data) = child;
}

// The box's request, once the window is realized (the menu bar's height is
// known by then, and GTK has made its own title bar, an internal child of
// the window, if it draws one) and again whenever it is laid out, since the
// title bar has its final width only once it is styled. That title bar's
// minimum has room for "Tally..." only, so the width is its natural one at
// least.
void RequestMinimum(GtkWidget* widget, const Minimum& state)
{
    GtkWidget* clientArea = state.window->m_wxwindow;
    GtkWidget* box = gtk_widget_get_parent(clientArea);
    if (!box)
        return;
    const wxSize minimum = state.clientSize;
    int height = std::max(minimum.y, 0);
    GList* children = gtk_container_get_children(GTK_CONTAINER(box));
    for (GList* child = children; child; child = child->next)
    {
        auto* other = static_cast<GtkWidget*>(child->data);
        if (other == clientArea || !gtk_widget_get_visible(other))
            continue;
        int otherHeight = 0;
        gtk_widget_get_preferred_height(other, &otherHeight, nullptr);
        height += otherHeight;
    }
    g_list_free(children);
    int width = std::max(minimum.x, 0);
    GtkWidget* titleBar = nullptr;
    gtk_container_forall(GTK_CONTAINER(widget), FindTitleBar, &titleBar);
    if (titleBar)
    {
        int titleMinimum = 0;
        int titleNatural = 0;
        gtk_widget_get_preferred_width(titleBar, &titleMinimum, &titleNatural);
        width = std::max(width, titleNatural);
    }
    int oldWidth = 0;
    int oldHeight = 0;
    gtk_widget_get_size_request(box, &oldWidth, &oldHeight);
    if (width != oldWidth || height != oldHeight)
        gtk_widget_set_size_request(box, width, height);
}

void OnRealize(GtkWidget* widget, gpointer data)
{
    const auto* state = static_cast<const Minimum*>(data);
    RequestMinimum(widget, *state);
    // Also drops the pending minimum wx would set again once it is shown.
    state->window->SetMinSize(wxDefaultSize);
}

void OnSizeAllocate(GtkWidget* widget, GdkRectangle* /* allocation */,
                    gpointer state)
{
    RequestMinimum(widget, *static_cast<const Minimum*>(state));
}

} // namespace

void KeepMinimumSize(wxTopLevelWindow& window)
{
    GtkWidget* widget = window.GetHandle();
    auto* state = new Minimum{&window, window.GetMinClientSize()};
    g_signal_connect_data(
        widget, "realize", G_CALLBACK(OnRealize), state,
        [](gpointer data, GClosure*) { delete static_cast<Minimum*>(data); },
        G_CONNECT_AFTER);
    g_signal_connect_after(widget, "size-allocate", G_CALLBACK(OnSizeAllocate),
                           state);
}

// The title bar. Where GTK draws the title bar (Wayland, and X11 with
// client-side decorations), wx 3.2 gives its header bar a button layout made
// from the frame's style alone ("icon,menu:minimize,maximize,close"), in
// place of the desktop's gtk-decoration-layout, which GNOME sets from its
// button-layout. Here the header bar gets the desktop's layout back, with
// only the buttons the style forbids taken out, and again whenever wx sets
// its own or the desktop's setting changes. Under an X11 window manager
// there is no header bar, and nothing to do.

namespace
{

// On the header bar: the layout's words that the window's style forbids,
// each followed by a comma, after a comma.
const char kForbiddenKey[] = "tallywick-forbidden-buttons";

std::string ForbiddenButtons(long style)
{
    std::string forbidden = ",";
    if (!(style & wxMINIMIZE_BOX))
        forbidden += "minimize,";
    if (!(style & wxMAXIMIZE_BOX))
        forbidden += "maximize,";
    if (!(style & wxCLOSE_BOX))
        forbidden += "close,";
    // wx shows the window menu for a window with a system menu only.
    if (!(style & wxSYSTEM_MENU))
        forbidden += "menu,";
    return forbidden;
}

// `layout` with the words in `forbidden` taken out, in GTK's syntax: the
// buttons left of the title, a colon, those right of it. Everything else,
// words GTK does not know included, stays as it is.
std::string AllowedLayout(const char* layout, const std::string& forbidden)
{
    std::string allowed;
    gchar** sides = g_strsplit(layout, ":", 2);
    for (gchar** side = sides; *side; ++side)
    {
        if (side != sides)
            allowed += ':';
        gchar** words = g_strsplit(*side, ",", -1);
        bool first = true;
        for (gchar** word = words; *word; ++word)
        {
            if (forbidden.find("," + std::string(*word) + ",") !=
                std::string::npos)
                continue;
            if (!first)
                allowed += ',';
            allowed += *word;
            first = false;
        }
        g_strfreev(words);
    }
    g_strfreev(sides);
    return allowed;
}

// Sets the header bar's layout to the desktop's, less the forbidden
// buttons. With none taken out it is left unset, so that GTK itself reads
// the desktop's setting, as for any GTK window.
void ApplyDesktopLayout(GtkHeaderBar* bar)
{
    const auto* forbidden = static_cast<const char*>(
        g_object_get_data(G_OBJECT(bar), kForbiddenKey));
    gchar* desktop = nullptr;
    g_object_get(gtk_widget_get_settings(GTK_WIDGET(bar)),
                 "gtk-decoration-layout", &desktop, nullptr);
    const std::string layout = desktop ? desktop : "";
    g_free(desktop);
    const std::string allowed =
        AllowedLayout(layout.c_str(), forbidden ? forbidden : "");
    const char* wanted = allowed == layout ? nullptr : allowed.c_str();
    // Setting the layout notifies even when it stays the same, and that
    // notification comes back here.
    const char* current = gtk_header_bar_get_decoration_layout(bar);
    if ((!wanted && !current) ||
        (wanted && current && std::string(wanted) == current))
        return;
    gtk_header_bar_set_decoration_layout(bar, wanted);
}

void OnLayoutChanged(GtkHeaderBar* bar) { ApplyDesktopLayout(bar); }

// GTK makes its title bar, an internal child of the window, when the window
// is realized; wx sets its layout when the client area is, which comes
// later. Everything hangs on the header bar, so it all goes with it.
void FollowTitleBar(GtkWidget* widget, gpointer data)
{
    GtkWidget* bar = nullptr;
    gtk_container_forall(GTK_CONTAINER(widget), FindTitleBar, &bar);
    if (!bar)
        return;
    const long style = static_cast<wxTopLevelWindow*>(data)->GetWindowStyle();
    const bool followed =
        g_object_get_data(G_OBJECT(bar), kForbiddenKey) != nullptr;
    g_object_set_data_full(G_OBJECT(bar), kForbiddenKey,
                           g_strdup(ForbiddenButtons(style).c_str()), g_free);
    if (!followed)
    {
        g_signal_connect_object(
            gtk_widget_get_settings(bar), "notify::gtk-decoration-layout",
            G_CALLBACK(OnLayoutChanged), bar, G_CONNECT_SWAPPED);
        g_signal_connect(bar, "notify::decoration-layout",
                         G_CALLBACK(OnLayoutChanged), nullptr);
    }
    ApplyDesktopLayout(GTK_HEADER_BAR(bar));
}

} // namespace

void FollowDesktopTitleBar(wxTopLevelWindow& window)
{
    GtkWidget* widget = window.GetHandle();
    g_signal_connect_after(widget, "realize", G_CALLBACK(FollowTitleBar),
                           &window);
    if (gtk_widget_get_realized(widget))
        FollowTitleBar(widget, &window);
}

// The Latin character on a physical key, from GDK's view of the keyboard
// layout.

namespace
{

// GDK's hardware keycodes are XKB's, which are the kernel's (evdev) plus 8,
// on X11 with the evdev rules and always on Wayland.
constexpr guint kEvdevOffset = 8;

} // namespace

int LatinKeyOfPhysicalKey(const wxKeyEvent& event)
{
    // wxGTK's raw key flags are the hardware keycode. GTK's own accelerators
    // look for the accelerator's key in every group of the layout; so does
    // this, taking the lowest group that has a Latin character there.
    const guint hardwareKeycode = event.GetRawKeyFlags();
    GdkDisplay* display = gdk_display_get_default();
    GdkKeymap* keymap = display ? gdk_keymap_get_for_display(display) : nullptr;
    GdkKeymapKey* keys = nullptr;
    guint* keyvals = nullptr;
    gint count = 0;
    if (!keymap || !gdk_keymap_get_entries_for_keycode(keymap, hardwareKeycode,
                                                       &keys, &keyvals, &count))
        return WXK_NONE;
    int keyCode = WXK_NONE;
    gint bestGroup = 0;
    for (gint i = 0; i < count; ++i)
    {
        // Level 0 is the key without Shift; a GDK key value below 0x80 is
        // the ASCII character itself.
        const guint keyval = gdk_keyval_to_upper(keyvals[i]);
        if (keys[i].level != 0 || keyval <= 0x20 || keyval >= 0x7F)
            continue;
        if (keyCode == WXK_NONE || keys[i].group < bestGroup)
        {
            keyCode = static_cast<int>(keyval);
            bestGroup = keys[i].group;
        }
    }
    g_free(keys);
    g_free(keyvals);
    // A layout with nothing Latin on the key at all (Russian, Greek or
    // Ukrainian alone): the key's place on a US keyboard, as browsers do.
    if (keyCode == WXK_NONE && hardwareKeycode >= kEvdevOffset)
        keyCode = UsQwertyKeyOfEvdevCode(hardwareKeycode - kEvdevOffset);
    return keyCode;
}

// Accessible names through ATK, which GTK's accessibility bridge hands to
// AT-SPI.

void SetAccessibleName(wxWindow& window, const wxString& name)
{
    if (AtkObject* accessible = gtk_widget_get_accessible(window.GetHandle()))
        atk_object_set_name(accessible, name.utf8_str());
}

// The number fields. A GtkEntry holds at most 65,534 bytes of UTF-8 (65,535
// with the terminating NUL) and cuts a longer insertion to what fits.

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

// A native control's best size, GTK's natural size, is the field's own.
bool TextFieldTakesNativeHeight() { return true; }

// A layout of the entry's own, in its font, at the screen's resolution and
// scale. A glyph that reaches out of its advance counts too.
int TextWidthInField(const wxTextCtrl& field, const wxString& text)
{
    PangoLayout* layout =
        gtk_widget_create_pango_layout(field.GetHandle(), text.utf8_str());
    PangoRectangle ink{};
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    g_object_unref(layout);
    return std::max(logical.width, ink.x + ink.width);
}

int TextFieldFrameWidth(const wxTextCtrl& field)
{
    GtkStyleContext* style = gtk_widget_get_style_context(field.GetHandle());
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

// The dialog guard: a message box gets its title as its accessible name.

namespace
{

// An emission hook has no object of its own, so the guard's data is here:
// one guard at a time, on the one GUI thread.
const DialogGuard* g_guard = nullptr;
GtkWindow* g_owner = nullptr;
guint g_showSignal = 0;
gulong g_hook = 0;

// Runs for every widget shown while the guard exists. GTK names a message
// box when it is made; the title replaces that before the box is on screen
// and announced.
gboolean NameByTitle(GSignalInvocationHint* /* hint */, guint count,
                     const GValue* params, gpointer /* data */)
{
    auto* object = count > 0
                       ? static_cast<GObject*>(g_value_get_object(&params[0]))
                       : nullptr;
    if (g_owner && GTK_IS_WINDOW(object) &&
        gtk_window_get_transient_for(GTK_WINDOW(object)) == g_owner)
    {
        g_owner = nullptr;
        if (const gchar* title = gtk_window_get_title(GTK_WINDOW(object)))
            atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(object)),
                                title);
    }
    return TRUE; // stays until the guard goes
}

} // namespace

DialogGuard::DialogGuard(const wxWindow* owner)
{
    // A second guard would lose the first's hook.
    wxCHECK_RET(!g_guard, "one DialogGuard at a time");
    g_guard = this;
    g_owner = GTK_WINDOW(owner->GetHandle());
    g_showSignal = g_signal_lookup("show", GTK_TYPE_WIDGET);
    g_hook = g_signal_add_emission_hook(g_showSignal, 0, NameByTitle, nullptr,
                                        nullptr);
}

DialogGuard::~DialogGuard()
{
    if (g_guard != this)
        return;
    g_signal_remove_emission_hook(g_showSignal, g_hook);
    g_guard = nullptr;
    g_owner = nullptr;
    g_hook = 0;
}
