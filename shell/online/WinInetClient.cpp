// The game's HTTP client over the platform's transfers.
#include "shell/online/WinInetClient.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/core/FileStream.h"
#include "engine/core/LocalizedString.h"
#include "engine/core/MessageBoxes.h"
#include "engine/core/MutexLock.h"
#include "engine/core/SystemHelpers.h"
#include "engine/core/TextHelpers.h"
#include "platform/NetworkState.h"
#include "platform/http/HttpTransfer.h"
#include "shell/online/AffiliateInfo.h"

namespace {

// The text ends in the query mark, so MakeRedirectUrl appends its parameters straight after it.
const CLocalizedString kRedirectBase("https://updates.caromble.example/redirect?", "ReDirect Url");

// Each of these ends in a space, so that several of them can be joined in the connection
// description.
const CLocalizedString kModemConnection("Modem Connection ", nullptr);
const CLocalizedString kLanConnection("LAN Connection ", nullptr);
const CLocalizedString kProxyConnection("Proxy Connection ", nullptr);
const CLocalizedString kModemBusy("Modem Busy ", nullptr);

const CLocalizedString kTransferComplete("Transfer Complete", nullptr);
// DrainNotices fills the %s from the text that the status record carries.
const CLocalizedString kResolvingName("Resolving name %s", nullptr);
const CLocalizedString kResolvedName("Resolved name %s", nullptr);
const CLocalizedString kConnectingToServer("Connecting to Server %s", nullptr);
const CLocalizedString kConnectedToServer("Connected to Server %s", nullptr);
const CLocalizedString kSendingRequest("Sending Request", nullptr);
const CLocalizedString kRequestSent("Request Sent", nullptr);
const CLocalizedString kReceivingResponse("Receiving Response", nullptr);
// DrainNotices fills the %u from the record's first four bytes.
const CLocalizedString kResponseReceived("Response Received ( %u Bytes )", nullptr);
const CLocalizedString kClosingConnection("Closing Connection to Server", nullptr);
const CLocalizedString kConnectionClosed("Connection Closed", nullptr);
const CLocalizedString kCreatingHandle("Creating Handle %s", nullptr);
const CLocalizedString kHandleClosing("Handle Closing", nullptr);
const CLocalizedString kRedirectedTo("Redirected to %s", nullptr);

// Statuses that these transfers never send; a status record that carries one of them still shows
// its text.
constexpr uint32_t kClosingConnectionStatus = 50;
constexpr uint32_t kConnectionClosedStatus = 51;
constexpr uint32_t kHandleClosingStatus = 70;

// The notices between two polls, the last redirect address and the redirects of the running
// request, shared with the transfer thread under the client lock.
struct StatusArray {
    // The array holds a fixed number of records; once it is full, each new notice overwrites the
    // last slot until the next drain.
    InternetStatusRecord records[kInternetStatusRecordCount];
    uint32_t count = 0;
    // One byte more than the limit, because CopyText writes its NUL at index limit.
    char lastRedirect[kInternetRedirectMaxLength + 1] = {};
    // Start resets this count for each request, and Finish reads it to decide on the retry.
    uint32_t redirectCount = 0;
};

// Function-local statics are built on first use, so the transfer thread and the game thread share
// one lock whichever of them comes first.
CLockHolder& GetClientLock() {
    static CLockHolder lock;
    return lock;
}

StatusArray& GetStatusArray() {
    static StatusArray array;
    return array;
}

enum class Copy { NotRecorded, Nothing, Text, RedirectText, EightBytes };

// Each recorded status maps to how much of its information is kept; any status not listed is
// dropped before the lock is taken.
Copy CopyFor(uint32_t status) {
    switch (status) {
        case 10:
        case 11:
        case 20:
        case 21: return Copy::Text;
        case 110: return Copy::RedirectText;
        case 31:
        case 41:
        case 60:
        case 70:
        case 100: return Copy::EightBytes;
        case 30:
        case 40:
        case 42:
        case 43:
        case 50:
        case 51:
        case 120:
        case 200: return Copy::Nothing;
        default: return Copy::NotRecorded;
    }
}

// Copies text information: at most limit characters, stopping at a NUL or the information's end.
void CopyText(char* target, uint32_t limit, const void* information, uint32_t length) {
    const auto* text = static_cast<const char*>(information);
    uint32_t n = 0;
    // The target needs limit plus 1 bytes. For example, "abc" with a length of 5 copies 3
    // characters and puts the NUL at index 3.
    while (n < limit && n < length && text[n] != '\0') {
        target[n] = text[n];
        ++n;
    }
    target[n] = '\0';
}

uint32_t FirstWord(const InternetStatusRecord& record) {
    uint32_t value = 0;
    // The memcpy reads the first four bytes in host order without an aligned load.
    std::memcpy(&value, record.data, sizeof value);
    return value;
}

// The data is zeroed and text is cut one byte short of its size, so a text record always ends in a
// NUL.
CString TextOf(const InternetStatusRecord& record) { return CString(reinterpret_cast<const char*>(record.data)); }

// The test covers ASCII only, so it does not depend on the locale, unlike isalnum.
bool IsLetterOrDigit(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::string UserAgent() {
    CString agent;
    GetFullVersionText(&agent);
    return agent.GetText();
}

void FillSecurity(InternetSecurityInfo* security, const platform::HttpCertificate& certificate) {
    if (security == nullptr) {
        return;
    }
    // The fields are cleared first, so a reply without a certificate leaves a key size of zero and
    // empty names.
    security->keySize = 0;
    security->subject.Empty();
    security->issuer.Empty();
    if (certificate.present) {
        security->keySize = certificate.keyBits;
        security->subject = certificate.subject.c_str();
        security->issuer = certificate.issuer.c_str();
    }
}

// Runs a transfer on the calling thread's behalf, writing the body to the stream as it comes.
std::unique_ptr<platform::HttpTransfer> RunToEnd(const platform::HttpRequest& request, CFileStream* stream) {
    // No status callback is given, so a blocking transfer records no notices.
    auto running = platform::HttpTransfer::Start(request, nullptr, nullptr);
    char buffer[1024];
    for (;;) {
        const platform::HttpOutcome outcome = running->GetOutcome();
        // The outcome is read before the drain, so a transfer that has ended has its last bytes
        // drained in the same pass before returning. Here the stream is written without a null
        // check.
        while (const std::size_t n = running->Read(buffer, sizeof buffer)) {
            stream->Write(buffer, static_cast<uint32_t>(n));
        }
        if (outcome != platform::HttpOutcome::Running) {
            return running;
        }
        (void)running->WaitForProgress(std::chrono::milliseconds(100));
    }
}

// Failures a second try at the last redirect address may mend; a redirect the rules refuse, a
// reply too large or a certificate refused would only be fetched or refused again.
bool MayRetry(platform::HttpFailure failure) {
    using platform::HttpFailure;
    return failure == HttpFailure::Connect || failure == HttpFailure::TimedOut || failure == HttpFailure::Silent ||
           failure == HttpFailure::Truncated || failure == HttpFailure::Network || failure == HttpFailure::Status;
}

// A test's client in place of the one client.
CInternetClient* clientForTests = nullptr;

}  // namespace

// The transfer thread calls this function; the context is not used.
void InternetStatusCallback(void* /*context*/, uint32_t status, const void* information, uint32_t informationLength) {
    const Copy copy = CopyFor(status);
    if (copy == Copy::NotRecorded) {
        return;
    }
    CScopedLock lock(GetClientLock());
    StatusArray& array = GetStatusArray();
    // When the array is full the last slot is overwritten, so a drain sees the first records since
    // the last drain plus the newest.
    if (array.count == kInternetStatusRecordCount) {
        array.count = kInternetStatusRecordCount - 1;
    }
    InternetStatusRecord& record = array.records[array.count];
    record.status = status;
    record.hasInformation = information != nullptr;
    record.informationLength = informationLength;
    // Zeroing first keeps text records terminated and leaves zeros after an eight-byte copy that
    // is shorter.
    std::memset(record.data, 0, sizeof record.data);
    if (information != nullptr) {
        switch (copy) {
            case Copy::Text:
                CopyText(reinterpret_cast<char*>(record.data), sizeof record.data - 1, information, informationLength);
                break;
            case Copy::RedirectText:
                CopyText(reinterpret_cast<char*>(record.data), sizeof record.data - 1, information, informationLength);
                // The last redirect address is kept across drains and requests; only a later
                // redirect replaces it.
                CopyText(array.lastRedirect, kInternetRedirectMaxLength, information, informationLength);
                ++array.redirectCount;
                break;
            case Copy::EightBytes:
                // At most eight bytes are copied; shorter information leaves the rest of the data
                // zero.
                std::memcpy(record.data, information, std::min<uint32_t>(informationLength, 8));
                break;
            default: break;
        }
    }
    // The count grows for every recorded status, including one that carries no information.
    ++array.count;
}

uint32_t GetInternetStatusRecordCount() {
    CScopedLock lock(GetClientLock());
    return GetStatusArray().count;
}

InternetStatusRecord GetInternetStatusRecord(uint32_t index) {
    CScopedLock lock(GetClientLock());
    // An index past the array gives an empty record instead of reading beyond it.
    return index < kInternetStatusRecordCount ? GetStatusArray().records[index] : InternetStatusRecord();
}

CString GetLastRedirectAddress() {
    CScopedLock lock(GetClientLock());
    return CString(GetStatusArray().lastRedirect);
}

uint32_t GetRedirectCount() {
    CScopedLock lock(GetClientLock());
    return GetStatusArray().redirectCount;
}

void ResetInternetStatusForTests() {
    CScopedLock lock(GetClientLock());
    GetStatusArray() = StatusArray();
}

CWinInetClient& GetWinInetClient() {
    // The lock is held while the static client is first built; later calls just return it.
    CScopedLock lock(GetClientLock());
    static CWinInetClient client;
    return client;
}

CInternetClient* GetInternetClient() {
    // A client set for tests takes the place of the built-in one.
    if (clientForTests != nullptr) {
        return clientForTests;
    }
    return &GetWinInetClient();
}

void SetInternetClientForTests(CInternetClient* client) { clientForTests = client; }

struct CWinInetClient::Pending {
    platform::HttpRequest request;
    CFileStream* stream = nullptr;
    InternetSecurityInfo* security = nullptr;
    bool retry = false;  // the one second try at the last redirect address
    // This counts body bytes even when there is no stream, so Finish can treat an empty reply as
    // failed.
    uint64_t written = 0;
};

CWinInetClient::CWinInetClient() = default;

CWinInetClient::~CWinInetClient() {
    // The stream belongs to the caller: a transfer still running writes nothing more.
    transfer.reset();
}

bool CWinInetClient::IsAvailable() { return true; }

bool CWinInetClient::GetConnectedState(bool* connected, CString* description) {
    bool online = false;
    uint32_t flags = 0;
    // When the platform cannot tell, the result is false and both outputs are left untouched.
    if (!platform::GetNetworkConnectedState(&online, &flags)) {
        return false;
    }
    if (connected != nullptr) {
        *connected = online;
    }
    if (description != nullptr) {
        // The flags add their texts in a fixed order; LAN plus proxy, for example, gives the LAN
        // text followed by the proxy text.
        description->Empty();
        if ((flags & platform::NetworkModem) != 0) {
            *description += kModemConnection.GetText();
        }
        if ((flags & platform::NetworkLan) != 0) {
            *description += kLanConnection.GetText();
        }
        if ((flags & platform::NetworkProxy) != 0) {
            *description += kProxyConnection.GetText();
        }
        if ((flags & platform::NetworkModemBusy) != 0) {
            *description += kModemBusy.GetText();
        }
    }
    return true;
}

bool CWinInetClient::ShouldAutodial() {
    bool connected = true;
    // A failed state query makes this false, so autodial is suggested only when the platform can
    // dial and reports being offline.
    return platform::CanAutodial() && GetConnectedState(&connected, nullptr) && !connected;
}

bool CWinInetClient::Autodial() {
    if (!platform::CanAutodial()) {
        return false;  // no dial-up here: nothing to start
    }
    BringDesktopToFront();
    return platform::Autodial();
}

bool CWinInetClient::Get(const char* url, CFileStream* stream, bool direct, InternetSecurityInfo* security,
                         uint32_t replyLimit) {
    platform::HttpRequest request;
    // Unless the call is direct, the address is sent through the redirect service.
    request.url = direct ? CString(url).GetText() : MakeRedirectUrl(url).GetText();
    request.userAgent = UserAgent();
    request.replyLimit = replyLimit;
    // The call blocks until the transfer ends.
    auto running = RunToEnd(request, stream);
    const bool ok = running->GetOutcome() == platform::HttpOutcome::Succeeded;
    FillSecurity(security, running->GetCertificate());
    if (!ok) {
        // Any outcome other than success marks the connection as failed, even one without a reply;
        // PostForm differs here.
        SetInternetConnectionFailed();
    }
    return ok;
}

CString CWinInetClient::MakeFormUrl(const char* host, int port, bool secure, const char* path) {
    if (port == -1) {
        port = secure ? 443 : 80;
    }
    CString url = secure ? "https://" : "http://";
    url += host;
    if (port != (secure ? 443 : 80)) {
        url.AppendFormat(":%d", port);
    }
    // A slash is added only when the path lacks one, so both "p" and "/p" give one slash.
    if (path[0] != '/') {
        url += "/";
    }
    url += path;
    return url;
}

bool CWinInetClient::PostForm(const char* host, int port, bool secure, const char* path, const char* form,
                              CFileStream* stream, InternetSecurityInfo* security, uint32_t replyLimit) {
    platform::HttpRequest request;
    request.url = MakeFormUrl(host, port, secure, path).GetText();
    request.post = true;
    request.form = form;
    request.userAgent = UserAgent();
    request.replyLimit = replyLimit;
    auto running = RunToEnd(request, stream);
    const bool ok = running->GetOutcome() == platform::HttpOutcome::Succeeded;
    FillSecurity(security, running->GetCertificate());
    // A request that never got a reply failed to send: that alone leaves the connection state.
    if (!ok && running->GetStatusCode() != 0) {
        SetInternetConnectionFailed();
    }
    return ok;
}

void CWinInetClient::GetAsync(const char* url, CFileStream* stream, bool direct, InternetSecurityInfo* security,
                              uint32_t replyLimit) {
    // A call made while a transfer runs returns without starting anything, and the running
    // transfer keeps its own stream.
    if (!Poll()) {
        return;  // one transfer at a time
    }
    auto request = std::make_unique<Pending>();
    request->request.url = direct ? CString(url).GetText() : MakeRedirectUrl(url).GetText();
    request->request.userAgent = UserAgent();
    request->request.replyLimit = replyLimit;
    request->stream = stream;
    // The stream and security pointers are used until Finish, so they must outlive the transfer.
    request->security = security;
    Start(std::move(request));
}

void CWinInetClient::PostFormAsync(const char* host, int port, bool secure, const char* path, const char* form,
                                   CFileStream* stream, InternetSecurityInfo* security, uint32_t replyLimit) {
    if (!Poll()) {
        return;
    }
    auto request = std::make_unique<Pending>();
    request->request.url = MakeFormUrl(host, port, secure, path).GetText();
    request->request.post = true;
    request->request.form = form;
    request->request.userAgent = UserAgent();
    request->request.replyLimit = replyLimit;
    request->stream = stream;
    request->security = security;
    Start(std::move(request));
}

void CWinInetClient::Start(std::unique_ptr<Pending> request) {
    {
        CScopedLock lock(GetClientLock());
        // The redirect count is reset for each request, including the retry, so the retry counts
        // only its own redirects.
        GetStatusArray().redirectCount = 0;
    }
    statusText.Empty();
    succeeded = false;
    pending = std::move(request);
    // The client is passed as the context, though the callback does not use it.
    transfer = platform::HttpTransfer::Start(pending->request, InternetStatusCallback, this);
    // Events are processed at once, so notices that are already queued reach the status text.
    ProcessEvents(false);
}

bool CWinInetClient::Poll() {
    if (transfer) {
        ProcessEvents(false);
    }
    // True whenever no transfer exists: it finished, was cancelled, or was never started.
    return !transfer;
}

void CWinInetClient::GetStatusText(CString* text) {
    if (Poll()) {
        *text = kTransferComplete.GetText();
    } else {
        *text = statusText;
    }
}

void CWinInetClient::Cancel() {
    if (!Poll()) {
        // Only a transfer that is still running is cancelled; Finish(true) then leaves Succeeded
        // false and marks the connection as failed.
        ProcessEvents(true);
    }
}

bool CWinInetClient::Succeeded() { return succeeded; }

void CWinInetClient::ProcessEvents(bool cancel) {
    // Notices are drained even when no transfer exists, so stale records do not pile up.
    DrainNotices();
    if (!transfer) {
        return;
    }
    if (cancel) {
        transfer->Cancel();
        Finish(true);
        return;
    }
    // The outcome first: bytes that arrive after it was read wait for the next poll.
    const platform::HttpOutcome outcome = transfer->GetOutcome();
    MoveBody();
    if (outcome != platform::HttpOutcome::Running) {
        // The notices are drained again, so that the final ones reach the status text before
        // Finish.
        DrainNotices();
        Finish(false);
    }
}

void CWinInetClient::DrainNotices() {
    CScopedLock lock(GetClientLock());
    StatusArray& array = GetStatusArray();
    // Each matched record overwrites the status text, so only the last one of a drain stays shown.
    for (uint32_t i = 0; i < array.count; ++i) {
        const InternetStatusRecord& record = array.records[i];
        switch (record.status) {
            case platform::HttpResolvingName: statusText.Format(kResolvingName, TextOf(record).GetText()); break;
            case platform::HttpNameResolved: statusText.Format(kResolvedName, TextOf(record).GetText()); break;
            case platform::HttpConnectingToServer:
                statusText.Format(kConnectingToServer, TextOf(record).GetText());
                break;
            case platform::HttpConnectedToServer:
                statusText.Format(kConnectedToServer, TextOf(record).GetText());
                break;
            case platform::HttpSendingRequest: statusText = kSendingRequest.GetText(); break;
            case platform::HttpRequestSent:
            case platform::HttpRequestComplete: statusText = kRequestSent.GetText(); break;
            case platform::HttpReceivingResponse: statusText = kReceivingResponse.GetText(); break;
            case platform::HttpResponseReceived: statusText.Format(kResponseReceived, FirstWord(record)); break;
            case kClosingConnectionStatus: statusText = kClosingConnection.GetText(); break;
            case kConnectionClosedStatus: statusText = kConnectionClosed.GetText(); break;
            case platform::HttpHandleCreated: {
                uint64_t handle = 0;
                std::memcpy(&handle, record.data, sizeof handle);
                CString handleText;
                // The handle bytes are printed as a pointer, cast through uintptr_t.
                handleText.Format("(%p)", reinterpret_cast<void*>(static_cast<uintptr_t>(handle)));
                statusText.Format(kCreatingHandle, handleText.GetText());
                break;
            }
            case kHandleClosingStatus: statusText = kHandleClosing.GetText(); break;
            case platform::HttpRedirect: statusText.Format(kRedirectedTo, TextOf(record).GetText()); break;
            default: break;
        }
    }
    // The count is reset under the lock, so the callback refills from slot 0.
    array.count = 0;
}

void CWinInetClient::MoveBody() {
    char buffer[1024];
    while (const std::size_t n = transfer->Read(buffer, sizeof buffer)) {
        // Bytes are counted even without a stream, so success can still require a non-empty reply.
        if (pending->stream != nullptr) {
            pending->stream->Write(buffer, static_cast<uint32_t>(n));
        }
        pending->written += n;
    }
}

void CWinInetClient::Finish(bool cancelled) {
    // The failure is read before the transfer is released.
    const platform::HttpFailure failure = transfer->GetFailure();
    // An empty reply gives the caller nothing to read: it counts as failed.
    succeeded = !cancelled && transfer->GetOutcome() == platform::HttpOutcome::Succeeded && pending->written > 0;
    FillSecurity(pending->security, transfer->GetCertificate());
    // The transfer is released first, so Poll reports the end even when no retry follows.
    transfer.reset();
    // The finished request is kept so that the retry can copy its fields.
    std::unique_ptr<Pending> finished = std::move(pending);
    if (succeeded) {
        SetInternetConnectionWorking();
        return;
    }
    // A transfer that ends with no failure but with an empty reply is not successful, yet it does
    // not mark the connection as failed.
    if (cancelled || failure != platform::HttpFailure::None) {
        SetInternetConnectionFailed();
    }
    // One more try at the address the redirects led to, never after a cancel, and from an
    // empty stream.
    uint32_t redirects = 0;
    CString target;
    {
        CScopedLock lock(GetClientLock());
        redirects = GetStatusArray().redirectCount;
        target = GetStatusArray().lastRedirect;
    }
    // For example, a first try that was redirected once and then timed out is tried again at the
    // redirect address. The retry's flag stops any third try, and a try without redirects is never
    // repeated.
    if (cancelled || finished->retry || redirects == 0 || !MayRetry(failure)) {
        return;
    }
    auto retry = std::make_unique<Pending>();
    // Since this request had at least one redirect, the last redirect address is this request's
    // final one.
    retry->request.url = target.GetText();
    retry->request.userAgent = finished->request.userAgent;
    retry->request.replyLimit = finished->request.replyLimit;
    retry->stream = finished->stream;
    retry->security = finished->security;
    retry->retry = true;
    if (retry->stream != nullptr) {
        // The stream is emptied so that the retry's body does not follow a partial first body.
        retry->stream->SetSize(0);
        (void)retry->stream->Seek(0);
    }
    Start(std::move(retry));
}

bool CWinInetClient::HasReadFileEx() { return true; }

void CWinInetClient::AddFormField(CString* form, const char* name, const char* value) {
    // An ampersand goes only between fields. For example, an empty form with "a b" and "x&y"
    // becomes "a+b=x%26y".
    if (form->IsNotEmpty()) {
        *form += "&";
    }
    *form += UrlEncode(name);
    *form += "=";
    *form += UrlEncode(value);
}

CString CWinInetClient::MakeRedirectUrl(const char* url) {
    CString handle;
    // The handle joins the channel id and the build number with an underscore.
    handle.Format("%u_%d", GetChannelId(), GetBuildNumber());
    CString address;
    // The destination address is encoded so that its own query marks and ampersands do not split
    // this query.
    address.Format("%sdest_url=%s&handel=%s", kRedirectBase.GetText().GetText(), UrlEncode(url).GetText(),
                   handle.GetText());
    return address;
}

CString CWinInetClient::UrlEncode(const char* text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    CString encoded;
    for (const char* p = text; *p != '\0'; ++p) {
        const auto c = static_cast<uint8_t>(*p);
        // Only letters, digits and the underscore are kept as they are, so "-" and "." are escaped
        // as well: "a-b c" becomes "a%2Db+c".
        if (IsLetterOrDigit(c) || c == '_') {
            encoded.AppendText(p, 1);
        } else if (c == ' ') {
            encoded += "+";
        } else {
            // The high and the low nibble each give one uppercase hex digit; 0x2D, for example,
            // gives "%2D". The byte is read as uint8_t, so bytes above 0x7F are escaped correctly
            // as well.
            const char escaped[3] = {'%', kHex[c >> 4], kHex[c & 15]};
            encoded.AppendText(escaped, 3);
        }
    }
    return encoded;
}

CString CWinInetClient::UrlDecode(const char* text) {
    CString decoded;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '+') {
            decoded += " ";
            continue;
        }
        // For example, "%41" gives "A", and p skips the two digits; with the loop's step it moves
        // past the whole escape.
        if (*p == '%' && HexDigitValue(p[1]) >= 0 && HexDigitValue(p[2]) >= 0) {
            const char byte = static_cast<char>(HexDigitValue(p[1]) * 16 + HexDigitValue(p[2]));
            if (byte != '\0') {  // a NUL would end the text
                decoded.AppendText(&byte, 1);
                p += 2;
                continue;
            }
        }
        // A "%" without two hex digits after it, or one that would give a NUL, is copied as it
        // stands.
        decoded.AppendText(p, 1);
    }
    return decoded;
}
