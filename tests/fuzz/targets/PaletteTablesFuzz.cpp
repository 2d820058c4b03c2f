// The ".pal" palette-table caches read at an 8-bit start: the inverse colour tables, the blend and
// light tables and the fade table derived from the game palette, one part each in the order of the
// cache files, then drawn through by every blit type. Building a table from the palette costs from
// milliseconds to seconds, so the process builds them once from a fixed palette BMP and keeps their
// files; an input replaces those files: a part of a table's size as it stands, an empty part leaves
// the built file and a part of another size is laid over the built bytes (a file of the wrong size
// would be rebuilt from scratch on every input; the tables' unit tests cover that rebuild and the
// palette change that discards every table).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/blit/PaletteBlendTables.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Palette.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// The palette's cached copy, then the derived cache files in the order of the parts.
constexpr const char* kPaletteCopyFile = "-Game.pal";
constexpr const char* kCacheFiles[] = {"-InvColorTable15.pal",  "-InvColorTable16.pal", "-Alpha20_80.pal",
                                       "-Alpha40_60.pal",       "-BlackBias.pal",       "-Blend Amplify Light.pal",
                                       "-Blend Test Light.pal", "-FadeTable.pal"};
constexpr size_t kFadeTablePart = std::size(kCacheFiles) - 1;

std::filesystem::path PaletteFolder() { return std::filesystem::path(fuzz::WorkFolder()) / "Palette Data"; }
std::filesystem::path CacheFolder() { return PaletteFolder() / "Cache/Pal"; }

void Put(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Get(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tables of the 8-bit start forgotten, however the entry is left.
struct ForgetTables {
    std::string dataFolder = GetDataFolder();
    ~ForgetTables() {
        InvColorTable15.Free();
        InvColorTable16.Free();
        GetGamePalette().Free();
        SetDataFolder(dataFolder.c_str());
    }
};

void BuildTables() {
    SetDataFolder(PaletteFolder().string().c_str());
    (void)BuildPaletteBlendTables("Pal", "Game", 8);
}

// The palette BMP, its copy and every table built from it and cached, once per process; returns
// the files' bytes: the copy first, then the tables in the order of the parts.
const std::vector<std::string>& BuiltFiles() {
    static const std::vector<std::string> files = [] {
        ForgetTables forget;
        std::filesystem::remove_all(PaletteFolder());
        Put(PaletteFolder() / "Pal/Game.bmp", fuzz::PaletteBmp(8, 40, 0));
        BuildTables();
        std::vector<std::string> built = {Get(CacheFolder() / kPaletteCopyFile)};
        for (const char* file : kCacheFiles) {
            built.push_back(Get(CacheFolder() / file));
        }
        return built;
    }();
    return files;
}

// What the cache file of the part holds for this input.
std::string FileOfPart(const std::string& part, const std::string& built) {
    if (part.size() == built.size()) {
        return part;
    }
    if (part.empty()) {
        return built;
    }
    std::string laid = built;
    laid.replace(0, std::min(part.size(), laid.size()), part, 0, std::min(part.size(), laid.size()));
    return laid;
}

void FuzzPaletteTables(const uint8_t* data, size_t size) {
    const std::vector<std::string>& built = BuiltFiles();
    ForgetTables forget;
    const std::vector<std::string> parts = fuzz::SplitParts(data, size);
    Put(CacheFolder() / kPaletteCopyFile, built[0]);
    for (size_t i = 0; i < std::size(kCacheFiles); ++i) {
        const std::filesystem::path path = CacheFolder() / kCacheFiles[i];
        Put(path, FileOfPart(i < parts.size() ? parts[i] : std::string(), built[i + 1]));
    }
    BuildTables();
    CFrame picture;
    picture.Create(6, 5, 8);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            picture.PixelAddress(x, y)[0] = static_cast<uint8_t>(1 + 50 * x + 9 * y);
        }
    }
    fuzz::ExerciseFrame(picture);
}

std::vector<std::string> PaletteTablesSeeds() {
    // The tables as an 8-bit start writes them, some of them changed.
    std::vector<std::string> parts(BuiltFiles().begin() + 1, BuiltFiles().end());
    std::vector<std::string> seeds = {fuzz::JoinParts(parts)};
    for (std::string& part : parts) {
        for (size_t i = 0; i < part.size(); i += 97) {
            part[i] = static_cast<char>(part[i] ^ 0xA5);
        }
    }
    seeds.push_back(fuzz::JoinParts(parts));
    parts[kFadeTablePart].resize(100);
    seeds.push_back(fuzz::JoinParts(parts));
    seeds.push_back(fuzz::JoinParts({"", "", "", "", "", "", "", ""}));
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("palette-tables", FuzzPaletteTables, PaletteTablesSeeds);
