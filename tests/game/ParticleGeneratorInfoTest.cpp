// Particle types and generators, and brick types: defaults, the degree text of the cone, the
// dealing of a burst's particles by weight, the never-written unnamed value, and the list's refusal
// to save objects it does not hold.
#include <string>

#include "engine/core/ValueNameList.h"
#include "engine/object/ObjectFile.h"
#include "game/BrickInfo.h"
#include "game/ParticleGeneratorInfo.h"
#include "tests/game/PlayTestSupport.h"

namespace {

using playtest::PlayTest;

// Loads test-written generator and brick files into the shared play world. Each test owns the
// object it loads.
class ParticleTest : public PlayTest {
protected:
    // Loads a generator file of the given body lines.
    std::unique_ptr<CObject> Load(const std::string& file, const std::string& body) {
        // The file goes under Data, while the loader is given the path relative to it.
        testenv::WriteFile("Data/" + file, body);
        return std::unique_ptr<CObject>(LoadObjectFromFile(file.c_str(), 0, false));
    }
};

TEST_F(ParticleTest, DefaultsAndTheConeInDegrees) {
    // The body is empty, so every field keeps its default.
    auto object = Load("Resources/Test.PGen", "CParticleGeneratorInfo\n{\n}\n");
    auto* generator = dynamic_cast<CParticleGeneratorInfo*>(object.get());
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->particles, 4u);
    EXPECT_FLOAT_EQ(generator->velocity, 30.0f);
    // The default cone is a full turn, 2π radians (6.2831855 as a float). The text form writes it
    // as whole degrees, 360.
    EXPECT_FLOAT_EQ(generator->coneAngle, 6.2831855f);
    EXPECT_EQ(generator->particleTypeCount, 0u);
    const std::vector<uint8_t> text = content::TextOf(*generator);
    const std::string written(text.begin(), text.end());
    const std::string::size_type at = written.find("Cone Angle=360");
    ASSERT_NE(at, std::string::npos) << written;
    // "Cone Angle=360" is 14 characters long, so this checks the character right after the number.
    // A longer number such as 3600 or 360.5 fails the check, because the line must end there.
    EXPECT_TRUE(written[at + 14] == '\r' || written[at + 14] == '\n') << written;

    // Degrees are read as radians by dividing by 57.295776 (180/π): 359 gives 6.2657323 and 0
    // gives 0.
    const std::pair<const char*, float> cones[] = {{"359", 6.2657323f}, {"358", 358.0f / 57.295776f}, {"0", 0.0f}};
    for (const auto& [degrees, radians] : cones) {
        auto read =
            Load("Resources/Cone.PGen", std::string("CParticleGeneratorInfo\n{\nCone Angle=") + degrees + "\n}\n");
        const float cone = static_cast<CParticleGeneratorInfo*>(read.get())->coneAngle;
        EXPECT_FLOAT_EQ(cone, radians) << degrees;
    }
    auto all = Load("Resources/Cone.PGen", "CParticleGeneratorInfo\n{\nCone Angle=359\n}\n");
    // 359 degrees already counts as all round, at or above kAllRoundCone.
    EXPECT_GE(static_cast<CParticleGeneratorInfo*>(all.get())->coneAngle, CParticleGeneratorInfo::kAllRoundCone);
    auto wide = Load("Resources/Cone.PGen", "CParticleGeneratorInfo\n{\nCone Angle=900\n}\n");
    // 900 degrees is capped at a full turn rather than wrapped around.
    EXPECT_FLOAT_EQ(static_cast<CParticleGeneratorInfo*>(wide.get())->coneAngle, 6.2831855f);
}

TEST_F(ParticleTest, ParticlesAreDealtByWeightInListOrder) {
    CParticleType types[2];
    types[0].weight = 10;
    types[1].weight = 10;
    // Summing an empty range gives zero.
    EXPECT_EQ(SumParticleTypeWeights(types, 2), 20u);
    EXPECT_EQ(SumParticleTypeWeights(types, 0), 0u);
    // Asks for the type of each of a burst's n particles in turn, with k running from 1 to n, and
    // tallies the index each one gets.
    auto deal = [&](uint32_t n) {
        std::vector<int> counts(2, 0);
        for (uint32_t k = 1; k <= n; ++k) {
            ++counts[static_cast<size_t>(PickParticleTypeIndex(types, 2, k, n))];
        }
        return counts;
    };
    // Equal weights of 10 and 10 split four particles two and two.
    EXPECT_EQ(deal(4), (std::vector<int>{2, 2}));
    types[1].weight = 0;
    // A type of weight zero gets no particles.
    EXPECT_EQ(deal(4), (std::vector<int>{4, 0}));
    types[0].weight = 0;
    // When every weight is zero, each particle falls to the first type instead of failing.
    EXPECT_EQ(deal(4), (std::vector<int>{4, 0}));
    types[0].weight = 1;
    types[1].weight = 3;
    // Weights 1 and 3 make a total of 4, so eight particles split 2 and 6.
    EXPECT_EQ(deal(8), (std::vector<int>{2, 6}));
    // An empty type list gives -1, so callers must check before indexing.
    EXPECT_EQ(PickParticleTypeIndex(types, 0, 1, 4), -1);
}

TEST_F(ParticleTest, TheUnnamedValueIsNeverWritten) {
    // The generator comes from the sample set built in PlayTest::SetUp.
    CParticleGeneratorInfo* generator = FindParticleGenerator("Ship Explode");
    ASSERT_NE(generator, nullptr);
    ASSERT_EQ(generator->particleTypeCount, 2u);
    // 77 appears nowhere else in the written text, so finding it would mean the unnamed field was
    // written.
    generator->particleTypes[0].unnamed = 77;
    const std::vector<uint8_t> text = content::TextOf(*generator);
    const std::string written(text.begin(), text.end());
    EXPECT_EQ(written.find("77"), std::string::npos);
    // A tab followed directly by '=' would be an entry with an empty key.
    EXPECT_EQ(written.find("\t=", 0), std::string::npos);
}

TEST_F(ParticleTest, ListSavesOnlyTheGeneratorsItHolds) {
    CString path;
    // The path is made from the Resources folder, the generator's name and the .PGen extension.
    EXPECT_TRUE(GetParticleGeneratorList().GetObjectPath(FindParticleGenerator("Bomb Explode"), &path));
    EXPECT_STREQ(path.GetText(), "Resources/Bomb Explode.PGen");
    CParticleGeneratorInfo loose;
    // A generator that is not in the list, and an object of another class, are both refused.
    EXPECT_FALSE(GetParticleGeneratorList().GetObjectPath(&loose, &path));
    CBrickInfo brick;
    EXPECT_FALSE(GetParticleGeneratorList().GetObjectPath(&brick, &path));
}

TEST_F(ParticleTest, ABrickTypeThatSetsOnlyItsKindTakesEveryDefault) {
    auto object = Load("Resources/Only.Brick", "CBrickInfo\n{\nBrick Type=Exploding\n}\n");
    auto* info = dynamic_cast<CBrickInfo*>(object.get());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->brickType, kBrickExploding);
    EXPECT_EQ(info->primarySequence, 0);
    // Sounds and the particle generator are indexes into their lists. The destroyed sound defaults
    // to the list entry "Pop Brick.wav", while the others default to 0.
    EXPECT_STREQ(GetSoundList().GetName(info->destroyedSound), "Pop Brick.wav");
    EXPECT_EQ(info->indestructibleSound, 0);
    EXPECT_EQ(info->scoreValue, 3);
    EXPECT_EQ(info->breakParticleGen, 0);
    // The default collision shape is a closed four-vertex polygon running from x -16 to a far
    // corner at (15.5, 8.5).
    ASSERT_EQ(info->collisionPolygon.GetVertexCount(), 4u);
    EXPECT_FLOAT_EQ(info->collisionPolygon.GetPoint(0).x, -16.0f);
    EXPECT_FLOAT_EQ(info->collisionPolygon.GetPoint(2).x, 15.5f);
    EXPECT_FLOAT_EQ(info->collisionPolygon.GetPoint(2).y, 8.5f);
    EXPECT_TRUE(info->collisionPolygon.IsClosed());
    // The name list holds one entry per brick type, and entry 12 reads "Detinator" exactly as
    // stored.
    EXPECT_EQ(GetBrickTypeNames().GetCount(), kBrickTypeCount);
    EXPECT_STREQ(GetBrickTypeNames().GetName(12), "Detinator");
}

TEST_F(ParticleTest, ThreeHitWithoutASecondLookKeepsItsLook) {
    auto object = Load("Resources/Plain.Brick", "CBrickInfo\n{\nBrick Type=3 Hit\nPrimary Sequence=Bricks/Green\n}\n");
    auto* info = static_cast<CBrickInfo*>(object.get());
    // Built like PlayTest::AddBrick, but from the loaded info rather than a listed type.
    auto* brick = field->bricks.Append(std::make_unique<CCompositeSprite>());
    brick->SetPosition(CVector2D(100, 100));
    (void)brick->AddAI(std::make_unique<CBrickAI>(brick, info, nullptr, 0, 0));
    // Hit reports true, yet the brick survives, and with no second sequence set part 0 keeps its
    // primary look.
    EXPECT_TRUE(CBrickAI::Of(brick)->Hit(brick, BrickFace::Top, false));
    EXPECT_EQ(brick->GetPart(0)->sequencePosition.GetSequence(), GetSequenceList().GetSequenceByName("Bricks/Green"));
    EXPECT_FALSE(Dead(brick));
    // The brick was given a pointer to the loaded info, which is freed when the test returns, so
    // the bricks are deleted first.
    field->bricks.DeleteAll();
}

}  // namespace
