// The number steps, written as a single linear scan so that only ASCII carries
// meaning and neither the locale nor the platform's integer width matter.
#include "number_text.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <vector>

namespace
{

constexpr std::uint32_t kMaxValue = std::numeric_limits<std::uint32_t>::max();

bool IsBlank(wxUniChar::value_type c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
           c == '\r';
}

// The worth of each ASCII digit or letter, and 36 (above any base) for every
// other character; a table, since the parse loop asks it for each character.
constexpr unsigned kNotADigit = 36;
struct DigitTable
{
    unsigned char worth[128];
    constexpr DigitTable() : worth()
    {
        for (unsigned c = 0; c < 128; ++c)
        {
            unsigned w = kNotADigit;
            if (c >= '0' && c <= '9')
                w = c - '0';
            else if (c >= 'A' && c <= 'Z')
                w = c - 'A' + 10;
            else if (c >= 'a' && c <= 'z')
                w = c - 'a' + 10;
            worth[c] = static_cast<unsigned char>(w);
        }
    }
};
constexpr DigitTable kDigits;

unsigned DigitWorth(wxUniChar::value_type c)
{
    return c < 128 ? kDigits.worth[c] : kNotADigit;
}

wxString FormatInBase(std::uint32_t value, int base)
{
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, base);
    if (base > 10)
    {
        for (char* p = buffer; p != result.ptr; ++p)
        {
            if (*p >= 'a' && *p <= 'z')
                *p = static_cast<char>(*p - 'a' + 'A');
        }
    }
    return wxString::FromAscii(buffer,
                               static_cast<size_t>(result.ptr - buffer));
}

} // namespace

std::optional<std::uint32_t> ParseNumber(const wxString& text, int base)
{
    if (base < 2 || base > 36)
        return std::nullopt;
    const auto ubase = static_cast<unsigned>(base);

    auto it = text.begin();
    const auto end = text.end();
    const auto next = [&]() -> wxUniChar::value_type
    { return it == end ? 0 : (*it).GetValue(); };

    while (it != end && IsBlank(next()))
        ++it;

    bool negative = false;
    if (next() == '+' || next() == '-')
    {
        negative = next() == '-';
        ++it;
    }

    // strtoul takes "0x" as a prefix only when a hex digit follows; here the
    // whole text must be the number, so a "0x" with no digit after it is
    // refused either way and the prefix can be skipped unseen.
    if (base == 16 && next() == '0')
    {
        auto ahead = std::next(it);
        if (ahead != end && (*ahead == 'x' || *ahead == 'X'))
            it = std::next(ahead);
    }

    // Kept in 64 bits and clamped just above the 32-bit range, so that no
    // digit needs a division to tell an overflow.
    constexpr std::uint64_t kOverflow = std::uint64_t{kMaxValue} + 1;
    std::uint64_t magnitude = 0;
    bool anyDigit = false;
    for (; it != end; ++it)
    {
        const unsigned digit = DigitWorth((*it).GetValue());
        if (digit >= ubase)
            break;
        anyDigit = true;
        magnitude = std::min(magnitude * ubase + digit, kOverflow);
    }

    // With no digit the scan consumed nothing; trailing text of any kind,
    // white space included, is refused too.
    if (!anyDigit || it != end)
        return std::nullopt;
    if (magnitude == kOverflow)
        return kMaxValue;
    const auto value = static_cast<std::uint32_t>(magnitude);
    return negative ? static_cast<std::uint32_t>(0u - value) : value;
}

wxString FormatDecimal(std::uint32_t value) { return FormatInBase(value, 10); }

wxString FormatHex(std::uint32_t value) { return FormatInBase(value, 16); }

wxString FormatBinary(std::uint32_t value) { return FormatInBase(value, 2); }

// The widest texts have all the digits, since a digit adds width: the largest
// value's text, or that text up to some place, then a smaller digit there
// (not a leading zero), then the widest digit in every place after. Those
// are tried in the order of their values, the largest value's text last.
wxString WidestNumberText(int base, const std::function<int(wxUniChar)>& width)
{
    const wxString largest = FormatInBase(kMaxValue, base);
    const wxString digits =
        wxString("0123456789ABCDEF").Left(static_cast<size_t>(base));
    std::vector<int> widths;
    for (const wxUniChar digit : digits)
        widths.push_back(width(digit));
    // Of digits equally wide, the larger.
    size_t widest = 0;
    for (size_t d = 0; d < widths.size(); ++d)
    {
        if (widths[d] >= widths[widest])
            widest = d;
    }

    wxString best;
    int bestWidth = 0;
    int prefixWidth = 0;
    const size_t places = largest.size();
    for (size_t place = 0; place < places; ++place)
    {
        const unsigned limit = DigitWorth(largest[place].GetValue());
        for (unsigned d = place == 0 ? 1 : 0; d < limit; ++d)
        {
            const int candidate =
                prefixWidth + widths[d] +
                static_cast<int>(places - place - 1) * widths[widest];
            if (best.empty() || candidate >= bestWidth)
            {
                bestWidth = candidate;
                best = largest.Left(place) + digits[d] +
                       wxString(digits[widest], places - place - 1);
            }
        }
        prefixWidth += widths[limit];
    }
    return best.empty() || prefixWidth >= bestWidth ? largest : best;
}
