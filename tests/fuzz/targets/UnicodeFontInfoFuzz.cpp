// "UnicodeFontInfo.txt": the TrueType settings read as the first font load reads them, then the
// font list filled under them (a font may drop its sheet's glyphs) and text drawn and measured.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/object/ClassRegistry.h"
#include "engine/object/ObjectFile.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

const std::filesystem::path& FontFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path made = std::filesystem::path(fuzz::WorkFolder()) / "Font Data";
        std::filesystem::create_directories(made);
        fuzz::WriteSheetFont(made.string(), "Sans");
        return made;
    }();
    return folder;
}

// The settings and the font list forgotten, however the entry is left.
struct ForgetFonts {
    ~ForgetFonts() {
        GetFontList().Clear();
        ResetTrueTypeFontInfo();
    }
};

void FuzzUnicodeFontInfo(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = FontFolder();
    SetDataFolder(folder.string().c_str());
    (void)fuzz::WriteFile("Font Data/UnicodeFontInfo.txt", data, size);
    ForgetFonts forget;
    ResetTrueTypeFontInfo();
    const bool ignore = IgnoreTGAFontData();
    if (FillFontList() <= 0) {
        return;
    }
    auto* font = dynamic_cast<CFont*>(GetFontList().GetByIndex(0));
    if (font == nullptr) {
        return;
    }
    CFrame canvas;
    canvas.Create(48, 16, 16);
    font->DrawText(&canvas, 2, 2, ignore ? "DCBA" : "ABCD");
    (void)font->DrawTextInBox(&canvas, 0, 0, "AB CD AB", 3, 0, Justify::Center);
    (void)font->GetLineHeight();
}

std::vector<std::string> UnicodeFontInfoSeeds() {
    std::vector<std::string> seeds;
    CObject* info = CClassRegistry::Get().CreateObject("CUnicodeTrueTypeFontInfo", 0, 0);
    info->ResetProperties();
    const std::string plain = WriteObjectText(*info);
    delete info;
    seeds.push_back(plain);
    std::string ignoring = plain;
    const std::string off = "Ignore TGA Font Data=0";
    if (const size_t at = ignoring.find(off); at != std::string::npos) {
        ignoring.replace(at, off.size(), "Ignore TGA Font Data=1");
        seeds.push_back(ignoring);
    }
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("unicode-font-info", FuzzUnicodeFontInfo, UnicodeFontInfoSeeds);
