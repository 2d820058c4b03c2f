#include "platform/WindowPresenter.h"

#include <gtest/gtest.h>

namespace {

// The renderer strings decide between filtering and the nearest pixel when the picture is
// stretched: a graphics processor must keep filtering, a CPU rasterizer must not pay for it.
TEST(WindowPresenterTest, KnowsCpuRasterizersByTheirRendererString) {
    struct Case {
        const char* renderer;
        bool cpu;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"LLVMPIPE (LLVM 11.0.1, 128 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderer != nullptr ? c.renderer : "(none)");
        EXPECT_EQ(platform::NamesCpuRasterizer(c.renderer), c.cpu);
    }
}

}  // namespace
