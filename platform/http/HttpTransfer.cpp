/*
 * Holds the owner's side of a transfer. Start copies the request and the current test switches
 * into a shared HttpTransferState and submits it to the single HttpWorker. Every getter, Read and
 * WaitForProgress then lock that state's mutex to see what the worker thread wrote. The test
 * switches live in one function-local static with its own mutex, so they may be set from any
 * thread.
 */
#include "platform/http/HttpTransfer.h"

#include <cstring>
#include <mutex>

#include "platform/TestSwitches.h"
#include "platform/http/HttpWorker.h"

namespace platform {

namespace {

// Values from the Set...ForTests functions; 0 and empty mean unset, and the timeouts start at
// kHttpTimeouts.
struct TestSwitches {
    std::mutex mutex;
    uint16_t port = 0;
    std::string caFile;
    HttpTimeouts timeouts = kHttpTimeouts;
};

TestSwitches& GetSwitches() {
    static TestSwitches switches;
    return switches;
}

}  // namespace

const char* GetHttpFailureName(HttpFailure failure) {
    switch (failure) {
        case HttpFailure::None: return "none";
        case HttpFailure::Cancelled: return "cancelled";
        case HttpFailure::BadAddress: return "bad address";
        case HttpFailure::Connect: return "no connection";
        case HttpFailure::TimedOut: return "timed out";
        case HttpFailure::Silent: return "server silent";
        case HttpFailure::TooLarge: return "reply too large";
        case HttpFailure::Status: return "status not 2xx";
        case HttpFailure::Truncated: return "reply truncated";
        case HttpFailure::Redirect: return "redirect refused";
        case HttpFailure::TooManyRedirects: return "too many redirects";
        case HttpFailure::Security: return "secure connection failed";
        case HttpFailure::Network: return "network error";
    }
    // Reached only for a value outside the enumeration, such as one cast from an integer.
    return "?";
}

void SetHttpTestPort(uint16_t port) {
    auto& switches = GetSwitches();
    std::lock_guard lock(switches.mutex);
    switches.port = port;
}

void SetHttpTrustedCaFileForTests(const std::string& path) {
    auto& switches = GetSwitches();
    std::lock_guard lock(switches.mutex);
    switches.caFile = path;
}

void SetHttpTimeoutsForTests(const HttpTimeouts& timeouts) {
    auto& switches = GetSwitches();
    std::lock_guard lock(switches.mutex);
    switches.timeouts = timeouts;
}

HttpTimeouts GetHttpTimeouts() {
    auto& switches = GetSwitches();
    std::lock_guard lock(switches.mutex);
    return switches.timeouts;
}

HttpTransfer::HttpTransfer(std::shared_ptr<HttpTransferState> state) : state(std::move(state)) {}

std::unique_ptr<HttpTransfer> HttpTransfer::Start(const HttpRequest& request, HttpStatusCallback callback,
                                                  void* context) {
    auto state = std::make_shared<HttpTransferState>();
    state->request = request;
    state->callback = callback;
    state->context = context;
    {
        auto& switches = GetSwitches();
        std::lock_guard lock(switches.mutex);
        state->timeouts = switches.timeouts;
        // A port set through SetHttpTestPort wins over GetHttpTestPortForTests, and the CA file
        // below falls back the same way when it is empty.
        state->testPort = switches.port != 0 ? switches.port : GetHttpTestPortForTests();
        state->caFile = switches.caFile;
    }
    if (state->caFile.empty()) {
        state->caFile = GetHttpCaFileForTests();
    }
    // The state is complete before Submit, because the worker thread may Begin it as soon as it is
    // queued.
    std::unique_ptr<HttpTransfer> transfer(new HttpTransfer(state));
    HttpWorker::Get()->Submit(state);
    return transfer;
}

HttpTransfer::~HttpTransfer() {
    if (GetOutcome() == HttpOutcome::Running) {
        Cancel();
    }
    // Clearing the callback under callbackMutex waits out any notice still inside Notify and stops
    // every later one.
    std::lock_guard lock(state->callbackMutex);
    state->callback = nullptr;
}

std::size_t HttpTransfer::Read(void* buffer, std::size_t size) {
    std::lock_guard lock(state->mutex);
    // Takes bytes from the front of unread, so they come out in arrival order. It returns 0 when
    // nothing is waiting, whether or not the transfer has ended.
    const std::size_t n = std::min(size, state->unread.size());
    std::memcpy(buffer, state->unread.data(), n);
    state->unread.erase(0, n);
    return n;
}

HttpOutcome HttpTransfer::GetOutcome() const {
    std::lock_guard lock(state->mutex);
    return state->outcome;
}

HttpFailure HttpTransfer::GetFailure() const {
    std::lock_guard lock(state->mutex);
    return state->failure;
}

long HttpTransfer::GetStatusCode() const {
    std::lock_guard lock(state->mutex);
    return state->statusCode;
}

std::string HttpTransfer::GetAddress() const {
    std::lock_guard lock(state->mutex);
    return state->address;
}

HttpCertificate HttpTransfer::GetCertificate() const {
    std::lock_guard lock(state->mutex);
    return state->certificate;
}

void HttpTransfer::Cancel() {
    // The worker's loop and callbacks read this flag. The outcome is also set below so the owner
    // sees Failed and Cancelled at once, and Finish keeps it because it only writes an outcome
    // that is still Running.
    state->cancelRequested = true;
    {
        std::lock_guard lock(state->mutex);
        if (state->outcome == HttpOutcome::Running) {
            state->outcome = HttpOutcome::Failed;
            state->failure = HttpFailure::Cancelled;
        }
        state->unread.clear();
    }
    state->progress.notify_all();
    // Get returns null once exit has stopped the worker. Otherwise Wake breaks the worker's poll,
    // so the cancel is acted on without waiting out NextWaitMs.
    if (auto worker = HttpWorker::Get()) {
        worker->Wake();
    }
}

bool HttpTransfer::WaitForProgress(std::chrono::milliseconds timeout) {
    std::unique_lock lock(state->mutex);
    // An ended transfer with bytes still unread returns true at once; the predicate also covers
    // spurious wakeups.
    return state->progress.wait_for(lock, timeout,
                                    [&] { return !state->unread.empty() || state->outcome != HttpOutcome::Running; });
}

}  // namespace platform
