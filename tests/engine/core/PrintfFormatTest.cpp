/*
 * Tests how ParsePrintfDirective splits one directive into flags, width, precision, length and
 * conversion. It also checks the span the directive covers, the kind of argument it takes and the
 * narrow spec rebuilt from its parts. Star widths and precisions and a directive cut off at the
 * end of the text are covered too.
 */
#include "engine/core/PrintfFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct DirectiveCase {
    const char* text;
    const char* flags;
    int width;
    int precision;
    const char* length;
    char conversion;
    size_t written;  // characters the directive spans
    CPrintfDirective::Argument argument;
    const char* narrowSpec;
};

}  // namespace

TEST(PrintfFormatTest, DirectivesParseIntoTheirParts) {
    using Argument = CPrintfDirective::Argument;
    // A width or precision of -1 means none was given. "%.s" comes back with precision 0 as
    // "%.0s", and "l" is dropped from a wide "%ls". "%C" narrows to "%c", and a repeated '-' is
    // kept once, so "%--5d" spans 5 characters but rebuilds as "%-5d". An unknown conversion such
    // as 'y' takes no argument.
    const DirectiveCase cases[] = {
        {"%d", "", -1, -1, "", 'd', 2, Argument::Int, "%d"},
        {"%-08.3lld|", "-0", 8, 3, "ll", 'd', 9, Argument::LongLong, "%-08.3lld"},
        {"%#x", "#", -1, -1, "", 'x', 3, Argument::Unsigned, "%#x"},
        {"%zu", "", -1, -1, "z", 'u', 3, Argument::Size, "%zu"},
        {"%.s", "", -1, 0, "", 's', 3, Argument::Text, "%.0s"},
        {"%10ls", "", 10, -1, "l", 's', 5, Argument::WideText, "%10s"},
        {"%C", "", -1, -1, "", 'C', 2, Argument::WideCode, "%c"},
        {"%Lg", "", -1, -1, "L", 'g', 3, Argument::LongDouble, "%Lg"},
        {"%%", "", -1, -1, "", '%', 2, Argument::None, "%%"},
        {"%y", "", -1, -1, "", 'y', 2, Argument::None, "%y"},
        {"%--5d", "-", 5, -1, "", 'd', 5, Argument::Int, "%-5d"},
    };
    for (const DirectiveCase& c : cases) {
        const CPrintfDirective directive = ParsePrintfDirective(c.text);
        EXPECT_STREQ(directive.flags, c.flags) << c.text;
        EXPECT_EQ(directive.width, c.width) << c.text;
        EXPECT_EQ(directive.precision, c.precision) << c.text;
        EXPECT_STREQ(directive.length, c.length) << c.text;
        EXPECT_EQ(directive.conversion, c.conversion) << c.text;
        // The span stops after the conversion: "%-08.3lld|" spans 9 characters, not the '|'.
        EXPECT_EQ(static_cast<size_t>(directive.end - directive.start), c.written) << c.text;
        EXPECT_EQ(directive.GetArgument(), c.argument) << c.text;
        char spec[48];
        directive.BuildNarrowSpec(spec, sizeof spec);
        EXPECT_STREQ(spec, c.narrowSpec) << c.text;
    }
}

TEST(PrintfFormatTest, StarsAndUnfinishedDirectives) {
    CPrintfDirective directive = ParsePrintfDirective("%*.*f");
    EXPECT_TRUE(directive.widthFromArgument);
    EXPECT_TRUE(directive.precisionFromArgument);
    // Width -7 becomes width 7 with the '-' flag, while a negative precision becomes -1, meaning
    // none.
    directive.SetWidthArgument(-7);  // a negative width aligns left
    directive.SetPrecisionArgument(-1);
    EXPECT_EQ(directive.width, 7);
    EXPECT_TRUE(directive.HasFlag('-'));
    EXPECT_EQ(directive.precision, -1);

    const char* text = "ab%l";
    // "%l" has no conversion, so conversion is 0 and end stops at the terminating null.
    const CPrintfDirective unfinished = ParsePrintfDirective(text + 2);
    EXPECT_EQ(unfinished.conversion, 0);
    EXPECT_EQ(unfinished.end, text + std::strlen(text));
}
