// Palette blend tables: built from the game palette on 8-bit displays and cached in ".pal" files,
// plus the alpha tables built on every display.
#include "engine/blit/PaletteBlendTables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/blit/BlendAmplifyLightBlit.h"
#include "engine/blit/BlitType.h"
#include "engine/blit/PaletteBlendBlit.h"
#include "engine/core/ArchiveManager.h"
#include "engine/core/FileStream.h"
#include "engine/core/LocalizedString.h"
#include "engine/core/String.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Palette.h"
#include "engine/graphics/ScreenFrame.h"
#include "platform/MessageBox.h"

// Filled only by Build8BitTables, so on other displays they stay empty and the 16- and 24-to-8
// blits draw nothing.
CPalette InvColorTable15;
CPalette InvColorTable16;

namespace {

// Every derived table is built from this copy, so it is set before any LoadOrBuild call.
CPalette gamePalette;
CPalette alpha20_80;
CPalette alpha40_60;

const CLocalizedString kFatalCaption("FATAL ERROR!", "Caption of the box shown before the program stops");
const CLocalizedString kCorruptText(
    "The executable or data file appears to have become corrupted. Please reinstall the product, or contact the "
    "vendor for assistance.",
    "Shown when the game palette cannot be read");

// Cache file names in the cache folder of a palette folder.
constexpr const char* kInvColorTable15File = "-InvColorTable15.pal";
constexpr const char* kInvColorTable16File = "-InvColorTable16.pal";
constexpr const char* kAlpha20_80File = "-Alpha20_80.pal";
constexpr const char* kAlpha40_60File = "-Alpha40_60.pal";
constexpr const char* kBlackBiasFile = "-BlackBias.pal";
constexpr const char* kAmplifyLightFile = "-Blend Amplify Light.pal";
constexpr const char* kTestLightFile = "-Blend Test Light.pal";
constexpr const char* kFadeTableFile = "-FadeTable.pal";

// Every file built from the palette; a palette change discards them all.
constexpr const char* kDerivedFiles[] = {kInvColorTable15File, kInvColorTable16File, kAlpha20_80File, kAlpha40_60File,
                                         kBlackBiasFile,       kAmplifyLightFile,    kTestLightFile,  kFadeTableFile};

// Gives the path Cache joined with folder; each derived file name begins with "-".
CString CacheFolder(const char* folder) {
    CString path("Cache");
    path.AppendPath(folder);
    return path;
}

CString CachePath(const CString& cacheFolder, const char* file) {
    CString path(cacheFolder);
    path.AppendPath(file);
    return path;
}

// A table counts only when its file holds exactly the table's size: a short or long file would
// leave part of the table stale, so it is rebuilt instead.
bool LoadTableExact(CPalette& table, const CString& path, uint32_t kind) {
    table.Free();
    table.SetKind(kind);
    return table.HasData() && ReadWholeFile(path, table.GetData(), table.GetSize());
}

void SaveTable(const CPalette& table, const CString& path) {
    // A cache that cannot be written is simply rebuilt next time.
    (void)table.SaveToFile(path, kOpenCreateFolders);
}

template <typename Build>
void LoadOrBuild(CPalette& table, const CString& cacheFolder, const char* file, uint32_t kind, Build build) {
    const CString path = CachePath(cacheFolder, file);
    if (!LoadTableExact(table, path, kind)) {
        build(table);
        SaveTable(table, path);
    }
}

void LoadOrBuildFadeTable(const CString& cacheFolder) {
    const CString path = CachePath(cacheFolder, kFadeTableFile);
    // A full cached fade table is used as it is; otherwise all 32 levels are rebuilt.
    if (ReadWholeFile(path, FadeTable, kFadeTableSize)) {
        return;
    }
    CPalette remap;
    for (int level = 0; level < 32; ++level) {
        // Level L uses lightness 8 × L and lands at byte 256 × L, so level 3 uses 24 at offset
        // 768.
        remap.BuildLightnessRemap(&gamePalette, 8 * level, 1, 255, 1, 255, nullptr);
        std::memcpy(FadeTable + 256 * level, remap.GetData(), 256);
    }
    // A cache that cannot be written is simply rebuilt next time.
    (void)ReplaceDataFile(path, FadeTable, kFadeTableSize, kOpenCreateFolders);
}

void BuildDimmedIndexTables() {
    // Needs InvColorTable15 already built, as Build8BitTables does earlier. For example, red 100
    // at factor 0.2 becomes 20, and a nearest index of 7 is stored as 7 << 8 = 1792.
    uint32_t* const tables[] = {DimmedIndexTable80, DimmedIndexTable60, DimmedIndexTable40, DimmedIndexTable20};
    const float factors[] = {0.8f, 0.6f, 0.4f, 0.2f};
    for (int i = 0; i < 256; ++i) {
        int red = 0;
        int green = 0;
        int blue = 0;
        gamePalette.GetEntry(i, &red, &green, &blue);
        for (int t = 0; t < 4; ++t) {
            const float f = factors[t];
            const int index = InvColorTable15.FindNearestColor(static_cast<int>(std::floor(red * f)),
                                                               static_cast<int>(std::floor(green * f)),
                                                               static_cast<int>(std::floor(blue * f)), 0, 256);
            tables[t][i] = static_cast<uint32_t>(index) << 8;
        }
    }
}

void BuildPaletteChannels() {
    for (int i = 0; i < 256; ++i) {
        int red = 0;
        int green = 0;
        int blue = 0;
        gamePalette.GetEntry(i, &red, &green, &blue);
        GamePaletteRed[i] = static_cast<uint32_t>(red);
        GamePaletteGreen[i] = static_cast<uint32_t>(green);
        GamePaletteBlue[i] = static_cast<uint32_t>(blue);
    }
}

// A palette that cannot be read from folder/name.bmp stops the program. Returns true when the
// palette differs from its cached copy.
bool Build8BitTables(const char* folder, const char* name) {
    CString bmpPath(folder);
    bmpPath.AppendPath(name);
    bmpPath += ".bmp";
    CFrame frame;
    if (!frame.LoadPaletteFromBMP(bmpPath)) {
        platform::FatalExit(kFatalCaption, kCorruptText);
    }
    const CPalette* loaded = frame.GetPalette();
    if (loaded == nullptr || loaded->GetKind() != kPaletteRgb || !loaded->HasData()) {
        platform::FatalExit(kFatalCaption, kCorruptText);
    }

    const CString cacheFolder = CacheFolder(folder);
    CString copyName("-");
    copyName += name;
    copyName += ".pal";
    const CString copyPath = CachePath(cacheFolder, copyName);

    bool changed = false;
    CPalette cached;
    // A missing or wrongly sized copy is freed, so the comparison runs against an empty palette.
    if (!LoadTableExact(cached, copyPath, kPaletteRgb)) {
        cached.Free();
    }
    if (cached.Differs(*loaded)) {
        // On a difference every derived cache is deleted first, so each LoadOrBuild below rebuilds
        // its table from the new palette.
        InvalidatePaletteBlendCaches(folder);
        DeleteDataFile(copyPath, 0);
        SaveTable(*loaded, copyPath);
        changed = true;
    }

    gamePalette.Copy(*loaded);
    // gamePalette is copied before the builds below, because they all read it.
    BuildPaletteColorArrays16(gamePalette);

    LoadOrBuild(InvColorTable15, cacheFolder, kInvColorTable15File, kPaletteInverse15,
                [](CPalette& t) { t.BuildInverseTable(&gamePalette, kPaletteInverse15, 1, 256); });
    LoadOrBuild(InvColorTable16, cacheFolder, kInvColorTable16File, kPaletteInverse16,
                [](CPalette& t) { t.BuildInverseTable(&gamePalette, kPaletteInverse16, 1, 256); });
    LoadOrBuild(alpha20_80, cacheFolder, kAlpha20_80File, kPaletteBlend,
                [](CPalette& t) { t.BuildBlendTable(&gamePalette, 0.2f); });
    LoadOrBuild(alpha40_60, cacheFolder, kAlpha40_60File, kPaletteBlend,
                [](CPalette& t) { t.BuildBlendTable(&gamePalette, 0.4f); });
    const BlitTypeObjects& types = GetBlitTypes();
    LoadOrBuild(types.blendBlackBias->GetPaletteTable(), cacheFolder, kBlackBiasFile, kPaletteBlend,
                [](CPalette& t) { t.BuildBlendTable(&gamePalette, 0.0f); });
    LoadOrBuild(types.blendAmplifyLight->GetPaletteTable(), cacheFolder, kAmplifyLightFile, kPaletteBlend,
                [](CPalette& t) { t.BuildAmplifyLightTable(&gamePalette); });
    LoadOrBuild(types.blendTestLight->GetPaletteTable(), cacheFolder, kTestLightFile, kPaletteBlend,
                [](CPalette& t) { t.BuildLightTable(&gamePalette); });
    // These pointers reference the file-scope tables loaded just above.
    Alpha20_80Table = alpha20_80.GetData();
    Alpha40_60Table = alpha40_60.GetData();

    LoadOrBuildFadeTable(cacheFolder);
    BuildChannelTables();
    BuildDimmedIndexTables();
    BuildPaletteChannels();
    return changed;
}

}  // namespace

CPalette& GetGamePalette() { return gamePalette; }

void BuildPaletteColorArrays16(const CPalette& palette) {
    // Entry 0 is never read from the palette and always packs to 0.
    GamePalette555[0] = 0;
    GamePalette565[0] = 0;
    for (int i = 1; i < 256; ++i) {
        int red = 0;
        int green = 0;
        int blue = 0;
        palette.GetEntry(i, &red, &green, &blue);
        if (red == 0 && green == 0 && blue == 0) {
            blue = 8;
        }
        // Pixel 0 is transparent: an opaque entry that packs to it (black, or a colour darker than
        // one step) becomes the darkest blue instead.
        GamePalette555[i] = std::max(RgbTo555(red, green, blue), 1u);
        GamePalette565[i] = std::max(RgbTo565(red, green, blue), 1u);
    }
}

bool BuildPaletteBlendTables(const char* folder, const char* name) {
    return BuildPaletteBlendTables(folder, name, GetScreenBitDepth());
}

// The 8-bit tables are built only when the depth is 8, and the alpha tables on every call; so the
// result is false at any other depth.
bool BuildPaletteBlendTables(const char* folder, const char* name, int screenBitDepth) {
    bool changed = false;
    if (screenBitDepth == 8) {
        changed = Build8BitTables(folder, name);
    }
    BuildAlphaTables();
    return changed;
}

// Deletes only the derived files and not the palette copy, which Build8BitTables replaces itself.
void InvalidatePaletteBlendCaches(const char* folder) {
    const CString cacheFolder = CacheFolder(folder);
    for (const char* file : kDerivedFiles) {
        DeleteDataFile(CachePath(cacheFolder, file), 0);
    }
}
