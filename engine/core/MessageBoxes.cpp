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

// The desktop's own programs raise their windows themselves.
void BringDesktopToFront() {}

void PostCloseMessage() {
    platform::Message message;
    message.type = platform::MessageType::Close;
    platform::PostMessage(message);
}

int GetDesktopBitDepth() { return platform::GetDesktopBitDepth(); }
