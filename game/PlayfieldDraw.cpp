// The playfield's drawing in its layer order, the background theme's layers and the brick layer.
#include <memory>

#include "engine/blit/BlitType.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/graphics/DirtyRectFrame.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/graphics/Sequence.h"
#include "engine/sound/MusicMixer.h"
#include "game/BackgroundDefinition.h"
#include "game/BrickLayer.h"
#include "game/DemoRecorder.h"
#include "game/GameInterface.h"
#include "game/Playfield.h"
#include "game/Sprite.h"

namespace {

// Falls back to Animated when no game interface is registered, so every detail test in this file
// then behaves as at the fullest level.
BackgroundDetail DetailLevel() {
    CGameInterface* game = GetGameInterface();
    return game != nullptr ? game->GetBackgroundDetailLevel() : BackgroundDetail::Animated;
}

}  // namespace

// Only a dirty-rectangle frame can take a bounds override; any other frame is left as it is and
// draws without playfield clipping. Turning clipping off passes null, which removes the override.
void CPlayfield::SetClipping(CFrameInterface* frame, bool on) {
    if (auto* dirty = dynamic_cast<CDirtyRectFrame*>(frame)) {
        dirty->SetBoundsOverride(on ? &kPlayfieldRect : nullptr);
    }
}

// The order is fixed: 0 background sprites, 1 thruster particles, 2 foreground effects, 3
// power-ups, 4 shots, 5 bricks, 6 released balls, 7 ship, 8 balls. For example, index 4 gives the
// shots, and 9 or more gives null.
CSpriteList* CPlayfield::GetDemoList(uint32_t index) {
    CSpriteList* lists[] = {&backgroundSprites,
                            &thrusterParticles,
                            &foregroundEffects,
                            &powerUps,
                            &shots,
                            &bricks,
                            &releasedBalls,
                            &ship,
                            &balls};
    return index < std::size(lists) ? lists[index] : nullptr;
}

void CPlayfield::DrawMidLayer(CFrameInterface* frame) {
    // The midground is drawn only at the Animated detail level. At any other level it is not drawn
    // here, though DrawBackground may still bake in a still one.
    if (midgroundSequence == nullptr || DetailLevel() != BackgroundDetail::Animated || frame == nullptr) {
        return;
    }
    CFrame* picture = midgroundSequence->GetFrameAtTime();
    if (picture == nullptr) {
        return;
    }
    // A still midground is part of the background picture the back buffer restores its dirty
    // tiles from (DrawBackground): drawn there once more, its translucent band would blend twice
    // and show lighter tiles wherever a sprite moved.
    const bool still = midgroundSequence->GetFrameCount() <= 1;
    if (still && dynamic_cast<CDirtyRectFrame*>(frame) != nullptr) {
        return;
    }
    // Through the mask type: on 8- and 16-bit screens it draws run-length frames as the default
    // type does, and on 32-bit screens, where frames stay raw, it keeps their translucency.
    (void)frame->BlitAt(picture, 0, 0, GetBlitTypes().transparentMask);
}

// The layer order matters. Background sprites and the midground go first. Next come the shadows of
// all eight later layers, before any of their sprites, so no shadow lands on top of a sprite. Then
// the sprites and the foreground picture. Clipping is lifted before the Game Over picture, so it
// can be centred on the frame's full height.
void CPlayfield::Draw(CFrameInterface* frame) {
    if (frame == nullptr) {
        return;
    }
    SetClipping(frame, true);
    backgroundSprites.DrawAll(frame);
    DrawMidLayer(frame);
    CSpriteList* layers[] = {&thrusterParticles, &ship,     &bricks, &balls,
                             &releasedBalls,     &powerUps, &shots,  &foregroundEffects};
    // The shadow offset is a static setting on CSprite. It is set from the theme just before the
    // shadow pass and applies to every list drawn in that pass.
    if (background != nullptr && background->drawShadows != 0 && DetailLevel() == BackgroundDetail::Animated) {
        CSprite::SetShadowOffset(CSpritePoint{background->shadowOffset.x, background->shadowOffset.y});
        for (CSpriteList* list : layers) {
            list->DrawShadows(frame);
        }
    }
    for (CSpriteList* list : layers) {
        list->DrawAll(frame);
    }
    if (foregroundSequence != nullptr) {
        if (CFrame* picture = foregroundSequence->GetFrameAtTime()) {
            (void)frame->BlitAt(picture, 0, 0, GetBlitTypes().transparentMask);
        }
    }
    SetClipping(frame, false);
    if (gameOver != 0) {
        CFrame* picture = GetFrameList().GetFrameByName("Game Over");
        if (picture != nullptr) {
            // The picture is centred horizontally over the playfield rectangle and vertically over
            // the whole frame. For a picture 100 pixels wide, x is (Width − 100) / 2 + 11.
            const int x = (kPlayfieldRect.Width() - picture->GetWidth()) / 2 + kPlayfieldRect.left;
            const int y = (frame->GetHeight() - picture->GetHeight()) / 2;
            (void)frame->BlitAt(picture, x, y, GetBlitTypes().transparentMask);
        }
    }
}

void CPlayfield::DrawBrickLayer(CFrameInterface* frame) {
    if (brickLayer != nullptr) {
        brickLayer->Draw(frame);
    }
}

// Both layers here drawn only into the back buffer's restore picture. A midground with fewer than
// two frames is baked in here, as the counterpart to DrawMidLayer skipping it on dirty-rectangle
// frames. The background picture is left out only at the None detail level.
void CPlayfield::DrawBackground(CFrameInterface* frame) {
    if (frame == nullptr) {
        return;
    }
    if (backgroundFrame != nullptr && DetailLevel() != BackgroundDetail::None) {
        (void)frame->BlitAt(backgroundFrame, 0, 0, GetBlitTypes().transparentMask);
    }
    if (midgroundSequence != nullptr && midgroundSequence->GetFrameCount() < 2) {
        if (CFrame* picture = midgroundSequence->GetFrame(0)) {
            (void)frame->BlitAt(picture, 0, 0, GetBlitTypes().transparentMask);
        }
    }
}

// All three pictures are cleared first, so a null definition, or an image index of 0 or less,
// leaves no layer from the previous theme. The screen is invalidated in every case, so the next
// frame repaints with the new layers.
void CPlayfield::SetBackground(CBackgroundDefinition* definition) {
    background = definition;
    foregroundSequence = nullptr;
    midgroundSequence = nullptr;
    backgroundFrame = nullptr;
    CGameInterface* game = GetGameInterface();
    if (definition != nullptr) {
        CSequenceResourceList& sequences = GetSequenceList();
        foregroundSequence =
            definition->foregroundImage > 0 ? sequences.GetSequence(definition->foregroundImage) : nullptr;
        midgroundSequence =
            definition->midgroundImage > 0 ? sequences.GetSequence(definition->midgroundImage) : nullptr;
        backgroundFrame =
            definition->backgroundImage > 0 ? GetFrameList().GetFrame(definition->backgroundImage) : nullptr;
        CMusicMixer* mixer = game != nullptr ? game->GetMusicMixer() : nullptr;
        // Music is switched only outside demo playback and only when the theme lists tracks;
        // otherwise the mixer keeps its current data.
        if (!GetDemoRecorder().IsPlaying() && mixer != nullptr && definition->GetMusicTracks() != nullptr) {
            mixer->SetMixerData(*definition->GetMusicTracks());
        }
    }
    if (game != nullptr) {
        game->InvalidateScreen();
    }
}
