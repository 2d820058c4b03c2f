// CDemoRecorder: the one player of recorded clips. Its stream holds every registered command;
// stream handlers ask it whether a clip plays and draw on its target frame.
#pragma once

#include <cstdint>
#include <memory>

#include "game/DemoStream.h"

class CFrameInterface;

class CDemoRecorder {
public:
    static constexpr int32_t kPlaying = 1;
    static constexpr int32_t kIdle = 2;

    // Idle, with the command table of every registered command.
    CDemoRecorder();
    ~CDemoRecorder();
    CDemoRecorder(const CDemoRecorder&) = delete;
    CDemoRecorder& operator=(const CDemoRecorder&) = delete;

    bool IsPlaying() const { return state == kPlaying; }
    int32_t GetState() const { return state; }
    CDemoStream& GetStream() { return *stream; }
    // The frame the clip's drawing commands draw on (not owned).
    CFrameInterface* GetTargetFrame() const { return targetFrame; }
    void SetTargetFrame(CFrameInterface* frame) { targetFrame = frame; }

private:
    int32_t state = kIdle;
    std::unique_ptr<CDemoStream> stream;
    CFrameInterface* targetFrame = nullptr;
};

// The process-wide recorder, made on first use.
CDemoRecorder& GetDemoRecorder();
