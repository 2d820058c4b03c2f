// The message that tells the application the screen's brightness or its 16-bit colour format changed.
#pragma once

#include <cstdint>

struct CChangedGammaMessage {
    // value: the new brightness factor, or 0 when the colour format (5-6-5 or 5-5-5) was switched.
    explicit CChangedGammaMessage(float value);
    ~CChangedGammaMessage() = default;

    // The message type id registered under "CChangedGammaMessage" at start-up.
    static int GetTypeId();

    int32_t typeId;
    int32_t reserved = 0;
    float value;
};
