// Fuzzes the number steps: ParseNumber against the strtoul model in every
// base, and every accepted value through the three formatters and back.
#include "number_oracle.h"
#include "number_text.h"
#include "strtoul_reference.h"

#include <wx/string.h>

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

void CheckRoundTrip(std::uint32_t value)
{
    const std::string fault = reference::FormatFault(value);
    if (!fault.empty())
        FailValue(fault.c_str(), value);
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
        const std::string fault =
            reference::CompareWithCLibrary(text, base, model).fault;
        if (!fault.empty())
            Fail(("the model and the C library differ: " + fault).c_str(), text,
                 base);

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
