// "Credits.txt": the credits lines read from a hostile file, then drawn at moments across a pass
// and past its end.
#include <string>
#include <vector>

#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "platform/Clock.h"
#include "shell/menus/CreditsScroller.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// A font of two solid glyphs, "/" and ":" among the codes it leaves out.
CFont& LineFont() {
    static CFont* font = [] {
        auto* made = new CFont();
        made->SetStoredLineHeight(6);
        made->SetCodeRange(65, 66);
        for (int i = 0; i < 2; ++i) {
            auto glyph = std::make_unique<CFrame>();
            glyph->Create(3, 6, 32);
            for (int p = 0; p < 3 * 6; ++p) {
                glyph->GetPixels()[4 * p + 3] = 255;
            }
            made->AddFrame(std::move(glyph), false, false);
        }
        return made;
    }();
    return *font;
}

// Gives the real clock back however the entry is left.
struct DrivenClock {
    DrivenClock() { platform::DriveClock(1000, 0); }
    ~DrivenClock() { platform::ReleaseClock(); }
};

void FuzzCredits(const uint8_t* data, size_t size) {
    (void)fuzz::WriteFile("Credits.txt", data, size);
    DrivenClock clock;
    CCreditsScroller scroller("Credits.txt", &LineFont());
    CFrame picture;
    picture.Create(64, 40, 16);
    const CRect area(2, 2, 62, 38);
    // Across the first pass, to its end and beyond it, where the window of lines passes the last.
    const int count = scroller.GetLineCount();
    const uint32_t pass = static_cast<uint32_t>((count + 12) * 500);
    for (uint32_t t : {0u, 700u, 3000u, pass / 2, pass - 500, pass, pass + 250, pass + 4000}) {
        platform::SetCounter(t);
        scroller.Draw(&picture, area);
    }
    CFrame palette;
    palette.Create(64, 40, 8);
    scroller.Draw(&palette, area);
}

std::vector<std::string> CreditsSeeds() {
    std::string many;
    for (int i = 0; i < 1005; ++i) {
        many += i % 7 == 0 ? "/note\r\n" : "AB:BA\r\n";
    }
    return {
        "",
        "_ABBA\r\nA:B\r\n+BB\r\n:A\r\nA:B:A\r\n/comment\r\nAB\r\n",
        "AB\nBA\rAB\r\n\n\r\nlast line without an end",
        std::string(300, 'A') + "\r\nB\r\n",
        many,
    };
}

}  // namespace

CAROMBLE_FUZZ_TARGET("credits-txt", FuzzCredits, CreditsSeeds);
