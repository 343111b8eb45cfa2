// Shared pieces of the window tests: a wx application around the tests, a
// real main window on the display, and helpers that drive it with real keys
// and clicks and wait, bounded, for the toolkit to catch up.
#ifndef TALLYWICK_TESTS_SUPPORT_GUI_FIXTURE_H
#define TALLYWICK_TESTS_SUPPORT_GUI_FIXTURE_H

#include "tallywick_frame.h"

#include <gtest/gtest.h>

#include <wx/eventfilter.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

class wxButton;
class wxStaticText;
class wxTextCtrl;

// Starts wx (GTK needs a display), runs every test of the binary and shuts wx
// down again. A failed wx assertion, or a modal dialog that no wxTEST_DIALOG
// expected, fails the running test instead of stopping or blocking it.
int RunGuiTests(int argc, char** argv);

// Runs the event loop until `done` holds or `timeoutMs` have passed; returns
// whether it held.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Runs the event loop for `ms`: for checks that something does not happen.
void RunEventLoopFor(int ms);

// The texts of the three number fields.
struct FieldTexts
{
    wxString decimal;
    wxString hex;
    wxString binary;

    bool operator==(const FieldTexts& other) const
    {
        return decimal == other.decimal && hex == other.hex &&
               binary == other.binary;
    }
    bool operator!=(const FieldTexts& other) const { return !(*this == other); }
};
void PrintTo(const FieldTexts& texts, std::ostream* os);

// A failed size check shows "216x207", not the object's bytes. Beside
// wxSize's own namespace, the global one, for gtest to find it.
void PrintTo(const wxSize& size, std::ostream* os);

// Counts the events of each type that reach any handler, so that a test can
// wait until a key release or a click has been dispatched.
class EventCounter : public wxEventFilter
{
public:
    EventCounter();
    ~EventCounter() override;
    EventCounter(const EventCounter&) = delete;
    EventCounter& operator=(const EventCounter&) = delete;

    int FilterEvent(wxEvent& event) override;
    int Count(wxEventType type) const;
    // Only those sent by `sender`.
    int Count(wxEventType type, const wxObject* sender) const;
    // Releases of the key with this wx key code (letters in upper case).
    int KeyUps(int keyCode) const;

private:
    std::map<wxEventType, int> m_counts;
    std::map<std::pair<wxEventType, const wxObject*>, int> m_senderCounts;
    std::map<int, int> m_keyUps;
};

// Expects the About box: checks its caption, its full message, its parent
// and that it offers OK alone, then dismisses it with OK.
class ExpectAboutBox : public wxExpectModal<wxMessageDialog>
{
public:
    explicit ExpectAboutBox(const wxWindow* parent);
    int TimesShown() const { return m_timesShown; }

    // The message the About box must show.
    static wxString ExpectedMessage();

protected:
    int OnInvoked(wxMessageDialog* dialog) const override;

private:
    const wxWindow* m_parent;
    mutable int m_timesShown = 0;
};

// A main window built exactly as the program builds it, shown and ready for
// input. It is destroyed after each test unless the test closed it.
class FrameFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    TallywickFrame* Frame() const { return m_frame; }
    // False once the window has been destroyed.
    bool FrameExists() const { return m_frame.get() != nullptr; }

    wxTextCtrl* Field(SourceField field) const;
    wxStaticText* Label(SourceField field) const;
    wxButton* ConvertButton() const;
    // The labels, fields and button in the order the window makes them:
    // each label just before its field, the button last.
    std::vector<wxWindow*> ControlsInCreationOrder() const;
    FieldTexts Texts() const;
    // Sets the three texts without any text-changed notification, so the
    // source field stays as it was.
    void PresetTexts(const FieldTexts& texts);

    // Clicks the middle of `window` and waits until the click has been
    // dispatched (for a field, also until it has the focus).
    void Click(wxWindow* window);
    void ClickConvert();
    // Presses and releases a key with the modifier keys `modifiers` held,
    // each pressed as a keyboard does (x_keys.h), without waiting.
    void SendKey(int keyCode, int modifiers = wxMOD_NONE);
    // The same, then waits until the release has been dispatched, so that
    // whatever the press caused has happened.
    void PressKey(int keyCode, int modifiers = wxMOD_NONE);
    // Chooses a menu item with the keyboard, as a user would: Alt with the
    // menu's mnemonic opens it on its first item, then Down `downPresses`
    // times and Enter. Waits until the command has been handled.
    void ChooseFromMenu(int mnemonic, int downPresses);
    // Puts the focus in `field`, empties it quietly and types `text` into it
    // with real keys, so that the field becomes the source. For an empty
    // `text` a typed character is deleted again.
    void TypeInto(wxTextCtrl* field, const wxString& text);

    // Made once the window is up: it gives the window the X input focus.
    // Null on Wayland, where there are no simulated events.
    std::unique_ptr<wxUIActionSimulator> m_sim;
    EventCounter m_events;

private:
    wxWeakRef<TallywickFrame> m_frame;
    wxTextCtrl* m_fields[3] = {};
    wxStaticText* m_labels[3] = {};
    wxButton* m_convert = nullptr;
};

#endif
