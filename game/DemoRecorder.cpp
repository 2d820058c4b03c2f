// The clip player: reading clips whole, playing them frame by frame, ending and chaining them.
#include "game/DemoRecorder.h"

#include "engine/app/Application.h"
#include "engine/core/FileStream.h"
#include "engine/ui/JCallback.h"
#include "game/DemoCommands.h"

namespace {

// Set only by the end-of-frame command while ReadCommand runs; PlayFrame clears it first and
// leaves its loop once it is set, so each call plays one recorded frame.
bool endOfFrame = false;

// While a clip plays the frame driver runs one update per call and draws every second one.
void SetDrawDivisor(int32_t divisor) {
    // With no application object the divisor is not set at all.
    if (TheApplication != nullptr) {
        TheApplication->drawDivisor = divisor;
    }
}

}  // namespace

// A mask of 0 selects every registered reader, since any type mask ANDed with 0 equals 0.
CDemoRecorder::CDemoRecorder() : stream(std::make_unique<CDemoStream>()) { stream->BuildCommandTable(0); }

CDemoRecorder::~CDemoRecorder() = default;

CDemoRecorder& GetDemoRecorder() {
    static CDemoRecorder recorder;
    return recorder;
}

bool IsDemoEndOfFrame() { return endOfFrame; }

// Fails on a null path, a failed open, a negative size or one above kMaxClipBytes; an empty file
// succeeds with no bytes.
bool CDemoRecorder::ReadClip(const char* path, uint32_t openFlags, std::vector<uint8_t>& bytes) {
    CFileStream file;
    if (path == nullptr || !file.Open(path, openFlags | kOpenRead)) {
        return false;
    }
    const int32_t size = file.GetSize();
    if (size < 0 || static_cast<uint32_t>(size) > kMaxClipBytes) {
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    const bool whole = size == 0 || file.Read(bytes.data(), static_cast<uint32_t>(size)) == static_cast<uint32_t>(size);
    file.Close();
    return whole;
}

void CDemoRecorder::PlayFile(CFrameInterface* target, const char* path, uint32_t openFlags) {
    std::vector<uint8_t> bytes;
    if (!ReadClip(path, openFlags, bytes)) {
        return;
    }
    // The new bytes go in only after Clear, so the stream holds just this file, read from position
    // 0 with no leftover bits and no exhausted mark.
    stream->ResetStringCaches();
    state = kPlaying;
    SetDrawDivisor(2);
    stream->Clear();
    targetFrame = target;
    stream->AppendBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void CDemoRecorder::AppendFile(const char* path, uint32_t openFlags) {
    std::vector<uint8_t> bytes;
    if (ReadClip(path, openFlags, bytes)) {
        stream->AppendBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
}

void CDemoRecorder::PlayFrame() {
    if (state != kPlaying) {
        return;
    }
    endOfFrame = false;
    // An exhausted stream reports no bytes, so a corrupt clip leaves this loop and ends below in
    // the same call.
    while (stream->HasBytes(1)) {
        stream->ReadCommand();
        if (endOfFrame) {
            break;
        }
    }
    if (!stream->HasBytes(1)) {
        Finish();
    }
}

void CDemoRecorder::Stop() { Finish(); }

// The divisor goes back before the handler runs, so a handler that starts another clip keeps its 2.
void CDemoRecorder::Finish() {
    state = kIdle;
    SetDrawDivisor(1);
    // While the handler runs, a nested Finish (a Stop from inside it) only resets state and
    // divisor and does not call the handler again.
    if (completionHandler == nullptr || invokingHandler) {
        return;
    }
    invokingHandler = true;
    completionHandler->Invoke();
    invokingHandler = false;
    // Releases a handler that was replaced during Invoke, now that Invoke has returned.
    retiredHandler.reset();
}

void CDemoRecorder::SetCompletionHandler(std::unique_ptr<CJCallback> handler) {
    if (invokingHandler) {
        // Outside a running handler the old one is destroyed by the assignment below.
        retiredHandler = std::move(completionHandler);
    }
    completionHandler = std::move(handler);
}

namespace demo_commands {

// Resets the recorder's own stream, not the argument.
void ReInitFromStream(CDemoStream&) { GetDemoRecorder().GetStream().ResetStringCaches(); }

void EndOfFrameBlockReader(CDemoStream&) { endOfFrame = true; }

}  // namespace demo_commands
