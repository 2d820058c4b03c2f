// A layout file read as the round start reads it, built into a round (inactive and active) and
// written back: the grid, palette, row offsets, weights and floating bricks from hostile text.
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "game/BackgroundDefinition.h"
#include "game/BrickInfo.h"
#include "game/BrickLayout.h"
#include "game/FloatingBrick.h"
#include "game/Playfield.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

void FuzzBrickLayout(const uint8_t* data, size_t size) {
    fuzz::FillLayoutLists();
    CPlayfield field;
    // A fatal report leaves by an exception: the registration goes with the playfield either way.
    struct Registration {
        explicit Registration(CPlayfield* field) { SetPlayfield(field); }
        ~Registration() { SetPlayfield(nullptr); }
    } registration(&field);
    {
        auto stream = fuzz::ObjectStreamOver(data, size);
        CBrickLayout layout;
        layout.ResetProperties();
        if (layout.ReadText(*stream)) {
            layout.BuildRound(true);
            layout.BuildRound(false);
            (void)layout.PickPowerUp(layout.SumWeights() / 2);
            fuzz::RoundTripObject(layout);
        }
        field.DeleteAllSprites();
    }
}

std::vector<std::string> BrickLayoutSeeds() {
    fuzz::FillLayoutLists();
    std::vector<std::string> seeds;
    CBrickLayout layout;
    layout.ResetProperties();
    seeds.push_back(WriteObjectText(layout));
    layout.useDefaultPowerUpWeights = 0;
    layout.GetGrid().PixelAddress(3, 2)[0] = 1;
    layout.author = "Seed";
    seeds.push_back(WriteObjectText(layout));
    seeds.push_back(
        "CBrickLayout\n{\nRows Offsets=Array\n{\nItem Count=2\nX Offset=-16\nX Offset=16\n}\n"
        "Layout=CFrame(3,2,8)\n{\n000102\nff0000\n}\nFloating Bricks=Array\n{\nArray Count=1\n"
        "Array Item=CFloatingBrick\n{\nPosition X=-100\nPosition Y=1000\nPalette Index=7\n}\n}\n}\n");
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("brick-layout", FuzzBrickLayout, BrickLayoutSeeds);
