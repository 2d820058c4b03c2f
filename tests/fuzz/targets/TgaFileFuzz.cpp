// TGA files: decoded at every depth from bytes, probed and decoded from a file, drawn and read back,
// run-length encoded for the screens, written as run-length TGA and decoded again.
#include <string>
#include <vector>

#include "engine/graphics/Frame.h"
#include "engine/graphics/Palette.h"
#include "engine/graphics/RunLengthEncoder.h"
#include "engine/graphics/TgaImage.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// A return of 0 from DecodeTGA means the bytes didn't decode, and nothing else runs. A decoded
// frame is drawn, written as TGA and decoded again, then run-length encoded at 8, 16 and 32 bits.
void EncodeAndExercise(const std::vector<uint8_t>& bytes, int depth, CPalette* palette) {
    CFrame frame;
    if (DecodeTGA(&frame, bytes, "fuzz.tga", palette, depth) == 0) {
        return;
    }
    fuzz::ExerciseFrame(frame);
    std::vector<uint8_t> written;
    if (EncodeTGA(&frame, &written)) {
        CFrame again;
        (void)DecodeTGA(&again, written, "again.tga", palette, depth);
    }
    for (int target : {8, 16, 32}) {
        CFrame coded;
        // Each target depth works on its own copy of the decoded frame, so one encoding never
        // feeds the next.
        coded.CopyFrom(&frame);
        if (RunLengthEncodeFrame(coded, target == 8 ? 0 : 1, target, false)) {
            fuzz::ExerciseFrame(coded);
        }
    }
}

void FuzzTgaFile(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    CPalette palette;
    // Entry i holds i, 255 - i and (i * 7) & 255; entry 10, for example, is 10, 245, 70.
    palette.SetKind(kPaletteRgb);
    for (int i = 0; i < 256; ++i) {
        palette.SetEntry(i, i, 255 - i, (i * 7) & 255);
    }
    for (int depth : {8, 16, 24, 32}) {
        EncodeAndExercise(bytes, depth, &palette);
    }
    // The probes read the same bytes from a file by path instead of from memory.
    const std::string path = fuzz::WriteFile("fuzz.tga", data, size);
    (void)IsTGARunLength(path.c_str());
    (void)GetTGABitsPerPixel(path.c_str());
}

// A true-colour file: type 2 rows or type 10 packets (runs of two, raw single pixels), either order.
std::string MakeTga(int width, int height, int depth, uint8_t type, bool topDown) {
    // This is the 18-byte TGA header: type at byte 2, width at 12, height at 14, depth at 16 and
    // descriptor at 17. Only the low byte of each size is set, so sizes stay under 256.
    std::string file(18, '\0');
    file[2] = static_cast<char>(type);
    file[12] = static_cast<char>(width);
    file[14] = static_cast<char>(height);
    file[16] = static_cast<char>(depth);
    file[17] = static_cast<char>(topDown ? kTGATopToBottom : 0);
    const int bytes = depth / 8;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            // Each pixel has four bytes and is cut to depth / 8 of them: 3 at 24 bits, 4 at 32.
            const std::string pixel = {static_cast<char>(x * 40), static_cast<char>(y * 60), '\x90', '\x80'};
            // 0x81 is a run packet repeating one pixel twice; a last odd pixel gets raw packet 0
            // holding one pixel. For width 5, x = 0 and 2 start runs and x = 4 is raw.
            if (type == 10 && x + 1 < width) {
                file += '\x81';
                file += pixel.substr(0, static_cast<size_t>(bytes));
                x += 2;
                continue;
            }
            if (type == 10) {
                file += '\0';
            }
            file += pixel.substr(0, static_cast<size_t>(bytes));
            ++x;
        }
    }
    return file;
}

std::vector<std::string> TgaFileSeeds() {
    std::vector<std::string> seeds = {MakeTga(5, 3, 24, 2, false), MakeTga(4, 2, 32, 2, true),
                                      MakeTga(6, 3, 24, 10, true), MakeTga(5, 4, 32, 10, false)};
    CFrame frame;
    frame.Create(7, 3, 32);
    // The 84 bytes change every 12 bytes (3 pixels), taking the values i / 12 * 50. The last step,
    // 300, wraps to 44 in a byte.
    for (int i = 0; i < 7 * 3 * 4; ++i) {
        frame.GetPixels()[i] = static_cast<uint8_t>(i / 12 * 50);
    }
    std::vector<uint8_t> written;
    if (EncodeTGA(&frame, &written)) {
        seeds.emplace_back(written.begin(), written.end());
    }
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("tga-file", FuzzTgaFile, TgaFileSeeds);
