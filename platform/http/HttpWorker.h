// The transfer thread: one curl multi handle that runs every HTTP transfer of the process, and the
// state a transfer shares between that thread and its owner.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/CurlHandles.h"
#include "platform/http/HttpTransfer.h"

namespace platform {

struct HttpTransferState {
    // Fixed when the transfer starts.
    HttpRequest request;
    HttpTimeouts timeouts;
    uint16_t testPort = 0;
    std::string caFile;

    // Where notices go; held while one is delivered, so that the owner can stop them for good.
    std::mutex callbackMutex;
    HttpStatusCallback callback = nullptr;
    void* context = nullptr;

    std::atomic<bool> cancelRequested{false};

    // Shared with the owner, under mutex.
    std::mutex mutex;
    std::condition_variable progress;
    std::string unread;
    HttpOutcome outcome = HttpOutcome::Running;
    HttpFailure failure = HttpFailure::None;
    long statusCode = 0;
    std::string address;
    HttpCertificate certificate;

    // The transfer thread's own.
    CurlEasyHandle easy;
    CurlListHandle headers;
    CurlListHandle connectTo;
    std::string hopUrl;
    bool hopPost = false;
    int redirects = 0;
    // A redirect's headers are complete: the hop ends there, its body never read, and the
    // transfer goes on at the target its "Location" gave (empty when it gave none).
    bool redirecting = false;
    std::string redirectTarget;
    bool headerSeen = false;
    HttpFailure abortReason = HttpFailure::None;
    uint64_t bodyBytes = 0;
    std::chrono::steady_clock::time_point deadline;
    std::chrono::steady_clock::time_point lastByte;
};

class HttpWorker {
public:
    // The one worker, started on first use and stopped (its thread joined) at exit.
    static std::shared_ptr<HttpWorker> Get();
    ~HttpWorker();
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    // Runs the transfer; a stopped worker fails it at once.
    void Submit(std::shared_ptr<HttpTransferState> state);
    // Makes the thread look at cancel requests now.
    void Wake();
    // Ends every transfer and joins the thread; later submissions fail.
    void Stop();

private:
    HttpWorker();
    void Run();
    void Begin(const std::shared_ptr<HttpTransferState>& state);
    void StartHop(HttpTransferState& state);
    void HopDone(HttpTransferState& state, CURLcode result);
    void Finish(HttpTransferState& state, HttpFailure failure);
    void CheckClocks();
    long NextWaitMs() const;

    CurlMultiHandle multi;
    std::mutex queueMutex;
    std::vector<std::shared_ptr<HttpTransferState>> incoming;
    bool stopping = false;
    std::vector<std::shared_ptr<HttpTransferState>> active;  // the thread's own
    std::thread thread;
};

}  // namespace platform
