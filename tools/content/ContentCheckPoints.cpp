// The checkpoints' start pictures, drawn from arithmetic alone.
#include "tools/content/ContentCheckPoints.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"
#include "tools/content/ContentLists.h"

namespace content {

namespace {

// An RGB triple held as plain ints, so blends and the +50 brick highlight may pass 255 until Put
// clamps them.
struct Shade {
    int red, green, blue;
};

// One start picture: FindPicture matches its entry name exactly, and its wall text is read row by
// row by BrickAt.
struct CheckPointPicture {
    const char* entry;  // below "Resources"
    Shade top;          // the backdrop's blend
    Shade bottom;
    Shade bricks;
    const char* wall;  // brick rows of nine, '#' a brick, '.' a gap, each row ended by '|'
    float ballX;       // where the ball flies, as a share of the width and height
    float ballY;
};

constexpr int kWidth = kCheckPointPictureWidth;
constexpr int kHeight = kCheckPointPictureHeight;
constexpr int kBrickWidth = 12;
constexpr int kBrickHeight = 5;
constexpr int kWallTop = 10;
constexpr int kWallLeft = 6;

// The training set in the colours of deep space, the voyage in those of the reef and the wreck.
constexpr CheckPointPicture kPictures[] = {
    {"Checkpoints/1-1", {8, 8, 34}, {40, 16, 72}, {230, 200, 90}, "..#.#.#..|", 0.55f, 0.6f},
    {"Checkpoints/1-3", {8, 8, 34}, {40, 16, 72}, {120, 220, 240}, ".#######.|#########|..#..#..#|", 0.3f, 0.65f},
    {"Checkpoints/2-1", {12, 70, 120}, {6, 24, 50}, {240, 120, 80}, "#.......#|.#######.|", 0.7f, 0.55f},
    {"Checkpoints/2-2", {12, 70, 120}, {6, 24, 50}, {160, 240, 120}, "..#####..|.#.....#.|..#####..|", 0.45f, 0.7f},
    {"Checkpoints/2-4", {46, 34, 28}, {12, 12, 16}, {250, 230, 200}, "#.#.#.#.#|.#.#.#.#.|#.#.#.#.#|", 0.6f, 0.62f},
};

// This is a linear search with strcmp over kPictures. It returns nullptr for any unknown name,
// which makes DrawCheckPointPicture, MakeCheckPointSequenceFile and IsCheckPointEntry refuse that
// name.
const CheckPointPicture* FindPicture(const char* name) {
    for (const CheckPointPicture& picture : kPictures) {
        if (std::strcmp(picture.entry, name) == 0) {
            return &picture;
        }
    }
    return nullptr;
}

// Bytes go in blue, green, red, alpha order, each channel clamped to 0..255 and alpha always
// opaque. The address is used without a check, so callers keep x and y inside the created frame.
void Put(CFrame& frame, int x, int y, const Shade& c) {
    uint8_t* p = frame.PixelAddress(x, y);
    p[0] = static_cast<uint8_t>(std::clamp(c.blue, 0, 255));
    p[1] = static_cast<uint8_t>(std::clamp(c.green, 0, 255));
    p[2] = static_cast<uint8_t>(std::clamp(c.red, 0, 255));
    p[3] = 255;
}

// This is integer interpolation by the share t/range. Example with top red 8, bottom red 40 and
// range 90: y=45 gives 8+32*45/90=24. Since the caller's t stays below range, the bottom colour is
// only approached, e.g. y=89 gives 39.
Shade Blend(const Shade& a, const Shade& b, int t, int range) {
    return Shade{a.red + (b.red - a.red) * t / range, a.green + (b.green - a.green) * t / range,
                 a.blue + (b.blue - a.blue) * t / range};
}

// The brick at a pixel, lit along its top and left edges; false where the wall has no brick.
bool BrickAt(const CheckPointPicture& picture, int x, int y, Shade* c) {
    if (x < kWallLeft || y < kWallTop) {
        return false;
    }
    // Each brick cell is kBrickWidth wide with its last column as mortar, and kBrickHeight+1 tall
    // with its last row as mortar. Example: x=30, y=22 gives column 2, row 2, inX 0 and inY 0, a
    // lit corner.
    const int column = (x - kWallLeft) / kBrickWidth;
    const int row = (y - kWallTop) / (kBrickHeight + 1);
    const int inX = (x - kWallLeft) % kBrickWidth;
    const int inY = (y - kWallTop) % (kBrickHeight + 1);
    if (inX == kBrickWidth - 1 || inY == kBrickHeight) {
        return false;  // mortar
    }
    // Walk to the row's text: rows end with '|'.
    const char* text = picture.wall;
    // A wall with fewer rows than this one ends the walk: after the last '|' the next character is
    // the terminator, so there is no brick.
    for (int r = 0; r < row; ++r) {
        text = std::strchr(text, '|');
        if (text == nullptr || text[1] == '\0') {
            return false;
        }
        ++text;
    }
    // A row shorter than the column leaves a gap. With nine columns the wall spans x 6..113, and
    // column 9 lands on the row's '|'.
    for (int i = 0; i < column; ++i) {
        if (text[i] == '|' || text[i] == '\0') {
            return false;
        }
    }
    if (text[column] != '#') {
        return false;
    }
    // The highlight falls only on the cell's first column and first row.
    const int light = inX == 0 || inY == 0 ? 50 : 0;
    *c = Shade{picture.bricks.red + light, picture.bricks.green + light, picture.bricks.blue + light};
    return true;
}

}  // namespace

bool DrawCheckPointPicture(CFrame& frame, const char* name) {
    const CheckPointPicture* picture = FindPicture(name);
    if (picture == nullptr) {
        return false;
    }
    // The picture is 120 x 90 at 32 bits, so each pixel takes the four bytes Put writes.
    frame.Create(kWidth, kHeight, 32);
    const float ballX = picture->ballX * static_cast<float>(kWidth);
    const float ballY = picture->ballY * static_cast<float>(kHeight);
    // The ship spans rows 81..84 and columns 48..71 for the 120 x 90 size.
    constexpr int kShipTop = kHeight - 9;
    constexpr int kShipLeft = kWidth / 2 - 12;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            Shade c = Blend(picture->top, picture->bottom, y, kHeight);
            Shade brick{};
            const float dx = static_cast<float>(x) + 0.5f - ballX;
            const float dy = static_cast<float>(y) + 0.5f - ballY;
            // The first matching case wins: border, then bricks, then ball, then ship, with the
            // backdrop blend left where none match.
            if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) {
                c = Shade{200, 200, 210};
            } else if (BrickAt(*picture, x, y, &brick)) {
                c = brick;
            } else if (dx * dx + dy * dy <= 9.0f) {
                c = Shade{255, 255, 255};
            } else if (y >= kShipTop && y < kShipTop + 4 && x >= kShipLeft && x < kShipLeft + 24) {
                // Blue rises 10 per row, from 200 to 230, shading the ship top to bottom.
                c = Shade{170, 180, 200 + (y - kShipTop) * 10};
            }
            Put(frame, x, y, c);
        }
    }
    frame.SetOffset(0, 0);
    return true;
}

// The file is a one-frame sequence at one frame per second. It is empty when the name has no
// picture, which passes that empty vector to Store.
std::vector<uint8_t> MakeCheckPointSequenceFile(const char* name) {
    auto frame = std::make_unique<CFrame>();
    if (!DrawCheckPointPicture(*frame, name)) {
        return {};
    }
    CSequence sequence;
    sequence.ResetProperties();
    sequence.AddFrame(std::move(frame), false, false);
    sequence.SetFramesPerSecond(1.0f);
    return SequenceFileOf(sequence);
}

// Both tests must hold: a known picture name listed anywhere other than "Sequences" is not taken.
bool IsCheckPointEntry(const ManifestEntry& entry) {
    return std::strcmp(entry.list, "Sequences") == 0 && FindPicture(entry.entry) != nullptr;
}

bool BuildCheckPointEntry(const std::filesystem::path& data, const ManifestEntry& entry, BuildReport* report) {
    return Store(data / entry.file, MakeCheckPointSequenceFile(entry.entry), report);
}

}  // namespace content
