// The ".pal" palette-table caches read at an 8-bit start: the cached copy of the game palette and
// the tables derived from it (inverse colour tables, blend and light tables, the fade table), one
// part each beside the palette BMP (the first part); an empty part is a missing file. The tables
// are then drawn through by every blit type.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/blit/PaletteBlendTables.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Palette.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// The cache files in the order of the parts after the BMP.
constexpr const char* kCacheFiles[] = {
    "-Game.pal",      "-InvColorTable15.pal",     "-InvColorTable16.pal",  "-Alpha20_80.pal", "-Alpha40_60.pal",
    "-BlackBias.pal", "-Blend Amplify Light.pal", "-Blend Test Light.pal", "-FadeTable.pal"};

std::filesystem::path PaletteFolder() { return std::filesystem::path(fuzz::WorkFolder()) / "Palette Data"; }

void Put(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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

// Writes the BMP and the present caches into a fresh palette folder and builds the tables from them.
void BuildFrom(const std::vector<std::string>& parts) {
    const std::filesystem::path folder = PaletteFolder();
    std::filesystem::remove_all(folder);
    Put(folder / "Pal/Game.bmp", parts[0]);
    for (size_t i = 1; i < parts.size() && i <= std::size(kCacheFiles); ++i) {
        if (!parts[i].empty()) {
            Put(folder / "Cache/Pal" / kCacheFiles[i - 1], parts[i]);
        }
    }
    SetDataFolder(folder.string().c_str());
    (void)BuildPaletteBlendTables("Pal", "Game", 8);
}

void FuzzPaletteTables(const uint8_t* data, size_t size) {
    ForgetTables forget;
    BuildFrom(fuzz::SplitParts(data, size));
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
    const std::string bmp = fuzz::PaletteBmp(8, 40, 0);
    std::vector<std::string> seeds = {bmp};
    {
        // The caches as an 8-bit start writes them.
        ForgetTables forget;
        BuildFrom({bmp});
        std::vector<std::string> parts = {bmp};
        for (const char* file : kCacheFiles) {
            std::ifstream in(PaletteFolder() / "Cache/Pal" / file, std::ios::binary);
            parts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        seeds.push_back(fuzz::JoinParts(parts));
        // A stale palette copy discards every table; a short table is rebuilt.
        parts[1][7] = static_cast<char>(parts[1][7] ^ 0x55);
        seeds.push_back(fuzz::JoinParts(parts));
        parts[1][7] = static_cast<char>(parts[1][7] ^ 0x55);
        parts[4].resize(100);
        seeds.push_back(fuzz::JoinParts(parts));
    }
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("palette-tables", FuzzPaletteTables, PaletteTablesSeeds);
