// The checks the number-step tests and the fuzzer share: the strtoul model
// against the C library the tests run on, and the three formats of a value
// against printf and against ParseNumber reading them back. Each gives what
// is wrong in words, or an empty text, so that a test can assert on it and
// the fuzzer can abort with it.
#ifndef TALLYWICK_TESTS_SUPPORT_NUMBER_ORACLE_H
#define TALLYWICK_TESTS_SUPPORT_NUMBER_ORACLE_H

#include "number_text.h"
#include "strtoul_reference.h"

#ifdef _WIN32
#include <wx/msw/wrapwin.h>
#endif

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace reference
{

struct LibraryVerdict
{
    // Empty when the model and the C library agree, or the library could not
    // be asked.
    std::string fault;
    // A minus sign before a magnitude past 32 bits was compared: the rule
    // that only a 32-bit unsigned long shows.
    bool minusOverflow = false;
};

// True where the text, after its blanks and sign, starts with a 0x that no
// hex digit follows: the C standard scans the 0 alone, while Microsoft's
// runtimes scan nothing at all.
inline bool HexPrefixWithoutDigit(const std::string& text)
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

inline bool HasMinusSign(const std::string& text)
{
    const auto sign = text.find_first_not_of(" \t\n\v\f\r");
    return sign != std::string::npos && text[sign] == '-';
}

// Wine's C runtimes (msvcrt.dll and ucrtbase.dll of Wine 8) give 1 for a
// minus sign before an out-of-range magnitude, where the C standard, and
// Microsoft's documentation of its own runtime, give ULONG_MAX. Both flag
// the range error.
inline bool RunsOnWine()
{
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

// Checks the model's answer for `text` in `base` against the C library. The
// library stops at a NUL and reads white space and digits by the locale
// outside ASCII, so only ASCII text without NUL is compared. Where unsigned
// long has 32 bits (Windows), strtoul is the very function the model
// describes: the end of the scan, the range error and the value must agree.
// Where it has 64 (glibc), strtoull scans the same way in 64 bits, and its
// answer is narrowed to the 32-bit rules here.
inline LibraryVerdict CompareWithCLibrary(const std::u32string& text, int base,
                                          const StrtoulResult& model)
{
    LibraryVerdict verdict;
    std::string narrow;
    narrow.reserve(text.size());
    for (const char32_t c : text)
    {
        if (c == 0 || c >= 0x80)
            return verdict;
        // glibc 2.38 and later read a 0b prefix in base 2; the standard's
        // strtoul does not.
        if (base == 2 && (c == U'b' || c == U'B'))
            return verdict;
        narrow.push_back(static_cast<char>(c));
    }
    const bool minus = HasMinusSign(narrow);
    const auto differs = [&](const char* what, unsigned long long library,
                             unsigned long long modelled)
    {
        verdict.fault = std::string(what) + ": the C library gives " +
                        std::to_string(library) + ", the model " +
                        std::to_string(modelled);
        return verdict;
    };

    errno = 0;
    char* end = nullptr;
#if ULONG_MAX == 0xFFFFFFFFul
    if (base == 16 && HexPrefixWithoutDigit(narrow))
        return verdict;
    const unsigned long value = std::strtoul(narrow.c_str(), &end, base);
    const bool rangeError = errno == ERANGE;
    const auto consumed = static_cast<std::size_t>(end - narrow.c_str());
    if (consumed != model.end)
        return differs("end of the scan", consumed, model.end);
    if (rangeError != model.rangeError)
        return differs("range error", rangeError, model.rangeError);
    verdict.minusOverflow = model.rangeError && minus;
    if (verdict.minusOverflow && RunsOnWine())
        return verdict;
    if (value != model.value)
        return differs("value", value, model.value);
#else
    const unsigned long long raw = std::strtoull(narrow.c_str(), &end, base);
    const bool rangeError = errno == ERANGE;
    const auto consumed = static_cast<std::size_t>(end - narrow.c_str());
    if (consumed != model.end)
        return differs("end of the scan", consumed, model.end);
    // Below 2^64 the 64-bit result gives the sign and the magnitude.
    const unsigned long long magnitude = minus ? 0ull - raw : raw;
    const bool outOfRange = rangeError || magnitude > 0xFFFFFFFFull;
    std::uint32_t expected = 0xFFFFFFFFu;
    if (!outOfRange)
    {
        const auto m = static_cast<std::uint32_t>(magnitude);
        expected = minus ? 0u - m : m;
    }
    if (outOfRange != model.rangeError)
        return differs("range error", outOfRange, model.rangeError);
    verdict.minusOverflow = outOfRange && minus;
    if (expected != model.value)
        return differs("value", expected, model.value);
#endif
    return verdict;
}

// What is wrong with the three formats of `value`: decimal and hex must be
// what printf's %u and %X give, binary every significant bit, most
// significant first ("0" for zero), and each must parse back as the value.
// Empty when nothing is.
inline std::string FormatFault(std::uint32_t value)
{
    const auto check = [value](const char* name, const wxString& formatted,
                               const std::string& expected,
                               int base) -> std::string
    {
        if (formatted != expected)
            return std::string(name) + " gives " + formatted.ToStdString() +
                   ", not " + expected;
        if (ParseNumber(formatted, base) != value)
            return std::string(name) + "'s " + expected +
                   " does not parse back";
        return {};
    };

    char printed[16];
    std::snprintf(printed, sizeof printed, "%" PRIu32, value);
    std::string fault =
        check("FormatDecimal", FormatDecimal(value), printed, 10);
    if (!fault.empty())
        return fault;

    std::snprintf(printed, sizeof printed, "%" PRIX32, value);
    fault = check("FormatHex", FormatHex(value), printed, 16);
    if (!fault.empty())
        return fault;

    std::string bits;
    for (std::uint32_t v = value; v != 0; v >>= 1)
        bits.insert(bits.begin(), (v & 1u) != 0 ? '1' : '0');
    if (bits.empty())
        bits = "0";
    return check("FormatBinary", FormatBinary(value), bits, 2);
}

} // namespace reference

#endif
