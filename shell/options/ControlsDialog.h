// The controls dialog: one player's bindings on a page per action group, the input device with its
// force-feedback switch, a reset to the defaults, and OK or CANCEL (which asks before it throws
// changes away).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/String.h"
#include "engine/ui/JDialog.h"

class CBindingButton;
class CJButton;
class CJChoiceButton;
class CJDropList;
class CJTabControl;
class CNamedValueList;
class CPlayerControls;

class CControlsDialog : public CJDialog {
public:
    CControlsDialog(CJWindow* parent, CPlayerControls* controls);
    ~CControlsDialog() override;

    // Reads the chosen joystick again when it changed.
    void Update(float seconds) override;
    // Asks first when the bindings changed since the dialog opened; false while it asks.
    bool Close() override;
    void Notify(CJWindow* child, WindowNotice code) override;

    // The set the dialog edits.
    CPlayerControls* GetControls() const { return controls; }
    uint32_t GetBindingButtonCount() const { return static_cast<uint32_t>(bindingButtons.size()); }
    CBindingButton* GetBindingButton(uint32_t i) const { return bindingButtons.at(i); }
    CJTabControl* GetTabControl() const { return tabControl; }
    CJButton* GetJoystickSetupButton() const { return joystickSetupButton; }
    CJButton* GetResetButton() const { return resetButton; }
    CJButton* GetOkButton() const { return okButton; }
    CJChoiceButton* GetForceFeedbackSwitch() const { return forceFeedbackSwitch; }
    CJDropList* GetDeviceList() const { return deviceList; }
    // The device entries: their texts, their ids (-1 the mouse, n joystick n) and the chosen one.
    int GetDeviceCount() const { return static_cast<int>(deviceIds.size()); }
    CString GetDeviceText(int entry) const;
    int GetDeviceId(int entry) const { return deviceIds.at(static_cast<size_t>(entry)); }
    int GetSelectedDevice() const { return selectedDevice; }
    // The question open over the dialog, or null.
    CJDialog* GetDiscardQuestion() const;

private:
    void BuildPages();
    void BuildDeviceList();
    void BindAllButtons();
    void RefreshBindings();
    void ShowForceFeedbackSwitch();
    void ApplyForceFeedbackKey();
    void OnDeviceChosen();
    void OnForceFeedbackSwitch();
    void RescanDevices();
    bool IsBindingButton(const CJWindow* window) const;

    CPlayerControls* controls;
    std::vector<CBindingButton*> bindingButtons;
    CJTabControl* tabControl = nullptr;
    CJButton* resetButton = nullptr;
    CJButton* okButton = nullptr;
    CJButton* cancelButton = nullptr;
    CJButton* joystickSetupButton = nullptr;
    CJChoiceButton* forceFeedbackSwitch = nullptr;
    std::unique_ptr<CNamedValueList> deviceNames;
    CJDropList* deviceList = nullptr;
    int selectedDevice = 0;
    std::vector<int> deviceIds;
    CJWindowWatch discardQuestion;
};

// Whether a controls dialog is open.
bool IsControlsDialogOpen();

// The settings key of a device's force-feedback switch: -1 the mouse, n joystick n.
CString ForceFeedbackKey(int deviceId);
