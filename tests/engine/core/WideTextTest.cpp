/*
 * Exercises the 16-bit text helpers: bounded and unbounded copying, length, searching wide text
 * for wide or narrow needles, ordinal and case-folded comparisons, and narrowing into a byte
 * buffer. The narrow-against-wide checks on byte 0xE9 and unit U+00E9 show that a narrow byte is
 * matched against a 16-bit unit by its unsigned value.
 */
#include "engine/core/WideText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

TEST(WideTextTest, Helpers) {
    WideChar buffer[8];
    CopyWide(buffer, u"abc");
    EXPECT_EQ(std::u16string(buffer), u"abc");
    // Filling with 'x' first shows how far CopyWideN writes.
    std::fill(std::begin(buffer), std::end(buffer), u'x');
    // The source is shorter than the count, so the copy is padded with zeros up to 5 units;
    // buffer[5] keeps its 'x'.
    CopyWideN(buffer, u"ab", 5);
    EXPECT_EQ(std::u16string(buffer, buffer + 6), (std::u16string{u'a', u'b', 0, 0, 0, u'x'}));
    // With a longer source exactly 3 units are copied, so only those three are compared.
    CopyWideN(buffer, u"abcdef", 3);
    EXPECT_EQ(std::u16string(buffer, buffer + 3), u"abc");

    EXPECT_EQ(WideLength(u""), 0u);
    // Length counts 16-bit units, and U+263A is one unit, so the length is three.
    EXPECT_EQ(WideLength(u"a\u263Ab"), 3u);

    const char16_t* text = u"ab\u263Acab";
    EXPECT_EQ(FindWide(text, u""), text);
    EXPECT_EQ(FindWide(text, u"\u263Ac"), text + 2);
    // The text is a, b, U+263A, c, a, b, so "ca" starts at unit 3.
    EXPECT_EQ(FindWide(text, u"ca"), text + 3);
    EXPECT_EQ(FindWide(text, u"cc"), nullptr);
    EXPECT_EQ(FindNarrowInWide(text, "cab"), text + 3);
    EXPECT_EQ(FindNarrowInWide(text, ""), text);
    EXPECT_NE(FindNarrowInWide(u"x\u00E9t", "\xE9t"), nullptr);
    EXPECT_EQ(FindNarrowInWide(u"x\u00E9t", "bt"), nullptr);

    EXPECT_EQ(CompareWide(u"abc", u"abc"), 0);
    // The result is the difference of the first differing units, 'c' - 'd'.
    EXPECT_EQ(CompareWide(u"abc", u"abd"), 'c' - 'd');
    EXPECT_GT(CompareWide(u"\u263A", u"a"), 0);
    EXPECT_EQ(CompareWideNarrow(u"\u00E9", "\xE9"), 0);
    // The shorter string's terminator meets 'c', so a prefix compares less.
    EXPECT_LT(CompareWideNarrow(u"ab", "abc"), 0);
    EXPECT_EQ(CompareWideNoCase(u"ABC", u"abc"), 0);
    EXPECT_EQ(CompareWideNarrowNoCase(u"Theme.OGG", "theme.ogg"), 0);

    char narrow[6] = "-----";
    // Each unit narrows to its low byte, so U+263A becomes 0x3A. Only the three source units are
    // written, with no terminator or padding, so the remaining '-' bytes stay.
    WideToNarrowN(narrow, u"ab\u263A", 5);
    EXPECT_EQ(std::string(narrow, 5), std::string("ab\x3A--", 5));
    // A count of 1 writes only 'x'; narrow[1] keeps the 'b' from the previous call.
    WideToNarrowN(narrow, u"xyz", 1);
    EXPECT_EQ(narrow[0], 'x');
    EXPECT_EQ(narrow[1], 'b');
}
