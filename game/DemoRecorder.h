// CDemoRecorder: the one player of recorded clips. It reads clip files whole into its stream and,
// once per drawn frame, runs the stream's commands up to the frame's end; stream handlers ask it
// whether a clip plays and draw on its target frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/DemoStream.h"

class CFrameInterface;
class CJCallback;

class CDemoRecorder {
public:
    static constexpr int32_t kPlaying = 1;
    static constexpr int32_t kIdle = 2;
    // A clip beyond this is not one the game recorded: it plays nothing, like a file that is missing.
    static constexpr uint32_t kMaxClipBytes = 64u << 20;

    // Idle, with the command table of every registered command.
    CDemoRecorder();
    ~CDemoRecorder();
    CDemoRecorder(const CDemoRecorder&) = delete;
    CDemoRecorder& operator=(const CDemoRecorder&) = delete;

    // Starts the clip on the target frame: fresh name caches, the stream holding only this file, two
    // updates per drawn frame. A clip that cannot be read whole changes nothing.
    void PlayFile(CFrameInterface* target, const char* path, uint32_t openFlags);
    // Chains a clip behind the data already held; state, read position and caches stay.
    void AppendFile(const char* path, uint32_t openFlags);
    // Runs the commands of one recorded frame; once the data is used up the clip ends here.
    void PlayFrame();
    // Ends the clip (or confirms the idle state): the completion handler runs even when idle.
    void Stop();
    // Owns the handler; the previous one is deleted.
    void SetCompletionHandler(std::unique_ptr<CJCallback> handler);

    bool IsPlaying() const { return state == kPlaying; }
    int32_t GetState() const { return state; }
    CDemoStream& GetStream() { return *stream; }
    // The frame the clip's drawing commands draw on (not owned).
    CFrameInterface* GetTargetFrame() const { return targetFrame; }
    void SetTargetFrame(CFrameInterface* frame) { targetFrame = frame; }
    CJCallback* GetCompletionHandler() const { return completionHandler.get(); }

private:
    // The file's bytes when it opens, reads whole and is not too large.
    [[nodiscard]] static bool ReadClip(const char* path, uint32_t openFlags, std::vector<uint8_t>& bytes);
    void Finish();

    int32_t state = kIdle;
    std::unique_ptr<CDemoStream> stream;
    CFrameInterface* targetFrame = nullptr;
    std::unique_ptr<CJCallback> completionHandler;
    // A handler replaced while it runs is deleted once it has returned.
    std::unique_ptr<CJCallback> retiredHandler;
    bool invokingHandler = false;
};

// The process-wide recorder, made on first use.
CDemoRecorder& GetDemoRecorder();
// Set by a clip's end-of-frame command, cleared when a frame starts playing.
bool IsDemoEndOfFrame();
