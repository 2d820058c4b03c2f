// Force feedback: devices and the effect project.
#pragma once

class CForceFeedback {
public:
    bool HasDevice() const { return false; }
};

// The force-feedback singleton, initialised on its first call.
CForceFeedback& GetForceFeedback();
