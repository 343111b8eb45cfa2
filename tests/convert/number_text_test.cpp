// Tests of the number steps: parsing in bases 10, 16 and 2, the three
// formats, and a differential check of the parser against a model of a
// 32-bit C library's strtoul.
#include "number_text.h"

#include "strtoul_reference.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <wx/msw/wrapwin.h>
#endif

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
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
    {
        SCOPED_TRACE("value " + std::to_string(v));
        char printed[16];
        std::snprintf(printed, sizeof printed, "%" PRIu32, v);
        ASSERT_EQ(FormatDecimal(v), printed);
        std::snprintf(printed, sizeof printed, "%" PRIX32, v);
        ASSERT_EQ(FormatHex(v), printed);
        ASSERT_EQ(ParseNumber(FormatDecimal(v), 10), v);
        ASSERT_EQ(ParseNumber(FormatHex(v), 16), v);
        ASSERT_EQ(ParseNumber(FormatBinary(v), 2), v);
        const wxString binary = FormatBinary(v);
        ASSERT_LE(binary.length(), 32u);
        ASSERT_TRUE(v == 0 || binary[0] == '1');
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

TEST(ParseNumberDifferentialTest, AgreesWith32BitStrtoul)
{
    std::mt19937 random(4294967295u);
    for (int i = 0; i < 300000; ++i)
    {
        const std::u32string text = RandomText(random);
        for (int base : {10, 16, 2})
        {
            const reference::StrtoulResult r = reference::Strtoul32(text, base);
            const std::optional<std::uint32_t> expected =
                reference::Accepts(text, r)
                    ? std::optional<std::uint32_t>(r.value)
                    : std::nullopt;
            const auto actual = ParseNumber(FromCodePoints(text), base);
            ASSERT_EQ(actual, expected)
                << "text \"" << Printable(text) << "\" base " << base;
        }
    }
}

// Every ASCII text of up to three characters, NUL and controls included.
TEST(ParseNumberDifferentialTest, AgreesOnEveryShortAsciiText)
{
    std::u32string text;
    const auto check = [&]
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
    };
    check();
    for (char32_t a = 0; a < 128; ++a)
    {
        text = {a};
        check();
        for (char32_t b = 0; b < 128; ++b)
        {
            text = {a, b};
            check();
            for (char32_t c = 0; c < 128; ++c)
            {
                text = {a, b, c};
                check();
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

// True where the text, after its blanks and sign, starts with a 0x that no
// hex digit follows: the C standard scans the 0 alone, while Microsoft's
// runtimes scan nothing at all.
[[maybe_unused]] bool HexPrefixWithoutDigit(const std::string& text)
{
    std::size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos)
        return false;
    if (text[i] == '+' || text[i] == '-')
        i++;
    if (i + 1 >= text.size() || text[i] != '0' ||
        (text[i + 1] != 'x' && text[i + 1] != 'X'))
        return false;
    return i + 2 == text.size() ||
           !std::isxdigit(static_cast<unsigned char>(text[i + 2]));
}

bool HasMinusSign(const std::string& text)
{
    const auto sign = text.find_first_not_of(" \t\n\v\f\r");
    return sign != std::string::npos && text[sign] == '-';
}

// Wine's C runtimes (msvcrt.dll and ucrtbase.dll of Wine 8) give 1 for a
// minus sign before an out-of-range magnitude, where the C standard, and
// Microsoft's documentation of its own runtime, give ULONG_MAX. Both flag
// the range error.
bool RunsOnWine()
{
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

// The model itself is checked against the C library the tests run on. Where
// unsigned long has 32 bits (Windows), strtoul is the very function the
// model describes, and the two must agree on the end of the scan, the value
// and the range error. Where it has 64 (glibc), strtoull scans the same way
// in 64 bits: the end must agree always, and the value wherever 64 bits and
// 32 bits cannot differ.
TEST(StrtoulReferenceTest, AgreesWithTheCLibrary)
{
    [[maybe_unused]] const bool wine = RunsOnWine();
    int minusOverflows = 0;
    std::mt19937 random(12345);
    for (int i = 0; i < 100000; ++i)
    {
        std::u32string text = RandomText(random);
        // The C library stops at a NUL, and its white space and digits
        // depend on the locale outside ASCII: keep to printable ASCII.
        std::string narrow;
        bool ascii = true;
        for (char32_t c : text)
        {
            ascii = ascii && c > 0 && c < 0x80;
            narrow += static_cast<char>(c);
        }
        if (!ascii)
            continue;
        for (int base : {10, 16, 2})
        {
            SCOPED_TRACE("text \"" + narrow + "\" base " +
                         std::to_string(base));
            const reference::StrtoulResult r = reference::Strtoul32(text, base);
            char* end = nullptr;
            errno = 0;
#if ULONG_MAX == 0xFFFFFFFFul
            if (base == 16 && HexPrefixWithoutDigit(narrow))
                continue;
            const unsigned long value =
                std::strtoul(narrow.c_str(), &end, base);
            ASSERT_EQ(static_cast<std::size_t>(end - narrow.c_str()), r.end);
            ASSERT_EQ(errno == ERANGE, r.rangeError);
            if (r.rangeError && HasMinusSign(narrow))
            {
                minusOverflows++;
                if (wine)
                    continue;
            }
            ASSERT_EQ(value, r.value);
#else
            const unsigned long long value =
                std::strtoull(narrow.c_str(), &end, base);
            const bool overflow64 = errno == ERANGE;
            ASSERT_EQ(static_cast<std::size_t>(end - narrow.c_str()), r.end);

            if (overflow64)
                continue;
            // Below 2^64 the 64-bit result gives the sign and magnitude.
            const bool negative = HasMinusSign(narrow);
            const unsigned long long magnitude = negative ? 0 - value : value;
            if (magnitude > kMax)
            {
                ASSERT_TRUE(r.rangeError);
                ASSERT_EQ(r.value, kMax);
                if (negative)
                    minusOverflows++;
            }
            else
            {
                ASSERT_FALSE(r.rangeError);
                ASSERT_EQ(r.value, static_cast<std::uint32_t>(value));
            }
#endif
        }
    }
    // The texts include the rule that is 32-bit only: an overflow beats a
    // minus sign.
    EXPECT_GT(minusOverflows, 0);
}

} // namespace
