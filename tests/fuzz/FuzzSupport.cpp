// The every-kind class and the frame and object workouts shared by the targets.
#include "tests/fuzz/FuzzSupport.h"

#include "tests/fuzz/FuzzTarget.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/blit/BlitType.h"
#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/ColorProperty.h"
#include "engine/graphics/EmbeddedFrameProperty.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Sequence.h"
#include "engine/graphics/TgaImage.h"
#include "engine/graphics/jpeg/JpegCodec.h"
#include "engine/object/ClassRegistration.h"
#include "engine/sound/SoundList.h"
#include "engine/ui/WindowToolkit.h"
#include "game/BackgroundDefinition.h"
#include "game/BrickInfo.h"
#include "game/ParticleGeneratorInfo.h"

// Registers CFuzzEveryKind under CTestDerived with the object layer; the three properties
// BuildPropertyList adds to its static descriptor come on top of whatever CTestDerived already
// describes.
CAROMBLE_REGISTER_CLASS(CFuzzEveryKind, CTestDerived, 1.0f)

void CFuzzEveryKind::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    d->AddProperty(
        std::make_unique<CColorPropertyRGBA>("Tint", FieldOf(&CFuzzEveryKind::tint), 0, 10, 20, 30, 255, nullptr));
    // Shade gets no component values here, unlike Tint, and has alpha switched on so its fourth
    // channel is part of the property as well.
    auto shade = std::make_unique<CColorProperty>("Shade", FieldOf(&CFuzzEveryKind::shade), 0, nullptr, nullptr);
    shade->SetHasAlpha(true);
    d->AddProperty(std::move(shade));
    d->AddProperty(std::make_unique<CEmbeddedFrameProperty>("Picture", FieldOf(&CFuzzEveryKind::picture), 0, 2, 1, 16));
}

namespace fuzz {
namespace {

// ExerciseFrame creates one 48 x 40 target at each of these depths, so every source frame is
// converted to all four.
constexpr int kDepths[] = {8, 16, 24, 32};

// Blits the source three ways with the default blit: at the origin, at (13, 7) so a large source
// overhangs the right and bottom edges, and at (-5, -3) so the left and top are clipped. It then
// blits at (3, 2) with each blit type, reads two pixels and hit-tests two corners. All results are
// discarded.
void DrawInto(CFrame& target, CFrame& source) {
    CBlitType* defaultBlit = &GetDefaultBlit();
    (void)target.BlitAt(&source, 0, 0, defaultBlit);
    (void)target.BlitAt(&source, 13, 7, defaultBlit);
    (void)target.BlitAt(&source, -5, -3, defaultBlit);
    // Ids run from 0 up to kBlitTypeCount - 1, so every blit type the table lists is drawn once.
    for (int id = 0; id < kBlitTypeCount; ++id) {
        (void)target.BlitAt(&source, 3, 2, GetBlitTypeById(id));
    }
    CColor color;
    (void)source.GetPixelColor(0, 0, &color);
    (void)source.GetPixelColor(source.GetWidth() / 2, source.GetHeight() / 2, &color);
    (void)source.HitTest(0, 0);
    (void)source.HitTest(source.GetWidth() - 1, source.GetHeight() - 1);
}

}  // namespace

// Draws the frame at every depth, then copies it and sends it through a cache record. The record
// goes to a memory stream opened for both reading and writing and is read back into a fresh frame,
// which is drawn into a 32 x 32 16-bit target.
void ExerciseFrame(CFrame& frame) {
    for (int depth : kDepths) {
        CFrame target;
        target.Create(48, 40, depth);
        DrawInto(target, frame);
    }
    CFrame copy;
    copy.CopyFrom(&frame);
    CFileStream stream;
    // The stream must be rewound after writing, or ReadCacheRecord would start at the end. Any
    // failing step returns before the read-back, so a frame that cannot be written is only drawn
    // and copied.
    if (!stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite) || !frame.WriteCacheRecord(stream) ||
        !stream.Seek(0)) {
        return;
    }
    CFrame again;
    // Only a record that reads back in full is drawn again.
    if (again.ReadCacheRecord(stream)) {
        CFrame target;
        target.Create(32, 32, 16);
        DrawInto(target, again);
    }
}

// The copy is one byte longer than the input, so a zero-length input still gets a real allocation,
// with nothing copied into it. The buffer is given the input's length, not the spare byte, and the
// size is narrowed to 32 bits.
std::unique_ptr<CObjectFileStream> ObjectStreamOver(const uint8_t* data, size_t size, bool inPlace) {
    auto* copy = static_cast<uint8_t*>(std::malloc(size + 1));
    if (size != 0) {
        std::memcpy(copy, data, size);
    }
    auto stream = std::make_unique<CObjectFileStream>();
    (void)stream->AttachMemoryStream(std::make_unique<CMemoryFileBuf>(copy, static_cast<uint32_t>(size)), kOpenRead);
    stream->SetReadInPlace(inPlace);
    return stream;
}

// Both forms are written from the original before any reading, so a damaged read cannot change
// what the second form holds. Each form is read into its own fresh clone. A null clone ends the
// whole round trip, not just that form.
void RoundTripObject(CObject& object) {
    const std::string text = WriteObjectText(object);
    const std::string binary = WriteObjectBinary(object);
    for (const std::string* form : {&text, &binary}) {
        std::unique_ptr<CObject> copy(object.Clone());
        if (copy == nullptr) {
            return;
        }
        auto stream = ObjectStreamOver(reinterpret_cast<const uint8_t*>(form->data()), form->size());
        // The form is told apart by its address: the text string goes to ReadText and the binary
        // string to ReadBinary. Only a clone that reads back is written again.
        if (form == &text ? copy->ReadText(*stream) : copy->ReadBinary(*stream)) {
            (void)WriteObjectText(*copy);
        }
    }
}

// The static lambda runs only on the first call. Later calls return the same folder without
// touching the disk. The folder lies under WorkFolder, so EnterEnvironment has to run first.
// Otherwise the folder name is empty and the path is relative.
std::string FillLayoutLists() {
    static const std::filesystem::path data = [] {
        std::filesystem::path folder = std::filesystem::path(WorkFolder()) / "Layout Data";
        std::filesystem::create_directories(folder / "Resources");
        std::filesystem::create_directories(folder / "Cache/Resources");
        std::filesystem::create_directories(folder / "Sounds");
        std::ofstream(folder / "Resources/Space.Background") << "CBackgroundDefinition\n{\n}\n";
        // The data folder is set before any list is filled, so each load below looks inside this
        // folder.
        SetDataFolder(folder.string().c_str());
        // What a brick type names by default: the empty sequence and particle generator "!None" and
        // its break sound (a name only: nothing plays in the fuzz process).
        {
            CSequence none;
            none.ResetProperties();
            CFileStream stream;
            if (stream.Open((folder / "Cache/Resources/!None.Sequence").string().c_str(),
                            kOpenCreate | kOpenWrite | kOpenLiteral)) {
                (void)none.WriteSource(stream, 100, true, true);
            }
        }
        std::ofstream(folder / "Sounds/Pop Brick.wav") << "";
        (void)FillSequenceList();
        (void)CSoundList::Load("Sounds", "Sounds", ".wav", ".ogg");
        {
            CParticleGeneratorInfo none;
            none.ResetProperties();
            std::ofstream(folder / "Resources/!None.PGen") << WriteObjectText(none);
        }
        (void)FillParticleGeneratorList();
        CBrickInfo none;
        none.ResetProperties();
        std::ofstream(folder / "Resources/!None.Brick") << WriteObjectText(none);
        // Both brick types start with the same default text.
        std::ofstream(folder / "Resources/Fuzz.Brick") << WriteObjectText(none);
        (void)GetBackgroundDefinitionList().Init("Background Definition", "Resources", 0);
        (void)GetBrickInfoList().Init("Brick Info", "Resources", 0);
        return folder;
    }();
    return data.string();
}

void WriteSheetFont(const std::string& dataFolder, const char* name) {
    const std::filesystem::path folder = std::filesystem::path(dataFolder) / "Fonts";
    std::filesystem::create_directories(folder / (std::string("-") + name));
    CFont font;
    font.ResetProperties();
    font.SetCodeRange(65, 68);
    font.SetLoadFlags(uint32_t{kSequenceFixedWidth});
    CObjectFileStream properties;
    if (properties.Open((folder / (std::string("-") + name) / "Properties.txt").string().c_str(),
                        kOpenCreate | kOpenWrite | kOpenLiteral)) {
        font.WriteText(properties);
    }
    CFrame sheet;
    sheet.Create(16, 9, 32);
    // Sets the alpha byte of every odd column on row 4: x = 1, 3, ..., 15, eight pixels of the
    // 16-pixel row.
    for (int x = 1; x < sheet.GetWidth(); x += 2) {
        sheet.PixelAddress(x, 4)[3] = 180;
    }
    std::vector<uint8_t> tga;
    (void)EncodeTGA(&sheet, &tga);
    std::ofstream(folder / (std::string("-") + name + ".tga"), std::ios::binary)
        .write(reinterpret_cast<const char*>(tga.data()), static_cast<std::streamsize>(tga.size()));
}

namespace {

// Little-endian: low byte first. The char cast keeps only the low 8 bits of value >> 8.
void Put16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

}  // namespace

// The info block follows the standard BMP info header layout: size, 2 x 2, one plane, the given
// bits, no compression, a zero image size, 2835 per metre each way, colorsUsed, and zero important
// colours. resize pads a header longer than 40 bytes with zeros and cuts a shorter one. With
// headerSize 40 the pixels start at 14 + 40 + 1024 = 1078 and the file is 1086 bytes.
std::string PaletteBmp(uint32_t bits, uint32_t headerSize, uint32_t colorsUsed) {
    std::string info;
    Put32(info, headerSize);
    Put32(info, 2);
    Put32(info, 2);
    Put16(info, 1);
    Put16(info, bits);
    Put32(info, 0);
    Put32(info, 0);
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, colorsUsed);
    Put32(info, 0);
    info.resize(headerSize, '\0');
    std::string table;
    for (uint32_t i = 0; i < 256; ++i) {
        // All 256 entries are written whatever the depth. Each is 24 bits of colour with a zero
        // top byte.
        Put32(table, (i * 0x010203u) & 0xFFFFFFu);
    }
    const std::string pixels(8, '\x01');
    std::string out = "BM";
    Put32(out, static_cast<uint32_t>(14 + info.size() + table.size() + pixels.size()));
    // Writes both 16-bit reserved fields as one zero word.
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(14 + info.size() + table.size()));
    return out + info + table + pixels;
}

// Red ramps with x, green with y, and blue is (x ^ y) * 16 cut to 8 bits, three bytes per pixel.
// Any failure to attach, encode or rewind returns an empty string. Otherwise the whole stream is
// read back from offset 0.
std::string EncodedJpeg(int width, int height, bool color, int quality) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            rgb.push_back(static_cast<uint8_t>(x * 255 / width));
            rgb.push_back(static_cast<uint8_t>(y * 255 / height));
            rgb.push_back(static_cast<uint8_t>((x ^ y) * 16));
        }
    }
    CFileStream stream;
    if (!stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite) ||
        !EncodeJPEG(stream, rgb.data(), width, height, color, quality) || !stream.Seek(0)) {
        return {};
    }
    std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
    stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// The font is made on the heap on the first call and never deleted, so it outlives every
// ToolkitScope that makes it the default. Only the alpha byte of each of the 32 pixels in a glyph
// is set, and unlike the test font in MakeFont the glyphs are added without a load chain.
CFont& BoxFont() {
    static CFont* font = [] {
        auto* made = new CFont();
        made->SetStoredLineHeight(8);
        made->SetCodeRange(32, 126);
        for (int code = 32; code <= 126; ++code) {
            auto glyph = std::make_unique<CFrame>();
            glyph->Create(4, 8, 32);
            for (int p = 0; p < 4 * 8; ++p) {
                glyph->GetPixels()[4 * p + 3] = 255;
            }
            made->AddFrame(std::move(glyph), false, false);
        }
        return made;
    }();
    return *font;
}

ToolkitScope::ToolkitScope() {
    ResetWindowToolkit();
    SetDefaultWindowFont(&BoxFont());
}

// The default theme is cleared before the reset, so the next scope starts without it.
ToolkitScope::~ToolkitScope() {
    SetDefaultTheme(nullptr);
    ResetWindowToolkit();
}

}  // namespace fuzz
