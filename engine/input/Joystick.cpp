// Joysticks: the device's raw axes, buttons and hat reduced to input bits.
#include "engine/input/Joystick.h"

#include <cmath>

#include "engine/core/LocalizedString.h"
#include "platform/Clock.h"
#include "platform/Joystick.h"

namespace {

const CLocalizedString kButtonWord("Button", "");

// Returned by QueryJoystickOemName when the device does not open; 0 means success.
constexpr int kNoCanDo = 166;
// A stick that has not moved for longer than this many milliseconds reads as centred.
constexpr uint32_t kIdleMs = 30000;
// Positions after the dead zone must change by more than this on either axis to count as movement
// for the idle rule.
constexpr float kMoveThreshold = 0.35f;

// Indexed by bit minus 24, in the bit order of kHatLeft through kStickDown.
constexpr const char* kDirectionNames[8] = {"Hat Left", "Hat Right", "Hat Up", "Hat Down",
                                            "Left",     "Right",     "Up",     "Down"};

float ApplyDeadZone(float raw, float zone, float scale) {
    if (raw < -zone) {
        return scale * (raw + zone);
    }
    if (raw > zone) {
        return (raw - zone) * scale;
    }
    return 0.0f;
}

// The direction bands overlap, so a reading between two directions sets both: 4500 gives up and
// right, and 18000 gives only down.
uint32_t HatBits(uint32_t pov) {
    if (pov == platform::kHatCentred) {
        return 0;
    }
    uint32_t bits = 0;
    // Up is the only band that wraps: it takes values above 28500 up to 36000 and those below
    // 7500.
    if ((pov > 28500 && pov < 36001) || pov < 7500) {
        bits |= CJoystick::kHatUp;
    }
    if (pov > 1500 && pov < 16500) {
        bits |= CJoystick::kHatRight;
    }
    if (pov > 10500 && pov < 25500) {
        bits |= CJoystick::kHatDown;
    }
    if (pov > 19500 && pov < 34500) {
        bits |= CJoystick::kHatLeft;
    }
    return bits;
}

// The string is rebuilt from the span between the first and last non-blank characters; a string of
// blanks only becomes empty.
void TrimBlanks(CString& text) {
    const char* begin = text.GetText();
    const char* end = begin + text.GetLength();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (begin < end && blank(*begin)) {
        ++begin;
    }
    while (end > begin && blank(end[-1])) {
        --end;
    }
    CString trimmed;
    trimmed.SetText(begin, static_cast<uint32_t>(end - begin));
    text = trimmed;
}

}  // namespace

// The result of Open is dropped; callers check IsValid.
CJoystick::CJoystick(uint32_t newId) { (void)Open(newId); }

CJoystick::~CJoystick() = default;

bool CJoystick::Open(uint32_t newId) {
    // A zero mask hides every input until Poll has seen it released, so a button held while
    // opening does not fire at once.
    releasedMask = 0;
    name = "No Joystick";
    valid = false;
    id = newId;
    device = platform::OpenJoystick(newId);
    if (device == nullptr) {
        return false;
    }
    platform::JoystickReading reading;
    // A device that opens but cannot be read is closed again, which leaves the joystick invalid.
    if (!device->Read(reading)) {
        device.reset();
        return false;
    }
    for (int axis = 0; axis < 4; ++axis) {
        const platform::JoystickAxisRange range = device->GetAxisRange(axis);
        // Offset and factor map the axis range onto 0..2 for the first two axes (Poll subtracts 1
        // to give -1..1) and onto 0..1 for the others: range 0..65535 gives factor 2/65535, so a
        // reading of 65535 becomes 2 - 1 = 1.
        axisOffsets[axis] = -range.minimum;
        const int64_t span = static_cast<int64_t>(range.maximum) - range.minimum;
        // An axis without range reads 0 instead of dividing by zero.
        axisFactors[axis] = span > 0 ? (axis < 2 ? 2.0f : 1.0f) / static_cast<float>(span) : 0.0f;
    }
    // A failed query and an empty name both give the fallback name.
    if (QueryJoystickOemName(newId, &name) != 0 || name.IsEmpty()) {
        name = "Unknown Joystick";
    }
    valid = true;
    return true;
}

void CJoystick::SetDeadZones(float xZone, float yZone) {
    xDeadZone = xZone;
    // The scale stretches what lies outside the zone back to 1: zone 0.2 gives 1.25, the default.
    xScale = 1.0f / (1.0f - xZone);
    yDeadZone = yZone;
    yScale = 1.0f / (1.0f - yZone);
}

uint32_t CJoystick::Poll() {
    // These are cleared first, so an invalid or unreadable device reports no inputs and a centred
    // stick.
    inputs = 0;
    x = y = 0.0f;
    platform::JoystickReading reading;
    if (valid && device != nullptr && device->Read(reading)) {
        auto axisValue = [&](int axis) {
            return static_cast<float>(static_cast<int64_t>(reading.axes[axis]) + axisOffsets[axis]) * axisFactors[axis];
        };
        z = axisValue(2);
        r = axisValue(3);
        // An axis without range skips the subtraction, so it reads 0 rather than -1.
        const float rawY = axisFactors[1] != 0.0f ? axisValue(1) - 1.0f : 0.0f;
        const float rawX = axisFactors[0] != 0.0f ? axisValue(0) - 1.0f : 0.0f;
        x = ApplyDeadZone(rawX, xDeadZone, xScale);
        y = ApplyDeadZone(rawY, yDeadZone, yScale);
        // This runs after the dead zone and before the direction bits, so an idle stick also sets
        // no stick bits.
        ApplyIdleRule();
        if (y < 0.0f) {
            inputs |= kStickUp;
        } else if (y > 0.0f) {
            inputs |= kStickDown;
        }
        if (x < 0.0f) {
            inputs |= kStickLeft;
        } else if (x > 0.0f) {
            inputs |= kStickRight;
        }
        inputs |= reading.buttons & kButtonMask;
        inputs |= HatBits(reading.pov);
    }
    // Every bit not held now joins the mask for good, and a bit stays hidden from the result until
    // it has been seen released once.
    releasedMask |= ~inputs;
    inputs &= releasedMask;
    return inputs;
}

// A stick left alone for a long time counts as centred until it moves clearly.
void CJoystick::ApplyIdleRule() {
    const uint32_t now = platform::TickCount();
    if (!stickSeen) {
        stickSeen = true;
        lastStickX = x;
        lastStickY = y;
        // The start is backdated by the whole idle time, so after any further time without
        // movement the stick already counts as idle; on this first poll the difference equals
        // kIdleMs, which is not yet greater.
        lastMoveTime = now - kIdleMs;
    }
    if (std::abs(x - lastStickX) > kMoveThreshold || std::abs(y - lastStickY) > kMoveThreshold) {
        lastStickX = x;
        lastStickY = y;
        lastMoveTime = now;
    }
    if (static_cast<int32_t>(now - lastMoveTime) > static_cast<int32_t>(kIdleMs)) {
        x = y = 0.0f;
    }
}

void CJoystick::DescribeControl(int bit, CString* text) const {
    if (text == nullptr) {
        return;
    }
    // Bits 24 to 31 are hat and stick directions; all lower bits are numbered buttons, with bit 0
    // as Button 1.
    if (bit >= 24 && bit < 32) {
        *text = kDirectionNames[bit - 24];
        return;
    }
    text->Format("%s %d", kButtonWord.GetText().GetText(), bit + 1);
}

void CJoystick::DescribeControls(uint32_t mask, CString* text) const {
    if (text == nullptr) {
        return;
    }
    text->Empty();
    // Lowest bit first: a mask with bits 0 and 24 gives "Joy Button 1+Hat Left".
    for (int bit = 0; bit < 32; ++bit) {
        if ((mask & (1u << bit)) == 0) {
            continue;
        }
        text->Append(text->IsEmpty() ? "Joy " : "+");
        CString control;
        DescribeControl(bit, &control);
        *text += control;
    }
}

// The device is opened only to test one read, and it closes when this returns.
bool IsJoystickConnected(uint32_t id) {
    auto device = platform::OpenJoystick(id);
    platform::JoystickReading reading;
    return device != nullptr && device->Read(reading);
}

bool ReadJoystickName(uint32_t id, CString* name) {
    CString found;
    if (QueryJoystickOemName(id, &found) != 0) {
        return false;
    }
    // The name is trimmed here as well, so the empty check sees only non-blank names.
    TrimBlanks(found);
    if (found.IsEmpty()) {
        return false;
    }
    if (name != nullptr) {
        *name = found;
    }
    return true;
}

int QueryJoystickOemName(uint32_t id, CString* name) {
    auto device = platform::OpenJoystick(id);
    // The name is emptied before the open, so a failure leaves no stale name.
    if (name != nullptr) {
        name->Empty();
    }
    if (device == nullptr) {
        return kNoCanDo;
    }
    CString found(device->GetName().c_str());
    TrimBlanks(found);
    if (name != nullptr) {
        *name = found;
    }
    return 0;
}
