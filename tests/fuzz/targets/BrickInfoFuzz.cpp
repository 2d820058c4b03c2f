// A brick type (".Brick") loaded by the brick list as a round start loads it: its sequences,
// sounds, break particles and collision outline, then a layout naming it built into a round
// (inactive and active) and the type written back.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/BrickInfo.h"
#include "game/BrickLayout.h"
#include "game/Playfield.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// A layout of three bricks of the type "Fuzz", one of them floating.
constexpr char kLayout[] =
    "CBrickLayout\n{\nBrick Palette=Array\n{\nItem Count=2\nBrick Type=!None\nBrick Type=Fuzz\n}\n"
    "Layout=CFrame(3,2,8)\n{\n010001\n000100\n}\nFloating Bricks=Array\n{\nArray Count=1\n"
    "Array Item=CFloatingBrick\n{\nPosition X=40\nPosition Y=60\nPalette Index=1\n}\n}\n}\n";

void FuzzBrickInfo(const uint8_t* data, size_t size) {
    const std::filesystem::path folder = fuzz::FillLayoutLists();
    std::ofstream(folder / "Resources/Fuzz.Brick", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The list is filled afresh: a fatal report thrown out of a load leaves its entry half loaded.
    CBrickInfoList& list = GetBrickInfoList();
    (void)list.Init("Brick Info", "Resources", 0);
    const int index = list.Find("Fuzz", -1);
    if (index < 0) {
        return;
    }
    CBrickInfo* info = list.GetItem(index);
    if (info == nullptr) {
        return;
    }
    CPlayfield field;
    struct Registration {
        explicit Registration(CPlayfield* field) { SetPlayfield(field); }
        ~Registration() { SetPlayfield(nullptr); }
    } registration(&field);
    {
        auto stream = fuzz::ObjectStreamOver(reinterpret_cast<const uint8_t*>(kLayout), sizeof(kLayout) - 1);
        CBrickLayout layout;
        layout.ResetProperties();
        if (layout.ReadText(*stream)) {
            layout.BuildRound(true);
            layout.BuildRound(false);
        }
        field.DeleteAllSprites();
    }
    fuzz::RoundTripObject(*info);
}

std::vector<std::string> BrickInfoSeeds() {
    fuzz::FillLayoutLists();
    std::vector<std::string> seeds;
    CBrickInfo info;
    info.ResetProperties();
    seeds.push_back(WriteObjectText(info));
    info.brickType = 3;
    info.scoreValue = 50;
    info.collisionPolygon = GetDefaultBrickPolygon();
    seeds.push_back(WriteObjectText(info));
    info.brickType = 1;
    info.destroyedSeq = 0;
    seeds.push_back(WriteObjectText(info));
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("brick-info", FuzzBrickInfo, BrickInfoSeeds);
