// Pasting into a number field, with real Ctrl+V presses and middle clicks: a
// text that fits is pasted whole, and one the field cannot hold whole is
// refused whole, so that no cut-off number is ever converted.
#include "gui_fixture.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/textctrl.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// A GtkEntry holds 65,534 bytes of text.
constexpr size_t kCapacity = 65534;

wxString Zeros(size_t count) { return wxString('0', count); }

void PutOnClipboard(const wxString& text, bool primarySelection = false)
{
    wxTheClipboard->UsePrimarySelection(primarySelection);
    ASSERT_TRUE(wxTheClipboard->Open());
    EXPECT_TRUE(wxTheClipboard->SetData(new wxTextDataObject(text)));
    wxTheClipboard->Close();
    wxTheClipboard->UsePrimarySelection(false);
}

struct PasteCase
{
    const char* name;
    wxString before;       // the Decimal field's text, the caret at its end
    bool selectAll;        // the paste replaces all of it
    wxString pasted;       // put on the clipboard
    bool heldWhole;        // false: the paste is refused
    FieldTexts afterEnter; // what Enter in the field then gives
};

const FieldTexts k7{"7", "7", "111"};
const FieldTexts k255{"255", "FF", "11111111"};
const FieldTexts kMaximum{"4294967295", "FFFFFFFF", wxString('1', 32)};

using PasteTest = FrameFixture;

TEST_F(PasteTest, CtrlVPastesWholeOrNotAtAll)
{
    const PasteCase cases[] = {
        {"exactly full", "7", true, Zeros(kCapacity - 3) + "255", true, k255},
        {"one past full", "7", true, Zeros(kCapacity - 2) + "255", false, k7},
        {"two past full", "7", true, Zeros(kCapacity - 1) + "255", false, k7},
        {"70,000 characters", "7", true, Zeros(70'000 - 3) + "255", false, k7},
        {"70,000 ones then junk", "7", true, wxString('1', 70'000) + "x", false,
         k7},
        // Capacity is in bytes: two-byte characters count twice.
        {"full in characters, not in bytes", "7", true,
         Zeros(kCapacity - 4) + "255" + wxString::FromUTF8("\xC3\xA9"), false,
         k7},
        // Without a selection, the text already there counts.
        {"after two digits, full", "12", false, Zeros(kCapacity - 2), true,
         kMaximum},
        {"after two digits, one past full", "12", false, Zeros(kCapacity - 1),
         false, FieldTexts{"12", "C", "1100"}},
    };
    wxTextCtrl* decimal = Field(SourceField_Decimal);
    for (const PasteCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        PresetTexts({"", "", ""});
        TypeInto(decimal, c.before);
        PutOnClipboard(c.pasted);
        if (c.selectAll)
            decimal->SelectAll();
        long from = 0;
        long to = 0;
        decimal->GetSelection(&from, &to);

        const int pastes = m_events.Count(wxEVT_TEXT_PASTE, decimal);
        PressKey('V', wxMOD_CONTROL);
        ASSERT_EQ(m_events.Count(wxEVT_TEXT_PASTE, decimal), pastes + 1);
        if (c.heldWhole)
        {
            const wxString whole = c.selectAll ? c.pasted : c.before + c.pasted;
            EXPECT_TRUE(WaitUntil([&] { return decimal->GetValue() == whole; }))
                << "holds " << decimal->GetValue().length() << " characters";
        }
        else
        {
            // Refused before anything changed: the text, its selection and
            // the source field are as they were.
            EXPECT_EQ(decimal->GetValue(), c.before);
            long fromAfter = 0;
            long toAfter = 0;
            decimal->GetSelection(&fromAfter, &toAfter);
            EXPECT_EQ(fromAfter, from);
            EXPECT_EQ(toAfter, to);
        }
        PressKey(WXK_RETURN);
        EXPECT_EQ(Texts(), c.afterEnter);
    }
}

// Counts the insertions GTK tries in one entry, refused ones included: an
// emission hook runs before any handler can stop the signal.
class InsertionCounter
{
public:
    explicit InsertionCounter(wxWindow* entry)
        : m_entry(entry->GetHandle()),
          m_signal(g_signal_lookup("insert-text", GTK_TYPE_EDITABLE)),
          m_hook(g_signal_add_emission_hook(m_signal, 0, &Count, this, nullptr))
    {
    }
    ~InsertionCounter() { g_signal_remove_emission_hook(m_signal, m_hook); }
    InsertionCounter(const InsertionCounter&) = delete;
    InsertionCounter& operator=(const InsertionCounter&) = delete;

    int Tries() const { return m_tries; }

private:
    static gboolean Count(GSignalInvocationHint*, guint count,
                          const GValue* values, gpointer data)
    {
        auto* self = static_cast<InsertionCounter*>(data);
        if (count > 0 && g_value_get_object(&values[0]) == self->m_entry)
            ++self->m_tries;
        return TRUE;
    }

    const void* m_entry;
    const guint m_signal;
    const gulong m_hook;
    int m_tries = 0;
};

// A middle click pastes the primary selection, with no paste event; the
// field refuses that too, whole, and still takes a paste that fits. xclip
// owns the selection, as another program would.
TEST_F(PasteTest, MiddleClickPasteOfTooMuchIsRefusedWhole)
{
    wxTextCtrl* hex = Field(SourceField_Hex);
    TypeInto(hex, "7");
    const InsertionCounter insertions(hex);
    Display* display =
        GDK_WINDOW_XDISPLAY(gtk_widget_get_window(hex->GetHandle()));
    int clicks = 0;
    const auto middleClick = [&](const std::string& text)
    {
        char path[] = "/tmp/tallywick-paste-test-XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ASSERT_EQ(write(fd, text.data(), text.size()),
                  static_cast<ssize_t>(text.size()));
        close(fd);
        const Window owner = XGetSelectionOwner(display, XA_PRIMARY);
        // Serves one request, then ends.
        FILE* xclip = popen(("exec timeout 30 xclip -loops 1 -selection "
                             "primary -i " +
                             std::string(path))
                                .c_str(),
                            "r");
        ASSERT_NE(xclip, nullptr);
        EXPECT_TRUE(WaitUntil(
            [&] { return XGetSelectionOwner(display, XA_PRIMARY) != owner; }))
            << "xclip did not take the primary selection";

        const int tries = insertions.Tries();
        // Each click at another place, right of the text: two clicks at one
        // place would make a double click, which pastes nothing.
        const wxRect rect = hex->GetScreenRect();
        m_sim->MouseMove(rect.x + rect.width / 2 + 20 * clicks++,
                         rect.y + rect.height / 2);
        m_sim->MouseClick(wxMOUSE_BTN_MIDDLE);
        // GTK asks for the selection and inserts what it gets, later.
        EXPECT_TRUE(WaitUntil([&] { return insertions.Tries() > tries; }))
            << "the middle click pasted nothing";
        EXPECT_EQ(pclose(xclip), 0);
        std::remove(path);
    };

    middleClick(std::string(70'000, 'F') + "x");
    EXPECT_EQ(hex->GetValue(), "7");
    middleClick("A");
    EXPECT_EQ(hex->GetValue(), "7A");
    PressKey(WXK_RETURN);
    EXPECT_EQ(Texts(), (FieldTexts{"122", "7A", "1111010"}));
}

} // namespace
