/*
 * Runs every transfer on one thread that drives a libcurl multi handle. Submit queues a state
 * under queueMutex. Run moves queued states into active and begins them, then loops over perform,
 * done messages, clock checks and a poll bounded by NextWaitMs. Each hop is one easy handle with
 * redirects turned off: OnHeader ends a hop at the end of a redirect's headers, and HopDone checks
 * the target and starts the next hop. Finish sets the outcome and removes the state from active.
 * The callbacks run inside curl_multi_perform on this thread and take the state's mutex only for
 * fields the owner reads.
 */
#include "platform/http/HttpWorker.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/http/HttpRedirect.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Guarded by workerMutex; once workerStopped is set, Get never makes a worker again and returns
// null.
std::mutex workerMutex;
std::shared_ptr<HttpWorker> theWorker;
bool workerStopped = false;

// The worker is moved out under the lock and stopped after the lock is released, so a Get on
// another thread is not held while the thread is joined.
void StopWorkerAtExit() {
    std::shared_ptr<HttpWorker> worker;
    {
        std::lock_guard lock(workerMutex);
        worker = std::move(theWorker);
        workerStopped = true;
    }
    if (worker) {
        worker->Stop();
    }
}

// Holding callbackMutex for the whole call is what lets the HttpTransfer destructor wait out a
// notice and then null the callback.
void Notify(HttpTransferState& state, uint32_t status, const void* information, uint32_t length) {
    std::lock_guard lock(state.callbackMutex);
    if (state.callback != nullptr) {
        state.callback(state.context, status, information, length);
    }
}

// The length counts the terminating NUL, so "a.b" goes out as 4 bytes.
void NotifyText(HttpTransferState& state, uint32_t status, const std::string& text) {
    Notify(state, status, text.c_str(), static_cast<uint32_t>(text.size() + 1));
}

// The count goes out as its 8 raw bytes in the machine's own byte order.
void NotifyCount(HttpTransferState& state, uint32_t status, uint64_t count) {
    Notify(state, status, &count, sizeof count);
}

// The host part by curl's parser, or empty when the address does not parse; used only for the
// HttpResolvingName notice.
std::string HostOf(const std::string& address) {
    std::string host;
    CurlUrlHandle url(curl_url());
    char* part = nullptr;
    if (url && curl_url_set(url.get(), CURLUPART_URL, address.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_get(url.get(), CURLUPART_HOST, &part, 0) == CURLUE_OK) {
        host = part;
        curl_free(part);
    }
    return host;
}

// The redirect statuses handled as redirects; 300 and 304 are not among them, so OnHeader fails
// them as not 2xx.
bool IsRedirectCode(long code) { return code == 301 || code == 302 || code == 303 || code == 307 || code == 308; }

// Unlisted codes become Network, including the write error a callback causes by returning 0.
// HopDone handles those hops through cancelRequested, abortReason or redirecting before it looks
// at this code.
HttpFailure FailureOf(CURLcode result) {
    switch (result) {
        case CURLE_OPERATION_TIMEDOUT: return HttpFailure::TimedOut;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return HttpFailure::Connect;
        case CURLE_PARTIAL_FILE: return HttpFailure::Truncated;
        case CURLE_FILESIZE_EXCEEDED: return HttpFailure::TooLarge;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_INVALIDCERTSTATUS: return HttpFailure::Security;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: return HttpFailure::BadAddress;
        default: return HttpFailure::Network;
    }
}

// "Subject", "Issuer" and "<kind> Public Key" of the first certificate of the chain.
HttpCertificate CertificateOf(CURL* easy) {
    // present stays false when libcurl gives no certificate chain, as for a plain http hop.
    HttpCertificate certificate;
    curl_certinfo* info = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_CERTINFO, &info) != CURLE_OK || info == nullptr || info->num_of_certs < 1) {
        return certificate;
    }
    certificate.present = true;
    for (const curl_slist* item = info->certinfo[0]; item != nullptr; item = item->next) {
        const std::string_view line(item->data);
        // The key ends at the first colon and the value keeps everything after it, so
        // "Subject:CN=h" gives "CN=h".
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string_view key = line.substr(0, colon);
        const std::string_view value = line.substr(colon + 1);
        if (key == "Subject") {
            certificate.subject = value;
        } else if (key == "Issuer") {
            certificate.issuer = value;
        } else if (key.ends_with(" Public Key") && !value.empty() && value.size() < 9 &&
                   std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            certificate.keyBits = static_cast<uint32_t>(std::strtoul(std::string(value).c_str(), nullptr, 10));
        }
    }
    return certificate;
}

// The address the reply's first "Location" names, made whole against the address asked for; a
// value that does not parse as an address stays as it is, for the redirect rule to refuse. Empty
// without one.
std::string RedirectTargetOf(CURL* easy, const std::string& from) {
    curl_header* location = nullptr;
    // Index 0 with request -1 picks the first Location header of the last request made on this
    // handle.
    if (curl_easy_header(easy, "Location", 0, CURLH_HEADER, -1, &location) != CURLHE_OK || location == nullptr ||
        location->value == nullptr) {
        return {};
    }
    std::string target = location->value;
    CurlUrlHandle url(curl_url());
    char* whole = nullptr;
    if (!target.empty() && url && curl_url_set(url.get(), CURLUPART_URL, from.c_str(), 0) == CURLUE_OK &&
        curl_url_set(url.get(), CURLUPART_URL, target.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE) ==
            CURLUE_OK &&
        curl_url_get(url.get(), CURLUPART_URL, &whole, 0) == CURLUE_OK) {
        target = whole;
        curl_free(whole);
    }
    return target;
}

// Returning anything but bytes makes libcurl end the hop with a write error, which HopDone turns
// into the reason recorded here.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& state = *static_cast<HttpTransferState*>(user);
    const size_t bytes = size * count;
    state.lastByte = Clock::now();
    if (state.cancelRequested) {
        return 0;
    }
    // Written as a subtraction so the sum cannot overflow; bodyBytes never passes replyLimit, so
    // the difference never wraps. With a limit of 10 and 8 bytes received, a 3-byte piece fails.
    if (bytes > state.request.replyLimit - state.bodyBytes) {
        state.abortReason = HttpFailure::TooLarge;
        return 0;
    }
    state.bodyBytes += bytes;
    {
        std::lock_guard lock(state.mutex);
        // Only the append needs the lock, because the owner's Read erases from the same string;
        // the notify happens after the lock is released.
        state.unread.append(data, bytes);
    }
    state.progress.notify_all();
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& state = *static_cast<HttpTransferState*>(user);
    const size_t bytes = size * count;
    state.lastByte = Clock::now();
    if (state.cancelRequested) {
        return 0;
    }
    // The first header line of a hop shows the request went out, so the sent and receiving notices
    // come once per hop. StartHop resets headerSeen for the next hop.
    if (!state.headerSeen) {
        state.headerSeen = true;
        curl_off_t requestSize = 0;
        curl_easy_getinfo(state.easy.get(), CURLINFO_REQUEST_SIZE, &requestSize);
        NotifyCount(state, HttpRequestSent, static_cast<uint64_t>(requestSize));
        Notify(state, HttpReceivingResponse, nullptr, 0);
    }
    // A header block ends with an empty line, and only then is that block's status final; each
    // interim 1xx block ends the same way.
    const bool blank = (bytes == 2 && data[0] == '\r' && data[1] == '\n') || (bytes == 1 && data[0] == '\n');
    if (!blank) {
        return bytes;
    }
    long code = 0;
    curl_easy_getinfo(state.easy.get(), CURLINFO_RESPONSE_CODE, &code);
    {
        std::lock_guard lock(state.mutex);
        state.statusCode = code;
    }
    if (code >= 100 && code < 200) {
        return bytes;  // an interim reply; the real one follows
    }
    if (IsRedirectCode(code)) {
        // The headers name the next address; the body is not the reply and is never read, so a
        // server cannot hold the transfer with an endless one.
        state.redirecting = true;
        state.redirectTarget = RedirectTargetOf(state.easy.get(), state.hopUrl);
        return 0;
    }
    if (code < 200 || code >= 300) {
        state.abortReason = HttpFailure::Status;
        return 0;
    }
    curl_off_t announced = -1;
    curl_easy_getinfo(state.easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    // Only a positive announced length is checked here; -1 means none was announced, and OnBody
    // still enforces the limit as bytes arrive.
    if (announced > 0 && static_cast<uint64_t>(announced) > state.request.replyLimit) {
        state.abortReason = HttpFailure::TooLarge;
        return 0;
    }
    return bytes;
}

// Runs after the connection is made and before the request is sent, so the resolved, connecting
// and connected notices all arrive together with the connected server's address.
int OnConnected(void* user, char* serverAddress, char* /*localAddress*/, int /*serverPort*/, int /*localPort*/) {
    auto& state = *static_cast<HttpTransferState*>(user);
    const std::string address = serverAddress != nullptr ? serverAddress : "";
    NotifyText(state, HttpNameResolved, address);
    NotifyText(state, HttpConnectingToServer, address);
    NotifyText(state, HttpConnectedToServer, address);
    Notify(state, HttpSendingRequest, nullptr, 0);
    // Aborting here stops a cancelled transfer before its request goes out.
    return state.cancelRequested ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

}  // namespace

std::shared_ptr<HttpWorker> HttpWorker::Get() {
    std::lock_guard lock(workerMutex);
    // A stopped worker is never replaced, so a Get during or after exit handling returns null.
    if (!theWorker && !workerStopped) {
        theWorker.reset(new HttpWorker());
        // Registered after libcurl (and its TLS library) set up their own exit work, so this
        // runs first and the thread is gone before they clean up.
        std::atexit(StopWorkerAtExit);
    }
    return theWorker;
}

HttpWorker::HttpWorker() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi.reset(curl_multi_init());
    // Without a multi handle no thread runs and stopping is set, so each Submit fails its state as
    // Cancelled at once.
    if (multi) {
        thread = std::thread([this] { Run(); });
    } else {
        stopping = true;
    }
}

HttpWorker::~HttpWorker() { Stop(); }

void HttpWorker::Submit(std::shared_ptr<HttpTransferState> state) {
    {
        std::lock_guard lock(queueMutex);
        if (!stopping) {
            incoming.push_back(std::move(state));
            // From here state is null when it was queued; a state still held was refused because
            // the worker is stopping.
            state = nullptr;
        }
    }
    if (state) {
        std::lock_guard lock(state->mutex);
        // No worker will ever Finish a refused state, so it is failed here under its own mutex,
        // with no notices.
        state->outcome = HttpOutcome::Failed;
        state->failure = HttpFailure::Cancelled;
        state->progress.notify_all();
        return;
    }
    Wake();
}

void HttpWorker::Wake() {
    if (multi) {
        // Makes a curl_multi_poll in Run return early; it may be called from any thread.
        curl_multi_wakeup(multi.get());
    }
}

void HttpWorker::Stop() {
    {
        std::lock_guard lock(queueMutex);
        stopping = true;
    }
    Wake();
    // The join is skipped on the worker's own thread, where joining itself would throw.
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) {
        thread.join();
    }
}

void HttpWorker::Run() {
    for (;;) {
        std::vector<std::shared_ptr<HttpTransferState>> arrived;
        bool stop = false;
        {
            std::lock_guard lock(queueMutex);
            // One swap empties the whole queue and keeps queueMutex held only briefly; states
            // submitted meanwhile wait for the next turn.
            arrived.swap(incoming);
            stop = stopping;
        }
        // Arrivals are begun even on the stopping turn, so they reach active and are cancelled by
        // the loop after the break.
        for (auto& state : arrived) {
            active.push_back(state);
            Begin(state);
        }
        if (stop) {
            break;
        }
        // Walked from the end because Finish erases from active; a falling index stays valid after
        // each erase.
        for (std::size_t i = active.size(); i-- > 0;) {
            if (active[i]->cancelRequested) {
                Finish(*active[i], HttpFailure::Cancelled);
            }
        }
        int running = 0;
        curl_multi_perform(multi.get(), &running);
        int left = 0;
        // Only DONE messages matter, and each one leads back to its state through the
        // CURLINFO_PRIVATE pointer set in StartHop.
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            HttpTransferState* state = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &state);
            const CURLcode result = message->data.result;
            if (state != nullptr) {
                HopDone(*state, result);
            }
        }
        CheckClocks();
        // Sleeps until libcurl's sockets are ready, Wake is called, or the nearest deadline or
        // silence limit comes.
        curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(NextWaitMs()), nullptr);
    }
    // Each Finish removes the back element, so the loop ends with active empty and every remaining
    // state failed as Cancelled.
    while (!active.empty()) {
        Finish(*active.back(), HttpFailure::Cancelled);
    }
}

void HttpWorker::Begin(const std::shared_ptr<HttpTransferState>& state) {
    // The state's address serves as the handle value, so it is the same in every HttpHandleCreated
    // notice of one transfer.
    const uint64_t handle = reinterpret_cast<uintptr_t>(state.get());
    NotifyCount(*state, HttpHandleCreated, handle);
    // The total deadline is fixed once here and spans every hop, redirects included.
    state->deadline = Clock::now() + state->timeouts.total;
    state->hopUrl = state->request.url;
    state->hopPost = state->request.post;
    // A bad first address fails before any easy handle is made; Finish still sends
    // HttpResponseReceived with 0 and then HttpRequestComplete.
    if (CheckHttpAddress(state->hopUrl) != HttpAddressCheck::Allowed) {
        Finish(*state, HttpFailure::BadAddress);
        return;
    }
    StartHop(*state);
}

void HttpWorker::StartHop(HttpTransferState& state) {
    const auto now = Clock::now();
    // Each hop gets only what remains of the total: with 60 s total and 45 s spent, the hop's
    // timeout is 15 s and its connect timeout is the smaller of 15 s and timeouts.connect.
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(state.deadline - now);
    if (remaining.count() <= 0) {
        Finish(state, HttpFailure::TimedOut);
        return;
    }
    state.easy.reset(curl_easy_init());
    if (!state.easy) {
        Finish(state, HttpFailure::Network);
        return;
    }
    CURL* easy = state.easy.get();
    // Only the per-hop fields are reset; redirects, deadline, hopUrl and hopPost carry over from
    // hop to hop.
    state.redirecting = false;
    state.redirectTarget.clear();
    state.headerSeen = false;
    state.abortReason = HttpFailure::None;
    state.bodyBytes = 0;
    state.lastByte = now;
    {
        std::lock_guard lock(state.mutex);
        state.address = state.hopUrl;
    }

    // Run maps a finished handle back to this state through this pointer, which stays valid
    // because active holds the shared state while the handle exists.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &state);
    curl_easy_setopt(easy, CURLOPT_URL, state.hopUrl.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // HopDone follows redirects itself, so each target passes CheckHttpRedirect and the redirect
    // count.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which matters in a process with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // One request at a time, and few of them: each connection closes with its transfer.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, state.request.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::min(remaining, state.timeouts.connect).count()));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CERTINFO, 1L);
    if (!state.caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, state.caFile.c_str());
        // With a CA file set, only that file is trusted because the CA directory is cleared.
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, OnConnected);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &state);
    if (state.testPort != 0) {
        const std::string rule = "::127.0.0.1:" + std::to_string(state.testPort);
        state.connectTo.reset(curl_slist_append(nullptr, rule.c_str()));
        curl_easy_setopt(easy, CURLOPT_CONNECT_TO, state.connectTo.get());
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    }
    state.headers.reset();
    if (state.hopPost) {
        curl_slist* list = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
        // The empty "Expect:" removes the Expect header curl would otherwise add, so the form is
        // sent with the request.
        list = list != nullptr ? curl_slist_append(list, "Expect:") : nullptr;
        state.headers.reset(list);
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, state.headers.get());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(state.request.form.size()));
        // The size is set before COPYPOSTFIELDS so libcurl copies exactly the form's bytes into
        // its own buffer.
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, state.request.form.c_str());
    }
    NotifyText(state, HttpResolvingName, HostOf(state.hopUrl));
    // The easy handle is dropped first, so Finish does not try to remove a handle the multi never
    // took.
    if (curl_multi_add_handle(multi.get(), easy) != CURLM_OK) {
        state.easy.reset();
        Finish(state, HttpFailure::Network);
    }
}

void HttpWorker::HopDone(HttpTransferState& state, CURLcode result) {
    // A cancel and a callback's abort reason are checked before the curl result, because both
    // leave a callback error whose code says nothing of the cause.
    if (state.cancelRequested) {
        Finish(state, HttpFailure::Cancelled);
        return;
    }
    if (state.abortReason != HttpFailure::None) {
        Finish(state, state.abortReason);
        return;
    }
    CURL* easy = state.easy.get();
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    if (state.redirecting) {
        // The hop was ended at the end of the headers on purpose: the write error is ours.
        if (state.redirectTarget.empty()) {
            Finish(state, HttpFailure::Status);
            return;
        }
        // The count is checked before the target, so with kHttpMaxRedirects at 5, five redirects
        // are followed and the sixth fails as TooManyRedirects whatever it names.
        if (state.redirects >= kHttpMaxRedirects) {
            Finish(state, HttpFailure::TooManyRedirects);
            return;
        }
        std::string next = std::move(state.redirectTarget);
        if (CheckHttpRedirect(state.hopUrl, next) != HttpAddressCheck::Allowed) {
            Finish(state, HttpFailure::Redirect);
            return;
        }
        ++state.redirects;
        NotifyText(state, HttpRedirect, next);
        // As browsers do: a 307 or 308 repeats the request, the others fetch the new address.
        state.hopPost = state.hopPost && (code == 307 || code == 308);
        // The old handle leaves the multi and is freed, and StartHop builds a fresh one, so no
        // option of the previous hop carries over.
        curl_multi_remove_handle(multi.get(), easy);
        state.easy.reset();
        state.hopUrl = std::move(next);
        StartHop(state);
        return;
    }
    if (result != CURLE_OK) {
        Finish(state, FailureOf(result));
        return;
    }
    curl_off_t announced = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    // A length header that disagrees with the bytes received fails the transfer, for example 100
    // announced and 60 read; -1 means no length was sent and is not checked.
    if (announced >= 0 && static_cast<uint64_t>(announced) != state.bodyBytes) {
        Finish(state, HttpFailure::Truncated);
        return;
    }
    // Only this successful path writes the certificate, so a failed transfer reports none.
    HttpCertificate certificate = CertificateOf(easy);
    {
        std::lock_guard lock(state.mutex);
        state.certificate = std::move(certificate);
    }
    Finish(state, HttpFailure::None);
}

void HttpWorker::Finish(HttpTransferState& state, HttpFailure failure) {
    // The easy handle leaves the multi before it is freed, as libcurl requires.
    if (state.easy) {
        curl_multi_remove_handle(multi.get(), state.easy.get());
        state.easy.reset();
    }
    state.headers.reset();
    state.connectTo.reset();
    // A cancelled transfer gets no closing notices, which keeps the destructor's promise that no
    // notice follows it.
    if (failure != HttpFailure::Cancelled) {
        NotifyCount(state, HttpResponseReceived, state.bodyBytes);
        Notify(state, HttpRequestComplete, nullptr, 0);
    }
    {
        std::lock_guard lock(state.mutex);
        // An outcome Cancel has already set is kept.
        if (state.outcome == HttpOutcome::Running) {
            state.outcome = failure == HttpFailure::None ? HttpOutcome::Succeeded : HttpOutcome::Failed;
            state.failure = failure;
        }
    }
    state.progress.notify_all();
    const auto found =
        std::find_if(active.begin(), active.end(), [&](const auto& held) { return held.get() == &state; });
    if (found != active.end()) {
        active.erase(found);  // may destroy the state: nothing touches it after this
    }
}

void HttpWorker::CheckClocks() {
    const auto now = Clock::now();
    // Walked backward because Finish erases from active; when both limits have passed, the total
    // deadline wins over silence.
    for (std::size_t i = active.size(); i-- > 0;) {
        HttpTransferState& state = *active[i];
        if (now >= state.deadline) {
            Finish(state, HttpFailure::TimedOut);
        } else if (now - state.lastByte >= state.timeouts.silence) {
            Finish(state, HttpFailure::Silent);
        }
    }
}

// The poll wait is the shortest time to any transfer's deadline or silence limit, capped at 1 s.
// One millisecond is added so the poll wakes just past the limit, and the wait is never under 1
// ms: 250.4 ms left gives 250 + 1 = 251, and a limit already passed gives 1.
long HttpWorker::NextWaitMs() const {
    using std::chrono::milliseconds;
    auto wait = milliseconds(1000);
    const auto now = Clock::now();
    for (const auto& state : active) {
        wait = std::min(wait, std::chrono::duration_cast<milliseconds>(state->deadline - now));
        wait =
            std::min(wait, std::chrono::duration_cast<milliseconds>(state->lastByte + state->timeouts.silence - now));
    }
    return std::max<long>(1, static_cast<long>(wait.count()) + 1);
}

}  // namespace platform
