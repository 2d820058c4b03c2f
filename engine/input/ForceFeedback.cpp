// Force feedback. Until haptic devices are supported there is no device.
#include "engine/input/ForceFeedback.h"

CForceFeedback& GetForceFeedback() {
    static CForceFeedback feedback;
    return feedback;
}
