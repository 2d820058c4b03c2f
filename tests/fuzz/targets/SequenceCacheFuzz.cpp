// Sequence and font caches: the binary object form with its frame records, loaded in place from
// a cache file, drawn, measured, written back and loaded again.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// Every frame is drawn except null ones, which one seed stores. Then frames are looked up by
// position 0.5 and by tick 1234.
void Exercise(CSequence& sequence) {
    for (int i = 0; i < sequence.GetFrameCount(); ++i) {
        if (CFrame* frame = sequence.GetFrame(i)) {
            fuzz::ExerciseFrame(*frame);
        }
    }
    (void)sequence.GetFrameAtPosition(0.5f);
    (void)sequence.GetFrameAtTick(1234);
}

void FuzzSequenceCache(const uint8_t* data, size_t size) {
    // The screen-less depth is 8: caches are "Cache/<folder>/<name>.seq".
    fuzz::WriteFile("Cache/Fuzz/Shape.seq", data, size);
    {
        // The same cache bytes are loaded as a sequence here and as a font below. The block ends
        // the sequence before the font loads.
        CSequence sequence;
        if (sequence.Load("Fuzz", "Shape")) {
            Exercise(sequence);
            // Only a sequence that loaded is written to a second cache and loaded from it. This
            // checks that the writer's output reads again.
            if (sequence.WriteCache("Cache/Fuzz/Again.seq")) {
                CSequence again;
                (void)again.Load("Fuzz", "Again");
            }
        }
    }
    CFont font;
    // Text is drawn centred with a tab, then boxed and right-justified, and a wrapped height is
    // measured. The font's frames are then drawn through the sequence overload.
    if (font.Load("Fuzz", "Shape")) {
        CFrame canvas;
        canvas.Create(64, 32, 16);
        font.DrawText(&canvas, 32, 4, "Fuzz 123 abc\t", Justify::Center, 'W');
        (void)font.DrawTextInBox(&canvas, 0, 0, "one two three", 20, 1, Justify::Right);
        (void)font.GetWrappedTextHeight("wrapped text here",
                                        CWrapLayout{30, 2, Justify::Center, 4, 4, Justify::Left, 2, 2});
        Exercise(font);
    }
}

// The sequence's cache is written and read back byte for byte. A failed write or open returns an
// empty string, which becomes an empty seed.
std::string CacheOf(CSequence& sequence) {
    if (!sequence.WriteCache("Cache/Fuzz/Seed.seq")) {
        return {};
    }
    CFileStream stream;
    if (!stream.Open("Cache/Fuzz/Seed.seq", kOpenRead)) {
        return {};
    }
    // The buffer is sized from the stream's reported size, so the single read fills it whole.
    std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
    stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// This fills the first w*h*depth/8 bytes with i*7+1. For example, 4×3 at 8 bits fills 12 bytes: 1,
// 8, 15 and on. The offset puts the origin at the bottom centre, (-2, -3) for that block.
std::unique_ptr<CFrame> Block(int w, int h, int depth) {
    auto frame = std::make_unique<CFrame>();
    frame->Create(w, h, depth);
    for (int i = 0; i < w * h * depth / 8; ++i) {
        frame->GetPixels()[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    frame->SetOffset(-w / 2, -h);
    return frame;
}

// The seeds are a sequence with an 8-bit frame, a null frame and a 16-bit frame; a font with three
// frames, 3, 4 and 5 wide, for codes 65 to 67; and an empty sequence.
std::vector<std::string> SequenceCacheSeeds() {
    std::vector<std::string> seeds;
    CSequence sequence;
    sequence.AddFrame(Block(4, 3, 8), false, false);
    sequence.AddFrame(nullptr, false, false);
    sequence.AddFrame(Block(2, 5, 16), false, false);
    seeds.push_back(CacheOf(sequence));
    CFont font;
    font.ResetProperties();
    font.SetCodeRange(65, 67);
    font.SetStoredLineHeight(5);
    for (int i = 0; i < 3; ++i) {
        font.AddFrame(Block(3 + i, 5, 8), false, false);
    }
    seeds.push_back(CacheOf(font));
    CSequence empty;
    seeds.push_back(CacheOf(empty));
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("sequence-cache", FuzzSequenceCache, SequenceCacheSeeds);
