// The sample content builder: the manifest, the palette BMP, ".Frame" files around the engine's
// image records, and writing only what changed.
#include "tools/content/ContentBuilder.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/core/FileStream.h"
#include "engine/core/LittleEndian.h"
#include "engine/graphics/Frame.h"
#include "tools/content/ContentLists.h"
#include "tools/content/ContentPictures.h"
#include "tools/content/ContentRounds.h"

namespace content {

namespace {

// Every fixed name the game looks up. Later content joins this table.
constexpr ManifestEntry kManifest[] = {
    {"Frames", "!None", "frame properties: entry 0 stands for no frame", "Cache/Resources/!None.Frame"},
    {"Frames", "CompanyLogo", "application start-up: the logo on the splash", "Cache/Resources/CompanyLogo.Frame"},
    {"Frames", "Splash", "game load step: the splash picture", "Cache/Resources/Splash.Frame"},
    {"Palettes", "GamePalette", "application load: the palette blend tables", "Palettes/GamePalette.bmp"},
    {"Sequences", "!None", "sequence properties: entry 0 stands for no sequence", "Cache/Resources/!None.Sequence"},
    {"Sequences", "Spinner", "an animation with translucent edges", "Cache/Resources/Spinner.Sequence"},
    {"Fonts", "Big White", "game load step: the message banner", "Cache/Fonts/Big White.Sequence"},
    {"Fonts", "Dorudedozu", "game load step: message display font 1", "Cache/Fonts/Dorudedozu.Sequence"},
    {"Fonts", "Numbers Blue", "score displays", "Cache/Fonts/Numbers Blue.Sequence"},
    {"Fonts", "OCR Monospaced Numbers", "game load step: the window font and message display font 2",
     "Cache/Fonts/OCR Monospaced Numbers.Sequence"},
    {"Fonts", "Small Blue", "game load step: the application font and message display font 0",
     "Cache/Fonts/Small Blue.Sequence"},
    {"Fonts", "Yellow Header", "dialog headers", "Cache/Fonts/Yellow Header.Sequence"},
    {"Frame Overlay Options", "Splash", "game load step: the texts over the splash", "Resources/Splash.FOO"},
    {"Background Definition", "Space", "brick layouts: the default background theme", "Resources/Space.Background"},
};

// The quality of lossy pictures (the stand-alone frame's default).
constexpr int kLossyQuality = 65;

struct FramePicture {
    const char* entry;
    void (*draw)(CFrame&);
    bool lossless;
};

constexpr FramePicture kFrames[] = {
    {"!None", DrawNoneFrame, true},
    {"CompanyLogo", DrawCompanyLogo, true},
    {"Splash", DrawSplash, false},
};

void Append32(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t bytes[4];
    le::Put32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

void Append16(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t bytes[2];
    le::Put16(bytes, value);
    out.insert(out.end(), bytes, bytes + 2);
}

}  // namespace

std::span<const ManifestEntry> GetManifest() { return kManifest; }

std::vector<uint8_t> MakeGamePaletteBmp() {
    // A 16 x 16 picture showing each entry once, bottom row first as BMP stores it.
    constexpr uint32_t kSide = 16;
    constexpr uint32_t kHeaders = 14 + 40;
    constexpr uint32_t kTable = 4 * 256;
    constexpr uint32_t kPixels = kSide * kSide;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Append32(out, kHeaders + kTable + kPixels);
    Append32(out, 0);
    Append32(out, kHeaders + kTable);
    Append32(out, 40);
    Append32(out, kSide);
    Append32(out, kSide);
    Append16(out, 1);
    Append16(out, 8);
    Append32(out, 0);  // no compression
    Append32(out, kPixels);
    Append32(out, 2835);  // 72 dots per inch
    Append32(out, 2835);
    Append32(out, 256);
    Append32(out, 256);
    for (int i = 0; i < 256; ++i) {
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
        GamePaletteColor(i, &red, &green, &blue);
        out.insert(out.end(), {blue, green, red, 0});
    }
    for (uint32_t row = kSide; row-- > 0;) {
        for (uint32_t x = 0; x < kSide; ++x) {
            out.push_back(static_cast<uint8_t>(row * kSide + x));
        }
    }
    return out;
}

std::vector<uint8_t> MakeFrameFile(const char* entry) {
    for (const FramePicture& picture : kFrames) {
        if (std::strcmp(picture.entry, entry) != 0) {
            continue;
        }
        CFrame frame;
        picture.draw(frame);
        CFileStream stream;
        stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
        stream.WriteInt32(frame.GetOffsetX());
        stream.WriteInt32(frame.GetOffsetY());
        if (!CFrame::WriteImageRecord(frame, stream, kLossyQuality, picture.lossless)) {
            return {};
        }
        const auto* memory = static_cast<const CMemoryFileBuf*>(stream.GetBuffer());
        return std::vector<uint8_t>(memory->GetData(), memory->GetData() + stream.GetSize());
    }
    return {};
}

bool WriteIfChanged(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, bool* written) {
    *written = false;
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            const std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == bytes) {
                return true;
            }
        }
    }
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    // Written beside and renamed, so a reader never sees half a file.
    std::filesystem::path temporary = path;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            return false;
        }
    }
    std::filesystem::rename(temporary, path, error);
    *written = !error;
    return !error;
}

BuildReport BuildContent(const std::filesystem::path& programFolder) {
    BuildReport report;
    const std::filesystem::path data = programFolder / "Data";
    for (const ManifestEntry& entry : kManifest) {
        if (std::strcmp(entry.list, "Background Definition") == 0) {
            continue;  // written with the rounds, after the tracks the themes name
        }
        if (std::strcmp(entry.list, "Fonts") == 0) {
            (void)BuildFont(data, entry.entry, &report);
            continue;
        }
        if (std::strcmp(entry.list, "Sequences") == 0 || std::strcmp(entry.list, "Frame Overlay Options") == 0) {
            const std::vector<uint8_t> bytes =
                entry.list[0] == 'S' ? MakeSequenceFile(entry.entry) : MakeSplashOverlays(data);
            bool written = false;
            if (bytes.empty() || !WriteIfChanged(data / entry.file, bytes, &written)) {
                report.errors.push_back(std::string("cannot build ") + entry.entry);
                continue;
            }
            ++(written ? report.written : report.unchanged);
            continue;
        }
        const bool isFrame = std::strcmp(entry.list, "Frames") == 0;
        const std::vector<uint8_t> bytes = isFrame ? MakeFrameFile(entry.entry) : MakeGamePaletteBmp();
        if (bytes.empty()) {
            report.errors.push_back(std::string("cannot encode ") + entry.entry);
            continue;
        }
        bool written = false;
        if (!WriteIfChanged(data / entry.file, bytes, &written)) {
            report.errors.push_back(std::string("cannot write ") + entry.file);
            continue;
        }
        ++(written ? report.written : report.unchanged);
    }
    BuildRoundsContent(data, &report);
    return report;
}

}  // namespace content
