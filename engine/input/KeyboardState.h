// The process-wide keyboard state: a down and a pressed bit per key code (scan code with the
// extended bit, 1..511) and a ring of the last typed characters, fed by the message pump.
#pragma once

#include <cstdint>

class CKeyboardState {
public:
    static constexpr uint32_t kKeyCount = 512;
    static constexpr uint32_t kRingSize = 10;
    static constexpr uint32_t kDown = 1;
    static constexpr uint32_t kPressed = 2;
    static constexpr uint32_t kLeftControl = 29;
    static constexpr uint32_t kRightControl = 285;

    using Filter = bool (*)(void* userData, uint32_t character);

    static CKeyboardState& Get();

    void OnKeyDown(uint32_t code);
    void OnKeyUp(uint32_t code);
    void PutTypedChar(uint32_t character);
    uint32_t GetTypedChar();

    bool IsKeyDown(uint32_t code) const { return code < kKeyCount && (keys[code] & kDown) != 0; }
    bool IsKeyDownOrNone(uint32_t code) const;
    bool IsControlDown() const { return IsKeyDown(kLeftControl) || IsKeyDown(kRightControl); }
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
    void SetInputBlocked(bool blocked) { inputBlocked = blocked; }
    uint32_t GetTypedCount() const { return count; }

private:
    uint32_t keys[kKeyCount] = {};
    uint8_t ring[kRingSize] = {};
    uint32_t count = 0;
    uint32_t writePos = 0;
    uint32_t readPos = 0;
    Filter filter = nullptr;
    void* filterData = nullptr;
    bool inputBlocked = false;
};

// The keyboard's repeat delay and interval in seconds, which the window toolkit's mouse repeat uses.
float GetKeyRepeatDelay();
float GetKeyRepeatInterval();
