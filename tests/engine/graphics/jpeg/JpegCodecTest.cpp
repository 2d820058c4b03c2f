/*
 * Tests the JPEG codec over in-memory streams. Gradient makes an RGB picture, Encoded turns it
 * into file bytes, and the tests decode those bytes either from a stream or straight from memory.
 * LimitedBuf refuses writes past a byte limit, so the encoder's reporting of short writes can be
 * checked. BoxCounter records message boxes, so a test can tell which bad input warns and which is
 * refused silently.
 */
#include "engine/graphics/jpeg/JpegCodec.h"

#include <gtest/gtest.h>
#include <memory>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "platform/MessageBox.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A colour picture, red, green, blue per pixel: smooth ramps, with a busy blue channel when noisy.
Bytes Gradient(int width, int height, bool noisy = false) {
    // Width and height must each be at least 2, since the ramps divide by width - 1 and height -
    // 1; for width 40, x = 20 gives red 255 * 20 / 39 = 130.
    Bytes pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.push_back(static_cast<uint8_t>(255 * x / (width - 1)));
            pixels.push_back(static_cast<uint8_t>(255 * y / (height - 1)));
            // The noisy blue, (x * 37 + y * 11) % 64 + 96, stays within 96..159 but jumps between
            // neighbours; the smooth one rises half a step per pixel from 128.
            pixels.push_back(static_cast<uint8_t>(noisy ? (x * 37 + y * 11) % 64 + 96 : 128 + (x + y) / 2));
        }
    }
    return pixels;
}

Bytes Encoded(const Bytes& rgb, int width, int height, bool color, int quality = 90) {
    CFileStream stream;
    // Opened for reading and writing, so the stream that takes the encoder's output can be read
    // back here.
    EXPECT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite));
    EXPECT_TRUE(EncodeJPEG(stream, rgb.data(), width, height, color, quality));
    Bytes bytes(static_cast<size_t>(stream.GetSize()));
    (void)stream.Seek(0);
    stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// Takes writes until the limit, then refuses them.
class LimitedBuf : public CMemoryFileBuf {
public:
    explicit LimitedBuf(uint32_t limitBytes) : limit(limitBytes) {}
    uint32_t Write(const void* data, uint32_t n) override {
        // A write that would pass the limit is refused whole and not counted: with limit 4096, a
        // first 4096-byte write goes through and every later nonempty one returns 0.
        if (written + n > limit) {
            return 0;
        }
        written += n;
        return CMemoryFileBuf::Write(data, n);
    }

private:
    uint32_t limit;
    uint32_t written = 0;
};

// Counts message boxes while it lives.
class BoxCounter {
public:
    BoxCounter() {
        // The hook answers ResultOk, so no real box appears, and keeps each caption for the test
        // to check.
        platform::SetMessageBoxHook([this](const char* caption, const char*, int) {
            captions.push_back(caption);
            return platform::ResultOk;
        });
    }
    // The hook captures this, so it is removed before the object goes.
    ~BoxCounter() { platform::SetMessageBoxHook(nullptr); }
    std::vector<std::string> captions;
};

}  // namespace

TEST(JpegCodecTest, ColourRoundTripStaysClose) {
    const int width = 40;
    const int height = 24;
    const Bytes rgb = Gradient(width, height);
    const Bytes file = Encoded(rgb, width, height, true);
    ASSERT_GT(file.size(), 100u);
    EXPECT_EQ(file[0], 0xFF);
    EXPECT_EQ(file[1], 0xD8);

    CFileStream stream;
    ASSERT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite));
    // Two bytes sit before the file and reading starts at offset 2, so the decoder must work from
    // the stream's current position; the Tell check shows it leaves the stream at the file's end.
    stream.Write("xx", 2);
    stream.Write(file.data(), static_cast<uint32_t>(file.size()));
    ASSERT_TRUE(stream.Seek(2));
    int w = 0;
    int h = 0;
    JpegPixels bgr = DecodeJPEG(stream, &w, &h);
    ASSERT_NE(bgr, nullptr);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    EXPECT_EQ(stream.Tell(), stream.GetSize());
    // Blue, green, red out; red, green, blue in.
    long total = 0;
    int worst = 0;
    for (int i = 0; i < width * height; ++i) {
        for (int c = 0; c < 3; ++c) {
            // Channel c of output pixel i is compared with input channel 2 - c, so c = 0 is
            // matched with rgb[3 * i + 2].
            const int error = std::abs(int{bgr.get()[3 * i + c]} - int{rgb[static_cast<size_t>(3 * i + 2 - c)]});
            total += error;
            worst = std::max(worst, error);
        }
    }
    // The mean over 40 * 24 * 3 = 2880 samples must stay under 3, and no sample may be off by 32
    // or more.
    EXPECT_LT(static_cast<double>(total) / (width * height * 3), 3.0);
    EXPECT_LT(worst, 32);
}

TEST(JpegCodecTest, RefusesGreyscaleEmptyAndGarbage) {
    BoxCounter boxes;
    const Bytes grey = Encoded(Gradient(16, 16), 16, 16, false);
    int w = 7;
    int h = 7;
    EXPECT_EQ(DecodeJPEGMemory(grey.data(), grey.size(), &w, &h), nullptr);
    // w still holding 7 shows that a refused decode leaves the size outputs untouched.
    EXPECT_EQ(w, 7);
    EXPECT_EQ(DecodeJPEGMemory(nullptr, 0, &w, &h), nullptr);
    const Bytes garbage(300, 0x5A);
    EXPECT_EQ(DecodeJPEGMemory(garbage.data(), garbage.size(), &w, &h), nullptr);
    EXPECT_TRUE(boxes.captions.empty());
}

TEST(JpegCodecTest, CutStreamsDecodeWithAWarning) {
    // Cut inside the coded data, past the tables.
    const Bytes file = Encoded(Gradient(128, 128, true), 128, 128, true);
    ASSERT_GT(file.size(), 3000u);
    // Made after encoding, so only the decode's boxes are counted.
    BoxCounter boxes;
    int w = 0;
    int h = 0;
    JpegPixels pixels = DecodeJPEGMemory(file.data(), file.size() / 2, &w, &h);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 128);
    ASSERT_FALSE(boxes.captions.empty());
    EXPECT_EQ(boxes.captions[0], "JPEG Error");
}

TEST(JpegCodecTest, RefusesPicturesBeyondTheBound) {
    // A header that claims 65000 x 65000 pixels is refused before its pixels are read.
    Bytes file = Encoded(Gradient(8, 8), 8, 8, true);
    // In the standard JPEG start-of-frame segment after 0xFF 0xC0, two length bytes and one
    // precision byte come first, so offsets 5..6 hold the height and 7..8 the width; the loop
    // bound keeps all four writes inside the file.
    for (size_t i = 0; i + 8 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            file[i + 5] = 0xFD;
            file[i + 6] = 0xE8;
            file[i + 7] = 0xFD;
            file[i + 8] = 0xE8;
            break;
        }
    }
    int w = 0;
    int h = 0;
    EXPECT_EQ(DecodeJPEGMemory(file.data(), file.size(), &w, &h), nullptr);
}

TEST(JpegCodecTest, EncoderFailures) {
    const Bytes rgb = Gradient(128, 128, true);
    CFileStream closed;
    EXPECT_FALSE(EncodeJPEG(closed, rgb.data(), 128, 128, true, 80));

    // Short writes while the buffer empties and when the last part is written.
    const size_t size = Encoded(rgb, 128, 128, true, 100).size();
    ASSERT_GT(size, 8192u);
    // At quality 100 the file exceeds 8192 bytes, so limits 0, 4096 and 8192 each cut the output
    // short, and only a limit of the full size lets the encode succeed.
    for (uint32_t limit : {0u, 4096u, 8192u, static_cast<uint32_t>(size)}) {
        CFileStream stream;
        ASSERT_TRUE(stream.Attach(std::make_unique<LimitedBuf>(limit), kOpenRead | kOpenWrite));
        EXPECT_EQ(EncodeJPEG(stream, rgb.data(), 128, 128, true, 100), limit == size) << limit;
    }
    CFileStream stream;
    ASSERT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite));
    EXPECT_FALSE(EncodeJPEG(stream, nullptr, 4, 4, true, 80));
    EXPECT_FALSE(EncodeJPEG(stream, rgb.data(), 0, 4, true, 80));
    // Both refused calls leave the stream empty: the bad arguments are caught before anything is
    // written.
    EXPECT_EQ(stream.GetSize(), 0);
}
