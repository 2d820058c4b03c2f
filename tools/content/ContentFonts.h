// The sample fonts: character sheets rendered from the DejaVu faces through FreeType, in the
// layouts the engine cuts (proportional sheets with markers, fixed-width cells).
#pragma once

#include <cstdint>
#include <span>
#include <string>

class CFrame;

namespace content {

struct FontDesign {
    const char* name;  // the font list's entry
    const char* face;  // file under the DejaVu folder
    int pixelSize;     // FreeType pixel height
    uint32_t first;    // "First ASCII"
    uint32_t last;     // "Last ASCII"
    bool fixedWidth;   // cells of one width instead of markers
    uint8_t red, green, blue;
};

std::span<const FontDesign> GetFontDesigns();
const FontDesign* FindFontDesign(const char* name);

// The folder of the DejaVu faces (fonts-dejavu-core).
const char* GetDejaVuFolder();

// Renders the 32-bit sheet of the design; false (with the reason) when FreeType cannot.
bool DrawFontSheet(const FontDesign& design, CFrame& sheet, std::string* error);

// Writes the text in the design's face, size and colour onto a 32-bit picture, centred on centreX
// with its baseline at the given row; false (with the reason) when FreeType cannot.
bool DrawWords(CFrame& picture, const FontDesign& design, int centreX, int baseline, const char* text,
               std::string* error);

// Codes below the printable range that the window font draws as symbols.
inline constexpr uint32_t kCloseCrossCode = 24;
inline constexpr uint32_t kArrowUpCode = 28;
inline constexpr uint32_t kArrowDownCode = 29;
inline constexpr uint32_t kArrowRightCode = 30;
inline constexpr uint32_t kArrowLeftCode = 31;

}  // namespace content
