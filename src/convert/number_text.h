// The number steps: reading a 32-bit unsigned number from text in base 10, 16
// or 2, and writing one back in each base.
#ifndef TALLYWICK_CONVERT_NUMBER_TEXT_H
#define TALLYWICK_CONVERT_NUMBER_TEXT_H

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <optional>

// Reads `text` the way a C library's strtoul does in 32 bits, and accepts it
// only if the whole text was consumed: optional leading ASCII white space, one
// optional sign, an optional 0x/0X in base 16, then digits of `base`. A
// magnitude above 4294967295 saturates (also under a minus sign); otherwise a
// minus sign negates modulo 2^32. `base` is 2, 10 or 16 (2 to 36 work).
// Returns nothing when the text is not such a number.
std::optional<std::uint32_t> ParseNumber(const wxString& text, int base);

// "%u": no sign, no leading zeros.
wxString FormatDecimal(std::uint32_t value);
// "%X": upper-case digits, no prefix, no leading zeros.
wxString FormatHex(std::uint32_t value);
// All significant bits, most significant first; "0" for zero.
wxString FormatBinary(std::uint32_t value);

// Of the texts that FormatDecimal (base 10), FormatHex (base 16) or
// FormatBinary (base 2) give, the widest when each character is as wide as
// `width` says. In a proportional font the largest value's text need not be
// the widest: '1' can be narrower than '0', and 'F' narrower than 'D'. Of
// texts equally wide, the one of the largest value. `base` is 2, 10 or 16
// (2 to 16 work).
wxString WidestNumberText(int base, const std::function<int(wxUniChar)>& width);

#endif
