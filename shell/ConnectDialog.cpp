// The connect dialog.
#include "shell/ConnectDialog.h"

#include "engine/ui/JCallback.h"

// The message argument is ignored, and the completion is kept until SetCompletion replaces it.
CConnectDialog::CConnectDialog(CJWindow* parent, const char* title, const char* /*message*/,
                               std::unique_ptr<CJCallback> completion)
    : CJDialog(parent, title), completion(std::move(completion)) {
    // The dialog is a fixed 400 by 200 rectangle at the origin.
    SetRect(CRect{0, 0, 400, 200});
    AddCloseButton();
}

CConnectDialog::~CConnectDialog() = default;

void CConnectDialog::SetCompletion(std::unique_ptr<CJCallback> newCompletion) { completion = std::move(newCompletion); }
