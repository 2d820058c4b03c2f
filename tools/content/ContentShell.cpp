// The game shell's sample content: pictures drawn from arithmetic, the credits text, and demo clips
// scripted as a ball clearing a wall of bricks, written with the demo stream writer.
#include "tools/content/ContentShell.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/FileNameList.h"
#include "engine/graphics/Frame.h"
#include "engine/object/ArrayProperties.h"
#include "shell/Commercial.h"
#include "tools/content/ContentGameplay.h"
#include "tools/content/ContentLists.h"
#include "tools/demo-stream/DemoStreamEncoder.h"

namespace content {

namespace {

// Entries of the "Frames" list whose name starts with this prefix are advertisement pictures;
// BuildShellEntry reads the number after it to pick a design, so "Advertisement 2" draws design 2.
constexpr const char* kAdvertisementPrefix = "Advertisement ";
// A clip's file name is its commercial's name plus this; CommercialOfClip strips it back from its
// last occurrence.
constexpr const char* kClipExtension = ".Demo";

// Channels are plain ints so drawing arithmetic may go below 0 or above 255; Put clamps them.
struct Colour {
    int red, green, blue;
};

// Writes one 32-bit pixel in blue, green, red, alpha byte order, each clamped to 0..255, so a
// light value like 255 - 300 becomes 0 rather than wrapping.
void Put(CFrame& frame, int x, int y, Colour c, int alpha = 255) {
    uint8_t* p = frame.PixelAddress(x, y);
    p[0] = static_cast<uint8_t>(std::clamp(c.blue, 0, 255));
    p[1] = static_cast<uint8_t>(std::clamp(c.green, 0, 255));
    p[2] = static_cast<uint8_t>(std::clamp(c.red, 0, 255));
    p[3] = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
}

// ---- Credits ------------------------------------------------------------------------------------

constexpr const char* kCredits[] = {
    "/ The credits of Caromble's sample set. A line beginning with a slash is a comment: it never shows.",
    "/ A colon splits a line about the centre (the blanks beside it keep the halves apart), \"_\" underlines a",
    "/ heading in red and \"+\" in green.",
    "_Caromble",
    "A brick-and-ball arcade game",
    "",
    "+Programming",
    "Engine : The Caromble team",
    "Gameplay : The Caromble team",
    "Window toolkit : The Caromble team",
    "Installer : Parcelo, by the Caromble team",
    "",
    "/ Everything below is made by the content builder.",
    "+Sample content",
    "Pictures : Drawn by the content builder",
    "Sounds and music : Computed by the content builder",
    "Demo clips : Scripted by the content builder",
    "Lettering : DejaVu fonts",
    "",
    "+Testing",
    "Players : Everyone who tried it",
    "",
    "_Thank you for playing!",
};

// ---- Pictures -----------------------------------------------------------------------------------

constexpr int kMuteWidth = 20;
// The cross is centred on row 7.5, the middle of these 16 rows.
constexpr int kMuteHeight = 16;

float Hypot(float x, float y) { return std::sqrt(x * x + y * y); }

// ---- Demo clips ---------------------------------------------------------------------------------

// The commands of the stream, by their index in the table sorted by name.
enum Command : uint32_t {
    // Indices 5 and 9 of the sorted table are commands these clips never write.
    kTheme = 0,
    kReInit = 1,
    kClipping = 2,
    kMidLayer = 3,
    kSpriteList = 4,
    kSparks = 6,
    kSmallSparks = 7,
    kSprite = 8,
    kEndOfFrame = 10,
    kSound = 11,
};
// Sprite list numbers go out in 4 bits by SpriteList; kEffects also goes out in 2 bits ahead of
// each burst's brick type, so it must stay below 4.
constexpr uint32_t kBackgroundSprites = 0;
constexpr uint32_t kEffects = 2;

// Counts the bits up to the highest set one: 0 gives 0, 2 gives 2, 8 gives 4. Called with count -
// 1 so any index below the count fits, e.g. 9 sequences give BitsFor(8) = 4 bits.
uint32_t BitsFor(uint32_t value) {
    uint32_t bits = 0;
    while ((value >> bits) != 0) {
        ++bits;
    }
    return bits;
}

// The recording side's list: only the entries a clip names. The count travels on the list's
// first use and each entry's name on its own first use.
class CachedList {
public:
    // Each name is held as a pointer, and sent runs parallel to names with one flag per entry.
    CachedList(std::initializer_list<const char*> entries) : names(entries), sent(entries.size(), false) {}

    // False for a name the list does not hold.
    bool Write(demostream::Encoder& out, const char* name) {
        // Linear search by text; with duplicate names the first wins.
        const auto found = std::find_if(names.begin(), names.end(),
                                        [name](const char* entry) { return std::strcmp(entry, name) == 0; });
        if (found == names.end()) {
            return false;
        }
        const auto index = static_cast<uint32_t>(found - names.begin());
        const auto count = static_cast<uint32_t>(names.size());
        // The count goes out once, on the first name found; a name not found writes nothing here.
        if (!announced) {
            out.Int32(static_cast<int32_t>(count));
            announced = true;
        }
        // With one entry the index says nothing, so no bits are written; with four sounds the
        // index takes BitsFor(3) = 2 bits.
        if (count >= 2) {
            out.Bits(index, BitsFor(count - 1));
        }
        // Later uses send only the index, so the reading side must keep the same list in the same
        // order to resolve it.
        if (!sent[index]) {
            out.Name(name);
            sent[index] = true;
        }
        return true;
    }

private:
    // The order here fixes every index written.
    std::vector<const char*> names;
    std::vector<bool> sent;
    bool announced = false;
};

// A clip under construction: each call writes one command with its fields.
class ClipWriter {
public:
    // Every clip opens with a ReInit command, before the theme Rally writes first.
    ClipWriter() { out.Command(kReInit); }

    // Command returns the encoder, so the list's fields follow the command directly.
    void Theme(const char* name) { Check(themes.Write(out.Command(kTheme), name)); }
    void Sprite(const char* name, int x, int y, int frame) {
        // After the name and point comes the frame, taken modulo the sequence's frame count: a
        // sequence of 8 frames gets frame 11 as 3, in 3 bits. A one-frame sequence writes no frame
        // bits.
        Check(sequences.Write(out.Command(kSprite), name));
        out.Point(x, y);
        const auto frames = static_cast<uint32_t>(GameplaySequenceFrames(name));
        // A zero count fails the clip; the modulo below is then skipped, since frames is below 2.
        Check(frames > 0);
        if (frames >= 2) {
            out.Bits(static_cast<uint32_t>(frame) % frames, BitsFor(frames - 1));
        }
    }
    // A burst over a brick's box, thrown along the angle the byte gives (0 to 255 over -2 pi to 2 pi).
    void Sparks(const char* generator, const char* brickType, int x, int y, uint8_t direction) {
        // The burst writes its generator, the 2-bit list number, the brick type, fixed 5- and
        // 4-bit fields, the direction byte and the point. The byte 96 maps to about -1.55 radians
        // and 159 to about +1.55.
        Check(generators.Write(out.Command(kSparks), generator));
        out.Bits(kEffects, 2);
        Check(brickTypes.Write(out, brickType));
        out.Bits(16, 5).Bits(9, 4).Byte(direction).Point(x, y);
    }
    void SmallSparks(const char* generator, int x, int y, int radius) {
        Check(generators.Write(out.Command(kSmallSparks), generator));
        // The radius travels in 5 bits, so it must lie in 0..31; Rally uses 4 and 6.
        out.Bits(1, 1).Bits(static_cast<uint32_t>(radius), 5).Point(x, y);
    }
    void Sound(const char* name) { Check(sounds.Write(out.Command(kSound), name)); }
    // Four bits hold lists 0..15.
    void SpriteList(uint32_t list) { out.Command(kSpriteList).Bits(list, 4); }
    void MidLayer() { out.Command(kMidLayer); }
    void Clipping(bool on) { out.Command(kClipping).Bits(on ? 1 : 0, 1); }
    void EndOfFrame() { out.Command(kEndOfFrame); }

    // Hands back the bytes only if every check passed, otherwise an empty vector, which is what
    // callers see as failure. The bytes are moved out, so one writer yields one clip.
    std::vector<uint8_t> Take() { return ok ? std::move(out.bytes) : std::vector<uint8_t>{}; }

private:
    // Once any check fails, ok stays false for the rest of the clip.
    void Check(bool good) { ok = ok && good; }

    demostream::Encoder out;
    bool ok = true;
    // Rally may name only the entries listed here; any other name fails the whole clip.
    CachedList themes{"Space", "Reef", "Wreck"};
    CachedList sequences{"Ball",         "TX Ship",     "TX Normal Shield", "Bricks/Red",  "Bricks/Yellow",
                         "Bricks/Green", "Bricks/Blue", "Bricks/Grey",      "Bricks/Steel"};
    CachedList generators{"Ball Hit Brick", "Ball Hit Ship Small", "Ball Hit Wall Small"};
    CachedList brickTypes{"!None", "Bricks/Normal"};
    CachedList sounds{"Bounce.wav", "Pop Brick.wav", "Damaged Brick.wav", "Score.wav"};
};

// The playfield's walls and the ship's line.
constexpr float kLeft = 11.0f;
// The ball's centre is kept between kLeft and kRight, each widened by kBallRadius, that is 20 to
// 492.
constexpr float kRight = 501.0f;
constexpr float kTop = 10.0f;
// The ship's centre line; Step takes its top surface as 9 pixels above it.
constexpr float kShipY = 440.0f;
constexpr float kShipHalf = 24.0f;
constexpr float kBallRadius = 9.0f;
// Bricks are 32 by 18 boxes; with columns 34 apart and rows 20 apart, 2-pixel gaps stay between
// them.
constexpr float kBrickHalfWidth = 16.0f;
constexpr float kBrickHalfHeight = 9.0f;
// Pixels per drawn frame: the ship outruns the ball, so the script never loses it.
constexpr float kShipSpeed = 8.0f;
// Caps the ball's sideways speed after ship bounces; the ship's 8 pixels per frame stays above
// this 5.
constexpr float kMaxSideSpeed = 5.0f;

// The ball's start is also the ship's start x, and the speeds are pixels per frame.
struct ClipDesign {
    const char* commercial;
    const char* theme;
    int frames;
    float ballX, ballY, speedX, speedY;
    // Rows of bricks from y 80, 20 pixels apart, columns from x 34, 34 apart: "R", "Y", "G", "B",
    // "S" (grey), "X" (steel) or "." for none.
    std::vector<const char*> rows;
};

// The intro fills 14 columns by 5 rows, 70 bricks; the rally stacks a pyramid under two steel
// bricks. Column 13 sits at x 476, its right edge 492, inside the right wall.
const ClipDesign kClips[] = {
    {"1 Intro",
     "Space",
     360,
     256.0f,
     400.0f,
     3.0f,
     -4.5f,
     {"RRRRRRRRRRRRRR", "YYYYYYYYYYYYYY", "GGGGGGGGGGGGGG", "BBBBBBBBBBBBBB", "SSSSSSSSSSSSSS"}},
    {"2 Rally",
     "Reef",
     300,
     150.0f,
     380.0f,
     -3.5f,
     -4.5f,
     {"......XX......", ".....BBBB.....", "....GGGGGG....", "...YYYYYYYY...", "..RRRRRRRRRR..", ".SSSSSSSSSSSS."}},
};

// Linear search by name; null for an unknown commercial.
const ClipDesign* FindClip(const char* commercial) {
    for (const ClipDesign& design : kClips) {
        if (std::strcmp(design.commercial, commercial) == 0) {
            return &design;
        }
    }
    return nullptr;
}

// Any code other than the six letters, "." included, leaves an empty place.
const char* BrickLook(char code) {
    switch (code) {
        case 'R': return "Bricks/Red";
        case 'Y': return "Bricks/Yellow";
        case 'G': return "Bricks/Green";
        case 'B': return "Bricks/Blue";
        case 'S': return "Bricks/Grey";
        case 'X': return "Bricks/Steel";
        default: return nullptr;
    }
}

// Centre point, sequence name and whether it still stands; steel bricks never stop standing.
struct Brick {
    float x, y;
    const char* look;
    bool standing;
};

// The angle byte of a burst thrown up (the ball came from below) or down.
uint8_t Direction(bool up) { return up ? 96 : 159; }

// Rounds half away from zero: 2.5 gives 3, -2.5 gives -3.
int Round(float value) { return static_cast<int>(std::lround(value)); }

// One run of the script: the ball bounces off the walls, the ship and the bricks it breaks.
class Rally {
public:
    // The ship starts under the ball.
    explicit Rally(const ClipDesign& clip)
        : design(clip), x(clip.ballX), y(clip.ballY), vx(clip.speedX), vy(clip.speedY), shipX(clip.ballX) {
        for (size_t row = 0; row < clip.rows.size(); ++row) {
            // Column 3 of row 2 becomes a brick centred at x 136, y 120. Each row string is read
            // up to its terminator.
            for (size_t column = 0; clip.rows[row][column] != 0; ++column) {
                if (const char* look = BrickLook(clip.rows[row][column])) {
                    bricks.push_back({34.0f + 34.0f * static_cast<float>(column),
                                      80.0f + 20.0f * static_cast<float>(row), look, true});
                }
            }
        }
    }

    // Writes the theme, then for every frame moves first and draws the moved state. MakeDemoClip
    // builds a fresh Rally per clip.
    std::vector<uint8_t> Write() {
        writer.Theme(design.theme);
        for (int frame = 0; frame < design.frames; ++frame) {
            Step(frame);
            Draw(frame);
        }
        return writer.Take();
    }

private:
    // The order is side walls, top, ship, one brick, then the ship's own move toward the ball.
    void Step(int frame) {
        x += vx;
        y += vy;
        // The sparks sit on the wall's line, not the ball's centre.
        if (x < kLeft + kBallRadius || x > kRight - kBallRadius) {
            const float wall = x < kLeft + kBallRadius ? kLeft : kRight;
            // Pulling the ball back inside keeps it from flipping again next frame while still
            // outside.
            x = std::clamp(x, kLeft + kBallRadius, kRight - kBallRadius);
            vx = -vx;
            writer.SmallSparks("Ball Hit Wall Small", Round(wall), Round(y), 6);
            writer.Sound("Bounce.wav");
        }
        // There is no bottom wall; the ship's test below catches every downward ball.
        if (y < kTop + kBallRadius) {
            y = kTop + kBallRadius;
            vy = -vy;
            writer.SmallSparks("Ball Hit Wall Small", Round(x), Round(kTop), 6);
            writer.Sound("Bounce.wav");
        }
        const float shipTop = kShipY - 9.0f;
        // Only a falling ball bounces, so a ball just sent up cannot be caught twice.
        if (vy > 0.0f && y + kBallRadius >= shipTop) {
            // The ship is always there: it steers the ball by where it meets it.
            y = shipTop - kBallRadius;
            vy = -vy;
            // The offset from the ship steers: a ball 20 pixels right of the ship with vx 3 gets 3
            // + 2.4 = 5.4, clamped to 5.
            vx = std::clamp(vx + (x - shipX) * 0.12f, -kMaxSideSpeed, kMaxSideSpeed);
            writer.SmallSparks("Ball Hit Ship Small", Round(x), Round(shipTop), 4);
            writer.Sound("Bounce.wav");
        }
        HitBrick();
        // The ship leads the ball a little to one side, then the other, so the angles vary.
        const float aim = x + 14.0f * std::sin(static_cast<float>(frame) * 0.05f);
        shipX += std::clamp(aim - shipX, -kShipSpeed, kShipSpeed);
        // Keeps the whole ship between the walls, its centre within 35..477.
        shipX = std::clamp(shipX, kLeft + kShipHalf, kRight - kShipHalf);
    }

    // dx and dy are how deep the ball's centre lies inside the brick's box widened by the ball's
    // radius. A centre 20 pixels off sideways and 5 off vertically gives dx 5 and dy 13, so the
    // shallower side entry flips vx.
    void HitBrick() {
        for (Brick& brick : bricks) {
            const float dx = kBrickHalfWidth + kBallRadius - std::abs(x - brick.x);
            const float dy = kBrickHalfHeight + kBallRadius - std::abs(y - brick.y);
            if (!brick.standing || dx <= 0.0f || dy <= 0.0f) {
                continue;
            }
            const bool steel = std::strcmp(brick.look, "Bricks/Steel") == 0;
            brick.standing = steel;
            if (dx < dy) {
                vx = -vx;
            } else {
                vy = -vy;
            }
            // Direction is taken after the flip, so a ball now going up throws its burst up.
            writer.Sparks("Ball Hit Brick", steel ? "!None" : "Bricks/Normal", Round(brick.x), Round(brick.y),
                          Direction(vy < 0.0f));
            writer.Sound(steel ? "Damaged Brick.wav" : "Pop Brick.wav");
            // Every tenth non-steel brick broken, the 10th, 20th and so on, also scores.
            if (!steel && ++broken % 10 == 0) {
                writer.Sound("Score.wav");
            }
            // At most one brick is hit per step, the first in row-by-row order.
            return;
        }
    }

    // Bricks alternate between frames 0 and 1 every 15 frames, the ship steps every 3, the shield
    // every 4 and the ball every frame; Sprite wraps each by its sequence's length.
    void Draw(int frame) {
        writer.Clipping(true);
        writer.SpriteList(kBackgroundSprites);
        writer.MidLayer();
        for (const Brick& brick : bricks) {
            if (brick.standing) {
                writer.Sprite(brick.look, Round(brick.x), Round(brick.y), (frame / 15) % 2);
            }
        }
        writer.Sprite("TX Ship", Round(shipX), Round(kShipY), frame / 3);
        // The shield is drawn 11 pixels above the ship's centre.
        writer.Sprite("TX Normal Shield", Round(shipX), Round(kShipY) - 11, frame / 4);
        writer.Sprite("Ball", Round(x), Round(y), frame);
        writer.SpriteList(kEffects);
        writer.Clipping(false);
        writer.EndOfFrame();
    }

    // Held by reference; MakeDemoClip passes entries of the static kClips table.
    const ClipDesign& design;
    ClipWriter writer;
    std::vector<Brick> bricks;
    float x, y, vx, vy;
    float shipX;
    // Counts only non-steel bricks, for the score sound.
    int broken = 0;
};

// ---- Commercials --------------------------------------------------------------------------------

constexpr CaptionSpec kIntroCaptions[] = {
    {"Welcome to Caromble!", 0.5f, 3.0f},
    {"Steer your ship and keep the ball in play", 3.5f, 3.5f},
    {"Break every brick to clear the round", 4.0f, 3.5f},
};
// Each caption's text, delay and duration become one line of the commercial, in this order.
constexpr CaptionSpec kRallyCaptions[] = {
    {"Steel bricks take the hits", 1.0f, 3.0f},
    {"Angle the ball with the edge of your ship", 4.0f, 4.0f},
};

// Only the "Frames" entries named "Mute" or carrying the advertisement prefix belong to the shell.
bool IsFrameOfShell(const ManifestEntry& entry) {
    return std::strcmp(entry.list, "Frames") == 0 &&
           (std::strcmp(entry.entry, "Mute") == 0 ||
            std::strncmp(entry.entry, kAdvertisementPrefix, std::strlen(kAdvertisementPrefix)) == 0);
}

// "1 Intro.Demo" gives "1 Intro"; a name without the extension comes back whole.
std::string CommercialOfClip(const char* clipName) {
    std::string name = clipName;
    const size_t extension = name.rfind(kClipExtension);
    return extension == std::string::npos ? name : name.substr(0, extension);
}

// The commercial's text object: its clip by file name, then its captions.
std::vector<uint8_t> MakeCommercialFile(const std::filesystem::path& data, const char* name) {
    // An unknown commercial has no captions and so ends with an empty file below.
    const std::span<const CaptionSpec> captions = CommercialCaptions(name);
    int clip = -1;
    {
        // The scope holds the data folder only while the clip list is filled and searched. Find
        // gives -1 when no clip of that name is listed.
        const CDataFolderScope scope(data);
        (void)FillDemoClipList();
        clip = GetDemoClipList().Find((std::string(name) + kClipExtension).c_str(), -1);
    }
    // Both a listed clip and at least one caption are needed; otherwise the file is empty.
    if (clip < 0 || captions.empty()) {
        return {};
    }
    CCommercial commercial;
    commercial.ResetProperties();
    const CClassDescriptor* d = CCommercial::GetStaticClassDescriptor();
    // Both properties are found by name on the class descriptor; a missing one, or a failed
    // resize, gives an empty file.
    const auto* clips = static_cast<const CValueArrayProperty*>(d->FindProperty("Demo Clips"));
    const auto* lines = static_cast<const CObjectArrayProperty*>(d->FindProperty("Lines"));
    if (clips == nullptr || lines == nullptr || !clips->Resize(&commercial, 1) ||
        !lines->Resize(&commercial, static_cast<uint32_t>(captions.size()))) {
        return {};
    }
    *static_cast<int32_t*>(clips->GetElement(&commercial, 0)) = clip;
    // Both texts of each line's pair get the same caption.
    for (size_t i = 0; i < captions.size(); ++i) {
        CCommercialLine* line = commercial.GetLine(static_cast<uint32_t>(i));
        line->text.first = captions[i].text;
        line->text.second = captions[i].text;
        line->delay = captions[i].delay;
        line->duration = captions[i].duration;
    }
    return TextOf(commercial);
}

}  // namespace

// Only the speaker's box and cone and the cross are written; other pixels stay as Create left
// them.
void DrawMuteFrame(CFrame& frame) {
    frame.Create(kMuteWidth, kMuteHeight, 32);
    const Colour grey{200, 200, 210};
    const Colour red{220, 40, 40};
    for (int y = 0; y < kMuteHeight; ++y) {
        for (int x = 0; x < kMuteWidth; ++x) {
            // The box of the loudspeaker, then its cone opening to the right.
            const bool box = x >= 1 && x < 5 && y >= 5 && y < 11;
            // The cone widens one row up and down per column: column 5 covers rows 5..10, column
            // 10 every row 0..15.
            const int flare = x - 5;
            const bool cone = x >= 5 && x < 11 && y >= 5 - flare && y < 11 + flare;
            // A cross of two strokes right of the cone.
            const float cx = static_cast<float>(x) - 15.5f;
            const float cy = static_cast<float>(y) - 7.5f;
            const bool cross =
                std::abs(cx) < 4.0f && std::abs(cy) < 4.0f && std::abs(std::abs(cx) - std::abs(cy)) < 1.0f;
            if (cross) {
                Put(frame, x, y, red);
            } else if (box || cone) {
                Put(frame, x, y, grey);
            }
        }
    }
    frame.SetOffset(0, 0);
}

// Number 1 and 2 pick their designs; any other number, 0 from an unreadable name included, draws
// the third.
void DrawAdvertisementFrame(CFrame& frame, int number) {
    constexpr int kSide = kAdvertisementSide;
    frame.Create(kSide, kSide, 32);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            Colour c{};
            if (number == 1) {
                // Night blue, a ball over a row of bricks.
                c = {10 + y / 6, 20 + y / 4, 90 + y};
                if (Hypot(fx - 54.0f, fy - 38.0f) < 18.0f) {
                    // The light point sits up-left of the ball's centre and dims by 5 per pixel,
                    // down to about 123 at the far edge.
                    const int light = 255 - static_cast<int>(Hypot(fx - 48.0f, fy - 32.0f) * 5.0f);
                    c = {light, light, 255};
                } else if (y >= 80 && y < 96 && x % 36 >= 2 && x % 36 < 34) {
                    const Colour bricks[] = {{220, 60, 60}, {230, 210, 60}, {60, 200, 80}};
                    c = bricks[x / 36];
                }
            } else if (number == 2) {
                // Warm stripes behind a ring.
                const bool stripe = ((x + y) / 12) % 2 == 0;
                c = stripe ? Colour{230, 120, 40} : Colour{180, 60, 30};
                const float r = Hypot(fx - 54.0f, fy - 54.0f);
                // A light ring from radius 28 to 40 around a dark disc.
                if (r < 40.0f && r >= 28.0f) {
                    c = {250, 240, 220};
                } else if (r < 28.0f) {
                    c = {40, 20, 20};
                }
            } else {
                // A green checker under a golden diamond.
                const bool check = ((x / 18) + (y / 18)) % 2 == 0;
                c = check ? Colour{30, 120, 60} : Colour{20, 90, 45};
                if (std::abs(fx - 54.0f) + std::abs(fy - 54.0f) < 36.0f) {
                    c = {240, 200 - static_cast<int>(std::abs(fy - 54.0f)), 60};
                }
            }
            Put(frame, x, y, c);
        }
    }
    frame.SetOffset(0, 0);
}

// Every line, comments included, ends with "\r\n", the last one too; the bytes carry no
// terminator.
std::vector<uint8_t> MakeCreditsText() {
    std::string text;
    for (const char* line : kCredits) {
        text += line;
        text += "\r\n";
    }
    return {text.begin(), text.end()};
}

// An unknown commercial gives an empty clip.
std::vector<uint8_t> MakeDemoClip(const char* commercial) {
    const ClipDesign* design = FindClip(commercial);
    return design != nullptr ? Rally(*design).Write() : std::vector<uint8_t>{};
}

// Gives the frame count without running the script; 0 for an unknown commercial.
int DemoClipFrames(const char* commercial) {
    const ClipDesign* design = FindClip(commercial);
    return design != nullptr ? design->frames : 0;
}

// Names must match exactly; any other gets an empty span.
std::span<const CaptionSpec> CommercialCaptions(const char* commercial) {
    if (std::strcmp(commercial, "1 Intro") == 0) {
        return kIntroCaptions;
    }
    if (std::strcmp(commercial, "2 Rally") == 0) {
        return kRallyCaptions;
    }
    return {};
}

// Every entry of the "Files", "Demo Clips" and "Commercial" lists counts, plus the shell's frames.
bool IsShellEntry(const ManifestEntry& entry) {
    return IsFrameOfShell(entry) || std::strcmp(entry.list, "Files") == 0 ||
           std::strcmp(entry.list, "Demo Clips") == 0 || std::strcmp(entry.list, "Commercial") == 0;
}

// Any entry not caught by the first three tests is built as a commercial, so only entries
// IsShellEntry accepts belong here. The result is Store's.
bool BuildShellEntry(const std::filesystem::path& data, const ManifestEntry& entry, BuildReport* report) {
    const std::filesystem::path path = data / entry.file;
    if (IsFrameOfShell(entry)) {
        CFrame frame;
        if (std::strcmp(entry.entry, "Mute") == 0) {
            DrawMuteFrame(frame);
        } else {
            // The number follows the prefix: "Advertisement 3" gives 3.
            DrawAdvertisementFrame(frame, std::atoi(entry.entry + std::strlen(kAdvertisementPrefix)));
        }
        return Store(path, FrameFileOf(frame, 65, true), report);
    }
    if (std::strcmp(entry.list, "Files") == 0) {
        return Store(path, MakeCreditsText(), report);
    }
    if (std::strcmp(entry.list, "Demo Clips") == 0) {
        // The clip's entry name is cut back to its commercial's name to find the design.
        return Store(path, MakeDemoClip(CommercialOfClip(entry.entry).c_str()), report);
    }
    // A commercial's entry names the commercial itself, which MakeCommercialFile looks up.
    return Store(path, MakeCommercialFile(data, entry.entry), report);
}

}  // namespace content
