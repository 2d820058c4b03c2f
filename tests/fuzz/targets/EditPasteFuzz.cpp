// Text pasted into an edit field from the clipboard: the first byte picks the field's rules (numbers
// only, upper case, a length limit, overwrite, a selection to replace), the rest goes on the
// clipboard as "Text"; the field is pasted into twice, drawn at 16 and 8 bits, and its text copied.
#include <string>
#include <vector>

#include "engine/core/ClipboardBuffer.h"
#include "engine/graphics/Frame.h"
#include "engine/ui/JEditField.h"
#include "engine/ui/ScreenWindow.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// The insert mode and the clipboard as they were, however the entry is left.
struct FieldState {
    ~FieldState() {
        CJEditField::SetInsertMode(true);
        SetClipboardBytes("Text", "", 0);
    }
};

void Paint(CScreenWindow& screen, int depth) {
    CFrame frame;
    frame.Create(160, 40, depth);
    screen.Draw(&frame);
}

void FuzzEditPaste(const uint8_t* data, size_t size) {
    if (size == 0) {
        return;
    }
    const uint8_t rules = data[0];
    fuzz::ToolkitScope toolkit;
    FieldState state;
    CFrame screenFrame;
    screenFrame.Create(160, 40, 16);
    CScreenWindow screen(&screenFrame, &fuzz::BoxFont());
    auto* field = screen.AddChild(std::make_unique<CJEditField>(&screen, "start"), Place::Keep, nullptr, 0, 0,
                                  PlaceFlags::KeepParentSize);
    field->MoveTo(4, 4);
    screen.ActivateChild(field);
    field->SetNumericOnly((rules & 1) != 0);
    field->SetUpperCase((rules & 2) != 0);
    if ((rules & 4) != 0) {
        field->SetMaximumLength(rules >> 4);
    }
    CJEditField::SetInsertMode((rules & 8) == 0);
    SetClipboardBytes("Text", data + 1, static_cast<unsigned>(size - 1));
    (void)field->Paste();
    Paint(screen, 16);
    (void)field->Paste();
    Paint(screen, 16);
    Paint(screen, 8);
    (void)field->Copy();
    (void)field->Cut();
    Paint(screen, 16);
}

std::vector<std::string> EditPasteSeeds() {
    return {
        std::string("\x00", 1) + "hello world",
        std::string("\x01", 1) + "12ab\xE9" + "3",
        std::string("\x32", 1) + "caps and a limit",
        std::string("\x08", 1) + std::string(300, 'x'),
        std::string("\x00", 1) + "tab\there\r\nnext\x7f line",
    };
}

}  // namespace

CAROMBLE_FUZZ_TARGET("edit-paste", FuzzEditPaste, EditPasteSeeds);
