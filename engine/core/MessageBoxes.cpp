// Message boxes and desktop requests through the platform layer.
#include "engine/core/MessageBoxes.h"

#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

// The arrow cursor and bringing the desktop forward have no meaning here: the box brings its
// own cursor and the engine draws its pointer itself.
void ShowMessageBox(const char* caption, const char* text) {
    platform::ShowMessageBox(caption != nullptr ? caption : "", text != nullptr ? text : "", platform::BoxOk);
}

void ShowPlainMessageBox(const char* caption, const char* text) {
    platform::ShowMessageBox(caption != nullptr ? caption : "", text != nullptr ? text : "", platform::BoxOk);
}

// A program the desktop starts opens its window under a full-screen game: the game steps aside
// to the task bar first. A game in a window leaves the desktop's programs to raise themselves.
void BringDesktopToFront() {
    if (platform::IsWindowFullScreen()) {
        platform::MinimiseWindow();
    }
}

void PostCloseMessage() {
    platform::Message message;
    message.type = platform::MessageType::Close;
    platform::PostMessage(message);
}

int GetDesktopBitDepth() { return platform::GetDesktopBitDepth(); }
