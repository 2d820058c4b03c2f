// The process-wide keyboard state: a down and a pressed bit per key code (scan code with the
// extended bit, 1..511) and a ring of the last typed characters, fed by the message pump.
#pragma once

#include <cstdint>

#include "engine/core/String.h"
#include "engine/input/ScanCodes.h"

class CKeyboardState {
public:
    static constexpr uint32_t kKeyCount = 512;
    static constexpr uint32_t kRingSize = 10;
    static constexpr uint32_t kDown = 1;
    static constexpr uint32_t kPressed = 2;

    using Filter = bool (*)(void* userData, uint32_t character);

    static CKeyboardState& Get();

    void OnKeyDown(uint32_t code);
    void OnKeyUp(uint32_t code);
    void PutTypedChar(uint32_t character);
    uint32_t GetTypedChar();

    bool IsKeyDown(uint32_t code) const { return code < kKeyCount && (keys[code] & kDown) != 0; }
    bool IsKeyDownOrNone(uint32_t code) const;
    bool IsControlDown() const { return IsKeyDown(scancode::kLeftControl) || IsKeyDown(scancode::kRightControl); }
    bool IsShiftDown() const { return IsKeyDown(scancode::kLeftShift) || IsKeyDown(scancode::kRightShift); }
    bool IsAltDown() const { return IsKeyDown(scancode::kLeftAlt) || IsKeyDown(scancode::kRightAlt); }
    uint32_t GetKeyState(uint32_t code) const { return code < kKeyCount ? keys[code] : 0; }

    bool TakeKeyPress(uint32_t code);
    uint32_t TakeAnyKey();
    uint32_t TakePressedKey();
    uint32_t TakePressedKeyExcept(uint32_t code);

    void ClearPressed(bool noPump);
    void ClearDown(bool noPump);
    void ClearTypedChars(bool noPump);
    void ClearAll(bool noPump);

    void SetFilter(Filter filter, void* userData);
    uint32_t GetTypedCount() const { return count; }

private:
    uint32_t keys[kKeyCount] = {};
    uint8_t ring[kRingSize] = {};
    uint32_t count = 0;
    uint32_t writePos = 0;
    uint32_t readPos = 0;
    Filter filter = nullptr;
    void* filterData = nullptr;
};

// The display name of a key code, or "No Key Mapping" for a code no key gives.
CString GetKeyName(uint32_t code);
// The system's auto-repeat: the wait before the first repeat and the time between repeats, in seconds.
float GetKeyRepeatDelay();
float GetKeyRepeatInterval();

// Words the player types, each calling a function once it has been typed (in either case).
class CKeySequenceList {
public:
    using Callback = void (*)();
    struct Node {
        const char* sequence;  // not owned; outlives the list
        Callback callback;
        Node* next;
        const char* cursor;  // the next character to match
    };

    // Puts the sequence first in the list and makes the list the keyboard's filter.
    static Node* Add(const char* sequence, Callback callback);
    // Forgets every sequence and takes the filter back (tests start from an empty list).
    static void RemoveAll();

private:
    static bool Match(void* userData, uint32_t character);
};
