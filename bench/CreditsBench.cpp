// One frame of the scrolling credits from a file of 999 kept lines, drawn on a 16-bit frame into
// the credits panel's area, beside the same visible lines drawn plainly centred at full alpha.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/GlyphFont.h"
#include "bench/ReferenceTiming.h"
#include "engine/blit/BlitType.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/graphics/Frame.h"
#include "platform/Clock.h"
#include "shell/menus/CreditsScroller.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The panel of a dialog in the window font: 600 x 300 less the 2-pixel inset.
const CRect kArea(2, 2, 598, 298);

// 999 lines of every markup, and a comment now and then.
void WriteCredits() {
    std::ofstream out(testenv::TestFolder() / "Credits.txt", std::ios::binary);
    for (int i = 0; i < 1300; ++i) {
        switch (i % 5) {
            case 0: out << "_Heading number " << i << "\r\n"; break;
            case 1: out << "Role " << i << ":Somebody of the team\r\n"; break;
            case 2: out << "+Part " << i << "\r\n"; break;
            case 3: out << "/ a comment\r\n"; break;
            default: out << "A plain line of the credits, " << i << "\r\n"; break;
        }
    }
}

void BM_CreditsFrame999VsPlainDrawText(benchmark::State& state) {
    testenv::EnterFreshFolder();
    WriteCredits();
    platform::DriveClock(1000, 0);
    auto font = bench::MakeFont();
    CCreditsScroller scroller("Credits.txt", font.get());
    // Halfway through the lines, with lines fading at both ends.
    const int lineHeight = scroller.GetLineHeight();
    const auto ms = static_cast<uint64_t>(static_cast<float>(500 * lineHeight) / scroller.GetSpeed());
    platform::SetCounter(ms);
    const int visible = kArea.Height() / lineHeight;
    const int first = std::max(0, 500 - visible - 1);
    CFrame target;
    target.Create(640, 480, 16);
    CBlitType* mask = GetBlitTypes().transparentMask;
    mask->SetAlpha(1.0f);
    bench::RunAgainstReference(
        state, [&] { scroller.Draw(&target, kArea); },
        [&] {
            for (int i = first; i < first + visible + 2; ++i) {
                font->DrawText(&target, kArea.left + kArea.Width() / 2, kArea.top + (i - first) * lineHeight,
                               scroller.GetLine(i), Justify::Center);
            }
        });
    state.counters["lines"] = scroller.GetLineCount();
    platform::ReleaseClock();
    testenv::LeaveFolder();
}

}  // namespace

BENCHMARK(BM_CreditsFrame999VsPlainDrawText)->Apply(bench::ReferenceCase);
