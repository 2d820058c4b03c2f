// Font files: the ".Sequence" source with its three numbers, the cache load, cutting glyphs from a
// TGA character sheet, the "Fonts" list and the TrueType settings file.
#include <memory>
#include <span>

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileStream.h"
#include "engine/core/String.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameLoadStep.h"
#include "engine/graphics/TgaImage.h"
#include "engine/object/NamedValueProperties.h"
#include "engine/object/ObjectFile.h"
#include "engine/object/ScalarProperties.h"
#include "engine/object/StringProperties.h"

namespace {

constexpr uint32_t kReadWhole = kOpenRead | kOpenWholeFile;
// 2^24 pixels, for example a 16384 by 1024 sheet.
constexpr uint64_t kMaxSheetPixels = uint64_t{1} << 24;

// A marker is a pixel whose fourth byte is non-zero. Coordinates without a pixel address are not
// markers.
bool IsMarker(const CFrame& sheet, int x, int y) {
    const uint8_t* p = sheet.PixelAddress(x, y);
    return p != nullptr && p[3] != 0;
}

// The TrueType settings of the process.
class CUnicodeTrueTypeFontInfo : public CObject {
    CAROMBLE_OBJECT_CLASS(CUnicodeTrueTypeFontInfo)

public:
    CUnicodeTrueTypeFontInfo() { ConstructOwnProperties(); }
    ~CUnicodeTrueTypeFontInfo() override { DestructOwnProperties(); }

    // Only ignoreTGAFontData is read in this code; the other fields are filled from the settings
    // file.
    char* fontFileName = nullptr;
    char* typefaceName = nullptr;
    float scaleFactor = 1.0f;
    CFloatPair characterOffset;
    CFloatPair scaledOffset;
    uint8_t ignoreTGAFontData = 0;
};

// Created on the first IgnoreTGAFontData call and kept until ResetTrueTypeFontInfo.
std::unique_ptr<CObject> g_fontInfo;

}  // namespace

CAROMBLE_REGISTER_CLASS(CUnicodeTrueTypeFontInfo, CObject, 0.0f)

void CUnicodeTrueTypeFontInfo::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    auto file = std::make_unique<CCStringProperty>("Font FileName", FieldOf(&CUnicodeTrueTypeFontInfo::fontFileName), 0,
                                                   "MSGOTHIC.TTC", nullptr);
    file->SetDescription(
        "The filename of the Font file that ships with this version of the game... If no external font file ships "
        "with the game this should be empty");
    d->AddProperty(std::move(file));
    auto face = std::make_unique<CCStringProperty>(
        "Font Typeface Name", FieldOf(&CUnicodeTrueTypeFontInfo::typefaceName), 0, "MS UI Gothic", nullptr);
    face->SetDescription("The windows typeface name");
    d->AddProperty(std::move(face));
    auto scale = std::make_unique<CFloatProperty>("Font Scale Factor", FieldOf(&CUnicodeTrueTypeFontInfo::scaleFactor),
                                                  0, 1.0f, nullptr, 0.0f, 99999.9f, 1.0f);
    scale->SetDescription("a scale factor for the point size for the font");
    d->AddProperty(std::move(scale));
    auto offset = std::make_unique<CFloatPointProperty>(
        "Character Offset Position", FieldOf(&CUnicodeTrueTypeFontInfo::characterOffset), 0, nullptr, nullptr);
    offset->SetDescription("Where in the frame to offset the character");
    d->AddProperty(std::move(offset));
    auto scaled = std::make_unique<CFloatPointProperty>(
        "Scaled Offset Position", FieldOf(&CUnicodeTrueTypeFontInfo::scaledOffset), 0, nullptr, nullptr);
    scaled->SetDescription("a tweek to the Character Offset Position that is multiplied by point size.");
    d->AddProperty(std::move(scaled));
    auto ignore = std::make_unique<CBoolProperty>("Ignore TGA Font Data",
                                                  FieldOf(&CUnicodeTrueTypeFontInfo::ignoreTGAFontData), 0, 0, nullptr);
    ignore->SetDescription(
        "With this on, all symbols are generated from the TrueType Font, instead of only generating characters not "
        "found in the TGA");
    d->AddProperty(std::move(ignore));
}

bool IgnoreTGAFontData() {
    if (g_fontInfo == nullptr) {
        // A file holding any other class is deleted, and the settings fall back to their defaults,
        // where Ignore TGA Font Data is off.
        CObject* loaded = LoadObjectFromFile("UnicodeFontInfo.txt", 0, false);
        if (loaded != nullptr && loaded->IsKindOf(CUnicodeTrueTypeFontInfo::GetStaticClassDescriptor())) {
            g_fontInfo.reset(loaded);
        } else {
            delete loaded;
            g_fontInfo = std::make_unique<CUnicodeTrueTypeFontInfo>();
            g_fontInfo->ResetProperties();
        }
    }
    return static_cast<CUnicodeTrueTypeFontInfo*>(g_fontInfo.get())->ignoreTGAFontData != 0;
}

void ResetTrueTypeFontInfo() { g_fontInfo.reset(); }

// ---- Files -----------------------------------------------------------------------------------

bool CFont::Load(const char* folder, const char* name) {
    // When ignored, the single null frame makes GetGlyph return null for every code. Such a font
    // draws nothing and measures 0 wide, while its line height is the stored value.
    const bool loaded = LoadCache(folder, name);
    if (loaded && IgnoreTGAFontData()) {
        // Clear detaches the glyphs' storage from the cache block before deleting them.
        Clear();
        AddFrame(nullptr, false, false);
    }
    return loaded;
}

bool CFont::LoadSourceFile(const char* folder, const char* name) {
    CString path;
    path.Format("%s/%s/%s.Sequence", GetCacheFolderName(), folder, name);
    CFileStream stream;
    if (!stream.Open(path.GetText(), kReadWhole)) {
        return false;
    }
    // Each number must move the stream exactly 4 bytes. A short file fails before any field
    // changes, because the fields are set only after all three are read.
    uint32_t numbers[3] = {};
    for (uint32_t& number : numbers) {
        int32_t value = 0;
        const int32_t before = stream.Tell();
        stream.ReadInt32(value);
        if (stream.Tell() != before + 4) {
            return false;
        }
        number = static_cast<uint32_t>(value);
    }
    firstCode = numbers[0];
    lastCode = numbers[1];
    lineHeight = numbers[2];
    // A failure here returns false with the three numbers already stored.
    if (!ReadPackedSource(stream)) {
        return false;
    }
    WriteScreenCache(folder, name);
    return true;
}

bool CFont::WriteSource(CFileStream& stream, int quality, bool lossless, bool wasRLE) {
    // The same order LoadSourceFile reads: first code, last code, line height.
    stream.WriteInt32(firstCode).WriteInt32(lastCode).WriteInt32(lineHeight);
    return WritePackedSource(stream, quality, lossless, wasRLE);
}

bool CFont::BuildFromTGA(const char* folder, const char* name, CFrameLoadStep* steps) {
    // The properties are read first, so First/Last ASCII and Fixed Width are set before the glyphs
    // are cut.
    ReadOrCreateProperties(folder, name);
    CFrameLoadStep* chain = BuildLoadSteps(steps);
    CString path;
    path.Format("%s/-%s.tga", folder, name);
    if (!DataFileExists(path.GetText(), 0)) {
        path.Format("%s/-%s/%s.tga", folder, name, name);
    }
    std::unique_ptr<CMemoryFileBuf> file = LoadFileToMemory(path.GetText(), kOpenRead);
    if (file == nullptr) {
        return false;
    }
    CFrame sheet;
    const std::span<const uint8_t> bytes(file->GetData(), file->GetSize());
    // A sheet is a strip of glyphs: a picture of more pixels than any font needs is refused before
    // it is decoded, since run-length data can describe far more pixels than it holds bytes.
    TGAHeader header;
    // Dimensions are multiplied in 64 bits, so a large width times height cannot wrap past the
    // limit.
    if (!ReadTGAHeader(bytes, &header) || uint64_t{header.width} * header.height > kMaxSheetPixels) {
        return false;
    }
    // Decoded at 32 bits per pixel, which CutGlyphs requires; 0 means the decode failed.
    if (DecodeTGA(&sheet, bytes, name, nullptr, 32) == 0) {
        return false;
    }
    return CutGlyphs(sheet, chain);
}

bool CFont::CutGlyphs(CFrame& sheet, CFrameLoadStep* steps) {
    const int w = sheet.GetWidth();
    const int h = sheet.GetHeight();
    if (lastCode < firstCode || w <= 0 || h <= 0 || sheet.GetBitsPerPixel() != 32) {
        return false;
    }
    // Old glyphs are cleared only once the sheet has passed the checks.
    Clear();
    const int n = static_cast<int>(lastCode - firstCode + 1);
    // Glyph count and fixed cell width: a 940-pixel sheet for codes 32..125 gives 94 glyphs of 10
    // pixels.
    const int cell = w / n;
    const bool fixed = (flags & kSequenceFixedWidth) != 0;
    int top = 0;
    if (fixed) {
        lineHeight = static_cast<uint32_t>(h);
    } else {
        // In proportional sheets, column 0 holds markers. The first marker in the upper half is
        // the glyphs' top. The next marker below it, above the last row, sets the stored line
        // height. For h 33 with markers at 4 and 24, top is 4 and the height is 24. Without a top
        // marker, the search for the second one starts at row 17.
        int search = (h - 1) / 2;
        for (int y = 0; y <= (h - 1) / 2; ++y) {
            if (IsMarker(sheet, 0, y)) {
                top = y;
                search = y;
                break;
            }
        }
        // Without a second marker the glyphs' full height is the line.
        lineHeight = static_cast<uint32_t>(h - 1);
        for (int y = search + 1; y < h - 1; ++y) {
            if (IsMarker(sheet, 0, y)) {
                lineHeight = static_cast<uint32_t>(y);
                break;
            }
        }
    }
    // A proportional sheet's last row holds the width markers, so glyphs exclude it.
    const int glyphHeight = fixed ? h : h - 1;
    // Proportional glyphs start at column 1, past the marker column.
    int left = fixed ? 0 : 1;
    for (int i = 0; i < n; ++i) {
        int right = left + cell;
        if (!fixed) {
            // Each glyph ends before the next marker in the last row. Later searches start one
            // past left so the previous marker is not found again. With markers at 8 and 15, glyph
            // 0 spans columns 1..7 and glyph 1 spans 8..14.
            right = i == 0 ? left : left + 1;
            while (right < w && !IsMarker(sheet, right, h - 1)) {
                ++right;
            }
        }
        auto glyph = std::make_unique<CFrame>();
        // Once markers run out, or for an empty first glyph, a new frame one cell wide is made
        // instead of a piece of the sheet.
        if (left < w - 1 && right > left) {
            glyph->CreateFromRect(&sheet, CRect(left, 0, std::min(right, w), glyphHeight));
        } else {
            glyph->Create(cell, glyphHeight, sheet.GetBitsPerPixel());
        }
        if (steps != nullptr) {
            steps->ApplyAll(*glyph);
        }
        // A negative offset of the top lets GetLineHeight measure from the glyphs' top.
        glyph->SetOffset(0, -top);
        // Frames are added in code order, so frame i draws First ASCII + i.
        AddFrame(std::move(glyph), false, false);
        left = right;
    }
    return true;
}

// ---- The list --------------------------------------------------------------------------------

CFontResourceList::CFontResourceList() : CResourceList(nullptr, "SEQUENCE") {}

CFontResourceList::~CFontResourceList() { Clear(); }

CClassDescriptor* CFontResourceList::GetItemClass() const { return CFont::GetStaticClassDescriptor(); }

CObject* CFontResourceList::CreateObject(const char* folder, const char* name, CObject** slot) {
    auto* font = new CFont();
    // The slot is filled before loading. A failed load still returns the font.
    if (slot != nullptr) {
        *slot = font;
    }
    (void)font->LoadWithCache(folder, name, nullptr);
    return font;
}

void CFontResourceList::GetEntryPath(int i, CString* path) const {
    const CResourceListEntry* entry = GetEntry(i);
    // An index with no entry formats an empty name into the path.
    path->Format("%s/-%s/Properties.txt", GetFolderName(), entry != nullptr ? entry->name : "");
}

CFontResourceList& GetFontList() {
    static CFontResourceList list;
    return list;
}

CFont* FindFontOrFail(const char* name) {
    CFontResourceList& fonts = GetFontList();
    return fonts.GetFont(fonts.FindOrFail(name, -1));
}

int FillFontList() {
    CFontResourceList& list = GetFontList();
    // Init gives the entry count. Each entry is then loaded, and its result is ignored.
    const int count = list.Init("Fonts", "Fonts", 0);
    for (int i = 0; i < count; ++i) {
        (void)list.LoadEntry(i);
    }
    return count;
}
