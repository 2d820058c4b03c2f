// CPlayfield: the game in progress: the nine sprite lists, scoring into the current game's record,
// balls left, the reported ball speed, power-up spawning, and the effect spawners the play objects
// call. Rounds, layouts, drawing and the effects themselves build on this.
#pragma once

#include <cstdint>

#include "engine/blit/pixel/Rect.h"
#include "game/SpriteList.h"
#include "game/Vector2D.h"

class CBrickInfo;
class CColor;
class CFrameInterface;
class CParticleGeneratorInfo;
class CSequence;
class CSprite;

class CPlayfield {
public:
    // Spark burst modes.
    static constexpr int kBoxMode = 0;
    static constexpr int kDiscMode = 1;

    CPlayfield();
    ~CPlayfield();
    CPlayfield(const CPlayfield&) = delete;
    CPlayfield& operator=(const CPlayfield&) = delete;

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
    bool IsPlacingBricks() const { return false; }
    bool IsRoundComplete() const { return roundComplete != 0; }
    void SetRoundComplete(bool on) { roundComplete = on ? 1 : 0; }
    // A capsule at the brick in the power-up list; kind 0 draws a kind by the round's weights.
    CSprite* SpawnPowerUp(CSprite* brick, int32_t kind);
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
    int32_t ballsLeft = 0;
    uint8_t roundComplete = 0;
    float ballSpeedCount = 0.0f;
    float ballSpeedSum = 0.0f;
    float lastBallSpeed = 0.0f;
    CRect playfieldRect{11, 10, 501, 480};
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
