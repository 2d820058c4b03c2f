// ".Sequence" sources of sequences and fonts: the compressed header object and the packed image,
// read, cut into frames, drawn, cached and written back.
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

void FuzzSequenceSource(const uint8_t* data, size_t size) {
    // Both loads below name the folder "Fuzz" and the entry "Shape", matching this path, so the
    // sequence and the font each read these same input bytes.
    fuzz::WriteFile("Cache/Fuzz/Shape.Sequence", data, size);
    {
        CSequence sequence;
        if (sequence.LoadSourceFile("Fuzz", "Shape")) {
            // GetFrame can give null for a slot, so each index is checked before use; the first
            // seed puts a null frame between two real ones to reach that case.
            for (int i = 0; i < sequence.GetFrameCount(); ++i) {
                if (CFrame* frame = sequence.GetFrame(i)) {
                    fuzz::ExerciseFrame(*frame);
                }
            }
            // The packed form is written to a memory buffer opened for create, write and read, and
            // its result is dropped. Only the writer's walk over the loaded frames matters here,
            // and then Load reads the same name again.
            CFileStream out;
            (void)out.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
            (void)sequence.WritePackedSource(out, 65, true, true);
            (void)sequence.Load("Fuzz", "Shape");
        }
    }
    // The font load sits outside the sequence's block, so it runs on every input, even one the
    // sequence rejected.
    CFont font;
    if (font.LoadSourceFile("Fuzz", "Shape")) {
        CFrame canvas;
        // A small 48x24 8-bit canvas is the target, and the text mixes capitals, lower case, a
        // space and digits, so glyphs the font lacks are drawn too.
        canvas.Create(48, 24, 8);
        font.DrawText(&canvas, 0, 0, "ABC xyz 0123");
        (void)font.WrapText("a few words to wrap", 0);
    }
}

// Writes the object's source form to a memory stream and copies out exactly GetSize() bytes. A
// failed write gives an empty string, so a seed may be empty.
std::string SourceOf(CSequence& sequence) {
    CFileStream stream;
    (void)stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    if (!sequence.WriteSource(stream, 65, true, true)) {
        return {};
    }
    const auto* memory = static_cast<const CMemoryFileBuf*>(stream.GetBuffer());
    return std::string(memory->GetData(), memory->GetData() + stream.GetSize());
}

// Builds a side-by-side 32-bit frame with 4 bytes per pixel. For Dot(4, 2), i runs over 0..15, the
// first byte is i*13 cut to 8 bits, and the alpha is 255 at i = 0, 3, 6, 9, 12, 15 and 100
// elsewhere. Both offsets are set to -2.
std::unique_ptr<CFrame> Dot(int side, int offset) {
    auto frame = std::make_unique<CFrame>();
    frame->Create(side, side, 32);
    for (int i = 0; i < side * side; ++i) {
        uint8_t* p = frame->GetPixels() + 4 * i;
        p[0] = static_cast<uint8_t>(i * 13);
        p[1] = 90;
        p[2] = 200;
        p[3] = static_cast<uint8_t>(i % 3 == 0 ? 255 : 100);
    }
    frame->SetOffset(-offset, -offset);
    return frame;
}

// The first seed is a three-slot sequence with a null middle slot. The second is a font whose code
// range 65..66 covers exactly its two frames.
std::vector<std::string> SequenceSourceSeeds() {
    std::vector<std::string> seeds;
    CSequence sequence;
    sequence.ResetProperties();
    sequence.AddFrame(Dot(4, 2), false, false);
    sequence.AddFrame(nullptr, false, false);
    sequence.AddFrame(Dot(3, 1), false, false);
    seeds.push_back(SourceOf(sequence));
    CFont font;
    font.ResetProperties();
    font.SetCodeRange(65, 66);
    font.AddFrame(Dot(3, 0), false, false);
    font.AddFrame(Dot(2, 0), false, false);
    seeds.push_back(SourceOf(font));
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("sequence-source", FuzzSequenceSource, SequenceSourceSeeds);
