// Conversion through the window: each field as the source, typed for real,
// started by Enter in the field or by a click on Convert; every field
// written once or none. The parse rules themselves are the number-step
// tests'; a few of them are here end to end.
#include "gui_fixture.h"

#include <wx/textctrl.h>

#include <optional>
#include <string>

namespace
{

struct ConvertCase
{
    SourceField source;
    std::string typed;
    // Nothing: the text is refused and no field may change.
    std::optional<FieldTexts> result;
};

const FieldTexts kMaximum{"4294967295", "FFFFFFFF", std::string(32, '1')};
constexpr std::nullopt_t kRefused = std::nullopt;

const ConvertCase kConvertCases[] = {
    // Each field is read in its own base, and rewritten in its normal form
    // like the other two; a text already in normal form is written again.
    {SourceField_Decimal, "255", FieldTexts{"255", "FF", "11111111"}},
    {SourceField_Hex, "0x1f", FieldTexts{"31", "1F", "11111"}},
    {SourceField_Binary, "000101", FieldTexts{"5", "5", "101"}},
    // Each field refuses the digits of a larger base.
    {SourceField_Decimal, "1F", kRefused},
    {SourceField_Hex, "fg", kRefused},
    {SourceField_Binary, "102", kRefused},
    // End to end: blanks count before the number only, a minus sign wraps,
    // a magnitude past 32 bits saturates.
    {SourceField_Decimal, "  7", FieldTexts{"7", "7", "111"}},
    {SourceField_Decimal, "7 ", kRefused},
    {SourceField_Decimal, "-1", kMaximum},
    {SourceField_Decimal, "4294967296", kMaximum},
    {SourceField_Binary, "1" + std::string(32, '0'), kMaximum},
};

// What converting "10" gives from each field: which field was read.
const FieldTexts kTenFrom[] = {
    {"10", "A", "1010"}, {"16", "10", "10000"}, {"2", "2", "10"}};

enum class Trigger
{
    EnterInTheField,
    ConvertButton
};

class ConversionTest : public FrameFixture,
                       public ::testing::WithParamInterface<Trigger>
{
protected:
    void StartConversion()
    {
        if (GetParam() == Trigger::EnterInTheField)
            PressKey(WXK_RETURN);
        else
            ClickConvert();
    }
};

TEST_P(ConversionTest, RewritesAllThreeFieldsOrNone)
{
    const char* const names[] = {"Decimal", "Hex", "Binary"};
    // Something to see in the fields that do not hold the typed text.
    const FieldTexts before{"1234", "ABCD", "1010"};
    for (const ConvertCase& c : kConvertCases)
    {
        SCOPED_TRACE(::testing::Message()
                     << names[c.source] << " \"" << c.typed << "\"");
        PresetTexts(before);
        TypeInto(Field(c.source), c.typed);
        FieldTexts typed = before;
        wxString* sourceText[] = {&typed.decimal, &typed.hex, &typed.binary};
        *sourceText[c.source] = c.typed;
        ASSERT_EQ(Texts(), typed);

        int changes[3];
        for (SourceField f = SourceField_Decimal; f <= SourceField_Binary; ++f)
            changes[f] = m_events.Count(wxEVT_TEXT, Field(f));

        StartConversion();

        EXPECT_EQ(Texts(), c.result.value_or(typed));
        // Each field is written once, with a change notification even where
        // the text stays the same, or not at all.
        for (SourceField f = SourceField_Decimal; f <= SourceField_Binary; ++f)
        {
            EXPECT_EQ(m_events.Count(wxEVT_TEXT, Field(f)) - changes[f],
                      c.result ? 1 : 0)
                << "text changes of " << names[f];
        }

        // A refused text leaves the source as it was, too.
        if (!c.result)
        {
            PresetTexts({"10", "10", "10"});
            StartConversion();
            EXPECT_EQ(Texts(), kTenFrom[c.source]) << "after the refusal";
        }
    }
}

std::string TriggerName(const ::testing::TestParamInfo<Trigger>& trigger)
{
    return trigger.param == Trigger::EnterInTheField ? "EnterInTheField"
                                                     : "ConvertButton";
}

INSTANTIATE_TEST_SUITE_P(, ConversionTest,
                         ::testing::Values(Trigger::EnterInTheField,
                                           Trigger::ConvertButton),
                         TriggerName);

} // namespace
