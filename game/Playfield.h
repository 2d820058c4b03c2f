// CPlayfield: the game in progress: the nine sprite lists, the round's layout and its brick
// placement, rounds, balls left, scoring into the current game's record, round end and game over,
// power-up spawning, the effects the play objects ask for, and the playfield's drawing.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/blit/pixel/Rect.h"
#include "engine/input/TypedCodes.h"
#include "game/PowerUpKinds.h"
#include "game/SpriteList.h"
#include "game/Vector2D.h"

class CBackgroundDefinition;
class CBrickInfo;
class CBrickLayer;
class CBrickLayout;
class CDemoStream;
class CFrame;
class CColor;
class CFrameInterface;
class CParticleGeneratorInfo;
class CSequence;
class CSprite;

// Where the playfield lies on the screen: what it draws is clipped to it, and the banner's
// messages are centred over it.
inline constexpr CRect kPlayfieldRect{11, 10, 501, 480};

class CPlayfield {
public:
    // Spark burst modes.
    static constexpr int kBoxMode = 0;
    static constexpr int kDiscMode = 1;

    CPlayfield();
    ~CPlayfield();
    CPlayfield(const CPlayfield&) = delete;
    CPlayfield& operator=(const CPlayfield&) = delete;

    // Game and rounds.
    void StartNewGame(uint32_t firstRound, uint32_t difficulty, bool keepStatistics);
    void StartRound(uint32_t round);
    // The brick layer calls this once its placement ends or is skipped.
    void BeginRoundPlay();
    void SkipToNextRound() { StartRound(round + 1); }
    void NewBall(bool loseLife);
    // Game over; mode 1 waits 2 s before the game is filed, anything else finishes it next frame.
    void EndGame(int mode);
    void SuspendGame();
    void ResumeSuspendedGame();
    // The layout, reset to its defaults first when it never was.
    CBrickLayout* GetBrickLayout();
    CBrickLayer* GetBrickLayer() const { return brickLayer.get(); }
    // Enter and Space skip the brick placement; true when they did.
    bool OnKey(TypedKey key);
    void OnCheatUsed();
    void Update(float dt);
    uint32_t GetRound() const { return round; }
    uint32_t GetRoundSet() const { return roundSet; }
    uint32_t GetRoundInSet() const { return roundInSet; }
    bool IsGameOver() const { return gameOver != 0; }
    float GetRoundTime() const { return roundTime; }
    float GetAverageBallSpeed() const { return ballSpeedCount > 0.0f ? ballSpeedSum / ballSpeedCount : 0.0f; }

    // Drawing and the background theme.
    void Draw(CFrameInterface* frame);
    void DrawBackground(CFrameInterface* frame);
    void DrawBrickLayer(CFrameInterface* frame);
    void DrawMidLayer(CFrameInterface* frame);
    void SetBackground(CBackgroundDefinition* definition);
    CBackgroundDefinition* GetBackground() const { return background; }
    // Clipping to the playfield rectangle on a frame that can override its bounds.
    void SetClipping(CFrameInterface* frame, bool on);
    // Demo list index 0..8 to list; null past them.
    CSpriteList* GetDemoList(uint32_t index);

    // Scoring and state.
    void AddScore(int32_t points);
    int32_t GetScore() const;
    // The current game's difficulty, 0 Easy to 3 Insane.
    uint32_t GetDifficulty() const;
    int32_t GetBallsLeft() const { return ballsLeft; }
    void SetBallsLeft(int32_t n);
    // Pixels per second.
    void ReportBallSpeed(float speed);
    float GetLastBallSpeed() const { return lastBallSpeed; }
    bool IsPlacingBricks() const;
    bool IsRoundComplete() const { return roundComplete != 0; }
    void SetRoundComplete(bool on) { roundComplete = on ? 1 : 0; }
    // A capsule at the brick in the power-up list; None draws a kind by the round's weights.
    CSprite* SpawnPowerUp(CSprite* brick, PowerUpKind kind);
    void DeleteAllSprites();

    // Collision callbacks of the list passes.
    static int BallHitsBrick(CSprite* ball, CSprite* brick, int touch);
    static void BallMeetsShip(CSprite* ball, CSprite* ship, intptr_t user);
    static void PowerUpPickUp(CSprite* powerUp, CSprite* ship, intptr_t user);
    static void PowerUpBomb(CSprite* powerUp, CSprite* ball, intptr_t user);
    static void ShotHitsBrick(CSprite* shot, CSprite* brick, intptr_t user);

    // Effects.
    void SpawnDestroyedAnimation(CSprite* sprite, CSequence* sequence);
    void SpawnBrickSparks(CSprite* brick, CParticleGeneratorInfo* generator, CBrickInfo* info);
    void SpawnSparks(const CVector2D& centre, float spreadX, float spreadY, float direction,
                     CParticleGeneratorInfo* generator, CSpriteList* list);
    int SpawnSparkBurst(const CVector2D& centre, int mode, float a, float b, float direction,
                        CParticleGeneratorInfo* generator, CBrickInfo* info, CSpriteList* list);

    CSpriteList balls;
    CSpriteList releasedBalls;
    CSpriteList shots;
    CSpriteList ship;
    CSpriteList powerUps;
    CSpriteList bricks;
    CSpriteList backgroundSprites;
    CSpriteList thrusterParticles;
    CSpriteList foregroundEffects;

private:
    void UpdateRoundEnd();
    void UpdateListsAndCollisions();
    void TestRoundComplete();
    void BookNextCheckPoint();
    void TestLostBall();
    void CashInNextBall();
    void CompleteGame();
    void FinishGame();
    void ShowRoundTitle(float seconds);

    CSequence* foregroundSequence = nullptr;
    CSequence* midgroundSequence = nullptr;
    CFrame* backgroundFrame = nullptr;
    CBackgroundDefinition* background = nullptr;
    std::unique_ptr<CBrickLayout> layout;
    uint8_t layoutReady = 0;
    uint32_t round = 0;
    uint32_t roundSet = 0;
    uint32_t roundInSet = 0;
    std::unique_ptr<CBrickLayer> brickLayer;
    int32_t ballsLeft = 0;
    uint8_t gameOver = 0;
    float endDelay = 0.0f;
    float roundTime = 0.0f;
    int32_t roundCompleteCountdown = 0;
    int32_t cashInCountdown = 0;
    uint8_t bonusHeadingPending = 0;
    uint8_t roundComplete = 0;
    float ballSpeedCount = 0.0f;
    float ballSpeedSum = 0.0f;
    float lastBallSpeed = 0.0f;
};

// The game object's playfield, as the shell registered it; null before.
CPlayfield* GetPlayfield();
void SetPlayfield(CPlayfield* playfield);

// Effect spawners shared by the play objects.
CSprite* SpawnAnimatedEffectSprite(CSequence* sequence, const CVector2D& position, CSpriteList* list,
                                   const CVector2D* velocity, float rate);
void SparksAtSprite(CSprite* sprite, float distance, bool withSound, float direction,
                    CParticleGeneratorInfo* generator);
void DrawElectricity(CFrameInterface* frame, const CVector2D& start, const CVector2D& end, const CColor& colour,
                     int bolts);
// The effect sprites alive (their behaviours count themselves).
int GetEffectSpriteCount();
// How many sparks a burst of n makes with the effect sprites alive: fewer above 500, none from 1000.
int ThrottleSparks(int n, int alive);
