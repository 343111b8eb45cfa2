// Stress tests of the real window: a megabyte pasted into each field, and a
// long run of conversions watched for memory growth.
#include "gui_fixture.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>

#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace
{

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

constexpr std::size_t kMegabyte = 1024 * 1024;

struct Memory
{
    long rssKb = 0; // resident set size
    long ussKb = 0; // pages of this process only: private clean + dirty
    // Heap, stacks and other anonymous memory. A leak grows it; unlike USS it
    // does not move when another process that shared library pages with
    // this one ends and leaves them private to it.
    long anonymousKb = 0;
    // Bytes that malloc has handed out and not had back, to the byte: a leak
    // too small to need a new page still shows here.
    std::size_t heapInUse = 0;
};

// Sums the kB figures of the lines named `key` in a /proc file.
long ReadKb(const char* path, const std::string& key)
{
    std::ifstream in(path);
    std::string line;
    long sum = 0;
    while (std::getline(in, line))
    {
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            sum += std::stol(line.substr(key.size() + 1));
    }
    return sum;
}

Memory MeasureMemory()
{
    Memory m;
    m.rssKb = ReadKb("/proc/self/status", "VmRSS");
    m.ussKb = ReadKb("/proc/self/smaps_rollup", "Private_Clean") +
              ReadKb("/proc/self/smaps_rollup", "Private_Dirty");
    m.anonymousKb = ReadKb("/proc/self/smaps_rollup", "Anonymous");
    const struct mallinfo2 heap = mallinfo2();
    m.heapInUse = heap.uordblks + heap.hblkhd;
    return m;
}

void PrintMemory(const char* label, const Memory& m)
{
    std::printf("[ memory   ] %-28s RSS %7ld kB  USS %7ld kB  anonymous %7ld "
                "kB  heap in use %9zu B\n",
                label, m.rssKb, m.ussKb, m.anonymousKb, m.heapInUse);
}

// Heap growth from `before` to `after`, in bytes; negative when it shrank.
long HeapGrowth(const Memory& before, const Memory& after)
{
    return static_cast<long>(after.heapInUse) -
           static_cast<long>(before.heapInUse);
}

class WindowStressTest : public FrameFixture
{
protected:
    // Puts `text` on the clipboard, selects the field's text and pastes over
    // it with a real Ctrl+V; returns once the paste has been dealt with.
    void PasteInto(wxTextCtrl* field, const wxString& text)
    {
        ASSERT_TRUE(wxTheClipboard->Open());
        ASSERT_TRUE(wxTheClipboard->SetData(new wxTextDataObject(text)));
        wxTheClipboard->Close();

        Click(field);
        field->SelectAll();
        const int pastes = m_events.Count(wxEVT_TEXT_PASTE, field);
        const wxStopWatch watch;
        PressKey('V', wxMOD_CONTROL);
        ASSERT_TRUE(WaitUntil(
            [&] { return m_events.Count(wxEVT_TEXT_PASTE, field) > pastes; },
            kHangMs))
            << "Ctrl+V never reached the field";
        std::printf("[ paste    ] %zu characters on the clipboard, %zu in the "
                    "field, dealt with in %ld ms\n",
                    text.length(), field->GetValue().length(), watch.Time());
    }

    // Enter in the focused field, then the conversion's result.
    FieldTexts ConvertWithEnter()
    {
        const wxStopWatch watch;
        PressKey(WXK_RETURN);
        std::printf("[ convert  ] Enter handled in %ld ms\n", watch.Time());
        return Texts();
    }

    // Waits this long before calling a step hung; not a measure of speed.
    static constexpr int kHangMs = 60'000;
};

wxString Repeat(const wxString& unit, std::size_t length)
{
    wxString text;
    text.reserve(length);
    while (text.length() < length)
        text += unit;
    text.Truncate(length);
    return text;
}

struct FieldCase
{
    const char* name;
    SourceField field;
    const char* digits; // digits of the field's base, repeated
};

constexpr FieldCase kFieldCases[] = {
    {"Decimal", SourceField_Decimal, "9876543210"},
    {"Hex", SourceField_Hex, "FEDCBA9876543210fedcba"},
    {"Binary", SourceField_Binary, "10"},
};

// A megabyte is more than a field holds, so the paste is refused whole,
// digits or junk alike: the field keeps its number, and the window goes on
// converting.
TEST_F(WindowStressTest, MegabytePasteIsRefusedWhole)
{
    const struct
    {
        const char* name;
        wxString pasted;
    } pastes[] = {
        {"digits", wxEmptyString}, // filled in per field, in its base
        // Digits, blanks, signs and prefixes, with a character of no base in
        // every few.
        {"junk", Repeat(wxString::FromUTF8("1 0x-9\t+Z!\u00A0\uFF11\u0660"
                                           "\u3000.deadBEEF%"),
                        kMegabyte)},
    };
    const FieldTexts before{"42", "2A", "101010"};
    for (const auto& paste : pastes)
    {
        for (const FieldCase& c : kFieldCases)
        {
            SCOPED_TRACE(paste.name);
            SCOPED_TRACE(c.name);
            PresetTexts(before);
            PasteInto(Field(c.field), paste.pasted.empty()
                                          ? Repeat(c.digits, kMegabyte)
                                          : paste.pasted);
            EXPECT_EQ(Texts(), before);
            EXPECT_EQ(ConvertWithEnter(), before);
        }
    }
}

// 100,000 conversions through the button's event, the value changing every
// time: after warm-up, memory must not climb with the count. Real clicks
// would take an hour; the real Enter loop below covers the key path.
TEST_F(WindowStressTest, MemoryStaysFlatOverManyConversions)
{
    constexpr int kWarmUp = 5'000;
    constexpr int kConversions = 100'000;
    wxTextCtrl* decimal = Field(SourceField_Decimal);
    wxButton* button = ConvertButton();
    const auto convert = [&](int i)
    {
        decimal->SetValue(wxString::Format("%d", i * 7919));
        wxCommandEvent click(wxEVT_BUTTON, ID_Convert);
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
        // Let GTK redraw and free what it queued, as the main loop would.
        if (i % 500 == 0)
        {
            wxYield();
            wxTheApp->ProcessIdle();
        }
    };

    for (int i = 0; i < kWarmUp; ++i)
        convert(i);
    // Lets GTK finish the redraws and frees it queued, so that they are not
    // counted as growth; there is no event that says it has.
    RunEventLoopFor(100);
    const Memory before = MeasureMemory();
    const wxStopWatch watch;
    for (int i = kWarmUp; i < kWarmUp + kConversions; ++i)
        convert(i);
    RunEventLoopFor(100);
    const long ms = watch.Time();
    const Memory after = MeasureMemory();

    const int last = (kWarmUp + kConversions - 1) * 7919;
    EXPECT_EQ(Texts().decimal, wxString::Format("%d", last));
    EXPECT_EQ(Texts().hex, wxString::Format("%X", last));

    std::printf("[ memory   ] %d button conversions in %ld ms\n", kConversions,
                ms);
    PrintMemory("after warm-up", before);
    PrintMemory("after the conversions", after);
    const long grewKb = after.anonymousKb - before.anonymousKb;
    std::printf("[ memory   ] anonymous memory grew by %ld kB\n", grewKb);
    if (kUnderAddressSanitizer)
    {
        // ASan holds freed blocks in quarantine, so its figures climb
        // anyway; LeakSanitizer is the leak check there.
        std::printf("[ memory   ] not checked under AddressSanitizer\n");
        return;
    }
    // A leak of 50 bytes a conversion would show as about 5 MB.
    EXPECT_LT(grewKb, 4 * 1024) << "memory grows with the conversions";
    // GTK's caches move the heap by a few kB either way over the run; a
    // leak of a single byte a conversion would add 100 kB.
    EXPECT_LT(HeapGrowth(before, after), kConversions)
        << "the heap grows with the conversions";
}

// Real Enter presses in a field. Each is a round trip through the X server,
// so there are fewer; the figures are printed beside the button loop's.
TEST_F(WindowStressTest, MemoryStaysFlatOverRealEnterPresses)
{
    constexpr int kWarmUp = 50;
    constexpr int kPresses = 300;
    TypeInto(Field(SourceField_Decimal), "123456789");
    for (int i = 0; i < kWarmUp; ++i)
        PressKey(WXK_RETURN);
    const FieldTexts expected{"123456789", "75BCD15",
                              "111010110111100110100010101"};
    ASSERT_EQ(Texts(), expected);

    const Memory before = MeasureMemory();
    const wxStopWatch watch;
    for (int i = 0; i < kPresses; ++i)
        PressKey(WXK_RETURN);
    const long ms = watch.Time();
    const Memory after = MeasureMemory();
    EXPECT_EQ(Texts(), expected);

    std::printf("[ memory   ] %d Enter presses in %ld ms\n", kPresses, ms);
    PrintMemory("after warm-up", before);
    PrintMemory("after the presses", after);
    const long grewKb = after.anonymousKb - before.anonymousKb;
    std::printf("[ memory   ] anonymous memory grew by %ld kB\n", grewKb);
    if (!kUnderAddressSanitizer)
    {
        EXPECT_LT(grewKb, 4 * 1024) << "memory grows with the presses";
        // The heap moves by a few kB either way over the presses; keeping
        // one conversion's texts, or one key event, a press would cross
        // 100 bytes a press.
        EXPECT_LT(HeapGrowth(before, after), 100 * kPresses)
            << "the heap grows with the presses";
    }
}

} // namespace
