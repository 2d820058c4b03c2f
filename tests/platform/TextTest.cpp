/*
 * Checks the conversion between the single-byte code page and UTF-8. Every byte value survives a
 * round trip. Each listed byte maps to its given code point in both directions. On the way back to
 * the code page, characters it cannot hold and malformed sequences are dropped, while the bytes
 * around them, an embedded NUL included, pass through.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Cp1252ToUtf8;
using platform::Utf8ToCp1252;

// All 256 byte values are built in order, 0 included, which std::string keeps by its length. A
// conversion that stops at NUL or drops a hole byte makes this comparison fail.
TEST(TextTest, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(TextTest, MapsTheCodePageBothWays) {
    struct Case {
        const char* cp1252;
        const char* utf8;
    };
    const Case cases[] = {
        {"plain ASCII", "plain ASCII"},
        {"\x80", "\u20AC"},  // euro sign
        {"\x82\x83\x84", "\u201A\u0192\u201E"},
        {"\x8A\x8C\x8E", "\u0160\u0152\u017D"},
        {"\x91\x92\x93\x94", "\u2018\u2019\u201C\u201D"},
        {"\x96\x97\x99", "\u2013\u2014\u2122"},
        {"\x9F", "\u0178"},
        {"\xA0\xE9\xFF", "\u00A0\u00E9\u00FF"},
        // The code page's holes keep their C1 code points.
        {"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},
    };
    // Each case is checked in both directions, so a listed byte and its code point must lead to
    // each other.
    for (const Case& c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.cp1252;
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.cp1252;
    }
}

// Only UTF-8 to the code page is checked, since dropped input has nothing to come back to. U+0080
// and U+009F drop because bytes 0x80 and 0x9F map to the euro sign and U+0178 above. The last case
// builds its strings with an explicit length so that the NUL inside is kept.
TEST(TextTest, DropsWhatTheCodePageCannotHoldAndMalformedBytes) {
    struct Case {
        std::string utf8;
        std::string cp1252;
    };
    const Case cases[] = {
        {"a\u4E2Db", "ab"},          // CJK
        {"a\U0001F600b", "ab"},      // four-byte sequence
        {"a\u0080b\u009Fc", "abc"},  // C1 controls the code page maps elsewhere
        {"a\x80"
         "b",
         "ab"},          // lone continuation byte
        {"a\xC3", "a"},  // truncated at the end
        {"a\xC3"
         "b",
         "ab"},  // truncated before a plain byte
        {"a\xC0\xAF"
         "b",
         "ab"},  // overlong '/'
        {"a\xED\xA0\x80"
         "b",
         "ab"},  // surrogate
        {"a\xF4\x90\x80\x80"
         "b",
         "ab"},  // beyond U+10FFFF
        {"a\xFF"
         "b",
         "ab"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
    }
}

}  // namespace
