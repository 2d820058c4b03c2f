// Bitmap fonts against the worked examples: glyph lookup, drawing position and justification, line
// breaking, wrapping (with widths too narrow for one character), heights, sheets of both kinds,
// the font source round trip and the TrueType settings.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameLoadStep.h"
#include "engine/object/ClassRegistry.h"
#include "engine/object/ObjectFile.h"
#include "engine/object/PropertyDescriptor.h"
#include "tests/support/TestEnvironment.h"

namespace {

// A font whose glyph i is widths[i] wide and 10 high, every pixel opaque with blue = i + 1.
std::unique_ptr<CFont> MakeFont(uint32_t first, uint32_t last, const std::vector<int>& widths) {
    auto font = std::make_unique<CFont>();
    // Glyph i is added in order, so it answers code first + i; every caller passes one width per
    // code in the range.
    font->SetCodeRange(first, last);
    font->SetStoredLineHeight(10);
    for (size_t i = 0; i < widths.size(); ++i) {
        auto glyph = std::make_unique<CFrame>();
        glyph->Create(widths[i], 10, 32);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < widths[i]; ++x) {
                // Byte 3 is alpha; at 255 GlyphAt counts the pixel as drawn and reads the glyph
                // number back from byte 0.
                uint8_t* p = glyph->PixelAddress(x, y);
                p[0] = static_cast<uint8_t>(i + 1);
                p[1] = 0;
                p[2] = 0;
                p[3] = 255;
            }
        }
        font->AddFrame(std::move(glyph), false, false);
    }
    return font;
}

std::unique_ptr<CFont> UniformFont(int width, int count = 100) {
    // Codes start at 32, so the default count of 100 covers codes 32 to 131 and every printable
    // ASCII character gets a glyph of the same width.
    return MakeFont(32, 31 + static_cast<uint32_t>(count), std::vector<int>(static_cast<size_t>(count), width));
}

// The glyph number drawn at (x, y) (blue - 1), or -1 where nothing was drawn.
int GlyphAt(CFrame& frame, int x, int y) {
    const uint8_t* p = frame.PixelAddress(x, y);
    // A null address counts as nothing drawn, the same as zero alpha.
    return p != nullptr && p[3] != 0 ? p[0] - 1 : -1;
}

std::unique_ptr<CFrame> Canvas() {
    auto canvas = std::make_unique<CFrame>();
    // 200 by 60 leaves room for text centred or right-justified at x 100.
    canvas->Create(200, 60, 32);
    return canvas;
}

TEST(FontTest, NarrowTextIsUpperCasedWhenDrawnButNotWhenMeasured) {
    // The range 32 to 90 ends at 'Z', so lowercase letters have no glyph of their own.
    std::vector<int> widths(59, 3);
    widths[0] = 7;         // glyph 0, code 32
    widths['A' - 32] = 4;  // A
    widths['B' - 32] = 5;  // B
    widths['C' - 32] = 6;  // C
    auto font = MakeFont(32, 90, widths);
    // Measured unchanged, a, b and c each fall back to glyph 0: 3 x 7 = 21.
    EXPECT_EQ(font->GetTextWidth("abc"), 21);
    auto canvas = Canvas();
    font->DrawText(canvas.get(), 0, 0, "abc");
    // Drawn, the text becomes ABC, so B starts after A's width of 4 and C at 4 + 5 = 9.
    EXPECT_EQ(GlyphAt(*canvas, 0, 0), 'A' - 32);
    EXPECT_EQ(GlyphAt(*canvas, 4, 0), 'B' - 32);
    EXPECT_EQ(GlyphAt(*canvas, 9, 0), 'C' - 32);
    // 16-bit text is drawn unchanged: codes past the last glyph use glyph 0.
    auto wide = Canvas();
    const char16_t codes[] = u"abc";
    font->DrawString(wide.get(), 0, 0, CString(codes));
    EXPECT_EQ(GlyphAt(*wide, 0, 0), 0);
    EXPECT_EQ(GlyphAt(*wide, 7, 0), 0);
    EXPECT_EQ(GlyphAt(*wide, 14, 0), 0);
}

TEST(FontTest, ControlCodesNeitherDrawNorAdvance) {
    auto font = UniformFont(5);
    // The tab adds nothing: a and b alone give 5 + 5 = 10.
    EXPECT_EQ(font->GetTextWidth("a\tb"), 10);
    EXPECT_EQ(font->GetCharWidth(9), 0);
    // Code 20 lies below the first code 32 yet is not treated as a control code: it measures 5 and
    // draws glyph 0.
    EXPECT_EQ(font->GetCharWidth(20), 5);
    auto canvas = Canvas();
    font->DrawText(canvas.get(), 0, 0, "\x14");
    EXPECT_EQ(GlyphAt(*canvas, 0, 0), 0);
}

TEST(FontTest, JustificationAndReferenceAdvance) {
    std::vector<int> widths(100, 10);
    widths['B' - 32] = 12;
    widths['W' - 32] = 14;
    auto font = MakeFont(32, 131, widths);
    auto canvas = Canvas();
    // Centred on 100, AB is 10 + 12 = 22 wide, so A starts at 100 - 11 = 89, column 88 stays empty
    // and B starts at 99.
    font->DrawText(canvas.get(), 100, 0, "AB", Justify::Center);
    EXPECT_EQ(GlyphAt(*canvas, 88, 0), -1);
    EXPECT_EQ(GlyphAt(*canvas, 89, 0), 'A' - 32);
    EXPECT_EQ(GlyphAt(*canvas, 99, 0), 'B' - 32);
    auto fixed = Canvas();
    // The 'W' makes each character advance by W's width of 14, so the pair spans 28 centred on
    // 100.
    font->DrawText(fixed.get(), 100, 0, "AB", Justify::Center, 'W');
    // The pen starts at 86; A (10 wide) is centred in 14, B (12 wide) in the next 14.
    EXPECT_EQ(GlyphAt(*fixed, 87, 0), -1);
    EXPECT_EQ(GlyphAt(*fixed, 88, 0), 'A' - 32);
    EXPECT_EQ(GlyphAt(*fixed, 101, 0), 'B' - 32);
    auto right = Canvas();
    // Right-justified, the 22-wide text ends before x 100, so A starts at 78 and column 100 stays
    // empty.
    font->DrawText(right.get(), 100, 0, "AB", Justify::Right);
    EXPECT_EQ(GlyphAt(*right, 78, 0), 'A' - 32);
    EXPECT_EQ(GlyphAt(*right, 100, 0), -1);
}

TEST(FontTest, LineBreaksOfTheWorkedExample) {
    auto font = UniformFont(5);
    const CTextView text = CTextView::Of("ab cd");
    CString line;
    // A line must be narrower than the limit: all five characters are 25 wide, which fits under 26
    // but not under 25, where the break falls after the space and the returned line keeps that
    // space.
    EXPECT_EQ(font->FindLineBreak(text, 26, &line, false), 5);
    EXPECT_EQ(font->FindLineBreak(text, 25, &line, false), 3);
    EXPECT_STREQ(line.GetText(), "ab ");
    // At 10, "ab" is exactly 10 wide and does not fit, so no word fits; forcing takes just "a".
    EXPECT_EQ(font->FindLineBreak(text, 10, nullptr, false), 0);
    EXPECT_EQ(font->FindLineBreak(text, 10, nullptr, true), 1);
    // However narrow, forced breaking takes a character; unforced still answers 0.
    EXPECT_EQ(font->FindLineBreak(text, 0, nullptr, true), 1);
    EXPECT_EQ(font->FindLineBreak(text, 0, nullptr, false), 0);
    EXPECT_EQ(font->FindLineBreak(CTextView::Of(""), 10, nullptr, true), 0);
    // The newline ends the line first, and the count of 3 includes it.
    EXPECT_EQ(font->FindLineBreak(CTextView::Of("ab\ncd"), 100, &line, false), 3);
}

TEST(FontTest, WrappingMakesProgressAtAnyWidth) {
    auto font = UniformFont(5);
    // Each line of the box takes 10 + 2; at width 0 the letters take four lines, 48, and at 25 the
    // two words take two, 24.
    EXPECT_EQ(font->DrawTextInBox(nullptr, 0, 0, "ab cd", 0, 2, Justify::Left), 4 * 12);
    EXPECT_EQ(font->DrawTextInBox(nullptr, 0, 0, "ab cd", 25, 2, Justify::Left), 2 * 12);
    // The space at the break is dropped from the wrapped text.
    EXPECT_STREQ(font->WrapText("ab cd", 25).GetText(), "ab\ncd");
    // At width 0 every character is forced onto its own line, and the space leaves an empty line
    // between b and c.
    EXPECT_STREQ(font->WrapText("ab cd", 0).GetText(), "a\nb\n\nc\nd");
    const CWrapLayout zero{0, 2, Justify::Left, 0, 0, Justify::Left, 0, 0};
    // Unlike the box, the wrapped height puts the spacing only between lines: four lines of 10 and
    // three gaps of 2 make 46.
    EXPECT_EQ(font->GetWrappedTextHeight("ab cd", zero), 4 * 10 + 3 * 2);
}

TEST(FontTest, IndentedFirstLineThatHoldsNothingCountsOneEmptyLine) {
    auto font = UniformFont(5);
    // Of the width of 40, the indented first line keeps 40 - 35 = 5, and a 5-wide letter is not
    // narrower than that, so the first line stays empty and abcd, 20 wide, goes on the second.
    const CWrapLayout layout{40, 2, Justify::Left, 35, 0, Justify::Left, 0, 0};
    int y = 0;
    EXPECT_EQ(font->DrawWrappedText(nullptr, 0, &y, "abcd", layout), 2);
    // Two lines move y by 2 x (10 + 2) = 24; the height counts one gap fewer, 22, and the width is
    // that of abcd alone, 20.
    EXPECT_EQ(y, 24);
    EXPECT_EQ(font->GetWrappedTextHeight("abcd", layout), 22);
    EXPECT_EQ(font->GetWrappedTextWidth("abcd", layout), 20);
}

TEST(FontTest, HeightsAndTheLayoutCache) {
    auto font = UniformFont(5);
    // Two lines of 10 and one gap of 2 give 22.
    EXPECT_EQ(font->GetTextHeight("a\nb", 2), 22);
    const CWrapLayout layout{100, 3, Justify::Left, 0, 0, Justify::Left, 0, 0};
    // No lines give 0 x 10 plus -1 gaps of 3, hence -3.
    EXPECT_EQ(font->GetWrappedTextHeight("", layout), -3);
    const uint32_t before = font->GetLayoutRecomputeCount();
    const char* paragraph = "one two three four five six seven eight nine ten";
    const int height = font->GetWrappedTextHeight(paragraph, layout);
    EXPECT_EQ(font->GetWrappedTextHeight(paragraph, layout), height);
    EXPECT_EQ(font->GetWrappedTextWidth(paragraph, layout) <= 100, true);
    // Asking for the height twice and then the width, with the same text and layout, costs a
    // single layout pass.
    EXPECT_EQ(font->GetLayoutRecomputeCount(), before + 1);
    const CWrapLayout centred{100, 3, Justify::Center, 0, 0, Justify::Center, 0, 0};
    (void)font->GetWrappedTextHeight(paragraph, centred);
    // A layout that differs only in justification needs a pass of its own.
    EXPECT_EQ(font->GetLayoutRecomputeCount(), before + 2);
}

// A proportional sheet: column 0 markers at the top line and the line height, bottom-row markers
// after each glyph.
void ProportionalSheet(CFrame& sheet, int height, int top, int line, const std::vector<int>& widths) {
    // Each glyph takes its width plus one marker column, after one leading column for the row
    // markers; widths {4, 6, 3} give 1 + 5 + 7 + 4 = 17, and the sheet is 4 wider still.
    int total = 1;
    for (int w : widths) {
        total += w + 1;
    }
    sheet.Create(total + 4, height, 32);
    auto mark = [&sheet](int x, int y) { sheet.PixelAddress(x, y)[3] = 255; };
    mark(0, top);
    mark(0, line);
    int x = 1;
    for (int w : widths) {
        for (int i = 0; i < w; ++i) {
            // Glyph pixels on row 5 have alpha 200, below the markers' 255.
            sheet.PixelAddress(x + i, 5)[3] = 200;
        }
        x += w;
        // The marker goes on the bottom row just right of the glyph, at x 5 after a first glyph of
        // 4 at x 1 to 4.
        mark(x, height - 1);
        x += 1;
    }
}

TEST(FontTest, ProportionalSheetGivesGlyphsOffsetsAndLineHeight) {
    CFont font;
    font.SetLoadFlags(0);
    font.SetCodeRange(65, 67);
    CFrame sheet;
    ProportionalSheet(sheet, 40, 3, 17, {4, 6, 3});
    ASSERT_TRUE(font.CutGlyphs(sheet, nullptr));
    ASSERT_EQ(font.GetFrameCount(), 3);
    // Glyph 0 spans x 1 to 4 before its marker at 5; glyph 1 starts on that marker column, so 5 to
    // 12 gives 7.
    EXPECT_EQ(font.GetFrame(0)->GetWidth(), 4);
    EXPECT_EQ(font.GetFrame(1)->GetWidth(), 7);  // from the marker column to the next marker
    // The height leaves out the bottom marker row, 40 - 1 = 39; the offset lifts the glyph by the
    // top marker row, 3, and the line height is 17 - 3 = 14.
    EXPECT_EQ(font.GetFrame(0)->GetHeight(), 39);
    EXPECT_EQ(font.GetFrame(0)->GetOffsetY(), -3);
    EXPECT_EQ(font.GetLineHeight(), 14);
}

TEST(FontTest, SheetWithoutSecondMarkerAndFixedSheets) {
    CFont font;
    font.SetLoadFlags(0);
    font.SetCodeRange(65, 66);
    CFrame sheet;
    ProportionalSheet(sheet, 20, 2, 2, {4, 4});
    ASSERT_TRUE(font.CutGlyphs(sheet, nullptr));
    // With the top and line markers on one row there is only one marker, and the stored line
    // height becomes the sheet height less its marker row, 20 - 1 = 19.
    EXPECT_EQ(font.GetStoredLineHeight(), 19u);

    CFont fixed;
    fixed.SetLoadFlags(kSequenceFixedWidth);
    fixed.SetCodeRange(48, 57);
    CFrame digits;
    digits.Create(80, 12, 32);
    // The blank 80-pixel sheet still splits into ten codes of 8 pixels each, every one the full 12
    // high.
    ASSERT_TRUE(fixed.CutGlyphs(digits, nullptr));
    ASSERT_EQ(fixed.GetFrameCount(), 10);
    EXPECT_EQ(fixed.GetFrame(9)->GetWidth(), 8);
    EXPECT_EQ(fixed.GetFrame(9)->GetHeight(), 12);
    EXPECT_EQ(fixed.GetLineHeight(), 12);

    CFont backwards;
    backwards.SetCodeRange(90, 65);
    // A range whose first code exceeds its last is refused.
    EXPECT_FALSE(backwards.CutGlyphs(digits, nullptr));
}

TEST(FontTest, SourceFileKeepsTheCodesAndTheLineHeight) {
    auto font = MakeFont(40, 42, {3, 5, 7});
    font->SetStoredLineHeight(9);
    ASSERT_TRUE(font->SaveSourceFile("Fonts", "Tiny", 65, true, false));
    CFont read;
    ASSERT_TRUE(read.LoadSourceFile("Fonts", "Tiny"));
    EXPECT_EQ(read.GetFirstCode(), 40u);
    EXPECT_EQ(read.GetLastCode(), 42u);
    EXPECT_EQ(read.GetStoredLineHeight(), 9u);
    // Code 41 is the second glyph, 5 wide.
    EXPECT_EQ(read.GetCharWidth(41), 5);
    CFont cached;
    ASSERT_TRUE(cached.Load("Fonts", "Tiny"));
    // Load finds the same codes and widths as LoadSourceFile: code 42 is the third glyph, 7 wide.
    EXPECT_EQ(cached.GetCharWidth(42), 7);
    EXPECT_EQ(cached.GetFirstCode(), 40u);
}

TEST(FontTest, IgnoringSheetGlyphsLeavesOneNullGlyph) {
    auto font = MakeFont(40, 42, {3, 5, 7});
    ASSERT_TRUE(font->SaveSourceFile("Fonts", "Tiny", 65, true, false));
    CFont source;
    ASSERT_TRUE(source.LoadSourceFile("Fonts", "Tiny"));
    ResetTrueTypeFontInfo();
    {
        CFont kept;
        ASSERT_TRUE(kept.Load("Fonts", "Tiny"));
        EXPECT_EQ(kept.GetFrameCount(), 3);
    }
    CClassDescriptor* info = GetClassRegistry().FindClass("CUnicodeTrueTypeFontInfo");
    ASSERT_NE(info, nullptr);
    // The settings object is made by class name through the registry, and its properties are reset
    // before the one flag is set from text.
    std::unique_ptr<CObject> settings(info->CreateInstance(0, 0));
    settings->ResetProperties();
    ASSERT_TRUE(info->FindProperty("Ignore TGA Font Data")->FromText(settings.get(), "1", nullptr));
    ASSERT_TRUE(SaveObjectToFile(settings.get(), "UnicodeFontInfo.txt", 0));
    ResetTrueTypeFontInfo();
    CFont dropped;
    ASSERT_TRUE(dropped.Load("Fonts", "Tiny"));
    // After the reset that follows the saved settings, Load keeps a single null glyph in place of
    // the three sheet glyphs.
    EXPECT_EQ(dropped.GetFrameCount(), 1);
    EXPECT_EQ(dropped.GetFrame(0), nullptr);
    // The text holds codes 40, 41 and 42, the saved range, and with no glyph each measures 0.
    EXPECT_EQ(dropped.GetTextWidth("()*"), 0);
    ResetTrueTypeFontInfo();
}

TEST(FontTest, SettingsOfAnotherClassAreIgnored) {
    CFont other;
    other.ResetProperties();
    // A CFont saved under the settings file name replaces the earlier settings; after the reset
    // the flag reads false, because a file of another class gives no settings.
    ASSERT_TRUE(SaveObjectToFile(&other, "UnicodeFontInfo.txt", 0));
    ResetTrueTypeFontInfo();
    EXPECT_FALSE(IgnoreTGAFontData());
    ResetTrueTypeFontInfo();
}

}  // namespace

namespace {

TEST(FontTest, TextFormHasNoRateButTheFontSettings) {
    CFont font;
    font.ResetProperties();
    CObjectFileStream stream;
    ASSERT_TRUE(stream.AttachMemoryStream(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead));
    font.WriteText(stream);
    // The buffer is the memory one attached above, and its first GetSize bytes hold the written
    // text.
    const auto* memory = static_cast<const CMemoryFileBuf*>(stream.GetBuffer());
    const std::string text(memory->GetData(), memory->GetData() + stream.GetSize());
    // The font's text leaves out the frame rate but keeps its own code and width settings.
    EXPECT_EQ(text.find("Frames Per Second"), std::string::npos);
    EXPECT_NE(text.find("First ASCII"), std::string::npos);
    EXPECT_NE(text.find("Fixed Width"), std::string::npos);
    CSequence sequence;
    sequence.ResetProperties();
    CObjectFileStream other;
    ASSERT_TRUE(other.AttachMemoryStream(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead));
    sequence.WriteText(other);
    const auto* bytes = static_cast<const CMemoryFileBuf*>(other.GetBuffer());
    // A plain CSequence does write Frames Per Second, so its absence above comes from the font.
    EXPECT_NE(std::string(bytes->GetData(), bytes->GetData() + other.GetSize()).find("Frames Per Second"),
              std::string::npos);
}

}  // namespace
