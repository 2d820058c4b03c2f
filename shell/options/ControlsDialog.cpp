// The controls dialog: its pages of binding buttons, the device list, force feedback and closing.
#include "shell/options/ControlsDialog.h"

#include <algorithm>

#include "engine/core/LocalizedString.h"
#include "engine/core/Settings.h"
#include "engine/core/ValueNameList.h"
#include "engine/input/ForceFeedback.h"
#include "engine/input/Joystick.h"
#include "engine/input/PlayerControls.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JDropList.h"
#include "engine/ui/JPanel.h"
#include "engine/ui/JStaticText.h"
#include "engine/ui/JTabControl.h"
#include "platform/Joystick.h"
#include "shell/options/BindingButton.h"
#include "shell/options/DiscardChangesDialog.h"

namespace {

const CLocalizedString kTitle("Controls Configuration", "");
const CLocalizedString kForceFeedbackText("Enable Force-Feedback", "");
const CLocalizedString kJoystickSetupText(" &Joystick Setup and Calibration ", "");
const CLocalizedString kResetText("&Reset To Default Controls", "");
const CLocalizedString kOkText("    &OK    ", "");
const CLocalizedString kCancelText(" &CANCEL ", "");
// The mouse is always the list's first entry, with kMouseId as its data; joysticks follow with
// their system ids.
const CLocalizedString kMouseEntry("0: Mouse", "");

// Sizes every binding text.
constexpr const char* kBindingTemplate = "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";
// Stands for the mouse wherever a device id is expected; joystick ids start at 0, so the two never
// meet.
constexpr int kMouseId = -1;
// The tab control is cut to this height after fitting its pages; a taller page scrolls, since
// BuildPages gives each page a scroll extent.
constexpr int kMostTabHeight = 300;
// The device list takes the width of its longest entry, up to this.
constexpr uint32_t kDeviceListUnits = 60;

// Raised by each constructor and lowered by each destructor; IsControlsDialogOpen reads it.
int g_openControlsDialogs = 0;

// The joystick ids to look at: every device the system lists, and the controls' own one even when
// it is unplugged (the system then numbers fewer devices than that id).
int JoystickIdCount(const CPlayerControls& controls) {
    // With two joysticks listed and the controls on id 4, ids 0 to 4 are looked at;
    // BuildDeviceList skips 2 and 3 unless connected.
    return std::max(platform::GetJoystickCount(), controls.GetJoystickId() + 1);
}

bool HasForceFeedback(const CPlayerControls* controls) {
    return GetForceFeedback().HasDevice(controls, CForceFeedback::kPlayerDevice);
}

}  // namespace

// The settings key for one device's switch: kMouseId gives "Enable ForceFeedback on Device Mouse",
// and id 2 gives "Enable ForceFeedback on Device 2". It takes a device id, not a list entry.
CString ForceFeedbackKey(int deviceId) {
    CString key("Enable ForceFeedback on Device ");
    if (deviceId == kMouseId) {
        key.Append("Mouse");
    } else {
        key.AppendFormat("%d", deviceId);
    }
    return key;
}

CControlsDialog::CControlsDialog(CJWindow* parent, CPlayerControls* editedControls)
    : CJDialog(parent, kTitle.GetText()), controls(editedControls) {
    ++g_openControlsDialogs;
    if (controls != nullptr) {
        // Taken before any edit: Close and OK compare against this snapshot through
        // DiffersFromSnapshot.
        controls->SnapshotBindings();
    }
    AddCloseButton();
    auto ownedTabControl = std::make_unique<CJTabControl>(this);
    tabControl = ownedTabControl.get();
    BuildPages();
    AddChild(std::move(ownedTabControl), Place::TopLeft, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);

    // The switch has to exist before ShowForceFeedbackSwitch runs below.
    forceFeedbackSwitch = AddChild(std::make_unique<CJChoiceButton>(this, kForceFeedbackText.GetText()),
                                   Place::CenteredBelowPrevious, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    // The names are built first because the drop list is handed deviceNames and shows them without
    // owning them.
    BuildDeviceList();
    deviceList = AddChild(std::make_unique<CJDropList>(this, deviceNames.get(), kDeviceListUnits),
                          Place::CenteredBelowPrevious, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    deviceList->SelectByData(selectedDevice, true);
    ShowForceFeedbackSwitch();

    joystickSetupButton = AddChild(std::make_unique<CJButton>(this, kJoystickSetupText.GetText()),
                                   Place::CenteredBelowPrevious, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    resetButton = AddChild(std::make_unique<CJButton>(this, kResetText.GetText()), Place::CenteredBelowPrevious,
                           nullptr, 0, 6, PlaceFlags::None);
    okButton = AddChild(std::make_unique<CJButton>(this, kOkText.GetText()), Place::CenteredBelowPrevious, nullptr, 0,
                        8, PlaceFlags::None);
    // Moves OK left by half its width, less two layout units, so that OK and Cancel to its right
    // sit about the centre line rather than OK alone.
    okButton->SetX(okButton->GetRect().left - okButton->GetWidth() / 2 + 2 * GetLayoutUnit());
    cancelButton = AddChild(std::make_unique<CJButton>(this, kCancelText.GetText()), Place::RightOfPrevious, nullptr,
                            kDefaultGap, kDefaultGap, PlaceFlags::None);

    // The joystick is read again before the buttons are bound, so the binding texts show the
    // device as it is now.
    if (controls != nullptr) {
        (void)controls->RefreshJoystick();
    }
    BindAllButtons();
    SetDefaultButton(okButton);
    SetCancelButton(cancelButton);
}

CControlsDialog::~CControlsDialog() {
    --g_openControlsDialogs;
    // The list shows the dialog's names: it goes before them.
    DestroyChild(deviceList);
    deviceList = nullptr;
    // The question was made with this dialog and its controls, so it goes with them.
    if (CJWindow* question = discardQuestion.Get()) {
        question->DeleteSelf();
    }
}

void CControlsDialog::BuildPages() {
    // With null controls there are no actions, and so no pages or buttons.
    const uint32_t count = controls != nullptr ? controls->GetActionCount() : 0;
    bindingButtons.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        const char* group = controls->GetActionGroup(i);
        // Pages are found by the action's group name. The first action of a group makes its page,
        // so pages come in the order their groups first appear.
        CJWindow* page = tabControl->FindPage(group);
        if (page == nullptr) {
            auto ownedPage = std::make_unique<CJPanel>(tabControl, group);
            page = ownedPage.get();
            (void)tabControl->AddPage(std::move(ownedPage));
        }
        auto ownedButton = std::make_unique<CBindingButton>(page);
        auto* button = ownedButton.get();
        bindingButtons[i] = button;
        // The first button of a page goes top-left, and each later one below the one before.
        const bool first = !page->HasChildren();
        page->AddChild(std::move(ownedButton), first ? Place::TopLeft : Place::BelowPrevious, nullptr, kDefaultGap,
                       kDefaultGap, PlaceFlags::None);
        button->Bind(controls, i);
    }
    for (CBindingButton* button : bindingButtons) {
        button->FitSize();
    }
    // Each page's buttons take the width of its widest, then the binding texts go to their right.
    for (int p = 0; p < tabControl->GetPageCount(); ++p) {
        CJWindow* page = tabControl->GetPage(p);
        page->EqualizeWidths(page->GetFrontChild(), page->GetBackChild());
    }
    // The texts are added only after the widths are equalized, so they sit right of each button's
    // final width. The template sets their size, and SetTextKeepSize keeps that size for the real
    // text.
    for (CBindingButton* button : bindingButtons) {
        auto* text =
            button->GetParent()->AddChild(std::make_unique<CJStaticText>(button->GetParent(), kBindingTemplate),
                                          Place::RightOf, button, kDefaultGap, kDefaultGap, PlaceFlags::None);
        text->SetOutline(true);
        button->SetBindingText(text);
        button->RefreshBindingText();
    }
    for (int p = 0; p < tabControl->GetPageCount(); ++p) {
        CJWindow* page = tabControl->GetPage(p);
        // The back child is the last binding text added, so the page scrolls down to its bottom
        // plus the margin; the width extent stays as it was.
        const CJWindow* last = page->GetBackChild();
        page->SetScrollExtent(page->GetScrollState()->extentWidth,
                              page->GetMargin() + (last != nullptr ? last->GetRect().bottom : 0));
        page->EnableScrollBars(true);
    }
    tabControl->FitToPages();
    if (tabControl->GetHeight() > kMostTabHeight) {
        tabControl->SetHeight(kMostTabHeight);
    }
    tabControl->SelectPage(0, true);
}

void CControlsDialog::BuildDeviceList() {
    // selectedDevice ends as the list entry of the controls' own device, or 0 (the mouse) when
    // that device is the mouse or none. Example: own id 1, joystick 0 unplugged, 1 unplugged, 2
    // connected: entries Mouse, "2: …" (id 1), "3: …" (id 2), and selectedDevice is 1, taken as
    // ids.size() just before id 1 is pushed.
    auto names = std::make_unique<CNamedValueList>();
    std::vector<int> ids;
    selectedDevice = 0;
    (void)names->Add(CString(kMouseEntry.GetText()), kMouseId);
    ids.push_back(kMouseId);
    // Without controls the own device is the mouse, and only the system's count is looked at.
    const int own = controls != nullptr ? controls->GetJoystickId() : kMouseId;
    const int count = controls != nullptr ? JoystickIdCount(*controls) : platform::GetJoystickCount();
    for (int n = 0; n < count; ++n) {
        if (n == own) {
            selectedDevice = static_cast<int>(ids.size());
        }
        if (n != own && !IsJoystickConnected(static_cast<uint32_t>(n))) {
            continue;
        }
        CString name;
        // The n == own test comes before the dereference: with null controls own is kMouseId and
        // never equals n.
        if (!ReadJoystickName(static_cast<uint32_t>(n), &name) && n == own && controls->GetJoystick() != nullptr) {
            // Unplugged, the device has no name from the system: the one the controls last read stands in.
            name = controls->GetJoystick()->GetName();
        }
        CString entry;
        // Entries number devices from 1, while the entry's data keeps the 0-based id.
        entry.Format("%d: %s", n + 1, name.GetText());
        (void)names->Add(entry, n);
        ids.push_back(n);
    }
    // deviceIds[k] is the device id of list entry k.
    deviceIds = std::move(ids);
    // The list switches to the new names before the old ones go.
    std::unique_ptr<CNamedValueList> previous = std::move(deviceNames);
    deviceNames = std::move(names);
    if (deviceList != nullptr) {
        deviceList->SetNamedList(deviceNames.get());
        deviceList->SelectByData(selectedDevice, true);
    }
}

// An entry out of range, or no list, gives an empty string.
CString CControlsDialog::GetDeviceText(int entry) const {
    return deviceNames != nullptr && entry >= 0 && entry < deviceNames->GetCount() ? deviceNames->GetNameString(entry)
                                                                                   : CString();
}

CJDialog* CControlsDialog::GetDiscardQuestion() const { return static_cast<CJDialog*>(discardQuestion.Get()); }

// Binding again re-reads each action's name and its binding text.
void CControlsDialog::BindAllButtons() {
    for (uint32_t i = 0; i < bindingButtons.size(); ++i) {
        bindingButtons[i]->Bind(controls, i);
    }
}

void CControlsDialog::RefreshBindings() {
    if (controls != nullptr) {
        (void)controls->RefreshJoystick();
    }
    BindAllButtons();
}

// Checked by the selected device's key, usable only where the controls' device can play effects.
void CControlsDialog::ShowForceFeedbackSwitch() {
    // A missing key reads as 1, so the switch starts checked wherever the device can play effects.
    const bool available = HasForceFeedback(controls);
    const int key = ReadIniInt(SettingsLocation.fileName, SettingsLocation.section,
                               ForceFeedbackKey(GetDeviceId(selectedDevice)).GetText(), 1);
    forceFeedbackSwitch->SetChecked(available && key != 0);
    forceFeedbackSwitch->SetEnabled(available);
}

void CControlsDialog::ApplyForceFeedbackKey() {
    const int key = ReadIniInt(SettingsLocation.fileName, SettingsLocation.section,
                               ForceFeedbackKey(GetDeviceId(selectedDevice)).GetText(), 1);
    GetForceFeedback().SetEnabled(key != 0);
}

// The key is written, then read back, so the engine's switch follows what the settings file holds.
void CControlsDialog::OnForceFeedbackSwitch() {
    WriteIniInt(SettingsLocation.fileName, SettingsLocation.section,
                ForceFeedbackKey(GetDeviceId(selectedDevice)).GetText(), forceFeedbackSwitch->IsChecked() ? 1 : 0);
    ApplyForceFeedbackKey();
}

void CControlsDialog::OnDeviceChosen() {
    const TreeItem entry = deviceList->GetSelectedItem();
    // A negative entry (nothing selected) or one past the ids is ignored.
    if (entry < 0 || entry >= GetDeviceCount()) {
        return;
    }
    selectedDevice = entry;
    if (controls != nullptr) {
        controls->SelectJoystick(GetDeviceId(selectedDevice));
    }
    RefreshBindings();
    ShowForceFeedbackSwitch();
    // Without an effects device, force feedback is switched off whatever the key says.
    if (!HasForceFeedback(controls)) {
        GetForceFeedback().SetEnabled(false);
    } else {
        ApplyForceFeedbackKey();
    }
}

// This system has no joystick settings program to start: the devices are looked at again instead.
void CControlsDialog::RescanDevices() {
    // The joystick is re-read before the list is rebuilt, so the list reflects the controls'
    // current device.
    RefreshBindings();
    BuildDeviceList();
    ShowForceFeedbackSwitch();
}

bool CControlsDialog::IsBindingButton(const CJWindow* window) const {
    return window != nullptr && std::find(bindingButtons.begin(), bindingButtons.end(), window) != bindingButtons.end();
}

void CControlsDialog::Update(float seconds) {
    // Polled every frame, so a device plugged in or out shows in the binding texts while the
    // dialog is open.
    if (controls != nullptr && controls->PollJoystickChange()) {
        RefreshBindings();
    }
    CJDialog::Update(seconds);
}

bool CControlsDialog::Close() {
    // Returns true only when the dialog is gone. With changes it asks first, and returns false
    // until the question decides.
    if (controls == nullptr || !controls->DiffersFromSnapshot()) {
        DeleteSelf();
        return true;
    }
    // Only one question at a time: further closes while it is open just return false.
    if (!discardQuestion) {
        auto* question = OpenModal(std::make_unique<CDiscardChangesDialog>(nullptr, this, controls), Place::Keep);
        const CRect& place = GetRect();
        // Centres the question on the dialog: a dialog at left 100 and width 400, with a question
        // 200 wide, puts the question at x 200.
        question->MoveTo(place.left + (place.Width() - question->GetWidth()) / 2,
                         place.top + (place.Height() - question->GetHeight()) / 2);
        if (CJWindow* host = question->GetParent()) {
            host->ActivateChild(question);
        }
        discardQuestion.Set(question);
    }
    return false;
}

void CControlsDialog::Notify(CJWindow* child, WindowNotice code) {
    if (code == WindowNotice::Invoked) {
        if (child == joystickSetupButton) {
            RescanDevices();
            return;
        }
        // Cancel goes through Close, so unsaved changes are asked about first.
        if (child == cancelButton) {
            (void)Close();
            return;
        }
        if (child == okButton) {
            if (controls != nullptr && controls->DiffersFromSnapshot()) {
                controls->SaveBindings(nullptr);
            }
            DeleteSelf();
            return;
        }
        if (child == resetButton) {
            if (controls != nullptr) {
                // The defaults replace the bindings, then every button shows them.
                controls->RestoreDefaults();
            }
            RefreshBindings();
            return;
        }
        // A switch notice is handled only where effects exist; otherwise it goes to the base
        // dialog below.
        if (child == forceFeedbackSwitch && HasForceFeedback(controls)) {
            OnForceFeedbackSwitch();
            return;
        }
    } else if (code == WindowNotice::Changed) {
        if (child == deviceList) {
            OnDeviceChosen();
            return;
        }
        // A capture that ended with a new binding may have moved an input from another action, so
        // every button is refreshed.
        if (IsBindingButton(child)) {
            RefreshBindings();
            return;
        }
    }
    CJDialog::Notify(child, code);
}

// True while any controls dialog is alive, including one waiting on its discard question.
bool IsControlsDialogOpen() { return g_openControlsDialogs > 0; }
