// A command a message box's button runs on the dialog that opened the box: the dialog may be gone
// by the time the button is chosen, and then the command does nothing.
#pragma once

#include "engine/ui/JCallback.h"
#include "engine/ui/JWindow.h"

template <typename Dialog>
class CWatchedCommand : public CJCallback {
public:
    using Method = void (Dialog::*)();

    CWatchedCommand(Dialog* dialog, Method run) : dialog(dialog), run(run) {}

    void Invoke() override {
        if (auto* open = static_cast<Dialog*>(dialog.Get())) {
            (open->*run)();
        }
    }

private:
    CJWindowWatch dialog;
    Method run;
};
