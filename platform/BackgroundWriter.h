// Saves handed to a thread of their own, so that a save made during play costs the frame only the
// making of its bytes. The saves run one at a time in the order they were handed over, each through
// WriteFileAtomically: a kill at any moment leaves the old file or one whole new version. A save that
// fails is said on standard error, once until a save of that file is stored again.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "platform/AtomicFile.h"

namespace platform {

class BackgroundWriter {
public:
    // Stores the bytes as the whole file; false when they could not be stored.
    using WriteFunction = std::function<bool(const std::string& path, std::string_view bytes)>;

    BackgroundWriter();  // saves through WriteFileAtomically, as each save says of a link at its name
    explicit BackgroundWriter(WriteFunction write);
    // Finishes every save handed over, then ends the thread.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    void Save(const std::string& path, std::string bytes, LinkAtName link = LinkAtName::WriteTarget);
    // Waits until the saves of the file handed over so far are done. True when the last save of the
    // file was stored, or none was handed over. Returns at once on the writer's own thread.
    [[nodiscard]] bool WaitFor(const std::string& path);
    void WaitForAll();

private:
    using LinkedWriteFunction = std::function<bool(const std::string& path, std::string_view bytes, LinkAtName link)>;

    struct Job {
        std::string key;
        std::string path;
        std::string bytes;
        LinkAtName link = LinkAtName::WriteTarget;
    };

    explicit BackgroundWriter(LinkedWriteFunction write);

    void Run();
    // On the writer's thread, after each save: reports the failures (see above).
    void NoteResult(const std::string& key, const std::string& path, bool stored, int error);

    LinkedWriteFunction write;
    std::mutex lock;
    std::condition_variable jobAdded;
    std::condition_variable jobDone;
    std::deque<Job> queue;
    std::map<std::string, unsigned> unfinished;  // by file: saves queued or running
    std::map<std::string, bool> lastStored;      // by file: whether its last finished save was stored
    std::set<std::string> failing;               // by file: its last save failed and was reported
    bool stopping = false;
    std::thread thread;
};

// The program's writer, started at its first save.
void SaveFileInBackground(const std::string& path, std::string bytes, LinkAtName link = LinkAtName::WriteTarget);
// As BackgroundWriter::WaitFor; true at once when nothing was ever saved in the background. Every read,
// open and atomic save of a file through this layer waits so first.
[[nodiscard]] bool WaitForBackgroundSaves(const std::string& path);
// Waits for every save handed over; the program's end calls it.
void FinishBackgroundSaves();

}  // namespace platform
