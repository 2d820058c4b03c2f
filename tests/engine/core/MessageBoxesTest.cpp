/*
 * Exercises the engine's box and window helpers through the platform layer. A hook stands in for
 * the message box and records caption, text and button style, a posted close is looked for in the
 * platform message queue, and the desktop depth is checked against the usual display depths.
 */
#include "engine/core/MessageBoxes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/Window.h"

TEST(MessageBoxesTest, MessageBoxesShowCaptionAndTextWithAnOkButton) {
    std::vector<std::string> shown;
    platform::SetMessageBoxHook([&](const char* caption, const char* text, int buttons) {
        shown.push_back(std::string(caption) + "|" + text + "|" + std::to_string(buttons));
        return int(platform::ResultOk);
    });
    ShowMessageBox("BAD SCREEN MODE", "Text one");
    ShowPlainMessageBox("Error", "Text two");
    platform::SetMessageBoxHook(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"BAD SCREEN MODE|Text one|0", "Error|Text two|0"}));
}

TEST(MessageBoxesTest, CloseMessageReachesTheQueue) {
    PostCloseMessage();
    platform::Message message;
    bool sawClose = false;
    // The queue is drained to the end, since the close may sit behind other messages.
    while (platform::PeekMessage(message)) {
        sawClose = sawClose || message.type == platform::MessageType::Close;
    }
    EXPECT_TRUE(sawClose);
}

TEST(MessageBoxesTest, DesktopBitDepthIsADisplayDepth) {
    int bits = GetDesktopBitDepth();
    EXPECT_TRUE(bits == 8 || bits == 16 || bits == 24 || bits == 32) << bits;
}
