// The score board's advertisement panel.
#include "shell/AdvertisementPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/blit/BlitType.h"
#include "engine/blit/ScaleBlit.h"
#include "engine/core/TextHelpers.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/FrameResourceList.h"
#include "game/GameInterface.h"

namespace {

// The panel is a 108-pixel square at (524, 337), cut into 6 columns of 18 pixels each.
constexpr int kLeft = 524;
constexpr int kTop = 337;
constexpr int kSide = 108;
constexpr float kInterval = 10.0f;
// A picture shows for 10 seconds, and the slat change lasts 1.5 seconds of that time.
constexpr float kTransition = 1.5f;
constexpr int kColumns = 6;
constexpr int kColumnWidth = kSide / kColumns;

const CRect kPanel{kLeft, kTop, kLeft + kSide, kTop + kSide};

// Only the panel's rectangle is marked for repaint, and nothing happens when there is no game
// interface.
void InvalidatePanel() {
    if (CGameInterface* game = GetGameInterface()) {
        game->InvalidateRect(kPanel);
    }
}

// One picture's part of a column, scaled into the destination and darkened by the amount.
void DrawSlat(CFrameInterface* surface, CFrameInterface* picture, const CRect& source, const CRect& destination,
              float darkness) {
    // A part with no width, such as a column that has fully turned, gets neither the blit nor the
    // veil.
    if (destination.left >= destination.right) {
        return;
    }
    (void)surface->Blit(picture, source, destination, GetBlitTypes().normalScale);
    // Darkness runs from 0 to 1 and maps to alpha 0 to 255, so 0.5 gives lround(127.5) = 128.
    const int alpha = static_cast<int>(std::lround(darkness * 255.0f));
    // A clear veil changes nothing; surfaces without blending would paint it solid.
    if (alpha > 0) {
        surface->FillRect(destination, CColor(0, 0, 0, alpha));
    }
}

}  // namespace

CAdvertisementPanel::CAdvertisementPanel() {
    CFrameResourceList& frames = GetFrameList();
    for (int i = 0; i < frames.GetCount(); ++i) {
        const char* name = frames.GetName(i);
        // The match ignores case and finds the text anywhere in the name, and the pictures cycle
        // in frame-list order.
        if (name != nullptr && FindTextNoCase(name, "Advertisement") != nullptr) {
            advertisements.push_back(i);
        }
    }
    if (!advertisements.empty()) {
        // With no matching frames, current stays -1 and Draw paints nothing.
        current = previous = advertisements[0];
    }
}

CAdvertisementPanel::~CAdvertisementPanel() = default;

void CAdvertisementPanel::ShowNext() {
    // The old picture becomes the one that turns away. With a single picture, position wraps back
    // to 0 and that picture turns into itself.
    previous = current;
    timer = kInterval;
    fade = 1.0f;
    if (!advertisements.empty()) {
        position = (position + 1) % static_cast<uint32_t>(advertisements.size());
        current = advertisements[position];
    }
    InvalidatePanel();
}

void CAdvertisementPanel::Update(float seconds) {
    timer -= seconds;
    // When the timer runs out, ShowNext sets fade back to 1, so the fade step below already runs
    // in this same call.
    if (timer <= 0.0f) {
        ShowNext();
    }
    if (fade > 0.0f) {
        const float old = fade;
        // Fade falls by seconds / 1.5 on each update, so a 0.15 s update lowers it by 0.1.
        const float now = std::clamp(old - seconds / kTransition, 0.0f, 1.0f);
        // Only a change of a split column or of the darkening is worth a repaint.
        const bool same = std::trunc(old * kColumnWidth) == std::trunc(now * kColumnWidth) &&
                          std::lround(old * 255.0f) == std::lround(now * 255.0f) && now > 0.0f;
        // The now > 0 test makes the last step, where Draw switches to a plain blit, always
        // repaint.
        if (!same) {
            InvalidatePanel();
        }
        fade = now;
    }
}

void CAdvertisementPanel::Draw(CFrameInterface* surface) {
    if (current < 0) {
        return;
    }
    if (fade <= 0.0f) {
        (void)surface->BlitAt(GetFrameList().GetFrame(current), kLeft, kTop, &GetDefaultBlit());
        return;
    }
    DrawColumns(surface);
}

void CAdvertisementPanel::DrawColumns(CFrameInterface* surface) {
    CFrameResourceList& frames = GetFrameList();
    CFrameInterface* old = frames.GetFrame(previous);
    CFrameInterface* now = frames.GetFrame(current);
    // Progress runs from 0 when a change starts to 1 when it ends.
    const float progress = 1.0f - fade;
    for (int k = 0; k < kColumns; ++k) {
        const int n = kColumnWidth * k;
        // Column k starts turning when progress reaches k/12 and takes half the transition, so
        // column 5 turns from 5/12 to 11/12.
        const float v = (progress - static_cast<float>(k) / 12.0f) * 2.0f;
        const float a = v <= 0.0f ? 1.0f : 1.0f - std::min(v, 1.0f);
        // Split is the x where the old picture ends. For k = 2 at progress 0.25, v = 0.1667 and a
        // = 0.8333, so split = lround(15 + 36) = 51, leaving the old picture 36..51 and the new
        // one 51..54.
        const int split = static_cast<int>(std::lround(a * kColumnWidth + static_cast<float>(n)));
        const CRect source{n, 0, n + kColumnWidth, kSide};
        const CRect left{kLeft + n, kTop, kLeft + split, kTop + kSide};
        const CRect right{kLeft + split, kTop, kLeft + n + kColumnWidth, kTop + kSide};
        // Both parts scale the same 18-pixel source slice. The old part darkens as it shrinks, and
        // the new part starts dark and clears.
        DrawSlat(surface, old, source, left, 1.0f - a);
        DrawSlat(surface, now, source, right, a);
    }
}
