// A button for one action of a player's controls: it shows the action's name, its binding in a text
// beside it, captures a new binding when clicked and clears it on Delete.
#pragma once

#include <cstdint>

#include "engine/ui/JButton.h"

class CJStaticText;
class CPlayerControls;

class CBindingButton : public CJButton {
public:
    explicit CBindingButton(CJWindow* parent);
    // A capture still under way ends as if cancelled, and the root takes input again.
    ~CBindingButton() override;

    void Draw(CFrameInterface* surface) override;
    bool OnKeyDown(TypedKey key) override;
    void Click() override;

    // Runs the capture for one frame: the player's next input becomes the binding.
    virtual void PollCapture();

    // The button shows action i of the controls (null: nothing).
    void Bind(CPlayerControls* newControls, uint32_t i);
    void RefreshBindingText();
    // The text window that shows the binding; not owned.
    void SetBindingText(CJStaticText* window) { bindingText = window; }
    CJStaticText* GetBindingText() const { return bindingText; }
    CPlayerControls* GetControls() const { return controls; }
    uint32_t GetActionIndex() const { return action; }
    bool IsCapturing() const { return capturing; }

private:
    CJStaticText* bindingText = nullptr;
    CPlayerControls* controls = nullptr;
    uint32_t action = 0;
    bool capturing = false;
};
