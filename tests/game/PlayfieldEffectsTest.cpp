// Effects of the playfield: the spark throttle and the dealing of spark types, effect sprites, and
// every playfield command of the demo stream from hand-built bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/app/ScreenSize.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/graphics/Palette.h"
#include "game/DemoRecorder.h"
#include "game/DemoStream.h"
#include "game/StreamBlockReader.h"
#include "tests/game/PlayTestSupport.h"
#include "tools/demo-stream/DemoStreamEncoder.h"

namespace {

using demostream::Encoder;

// The expected counts fit a linear cut between a busyness of 500 and 1000. For example, 20 at 750
// keeps (1000 - 750) / 500 of 20, which is 10. 400 at 800 keeps 400 * 200 / 500, which is 160, and
// 400 at 995 keeps 400 * 5 / 500, which is 4. At 1000 and beyond, nothing is kept.
TEST(SparkThrottleTest, FewerSparksTheBusierTheScreenAndNeverBelowNone) {
    EXPECT_EQ(ThrottleSparks(20, 0), 20);
    EXPECT_EQ(ThrottleSparks(20, 500), 20);
    EXPECT_EQ(ThrottleSparks(20, 750), 10);
    EXPECT_EQ(ThrottleSparks(20, 1000), 0);
    EXPECT_EQ(ThrottleSparks(20, 1500), 0);
    // A burst never takes the count past the ceiling.
    EXPECT_EQ(ThrottleSparks(400, 800), 160);
    EXPECT_EQ(ThrottleSparks(400, 995), 4);
}

// A fixture that adds a 16-bit screen-sized frame on top of PlayTest. The demo recorder draws into
// this frame, and PlayCommand records in exhausted whether a command's bytes ran out.
class PlayfieldEffectsTest : public playtest::PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        // Without a screen the frames load at 8 bits; the 16-bit target shows them through the palette
        // arrays (a grey ramp here), which a game sets from its palette.
        CPalette grey;
        grey.SetKind(kPaletteRgb);
        for (int i = 0; i < 256; ++i) {
            grey.SetEntry(i, i, i, i);
        }
        BuildPaletteColorArrays16(grey);
        Blank();
        // The stream's drawing commands draw into this frame, so the pixel counts below see what
        // they drew.
        GetDemoRecorder().SetTargetFrame(&target);
    }
    void TearDown() override {
        // The target is detached before the fixture's frame is destroyed, so the recorder is not
        // left pointing at a dead frame.
        GetDemoRecorder().SetTargetFrame(nullptr);
        // The palette arrays are zero until a game sets its palette.
        std::memset(GamePalette555, 0, sizeof GamePalette555);
        std::memset(GamePalette565, 0, sizeof GamePalette565);
        PlayTest::TearDown();
    }

    // Plays one command of the registered name from the bytes (a table of that command alone).
    void PlayCommand(const char* name, const Encoder& encoder) {
        CDemoStream stream;
        for (CStreamBlockReader* reader : CStreamBlockReader::Registry()) {
            if (std::string(reader->GetName()) == name) {
                stream.AppendCommand(reader);
            }
        }
        ASSERT_EQ(stream.GetCommandCount(), 1u) << name;
        stream.AppendBytes(encoder.bytes.data(), static_cast<uint32_t>(encoder.bytes.size()));
        stream.ReadCommand();
        // The tests check this to tell a command that read all its fields from one that reached
        // the end of the bytes.
        exhausted = stream.IsExhausted();
    }

    void Blank() {
        target.Create(kScreenWidth, kScreenHeight, 16);
        // Rows may run either way in memory: the block ends after the higher of the first and last row
        // (the offsets count pixels).
        const int32_t* rows = target.GetRowOffsets();
        // With a pitch of 640 and rows running downward, rows[479] is 306560, so the clear covers
        // (306560 + 640) * 2 = 614400 bytes. Rows running upward put the highest offset at rows[0]
        // instead.
        std::memset(target.GetPixels(), 0, (static_cast<size_t>(std::max(rows[0], rows[479])) + 640) * 2);
    }

    // Counts every pixel of the 640 x 480 target whose 16-bit value is not zero, so it can measure
    // how much a command drew.
    int NonBlackPixels() {
        int n = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                n += target.GetPixelValue(x, y) != 0 ? 1 : 0;
            }
        }
        return n;
    }

    // The cached name of an entry, first use: the list's count, the index bits and the name.
    static Encoder& Cached(Encoder& e, CResourceList& list, const char* name) {
        // The count and index are taken from the live list, so the bytes match whatever the list
        // holds when the test runs.
        const int count = list.GetCount();
        const int index = list.Find(name, -1);
        e.Int32(count);
        uint32_t bits = 0;
        // The index takes the fewest bits that can address count entries. A count of 5 gives 3
        // bits (8 >= 5), and a count of 1 or 0 gives 0 bits.
        while ((1u << bits) < static_cast<uint32_t>(count)) {
            ++bits;
        }
        return e.Bits(static_cast<uint32_t>(index), bits).Name(name);
    }

    CFrame target;
    bool exhausted = false;
};

TEST_F(PlayfieldEffectsTest, TypesAreDealtByWeightWithoutChance) {
    CParticleGeneratorInfo generator;
    CParticleType types[2];
    types[0].particleType = GetSequenceList().Find("Sparks/Spark", -1);
    types[0].weight = 1;
    types[1].particleType = GetSequenceList().Find("Sparks/Ember", -1);
    types[1].weight = 3;
    generator.particleTypes = types;
    generator.particleTypeCount = 2;
    // With weights 1 and 3 over 8 particles, the first type gets 8 * 1 / 4 = 2 and the second gets
    // 6. The count of 2 below checks this exact split.
    generator.particles = 8;
    EXPECT_EQ(field->SpawnSparkBurst(CVector2D(200, 200), CPlayfield::kBoxMode, 4, 4, 0, &generator, nullptr,
                                     &field->foregroundEffects),
              8);
    int first = 0;
    for (CSprite* s = field->foregroundEffects.GetHead(); s != nullptr; s = s->GetNext()) {
        first += s->sequence == GetSequenceList().GetSequence(types[0].particleType) ? 1 : 0;
    }
    EXPECT_EQ(first, 2);
    EXPECT_EQ(field->foregroundEffects.GetCount(), 8);
    // The global effect-sprite count follows the list, so all 8 are counted there too.
    EXPECT_EQ(GetEffectSpriteCount(), 8);
    // Non-finite centres spawn nothing; neither does a generator that did not load.
    EXPECT_EQ(field->SpawnSparkBurst(CVector2D(std::numeric_limits<float>::quiet_NaN(), 0), CPlayfield::kDiscMode, 4, 0,
                                     0, &generator, nullptr, nullptr),
              0);
    EXPECT_EQ(field->SpawnSparkBurst(CVector2D(1, 1), CPlayfield::kDiscMode, 4, 0, 0, nullptr, nullptr, nullptr), 0);
    // The generator is detached from the stack array before both leave scope.
    generator.particleTypes = nullptr;
    generator.particleTypeCount = 0;
    field->foregroundEffects.DeleteAll();
    // Deleting the sprites brings the global count back to zero.
    EXPECT_EQ(GetEffectSpriteCount(), 0);
}

TEST_F(PlayfieldEffectsTest, EffectSpritePlaysOnceAtItsRateAndVanishes) {
    CSequence* sequence = GetSequenceList().GetSequenceByName("Sparks/Spark");
    ASSERT_NE(sequence, nullptr);
    CSprite* effect = SpawnAnimatedEffectSprite(sequence, CVector2D(10.4f, 20.6f), nullptr, nullptr, 1.0f);
    ASSERT_NE(effect, nullptr);
    // The drawn position rounds to the nearest pixel: 10.4 gives 10 and 20.6 gives 21.
    EXPECT_EQ(effect->drawnX, 10);
    EXPECT_EQ(effect->drawnY, 21);
    EXPECT_EQ(field->foregroundEffects.GetCount(), 1);
    // At rate 1 the sprite removes itself after its last frame, and 600 updates bound the wait.
    for (int i = 0; i < 600 && field->foregroundEffects.GetCount() > 0; ++i) {
        field->foregroundEffects.UpdateAll();
    }
    EXPECT_EQ(field->foregroundEffects.GetCount(), 0);
    // Rate 0 shows frame 0 until the list is emptied.
    (void)SpawnAnimatedEffectSprite(sequence, CVector2D(1, 1), &field->backgroundSprites, nullptr, 0.0f);
    for (int i = 0; i < 100; ++i) {
        field->backgroundSprites.UpdateAll();
    }
    EXPECT_EQ(field->backgroundSprites.GetCount(), 1);
}

TEST_F(PlayfieldEffectsTest, StreamSpawnsAnEffectWithItsVelocityAndRate) {
    Encoder e;
    // In these bytes, the 2-bit value 3 is the one the test expects to land in powerUps. The first
    // flag bit is followed by the two velocity floats, and the second flag bit by the rate float.
    Cached(e, GetSequenceList(), "Sparks/Spark")
        .Bits(3, 2)
        .Bits(1, 1)
        .Bits(1, 1)
        .Point(50, 60)
        .Float(1.5f)
        .Float(-2.0f);
    e.Float(2.0f);
    PlayCommand("CPlayfield::SpawnAnimatedEffectSpriteFromStream", e);
    EXPECT_FALSE(exhausted);
    ASSERT_EQ(field->powerUps.GetCount(), 1);
    const CSprite* effect = field->powerUps.GetHead();
    EXPECT_FLOAT_EQ(effect->position.x, 50.0f);
    EXPECT_FLOAT_EQ(effect->position.y, 60.0f);
    EXPECT_FLOAT_EQ(effect->velocity.x, 1.5f);
    EXPECT_FLOAT_EQ(effect->velocity.y, -2.0f);
    // A rate that is not a number spawns nothing.
    Encoder bad;
    // This record's first flag bit is 0, so no velocity floats follow the point before the rate.
    Cached(bad, GetSequenceList(), "Sparks/Spark").Bits(2, 2).Bits(0, 1).Bits(1, 1).Point(5, 5);
    bad.Float(std::numeric_limits<float>::quiet_NaN());
    PlayCommand("CPlayfield::SpawnAnimatedEffectSpriteFromStream", bad);
    // A NaN rate leaves the target list empty.
    EXPECT_EQ(field->foregroundEffects.GetCount(), 0);
}

TEST_F(PlayfieldEffectsTest, StreamSparksInBoxAndDiscForm) {
    CParticleGeneratorInfo* generator = FindParticleGenerator("Ball Hit Wall");
    ASSERT_NE(generator, nullptr);
    Encoder box;
    // The generator is cached first, then the brick info, each with its own list count and index
    // bits.
    Cached(box, GetParticleGeneratorList(), "Ball Hit Wall").Bits(1, 2);
    Cached(box, GetBrickInfoList(), "!None").Bits(16, 5).Bits(9, 4).Byte(128).Point(200, 300);
    PlayCommand("CPlayfield::SpawnSparksFromStream", box);
    EXPECT_FALSE(exhausted);
    // The box form puts its sparks in thrusterParticles. The screen is not busy here, so the
    // throttle keeps the generator's full particle count.
    EXPECT_EQ(field->thrusterParticles.GetCount(), static_cast<int>(generator->particles));
    Encoder disc;
    // The 5-bit value 7 is the disc radius, which the distance check below confirms for every
    // spark.
    Cached(disc, GetParticleGeneratorList(), "Ball Hit Wall").Bits(1, 1).Bits(7, 5).Point(100, 100);
    PlayCommand("CPlayfield::SpawnSparksFromStreamSmallFormat", disc);
    EXPECT_EQ(field->foregroundEffects.GetCount(), static_cast<int>(generator->particles));
    for (CSprite* s = field->foregroundEffects.GetHead(); s != nullptr; s = s->GetNext()) {
        EXPECT_LE(std::hypot(s->position.x - 100.0f, s->position.y - 100.0f), 7.0f);
    }
}

TEST_F(PlayfieldEffectsTest, StreamDrawsBoltsAndListsOnTheTarget) {
    Encoder bolt;
    // The bolt runs from (100, 100) to (300, 200), and more than 200 lit pixels show it was drawn.
    bolt.Bits(0xFFFF, 16).Bits(4, 3).Point(100, 100).Point(300, 200);
    PlayCommand("DrawElecticityFromStream", bolt);
    EXPECT_FALSE(exhausted);
    EXPECT_GT(NonBlackPixels(), 200);

    Blank();
    AddBrick("Normal", 320, 240);
    // One update is run so the brick is ready to draw before the list commands are played.
    field->bricks.UpdateAll();
    const int before = NonBlackPixels();
    // List 9 draws nothing that adds pixels, while list 5 draws the bricks.
    PlayCommand("CPlayfield::DrawSpriteListFromStream", Encoder().Bits(9, 4));
    EXPECT_EQ(NonBlackPixels(), before);
    PlayCommand("CPlayfield::DrawSpriteListFromStream", Encoder().Bits(5, 4));
    const int drawn = NonBlackPixels();
    EXPECT_GT(drawn, before);
    Blank();
    const int blank = NonBlackPixels();
    field->bricks.DrawAll(&target);
    // Drawing the bricks directly on a blank target lights as many pixels as list 5 added, which
    // ties that list number to the bricks.
    EXPECT_EQ(NonBlackPixels() - blank, drawn - before);
    PlayCommand("CPlayfield::AdjustClippingRectFromStream", Encoder().Bits(1, 1));
    EXPECT_FALSE(exhausted);
    PlayCommand("CPlayfield::DrawMidLayerFromStream", Encoder());
    EXPECT_FALSE(exhausted);
}

TEST_F(PlayfieldEffectsTest, CommandsCutInARawFieldEndTheClipAndDoNothing) {
    Encoder cutVelocity;
    // The first flag bit calls for two velocity floats, but only four bytes follow, so the read
    // runs out mid-field.
    Cached(cutVelocity, GetSequenceList(), "Sparks/Spark").Bits(2, 2).Bits(1, 1).Bits(0, 1).Point(5, 5).Int32(0);
    PlayCommand("CPlayfield::SpawnAnimatedEffectSpriteFromStream", cutVelocity);
    EXPECT_TRUE(exhausted);
    Encoder cut;
    Cached(cut, GetParticleGeneratorList(), "Ball Hit Wall").Bits(0, 1);
    PlayCommand("CPlayfield::SpawnSparksFromStreamSmallFormat", cut);
    EXPECT_TRUE(exhausted);
    // Neither cut command leaves a sprite behind.
    EXPECT_EQ(field->foregroundEffects.GetCount(), 0);
}

}  // namespace
