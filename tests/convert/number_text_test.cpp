// Tests of the number steps: parsing in bases 10, 16 and 2, the three
// formats, and a differential check of the parser against a model of a
// 32-bit C library's strtoul.
#include "number_text.h"

#include "number_oracle.h"
#include "strtoul_reference.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr std::uint32_t kMax = 4294967295u;

struct ParseCase
{
    std::u32string text;
    int base;
    std::optional<std::uint32_t> expected; // nullopt: the text is refused
};

// Code points go into the wxString one by one, so no locale is involved.
wxString FromCodePoints(const std::u32string& text)
{
    wxString result;
    for (char32_t c : text)
        result += wxUniChar(static_cast<wxUint32>(c));
    return result;
}

std::string Printable(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text)
    {
        if (c >= 0x20 && c < 0x7F)
            out += static_cast<char>(c);
        else
        {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "\\u{%X}",
                          static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out;
}

void ExpectParses(const std::vector<ParseCase>& cases)
{
    for (const ParseCase& c : cases)
    {
        SCOPED_TRACE("text \"" + Printable(c.text) + "\" in base " +
                     std::to_string(c.base));
        EXPECT_EQ(ParseNumber(FromCodePoints(c.text), c.base), c.expected);
    }
}

const std::nullopt_t kRefused = std::nullopt;

TEST(ParseNumberTest, EmptyAndBlank)
{
    ExpectParses({
        {U"", 10, kRefused},
        {U"", 16, kRefused},
        {U"", 2, kRefused},
        {U" ", 10, kRefused},
        {U" \t\n\v\f\r", 16, kRefused},
        // Leading white space of all six kinds is skipped...
        {U"  7", 10, 7},
        {U"\t\n\v\f\r 1", 2, 1},
        {U"\r\nff", 16, 255},
        // ...trailing white space is left over, so the text is refused.
        {U"7 ", 10, kRefused},
        {U"7\n", 10, kRefused},
        {U" 7 ", 10, kRefused},
        // Blanks between the sign and the digits end the scan.
        {U"- 1", 10, kRefused},
    });
}

TEST(ParseNumberTest, Signs)
{
    ExpectParses({
        {U"+", 10, kRefused},
        {U"-", 10, kRefused},
        {U" -", 2, kRefused},
        {U"+7", 10, 7},
        {U"-0", 10, 0},
        {U"+0", 2, 0},
        {U"-1", 10, kMax},
        {U"-5", 10, 4294967291u},
        {U"+ff", 16, 255},
        {U"-ff", 16, 4294967041u},
        {U"-1", 2, kMax},
        {U"  -4294967295", 10, 1},
        // Only one sign is taken.
        {U"+-1", 10, kRefused},
        {U"--1", 10, kRefused},
        {U"++1", 10, kRefused},
        // A sign counts only before the digits.
        {U"1-", 10, kRefused},
    });
}

TEST(ParseNumberTest, HexPrefixes)
{
    ExpectParses({
        {U"0x10", 16, 16},
        {U"0X10", 16, 16},
        {U"0xff", 16, 255},
        {U"0XFF", 16, 255},
        {U"  -0x1", 16, kMax},
        {U"+0xA", 16, 10},
        // A prefix without a hex digit after it is a 0 followed by junk.
        {U"0x", 16, kRefused},
        {U"0X", 16, kRefused},
        {U"0xg", 16, kRefused},
        {U"0x 1", 16, kRefused},
        {U"0x0x1", 16, kRefused},
        {U"x10", 16, kRefused},
        {U"00x1", 16, kRefused},
        // The prefix belongs to base 16 only.
        {U"0x10", 10, kRefused},
        {U"0x1", 2, kRefused},
        {U"0b101", 2, kRefused},
        {U"0B1", 2, kRefused},
        // In base 16, b is a digit: 0b1 is 0xB1.
        {U"0b1", 16, 0xB1},
    });
}

TEST(ParseNumberTest, LimitsAndOnePast)
{
    ExpectParses({
        {U"0", 10, 0},
        {U"007", 10, 7},
        {U"000101", 2, 5},
        {U"4294967295", 10, kMax},
        {U"0004294967295", 10, kMax},
        {U"FFFFFFFF", 16, kMax},
        {U"0x0000000FFFFFFFF", 16, kMax},
        {std::u32string(32, U'1'), 2, kMax},
        // One past the maximum, and far past it, saturate.
        {U"4294967296", 10, kMax},
        {U"4294967300", 10, kMax},
        {U"99999999999999999999999999", 10, kMax},
        {U"100000000", 16, kMax},
        {U"1" + std::u32string(32, U'0'), 2, kMax},
        // Overflow wins over the minus sign.
        {U"-4294967296", 10, kMax},
        {U"-100000000", 16, kMax},
        // Digits after an overflow must still be digits of the base.
        {U"4294967296x", 10, kRefused},
        {U"99999999999999999999g", 16, kRefused},
    });
}

TEST(ParseNumberTest, WrongDigitsForTheBase)
{
    ExpectParses({
        {U"1F", 10, kRefused},
        {U"12a", 10, kRefused},
        {U"102", 2, kRefused},
        {U"2", 2, kRefused},
        {U"fg", 16, kRefused},
        {U"xyz", 2, kRefused},
        {U"1.5", 10, kRefused},
        {U"1,000", 10, kRefused},
        {U"1e3", 10, kRefused},
        {U"abcdef", 16, 0xABCDEF},
        {U"ABCDEF", 16, 0xABCDEF},
        {U"9", 10, 9},
    });
}

TEST(ParseNumberTest, NonAsciiAndNul)
{
    ExpectParses({
        // Unicode spaces are not white space here.
        {U"\u00A01", 10, kRefused},
        {U"\u20031", 10, kRefused},
        {U"\u30001", 10, kRefused},
        {U"1\u00A0", 10, kRefused},
        // Full-width and other non-ASCII digits are not digits.
        {U"\uFF11", 10, kRefused},
        {U"1\uFF10", 10, kRefused},
        {U"\u0661", 10, kRefused},
        {U"\uFF41", 16, kRefused},
        // Non-ASCII signs and letters are not either.
        {U"\u22121", 10, kRefused},
        {U"\u00E9", 16, kRefused},
        {U"\U0001F600", 10, kRefused},
        // A NUL is a character like any other that is not a digit.
        {std::u32string(U"1\0", 2), 10, kRefused},
        {std::u32string(U"\0"
                        U"1",
                        2),
         10, kRefused},
        {std::u32string(U"\0", 1), 2, kRefused},
    });
}

TEST(ParseNumberTest, MegabyteOfDigitsSaturates)
{
    EXPECT_EQ(ParseNumber(wxString('9', 1u << 20), 10), kMax);
    EXPECT_EQ(ParseNumber(wxString('0', 1u << 20) + "1", 2), 1u);
    EXPECT_EQ(ParseNumber(wxString('f', 1u << 20) + "g", 16), std::nullopt);
}

struct FormatCase
{
    std::uint32_t value;
    const char* decimal;
    const char* hex;
    const char* binary;
};

TEST(FormatTest, AllThreeBases)
{
    const FormatCase cases[] = {
        {0, "0", "0", "0"},
        {1, "1", "1", "1"},
        {2, "2", "2", "10"},
        {5, "5", "5", "101"},
        {10, "10", "A", "1010"},
        {16, "16", "10", "10000"},
        {255, "255", "FF", "11111111"},
        {256, "256", "100", "100000000"},
        {0xABCDEF, "11259375", "ABCDEF", "101010111100110111101111"},
        {0x80000000u, "2147483648", "80000000",
         "10000000000000000000000000000000"},
        {4294967291u, "4294967291", "FFFFFFFB",
         "11111111111111111111111111111011"},
        {kMax, "4294967295", "FFFFFFFF", "11111111111111111111111111111111"},
    };
    for (const FormatCase& c : cases)
    {
        SCOPED_TRACE("value " + std::to_string(c.value));
        EXPECT_EQ(FormatDecimal(c.value), c.decimal);
        EXPECT_EQ(FormatHex(c.value), c.hex);
        EXPECT_EQ(FormatBinary(c.value), c.binary);
    }
}

// Each format must read back as the value and agree with printf.
TEST(FormatTest, RoundTripsAndMatchesPrintf)
{
    std::mt19937 random(20261218);
    std::vector<std::uint32_t> values = {0, 1, kMax, kMax - 1, 0x80000000u};
    for (int i = 0; i < 20000; ++i)
        values.push_back(static_cast<std::uint32_t>(random()) >>
                         (random() % 32));
    for (std::uint32_t v : values)
        ASSERT_EQ(reference::FormatFault(v), "") << "value " << v;
}

// Character widths for WidestNumberText: `narrow` and `wide` are the
// exceptions to a width of 8 (as a proportional font's '1' and 'D').
struct WidestCase
{
    const char* font;
    int base;
    std::string narrow;
    std::string wide;
    const char* expected;
};

int CaseWidth(const WidestCase& c, wxUniChar digit)
{
    const auto ch = static_cast<char>(digit.GetValue());
    if (c.wide.find(ch) != std::string::npos)
        return 10;
    return c.narrow.find(ch) != std::string::npos ? 5 : 8;
}

int TextWidth(const wxString& text, const std::function<int(wxUniChar)>& width)
{
    int sum = 0;
    for (const wxUniChar c : text)
        sum += width(c);
    return sum;
}

TEST(WidestNumberTextTest, WidestTextOfAnyValue)
{
    const WidestCase cases[] = {
        // Digits all alike: the largest value's text.
        {"tabular", 10, "", "", "4294967295"},
        {"tabular", 16, "", "", "FFFFFFFF"},
        {"tabular", 2, "", "", "11111111111111111111111111111111"},
        // A wide digit fills every place after a leading 3, or the
        // leading place too where it can lead.
        {"wide 9", 10, "", "9", "3999999999"},
        {"wide 5", 10, "", "5", "3555555555"},
        {"wide 3", 10, "", "3", "3333333333"},
        // Of equally wide texts, the larger value's.
        {"wide 0", 10, "", "0", "4000000000"},
        {"narrow 1 and 2", 10, "12", "", "4099999999"},
        {"narrow 4", 10, "4", "", "3999999999"},
        {"wide D", 16, "", "D", "DDDDDDDD"},
        {"narrow F", 16, "F", "", "EEEEEEEE"},
        {"narrow 1", 2, "1", "0", "10000000000000000000000000000000"},
    };
    for (const WidestCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.font) + ", base " + std::to_string(c.base));
        const auto width = [&](wxUniChar digit) { return CaseWidth(c, digit); };
        EXPECT_EQ(WidestNumberText(c.base, width), c.expected);
    }
}

// Whatever the widths, the text is one a value gives, and no value's text
// is wider: random widths against every value's text of random values and
// of each value that is one digit off the result.
TEST(WidestNumberTextTest, NoValueIsWider)
{
    std::mt19937 random(20270104);
    for (int round = 0; round < 200; ++round)
    {
        std::vector<int> widths(16);
        for (int& w : widths)
            w = 1 + static_cast<int>(random() % 20);
        const auto width = [&](wxUniChar digit)
        {
            const auto c = digit.GetValue();
            return widths[c <= '9' ? c - '0' : c - 'A' + 10];
        };
        for (int base : {10, 16, 2})
        {
            SCOPED_TRACE("round " + std::to_string(round) + ", base " +
                         std::to_string(base));
            const wxString widest = WidestNumberText(base, width);
            const auto value = ParseNumber(widest, base);
            ASSERT_TRUE(value) << widest;
            const auto format = base == 10   ? FormatDecimal
                                : base == 16 ? FormatHex
                                             : FormatBinary;
            ASSERT_EQ(format(*value), widest);
            const int most = TextWidth(widest, width);
            std::vector<std::uint32_t> others{0, kMax};
            for (int i = 0; i < 2000; ++i)
                others.push_back(static_cast<std::uint32_t>(random()) >>
                                 (random() % 8));
            for (size_t place = 0; place < widest.size(); ++place)
            {
                for (int d = 0; d < base; ++d)
                {
                    wxString other = widest;
                    other[place] = "0123456789ABCDEF"[d];
                    if (const auto v = ParseNumber(other, base))
                        others.push_back(*v);
                }
            }
            for (std::uint32_t other : others)
            {
                ASSERT_LE(TextWidth(format(other), width), most)
                    << format(other) << " is wider than " << widest;
            }
        }
    }
}

// Texts made from the characters that matter to a scanner, so that blanks,
// signs, prefixes, digits of every base, overflow, NUL and non-ASCII all
// turn up in many combinations.
std::u32string RandomText(std::mt19937& random)
{
    static const std::u32string pieces[] = {
        U" ",          U"\t",         U"\n",       U"\v",        U"\f",
        U"\r",         U"+",          U"-",        U"0x",        U"0X",
        U"0",          U"1",          U"2",        U"7",         U"9",
        U"a",          U"F",          U"f",        U"g",         U"x",
        U"z",          U"Z",          U".",        U"\u00A0",    U"\u3000",
        U"\uFF11",     U"\u00E9",     U"999",      U"fff",       U"1111",
        U"4294967295", U"4294967296", U"FFFFFFFF", U"100000000",
    };
    constexpr auto kPieces = sizeof pieces / sizeof pieces[0];
    std::u32string text;
    const auto count = random() % 7;
    for (unsigned i = 0; i < count; ++i)
    {
        const auto pick = random() % (kPieces + 1);
        text += pick == kPieces ? std::u32string(1, U'\0') : pieces[pick];
    }
    return text;
}

// ParseNumber must give what the model accepts, in each of the three bases.
void ExpectAgreesWithTheModel(const std::u32string& text)
{
    for (int base : {10, 16, 2})
    {
        const reference::StrtoulResult r = reference::Strtoul32(text, base);
        const auto expected = reference::Accepts(text, r)
                                  ? std::optional<std::uint32_t>(r.value)
                                  : std::nullopt;
        ASSERT_EQ(ParseNumber(FromCodePoints(text), base), expected)
            << "text \"" << Printable(text) << "\" base " << base;
    }
}

TEST(ParseNumberDifferentialTest, AgreesWith32BitStrtoul)
{
    std::mt19937 random(4294967295u);
    for (int i = 0; i < 300000 && !HasFatalFailure(); ++i)
        ExpectAgreesWithTheModel(RandomText(random));
}

// Every ASCII text of up to three characters, NUL and controls included.
TEST(ParseNumberDifferentialTest, AgreesOnEveryShortAsciiText)
{
    ExpectAgreesWithTheModel({});
    for (char32_t a = 0; a < 128; ++a)
    {
        ExpectAgreesWithTheModel({a});
        for (char32_t b = 0; b < 128; ++b)
        {
            ExpectAgreesWithTheModel({a, b});
            for (char32_t c = 0; c < 128; ++c)
            {
                ExpectAgreesWithTheModel({a, b, c});
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

// The model itself is checked against the C library the tests run on.
TEST(StrtoulReferenceTest, AgreesWithTheCLibrary)
{
    int minusOverflows = 0;
    std::mt19937 random(12345);
    for (int i = 0; i < 100000; ++i)
    {
        const std::u32string text = RandomText(random);
        for (int base : {10, 16, 2})
        {
            const reference::LibraryVerdict verdict =
                reference::CompareWithCLibrary(
                    text, base, reference::Strtoul32(text, base));
            ASSERT_EQ(verdict.fault, "")
                << "text \"" << Printable(text) << "\" base " << base;
            minusOverflows += verdict.minusOverflow;
        }
    }
    // The texts include the rule that is 32-bit only: an overflow beats a
    // minus sign.
    EXPECT_GT(minusOverflows, 0);
}

} // namespace
