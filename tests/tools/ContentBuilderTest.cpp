// The sample content builder: deterministic output written only when it changes, and a manifest
// whose every entry resolves and loads in a freshly built set, as the program looks it up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/core/CommandLine.h"
#include "engine/core/FileNameList.h"
#include "engine/core/FileStream.h"
#include "engine/core/SystemHelpers.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameOverlayOptions.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/graphics/Sequence.h"
#include "engine/input/ForceFeedbackProject.h"
#include "engine/sound/MusicTrackList.h"
#include "engine/sound/SoundList.h"
#include "engine/sound/SoundReader.h"
#include "engine/ui/SkinBorder.h"
#include "engine/ui/SkinTheme.h"
#include "game/BackgroundDefinition.h"
#include "game/BrickInfo.h"
#include "game/ParticleGeneratorInfo.h"
#include "shell/Commercial.h"
#include "shell/Game.h"
#include "shell/online/ModuleInfo.h"
#include "tests/support/TestEnvironment.h"
#include "tools/content/ContentBuilder.h"
#include "tools/content/ContentFonts.h"
#include "tools/content/ContentGame.h"
#include "tools/content/ContentGameplay.h"
#include "tools/content/ContentInput.h"
#include "tools/content/ContentInterface.h"
#include "tools/content/ContentLists.h"
#include "tools/content/ContentPictures.h"
#include "tools/content/ContentRounds.h"
#include "tools/content/ContentShell.h"

namespace {

namespace fs = std::filesystem;

// The smallest concrete application: three time steps of 1/60, 1/60 and 1/12 seconds, no
// callbacks, never in the main menu. Constructing one makes the screen at the depth the command
// line asks for.
class PlainApplication : public CApplication {
public:
    PlainApplication() : CApplication(1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 12.0f, nullptr, nullptr, nullptr) {}
    bool IsInMainMenu() override { return false; }
};

bool IsFrameEntry(const content::ManifestEntry& entry) { return std::strcmp(entry.list, "Frames") == 0; }

// Every font entry writes its sheet and its properties beside its source.
int FileCount(const fs::path& data) {
    // Expected count of files one full build writes. Each "Fonts" entry counts 3, and other
    // entries count what InterfaceFileCount gives. The rounds' count is added separately because
    // it depends on what is in the data folder, followed by the gameplay extras.
    int files = 0;
    for (const content::ManifestEntry& entry : content::GetManifest()) {
        // The themes count with the rounds.
        if (std::strcmp(entry.list, "Background Definition") == 0) {
            continue;
        }
        files += std::strcmp(entry.list, "Fonts") == 0 ? 3 : content::InterfaceFileCount(entry);
    }
    return files + content::RoundsContentFileCount(data) + content::GameplayExtraFileCount();
}

TEST(ContentBuilderTest, SetIsDeterministicAndRewrittenOnlyWhereItChanged) {
    // The first build goes into an empty folder, so every file is new and "written" must equal the
    // full count.
    const content::BuildReport first = content::BuildContent(testenv::TestFolder() / "one");
    ASSERT_TRUE(first.errors.empty());
    EXPECT_EQ(first.written, FileCount(testenv::TestFolder() / "one/Data"));
    // A second build into a separate folder must match the first byte for byte for each manifest
    // entry; that is the determinism check.
    ASSERT_TRUE(content::BuildContent(testenv::TestFolder() / "two").errors.empty());
    for (const content::ManifestEntry& entry : content::GetManifest()) {
        EXPECT_EQ(testenv::ReadFile(testenv::TestFolder() / "one/Data" / entry.file),
                  testenv::ReadFile(testenv::TestFolder() / "two/Data" / entry.file))
            << entry.file;
    }

    // The logo's time stamp is taken before the rebuild, to show later that an output whose
    // content did not change is not even rewritten.
    const fs::path logo = testenv::TestFolder() / "one/Data/Cache/Resources/CompanyLogo.Frame";
    const auto stamp = fs::last_write_time(logo);
    // Overwriting the palette source changes exactly one output. The rebuild must write that one
    // file and count all the others as unchanged, for example 1 written and N - 1 unchanged out of
    // N.
    testenv::WriteFile("one/Data/Palettes/GamePalette.bmp", "changed");
    const content::BuildReport again = content::BuildContent(testenv::TestFolder() / "one");
    EXPECT_EQ(again.written, 1);
    EXPECT_EQ(again.unchanged, FileCount(testenv::TestFolder() / "one/Data") - 1);
    EXPECT_EQ(fs::last_write_time(logo), stamp);
}

// Every entry must say what looks it up. The set must also contain the "CompanyLogo" frame and a
// "GamePalette" entry, which are names the program asks for directly.
TEST(ContentBuilderTest, ManifestNamesTheFixedLookUps) {
    bool logo = false;
    bool palette = false;
    for (const content::ManifestEntry& entry : content::GetManifest()) {
        EXPECT_NE(std::string(entry.lookedUpBy), "");
        logo = logo || (IsFrameEntry(entry) && std::strcmp(entry.entry, "CompanyLogo") == 0);
        palette = palette || std::strcmp(entry.entry, "GamePalette") == 0;
    }
    EXPECT_TRUE(logo);
    EXPECT_TRUE(palette);
    // No TGA files and no "-" folders in "Resources": they would replace the frame and sequence
    // sources of the cache folder in the "Frames" and "Sequences" lists.
    ASSERT_TRUE(content::BuildContent(testenv::TestFolder()).errors.empty());
    // Only the top level of "Resources" is scanned, since the comment above speaks of what sits
    // directly in that folder.
    for (const auto& item : fs::directory_iterator(testenv::TestFolder() / "Data/Resources")) {
        EXPECT_NE(item.path().extension(), ".tga");
        EXPECT_NE(item.path().filename().string()[0], '-');
    }
}

TEST(ContentBuilderTest, LogoHasTranslucentEdgesAndSplashFillsTheScreen) {
    CFrame logo;
    // The frame file is played into an in-memory stream that can be read and written. Seeking to 8
    // skips the two leading offsets, so ReadImageRecord starts at the mode byte.
    std::vector<uint8_t> bytes = content::MakeFrameFile("CompanyLogo");
    CFileStream stream;
    stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream.Seek(8);
    ASSERT_TRUE(logo.ReadImageRecord(stream));
    bool translucent = false;
    bool opaque = false;
    // The logo's pixels are four bytes each with alpha last, so byte 4 * i + 3 is pixel i's alpha.
    // At least one pixel must be partly transparent and one fully opaque.
    for (int i = 0; i < logo.GetWidth() * logo.GetHeight(); ++i) {
        const uint8_t alpha = logo.GetPixels()[4 * i + 3];
        translucent = translucent || (alpha > 0 && alpha < 255);
        opaque = opaque || alpha == 255;
    }
    EXPECT_TRUE(translucent);
    EXPECT_TRUE(opaque);

    bytes = content::MakeFrameFile("Splash");
    CFileStream splashStream;
    splashStream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    splashStream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    splashStream.Seek(8);
    CFrame splash;
    ASSERT_TRUE(splash.ReadImageRecord(splashStream));
    // 640 by 480 is the same size as the score-board test's screen below, which the splash must
    // fill.
    EXPECT_EQ(splash.GetWidth(), 640);
    EXPECT_EQ(splash.GetHeight(), 480);
    // The splash is stored lossy (mode 0 after the two offsets), the logo lossless.
    EXPECT_EQ(bytes[8], 0);
    EXPECT_EQ(content::MakeFrameFile("CompanyLogo")[8], 1);
}

// The toolkit's entries: textures at the screen depth, skins with every frame they name.
void ExpectInterfaceEntryLoads(const content::ManifestEntry& entry, int depth) {
    // Texture entries only need to be found by name and loaded at the screen depth under test.
    if (std::strcmp(entry.list, "User Interface Textures") == 0) {
        CFrame* texture = GetUserInterfaceTextureList().GetFrameByName(entry.entry);
        ASSERT_NE(texture, nullptr) << entry.entry;
        EXPECT_EQ(texture->GetBitsPerPixel(), depth);
        return;
    }
    // Any other interface entry is a skin theme. It must be a CJWindowAlphaTheme whose options
    // carry an alpha window border, or the casts give null and the assertions stop here.
    CSkinTheme* theme = GetSkinThemeList().GetItemByName(entry.entry);
    auto* alpha = dynamic_cast<CJWindowAlphaTheme*>(theme);
    ASSERT_NE(alpha, nullptr) << entry.entry;
    ASSERT_NE(alpha->GetOptions(), nullptr);
    auto* border = dynamic_cast<CAlphaSkinBorder*>(alpha->GetOptions()->GetWindowBorder());
    ASSERT_NE(border, nullptr);
    // Only the "Caromble" theme carries border frames; any other theme's border must be empty,
    // which is checked through its top-left frame.
    if (std::strcmp(entry.entry, "Caromble") != 0) {
        EXPECT_EQ(border->GetFrame(CAlphaSkinBorder::kTopLeftAlpha), nullptr);
        return;
    }
    // For "Caromble", every frame index from 0 to kFrameCount - 1 must be loaded at the screen
    // depth. Its background texture and both button borders must also exist.
    for (int i = 0; i < CAlphaSkinBorder::kFrameCount; ++i) {
        CFrame* frame = border->GetFrame(static_cast<CAlphaSkinBorder::Frame>(i));
        ASSERT_NE(frame, nullptr) << i;
        EXPECT_EQ(frame->GetBitsPerPixel(), depth) << i;
    }
    EXPECT_NE(border->GetBackgroundTexture(), nullptr);
    EXPECT_NE(alpha->GetOptions()->GetPressedButtonBorder(), nullptr);
    EXPECT_NE(alpha->GetOptions()->GetHoverButtonBorder(), nullptr);
    // This compares pointers: the theme must hold the very font object the font list owns, not a
    // copy loaded on its own.
    EXPECT_EQ(alpha->GetOptions()->GetGeneralFont(), GetFontList().GetFontByName("Small Navy"));
}

// Runs once per screen depth, 16 and 8, as instantiated at the end. SetUp builds the whole set
// into the test folder and sets /ScreenBitDepth before any test body constructs the application,
// which reads the depth then.
class ManifestTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(content::BuildContent(testenv::TestFolder()).errors.empty());
        SetCommandLine(("/ScreenBitDepth " + std::to_string(GetParam())).c_str());
    }
    // The textures took this depth's load options at their first load; the next depth starts anew.
    void TearDown() override {
        GetUserInterfaceTextureList().ResetLoadOptions();
        // Clearing the command line returns later tests to the default depth.
        SetCommandLine("");
    }
};

TEST_P(ManifestTest, EveryEntryIsFoundAndLoadsAsTheProgramFillsItsLists) {
    // The application fills "Frames" during its start-up, as the program does.
    PlainApplication app;
    // Confirms the command line took effect, so every depth check below compares against the depth
    // really in use.
    ASSERT_EQ(app.GetScreen()->GetBitsPerPixel(), GetParam());
    // At 8 bits the blend tables are built from the game palette, and one of them must come out
    // filled.
    if (GetParam() == 8) {
        BuildPaletteBlendTables("Palettes", "GamePalette");
        EXPECT_TRUE(InvColorTable15.HasData());
    }
    // Every list the entries are looked up in is filled once, up front. Each fill must find at
    // least one item. Modules, demo clips, commercials and the sound list are filled again inside
    // the loop by their own branches.
    ASSERT_GT(FillFontList(), 0);
    ASSERT_GT(FillSequenceList(), 0);
    ASSERT_GT(FillFrameOverlayOptionsList(), 0);
    ASSERT_GT(GetSkinThemeList().Init("Skin Themes", "Resources", 0), 0);
    ASSERT_GT(GetUserInterfaceTextureList().Init("User Interface Textures", "Interface/Textures", 0), 0);
    ASSERT_GT(CSoundList::Load("Sounds", "Sounds", ".wav", ".ogg"), 0);
    ASSERT_GT(FillParticleGeneratorList(), 0);
    ASSERT_GT(FillBrickInfoList(), 0);
    // Each entry is routed by its list name to the check for its kind, and every branch ends with
    // continue. Entries that no branch takes are palettes if they are not frames, and frames
    // otherwise.
    for (const content::ManifestEntry& entry : content::GetManifest()) {
        if (content::IsInterfaceEntry(entry)) {
            ExpectInterfaceEntryLoads(entry, GetParam());
            continue;
        }
        if (std::strcmp(entry.list, "Background Definition") == 0) {
            // Themes are written once the music tracks they name are built.
            if (content::HasThemeTracks(testenv::TestFolder() / "Data")) {
                // The list is cleared after each lookup so that the next definition entry's Init
                // starts from empty.
                EXPECT_GT(GetBackgroundDefinitionList().Init(entry.list, "Resources", 0), 0);
                EXPECT_GE(GetBackgroundDefinitionList().Find(entry.entry, -1), 0) << entry.entry;
                GetBackgroundDefinitionList().Clear();
            }
            continue;
        }
        if (std::strcmp(entry.list, "Sounds") == 0) {
            EXPECT_GE(GetSoundList().Find(entry.entry, -1), 0) << entry.entry;
            continue;
        }
        if (std::strcmp(entry.list, "Particle Generators") == 0) {
            EXPECT_NE(FindParticleGenerator(entry.entry), nullptr) << entry.entry;
            continue;
        }
        if (std::strcmp(entry.list, "Brick Info") == 0) {
            EXPECT_NE(GetBrickInfoList().GetItemByName(entry.entry), nullptr) << entry.entry;
            continue;
        }
        if (std::strcmp(entry.list, "Sequences") == 0) {
            CSequence* sequence = GetSequenceList().GetSequenceByName(entry.entry);
            ASSERT_NE(sequence, nullptr) << entry.entry;
            // "!None" is the empty sequence and must have no frames. Every other sequence must
            // have at least one, and "Spinner" must have exactly kSpinnerFrames.
            if (std::strcmp(entry.entry, "!None") == 0) {
                EXPECT_EQ(sequence->GetFrameCount(), 0);
                continue;
            }
            if (std::strcmp(entry.entry, "Spinner") == 0) {
                ASSERT_EQ(sequence->GetFrameCount(), content::kSpinnerFrames);
            }
            ASSERT_GT(sequence->GetFrameCount(), 0) << entry.entry;
            for (int i = 0; i < sequence->GetFrameCount(); ++i) {
                ASSERT_NE(sequence->GetFrame(i), nullptr) << i;
                EXPECT_EQ(sequence->GetFrame(i)->GetBitsPerPixel(), GetParam());
            }
            continue;
        }
        if (std::strcmp(entry.list, "Fonts") == 0) {
            CFont* font = GetFontList().GetFontByName(entry.entry);
            ASSERT_NE(font, nullptr) << entry.entry;
            // A font holds one frame per code from its first to its last, inclusive. For example,
            // codes 32 to 126 give 95 frames.
            EXPECT_EQ(font->GetFrameCount(), static_cast<int>(font->GetLastCode() - font->GetFirstCode() + 1));
            // Twelve characters wider than 24 pixels means about more than two pixels each; this
            // catches a font whose glyphs are empty or collapsed.
            EXPECT_GT(font->GetTextWidth("CAROMBLE 123"), 24) << entry.entry;
            EXPECT_GT(font->GetLineHeight(), 6) << entry.entry;
            ASSERT_NE(font->GetGlyph('1'), nullptr);
            EXPECT_EQ(font->GetGlyph('1')->GetBitsPerPixel(), GetParam());
            continue;
        }
        if (std::strcmp(entry.list, "Frame Overlay Options") == 0) {
            CFrameOverlayOptions* options = GetFrameOverlayOptionsList().GetItemByName(entry.entry);
            ASSERT_NE(options, nullptr);
            // The splash has its two texts; the completed game its title, its three macros' lines and a hint.
            EXPECT_EQ(options->GetOverlayCount(), std::strcmp(entry.entry, "Splash") == 0 ? 2u : 4u) << entry.entry;
            if (std::strcmp(entry.entry, "Splash") == 0) {
                // The load step shows the splash without macros: a "%" key would be printed as it stands.
                for (uint32_t i = 0; i < options->GetOverlayCount(); ++i) {
                    EXPECT_EQ(std::strchr(options->GetOverlay(i)->text.first.GetText(), '%'), nullptr);
                }
            }
            continue;
        }
        // Game entries need the module list filled; the module must carry the display name
        // "Caromble" and build number 67.
        if (content::IsGameEntry(entry)) {
            ASSERT_GT(FillModuleInfoList(), 0);
            CModuleInfo* module = GetModuleInfoList().GetItemByName(entry.entry);
            ASSERT_NE(module, nullptr);
            EXPECT_STREQ(module->displayName.GetText(), "Caromble");
            EXPECT_EQ(module->buildNumber, 67u);
            continue;
        }
        // Credits are read line by line, collecting each line's first character, so an empty line
        // adds a 0. Lines starting with '/', '_' and '+' must all occur.
        if (std::strcmp(entry.list, "Files") == 0) {
            // The credits use every markup of the credits text.
            CFileStream stream;
            ASSERT_TRUE(stream.Open(entry.entry, kOpenRead)) << entry.entry;
            char line[256];
            std::string firsts;
            bool colon = false;
            bool project = false;
            while (stream.ReadLine(line, sizeof line)) {
                firsts += line[0];
                // The colon is looked for after the first character. On an empty line the offset
                // stays 0 so the search never starts past the terminator.
                colon = colon || std::strchr(line + (line[0] != 0 ? 1 : 0), ':') != nullptr;
                project = project || std::strstr(line, "Caromble") != nullptr;
            }
            EXPECT_NE(firsts.find('/'), std::string::npos);
            EXPECT_NE(firsts.find('_'), std::string::npos);
            EXPECT_NE(firsts.find('+'), std::string::npos);
            EXPECT_TRUE(colon && project);
            continue;
        }
        if (std::strcmp(entry.list, "Demo Clips") == 0) {
            ASSERT_GT(FillDemoClipList(), 0);
            EXPECT_GE(GetDemoClipList().Find(entry.entry, -1), 0) << entry.entry;
            continue;
        }
        // A commercial must name exactly one clip, and the demo clip list must know it as the
        // entry's name plus ".Demo". Its line count must equal the captions the builder wrote for
        // it. The list is cleared so the next commercial entry refills it.
        if (std::strcmp(entry.list, "Commercial") == 0) {
            ASSERT_GT(FillCommercialList(), 0);
            CCommercial* commercial = GetCommercialList().GetItemByName(entry.entry);
            ASSERT_NE(commercial, nullptr) << entry.entry;
            ASSERT_EQ(commercial->GetClipCount(), 1u);
            EXPECT_STREQ(GetDemoClipList().GetName(commercial->GetClip(0)),
                         (std::string(entry.entry) + ".Demo").c_str());
            EXPECT_EQ(commercial->GetLineCount(), content::CommercialCaptions(entry.entry).size());
            GetCommercialList().Clear();
            continue;
        }
        // A program-folder entry is an HTML page under "Data" and also a file of the entry's name
        // at the top of the test folder.
        if (std::strcmp(entry.list, "Program Folder") == 0) {
            const std::string page = testenv::ReadFile(testenv::TestFolder() / "Data" / entry.file);
            EXPECT_NE(page.find("<html"), std::string::npos) << entry.entry;
            EXPECT_TRUE(std::filesystem::exists(testenv::TestFolder() / entry.entry)) << entry.entry;
            continue;
        }
        // The whole file is read and parsed. The effects must come back in the same order and with
        // the same names as the builder's list.
        if (std::strcmp(entry.list, "Force Feedback") == 0) {
            CFileStream stream;
            ASSERT_TRUE(stream.Open(entry.entry, kOpenRead));
            std::vector<uint8_t> bytes(static_cast<size_t>(stream.GetSize()));
            ASSERT_EQ(stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
            const auto effects = CForceFeedbackProject::Parse(bytes);
            ASSERT_EQ(effects.size(), content::GetForceEffectNames().size());
            for (size_t i = 0; i < effects.size(); ++i) {
                EXPECT_EQ(effects[i].name, content::GetForceEffectNames()[i]);
            }
            continue;
        }
        // The sound list is reloaded, and this one sound must actually decode. Index 0 must stay
        // "!None.wav".
        if (std::strcmp(entry.list, "Sound List") == 0) {
            ASSERT_GT(CSoundList::Load("Sounds", "Sounds", ".wav", ".ogg"), 0);
            const int index = GetSoundList().Find(entry.entry, -1);
            ASSERT_GE(index, 0) << entry.entry;
            GetSoundList().EnsureLoaded(index);
            EXPECT_TRUE(GetSoundList().IsLoaded(index)) << entry.entry;
            EXPECT_STREQ(GetSoundList().GetName(0), "!None.wav");
            continue;
        }
        // The track must be listed, and the file must open as sound. Its data must exceed 22050 *
        // 4 = 88200 bytes.
        if (std::strcmp(entry.list, "Music") == 0) {
            EXPECT_GE(CMusicTrackList::Get().Find(entry.entry, -1), 0) << entry.entry;
            std::unique_ptr<CSoundReader> reader = OpenSoundFile(entry.file, 0);
            ASSERT_NE(reader, nullptr) << entry.entry;
            EXPECT_GT(reader->GetDataSize(), 22050u * 4) << entry.entry;
            continue;
        }
        // The remaining non-frame entries are palettes kept as BMPs at "<list>/<entry>.bmp", for
        // example "Palettes/GamePalette.bmp".
        if (!IsFrameEntry(entry)) {
            CFrame holder;
            CString path;
            path.Format("%s/%s.bmp", entry.list, entry.entry);
            EXPECT_TRUE(holder.LoadPaletteFromBMP(path.GetText())) << entry.entry;
            EXPECT_TRUE(holder.GetPalette()->HasData());
            continue;
        }
        // What is left are "Frames" entries. They must be found in the frame list the application
        // filled and be converted to the screen depth.
        const int index = GetFrameList().Find(entry.entry, -1);
        ASSERT_GE(index, 0) << entry.entry;
        CFrame* frame = GetFrameList().GetFrame(index);
        ASSERT_NE(frame, nullptr) << entry.entry;
        EXPECT_EQ(frame->GetBitsPerPixel(), GetParam()) << entry.entry;
        // "!None" is wholly transparent: it loads without a visible pixel.
        if (std::strcmp(entry.entry, "!None") != 0) {
            EXPECT_NE(frame->GetPixels(), nullptr) << entry.entry;
        }
    }
    // The frame and sequence lists both keep "!None" at index 0.
    EXPECT_STREQ(GetFrameList().GetName(0), "!None");
    EXPECT_STREQ(GetSequenceList().GetName(0), "!None");
    // The window font draws the close cross and the arrows below the printable codes.
    CFont* window = GetFontList().GetFontByName("OCR Monospaced Numbers");
    EXPECT_LE(window->GetFirstCode(), content::kCloseCrossCode);
    for (uint32_t code : {content::kCloseCrossCode, content::kArrowUpCode, content::kArrowDownCode,
                          content::kArrowRightCode, content::kArrowLeftCode}) {
        EXPECT_NE(window->GetGlyph(code), nullptr) << code;
    }
    // Every list filled above is emptied so the next depth, and the tests after it, fill from
    // scratch. The particle and brick names are checked before their lists are cleared.
    GetSkinThemeList().Clear();
    GetUserInterfaceTextureList().Clear();
    EXPECT_STREQ(GetParticleGeneratorList().GetName(0), "!None");
    EXPECT_STREQ(GetBrickInfoList().GetName(0), "!None");
    GetFontList().Clear();
    GetSequenceList().Clear();
    GetFrameOverlayOptionsList().Clear();
    GetBrickInfoList().Clear();
    GetParticleGeneratorList().Clear();
    GetSoundList().Clear();
}

// Canonical form here means loading rewrites nothing. Every .Brick and .PGen file under
// "Resources", at any depth, is snapshot before loading and compared afterwards.
TEST(ContentBuilderTest, GameplayObjectsAreInCanonicalFormAndLoadWithoutRewrites) {
    ASSERT_TRUE(content::BuildContent(testenv::TestFolder()).errors.empty());
    std::vector<std::pair<fs::path, std::string>> before;
    for (const auto& item : fs::recursive_directory_iterator(testenv::TestFolder() / "Data/Resources")) {
        if (item.path().extension() == ".Brick" || item.path().extension() == ".PGen") {
            before.emplace_back(item.path(), testenv::ReadFile(item.path()));
        }
    }
    // 2 + 15 + 21 = 38 gameplay files are expected in total.
    EXPECT_EQ(before.size(), 2u + 15u + 21u);
    PlainApplication app;
    ASSERT_GT(FillSequenceList(), 0);
    ASSERT_GT(CSoundList::Load("Sounds", "Sounds", ".wav", ".ogg"), 0);
    ASSERT_GT(FillParticleGeneratorList(), 0);
    ASSERT_GT(FillBrickInfoList(), 0);
    // Each entry is loaded explicitly, because filling a list does not by itself show that every
    // entry parses.
    for (int i = 0; i < GetParticleGeneratorList().GetCount(); ++i) {
        EXPECT_NE(GetParticleGeneratorList().LoadEntry(i), nullptr) << GetParticleGeneratorList().GetName(i);
    }
    for (int i = 0; i < GetBrickInfoList().GetCount(); ++i) {
        EXPECT_NE(GetBrickInfoList().LoadEntry(i), nullptr) << GetBrickInfoList().GetName(i);
    }
    for (const auto& [path, bytes] : before) {
        EXPECT_EQ(testenv::ReadFile(path), bytes) << path;
    }
    // One type per kind, and the three twists.
    bool kinds[kBrickTypeCount] = {};
    bool negative = false;
    bool ownTypes = false;
    bool ownOutline = false;
    // Index 0 is skipped because it is "!None". Every brick type must occur at least once, and at
    // least one brick must have a negative score, its own break particle types, and an outline
    // other than four vertices.
    for (int i = 1; i < GetBrickInfoList().GetCount(); ++i) {
        const CBrickInfo* info = GetBrickInfoList().GetItem(i);
        kinds[info->brickType] = true;
        negative = negative || info->scoreValue < 0;
        ownTypes = ownTypes || info->breakParticleTypeCount > 0;
        ownOutline = ownOutline || info->collisionPolygon.GetVertexCount() != 4;
    }
    for (bool kind : kinds) {
        EXPECT_TRUE(kind);
    }
    EXPECT_TRUE(negative && ownTypes && ownOutline);
    // "Ship Explode" must have two particle types, "Fire Ball" a cone angle of zero, and "Rail
    // Ball" zero velocity.
    const CParticleGeneratorInfo* thruster = FindParticleGenerator("Ship Explode");
    EXPECT_EQ(thruster->particleTypeCount, 2u);
    EXPECT_FLOAT_EQ(FindParticleGenerator("Fire Ball")->coneAngle, 0.0f);
    EXPECT_FLOAT_EQ(FindParticleGenerator("Rail Ball")->velocity, 0.0f);
    GetBrickInfoList().Clear();
    GetParticleGeneratorList().Clear();
    GetSequenceList().Clear();
    GetSoundList().Clear();
}

// Where a text's pixels land on an otherwise empty 16-bit screen; right and bottom excluded.
struct Ink {
    // The box starts inverted so the first inked pixel sets all four edges through min and max. If
    // no pixel is inked, the box stays inverted and meets nothing.
    int left = 640, top = 480, right = 0, bottom = 0;
    // Overlap on both axes with exclusive right and bottom edges. Boxes that only touch, such as
    // one ending at 100 and another starting at 100, do not meet.
    [[nodiscard]] bool Meets(const Ink& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

// Draws one text on a fresh 640 by 480 frame at 16 bits and takes the box around every pixel that
// is not zero.
Ink InkOf(CFont* font, int x, int y, const char* text, Justify justification) {
    CFrame screen;
    screen.Create(640, 480, 16);
    font->DrawText(&screen, x, y, text, justification);
    Ink ink;
    for (int row = 0; row < 480; ++row) {
        const auto* pixels = reinterpret_cast<const uint16_t*>(screen.PixelAddress(0, row));
        for (int column = 0; column < 640; ++column) {
            if (pixels[column] != 0) {
                // Adding 1 to the column and row keeps right and bottom exclusive. A single inked
                // pixel at (5, 7) gives the box 5, 7 to 6, 8.
                ink = {std::min(ink.left, column), std::min(ink.top, row), std::max(ink.right, column + 1),
                       std::max(ink.bottom, row + 1)};
            }
        }
    }
    return ink;
}

// The score board draws its labels, numbers and scrolling round title at fixed points; the fonts
// must be small enough that no two meet and all stay inside the dark well behind them.
TEST(ContentBuilderTest, ScoreBoardTextsStayApartInsideTheirWell) {
    // Only the two score-board fonts are built, not the whole set.
    content::BuildReport report;
    const fs::path data = testenv::TestFolder() / "Data";
    ASSERT_TRUE(content::BuildFont(data, "Yellow Header", &report) &&
                content::BuildFont(data, "Numbers Blue", &report));
    // The depth must be set before the application is made, since InkOf reads 16-bit pixels.
    SetCommandLine("/ScreenBitDepth 16");
    PlainApplication app;
    ASSERT_GT(FillFontList(), 0);
    CFont* header = GetFontList().GetFontByName("Yellow Header");
    CFont* numbers = GetFontList().GetFontByName("Numbers Blue");
    ASSERT_TRUE(header != nullptr && numbers != nullptr);
    const struct {
        CFont* font;
        int x, y;
        const char* text;
        Justify justification;
    } items[] = {
        {header, 624, 177, "Time", Justify::Right},
        {header, 624, 208, "Score", Justify::Right},
        {header, 624, 240, "Speed", Justify::Right},
        {header, 624, 271, "Ion Spheres", Justify::Right},
        {numbers, 626, 187, "59:59:99", Justify::Right},
        {numbers, 624, 218, "70,370,319", Justify::Right},
        {numbers, 624, 250, "999", Justify::Right},
        {numbers, 531, 250, "999", Justify::Left},
        {numbers, 624, 281, "9", Justify::Right},
        {header, 531, 166, "Round 12-10: Ion Spheres gypq", Justify::Left},
    };
    // The well spans x 524 to 631 and y 143 to 306; every text's box must fit inside it.
    constexpr Ink kWell{524, 143, 631, 306};
    // Index of the round title in the items above; the check compares addresses to find it.
    constexpr int kTitle = 9;
    std::vector<Ink> inks;
    for (const auto& item : items) {
        Ink ink = InkOf(item.font, item.x, item.y, item.text, item.justification);
        if (&item == &items[kTitle]) {
            // The title scrolls through its clip rectangle: it owns the rows it covers there.
            EXPECT_GE(ink.top, 146);
            // While scrolling, the title can reach any column of its clip, so its box is widened
            // to the clip's 528 to 627. Only its rows come from the drawing.
            ink.left = 528;
            ink.right = 627;
        }
        EXPECT_TRUE(ink.left >= kWell.left && ink.right <= kWell.right && ink.top >= kWell.top &&
                    ink.bottom <= kWell.bottom)
            << item.text << ": " << ink.left << "," << ink.top << " - " << ink.right << "," << ink.bottom;
        inks.push_back(ink);
    }
    // Each pair is tested once, and items[i] names the text for inks[i] because both are filled in
    // the same order.
    for (size_t i = 0; i < inks.size(); ++i) {
        for (size_t j = i + 1; j < inks.size(); ++j) {
            EXPECT_FALSE(inks[i].Meets(inks[j])) << items[i].text << " meets " << items[j].text;
        }
    }
    GetFontList().Clear();
    SetCommandLine("");
}

// The mean colour of a block of the surface.
CColor MeanColor(CFrame& surface, const CRect& block) {
    // Integer mean per channel over the block, with alpha fixed at 255. The count is at least 1,
    // so an empty block gives black instead of dividing by zero.
    int sums[3] = {};
    for (int y = block.top; y < block.bottom; ++y) {
        for (int x = block.left; x < block.right; ++x) {
            CColor c;
            // A pixel that cannot be read is reported with its coordinates and counts as black in
            // the mean.
            EXPECT_TRUE(surface.GetPixelColor(x, y, &c)) << x << ", " << y;
            sums[0] += c.GetRed();
            sums[1] += c.GetGreen();
            sums[2] += c.GetBlue();
        }
    }
    const int count = std::max(1, block.Width() * block.Height());
    return CColor(sums[0] / count, sums[1] / count, sums[2] / count, 255);
}

// At 8 bits no texture is tiled into the run-length corner masks and their own colours show: the
// window's rounded corners keep the texture's tone there as they do where the texture recolours them.
TEST_P(ManifestTest, WindowCornersKeepTheTexturesTone) {
    PlainApplication app;
    if (GetParam() == 8) {
        BuildPaletteBlendTables("Palettes", "GamePalette");
    }
    // Fonts are filled before the themes, as in the manifest test, and only the "Caromble" theme
    // is drawn.
    ASSERT_GT(FillFontList(), 0);
    ASSERT_GT(GetSkinThemeList().Init("Skin Themes", "Resources", 0), 0);
    auto* theme = dynamic_cast<CJWindowAlphaTheme*>(GetSkinThemeList().GetItemByName("Caromble"));
    ASSERT_NE(theme, nullptr);
    ASSERT_NE(theme->GetOptions(), nullptr);
    CFrame surface;
    // A 64 by 48 surface at the depth under test is filled black first, so any corner pixel the
    // background leaves undrawn pulls that corner's mean away from the tone.
    surface.Create(64, 48, GetParam());
    surface.Fill(CColor(0, 0, 0, 255));
    CJWindowAlphaTheme::DrawSkinBackground(&surface, CRect(0, 0, 64, 48), theme->GetOptions()->GetWindowBorder());
    // The middle band is tiled with the texture directly.
    const CColor tone = MeanColor(surface, CRect(16, 16, 48, 32));
    // Blocks inside the four rounded corners, clear of their cut-away pixels.
    for (const CRect& corner :
         {CRect(3, 3, 10, 10), CRect(54, 3, 61, 10), CRect(3, 38, 10, 45), CRect(54, 38, 61, 45)}) {
        const CColor mean = MeanColor(surface, corner);
        EXPECT_NEAR(mean.GetRed(), tone.GetRed(), 16) << corner.left << ", " << corner.top;
        EXPECT_NEAR(mean.GetGreen(), tone.GetGreen(), 16) << corner.left << ", " << corner.top;
        EXPECT_NEAR(mean.GetBlue(), tone.GetBlue(), 16) << corner.left << ", " << corner.top;
    }
    GetSkinThemeList().Clear();
    GetFontList().Clear();
}

// Runs the suite at 16 and 8 bits and names the cases "16Bit" and "8Bit".
INSTANTIATE_TEST_SUITE_P(Depths, ManifestTest, ::testing::Values(16, 8),
                         [](const ::testing::TestParamInfo<int>& depth) {
                             return std::to_string(depth.param) + "Bit";
                         });

}  // namespace
