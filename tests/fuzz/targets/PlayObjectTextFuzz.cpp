// The text forms of the play objects' data that need no list to read: particle generators (the
// cone read in degrees) and floating bricks (the power-up kind names), read and written back.
#include <string>
#include <vector>

#include "game/FloatingBrick.h"
#include "game/ParticleGeneratorInfo.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

template <class T>
void ReadAndRoundTrip(const uint8_t* data, size_t size) {
    auto stream = fuzz::ObjectStreamOver(data, size);
    T object;
    object.ResetProperties();
    if (object.ReadText(*stream)) {
        fuzz::RoundTripObject(object);
    }
}

void FuzzPlayObjectText(const uint8_t* data, size_t size) {
    ReadAndRoundTrip<CParticleGeneratorInfo>(data, size);
    ReadAndRoundTrip<CFloatingBrick>(data, size);
}

std::vector<std::string> PlayObjectTextSeeds() {
    std::vector<std::string> seeds;
    CParticleGeneratorInfo generator;
    generator.ResetProperties();
    seeds.push_back(WriteObjectText(generator));
    generator.particles = 6;
    generator.coneAngle = 0.0f;
    generator.velocity = 0.0f;
    seeds.push_back(WriteObjectText(generator));
    CFloatingBrick floating;
    floating.ResetProperties();
    floating.positionX = -100.0f;
    floating.positionY = 1000.0f;
    floating.forcePowerUp = 15;
    floating.range2 = 40.0f;
    floating.direction = 90.0f;
    seeds.push_back(WriteObjectText(floating));
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("play-object-text", FuzzPlayObjectText, PlayObjectTextSeeds);
