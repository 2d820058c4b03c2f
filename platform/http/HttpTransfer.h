// HTTP transfers: a GET or a form POST over http or https, run on the one transfer thread, with
// the body handed to the owner's thread as it arrives and status notices reported on the way.
//
// Every transfer checks certificates and host names, follows at most kHttpMaxRedirects redirects
// itself (http or https only, never from https to http, addresses of at most
// kHttpMaxAddressLength characters), gives up on a server that does not answer in time, and fails
// a reply that is not 2xx, is shorter than it announced, or is longer than the request allows.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Notices of a transfer, with the numbers the desktop's Internet library gives them.
enum HttpStatus : uint32_t {
    HttpResolvingName = 10,       // information: the host name (text)
    HttpNameResolved = 11,        // the address (text)
    HttpConnectingToServer = 20,  // the address (text)
    HttpConnectedToServer = 21,   // the address (text)
    HttpSendingRequest = 30,
    HttpRequestSent = 31,  // 8 bytes: the request's size
    HttpReceivingResponse = 40,
    HttpResponseReceived = 41,  // 8 bytes: the body bytes received
    HttpHandleCreated = 60,     // 8 bytes: the transfer's handle
    HttpRequestComplete = 100,
    HttpRedirect = 110,  // the new address (text)
};

// Called on the transfer thread; text information ends with a NUL counted in the length.
using HttpStatusCallback = void (*)(void* context, uint32_t status, const void* information, uint32_t length);

enum class HttpOutcome { Running, Succeeded, Failed };

enum class HttpFailure {
    None,
    Cancelled,
    BadAddress,        // not an http or https address, or not one at all
    Connect,           // no connection to the server
    TimedOut,          // connecting, or the whole transfer, took too long
    Silent,            // the server sent nothing for too long
    TooLarge,          // the reply announced or sent more than allowed
    Status,            // a status other than 2xx (or a redirect without an address)
    Truncated,         // the reply ended short of its announced length or chunk
    Redirect,          // a redirect to an address that is refused
    TooManyRedirects,  // more than kHttpMaxRedirects
    Security,          // the certificate or the secure connection failed
    Network,           // anything else on the way
};

const char* GetHttpFailureName(HttpFailure failure);

inline constexpr int kHttpMaxRedirects = 5;
inline constexpr std::size_t kHttpMaxAddressLength = 1023;

struct HttpTimeouts {
    std::chrono::milliseconds connect{10000};  // to make the connection
    std::chrono::milliseconds silence{20000};  // without a byte from the server
    std::chrono::milliseconds total{60000};    // for the whole transfer, redirects included
};
inline constexpr HttpTimeouts kHttpTimeouts{};

struct HttpRequest {
    std::string url;
    bool post = false;
    std::string form;  // the body of a POST, application/x-www-form-urlencoded
    std::string userAgent;
    uint64_t replyLimit = 1u << 20;
};

// The server certificate of the last secure address of a transfer.
struct HttpCertificate {
    bool present = false;
    uint32_t keyBits = 0;
    std::string subject;
    std::string issuer;
};

struct HttpTransferState;

class HttpTransfer {
public:
    // Starts the transfer at once. callback (may be null) receives the notices on the transfer
    // thread, the first being HttpHandleCreated and the last HttpRequestComplete.
    static std::unique_ptr<HttpTransfer> Start(const HttpRequest& request, HttpStatusCallback callback, void* context);
    // Cancels a running transfer; no notice arrives after it returns.
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Moves up to size body bytes received so far into buffer; returns how many.
    std::size_t Read(void* buffer, std::size_t size);
    // Running until the transfer thread has done with it; body bytes may still wait to be read.
    HttpOutcome GetOutcome() const;
    HttpFailure GetFailure() const;
    long GetStatusCode() const;      // of the last reply, 0 before one
    std::string GetAddress() const;  // the address of the last request (after redirects)
    HttpCertificate GetCertificate() const;
    // Ends the transfer at once: failed, cancelled, the unread body dropped.
    void Cancel();
    // Waits until body bytes wait to be read or the transfer has ended; false when the time ran out.
    bool WaitForProgress(std::chrono::milliseconds timeout);

private:
    explicit HttpTransfer(std::shared_ptr<HttpTransferState> state);
    std::shared_ptr<HttpTransferState> state;
};

// Test switches. With a port set, every connection goes to that port of 127.0.0.1 whatever the
// address names, through no proxy. The CA file is trusted in place of the system's certificates.
// Empty/0 switch off. A test build also takes them from its environment (platform/TestSwitches.h).
void SetHttpTestPort(uint16_t port);
void SetHttpTrustedCaFileForTests(const std::string& path);
void SetHttpTimeoutsForTests(const HttpTimeouts& timeouts);
HttpTimeouts GetHttpTimeouts();

}  // namespace platform
