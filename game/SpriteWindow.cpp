// The sprite window.
#include "game/SpriteWindow.h"

#include "game/Sprite.h"
#include "game/Vector2D.h"

SpriteWindow::SpriteWindow(CJWindow* parent, std::unique_ptr<CSprite> shown)
    : CJWindow(parent, "~SpriteWindow"), sprite(std::move(shown)) {
    FitToSprite();
}

SpriteWindow::~SpriteWindow() = default;

void SpriteWindow::SetSprite(std::unique_ptr<CSprite> shown) {
    sprite = std::move(shown);
    // The window is invalidated before FitToSprite can change its size.
    Invalidate();
    FitToSprite();
}

void SpriteWindow::FitToSprite() {
    if (sprite == nullptr) {
        return;
    }
    CRect bounds;
    sprite->GetBounds(&bounds);
    // Setting the position to minus the bounds' top-left corner puts the picture's corner at the
    // window origin. Bounds (-16,-8)-(16,8) give position (16,8) and a 32x16 window. The drawn
    // coordinates are set as well, so the first Draw needs no update.
    sprite->position = CVector2D(static_cast<float>(-bounds.left), static_cast<float>(-bounds.top));
    sprite->drawnX = -bounds.left;
    sprite->drawnY = -bounds.top;
    SetSize(bounds.right - bounds.left, bounds.bottom - bounds.top);
}

void SpriteWindow::Update(float) {
    if (sprite != nullptr) {
        sprite->Update();
        // The sprite's behaviours may move or animate it at any update.
        if (IsVisible()) {
            Invalidate();
        }
    }
}

void SpriteWindow::Draw(CFrameInterface* surface) {
    if (sprite != nullptr && surface != nullptr) {
        sprite->Draw(surface);
    }
}
