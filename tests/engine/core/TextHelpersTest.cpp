/*
 * Checks the narrow-text helpers on fixed inputs: which bytes count as blank, skipping and finding
 * blanks, in-place filtering, upper-casing and prefix stripping, duplication, ASCII-only
 * case-insensitive search, and hex encoding and decoding. Each test calls the helpers directly on
 * literals or stack buffers. The expected results are therefore either pointer offsets into that
 * same buffer or the exact string left in it.
 */
#include "engine/core/TextHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

TEST(TextHelpersTest, BlankHelpers) {
    // The blank set includes the terminator '\0', so a scan that stops at a blank also stops at
    // the end of the string. Vertical tab, form feed and the byte 0xA0 fall outside it.
    for (char c : {'\t', ' ', '\r', '\n', '\0'}) {
        EXPECT_TRUE(IsBlankChar(c)) << int(c);
    }
    for (char c : {'a', '\v', '\f', '\xA0'}) {
        EXPECT_FALSE(IsBlankChar(c)) << int(c);
    }
    // An empty string counts as blank.
    EXPECT_TRUE(IsBlankText(""));
    EXPECT_TRUE(IsBlankText(" \t\r\n"));
    EXPECT_FALSE(IsBlankText(" \t x"));

    char text[] = " \t\r\nvalue rest";
    // SkipBlanks returns a pointer into the same writable buffer: the four leading blanks give
    // text + 4.
    EXPECT_EQ(SkipBlanks(text), text + 4);
    // Input made only of blanks lands on the terminator, which reads as an empty string.
    EXPECT_STREQ(SkipBlanks(static_cast<const char*>("   ")), "");
    EXPECT_STREQ(FindBlank("value rest"), " rest");
    EXPECT_STREQ(FindBlank("value\trest"), "\trest");
    // With no space or tab before the end, FindBlank returns the terminator, itself blank by
    // IsBlankChar, so the result is "" and not null.
    EXPECT_STREQ(FindBlank("value"), "");
}

TEST(TextHelpersTest, InPlaceTextEdits) {
    char digits[] = "a1b2-c3 ";
    // Only the listed characters survive, closed up in place, so "a1b2-c3 " becomes "123".
    KeepOnlyChars(digits, "0123456789");
    EXPECT_STREQ(digits, "123");

    char upper[] = "abz{AZ\xE9";
    ToUpperAscii(upper);
    // Only a-z change: '{', the byte just past 'z', and the high byte 0xE9 stay as they were.
    EXPECT_STREQ(upper, "ABZ{AZ\xE9");

    char url[] = "HTTP://example.com/";
    // The prefix matches regardless of case and is removed in place; a buffer without the prefix
    // is left unchanged.
    StripPrefixNoCase(url, "http://");
    EXPECT_STREQ(url, "example.com/");
    char other[] = "example.com";
    StripPrefixNoCase(other, "http://");
    EXPECT_STREQ(other, "example.com");

    // A null input gives null; otherwise the copy is heap memory that the caller releases with
    // std::free.
    EXPECT_EQ(DuplicateText(nullptr), nullptr);
    char* copy = DuplicateText("copy me");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "copy me");
    std::free(copy);
}

TEST(TextHelpersTest, CaseInsensitiveSearchUsesTheAsciiFold) {
    const char* text = "Main Menu Advertisement 2";
    // "Advertisement" starts at index 10, because "Main " and "Menu " are five characters each.
    EXPECT_EQ(FindTextNoCase(text, "ADVERTISEMENT"), text + 10);
    EXPECT_EQ(FindTextNoCase(text, "main"), text);
    // " 2" is the last two of the 25 characters, at 23; "2 " would need a character past the end.
    EXPECT_EQ(FindTextNoCase(text, " 2"), text + 23);
    EXPECT_EQ(FindTextNoCase(text, "2 "), nullptr);
    // An empty needle matches at the start of the text.
    EXPECT_EQ(FindTextNoCase(text, ""), text);
    EXPECT_EQ(FindTextNoCase("Caf\xC9", "caf\xE9"), nullptr);  // only ASCII letters fold
    // A null haystack yields null.
    EXPECT_EQ(FindTextNoCase(static_cast<const char*>(nullptr), "x"), nullptr);
    char writable[] = "abcABC";
    // The writable overload returns a non-const pointer; "cab" spans the change of case at index
    // 2.
    EXPECT_EQ(FindTextNoCase(writable, "cab"), writable + 2);
}

TEST(TextHelpersTest, HexEncodingAndDecoding) {
    uint8_t bytes[4] = {0x11, 0x22, 0x33, 0x44};
    // "0aFf" holds only two bytes of digits, so bytes[0] and bytes[1] are written although four
    // are allowed; digits of either case decode.
    HexDecode(bytes, "0aFf", sizeof(bytes));
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[2], 0x33);  // untouched
    char text[9];
    // Encoding writes two upper-case digits per byte and then a terminator, so 2 bytes fill 5 of
    // the 9 chars.
    HexEncode(text, bytes, 2);
    EXPECT_STREQ(text, "0AFF");
    // Zero bytes still get a terminator.
    HexEncode(text, nullptr, 0);
    EXPECT_STREQ(text, "");

    uint8_t limited[4] = {0, 0, 0, 0};
    // Five digit pairs but a limit of 2, so limited[2] keeps its 0.
    HexDecode(limited, "0102030405", 2);  // at most maxBytes
    EXPECT_EQ(limited[0], 1);
    EXPECT_EQ(limited[1], 2);
    EXPECT_EQ(limited[2], 0);
    // The pair "AB" becomes 0xAB; the lone 'C' is dropped, so limited[1] keeps the 2 from the
    // previous call.
    HexDecode(limited, "ABC", 4);  // an odd digit is dropped
    EXPECT_EQ(limited[0], 0xAB);
    EXPECT_EQ(limited[1], 2);

    const uint8_t all[] = {0x00, 0x7F, 0x80, 0xC3, 0xFE};
    char encoded[11];
    // 5 bytes need 10 digits plus a terminator, 11 chars; the round trip covers zero, both sides
    // of 0x80 and the top bytes.
    HexEncode(encoded, all, 5);
    EXPECT_STREQ(encoded, "007F80C3FE");
    uint8_t decoded[5] = {};
    HexDecode(decoded, encoded, 5);
    EXPECT_EQ(std::memcmp(decoded, all, 5), 0);
}
