// The play-object tests' world: the gameplay part of the sample set built into the test folder,
// its lists filled, a seeded gameplay generator, a playfield, statistics and a game object that
// records what the play objects ask of it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/FastMath.h"
#include "engine/core/Random.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"
#include "engine/input/PlayerControls.h"
#include "engine/sound/SoundList.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundVoice.h"
#include "game/BallAI.h"
#include "game/BrickAI.h"
#include "game/BrickInfo.h"
#include "game/CompositeSprite.h"
#include "game/GameInterface.h"
#include "game/ParticleGeneratorInfo.h"
#include "game/PlayerAction.h"
#include "game/Playfield.h"
#include "game/Stats.h"
#include "platform/SoundClock.h"
#include "tests/support/TestEnvironment.h"
#include "tools/content/ContentGameplay.h"
#include "tools/content/ContentLists.h"

namespace playtest {

class CFakeGame : public CGameInterface {
public:
    CFakeGame() {
        controls = std::make_unique<CPlayerControls>(true, 0, -1, kPlayerActionCount);
        controls->DefineAction(ActionIndex(PlayerAction::Shoot), "General", "Shoot", CPlayerControls::kHeld, 250, 0, 0);
    }
    bool IsPlaying() override { return playing; }
    void SetPlayInputFlags(uint32_t bits) override { flags |= bits; }
    void ClearPlayInputFlags(uint32_t bits) override { flags &= ~bits; }
    void InvalidateScoreNumbers() override { ++scoreRedraws; }
    CPlayerControls* GetPlayerControls(PlayerIndex player) override {
        return player == PlayerIndex::First ? controls.get() : nullptr;
    }

    bool playing = true;
    uint32_t flags = 0;
    int scoreRedraws = 0;
    std::unique_ptr<CPlayerControls> controls;
};

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildFastMathTables();
        // Nothing plays on its own: a sound started by the play stays sounding until the test
        // takes it, however slowly a loaded machine runs the test.
        platform::DriveSoundClock();
        soundOutput = GetSoundManager().Initialize();
        content::BuildReport report;
        ASSERT_TRUE(content::BuildGameplayContent(testenv::TestFolder(), &report));
        ASSERT_TRUE(report.errors.empty());
        dataFolder = std::make_unique<content::CDataFolderScope>(testenv::TestFolder() / "Data");
        ASSERT_GT(FillSequenceList(), 0);
        ASSERT_GT(CSoundList::Load("Sounds", "Sounds", ".wav", ".ogg"), 0);
        CSoundList::ReloadAll();
        ASSERT_GT(FillParticleGeneratorList(), 0);
        ASSERT_GT(FillBrickInfoList(), 0);
        GameplayRandom().Seed(20261214);
        stats = std::make_unique<CStats>();
        stats->GetCurrentGame()->levelOfDifficulty = 1;
        SetStats(stats.get());
        field = std::make_unique<CPlayfield>();
        SetPlayfield(field.get());
        SetGameInterface(&game);
    }

    void TearDown() override {
        field.reset();
        SetPlayfield(nullptr);
        SetStats(nullptr);
        SetGameInterface(nullptr);
        GetBrickInfoList().Clear();
        GetParticleGeneratorList().Clear();
        GetSequenceList().Clear();
        GetSoundList().Clear();
        dataFolder.reset();
        GetSoundManager().Shutdown();
        platform::ReleaseSoundClock();
    }

    static CBrickInfo* Type(const std::string& name) {
        return GetBrickInfoList().GetItemByName(("Bricks/" + name).c_str());
    }

    CSprite* AddBrick(const std::string& type, float x, float y, CFloatingBrick* floating = nullptr) {
        auto* brick = field->bricks.Append(std::make_unique<CCompositeSprite>());
        brick->SetPosition(CVector2D(x, y));
        (void)brick->AddAI(std::make_unique<CBrickAI>(brick, Type(type), floating, 0, 0));
        return brick;
    }

    CSprite* AddBall(float x, float y, float vx, float vy, bool fire = false, bool rail = false, bool small = false) {
        return field->balls.Append(CBallAI::CreateBall(CVector2D(x, y), static_cast<int32_t>(std::lrint(x)),
                                                       static_cast<int32_t>(std::lrint(y)), CVector2D(vx, vy), fire,
                                                       rail, small));
    }

    static bool Dead(const CSprite* sprite) { return (sprite->flags & CSprite::kDead) != 0; }
    static CBallAI* Ball(CSprite* sprite) { return CBallAI::Of(sprite); }
    static CBrickAI* Brick(CSprite* sprite) { return CBrickAI::Of(sprite); }

    // Whether the named sound's list voice is sounding; stops it, so the next check starts afresh.
    // Without a sound output (no audio device at all) every sound counts as heard.
    bool TakeSound(const char* name) const {
        GetSoundManager().AdvanceFrame();
        if (!soundOutput) {
            return true;
        }
        CSoundVoice* voice = GetSoundList().GetVoice(GetSoundList().Find(name, -1));
        const bool playing = voice != nullptr && voice->IsPlaying();
        if (voice != nullptr) {
            (void)voice->Stop();
        }
        return playing;
    }

    uint32_t Score() const { return stats->GetCurrentGame()->pointsScored; }

    // Seeds the gameplay generator so that the next bounce draws no random turn (its second draw,
    // an integer below 10, is not 3).
    static void SeedWithoutTurn() {
        for (uint32_t seed = 1;; ++seed) {
            CRandom probe(seed);
            (void)probe.Float(-0.1f, 0.1f);
            if (probe.Int(10) != 3) {
                GameplayRandom().Seed(seed);
                return;
            }
        }
    }

    bool soundOutput = false;
    std::unique_ptr<content::CDataFolderScope> dataFolder;
    std::unique_ptr<CStats> stats;
    std::unique_ptr<CPlayfield> field;
    CFakeGame game;
};

}  // namespace playtest
