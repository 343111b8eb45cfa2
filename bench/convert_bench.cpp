// One conversion on the real main window: from Enter in the Decimal field to
// all three fields rewritten. Needs a display (run it under Xvfb).
#include "tallywick_frame.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/init.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Outside the anonymous namespace: wxIMPLEMENT_APP_NO_MAIN declares
// wxGetApp() for it, unused here.
class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

namespace
{

TallywickFrame* g_frame = nullptr;

// The number fields in creation order: Decimal, Hex, Binary.
std::vector<wxTextCtrl*> NumberFields()
{
    std::vector<wxTextCtrl*> fields;
    for (wxWindow* child : g_frame->GetChildren())
    {
        for (wxWindow* control : child->GetChildren())
        {
            if (auto* field = wxDynamicCast(control, wxTextCtrl))
                fields.push_back(field);
        }
    }
    return fields;
}

// Values that rewrite every field each time, up to 32 binary digits.
const wxString kInputs[] = {"4294967295", "255", "2863311530", "1", "65536"};
const wxString kBinary[] = {"11111111111111111111111111111111", "11111111",
                            "10101010101010101010101010101010", "1",
                            "10000000000000000"};
constexpr size_t kInputCount = sizeof kInputs / sizeof kInputs[0];

// The Enter event as the field raises it, dispatched through the real
// handlers; the typing before it and the repaint after it are not timed.
void BM_ConvertOnEnterEvent(benchmark::State& state)
{
    const std::vector<wxTextCtrl*> fields = NumberFields();
    wxTextCtrl* decimal = fields.at(0);
    size_t i = 0;
    for (auto _ : state)
    {
        decimal->SetValue(kInputs[i % kInputCount]);
        wxYield();

        const auto start = std::chrono::steady_clock::now();
        wxCommandEvent enter(wxEVT_TEXT_ENTER, decimal->GetId());
        enter.SetEventObject(decimal);
        enter.SetString(decimal->GetValue());
        decimal->HandleWindowEvent(enter);
        const auto stop = std::chrono::steady_clock::now();

        if (fields[2]->GetValue() != kBinary[i % kInputCount])
        {
            state.SkipWithError("the Binary field was not rewritten");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(stop - start).count());
        ++i;
    }
}
BENCHMARK(BM_ConvertOnEnterEvent)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Sees every event before its handler: notes when the Enter key reaches the
// program and when the last of the three fields reports its new text.
class EnterClock : public wxEventFilter
{
public:
    explicit EnterClock(const wxTextCtrl* binary) : m_binary(binary)
    {
        wxEvtHandler::AddFilter(this);
    }
    ~EnterClock() override { wxEvtHandler::RemoveFilter(this); }
    EnterClock(const EnterClock&) = delete;
    EnterClock& operator=(const EnterClock&) = delete;

    void Reset() { m_keyDown = m_enter = m_rewritten = {}; }
    bool Done() const { return m_rewritten != Clock::time_point{}; }
    double Seconds() const
    {
        return std::chrono::duration<double>(m_rewritten - m_keyDown).count();
    }
    // The part before the field raises its Enter event.
    double SecondsToEnter() const
    {
        return std::chrono::duration<double>(m_enter - m_keyDown).count();
    }

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_KEY_DOWN &&
            static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_RETURN &&
            m_keyDown == Clock::time_point{})
            m_keyDown = Clock::now();
        else if (event.GetEventType() == wxEVT_TEXT_ENTER)
            m_enter = Clock::now();
        else if (event.GetEventType() == wxEVT_TEXT &&
                 event.GetEventObject() == m_binary &&
                 m_keyDown != Clock::time_point{})
            m_rewritten = Clock::now();
        return Event_Skip;
    }

private:
    using Clock = std::chrono::steady_clock;
    const wxTextCtrl* m_binary;
    Clock::time_point m_keyDown;
    Clock::time_point m_enter;
    Clock::time_point m_rewritten;
};

// A real Enter key pressed in the Decimal field through the X server, timed
// from its arrival in the program to the Binary field's rewrite.
void BM_ConvertOnEnterKey(benchmark::State& state)
{
    const std::vector<wxTextCtrl*> fields = NumberFields();
    wxTextCtrl* decimal = fields.at(0);
    wxUIActionSimulator simulator;
    simulator.MouseMove(decimal->GetScreenRect().GetPosition() +
                        decimal->GetSize() / 2);
    simulator.MouseClick();
    wxYield();
    EnterClock clock(fields[2]);
    double toEnter = 0;
    size_t i = 0;
    for (auto _ : state)
    {
        decimal->SetValue(kInputs[i % kInputCount]);
        wxYield();

        clock.Reset();
        simulator.Char(WXK_RETURN);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!clock.Done() && std::chrono::steady_clock::now() < deadline)
            wxYield();

        if (!clock.Done() || fields[2]->GetValue() != kBinary[i % kInputCount])
        {
            state.SkipWithError("Enter did not convert (no focus?)");
            break;
        }
        state.SetIterationTime(clock.Seconds());
        toEnter += clock.SecondsToEnter();
        ++i;
    }
    // Microseconds from the key to the Enter event, of the time reported.
    state.counters["key_to_enter_us"] =
        i == 0 ? 0 : 1e6 * toEnter / static_cast<double>(i);
}
BENCHMARK(BM_ConvertOnEnterKey)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // With no display at all there is no window to measure: status 77 is a
    // skip for its test, not a failure.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x11 && *x11) && !(wayland && *wayland))
    {
        std::fprintf(stderr, "SKIPPED: no display (DISPLAY and "
                             "WAYLAND_DISPLAY are unset)\n");
        return 77;
    }
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 1;

    g_frame = CreateMainFrame();
    g_frame->Show(true);
    wxTheApp->SetTopWindow(g_frame);
    for (int i = 0; i < 10; ++i)
        wxYield();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    g_frame->Destroy();
    wxYield();
    wxEntryCleanup();
    return 0;
}
