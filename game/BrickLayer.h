// CBrickLayer: the machine that sets a round's bricks down one at a time, nearest first, speeding up
// as it goes, then drives home and starts play.
#pragma once

#include <cstdint>

class CBrickLayout;
class CFrameInterface;
class CSequence;
class CSprite;

class CBrickLayer {
public:
    enum State : int32_t { kIdle = 0, kTravelling = 1, kPlacing = 2 };
    static constexpr float kHomeX = 30.0f;
    static constexpr float kHomeY = 500.0f;

    CBrickLayer();

    // Builds the layout's bricks inactive and heads for the first one.
    void Start(CBrickLayout* newLayout);
    void Update();
    void Draw(CFrameInterface* frame);
    bool IsBusy() const { return state != kIdle; }
    // Sets every brick down at once and starts play; nothing when idle.
    void Skip();
    void ClearLayout() { layout = nullptr; }
    // Idle without starting play: the bricks it aimed at are gone (a game ended, the lists emptied).
    void Abandon();

    State GetState() const { return state; }
    float GetSpeed() const { return speed; }
    uint32_t GetPlacedCount() const { return placed; }
    float GetCarriageX() const { return carriageX; }
    float GetCarriageY() const { return carriageY; }
    float GetCarriagePosition() const { return carriagePosition; }
    CSprite* GetTargetBrick() const { return targetBrick; }

private:
    void PickNextBrick();
    void UpdateTravel();
    void UpdatePlacing();
    static void ActivateAllBricks();

    CSequence* leftGears;
    CSequence* rightGears;
    CSequence* bar;
    CSequence* carriage;
    float carriageX = 0.0f;
    float carriageY = 0.0f;
    float stepX = 0.0f;
    float stepY = 0.0f;
    State state = kIdle;
    float barPosition = 0.0f;
    float carriagePosition = 0.0f;
    float placementRate = 0.0f;
    float speed = 1.0f;
    uint32_t placed = 0;
    CBrickLayout* layout = nullptr;
    CSprite* targetBrick = nullptr;
    float targetX = 0.0f;
    float targetY = 0.0f;
};
