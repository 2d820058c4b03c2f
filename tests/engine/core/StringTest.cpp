/*
 * Exercises CString, the engine's reference-counted string, along with the free comparison,
 * length-estimate and path helpers that go with it. A CString keeps 8-bit text until a code above
 * 0xFF is stored, which switches it to 16-bit storage. Narrow assignment switches it back. The
 * tests check several areas: buffer sharing, where empty strings share one buffer and copies share
 * until written; width changes; exact capacity growth; search and replace; printf-compatible
 * Format checked against snprintf; and building and splitting paths. Helpers in the anonymous
 * namespace wrap variadic calls and turn strings into char16_t sequences so results of either
 * width can be compared.
 */
#include "engine/core/String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Formats without the compiler's printf check, which expects wchar_t for "%S" and "%C".
int FormatUnchecked(CString& s, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Returns FormatV's printed length, which callers compare against strlen of the expected text.
    const int n = s.FormatV(format, args);
    va_end(args);
    return n;
}

// Lets the estimate cases pass arguments inline. The result follows per-directive rules and is not
// the printed length.
uint32_t Estimate(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const uint32_t n = EstimateFormattedLength(format, args);
    va_end(args);
    return n;
}

// Estimates, then prints from the same va_list: the estimate must leave it untouched.
std::string EstimateThenPrint(uint32_t* estimate, const char* format, ...) {
    va_list args;
    va_start(args, format);
    *estimate = EstimateFormattedLength(format, args);
    char text[256];
    // Prints from the va_list the estimate already saw, without restarting it. If the estimate had
    // consumed arguments, the text would not match "12-ab-ff". Output longer than 255 characters
    // is cut.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Builds a CString through the WideChar constructor, to which a u16string's c_str() converts
// directly.
CString Wide(const std::u16string& text) { return CString(text.c_str()); }

// Reads each code with GetCharAt so narrow and wide strings both compare against one u16string.
std::u16string Codes(const CString& s) {
    std::u16string codes;
    for (uint32_t i = 0; i < s.GetLength(); ++i) {
        codes.push_back(static_cast<char16_t>(s.GetCharAt(static_cast<int>(i))));
    }
    return codes;
}

// Reduces any compare result to -1, 0 or 1, because Compare may return a code difference such as
// 'c' - 'e' rather than a unit value.
int Sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

TEST(StringTest, EmptyStringsShareOneBufferWhoseCountRisesWithEveryShare) {
    CString a;
    // Count taken before the other four empties attach; b, c, d and e each add one reference to
    // the shared buffer.
    const int32_t before = a.GetReferenceCount();
    CString b(static_cast<const char*>(nullptr));
    CString c("text");
    c.Set("");
    CString d("other");
    d.Empty();
    CString e(static_cast<const WideChar*>(nullptr));
    for (const CString* s : {&b, &c, &d, &e}) {
        EXPECT_EQ(s->GetText(), a.GetText());
        EXPECT_TRUE(s->IsEmpty());
        EXPECT_EQ(s->GetLength(), 0u);
        EXPECT_FALSE(s->IsWide());
    }
    EXPECT_EQ(a.GetReferenceCount(), before + 4);

    // Construction from "" gets its own zero-capacity buffer with a single owner, unlike Set("")
    // or Empty(), which fall back to the shared one.
    CString fresh("");
    EXPECT_NE(fresh.GetText(), a.GetText());
    EXPECT_EQ(fresh.GetCapacity(), 0u);
    EXPECT_EQ(fresh.GetReferenceCount(), 1);
}

TEST(StringTest, ResetDropsTheReferenceAndSharesTheEmptyBuffer) {
    CString empty;
    CString s("abc");
    CString copy(s);
    // Reset releases s's share, leaving copy as the sole owner (count 1), and points s at the
    // shared empty buffer.
    s.Reset();
    EXPECT_EQ(s.GetText(), empty.GetText());
    EXPECT_EQ(copy.GetReferenceCount(), 1);
    EXPECT_STREQ(copy, "abc");
    const int32_t count = empty.GetReferenceCount();
    s.Reset();  // already on the empty buffer: unchanged
    EXPECT_EQ(empty.GetReferenceCount(), count);
}

TEST(StringTest, ChangingACopyLeavesTheOriginalUntouched) {
    struct Case {
        const char* name;
        std::function<void(CString&)> change;
    };
    // Each mutator here must detach the copy before writing. That includes ones that keep the
    // length (SetAt, MakeUpper) and ReleaseBuffer, which only truncates.
    const std::vector<Case> cases = {
        {"SetAt", [](CString& s) { s.SetAt(0, 'X'); }},
        {"SetAt wide", [](CString& s) { s.SetAt(0, 0x263A); }},
        {"Append", [](CString& s) { s.Append("!"); }},
        {"AppendRepeated", [](CString& s) { s.AppendRepeated('-', 3); }},
        {"AppendString", [](CString& s) { s += CString("more"); }},
        {"MakeUpper", [](CString& s) { s.MakeUpper(); }},
        {"KeepOnly", [](CString& s) { s.KeepOnly("ab"); }},
        {"TrimRight", [](CString& s) { s.TrimRight(); }},
        {"TrimLeft", [](CString& s) { s.TrimLeft(); }},
        {"ReplaceAll", [](CString& s) { s.ReplaceAll(CString("b"), CString("BB")); }},
        {"Format", [](CString& s) { s.Format("%d", 42); }},
        {"Format empty", [](CString& s) { s.Format("%s", ""); }},
        {"AppendFormat", [](CString& s) { s.AppendFormat("%d", 42); }},
        {"Set", [](CString& s) { s.Set("xy"); }},
        {"SetText", [](CString& s) { s.SetText("xy", 2); }},
        {"Writable buffer", [](CString& s) { s.GetWritableBuffer(4)[0] = 'Z'; }},
        {"ReleaseBuffer", [](CString& s) { s.ReleaseBuffer(1); }},
        {"Widen", [](CString& s) { s.Widen(); }},
        {"AppendPath", [](CString& s) { s.AppendPath("x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The trailing space and CR LF give TrimRight, KeepOnly and ReplaceAll something to
        // change.
        const CString original("abc \r\n");
        CString copy(original);
        // Each case starts with the copy sharing the original's buffer, so a write that skipped
        // detaching would show in original.
        EXPECT_EQ(copy.GetText(), original.GetText());
        c.change(copy);
        EXPECT_STREQ(original, "abc \r\n");
        EXPECT_FALSE(original.IsWide());
    }
}

TEST(StringTest, ReserveKeepsASharedBufferWhenItIsLargeEnough) {
    CString s("abcdef");
    CString copy(s);
    // Three is below the six characters held, so the shared buffer is kept and the copy stays
    // attached.
    s.Reserve(3);
    EXPECT_EQ(s.GetText(), copy.GetText());
    // A larger request detaches and allocates exactly 40, room for 6 + 30 appended characters
    // without moving.
    s.Reserve(40);
    EXPECT_NE(s.GetText(), copy.GetText());
    EXPECT_EQ(s.GetCapacity(), 40u);
    const char* text = s.GetText();
    for (int i = 0; i < 30; ++i) {
        s.Append("x");
    }
    EXPECT_EQ(s.GetText(), text) << "appends within the reserved room stay in place";
}

TEST(StringTest, GrowthIsExact) {
    CString s("ab");
    // Appending gives exactly five characters of capacity with no spare. PrepareWrite(9) then
    // grows to exactly 9 and keeps the text.
    s.Append("cde");
    EXPECT_EQ(s.GetCapacity(), 5u);
    s.PrepareWrite(9);
    EXPECT_EQ(s.GetCapacity(), 9u);
    EXPECT_STREQ(s, "abcde");
}

TEST(StringTest, StoringALargeCodeWidensAndNarrowAssignmentNarrowsAgain) {
    CString s("abc");
    // 0x263A needs more than eight bits, so the whole string moves to 16-bit storage. Length and
    // capacity stay counted in characters, 3 each.
    s.SetAt(1, 0x263A);
    EXPECT_TRUE(s.IsWide());
    EXPECT_EQ(Codes(s), (std::u16string{0x61, 0x263A, 0x63}));
    EXPECT_EQ(s.GetLength(), 3u);
    EXPECT_EQ(s.GetCapacity(), 3u);
    // Assigning narrow text returns the string to 8-bit storage.
    s = "xyz";
    EXPECT_FALSE(s.IsWide());
    EXPECT_STREQ(s, "xyz");
}

TEST(StringTest, SixteenBitTextIsAlwaysTwoByteAligned) {
    // Narrow prefixes of 0 to 39 characters cover odd and even byte counts before widening.
    // Afterwards the wide text must be WideChar-aligned, hold 0x4E2D at index n and end at n + 1.
    for (int n = 0; n < 40; ++n) {
        CString s;
        s.AppendRepeated('a', static_cast<uint32_t>(n));
        s.AppendRepeated(0x4E2D, 1);
        ASSERT_TRUE(s.IsWide());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(s.GetWideText()) % alignof(WideChar), 0u) << n;
        EXPECT_EQ(s.GetWideAt(static_cast<uint32_t>(n)), 0x4E2D);
        EXPECT_EQ(WideLength(s.GetWideText()), static_cast<uint32_t>(n + 1));
    }
}

TEST(StringTest, AppendingAcrossWidths) {
    CString narrow("h\xE9");
    // Appending wide text to a narrow string widens the result, and the narrow byte 0xE9 becomes
    // code 0x00E9.
    narrow += Wide(u"\u263A!");
    EXPECT_TRUE(narrow.IsWide());
    EXPECT_EQ(Codes(narrow), u"h\u00E9\u263A!");

    CString wide = Wide(u"\u263A");
    wide.Append("\xE9x");
    // AppendText takes only the count given: 1 character of "yz".
    wide.AppendText("yz", 1);
    EXPECT_EQ(Codes(wide), u"\u263A\u00E9xy");

    CString repeated("a");
    repeated.AppendRepeated(0x2014, 2);
    EXPECT_EQ(Codes(repeated), u"a\u2014\u2014");

    CString part("x");
    // AppendString copies at most the count given: 3 from "abcdef", none from an empty string, and
    // just "q" when the count exceeds its length, giving "xabcq".
    part.AppendString(CString("abcdef"), 3);
    part.AppendString(CString(), 3);
    part.AppendString(CString("q"), 10);
    EXPECT_STREQ(part, "xabcq");

    CString self("ab");
    // The source lies in the buffer being grown. "ab" + "ab" = "abab", then the 2 characters from
    // index 1, "ba", give "ababba".
    self += self;
    self.AppendText(self.GetText() + 1, 2);
    EXPECT_STREQ(self, "ababba");
    // Set from a pointer into its own text keeps "abba", the part from index 2.
    self.Set(self.GetText() + 2);
    EXPECT_STREQ(self, "abba");
}

TEST(StringTest, ConstructorsAndAssignments) {
    // The two-part constructor joins the counted prefix of each part. A null second part with
    // count 0 adds nothing.
    EXPECT_STREQ(CString("ab", 2, "cde", 3), "abcde");
    EXPECT_STREQ(CString("abzz", 2, nullptr, 0), "ab");

    CString s;
    s.SetText("hello", 4);
    EXPECT_STREQ(s, "hell");
    s.SetText("hi\0there", 8);
    EXPECT_STREQ(s, "hi");
    s.SetText("x", 0);
    EXPECT_TRUE(s.IsEmpty());

    CString left;
    left.AssignLeft(CString("abcdef"), 2);
    EXPECT_STREQ(left, "ab");

    // Moving leaves the source empty, and self-assignment keeps the text.
    CString moved(std::move(left));
    EXPECT_STREQ(moved, "ab");
    EXPECT_TRUE(left.IsEmpty());  // NOLINT: a moved-from string is empty
    CString target("z");
    target = std::move(moved);
    EXPECT_STREQ(target, "ab");
    target = target;
    EXPECT_STREQ(target, "ab");

    CString wide = Wide(u"\u263A");
    // Set with narrow text drops the wide storage.
    wide.Set("plain");
    EXPECT_FALSE(wide.IsWide());
    EXPECT_STREQ(wide, "plain");
}

TEST(StringTest, SetIntAndSetHex) {
    struct Case {
        int value;
        int radix;
        const char* expected;
    };
    const Case cases[] = {
        {0, 10, "0"},  {-45, 10, "-45"}, {INT_MIN, 10, "-2147483648"}, {255, 16, "ff"}, {-1, 16, "ffffffff"},
        {5, 2, "101"}, {35, 36, "z"},
    };
    for (const Case& c : cases) {
        // Starting from a wide string shows SetInt writes narrow text. Radix 16 prints -1 as its
        // 32-bit pattern ffffffff, while radix 10 uses a minus sign. Digits above 9 are lower-case
        // letters, so 35 in radix 36 is "z".
        CString s(Wide(u"\u263A"));
        s.SetInt(c.value, c.radix);
        EXPECT_STREQ(s, c.expected) << c.value << " radix " << c.radix;
        EXPECT_FALSE(s.IsWide());
    }
    const uint8_t bytes[] = {0x00, 0x1F, 0xA5, 0xFF};
    CString hex;
    // Two upper-case digits per byte with leading zeros kept: 4 bytes give 8 characters. A count
    // of 0 empties the string.
    hex.SetHex(bytes, 4);
    EXPECT_STREQ(hex, "001FA5FF");
    hex.SetHex(bytes, 0);
    EXPECT_TRUE(hex.IsEmpty());
}

TEST(StringTest, MidMidCountAndLeft) {
    const CString s("abcdef");
    struct Case {
        uint32_t start;
        uint32_t count;
        const char* expected;
    };
    // MidCount clamps the count at the end (4,10 gives "ef"). A start at or past the length gives
    // an empty result.
    const Case counted[] = {{0, 2, "ab"}, {2, 3, "cde"}, {4, 10, "ef"}, {6, 1, ""}, {9, 1, ""}, {1, 0, ""}};
    for (const Case& c : counted) {
        EXPECT_STREQ(s.MidCount(c.start, c.count), c.expected) << c.start << "," << c.count;
    }
    EXPECT_STREQ(s.Mid(0), "abcdef");
    EXPECT_STREQ(s.Mid(4), "ef");
    EXPECT_TRUE(s.Mid(6).IsEmpty());
    // An empty slice shares the empty buffer instead of allocating.
    EXPECT_EQ(s.Mid(6).GetText(), CString().GetText());
    EXPECT_STREQ(s.Left(3), "abc");
    const CString wide = Wide(u"a\u263Ab");
    // A slice of a wide string stays wide.
    EXPECT_TRUE(wide.Mid(1).IsWide());
    EXPECT_EQ(Codes(wide.Mid(1)), u"\u263Ab");
}

TEST(StringTest, AccessToCharacters) {
    const CString s("a\xE9");
    // GetChar returns the byte unsigned (0xE9, not a negative char). An index past an empty string
    // returns 0.
    EXPECT_EQ(s.GetChar(1), 0xE9u);
    EXPECT_EQ(s.GetCharAt(0), 'a');
    EXPECT_EQ(s.GetByte(1), 0xE9);
    EXPECT_EQ(CString().GetChar(5), 0u);
    CString t("abc");
    t.SetAt(3, 'x');  // the terminator's place is not a character
    EXPECT_STREQ(t, "abc");
}

TEST(StringTest, FindAndFindString) {
    const CString s("abcabc");
    EXPECT_EQ(s.Find('b'), 1);
    // The start index is inclusive: 'b' from 2 is found at 4. A start equal to the length returns
    // -1.
    EXPECT_EQ(s.Find('b', 2), 4);
    EXPECT_EQ(s.Find('z'), -1);
    EXPECT_EQ(s.Find('a', 6), -1);
    struct Case {
        CString haystack;
        CString needle;
        uint32_t start;
        int expected;
    };
    // Widths may differ. A wide needle holding a code above 0xFF never matches narrow text, while
    // Wide(u"bc") still matches at 4.
    const Case cases[] = {
        {s, CString("ca"), 0, 2},
        {s, CString("abc"), 1, 3},
        {s, CString("abd"), 0, -1},
        {s, CString("a"), 6, -1},
        {Wide(u"x\u263Ayab"), CString("ab"), 0, 3},
        {Wide(u"x\u263Ayab"), Wide(u"\u263Ay"), 0, 1},
        {s, Wide(u"\u263A"), 0, -1},
        {s, Wide(u"bc"), 2, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.haystack.FindString(c.needle, c.start), c.expected);
    }
}

TEST(StringTest, ReplacingAndSubstituting) {
    struct Case {
        const char* text;
        const char* needle;
        const char* with;
        int count;
        const char* expected;
    };
    // ReplaceAll returns the count and does not rescan inserted text. "%name" inside its own
    // replacement is replaced once, and "aaa" with a→aa makes three replacements. An empty needle
    // replaces nothing.
    const Case cases[] = {
        {"Hi %name", "%name", "12345%name", 1, "Hi 12345%name"},
        {"abab", "ab", "x", 2, "xx"},
        {"aaa", "a", "aa", 3, "aaaaaa"},
        {"abc", "z", "y", 0, "abc"},
        {"abc", "abc", "", 1, ""},
        {"abc", "", "y", 0, "abc"},
    };
    for (const Case& c : cases) {
        CString s(c.text);
        EXPECT_EQ(s.ReplaceAll(CString(c.needle), CString(c.with)), c.count) << c.text;
        EXPECT_STREQ(s, c.expected);
    }

    CString first("a-b-c");
    // From index 2 the '-' at 1 is skipped and the one at 3 is replaced. From 4 none remains, so
    // it returns false.
    EXPECT_TRUE(first.ReplaceFirst("-", CString("+"), 2));
    EXPECT_STREQ(first, "a-b+c");
    EXPECT_FALSE(first.ReplaceFirst("-", CString("+"), 4));
    // Replaces the two characters "a-" at index 0 with "X".
    first.ReplaceAt(0, 2, CString("X"));
    EXPECT_STREQ(first, "Xb+c");
    // Replacing the whole string with itself leaves "Xb+c".
    first.ReplaceAll(first, first);
    EXPECT_STREQ(first, "Xb+c");

    // SubstituteText fills the first %s and collapses %% to %. With no %s left, it returns false.
    CString text("100%% of %s");
    EXPECT_TRUE(text.SubstituteText(CString("Ann")));
    EXPECT_STREQ(text, "100% of Ann");
    EXPECT_FALSE(text.SubstituteText(CString("x")));
}

TEST(StringTest, SubstituteInt) {
    struct Case {
        const char* text;
        int value;
        int pad;
        int width;
        bool replaced;
        const char* expected;
    };
    // Only the first %d, %u or %i is replaced. Pad 1 fills with zeros and pad 0 with spaces up to
    // width, and width 0 adds none. With no directive the result is false, yet "100%%" still
    // becomes "100%".
    const Case cases[] = {
        {"Round %d of %d", 7, 1, 3, true, "Round 007 of %d"},
        {"Round %d", 7, 0, 3, true, "Round   7"},
        {"Round %d", -7, 0, 0, true, "Round -7"},
        {"%u left", 3, 0, 0, true, "3 left"},
        {"%i left", 3, 1, 2, true, "03 left"},
        {"100%% done %s", 3, 0, 0, false, "100% done %s"},
        {"%%%% %d", 1, 0, 0, true, "%%% 1"},
    };
    for (const Case& c : cases) {
        CString s(c.text);
        EXPECT_EQ(s.SubstituteInt(c.value, c.pad, c.width), c.replaced) << c.text;
        EXPECT_STREQ(s, c.expected);
    }
    CString score("Score: ");
    // Same pad and width rules: 42 zero-padded to 4 gives "0042".
    score.AppendInt(42, 1, 4);
    EXPECT_STREQ(score, "Score: 0042");
}

TEST(StringTest, CompareOrdersEmptyFirstAndNarrowBytesUnsigned) {
    struct Case {
        CString a;
        CString b;
        int sign;
    };
    const Case cases[] = {
        {CString(), CString(), 0},          {CString(), CString(""), 0},           {CString(), Wide(u""), 0},
        {CString(), CString("a"), -1},      {CString("a"), CString(), 1},          {CString("abc"), Wide(u"abd"), -1},
        {Wide(u"abd"), CString("abc"), 1},  {CString("abc"), CString("abc"), 0},   {CString("ab"), CString("abc"), -1},
        {CString("\xE9"), CString("z"), 1}, {Wide(u"\u263A"), CString("\xFF"), 1}, {CString("B"), CString("a"), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(c.a.Compare(c.b)), c.sign) << c.a.GetLength() << " vs " << c.b.GetLength();
        EXPECT_EQ(Sign(c.b.Compare(c.a)), -c.sign);
        // CompareText takes narrow C text, so it is only checked against narrow right-hand sides.
        if (!c.b.IsWide()) {
            EXPECT_EQ(Sign(c.a.CompareText(c.b.GetText())), c.sign);
        }
    }
    EXPECT_EQ(CString("abc").Compare(CString("abd")), -1);
    // Compare returns the difference of the first unequal codes, here 'c' - 'e' = -2, not only its
    // sign.
    EXPECT_EQ(Wide(u"abc").Compare(CString("abe")), 'c' - 'e');
    // A null pointer compares as empty text.
    EXPECT_EQ(CString("a").CompareText(nullptr), 1);
    EXPECT_EQ(CString().CompareText(nullptr), 0);
    EXPECT_EQ(CString().CompareText("a"), -1);
    EXPECT_TRUE(CString("x") == "x");
    EXPECT_TRUE(CString("x") == CString("x"));
}

TEST(StringTest, OneCaseFoldForEveryCaseInsensitiveCompare) {
    // "_" and "[" lie between the upper- and lower-case letters, where the two possible folds differ.
    const char* const texts[] = {"a_", "AB", "ab", "A[", "Zeta", "zebra", "_x", "", "B", "b1", "\xC9t\xE9"};
    // Each ordered pair is checked against the narrow CompareNoCase. The texts are widened byte
    // for byte into char16_t, so the wide and mixed-width forms must agree in sign.
    for (const char* a : texts) {
        for (const char* b : texts) {
            const int expected = Sign(CompareNoCase(a, b));
            std::u16string wa(a, a + std::strlen(a));
            std::u16string wb(b, b + std::strlen(b));
            for (char16_t& c : wa) {
                c = static_cast<uint8_t>(c);
            }
            for (char16_t& c : wb) {
                c = static_cast<uint8_t>(c);
            }
            SCOPED_TRACE(std::string(a) + " vs " + b);
            // The raw wide helpers are called only when both texts are non-empty.
            if (*a && *b) {
                EXPECT_EQ(Sign(CompareWideNoCase(wa.c_str(), wb.c_str())), expected);
                EXPECT_EQ(Sign(CompareWideNarrowNoCase(wa.c_str(), b)), expected);
            }
            EXPECT_EQ(Sign(CString(a).CompareNoCase(CString(b))), expected);
            EXPECT_EQ(Sign(CString(a).CompareNoCase(CString(wb.c_str()))), expected);
            EXPECT_EQ(Sign(CString(wa.c_str()).CompareNoCase(CString(b))), expected);
            EXPECT_EQ(Sign(CString(wa.c_str()).CompareTextNoCase(b)), expected);
            EXPECT_EQ(Sign(CString(a).CompareTextNoCase(b)), expected);
        }
    }
    EXPECT_LT(CompareNoCase("a_", "AB"), 0) << "letters fold to lower case";
    EXPECT_EQ(CompareNoCase("Theme.OGG", "theme.ogg"), 0);
    // Null equals null and sorts before an empty string.
    EXPECT_EQ(CompareNoCase(nullptr, nullptr), 0);
    EXPECT_LT(CompareNoCase(nullptr, ""), 0);
    EXPECT_GT(CompareNoCase("", nullptr), 0);
    // Only the first n characters count, shorter texts stop at their ends, and n = 0 compares
    // equal.
    EXPECT_EQ(CompareNoCaseN("ABCx", "abcy", 3), 0);
    EXPECT_LT(CompareNoCaseN("ABCx", "abcy", 4), 0);
    EXPECT_EQ(CompareNoCaseN("ab", "AB", 10), 0);
    EXPECT_EQ(CompareNoCaseN("a", "b", 0), 0);
}

TEST(StringTest, TrimmingKeepOnlyAndMakeUpper) {
    struct Case {
        const char* text;
        const char* left;
        const char* right;
    };
    // Space, tab, CR and LF are trimmed from the chosen end; interior spaces stay.
    const Case cases[] = {
        {"abc \r\n", "abc \r\n", "abc"}, {"\t x", "x", "\t x"}, {" \t\r\n", "", ""}, {"", "", ""},
        {" a b ", "a b ", " a b"},
    };
    for (const Case& c : cases) {
        CString left(c.text);
        left.TrimLeft();
        EXPECT_STREQ(left, c.left);
        CString right(c.text);
        right.TrimRight();
        EXPECT_STREQ(right, c.right);
    }
    CString digits("a1-b2 c3");
    // Keeps, in order, only characters found in the set. A set matching nothing empties the
    // string.
    digits.KeepOnly("0123456789");
    EXPECT_STREQ(digits, "123");
    digits.KeepOnly("x");
    EXPECT_TRUE(digits.IsEmpty());
    CString upper("abz AZ_\xE9");
    // Only 'a' to 'z' change. '_' and the byte 0xE9 stay as they are.
    upper.MakeUpper();
    EXPECT_STREQ(upper, "ABZ AZ_\xE9");
}

// Formats into a non-empty string to show Format replaces earlier content. It checks both the
// returned length and the text against snprintf with the same arguments.
#define EXPECT_FORMAT_LIKE_C(format, ...)                                                            \
    do {                                                                                             \
        char expected[4096];                                                                         \
        std::snprintf(expected, sizeof expected, format, __VA_ARGS__);                               \
        CString s("previous");                                                                       \
        EXPECT_EQ(s.Format(format, __VA_ARGS__), static_cast<int>(std::strlen(expected))) << format; \
        EXPECT_STREQ(s, expected) << format;                                                         \
    } while (0)

TEST(StringTest, FormatPrintsLikeTheCLibrary) {
    EXPECT_FORMAT_LIKE_C("%s-%d", "ab", 5);
    EXPECT_FORMAT_LIKE_C("%5d|%-5d|%05d|%+d|% d", 42, 42, 42, 42, 42);
    EXPECT_FORMAT_LIKE_C("%x %X %#x %o %u", 255u, 255u, 255u, 8u, 4000000000u);
    EXPECT_FORMAT_LIKE_C("%lld %llu %ld %zu", -9000000000LL, 18000000000ULL, -5L, size_t{7});
    // Length modifiers narrow the value as printf does, so 70000 under %hd and 300 under %hhu
    // wrap.
    EXPECT_FORMAT_LIKE_C("%hd %hhu", 70000, 300);
    EXPECT_FORMAT_LIKE_C("%*d|%-*d|%*d", 6, 1, 6, 2, -6, 3);
    EXPECT_FORMAT_LIKE_C("%.*s|%.2s|%8.3s|%-4s|", 3, "abcdef", "xyz", "abcdef", "a");
    EXPECT_FORMAT_LIKE_C("%c%c %5c", 'o', 'k', 'z');
    EXPECT_FORMAT_LIKE_C("100%% %d%%", 5);
    EXPECT_FORMAT_LIKE_C("%f %.2f %10.3f %-10.1f|", 3.14159, 2.5, -1.0, 0.25);
    EXPECT_FORMAT_LIKE_C("%e %E %g %G %a", 12345.678, 0.000123, 1e-10, 1e20, 1.0);
    EXPECT_FORMAT_LIKE_C("%Lf %Lg", 1.5L, 1e300L);
    EXPECT_FORMAT_LIKE_C("%p", static_cast<void*>(nullptr));
    EXPECT_FORMAT_LIKE_C("%s", "");
    EXPECT_FORMAT_LIKE_C("%.0f|%#.0f|%.3e|%.10g", 2.5, 2.0, 1.0, 1.0 / 3.0);
}

TEST(StringTest, FormatSizesItsBufferFromTheRealLength) {
    // The per-directive estimate is far below these lengths.
    struct Case {
        const char* format;
        double value;
    };
    const Case cases[] = {
        {"%f", 1e300}, {"%f", -DBL_MAX}, {"%.200e", 1.0}, {"%.300g", 1.0 / 3.0}, {"x%400.2f", 1.0}, {"%.250f", 1e-5},
    };
    // %f of 1e300 prints 301 integer digits, well above the 64 the estimate allows, so Format must
    // size from the real printed length.
    for (const Case& c : cases) {
        char expected[4096];
        const int length = std::snprintf(expected, sizeof expected, c.format, c.value);
        CString s;
        EXPECT_EQ(s.Format(c.format, c.value), length) << c.format;
        EXPECT_STREQ(s, expected) << c.format;
        EXPECT_EQ(s.GetLength(), static_cast<uint32_t>(length));
        CString appended("pre:");
        EXPECT_EQ(appended.AppendFormat(c.format, c.value), length);
        // AppendFormat returns only the appended length; the string grows by it past the 4
        // characters of "pre:".
        EXPECT_EQ(appended.GetLength(), static_cast<uint32_t>(length) + 4);
    }
    CString huge;
    // One for "a", two bars, and a 5000-wide field: 1 + 1 + 5000 + 1 = 5003.
    huge.Format("%s|%5000d|", "a", 1);
    EXPECT_EQ(huge.GetLength(), 5003u);
}

TEST(StringTest, FormatTakesSixteenBitTextForCapitalS) {
    const char16_t text[] = u"h\u00E9llo\u263A";
    struct Case {
        const char* format;
        const char* expected;
    };
    // %S and %ls take char16_t text and print each code as one byte, with codes above 0xFF
    // becoming '?'. Width and precision count those characters, so %10S pads six characters with
    // four spaces.
    const Case cases[] = {
        {"[%S]", "[h\xE9llo?]"}, {"[%10S]", "[    h\xE9llo?]"}, {"[%-8S]", "[h\xE9llo?  ]"},
        {"[%.2S]", "[h\xE9]"},   {"[%ls]", "[h\xE9llo?]"},
    };
    for (const Case& c : cases) {
        CString s;
        EXPECT_EQ(FormatUnchecked(s, c.format, text), static_cast<int>(std::strlen(c.expected))) << c.format;
        EXPECT_STREQ(s, c.expected) << c.format;
    }
    CString s;
    // A null %S prints "(null)". %C prints one 16-bit code, again as '?' when it exceeds a byte.
    FormatUnchecked(s, "%S|%C%C|%d", static_cast<const char16_t*>(nullptr), 0x263A, 0xE9, 7);
    EXPECT_STREQ(s, "(null)|?\xE9|7");
    // The narrowed byte 0xE9 widens back to code 0x00E9 when appended to a wide string.
    CString appended = Wide(u"\u263A");
    FormatUnchecked(s, "%S", u"\u00E9");
    appended += s;
    EXPECT_EQ(Codes(appended), u"\u263A\u00E9");
}

TEST(StringTest, FormatHandlesOddDirectivesWithoutReadingExtraArguments) {
    CString s;
    // An unknown conversion such as %y is copied literally and consumes no argument, so the second
    // %d still receives 2.
    FormatUnchecked(s, "%d %y %d", 1, 2);
    EXPECT_STREQ(s, "1 %y 2");
    // A lone % at the end is kept as text.
    FormatUnchecked(s, "end %");
    EXPECT_STREQ(s, "end %");
    // %n adds no output, and its null pointer is not written through.
    FormatUnchecked(s, "%d%n!", 5, static_cast<int*>(nullptr));
    EXPECT_STREQ(s, "5!");
}

TEST(StringTest, FormatIntoASharedOrOwnBuffer) {
    CString s("shared");
    CString other(s);
    // An empty result into a shared buffer returns 0 and detaches, leaving the other owner's text.
    EXPECT_EQ(s.Format("%s", ""), 0);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_STREQ(other, "shared");
    // The argument points into the string being formatted, so its old text must stay readable
    // until printing ends.
    other.Format("<%s>", other.GetText());
    EXPECT_STREQ(other, "<shared>");
    other.AppendFormat("%s", other.GetText());
    EXPECT_STREQ(other, "<shared><shared>");
    CString wide = Wide(u"\u263A");
    // Format yields narrow text here even though the target was wide.
    wide.Format("%d", 12);
    EXPECT_FALSE(wide.IsWide());
    EXPECT_STREQ(wide, "12");
}

TEST(StringTest, EstimateFollowsItsRules) {
    struct Case {
        const char* name;
        uint32_t estimate;
        uint32_t expected;
    };
    // The cases show these rules. Each literal character counts one, and so does %%. Each integer
    // conversion, with or without l or ll, counts 32. '#' adds 2. %f counts 64, %p 10, %c 1, %s
    // its string's length, a null %s 6, and %S 0. A larger width replaces the default, with
    // negative star widths counted by magnitude, and precision cuts %s. An unfinished directive at
    // the end adds nothing.
    const Case cases[] = {
        {"plain", Estimate("abc"), 3},
        {"%s-%d", Estimate("%s-%d", "ab", 5), 35},
        {"%c", Estimate("%c", 'x'), 1},
        {"%%", Estimate("a%%"), 2},
        {"%f", Estimate("%f", 1e300), 64},
        {"%p", Estimate("%p", static_cast<void*>(nullptr)), 10},
        {"%#x", Estimate("%#x", 5u), 34},
        {"width", Estimate("%40d", 1), 40},
        {"star width", Estimate("%*d", 50, 1), 50},
        {"negative star width", Estimate("%*d", -50, 1), 50},
        {"precision cuts %s", Estimate("%.2s", "abcdef"), 2},
        {"star precision", Estimate("%.*s", 3, "abcdef"), 3},
        {"width over %s", Estimate("%10s", "ab"), 10},
        {"%S", Estimate("%S", u"abc"), 0},
        {"%ld", Estimate("%ld|%lld", 1L, 2LL), 65},
        {"unfinished", Estimate("ab%"), 2},
        {"prefix at end", Estimate("ab%l"), 2},
        {"null %s", Estimate("%s", static_cast<const char*>(nullptr)), 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.estimate, c.expected) << c.name;
    }

    uint32_t estimate = 0;
    EXPECT_EQ(EstimateThenPrint(&estimate, "%d-%s-%x", 12, "ab", 255u), "12-ab-ff");
    // 32 for %d, 1 for '-', 2 for "ab", 1 for '-' and 32 for %x give 68, above the 8 characters
    // printed.
    EXPECT_EQ(estimate, 32u + 1 + 2 + 1 + 32);
}

TEST(StringTest, NumberAndTimeFormats) {
    struct Thousands {
        int value;
        const char* expected;
    };
    // Commas every three digits from the right; negatives keep the sign in front, and INT_MIN
    // prints its full magnitude.
    const Thousands thousands[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1234567, "1,234,567"},
        {123, "123"},
        {100000, "100,000"},
        {-1234567, "-1,234,567"},
        {-123, "-123"},
        {INT_MIN, "-2,147,483,648"},
    };
    for (const Thousands& c : thousands) {
        CString s;
        s.FormatThousands(c.value);
        EXPECT_STREQ(s, c.expected) << c.value;
    }
    struct Duration {
        float seconds;
        const char* expected;
    };
    // Writes hh:mm:ss and drops the fraction, so 59.9 becomes 59 seconds. 3725 s is 1 h 2 min 5 s.
    const Duration durations[] = {
        {3725.0f, "01:02:05"}, {0.0f, "00:00:00"}, {59.9f, "00:00:59"}, {36000.0f, "10:00:00"}, {61.0f, "00:01:01"},
    };
    for (const Duration& c : durations) {
        CString s("old");
        s.FormatDuration(c.seconds);
        EXPECT_STREQ(s, c.expected) << c.seconds;
    }
    CString time;
    // 125.5 s is 2 min 5.5 s, and the third field gets the hundredths, 50.
    time.FormatMinutesSeconds("%d:%02d.%02d", 125.5f);
    EXPECT_STREQ(time, "2:05.50");
}

TEST(StringTest, PathComposition) {
    struct Case {
        const char* start;
        const char* part;
        const char* expected;
    };
    // A '/' is added unless the text is empty or already ends in one. An empty or null part still
    // leaves the '/' on non-empty text.
    const Case appends[] = {
        {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"", "b", "b"}, {"a", "", "a/"}, {"a", nullptr, "a/"}, {"", "", ""},
    };
    for (const Case& c : appends) {
        CString s(c.start);
        s.AppendPath(c.part);
        EXPECT_STREQ(s, c.expected) << c.start << " + " << (c.part ? c.part : "null");
    }
    CString s;
    s.SetPath("Resources", "");
    EXPECT_STREQ(s, "Resources/");
    s.SetPath("Data", "Music");
    EXPECT_STREQ(s, "Data/Music");
    // Both arguments point into s itself; the result shows they are read before s is rewritten.
    s.SetPath(s.GetText(), s.GetText());
    EXPECT_STREQ(s, "Data/Music/Data/Music");
    s.SetFilePath("Data", "Layouts", ".txt");
    EXPECT_STREQ(s, "Data/Layouts.txt");
    // Companion paths prefix the last name part with '-' in its own directory, so "Fonts/Big"
    // becomes "Fonts/-Big", then the extension is added.
    s.SetCompanionPath("Cache", "Fonts/Big", ".frm16");
    EXPECT_STREQ(s, "Cache/Fonts/-Big.frm16");
    s.SetCompanionPath("Cache", "Big", ".frm16");
    EXPECT_STREQ(s, "Cache/-Big.frm16");
    // The folder form treats the '-' name as a directory and puts the given name and extension
    // inside it.
    s.SetCompanionFolderPath("Cache", "Fonts/Big", "Glyphs", ".tga");
    EXPECT_STREQ(s, "Cache/Fonts/-Big/Glyphs.tga");
    s.SetCompanionFolderPath("Art", "Big", "Properties", ".txt");
    EXPECT_STREQ(s, "Art/-Big/Properties.txt");
}

TEST(StringTest, SplitPath) {
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
    };
    // Both '\' and '/' separate at the last one found. A leading '/' leaves an empty directory,
    // and a trailing separator leaves an empty name.
    const Case cases[] = {
        {"a\\b/c.txt", "a\\b", "c.txt"},
        {"c.txt", "", "c.txt"},
        {"/c.txt", "", "c.txt"},
        {"a/b\\", "a/b", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        CString directory("x");
        CString name("x");
        SplitPath(c.path, &directory, &name);
        EXPECT_STREQ(directory, c.directory) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        CString fromString(c.path);
        // Either output may be null, and the other is still filled.
        SplitPath(fromString, &directory, nullptr);
        EXPECT_STREQ(directory, c.directory);
        SplitPath(fromString, nullptr, &name);
        EXPECT_STREQ(name, c.name);
    }
    CString path("a/b");
    // The directory output may be the input string itself.
    SplitPath(path, &path, nullptr);
    EXPECT_STREQ(path, "a");
    CString name;
    // A null path writes a fixed message into the name.
    SplitPath(static_cast<const char*>(nullptr), nullptr, &name);
    EXPECT_STREQ(name, "In Path Name Null!");
}

TEST(StringTest, DirectBufferWrites) {
    CString s("abc");
    CString copy(s);
    // Detaches from copy and gives exactly 10 writable characters. ReleaseBuffer with no argument
    // then takes the length from the written text.
    char* buffer = s.GetEmptyBuffer(10);
    EXPECT_EQ(s.GetCapacity(), 10u);
    std::memcpy(buffer, "0123456789", 10);
    s.ReleaseBuffer();
    EXPECT_STREQ(s, "0123456789");
    EXPECT_STREQ(copy, "abc");

    // 4 fits in the existing buffer, so text and capacity stay. ReleaseBuffer(2) sets the length
    // to 2 without shrinking the 10-character buffer.
    std::memcpy(s.GetWritableBuffer(4), "xy", 2);
    s.ReleaseBuffer(2);
    EXPECT_STREQ(s, "xy");
    EXPECT_EQ(s.GetCapacity(), 10u);

    std::memcpy(s.GetWritableBuffer(10), "abcdefghij", 10);
    s.ReleaseBuffer(500);  // never past the buffer's end
    EXPECT_STREQ(s, "abcdefghij");

    CString grown("ab");
    // Growing keeps "ab" at the start. The five copied bytes include the terminator that
    // ReleaseBuffer(-1) measures to.
    char* text = grown.GetWritableBuffer(6);
    EXPECT_STREQ(text, "ab");
    std::memcpy(text + 2, "cdef", 5);
    grown.ReleaseBuffer(-1);
    EXPECT_STREQ(grown, "abcdef");
}
