// The game palette's plain tables.
#include "engine/blit/pixel/PaletteIndexTables.h"

#include <array>
#include <cstddef>

namespace {

// What a fresh 256 x 256 table holds: [i][j] = j. Blends read it until the real tables exist.
constexpr std::array<uint8_t, 65536> MakeColumnTable() {
    std::array<uint8_t, 65536> table{};
    for (size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<uint8_t>(i);
    }
    return table;
}

constexpr std::array<uint8_t, 65536> kColumnTable = MakeColumnTable();

}  // namespace

const uint8_t* Alpha20_80Table = kColumnTable.data();
const uint8_t* Alpha40_60Table = kColumnTable.data();

uint8_t FadeTable[kFadeTableSize];
uint32_t DimmedIndexTable80[256];
uint32_t DimmedIndexTable60[256];
uint32_t DimmedIndexTable40[256];
uint32_t DimmedIndexTable20[256];
uint32_t GamePaletteRed[256];
uint32_t GamePaletteGreen[256];
uint32_t GamePaletteBlue[256];
uint32_t GamePalette555[256];
uint32_t GamePalette565[256];
