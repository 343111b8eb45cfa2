// The wx application around the window tests and the shared fixture.
#include "gui_fixture.h"

#include "expected_texts.h"
#include "no_display.h"
#include "x_keys.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <X11/keysym.h>

#include <chrono>
#include <cstdio>

// Nothing to do at start: each test builds its own window. Outside the
// anonymous namespace, since wxIMPLEMENT_APP_NO_MAIN declares wxGetApp() for
// it, which would otherwise be an unused function of this file alone.
class FrameTestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

namespace
{

void FailTestOnAssert(const wxString& file, int line, const wxString& func,
                      const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line)
        << "wx assertion in " << func << ": " << cond << " " << msg;
}

// Consulted after any wxTEST_DIALOG hook: a dialog that reaches it was not
// expected. It fails the test and keeps the dialog from blocking the run.
class UnexpectedDialogHook : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        wxString what = dialog->GetTitle();
        if (const auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            what += ": " + box->GetMessage();
        ADD_FAILURE() << "unexpected modal dialog: " << what;
        return wxID_CANCEL;
    }
    void Exit(wxDialog* WXUNUSED(dialog)) override {}
};

// Why every test is skipped, when there is no display to start wx on.
const char* g_noDisplay = nullptr;

} // namespace

wxIMPLEMENT_APP_NO_MAIN(FrameTestApp);

int RunGuiTests(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing runs no test, so it needs no display and no wx.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    g_noDisplay = NoDisplayReason(false);
    if (g_noDisplay)
        return RUN_ALL_TESTS();
    if (!wxEntryStart(argc, argv))
    {
        std::fprintf(stderr, "cannot start wx: is there an X display?\n");
        return 1;
    }
    wxSetAssertHandler(FailTestOnAssert);
    UnexpectedDialogHook unexpectedDialogs;
    unexpectedDialogs.Register();
    wxTheApp->CallOnInit();

    const int result = RUN_ALL_TESTS();

    unexpectedDialogs.Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    // A steady clock: the wall clock may be set back or forward meanwhile.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        wxYield();
        // Idle processing is where the toolkit deletes closed windows and
        // flushes its log, as the program's own event loop would.
        wxTheApp->ProcessIdle();
        if (done())
            return true;
        if (Clock::now() > deadline)
            return false;
        wxMilliSleep(1);
    }
}

void RunEventLoopFor(int ms)
{
    WaitUntil([] { return false; }, ms);
}

void PrintTo(const FieldTexts& texts, std::ostream* os)
{
    *os << "{Decimal \"" << texts.decimal << "\", Hex \"" << texts.hex
        << "\", Binary \"" << texts.binary << "\"}";
}

void PrintTo(const wxSize& size, std::ostream* os)
{
    *os << size.x << "x" << size.y;
}

EventCounter::EventCounter() { wxEvtHandler::AddFilter(this); }

EventCounter::~EventCounter() { wxEvtHandler::RemoveFilter(this); }

int EventCounter::FilterEvent(wxEvent& event)
{
    ++m_counts[event.GetEventType()];
    ++m_senderCounts[{event.GetEventType(), event.GetEventObject()}];
    if (event.GetEventType() == wxEVT_KEY_UP)
        ++m_keyUps[static_cast<wxKeyEvent&>(event).GetKeyCode()];
    return Event_Skip;
}

int EventCounter::Count(wxEventType type) const
{
    const auto it = m_counts.find(type);
    return it == m_counts.end() ? 0 : it->second;
}

int EventCounter::Count(wxEventType type, const wxObject* sender) const
{
    const auto it = m_senderCounts.find({type, sender});
    return it == m_senderCounts.end() ? 0 : it->second;
}

int EventCounter::KeyUps(int keyCode) const
{
    const auto it = m_keyUps.find(keyCode);
    return it == m_keyUps.end() ? 0 : it->second;
}

ExpectAboutBox::ExpectAboutBox(const wxWindow* parent)
    : wxExpectModal<wxMessageDialog>(wxID_OK), m_parent(parent)
{
}

wxString ExpectAboutBox::ExpectedMessage()
{
    return wxString::FromUTF8(kExpectedAboutMessage);
}

int ExpectAboutBox::OnInvoked(wxMessageDialog* dialog) const
{
    ++m_timesShown;
    EXPECT_EQ(dialog->GetCaption(), "About Tallywick");
    EXPECT_EQ(dialog->GetMessage(), ExpectedMessage());
    EXPECT_EQ(dialog->GetParent(), m_parent);
    const long style = dialog->GetMessageDialogStyle();
    EXPECT_EQ(style & (wxOK | wxCANCEL | wxYES_NO | wxHELP), wxOK)
        << "OK must be the only button";
    EXPECT_EQ(style & wxICON_MASK, wxICON_INFORMATION);
    return wxExpectModal<wxMessageDialog>::OnInvoked(dialog);
}

void FrameFixture::SetUp()
{
    if (g_noDisplay)
        GTEST_SKIP() << g_noDisplay;
    // As the program's start-up builds and shows it.
    m_frame = CreateMainFrame();
    m_frame->Show(true);
    wxTheApp->SetTopWindow(m_frame);

    wxPanel* panel = nullptr;
    for (wxWindow* child : m_frame->GetChildren())
    {
        if (auto* p = dynamic_cast<wxPanel*>(child))
            panel = p;
    }
    ASSERT_NE(panel, nullptr) << "the window has no panel";
    int fields = 0;
    int labels = 0;
    for (wxWindow* child : panel->GetChildren())
    {
        if (auto* field = dynamic_cast<wxTextCtrl*>(child); field && fields < 3)
            m_fields[fields++] = field;
        else if (auto* label = dynamic_cast<wxStaticText*>(child);
                 label && labels < 3)
            m_labels[labels++] = label;
        else if (auto* button = dynamic_cast<wxButton*>(child))
            m_convert = button;
    }
    ASSERT_EQ(fields, 3);
    ASSERT_EQ(labels, 3);
    ASSERT_NE(m_convert, nullptr);

    ASSERT_TRUE(WaitUntil([this] { return m_frame->IsShownOnScreen(); }))
        << "the window did not appear";
    // It sends its events through XTest, which a Wayland display lacks.
    if (wxGetDisplayInfo().type == wxDisplayX11)
        m_sim = std::make_unique<wxUIActionSimulator>();
}

void FrameFixture::TearDown()
{
    if (g_noDisplay)
        return;
    if (FrameExists())
    {
        m_frame->Destroy();
        EXPECT_TRUE(WaitUntil([this] { return !FrameExists(); }))
            << "the window was not destroyed";
    }
    // Nothing the test opened may outlive it.
    EXPECT_TRUE(WaitUntil([] { return wxTopLevelWindows.empty(); }))
        << wxTopLevelWindows.size() << " windows left open";
}

wxTextCtrl* FrameFixture::Field(SourceField field) const
{
    return m_fields[field];
}

wxStaticText* FrameFixture::Label(SourceField field) const
{
    return m_labels[field];
}

wxButton* FrameFixture::ConvertButton() const { return m_convert; }

std::vector<wxWindow*> FrameFixture::ControlsInCreationOrder() const
{
    std::vector<wxWindow*> controls;
    for (SourceField f = SourceField_Decimal; f <= SourceField_Binary; ++f)
    {
        controls.push_back(m_labels[f]);
        controls.push_back(m_fields[f]);
    }
    controls.push_back(m_convert);
    return controls;
}

FieldTexts FrameFixture::Texts() const
{
    return {m_fields[SourceField_Decimal]->GetValue(),
            m_fields[SourceField_Hex]->GetValue(),
            m_fields[SourceField_Binary]->GetValue()};
}

void FrameFixture::PresetTexts(const FieldTexts& texts)
{
    m_fields[SourceField_Decimal]->ChangeValue(texts.decimal);
    m_fields[SourceField_Hex]->ChangeValue(texts.hex);
    m_fields[SourceField_Binary]->ChangeValue(texts.binary);
}

void FrameFixture::Click(wxWindow* window)
{
    // GtkEntry ignores clicks near its edges.
    const wxRect rect = window->GetScreenRect();
    m_sim->MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
    const int ups = m_events.Count(wxEVT_LEFT_UP);
    m_sim->MouseClick();
    const bool isField = dynamic_cast<wxTextCtrl*>(window) != nullptr;
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            return m_events.Count(wxEVT_LEFT_UP) > ups &&
                   (!isField || wxWindow::FindFocus() == window);
        }))
        << "the click on " << window->GetLabel() << " did not arrive";
}

void FrameFixture::ClickConvert()
{
    const int clicks = m_events.Count(wxEVT_BUTTON);
    const wxRect rect = m_convert->GetScreenRect();
    m_sim->MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
    m_sim->MouseClick();
    EXPECT_TRUE(
        WaitUntil([&] { return m_events.Count(wxEVT_BUTTON) > clicks; }))
        << "the click on Convert did not arrive";
}

void FrameFixture::SendKey(int keyCode, int modifiers)
{
    ASSERT_EQ(modifiers & ~(wxMOD_CONTROL | wxMOD_SHIFT | wxMOD_ALT), 0)
        << "no key for these modifiers";
    // The simulator's own modifiers are not the keymap's (Meta_L for Alt).
    std::vector<KeySym> held;
    if (modifiers & wxMOD_CONTROL)
        held.push_back(XK_Control_L);
    if (modifiers & wxMOD_SHIFT)
        held.push_back(XK_Shift_L);
    if (modifiers & wxMOD_ALT)
        held.push_back(XK_Alt_L);
    const HeldModifiers keys(static_cast<Display*>(wxGetDisplayInfo().dpy),
                             held);
    if (keys.Held())
        m_sim->Char(keyCode);
}

void FrameFixture::PressKey(int keyCode, int modifiers)
{
    // This key's own release: a late one of an earlier key proves nothing.
    const int upper =
        keyCode >= 'a' && keyCode <= 'z' ? keyCode - 'a' + 'A' : keyCode;
    const int ups = m_events.KeyUps(upper);
    SendKey(keyCode, modifiers);
    EXPECT_TRUE(WaitUntil([&] { return m_events.KeyUps(upper) > ups; }))
        << "key " << keyCode << " was not released";
}

void FrameFixture::ChooseFromMenu(int mnemonic, int downPresses)
{
    // An open menu holds the keyboard, so its keys reach no wx window; its
    // own events tell when a key has been taken.
    const int opened = m_events.Count(wxEVT_MENU_OPEN);
    const int commands = m_events.Count(wxEVT_MENU);
    SendKey(mnemonic, wxMOD_ALT);
    EXPECT_TRUE(
        WaitUntil([&] { return m_events.Count(wxEVT_MENU_OPEN) > opened; }))
        << "the menu did not open";
    for (int i = 0; i < downPresses; ++i)
    {
        const int highlights = m_events.Count(wxEVT_MENU_HIGHLIGHT);
        m_sim->Char(WXK_DOWN);
        EXPECT_TRUE(WaitUntil(
            [&] { return m_events.Count(wxEVT_MENU_HIGHLIGHT) > highlights; }))
            << "Down did not move in the menu";
    }
    m_sim->Char(WXK_RETURN);
    EXPECT_TRUE(
        WaitUntil([&] { return m_events.Count(wxEVT_MENU) > commands; }))
        << "no menu command";
}

void FrameFixture::TypeInto(wxTextCtrl* field, const wxString& text)
{
    if (wxWindow::FindFocus() != field)
        Click(field);
    // Emptied quietly: the keys below are what make the field the source.
    field->ChangeValue(wxEmptyString);
    if (text.empty())
    {
        m_sim->Char('0');
        EXPECT_TRUE(WaitUntil([&] { return field->GetValue() == "0"; }));
        PressKey(WXK_BACK);
        EXPECT_TRUE(WaitUntil([&] { return field->IsEmpty(); }));
        return;
    }
    m_sim->Text(text.utf8_str());
    EXPECT_TRUE(WaitUntil([&] { return field->GetValue() == text; }))
        << "typed \"" << text << "\", the field shows \"" << field->GetValue()
        << "\"";
}
