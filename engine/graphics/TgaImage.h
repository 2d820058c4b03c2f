// The TGA codec of frames and font sheets: the header check, the decoder of true-colour files
// (uncompressed and run-length, either row order) into frames of any depth, the run-length writer
// and the two header probes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class CFrame;
class CPalette;

// The 18 bytes of a TGA header, as stored.
struct TGAHeader {
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 0;
    uint16_t colorMapFirst = 0;
    uint16_t colorMapLength = 0;
    uint8_t colorMapEntrySize = 0;
    uint16_t originX = 0;
    uint16_t originY = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelDepth = 0;
    uint8_t descriptor = 0;
};

inline constexpr uint32_t kTGAHeaderSize = 18;
// Descriptor bit: rows run from top to bottom.
inline constexpr uint8_t kTGATopToBottom = 0x20;

// Copies the header; true for a true-colour image the decoder reads: no colour map, image type 2, 9
// or 10, 24 or 32 bits a pixel. Fewer than 18 bytes are refused.
[[nodiscard]] bool ReadTGAHeader(std::span<const uint8_t> file, TGAHeader* header);

// Decodes a whole TGA file into the frame at the depth (8, 16, 24 or 32), matching 8-bit output
// against the palette (null: the game palette). Returns the width, or 0 when the header is refused
// (frame unchanged), the data is shorter than the image needs or the depth is unsupported. A
// run-length packet that overruns its row ends the process with the corrupt-TGA report naming the
// file and the row.
int DecodeTGA(CFrame* frame, std::span<const uint8_t> file, const char* name, CPalette* palette, int depth);

// Decodes the packets of one row of width pixels of pixelDepth (24 or 32) bits into row; returns
// the position after the last packet used, or null when the packets run past end. Line is the
// destination row named by the corrupt-TGA report.
const uint8_t* DecodeTGARow(uint8_t* row, const uint8_t* packets, const uint8_t* end, int width, int pixelDepth,
                            const char* name, int line);

// The frame as a run-length TGA file (8-bit frames with a colour map, 24 and 32 bits true colour),
// rows bottom to top. False for a frame without pixels, an empty size or a depth of 16.
[[nodiscard]] bool EncodeTGA(CFrame* frame, std::vector<uint8_t>* file);

// Writes EncodeTGA's file to the path (open flags plus create and write). The file is written beside
// and renamed over, so an existing one is never left half written. False when the frame cannot be
// encoded (nothing is opened then) or the file cannot be stored.
[[nodiscard]] bool WriteTGA(CFrame* frame, const char* path, uint32_t openFlags);

// Header probes over the file's first 20 bytes; shorter or unopenable files answer false and 0.
bool IsTGARunLength(const char* path);
int GetTGABitsPerPixel(const char* path);
