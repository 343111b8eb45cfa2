// Fuzzes the number steps: ParseNumber against the strtoul model in every
// base, and every accepted value through the three formatters and back.
#include "number_text.h"
#include "strtoul_reference.h"

#include <wx/string.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace
{

static_assert(sizeof(wchar_t) == sizeof(char32_t),
              "code points go into wxString as wchar_t unchanged");

// Characters outside ASCII that pasted text may carry. None of them is a
// digit, sign or blank to strtoul in the "C" locale, though many look like
// one or fold onto one under a careless case or digit test.
constexpr char32_t kNonAscii[] = {
    // Unicode spaces and invisible marks
    U'\u0085', U'\u00A0', U'\u1680', U'\u2000', U'\u2001', U'\u2002', U'\u2003',
    U'\u2004', U'\u2005', U'\u2006', U'\u2007', U'\u2008', U'\u2009', U'\u200A',
    U'\u200B', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000', U'\uFEFF',
    U'\u180E',
    // full-width digits, hex letters, x and signs
    U'\uFF10', U'\uFF11', U'\uFF12', U'\uFF13', U'\uFF14', U'\uFF15', U'\uFF16',
    U'\uFF17', U'\uFF18', U'\uFF19', U'\uFF21', U'\uFF22', U'\uFF23', U'\uFF24',
    U'\uFF25', U'\uFF26', U'\uFF41', U'\uFF42', U'\uFF43', U'\uFF44', U'\uFF45',
    U'\uFF46', U'\uFF38', U'\uFF58', U'\uFF0B', U'\uFF0D',
    // other digits and dashes
    U'\u0660', U'\u0661', U'\u0669', U'\u06F1', U'\u0966', U'\u0967', U'\u00B2',
    U'\u00B3', U'\u00B9', U'\u2070', U'\u2081', U'\u2460', U'\U0001D7CE',
    U'\U0001D7CF', U'\u2212', U'\u2013', U'\uFE63', U'\u02D7',
    // letters that case-fold onto ASCII ones, and look-alikes
    U'\u212A', U'\u017F', U'\u0130', U'\u0131', U'\u00D7', U'\u0430', U'\u0410',
    U'\u0412', U'\u0441', U'\u03BF', U'\u00E9', U'\u00FF',
    // bytes that are ASCII plus 0x80, and the far ends of Unicode
    U'\u00B0', U'\u00B1', U'\u00AD', U'\u0080', U'\u009F', U'\u0100', U'\u0301',
    U'\uFFFD', U'\uFFFF', U'\U0001F600', U'\U0010FFFF'};
constexpr std::size_t kNonAsciiCount = sizeof kNonAscii / sizeof kNonAscii[0];

// Bytes below 0x80 are the ASCII characters themselves, so seeds are plain
// text and NUL, the blanks, signs and 0x arise at once. 0x80 to 0xEF pick
// from the table above; 0xF0 to 0xFF take the next three bytes as any
// Unicode scalar value.
std::u32string BytesToText(const std::uint8_t* data, std::size_t size)
{
    std::u32string text;
    text.reserve(size);
    for (std::size_t i = 0; i < size; ++i)
    {
        const std::uint8_t b = data[i];
        if (b < 0x80)
        {
            text.push_back(b);
        }
        else if (b < 0xF0 || size - i < 4)
        {
            text.push_back(kNonAscii[(b - 0x80u) % kNonAsciiCount]);
        }
        else
        {
            char32_t c = (char32_t{data[i + 1]} << 16 |
                          char32_t{data[i + 2]} << 8 | char32_t{data[i + 3]}) %
                         0x110000;
            if (c >= 0xD800 && c <= 0xDFFF)
                c = U'\uFFFD';
            text.push_back(c);
            i += 3;
        }
    }
    return text;
}

// Code point for code point, with no locale conversion on the way.
wxString ToWxString(const std::u32string& text)
{
    const std::wstring wide(text.begin(), text.end());
    return wxString(wide.data(), wide.size());
}

void PrintText(const std::u32string& text)
{
    std::fprintf(stderr, "text (%zu code points):", text.size());
    for (std::size_t i = 0; i < text.size() && i < 200; ++i)
        std::fprintf(stderr, " %X", static_cast<unsigned>(text[i]));
    std::fprintf(stderr, "%s\n", text.size() > 200 ? " ..." : "");
}

[[noreturn]] void Fail(const char* what, const std::u32string& text, int base)
{
    std::fprintf(stderr, "number_text_fuzzer: %s (base %d)\n", what, base);
    PrintText(text);
    std::abort();
}

[[noreturn]] void FailValue(const char* what, std::uint32_t value)
{
    std::fprintf(stderr, "number_text_fuzzer: %s for %u\n", what,
                 static_cast<unsigned>(value));
    std::abort();
}

// Cross-checks the model itself against the C library where it can be asked:
// ASCII text without NUL. glibc's strtoull is 64-bit, so its answer is
// narrowed to the 32-bit rules by hand.
void CheckModelAgainstLibrary(const std::u32string& text, int base,
                              const reference::StrtoulResult& model)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (const char32_t c : text)
    {
        if (c == 0 || c >= 0x80)
            return;
        // glibc 2.38 and later read a 0b prefix in base 2; the standard's
        // strtoul does not.
        if (base == 2 && (c == U'b' || c == U'B'))
            return;
        narrow.push_back(static_cast<char>(c));
    }

    errno = 0;
    char* end = nullptr;
    const unsigned long long raw = std::strtoull(narrow.c_str(), &end, base);
    const bool rangeError = errno == ERANGE;
    const auto consumed = static_cast<std::size_t>(end - narrow.c_str());
    if (consumed != model.end)
        Fail("model's end differs from strtoull's", text, base);
    if (consumed == 0)
        return;

    const std::size_t sign = narrow.find_first_not_of(" \t\n\v\f\r");
    const bool minus = narrow[sign] == '-';
    const unsigned long long magnitude = minus ? 0ull - raw : raw;
    std::uint32_t expected = 0xFFFFFFFFu;
    const bool outOfRange = rangeError || magnitude > 0xFFFFFFFFull;
    if (!outOfRange)
    {
        const auto m = static_cast<std::uint32_t>(magnitude);
        expected = minus ? 0u - m : m;
    }
    if (model.value != expected || model.rangeError != outOfRange)
        Fail("model's value differs from strtoull's", text, base);
}

void CheckRoundTrip(std::uint32_t value)
{
    char expected[40];

    std::snprintf(expected, sizeof expected, "%u",
                  static_cast<unsigned>(value));
    const wxString decimal = FormatDecimal(value);
    if (decimal != expected)
        FailValue("FormatDecimal differs from %u", value);
    if (ParseNumber(decimal, 10) != value)
        FailValue("FormatDecimal does not parse back", value);

    std::snprintf(expected, sizeof expected, "%X",
                  static_cast<unsigned>(value));
    const wxString hex = FormatHex(value);
    if (hex != expected)
        FailValue("FormatHex differs from %X", value);
    if (ParseNumber(hex, 16) != value)
        FailValue("FormatHex does not parse back", value);

    // Every significant bit, most significant first; "0" for zero.
    std::string bits;
    for (std::uint32_t v = value; v != 0; v >>= 1)
        bits.insert(bits.begin(), (v & 1u) != 0 ? '1' : '0');
    if (bits.empty())
        bits = "0";
    const wxString binary = FormatBinary(value);
    if (binary != bits.c_str())
        FailValue("FormatBinary differs from its bits", value);
    if (ParseNumber(binary, 2) != value)
        FailValue("FormatBinary does not parse back", value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size)
{
    const std::u32string text = BytesToText(data, size);
    const wxString wxText = ToWxString(text);
    if (wxText.length() != text.size())
        Fail("wxString changed the length", text, 0);

    // The window uses bases 10, 16 and 2; the header promises 2 to 36.
    for (int base = 2; base <= 36; ++base)
    {
        const reference::StrtoulResult model = reference::Strtoul32(text, base);
        CheckModelAgainstLibrary(text, base, model);

        const std::optional<std::uint32_t> parsed = ParseNumber(wxText, base);
        if (parsed.has_value() != reference::Accepts(text, model))
            Fail(parsed ? "accepted, the model refuses"
                        : "refused, the model accepts",
                 text, base);
        if (parsed && *parsed != model.value)
            Fail("value differs from the model's", text, base);
        if (parsed)
            CheckRoundTrip(*parsed);
    }

    // Values the parser seldom reaches go through the formatters too.
    if (size >= 4)
    {
        std::uint32_t raw = 0;
        std::memcpy(&raw, data, sizeof raw);
        CheckRoundTrip(raw);
    }
    return 0;
}
