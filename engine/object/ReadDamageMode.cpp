// The damage mode of a read of object text.
#include "engine/object/ReadDamageMode.h"

#include "engine/core/FileStream.h"
#include "engine/core/String.h"
#include "platform/MessageBox.h"

// Holds the per-stream damage state of an object-text read. StopAtDamage turns stopping on and
// resets both the damage flag and the array-object allowance. The free functions find that state
// by a dynamic_cast of the stream. A stream that is not also a CReadDamageMode, or whose mode is
// off, keeps reporting, where ReportTextFault ends the program.
void CReadDamageMode::StopAtDamage(uint32_t maxObjects) {
    stops = true;
    damaged = false;
    maxArrayObjects = maxObjects;
    arrayObjectsLeft = maxObjects;
}

bool CReadDamageMode::TakeArrayObject() {
    if (!stops || maxArrayObjects == kAnyArrayObjects) {
        return true;
    }
    // With maxObjects 2, the first two calls each take one, and the third marks the read damaged
    // and returns false.
    if (arrayObjectsLeft == 0) {
        damaged = true;
        return false;
    }
    --arrayObjectsLeft;
    return true;
}

CReadDamageMode* StoppingModeOf(CFileStream* stream) {
    // The object stream carries the mode beside its file stream.
    auto* mode = dynamic_cast<CReadDamageMode*>(stream);
    return mode != nullptr && mode->StopsAtDamage() ? mode : nullptr;
}

bool IsReadDamaged(CFileStream* stream) {
    const CReadDamageMode* mode = StoppingModeOf(stream);
    return mode != nullptr && mode->IsDamaged();
}

void MarkReadDamaged(CFileStream* stream) {
    if (CReadDamageMode* mode = StoppingModeOf(stream)) {
        mode->MarkDamaged();
    }
}

void ReportTextFault(CFileStream* stream, const char* caption, const CString& text) {
    CReadDamageMode* mode = StoppingModeOf(stream);
    if (mode == nullptr) {
        platform::FatalExit(caption, text.GetText());
    }
    mode->MarkDamaged();
}
