// Keyboard state fed by the message pump.
#include "engine/input/KeyboardState.h"

#include "engine/core/MessagePump.h"

CKeyboardState& CKeyboardState::Get() {
    static CKeyboardState state;
    return state;
}

void CKeyboardState::OnKeyDown(uint32_t code) {
    if (code < kKeyCount) {
        keys[code] |= kDown | kPressed;
    }
}

void CKeyboardState::OnKeyUp(uint32_t code) {
    if (code < kKeyCount) {
        keys[code] &= ~kDown;
    }
}

void CKeyboardState::PutTypedChar(uint32_t character) {
    if (character == 0) {
        return;
    }
    if (filter != nullptr && filter(filterData, character)) {
        return;
    }
    ring[writePos] = static_cast<uint8_t>(character);
    writePos = (writePos + 1) % kRingSize;
    // One slot stays free, so the ring holds the last nine characters.
    if (++count == kRingSize) {
        count = kRingSize - 1;
        readPos = (readPos + 1) % kRingSize;
    }
}

uint32_t CKeyboardState::GetTypedChar() {
    if (count == 0) {
        return 0;
    }
    uint32_t character = ring[readPos];
    readPos = (readPos + 1) % kRingSize;
    --count;
    return character;
}

bool CKeyboardState::IsKeyDownOrNone(uint32_t code) const { return code == 0 || IsKeyDown(code); }

bool CKeyboardState::TakeKeyPress(uint32_t code) {
    if (code == 0 || code >= kKeyCount) {
        return false;
    }
    bool result = (keys[code] & (kDown | kPressed)) != 0;
    keys[code] &= ~kPressed;
    return result;
}

uint32_t CKeyboardState::TakeAnyKey() {
    for (uint32_t code = 1; code < kKeyCount; ++code) {
        if ((keys[code] & (kDown | kPressed)) != 0) {
            keys[code] &= ~kPressed;
            return code;
        }
    }
    return 0;
}

uint32_t CKeyboardState::TakePressedKey() {
    if (inputBlocked) {
        return 0;
    }
    for (uint32_t code = 1; code < kKeyCount; ++code) {
        if ((keys[code] & kPressed) != 0) {
            keys[code] &= ~kPressed;
            return code;
        }
    }
    return 0;
}

uint32_t CKeyboardState::TakePressedKeyExcept(uint32_t except) {
    for (uint32_t code = 1; code < kKeyCount; ++code) {
        if ((keys[code] & kPressed) != 0) {
            keys[code] &= ~kPressed;
            if (code != except) {
                return code;
            }
        }
    }
    return 0;
}

void CKeyboardState::ClearPressed(bool noPump) {
    if (!noPump) {
        PumpMessages();
    }
    for (uint32_t& key : keys) {
        key &= ~kPressed;
    }
}

void CKeyboardState::ClearDown(bool noPump) {
    if (!noPump) {
        PumpMessages();
    }
    for (uint32_t& key : keys) {
        key &= ~kDown;
    }
}

void CKeyboardState::ClearTypedChars(bool noPump) {
    if (!noPump) {
        PumpMessages();
    }
    count = 0;
    readPos = writePos = 0;
}

void CKeyboardState::ClearAll(bool noPump) {
    ClearPressed(noPump);
    ClearDown(noPump);
    if (!noPump) {
        PumpMessages();
    }
    ClearTypedChars(true);
}

void CKeyboardState::SetFilter(Filter newFilter, void* userData) {
    filter = newFilter;
    filterData = userData;
}

// The usual desktop settings: the second delay step and the fastest speed.
float GetKeyRepeatDelay() { return 0.25f + 1.0f * (1.0f / 3.0f) * 0.75f; }

float GetKeyRepeatInterval() { return 0.033333335f; }
