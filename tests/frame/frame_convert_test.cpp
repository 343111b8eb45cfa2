// Conversion from each field, typed for real and started by Enter in the
// field or by a click on Convert.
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
    // Nothing: no field may change.
    std::optional<FieldTexts> result;
};

const std::string kThirtyTwoOnes(32, '1');
const FieldTexts kMaximum{"4294967295", "FFFFFFFF", kThirtyTwoOnes};
const FieldTexts k255{"255", "FF", "11111111"};
constexpr std::nullopt_t kUnchanged = std::nullopt;

const ConvertCase kConvertCases[] = {
    // Decimal: plain numbers, zero, the limit and past it.
    {SourceField_Decimal, "255", k255},
    {SourceField_Decimal, "0", FieldTexts{"0", "0", "0"}},
    {SourceField_Decimal, "-0", FieldTexts{"0", "0", "0"}},
    {SourceField_Decimal, "007", FieldTexts{"7", "7", "111"}},
    {SourceField_Decimal, "4294967295", kMaximum},
    {SourceField_Decimal, "4294967296", kMaximum},
    {SourceField_Decimal, "99999999999", kMaximum},
    // Decimal: signs; a minus before an overflow still saturates.
    {SourceField_Decimal, "-1", kMaximum},
    {SourceField_Decimal, "-5",
     FieldTexts{"4294967291", "FFFFFFFB", std::string(29, '1') + "011"}},
    {SourceField_Decimal, "+42", FieldTexts{"42", "2A", "101010"}},
    {SourceField_Decimal, "-4294967296", kMaximum},
    // Decimal: blanks count before the number only.
    {SourceField_Decimal, "  7", FieldTexts{"7", "7", "111"}},
    {SourceField_Decimal, "7 ", kUnchanged},
    // Decimal: other bases' digits and prefixes.
    {SourceField_Decimal, "1F", kUnchanged},
    {SourceField_Decimal, "0x10", kUnchanged},
    // Decimal: no digits.
    {SourceField_Decimal, "", kUnchanged},
    {SourceField_Decimal, "   ", kUnchanged},
    {SourceField_Decimal, "-", kUnchanged},
    {SourceField_Decimal, "+", kUnchanged},

    // Hex: either case, the 0x prefix, a sign.
    {SourceField_Hex, "ff", k255},
    {SourceField_Hex, "FF", k255},
    {SourceField_Hex, "0xff", k255},
    {SourceField_Hex, "0XFF", k255},
    {SourceField_Hex, "+ff", k255},
    {SourceField_Hex, "0x1f", FieldTexts{"31", "1F", "11111"}},
    // Hex: a prefix with no digits after it.
    {SourceField_Hex, "0x", kUnchanged},
    {SourceField_Hex, "0xg", kUnchanged},
    // Hex: the limit and one digit more.
    {SourceField_Hex, "FFFFFFFF", kMaximum},
    {SourceField_Hex, "100000000", kMaximum},
    // Hex: no digits, wrong digits.
    {SourceField_Hex, "", kUnchanged},
    {SourceField_Hex, " ", kUnchanged},
    {SourceField_Hex, "-", kUnchanged},
    {SourceField_Hex, "fg", kUnchanged},

    // Binary: digits of other bases, a prefix it does not know.
    {SourceField_Binary, "102", kUnchanged},
    {SourceField_Binary, "0b101", kUnchanged},
    {SourceField_Binary, "000101", FieldTexts{"5", "5", "101"}},
    // Binary: thirty-two digits, and thirty-three.
    {SourceField_Binary, kThirtyTwoOnes, kMaximum},
    {SourceField_Binary, "1" + std::string(32, '0'), kMaximum},
    // Binary: no digits.
    {SourceField_Binary, "", kUnchanged},
    {SourceField_Binary, "  ", kUnchanged},
    {SourceField_Binary, "+", kUnchanged},
};

enum class Trigger
{
    EnterInTheField,
    ConvertButton
};

class ConversionTest : public FrameFixture,
                       public ::testing::WithParamInterface<Trigger>
{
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

        if (GetParam() == Trigger::EnterInTheField)
            PressKey(WXK_RETURN);
        else
            ClickConvert();

        EXPECT_EQ(Texts(), c.result.value_or(typed));
        // Each field is written once, with a change notification even where
        // the text stays the same, or not at all.
        for (SourceField f = SourceField_Decimal; f <= SourceField_Binary; ++f)
        {
            EXPECT_EQ(m_events.Count(wxEVT_TEXT, Field(f)) - changes[f],
                      c.result ? 1 : 0)
                << "text changes of " << names[f];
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
