// The sample content builder: the manifest, the palette BMP, ".Frame" files around the engine's
// image records, and writing only what changed.
#include "tools/content/ContentBuilder.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/core/LittleEndian.h"
#include "engine/graphics/Frame.h"
#include "tools/content/ContentCheckPoints.h"
#include "tools/content/ContentControls.h"
#include "tools/content/ContentGame.h"
#include "tools/content/ContentGameplay.h"
#include "tools/content/ContentInput.h"
#include "tools/content/ContentInterface.h"
#include "tools/content/ContentLists.h"
#include "tools/content/ContentMenu.h"
#include "tools/content/ContentPictures.h"
#include "tools/content/ContentRounds.h"
#include "tools/content/ContentShell.h"
#include "tools/content/ContentSounds.h"

namespace content {

namespace {

// Every fixed name the game looks up. Later content joins this table.
constexpr ManifestEntry kManifest[] = {
    {"Frames", "!None", "frame properties: entry 0 stands for no frame", "Cache/Resources/!None.Frame"},
    {"Frames", "CompanyLogo", "application start-up: the logo on the splash", "Cache/Resources/CompanyLogo.Frame"},
    {"Frames", "Splash", "game load step: the splash picture", "Cache/Resources/Splash.Frame"},
    {"Palettes", "GamePalette", "application load: the palette blend tables", "Palettes/GamePalette.bmp"},
    {"Sequences", "!None", "sequence properties: entry 0 stands for no sequence", "Cache/Resources/!None.Sequence"},
    {"Sequences", "Spinner", "an animation with translucent edges", "Cache/Resources/Spinner.Sequence"},
    {"Fonts", "Big White", "game load step: the message banner", "Cache/Fonts/Big White.Sequence"},
    {"Fonts", "Dorudedozu", "game load step: message display font 1", "Cache/Fonts/Dorudedozu.Sequence"},
    {"Fonts", "Numbers Blue", "score displays", "Cache/Fonts/Numbers Blue.Sequence"},
    {"Fonts", "OCR Monospaced Numbers", "game load step: the window font and message display font 2",
     "Cache/Fonts/OCR Monospaced Numbers.Sequence"},
    {"Fonts", "Small Blue", "game load step: the application font and message display font 0",
     "Cache/Fonts/Small Blue.Sequence"},
    {"Fonts", "Yellow Header", "dialog headers", "Cache/Fonts/Yellow Header.Sequence"},
    {"Fonts", "Small Navy", "the skin: general and static texts", "Cache/Fonts/Small Navy.Sequence"},
    {"Fonts", "Navy Header", "the skin: window headings", "Cache/Fonts/Navy Header.Sequence"},
    {"Frame Overlay Options", "Splash", "game load step: the texts over the splash", "Resources/Splash.FOO"},
    {"Background Definition", "Space", "brick layouts: the default background theme", "Resources/Space.Background"},
    {"Force Feedback", "ForceFeedback.ifr", "force feedback: the effect project", "ForceFeedback.ifr"},
    {"User Interface Textures", "Window Texture", "first window: the classic windows' background",
     "Interface/Textures/Window Texture.TGA"},
    {"User Interface Textures", "Window Title Tile", "first window: the classic title bars",
     "Interface/Textures/Window Title Tile.TGA"},
    {"Skin Themes", "Caromble", "game load step: the toolkit's theme", "Resources/Caromble.JWindowSkin"},
    {"Skin Themes", "Plain", "a skin that keeps every default", "Resources/Plain.JWindowSkin"},
    {"Sounds", "UI/Button Action.wav", "first window: push buttons", "Sounds/UI/Button Action.wav"},
    {"Sounds", "UI/Button Switch.wav", "first window: check and choice buttons", "Sounds/UI/Button Switch.wav"},
    {"Sounds", "Player Error.wav", "first window: disabled accelerators", "Sounds/Player Error.wav"},
    {"User Interface Textures", "Folder Open Icon", "list boxes: expanded tree rows",
     "Interface/Textures/Folder Open Icon.TGA"},
    {"User Interface Textures", "Folder Closed Icon", "list boxes: collapsed tree rows",
     "Interface/Textures/Folder Closed Icon.TGA"},
    {"User Interface Textures", "File Icon", "list boxes: tree rows without children",
     "Interface/Textures/File Icon.TGA"},
    {"Sounds", "UI/Button Flip.wav", "animator: a window slid into place", "Sounds/UI/Button Flip.wav"},
    {"Sequences", "Ball", "balls: the ball looks", "Cache/Resources/Ball.Sequence"},
    {"Sequences", "Ball Fire", "balls: the ball looks", "Cache/Resources/Ball Fire.Sequence"},
    {"Sequences", "Ball Rail", "balls: the ball looks", "Cache/Resources/Ball Rail.Sequence"},
    {"Sequences", "Small Ball", "balls: the ball looks", "Cache/Resources/Small Ball.Sequence"},
    {"Sequences", "TX Ship", "player ship: hulls, shields, guns, thrusters and shots",
     "Cache/Resources/TX Ship.Sequence"},
    {"Sequences", "TX Ship 1", "player ship: hulls, shields, guns, thrusters and shots",
     "Cache/Resources/TX Ship 1.Sequence"},
    {"Sequences", "TX Ship 2", "player ship: hulls, shields, guns, thrusters and shots",
     "Cache/Resources/TX Ship 2.Sequence"},
    {"Sequences", "TX Ship 3", "player ship: hulls, shields, guns, thrusters and shots",
     "Cache/Resources/TX Ship 3.Sequence"},
    {"Sequences", "TX Ship 4", "player ship: hulls, shields, guns, thrusters and shots",
     "Cache/Resources/TX Ship 4.Sequence"},
    {"Sequences", "TX Ship 5", "player ship: hulls, shields, guns, thrusters and shots",
     "Cache/Resources/TX Ship 5.Sequence"},
    {"Sequences", "TX Small Shield", "player ship: hulls, shields, guns, thrusters and shots",
     "Cache/Resources/TX Small Shield.Sequence"},
    {"Sequences", "TX Small Shield 2", "player ship: hulls, shields, guns, thrusters and shots",
     "Cache/Resources/TX Small Shield 2.Sequence"},
    {"Sequences", "TX Normal Shield", "player ship: hulls, shields, guns, thrusters and shots",
     "Cache/Resources/TX Normal Shield.Sequence"},
    {"Sequences", "TX Long Shield", "player ship: hulls, shields, guns, thrusters and shots",
     "Cache/Resources/TX Long Shield.Sequence"},
    {"Sequences", "TX Biggest Shield", "player ship: hulls, shields, guns, thrusters and shots",
     "Cache/Resources/TX Biggest Shield.Sequence"},
    {"Sequences", "TX Small Guns", "player ship: hulls, shields, guns, thrusters and shots",
     "Cache/Resources/TX Small Guns.Sequence"},
    {"Sequences", "TX Small Guns Recoil Left", "player ship: hulls, shields, guns, thrusters and shots",
     "Cache/Resources/TX Small Guns Recoil Left.Sequence"},
    {"Sequences", "TX Small Guns Recoil Right", "player ship: hulls, shields, guns, thrusters and shots",
     "Cache/Resources/TX Small Guns Recoil Right.Sequence"},
    {"Sequences", "TX Big Guns", "player ship: hulls, shields, guns, thrusters and shots",
     "Cache/Resources/TX Big Guns.Sequence"},
    {"Sequences", "TX Big Guns Recoil Left", "player ship: hulls, shields, guns, thrusters and shots",
     "Cache/Resources/TX Big Guns Recoil Left.Sequence"},
    {"Sequences", "TX Big Guns Recoil Right", "player ship: hulls, shields, guns, thrusters and shots",
     "Cache/Resources/TX Big Guns Recoil Right.Sequence"},
    {"Sequences", "Player Parts/Thrust Left", "player ship: hulls, shields, guns, thrusters and shots",
     "Cache/Resources/Player Parts/Thrust Left.Sequence"},
    {"Sequences", "Player Parts/Thrust Right", "player ship: hulls, shields, guns, thrusters and shots",
     "Cache/Resources/Player Parts/Thrust Right.Sequence"},
    {"Sequences", "Player Parts/Gun/Player Shot", "player ship: hulls, shields, guns, thrusters and shots",
     "Cache/Resources/Player Parts/Gun/Player Shot.Sequence"},
    {"Sequences", "Player Parts/Big Gun/Big Shot", "player ship: hulls, shields, guns, thrusters and shots",
     "Cache/Resources/Player Parts/Big Gun/Big Shot.Sequence"},
    {"Sequences", "Power Ups/Slow", "power-ups: the capsule of each kind", "Cache/Resources/Power Ups/Slow.Sequence"},
    {"Sequences", "Power Ups/Expand", "power-ups: the capsule of each kind",
     "Cache/Resources/Power Ups/Expand.Sequence"},
    {"Sequences", "Power Ups/Catcher", "power-ups: the capsule of each kind",
     "Cache/Resources/Power Ups/Catcher.Sequence"},
    {"Sequences", "Power Ups/Fire Ball", "power-ups: the capsule of each kind",
     "Cache/Resources/Power Ups/Fire Ball.Sequence"},
    {"Sequences", "Power Ups/Multiply 3", "power-ups: the capsule of each kind",
     "Cache/Resources/Power Ups/Multiply 3.Sequence"},
    {"Sequences", "Power Ups/Multiply 8", "power-ups: the capsule of each kind",
     "Cache/Resources/Power Ups/Multiply 8.Sequence"},
    {"Sequences", "Power Ups/Gun", "power-ups: the capsule of each kind", "Cache/Resources/Power Ups/Gun.Sequence"},
    {"Sequences", "Power Ups/Big Gun", "power-ups: the capsule of each kind",
     "Cache/Resources/Power Ups/Big Gun.Sequence"},
    {"Sequences", "Power Ups/Extra Ball", "power-ups: the capsule of each kind",
     "Cache/Resources/Power Ups/Extra Ball.Sequence"},
    {"Sequences", "Power Ups/Rail Ball", "power-ups: the capsule of each kind",
     "Cache/Resources/Power Ups/Rail Ball.Sequence"},
    {"Sequences", "Power Ups/Normal Ball", "power-ups: the capsule of each kind",
     "Cache/Resources/Power Ups/Normal Ball.Sequence"},
    {"Sequences", "Power Ups/Small Ball", "power-ups: the capsule of each kind",
     "Cache/Resources/Power Ups/Small Ball.Sequence"},
    {"Sequences", "Power Ups/Shrink", "power-ups: the capsule of each kind",
     "Cache/Resources/Power Ups/Shrink.Sequence"},
    {"Sequences", "Power Ups/Fast", "power-ups: the capsule of each kind", "Cache/Resources/Power Ups/Fast.Sequence"},
    {"Sequences", "Power Ups/Bomb", "power-ups: the capsule of each kind", "Cache/Resources/Power Ups/Bomb.Sequence"},
    {"Sequences", "ShipExplode", "power-ups: the ship blown up by the bomb", "Cache/Resources/ShipExplode.Sequence"},
    {"Particle Generators", "!None", "particle properties: entry 0 stands for no generator", "Resources/!None.PGen"},
    {"Particle Generators", "Ball Hit Brick", "play objects: a spark burst by name", "Resources/Ball Hit Brick.PGen"},
    {"Particle Generators", "Ball Hit Brick Small", "play objects: a spark burst by name",
     "Resources/Ball Hit Brick Small.PGen"},
    {"Particle Generators", "Ball Hit Ship", "play objects: a spark burst by name", "Resources/Ball Hit Ship.PGen"},
    {"Particle Generators", "Ball Hit Ship Small", "play objects: a spark burst by name",
     "Resources/Ball Hit Ship Small.PGen"},
    {"Particle Generators", "Ball Hit Wall", "play objects: a spark burst by name", "Resources/Ball Hit Wall.PGen"},
    {"Particle Generators", "Ball Hit Wall Small", "play objects: a spark burst by name",
     "Resources/Ball Hit Wall Small.PGen"},
    {"Particle Generators", "Bomb Explode", "play objects: a spark burst by name", "Resources/Bomb Explode.PGen"},
    {"Particle Generators", "Brick Change Type", "play objects: a spark burst by name",
     "Resources/Brick Change Type.PGen"},
    {"Particle Generators", "Fire Ball", "play objects: a spark burst by name", "Resources/Fire Ball.PGen"},
    {"Particle Generators", "Fire Ball Small", "play objects: a spark burst by name", "Resources/Fire Ball Small.PGen"},
    {"Particle Generators", "Rail Ball", "play objects: a spark burst by name", "Resources/Rail Ball.PGen"},
    {"Particle Generators", "Rail Ball Small", "play objects: a spark burst by name", "Resources/Rail Ball Small.PGen"},
    {"Particle Generators", "Ship Explode", "play objects: a spark burst by name", "Resources/Ship Explode.PGen"},
    {"Particle Generators", "Ship Thruster", "play objects: a spark burst by name", "Resources/Ship Thruster.PGen"},
    {"Brick Info", "!None", "brick properties: entry 0 stands for no brick type", "Resources/!None.Brick"},
    {"Sounds", "Bomb Dropped.wav", "play objects: a sound by name", "Sounds/Bomb Dropped.wav"},
    {"Sounds", "Bomb Explode.wav", "play objects: a sound by name", "Sounds/Bomb Explode.wav"},
    {"Sounds", "Bounce.wav", "play objects: a sound by name", "Sounds/Bounce.wav"},
    {"Sounds", "Brick Change.wav", "play objects: a sound by name", "Sounds/Brick Change.wav"},
    {"Sounds", "Brick Turned Off.wav", "play objects: a sound by name", "Sounds/Brick Turned Off.wav"},
    {"Sounds", "Brick Turned On.wav", "play objects: a sound by name", "Sounds/Brick Turned On.wav"},
    {"Sounds", "Damaged Brick.wav", "play objects: a sound by name", "Sounds/Damaged Brick.wav"},
    {"Sounds", "Electric/Can Catch.wav", "play objects: a sound by name", "Sounds/Electric/Can Catch.wav"},
    {"Sounds", "Electric/Catch.wav", "play objects: a sound by name", "Sounds/Electric/Catch.wav"},
    {"Sounds", "Electric/Hold.wav", "play objects: a sound by name", "Sounds/Electric/Hold.wav"},
    {"Sounds", "Extra Ball.wav", "play objects: a sound by name", "Sounds/Extra Ball.wav"},
    {"Sounds", "Fast.wav", "play objects: a sound by name", "Sounds/Fast.wav"},
    {"Sounds", "Fire Ball.wav", "play objects: a sound by name", "Sounds/Fire Ball.wav"},
    {"Sounds", "Fire Big Gun.wav", "play objects: a sound by name", "Sounds/Fire Big Gun.wav"},
    {"Sounds", "Fire Gun.wav", "play objects: a sound by name", "Sounds/Fire Gun.wav"},
    {"Sounds", "Indestructible Brick.wav", "play objects: a sound by name", "Sounds/Indestructible Brick.wav"},
    {"Sounds", "Multiply 3.wav", "play objects: a sound by name", "Sounds/Multiply 3.wav"},
    {"Sounds", "Multiply 8.wav", "play objects: a sound by name", "Sounds/Multiply 8.wav"},
    {"Sounds", "Normal Ball.wav", "play objects: a sound by name", "Sounds/Normal Ball.wav"},
    {"Sounds", "Power Ups/Big Gun.wav", "play objects: a sound by name", "Sounds/Power Ups/Big Gun.wav"},
    {"Sounds", "Power Ups/Catcher.wav", "play objects: a sound by name", "Sounds/Power Ups/Catcher.wav"},
    {"Sounds", "Power Ups/Gun Deploy.wav", "play objects: a sound by name", "Sounds/Power Ups/Gun Deploy.wav"},
    {"Sounds", "Rail Ball.wav", "play objects: a sound by name", "Sounds/Rail Ball.wav"},
    {"Sounds", "Score.wav", "play objects: a sound by name", "Sounds/Score.wav"},
    {"Sounds", "Ship Explode.wav", "play objects: a sound by name", "Sounds/Ship Explode.wav"},
    {"Sounds", "Slow.wav", "play objects: a sound by name", "Sounds/Slow.wav"},
    {"Sounds", "Small Ball.wav", "play objects: a sound by name", "Sounds/Small Ball.wav"},
    {"Sounds", "Snap On Larger Shiled.wav", "play objects: a sound by name", "Sounds/Snap On Larger Shiled.wav"},
    {"Sounds", "Snap On Smaller Shiled.wav", "play objects: a sound by name", "Sounds/Snap On Smaller Shiled.wav"},
    {"Sounds", "Thrust.wav", "play objects: a sound by name", "Sounds/Thrust.wav"},
    {"Sound List", "!None.wav", "sound properties: entry 0 stands for no sound", "Sounds/!None.wav"},
    {"Sound List", "Pop Brick.wav", "brick types: the default destruction sound", "Sounds/Pop Brick.wav"},
    {"Music", "Rockfast.ogg", "game object: target of the rock theme's aliases", "Music/Rockfast.ogg"},
    {"Music", "Infinity Fast.ogg", "game object: target of the infinity theme's aliases", "Music/Infinity Fast.ogg"},
    {"Music", "SpaceRumble fast.ogg", "game object: target of the space theme's aliases", "Music/SpaceRumble fast.ogg"},
    {"Music", "Water Fast.ogg", "game object: target of the water theme's aliases", "Music/Water Fast.ogg"},
    {"Module Info", "TheGame", "game load step: the game's own module", "Resources/TheGame.modinfo"},
    {"Frame Overlay Options", "Completed Game", "game object: the texts over the completed game",
     "Resources/Completed Game.FOO"},
    {"Sounds", "Ball In Play.wav", "playfield: a ball put in play", "Sounds/Ball In Play.wav"},
    {"Sounds", "Completed Game.wav", "playfield: a set's last round cleared", "Sounds/Completed Game.wav"},
    {"Sounds", "Default Spark.wav", "playfield: sparks without a sound of their own", "Sounds/Default Spark.wav"},
    {"Sounds", "Start Round.wav", "playfield: a round begins", "Sounds/Start Round.wav"},
    {"Sequences", "MouseCursor", "game load step: the mouse pointer", "Cache/Resources/MouseCursor.Sequence"},
    {"Sequences", "Menu Ball", "main menu: the balls of the toy", "Cache/Resources/Menu Ball.Sequence"},
    {"Frames", "Score Board Frame", "game object: the score board beside the playfield",
     "Cache/Resources/Score Board Frame.Frame"},
    {"Frames", "Main Menu Vollux", "game object: the main menu picture", "Cache/Resources/Main Menu Vollux.Frame"},
    {"Sounds", "Timeout.wav", "game object: the pause menu opened", "Sounds/Timeout.wav"},
    {"Sounds", "Brick Placed.wav", "brick layer: a brick set down", "Sounds/Brick Placed.wav"},
    {"Sounds", "Game Over.wav", "playfield: the last ball lost", "Sounds/Game Over.wav"},
    {"Sounds", "Level Ending Tune.wav", "playfield: a round cleared", "Sounds/Level Ending Tune.wav"},
    {"Sounds", "Lost Ball.wav", "playfield: a ball lost with balls to spare", "Sounds/Lost Ball.wav"},
    {"Frames", "Mute", "sound options: the mute buttons' picture", "Cache/Resources/Mute.Frame"},
    {"Frames", "Advertisement 1", "advertisement panel: the score board's pictures",
     "Cache/Resources/Advertisement 1.Frame"},
    {"Frames", "Advertisement 2", "advertisement panel: the score board's pictures",
     "Cache/Resources/Advertisement 2.Frame"},
    {"Frames", "Advertisement 3", "advertisement panel: the score board's pictures",
     "Cache/Resources/Advertisement 3.Frame"},
    {"Files", "Credits.txt", "credits dialog: the scrolling credits", "Credits.txt"},
    {"Demo Clips", "1 Intro.Demo", "commercials: the clips they play, by file name", "Resources/1 Intro.Demo"},
    {"Demo Clips", "2 Rally.Demo", "commercials: the clips they play, by file name", "Resources/2 Rally.Demo"},
    {"Commercial", "1 Intro", "Show Demo: the first demo of a run without finished games",
     "Resources/1 Intro.Commercial"},
    {"Commercial", "2 Rally", "Show Demo: a commercial picked at random", "Resources/2 Rally.Commercial"},
    {"Sequences", "Checkpoints/1-1", "round sets: a checkpoint's start picture in the new game dialog",
     "Cache/Resources/Checkpoints/1-1.Sequence"},
    {"Sequences", "Checkpoints/1-3", "round sets: a checkpoint's start picture in the new game dialog",
     "Cache/Resources/Checkpoints/1-3.Sequence"},
    {"Sequences", "Checkpoints/2-1", "round sets: a checkpoint's start picture in the new game dialog",
     "Cache/Resources/Checkpoints/2-1.Sequence"},
    {"Sequences", "Checkpoints/2-2", "round sets: a checkpoint's start picture in the new game dialog",
     "Cache/Resources/Checkpoints/2-2.Sequence"},
    {"Sequences", "Checkpoints/2-4", "round sets: a checkpoint's start picture in the new game dialog",
     "Cache/Resources/Checkpoints/2-4.Sequence"},
    {"Sequences", "Interface/Menu Button/Arm Normal", "main menu: a command button's arm",
     "Cache/Resources/Interface/Menu Button/Arm Normal.Sequence"},
    {"Sequences", "Interface/Menu Button/Arm Hover", "main menu: a command button's arm under the pointer",
     "Cache/Resources/Interface/Menu Button/Arm Hover.Sequence"},
    {"Sequences", "Interface/Menu Button/Panel Flip", "main menu: a command button's panel flipping in",
     "Cache/Resources/Interface/Menu Button/Panel Flip.Sequence"},
    {"Sequences", "Interface/Menu Button/Panel Pressed", "main menu: a command button's panel held down",
     "Cache/Resources/Interface/Menu Button/Panel Pressed.Sequence"},
    {"Sequences", "Interface/Menu Button/Panel Normal", "main menu: a command button's panel",
     "Cache/Resources/Interface/Menu Button/Panel Normal.Sequence"},
    {"Sequences", "Interface/Menu Button/Panel Hover", "main menu: a command button's panel under the pointer",
     "Cache/Resources/Interface/Menu Button/Panel Hover.Sequence"},
    {"Sounds", "UI/Button Hover.wav", "main menu: the pointer or the focus comes onto a command button",
     "Sounds/UI/Button Hover.wav"},
    {"Sounds", "UI/Menu Ball Bounce.wav", "main menu: a menu ball bouncing off a wall",
     "Sounds/UI/Menu Ball Bounce.wav"},
    {"Program Folder", "readme.htm", "options menu: the help page \"&Help\" opens", "../readme.htm"},
    {"Sequences", "Interface/WebSpinner", "web wait dialog: the spinner while a transfer runs",
     "Cache/Resources/Interface/WebSpinner.Sequence"},
};

// The quality of lossy pictures (the stand-alone frame's default).
constexpr int kLossyQuality = 65;

// Ties a Frames manifest entry to the function that draws its picture and to whether FrameFileOf
// encodes it lossless or at kLossyQuality.
struct FramePicture {
    // Compared with ManifestEntry::entry by exact strcmp, case and spaces included.
    const char* entry;
    // Draws into a freshly made CFrame that MakeFrameFile then encodes.
    void (*draw)(CFrame&);
    bool lossless;
};

// The only Frames entries that have pictures. Any other Frames entry in kManifest that no earlier
// builder in BuildContent claims gets empty bytes from MakeFrameFile, and so a "cannot encode"
// error.
constexpr FramePicture kFrames[] = {
    {"!None", DrawNoneFrame, true},
    {"CompanyLogo", DrawCompanyLogo, true},
    {"Splash", DrawSplash, false},
    {"Score Board Frame", DrawScoreBoardFrame, false},
    {"Main Menu Vollux", DrawMainMenuPicture, false},
};

// Appends four little-endian bytes, the byte order of every BMP header field.
void Append32(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t bytes[4];
    le::Put32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

// Appends two little-endian bytes; the BMP header passes it only 1 and 8.
void Append16(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t bytes[2];
    le::Put16(bytes, value);
    out.insert(out.end(), bytes, bytes + 2);
}

}  // namespace

// A view over the static table in declaration order, valid for the whole run.
std::span<const ManifestEntry> GetManifest() { return kManifest; }

std::vector<uint8_t> MakeGamePaletteBmp() {
    // A 16 x 16 picture showing each entry once, bottom row first as BMP stores it.
    constexpr uint32_t kSide = 16;
    // A 14-byte file header followed by a 40-byte info header.
    constexpr uint32_t kHeaders = 14 + 40;
    // 256 colour table entries of four bytes each.
    constexpr uint32_t kTable = 4 * 256;
    // One byte per pixel. A 16-byte row is already a multiple of four, so BMP needs no row
    // padding.
    constexpr uint32_t kPixels = kSide * kSide;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // File size: 54 + 1024 + 256 = 1334 bytes.
    Append32(out, kHeaders + kTable + kPixels);
    // Two reserved 16-bit fields, both zero.
    Append32(out, 0);
    // The pixels start after the headers and the colour table, at 54 + 1024 = 1078.
    Append32(out, kHeaders + kTable);
    // Info header size, then width and height. A positive height means rows are stored bottom up.
    Append32(out, 40);
    Append32(out, kSide);
    Append32(out, kSide);
    // One plane at 8 bits per pixel, so each pixel is a colour table index.
    Append16(out, 1);
    Append16(out, 8);
    Append32(out, 0);  // no compression
    // Size of the pixel data, 256 bytes.
    Append32(out, kPixels);
    Append32(out, 2835);  // 72 dots per inch
    Append32(out, 2835);
    // Colours used and colours important: all 256.
    Append32(out, 256);
    Append32(out, 256);
    // Colour table in entry order, so table index i holds game palette entry i.
    for (int i = 0; i < 256; ++i) {
        uint8_t red = 0;
        uint8_t green = 0;
        // Zeroed first, so an entry that GamePaletteColor leaves unset comes out black.
        uint8_t blue = 0;
        GamePaletteColor(i, &red, &green, &blue);
        // BMP stores blue, green, red and a reserved zero byte, in that order.
        out.insert(out.end(), {blue, green, red, 0});
    }
    // row counts down from 15 to 0. The first stored row, which BMP shows at the bottom, holds
    // indices 240 to 255, and the top row shows 0 to 15, so the picture reads 0 to 255 left to
    // right, top to bottom.
    for (uint32_t row = kSide; row-- > 0;) {
        for (uint32_t x = 0; x < kSide; ++x) {
            out.push_back(static_cast<uint8_t>(row * kSide + x));
        }
    }
    return out;
}

// Searches kFrames by exact name. The first match draws into a new CFrame and encodes it, so a
// later duplicate name would never be used. An unknown name gives empty bytes, which BuildContent
// reports as a failure.
std::vector<uint8_t> MakeFrameFile(const char* entry) {
    for (const FramePicture& picture : kFrames) {
        if (std::strcmp(picture.entry, entry) != 0) {
            continue;
        }
        CFrame frame;
        picture.draw(frame);
        return FrameFileOf(frame, kLossyQuality, picture.lossless);
    }
    return {};
}

// Leaves a file that already holds exactly these bytes untouched and returns true with written
// false. Otherwise writes beside it and renames. Returns false when the write or the rename fails,
// and written is true only after a successful rename.
bool WriteIfChanged(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, bool* written) {
    *written = false;
    {
        // A missing or unreadable file simply falls through to writing. The inner scope closes the
        // stream before the file can be replaced.
        std::ifstream in(path, std::ios::binary);
        if (in) {
            // Reads the whole old file as bytes so that it can be compared with the new contents.
            const std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == bytes) {
                return true;
            }
        }
    }
    std::error_code error;
    // Any error is ignored here; if the folder cannot be made, opening the new file below fails
    // and the function returns false.
    std::filesystem::create_directories(path.parent_path(), error);
    // Written beside and renamed, so a reader never sees half a file.
    std::filesystem::path temporary = path;
    // ".new" is appended to the whole file name, e.g. "Splash.Frame" is written first as
    // "Splash.Frame.new".
    temporary += ".new";
    {
        // The scope closes the stream before the rename. A failed open or write returns false and
        // leaves the target as it was.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            return false;
        }
    }
    // std::filesystem::rename replaces an existing target file, so the old contents stay readable
    // until the new ones take their place.
    std::filesystem::rename(temporary, path, error);
    *written = !error;
    return !error;
}

// Walks kManifest in order and hands each entry to the first builder that claims it. The order of
// the tests matters: an entry claimed by an earlier test never reaches a later one or the generic
// cases at the end. Failures are added to report.errors and the walk goes on, so one bad entry
// does not stop the rest.
BuildReport BuildContent(const std::filesystem::path& programFolder) {
    BuildReport report;
    // Each entry.file is relative to programFolder/Data, so "../readme.htm" lands in programFolder
    // itself.
    const std::filesystem::path data = programFolder / "Data";
    for (const ManifestEntry& entry : kManifest) {
        // Every "Sounds" entry is made here from its entry name before any other test, so none of
        // the Is...Entry builders ever sees one. The bool results of this and the other builders
        // are discarded; only what they add to report counts.
        if (std::strcmp(entry.list, "Sounds") == 0) {
            (void)Store(data / entry.file, MakeEffectSound(entry.entry), &report);
            continue;
        }
        if (IsShellEntry(entry)) {
            (void)BuildShellEntry(data, entry, &report);
            continue;
        }
        if (IsMenuEntry(entry)) {
            (void)BuildMenuEntry(data, entry, &report);
            continue;
        }
        if (IsControlsEntry(entry)) {
            (void)BuildControlsEntry(data, entry, &report);
            continue;
        }
        if (IsInterfaceEntry(entry)) {
            (void)BuildInterfaceEntry(data, entry, &report);
            continue;
        }
        if (std::strcmp(entry.list, "Background Definition") == 0) {
            continue;  // written with the rounds, after the tracks the themes name
        }
        if (IsGameplayEntry(entry)) {
            (void)BuildGameplayEntry(data, entry, &report);
            continue;
        }
        if (IsCheckPointEntry(entry)) {
            (void)BuildCheckPointEntry(data, entry, &report);
            continue;
        }
        if (IsGameEntry(entry)) {
            (void)BuildGameEntry(data, entry, &report);
            continue;
        }
        if (std::strcmp(entry.list, "Fonts") == 0) {
            (void)BuildFont(data, entry.entry, &report);
            continue;
        }
        // Sequences and Frame Overlay Options share this branch. The first letter picks the maker,
        // 'S' for Sequences and 'F' for overlays, which works because only these two lists reach
        // here. The overlay maker also gets the data folder.
        if (std::strcmp(entry.list, "Sequences") == 0 || std::strcmp(entry.list, "Frame Overlay Options") == 0) {
            const std::vector<uint8_t> bytes =
                entry.list[0] == 'S' ? MakeSequenceFile(entry.entry) : MakeOverlayOptions(data, entry.entry);
            bool written = false;
            // Empty bytes and a failed write both give the same "cannot build" error.
            if (bytes.empty() || !WriteIfChanged(data / entry.file, bytes, &written)) {
                report.errors.push_back(std::string("cannot build ") + entry.entry);
                continue;
            }
            // Increments written or unchanged, depending on whether WriteIfChanged replaced the
            // file.
            ++(written ? report.written : report.unchanged);
            continue;
        }
        // Whatever is left is Frames, Force Feedback, Sound List, Music or any other list, and any
        // other list gets the palette BMP, as Palettes/GamePalette.bmp does.
        const bool isFrame = std::strcmp(entry.list, "Frames") == 0;
        const bool isForce = std::strcmp(entry.list, "Force Feedback") == 0;
        const bool isSound = std::strcmp(entry.list, "Sound List") == 0 || std::strcmp(entry.list, "Music") == 0;
        // Sound List and Music entries are made from their file path, not from their entry name.
        const std::vector<uint8_t> bytes = isSound   ? MakeSoundFile(entry.file)
                                           : isFrame ? MakeFrameFile(entry.entry)
                                           : isForce ? MakeForceFeedbackProject()
                                                     : MakeGamePaletteBmp();
        // Empty bytes are reported as "cannot encode" under the entry name, e.g. a Frames entry
        // that has no picture in kFrames.
        if (bytes.empty()) {
            report.errors.push_back(std::string("cannot encode ") + entry.entry);
            continue;
        }
        bool written = false;
        // A failed write is reported under the file path rather than the entry name.
        if (!WriteIfChanged(data / entry.file, bytes, &written)) {
            report.errors.push_back(std::string("cannot write ") + entry.file);
            continue;
        }
        ++(written ? report.written : report.unchanged);
    }
    (void)BuildGameplayExtras(data, &report);
    // Runs after the manifest walk and after the gameplay extras, so the rounds' content is
    // written once every manifest file already exists; like the builders above, it reports only
    // through report.
    BuildRoundsContent(data, &report);
    return report;
}

}  // namespace content
