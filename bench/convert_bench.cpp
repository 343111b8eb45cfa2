// One conversion on the real main window: from Enter in the Decimal field to
// all three fields rewritten. Needs a display (run it under Xvfb).
#include "tallywick_frame.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <chrono>
#include <vector>

namespace
{

class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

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

// A real Enter key through the X server, until the Binary field shows the
// result; includes the round trip through the display.
void BM_ConvertOnEnterKey(benchmark::State& state)
{
    const std::vector<wxTextCtrl*> fields = NumberFields();
    wxTextCtrl* decimal = fields.at(0);
    wxUIActionSimulator simulator;
    simulator.MouseMove(decimal->GetScreenRect().GetPosition() +
                        decimal->GetSize() / 2);
    simulator.MouseClick();
    wxYield();
    size_t i = 0;
    for (auto _ : state)
    {
        decimal->SetValue(kInputs[i % kInputCount]);
        wxYield();

        const wxString& expected = kBinary[i % kInputCount];
        const auto start = std::chrono::steady_clock::now();
        simulator.Char(WXK_RETURN);
        const auto deadline = start + std::chrono::seconds(2);
        while (fields[2]->GetValue() != expected &&
               std::chrono::steady_clock::now() < deadline)
            wxYield();
        const auto stop = std::chrono::steady_clock::now();

        if (fields[2]->GetValue() != expected)
        {
            state.SkipWithError("Enter did not convert (no focus?)");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(stop - start).count());
        ++i;
    }
}
BENCHMARK(BM_ConvertOnEnterKey)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 1;

    g_frame =
        new TallywickFrame("Tallywick", wxPoint(50, 50), wxSize(550, 570));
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
