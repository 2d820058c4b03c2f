// The sample sequences, fonts and overlay texts, written through the engine's own writers.
#include "tools/content/ContentLists.h"

#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "engine/core/FileStream.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameLoadStep.h"
#include "engine/graphics/FrameOverlayOptions.h"
#include "engine/graphics/Sequence.h"
#include "engine/graphics/TgaImage.h"
#include "engine/object/ObjectFile.h"
#include "tools/content/ContentFonts.h"
#include "tools/content/ContentPictures.h"

namespace content {

namespace {

// The quality at which every sequence and font in this file is packed; FrameFileOf callers pass
// their own.
constexpr int kQuality = 65;

}  // namespace

// Reads straight out of the stream's memory buffer, so the stream must be attached to a
// CMemoryFileBuf, as every caller here does. It copies GetSize() bytes from the buffer's start.
std::vector<uint8_t> BytesOf(CFileStream& stream) {
    const auto* memory = static_cast<const CMemoryFileBuf*>(stream.GetBuffer());
    return std::vector<uint8_t>(memory->GetData(), memory->GetData() + stream.GetSize());
}

// The two 32-bit offsets go first, X then Y, and the image record follows. If the record fails,
// the bytes so far are dropped and an empty vector is returned, which Store reports as an error.
std::vector<uint8_t> FrameFileOf(CFrame& frame, int quality, bool lossless) {
    CFileStream stream;
    (void)stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    stream.WriteInt32(frame.GetOffsetX());
    stream.WriteInt32(frame.GetOffsetY());
    return CFrame::WriteImageRecord(frame, stream, quality, lossless) ? BytesOf(stream) : std::vector<uint8_t>{};
}

// The object writes its own text form into a memory-backed object stream, and those bytes are
// returned.
std::vector<uint8_t> TextOf(CObject& object) {
    CObjectFileStream stream;
    (void)stream.AttachMemoryStream(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    object.WriteText(stream);
    return BytesOf(stream);
}

// The previous folder is saved in the member initialiser before the switch, so the destructor can
// put it back even when scopes nest.
CDataFolderScope::CDataFolderScope(const std::filesystem::path& folder) : previous(GetDataFolder()) {
    SetDataFolder(folder.string().c_str());
}

CDataFolderScope::~CDataFolderScope() { SetDataFolder(previous.c_str()); }

// Empty bytes count as a failure. The producers here signal any error by returning an empty
// vector, so each failure becomes a "cannot write" line in the report.
bool Store(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, BuildReport* report) {
    bool written = false;
    if (bytes.empty() || !WriteIfChanged(path, bytes, &written)) {
        report->errors.push_back("cannot write " + path.string());
        return false;
    }
    // The conditional picks the counter to increment: a file whose bytes differed is counted as
    // written, one already holding them as unchanged.
    ++(written ? report->written : report->unchanged);
    return true;
}

// "Spinner" and "Interface/WebSpinner" get the drawn frames, and "!None" gets an empty sequence.
// Any other name gets an empty vector, which Store turns into an error.
std::vector<uint8_t> MakeSequenceFile(const char* entry) {
    CSequence sequence;
    sequence.ResetProperties();
    if (std::strcmp(entry, "Spinner") == 0 || std::strcmp(entry, "Interface/WebSpinner") == 0) {
        for (int i = 0; i < kSpinnerFrames; ++i) {
            auto frame = std::make_unique<CFrame>();
            DrawSpinnerFrame(*frame, i);
            sequence.AddFrame(std::move(frame), false, false);
        }
        // With 8 frames at 12 a second, one turn of the dot takes two thirds of a second.
        sequence.SetFramesPerSecond(12.0f);
    } else if (std::strcmp(entry, "!None") != 0) {
        return {};
    }
    return SequenceFileOf(sequence);
}

std::vector<uint8_t> SequenceFileOf(CSequence& sequence) {
    CFileStream stream;
    (void)stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    if (!sequence.WriteSource(stream, kQuality, true, true)) {
        return {};
    }
    return BytesOf(stream);
}

// Order matters. The sheet and its Properties.txt are stored first; then the engine cuts the
// glyphs by folder and font name, with the data folder current; only then are they packed into the
// cache.
bool BuildFont(const std::filesystem::path& data, const char* name, BuildReport* report) {
    const FontDesign* design = FindFontDesign(name);
    if (design == nullptr) {
        report->errors.push_back(std::string("no design for the font ") + name);
        return false;
    }
    // A name such as "Big White" gives the folder "Fonts/-Big White".
    const std::filesystem::path folder = data / "Fonts" / (std::string("-") + name);
    CFrame sheet;
    std::string error;
    std::vector<uint8_t> tga;
    // Only DrawFontSheet fills the error text, so a failed TGA encoding reports the message with
    // nothing after the colon.
    if (!DrawFontSheet(*design, sheet, &error) || !EncodeTGA(&sheet, &tga)) {
        report->errors.push_back(std::string("cannot draw the sheet of ") + name + ": " + error);
        return false;
    }
    // The sheet is cut raw: no conversion or run-length step may touch the 32-bit glyphs, which
    // the packed image copies through the default blit type.
    CFont settings;
    settings.ResetProperties();
    settings.SetCodeRange(design->first, design->last);
    settings.SetLoadFlags(design->fixedWidth ? uint32_t{kSequenceFixedWidth} : 0u);
    // The || short-circuits, so Properties.txt is not written when the sheet cannot be stored.
    if (!Store(folder / (std::string(name) + ".tga"), tga, report) ||
        !Store(folder / "Properties.txt", TextOf(settings), report)) {
        return false;
    }
    CFont font;
    {
        // The scope ends with the block, so the previous data folder is back before the font is
        // packed and stored.
        const CDataFolderScope scope(data);
        CFrameLoadStep chain(kStepHead);
        if (!font.BuildFromTGA("Fonts", name, &chain)) {
            report->errors.push_back(std::string("cannot cut the sheet of ") + name);
            return false;
        }
    }
    CFileStream stream;
    (void)stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    if (!font.WriteSource(stream, kQuality, true, true)) {
        report->errors.push_back(std::string("cannot pack ") + name);
        return false;
    }
    return Store(data / "Cache" / "Fonts" / (std::string(name) + ".Sequence"), BytesOf(stream), report);
}

namespace {

struct OverlayText {
    const char* font;
    int x, y, width;
    const char* text;
};

// The splash's texts, on a 640x480 picture. The load step shows it without macros, and a key
// only cuts short the picture's minimum time once loading is done.
constexpr OverlayText kSplashTexts[] = {
    {"Big White", 320, 372, 600, "Caromble"},
    {"Small Blue", 320, 412, 420, "Loading the game. Once it is ready, any key skips the wait."},
};

// The texts over the 400x240 panel shown when a set's last round is cleared.
constexpr OverlayText kCompletedGameTexts[] = {
    {"Big White", 200, 30, 380, "Well played, %name!"},
    {"Small Blue", 200, 110, 360, "Every round of the set cleared on %difficulty."},
    {"Small Blue", 200, 150, 360, "Final score: %score"},
    {"Small Blue", 200, 200, 360, "Press any key."},
};

}  // namespace

// "Completed Game" picks its four texts; every other entry, "Splash" included, gets the splash
// texts. Each font name is resolved to its index in the global font list, which is filled here
// from the data folder's "Fonts".
std::vector<uint8_t> MakeOverlayOptions(const std::filesystem::path& data, const char* entry) {
    const std::span<const OverlayText> texts = std::strcmp(entry, "Completed Game") == 0
                                                   ? std::span<const OverlayText>(kCompletedGameTexts)
                                                   : std::span<const OverlayText>(kSplashTexts);
    const CDataFolderScope scope(data);
    CFontResourceList& fonts = GetFontList();
    fonts.Init("Fonts", "Fonts", 0);
    CFrameOverlayOptions options;
    options.ResetProperties();
    for (const OverlayText& t : texts) {
        CFrameOverlayTextOverlay* overlay = options.AddOverlay();
        // A failed overlay, or a font not in the list (Find gives a negative index), ends the
        // build with an empty result. The list is cleared on this exit just as on the normal one.
        if (overlay == nullptr || fonts.Find(t.font, -1) < 0) {
            fonts.Clear();
            return {};
        }
        overlay->ResetProperties();
        overlay->fontIndex = fonts.Find(t.font, -1);
        overlay->hotSpot = {t.x, t.y};
        overlay->wrappingWidth = static_cast<uint32_t>(t.width);
        overlay->justification = kJustifyCenter;
        overlay->text.first = t.text;
        overlay->text.second = t.text;
    }
    // The text is taken first; the font list is then cleared so it holds nothing once the builder
    // moves on.
    std::vector<uint8_t> bytes = TextOf(options);
    fonts.Clear();
    return bytes;
}

}  // namespace content
