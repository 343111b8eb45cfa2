// An independent model of the C standard's strtoul, computed in 32 bits, to
// check ParseNumber against. Written from the standard's wording (subject
// sequence, end pointer, ULONG_MAX on overflow) rather than from the
// program's scanner, and over code points so that any text can be fed to it.
#ifndef TALLYWICK_TESTS_SUPPORT_STRTOUL_REFERENCE_H
#define TALLYWICK_TESTS_SUPPORT_STRTOUL_REFERENCE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace reference
{

struct StrtoulResult
{
    std::uint32_t value = 0; // what strtoul returns
    std::size_t end = 0;     // the end pointer, as an offset into the text
    bool rangeError = false; // errno would be ERANGE
};

inline int DigitValue(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'z')
        return static_cast<int>(c - U'a') + 10;
    if (c >= U'A' && c <= U'Z')
        return static_cast<int>(c - U'A') + 10;
    return 99;
}

// strtoul(text, &end, base) in the "C" locale with a 32-bit unsigned long.
// A minus sign before an out-of-range magnitude still gives ULONG_MAX, as
// the standard's "if the correct value is outside the range" reads for it.
inline StrtoulResult Strtoul32(const std::u32string& text, int base)
{
    const auto isSpace = [](char32_t c)
    { return c == U' ' || (c >= U'\t' && c <= U'\r'); };

    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        i++;
    bool minus = false;
    if (i < text.size() && (text[i] == U'+' || text[i] == U'-'))
    {
        minus = text[i] == U'-';
        i++;
    }
    // The subject sequence is the longest initial part of the expected form,
    // so a 0x counts only when a hex digit follows it.
    if (base == 16 && i + 2 < text.size() && text[i] == U'0' &&
        (text[i + 1] == U'x' || text[i + 1] == U'X') &&
        DigitValue(text[i + 2]) < 16)
        i += 2;

    const std::size_t digitsBegin = i;
    std::uint64_t magnitude = 0; // clamped just above the 32-bit range
    while (i < text.size() && DigitValue(text[i]) < base)
    {
        magnitude = magnitude * static_cast<std::uint64_t>(base) +
                    static_cast<std::uint64_t>(DigitValue(text[i]));
        if (magnitude > 0xFFFFFFFFull)
            magnitude = 0x100000000ull;
        i++;
    }

    StrtoulResult result;
    if (i == digitsBegin)
        return result; // no subject sequence: nothing converted, end = 0
    result.end = i;
    if (magnitude > 0xFFFFFFFFull)
    {
        result.value = 0xFFFFFFFFu;
        result.rangeError = true;
    }
    else
    {
        const auto v = static_cast<std::uint32_t>(magnitude);
        result.value =
            minus ? static_cast<std::uint32_t>(0x100000000ull - v) : v;
    }
    return result;
}

// The acceptance rule: the whole text was the number, and there was one.
inline bool Accepts(const std::u32string& text, const StrtoulResult& r)
{
    return r.end == text.size() && r.end != 0;
}

} // namespace reference

#endif
