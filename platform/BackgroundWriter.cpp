// The background writer: one thread, a queue of whole files, waits by file.
#include "platform/BackgroundWriter.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/TerminationSignals.h"

namespace platform {
namespace {

// A save's own reads and writes must not wait for the saves queued behind it.
thread_local bool t_onWriterThread = false;

// One file named two ways ("Stats.dat", "./Stats.dat") is one file to wait for.
std::string FileKey(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

std::atomic<BackgroundWriter*> g_programWriter{nullptr};
std::mutex g_programWriterLock;

}  // namespace

BackgroundWriter::BackgroundWriter()
    : BackgroundWriter([](const std::string& path, std::string_view bytes, LinkAtName link) {
          return WriteFileAtomically(path, bytes, link);
      }) {}

BackgroundWriter::BackgroundWriter(WriteFunction writeFunction)
    : BackgroundWriter([write = std::move(writeFunction)](const std::string& path, std::string_view bytes, LinkAtName) {
          return write(path, bytes);
      }) {}

BackgroundWriter::BackgroundWriter(LinkedWriteFunction writeFunction) : write(std::move(writeFunction)) {
    thread = std::thread([this] { Run(); });
}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard hold(lock);
        stopping = true;
    }
    jobAdded.notify_one();
    thread.join();
}

void BackgroundWriter::Save(const std::string& path, std::string bytes, LinkAtName link) {
    std::string key = FileKey(path);
    {
        std::lock_guard hold(lock);
        ++unfinished[key];
        queue.push_back(Job{std::move(key), path, std::move(bytes), link});
    }
    jobAdded.notify_one();
}

bool BackgroundWriter::WaitFor(const std::string& path) {
    const std::string key = FileKey(path);
    std::unique_lock hold(lock);
    if (!t_onWriterThread) {
        jobDone.wait(hold, [&] { return unfinished.count(key) == 0; });
    }
    const auto last = lastStored.find(key);
    return last == lastStored.end() || last->second;
}

void BackgroundWriter::WaitForAll() {
    if (t_onWriterThread) {
        return;
    }
    std::unique_lock hold(lock);
    jobDone.wait(hold, [&] { return unfinished.empty(); });
}

void BackgroundWriter::Run() {
    t_onWriterThread = true;
    // The signals go to the other threads: a save is never interrupted half way by one.
    BlockTerminationSignalsOnThisThread();
    std::unique_lock hold(lock);
    for (;;) {
        jobAdded.wait(hold, [&] { return stopping || !queue.empty(); });
        if (queue.empty()) {
            return;  // stopping, with every save done
        }
        Job job = std::move(queue.front());
        queue.pop_front();
        hold.unlock();
        errno = 0;
        const bool stored = write(job.path, job.bytes, job.link);
        NoteResult(job.key, job.path, stored, errno);
        hold.lock();
        lastStored[job.key] = stored;
        if (--unfinished[job.key] == 0) {
            unfinished.erase(job.key);
        }
        jobDone.notify_all();
    }
}

void BackgroundWriter::NoteResult(const std::string& key, const std::string& path, bool stored, int error) {
    // Nobody waits for a save in play: a crash before the next save of the file would lose what it
    // held without a word. The first failure says so; after that only a failure that follows a
    // stored save does, so that a disk that stays full does not fill the error stream.
    if (stored) {
        failing.erase(key);
        return;
    }
    if (failing.insert(key).second) {
        std::fprintf(stderr, "%s could not be saved (%s): what it should hold is kept for its next save\n",
                     path.c_str(), error != 0 ? std::strerror(error) : "unknown error");
        std::fflush(stderr);
    }
}

void SaveFileInBackground(const std::string& path, std::string bytes, LinkAtName link) {
    BackgroundWriter* writer = g_programWriter.load();
    if (writer == nullptr) {
        std::lock_guard hold(g_programWriterLock);
        writer = g_programWriter.load();
        if (writer == nullptr) {
            // Never destroyed: the program's end finishes its saves (FinishBackgroundSaves) and the
            // idle thread then ends with the process, touching nothing the exit takes down.
            writer = new BackgroundWriter();
            g_programWriter.store(writer);
        }
    }
    writer->Save(path, std::move(bytes), link);
}

bool WaitForBackgroundSaves(const std::string& path) {
    BackgroundWriter* writer = g_programWriter.load();
    return writer == nullptr || writer->WaitFor(path);
}

void FinishBackgroundSaves() {
    if (BackgroundWriter* writer = g_programWriter.load()) {
        writer->WaitForAll();
    }
}

}  // namespace platform
