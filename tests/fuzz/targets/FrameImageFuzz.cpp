// ".Frame" sources: the offsets and one image record read as the frame loader reads them, the
// picture run through the load steps for 16- and 8-bit screens, drawn, and written back.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileBuf.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameLoadStep.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// The steps a cache build runs, for a screen of the depth.
void BuildForDepth(const CFrame& source, int depth) {
    // The source is copied, so each depth starts from the same picture as read.
    CFrame frame;
    frame.CopyFrom(const_cast<CFrame*>(&source));
    CFrameLoadStep chain(kStepHead);
    chain.AddStep(kStepConvertDepthDithered);
    // The dithered step is found under the plain convert-depth id and given the screen's depth.
    static_cast<CFrameConvertDepthStep*>(chain.FindStep(kStepConvertDepth))->SetDepth(depth);
    // Added after the conversion, so it encodes the pixels at the new depth.
    chain.AddStep(kStepRunLengthEncode);
    (void)chain.ApplyAll(frame);
    fuzz::ExerciseFrame(frame);
}

void FuzzFrameImage(const uint8_t* data, size_t size) {
    auto stream = fuzz::ObjectStreamOver(data, size);
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    // The two 32-bit offsets come first, ahead of the image record, in the order SourceOf writes
    // them.
    stream->ReadInt32(offsetX).ReadInt32(offsetY);
    CFrame frame;
    if (!frame.ReadImageRecord(*stream)) {
        return;
    }
    // Applied only after the record was read, to the frame that holds it.
    frame.SetOffset(offsetX, offsetY);
    fuzz::ExerciseFrame(frame);
    for (int depth : {16, 8}) {
        BuildForDepth(frame, depth);
    }
    CFileStream out;
    (void)out.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite);
    // The offset is cleared before writing, since the offsets of a source go in front of the
    // record rather than in it.
    frame.SetOffset(0, 0);
    // Written with the same arguments as the seeds, then read back from the start of the same
    // memory stream.
    if (CFrame::WriteImageRecord(frame, out, 65, false)) {
        (void)out.Seek(0);
        CFrame again;
        (void)again.ReadImageRecord(out);
    }
}

std::string SourceOf(CFrame& picture, bool lossless) {
    CFileStream stream;
    (void)stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite);
    // Offsets are stored negated: a 6-pixel picture with offset (-3, -1) writes 3 and then 1.
    stream.WriteInt32(-picture.GetOffsetX());
    stream.WriteInt32(-picture.GetOffsetY());
    (void)CFrame::WriteImageRecord(picture, stream, 65, lossless);
    // The buffer is sized to everything written, then the stream is rewound and read whole into
    // it.
    std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
    (void)stream.Seek(0);
    stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

std::vector<std::string> FrameImageSeeds() {
    std::vector<std::string> seeds;
    for (int side : {1, 6, 17}) {
        CFrame picture;
        picture.Create(side, side, 32);
        for (int i = 0; i < side * side; ++i) {
            uint8_t* p = picture.GetPixels() + 4 * i;
            p[0] = static_cast<uint8_t>(i * 13);
            p[1] = static_cast<uint8_t>(i * 7 + 40);
            p[2] = static_cast<uint8_t>(200 - i);
            // The alpha cycles by i % 4 through 0, 128, 255, 255, so each picture has clear, half
            // and full pixels.
            p[3] = static_cast<uint8_t>(i % 4 == 0 ? 0 : (i % 4 == 1 ? 128 : 255));
        }
        // With sides 1, 6 and 17 the x offset is 0, -3 and -8, and the y offset is always -1.
        picture.SetOffset(-side / 2, -1);
        // Each picture gives two seeds, one written lossless and one not.
        seeds.push_back(SourceOf(picture, true));
        seeds.push_back(SourceOf(picture, false));
    }
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("frame-image", FuzzFrameImage, FrameImageSeeds);
