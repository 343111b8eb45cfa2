// The vendor's texts and addresses as a default build must show and open
// them, written out here rather than taken from the build settings; only the
// copyright year comes from the build: the release's year, a string literal.
#ifndef TALLYWICK_TESTS_SUPPORT_EXPECTED_TEXTS_H
#define TALLYWICK_TESTS_SUPPORT_EXPECTED_TEXTS_H

inline constexpr char kExpectedWebsiteAddress[] = "https://www.pellucan.com/";
inline constexpr char kExpectedDonationAddress[] =
    "https://www.pellucan.com/donate.html";
inline constexpr char kExpectedWebsiteHelp[] = "Visit pellucan.com.";
// UTF-8.
inline constexpr char kExpectedAboutMessage[] =
    "Tallywick is a simple little program I wrote to help\n"
    "me convert numbers more easily than using the\n"
    "Windows Calculator app.\n"
    " \n"
    "Copyright \xC2\xA9 " TALLYWICK_RELEASE_YEAR " Pellucan Software\n"
    "https://www.pellucan.com/";

#endif
