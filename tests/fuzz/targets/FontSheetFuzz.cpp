// Font sheets: a "Properties.txt" and a TGA character sheet (two parts), cut into glyphs and used
// to draw, measure and wrap text.
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameLoadStep.h"
#include "engine/graphics/TgaImage.h"
#include "engine/object/ObjectFile.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// The first part becomes the properties file and the second the TGA sheet; when there is no second
// part an empty sheet file is written, so both files are rewritten on every input.
void FuzzFontSheet(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = fuzz::SplitParts(data, size);
    fuzz::WriteFile("Fonts/-Sheet/Properties.txt", parts[0]);
    fuzz::WriteFile("Fonts/-Sheet.tga", parts.size() > 1 ? parts[1] : std::string());
    CFont font;
    CFrameLoadStep chain(kStepHead);
    // Only a font that was built from the sheet goes on to the drawing, measuring and wrapping
    // calls below.
    if (!font.BuildFromTGA("Fonts", "Sheet", &chain)) {
        return;
    }
    CFrame canvas;
    // The 64-by-32 canvas is small, so text drawn at x 10 and the block placed at x 60 can reach
    // its edges.
    canvas.Create(64, 32, 32);
    font.DrawText(&canvas, 10, 2, "Hello, sheet! 42");
    (void)font.DrawMultiLineText(&canvas, 60, 0, "two\nlines", 1, Justify::Right);
    (void)font.DrawTextInBox(&canvas, 0, 0, "box of words", 3, 0, Justify::Center);
    (void)font.GetWrappedTextWidth("measure this text", CWrapLayout{0, 1, Justify::Right, 3, 0, Justify::Center, 0, 5});
    (void)font.GetLineHeight();
}

// Properties for codes 65 to 68 are written as text into a memory stream, and the bytes from the
// start of its buffer up to the stream's size are returned.
std::string PropertiesOf(bool fixed) {
    CFont font;
    font.ResetProperties();
    font.SetCodeRange(65, 68);
    font.SetLoadFlags(fixed ? uint32_t{kSequenceFixedWidth} : 0u);
    CObjectFileStream stream;
    (void)stream.AttachMemoryStream(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    font.WriteText(stream);
    const auto* memory = static_cast<const CMemoryFileBuf*>(stream.GetBuffer());
    return std::string(memory->GetData(), memory->GetData() + stream.GetSize());
}

std::string SheetOf(bool fixed) {
    CFrame sheet;
    // The sheet is 16 pixels wide for fixed width or 18 for proportional, 9 rows high, with 32-bit
    // pixels.
    sheet.Create(fixed ? 16 : 18, 9, 32);
    auto mark = [&sheet](int x, int y) { sheet.PixelAddress(x, y)[3] = 255; };
    // Alpha 180 goes on each odd x of row 4: x 1 to 15 (8 pixels) on the 16-wide sheet, x 1 to 17
    // (9 pixels) on the 18-wide one.
    for (int x = 1; x < sheet.GetWidth(); x += 2) {
        sheet.PixelAddress(x, 4)[3] = 180;
    }
    // Only the proportional sheet gets the full-alpha marks in column 0 and every 4 pixels along
    // the bottom row.
    if (!fixed) {
        mark(0, 1);
        mark(0, 6);
        for (int x : {4, 8, 12, 16}) {
            mark(x, 8);
        }
    }
    std::vector<uint8_t> file;
    (void)EncodeTGA(&sheet, &file);
    return std::string(file.begin(), file.end());
}

// One seed per width mode, each joining its properties text and its sheet in the order the target
// splits them.
std::vector<std::string> FontSheetSeeds() {
    return {fuzz::JoinParts({PropertiesOf(false), SheetOf(false)}),
            fuzz::JoinParts({PropertiesOf(true), SheetOf(true)})};
}

}  // namespace

CAROMBLE_FUZZ_TARGET("font-sheet", FuzzFontSheet, FontSheetSeeds);
