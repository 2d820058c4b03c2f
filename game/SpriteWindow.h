// A window that shows one sprite, animated by its behaviours: the ship of the chosen style in the
// player dialog. The window is fitted to the sprite so that the picture's top-left corner is its
// origin; it draws no background, border or children.
#pragma once

#include <memory>

#include "engine/ui/JWindow.h"

class CSprite;

class SpriteWindow : public CJWindow {
public:
    // Null shows nothing.
    SpriteWindow(CJWindow* parent, std::unique_ptr<CSprite> sprite);
    ~SpriteWindow() override;

    // The sprite's behaviours run once a frame; the base window's children do not.
    void Update(float seconds) override;
    void Draw(CFrameInterface* surface) override;

    // Deletes the sprite shown so far and shows this one; null keeps the size and draws nothing.
    void SetSprite(std::unique_ptr<CSprite> sprite);
    CSprite* GetSprite() const { return sprite.get(); }

private:
    void FitToSprite();

    std::unique_ptr<CSprite> sprite;
};
