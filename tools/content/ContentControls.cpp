// The controls' sample content: three 12 x 12 icons with alpha edges and a short tone.
#include "tools/content/ContentControls.h"

#include <cstring>
#include <memory>
#include <string>

#include "engine/graphics/Frame.h"
#include "engine/graphics/TgaImage.h"
#include "tools/content/ContentInterface.h"
#include "tools/content/ContentLists.h"

namespace content {

namespace {

constexpr int kIconSize = 12;
// These are the only names IsControlsEntry accepts. DrawIcon checks just two of them by name, so
// the third draws as the closed folder.
constexpr const char* kIcons[] = {"Folder Open Icon", "Folder Closed Icon", "File Icon"};

// Pixels for which PixelAddress gives null are skipped, and the rest are written opaque in blue,
// green, red, alpha order.
void Put(CFrame& frame, int x, int y, int red, int green, int blue) {
    if (uint8_t* p = frame.PixelAddress(x, y)) {
        p[0] = static_cast<uint8_t>(blue);
        p[1] = static_cast<uint8_t>(green);
        p[2] = static_cast<uint8_t>(red);
        p[3] = 255;
    }
}

// A folder: a tab over a body; the open one shows its lighter front leaning forward. A file: a page
// with a folded corner.
void DrawIcon(const char* name, CFrame& frame) {
    frame.Create(kIconSize, kIconSize, 32);
    // Zeroing all 12*12*4=576 bytes leaves every unpainted pixel with alpha 0, which gives the
    // icons their see-through edges.
    std::memset(frame.PixelAddress(0, 0), 0, static_cast<size_t>(kIconSize * kIconSize * 4));
    if (std::strcmp(name, "File Icon") == 0) {
        for (int y = 1; y < 11; ++y) {
            for (int x = 2; x < 10; ++x) {
                // The page covers x 2..9 and y 1..10. Pixels with x>=7 and y<=x-6 stay clear, e.g.
                // at x=9 rows 1..3, and the diagonal y=x-5 draws the crease.
                const bool fold = x >= 7 && y <= x - 6;
                const bool edge = x == 2 || x == 9 || y == 1 || y == 10 || (x >= 7 && y == x - 5);
                if (!fold) {
                    Put(frame, x, y, edge ? 90 : 245, edge ? 90 : 245, edge ? 110 : 250);
                }
            }
        }
        return;
    }
    const bool open = std::strcmp(name, "Folder Open Icon") == 0;
    for (int y = 2; y < 4; ++y) {
        for (int x = 1; x < 5; ++x) {
            Put(frame, x, y, 200, 160, 50);
        }
    }
    // The body starts on row 3, so it repaints the tab's lower row in its edge colour.
    for (int y = 3; y < 10; ++y) {
        for (int x = 1; x < 11; ++x) {
            const bool edge = x == 1 || x == 10 || y == 3 || y == 9;
            Put(frame, x, y, edge ? 160 : 230, edge ? 120 : 190, edge ? 30 : 70);
        }
    }
    if (open) {
        for (int y = 5; y < 10; ++y) {
            // The front's left edge moves from x=4 at row 5 to x=2 at row 9, so it leans forward.
            for (int x = 2 + (9 - y) / 2; x < 11; ++x) {
                Put(frame, x, y, 250, 220, 120);
            }
        }
    }
}

std::vector<uint8_t> IconTga(const char* name) {
    CFrame frame;
    DrawIcon(name, frame);
    std::vector<uint8_t> tga;
    // The result is an empty vector when EncodeTGA fails.
    return EncodeTGA(&frame, &tga) ? tga : std::vector<uint8_t>();
}

std::vector<uint8_t> IconSource(const char* name) {
    CFrame frame;
    DrawIcon(name, frame);
    return FrameFileOf(frame, 65, true);
}

}  // namespace

bool IsControlsEntry(const ManifestEntry& entry) {
    for (const char* icon : kIcons) {
        if (std::strcmp(entry.entry, icon) == 0) {
            return true;
        }
    }
    return false;
}

// This writes the TGA at the manifest path and a .Frame under Data/Cache/Interface/Textures.
// Because of &&, the second file is skipped when the first Store fails.
bool BuildControlsEntry(const std::filesystem::path& data, const ManifestEntry& entry, BuildReport* report) {
    return Store(data / entry.file, IconTga(entry.entry), report) &&
           Store(data / "Cache" / "Interface" / "Textures" / (std::string(entry.entry) + ".Frame"),
                 IconSource(entry.entry), report);
}

}  // namespace content
