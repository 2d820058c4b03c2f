// The game's HTTP client as its callers see it: the abstract client, the one client the game uses,
// the certificate details a caller may ask for and the Internet connection state the connect
// dialog watches.
#pragma once

#include <cstdint>

#include "engine/core/String.h"

class CFileStream;

// Filled for a caller that asks, from the server certificate of a secure request.
struct InternetSecurityInfo {
    uint32_t keySize = 0;  // bits of the certificate's public key; 0 when unknown
    CString subject;
    CString issuer;
};

// The most a request keeps of its reply unless the caller names another bound (the module list
// needs no more). A reply that announces more, or sends more, fails.
inline constexpr uint32_t kInternetReplyLimit = 1u << 20;

// Every request of the client: http or https only, at most 5 redirects, time-outs on connecting,
// on a silent server and on the whole transfer; only a complete 2xx reply counts as success.
class CInternetClient {
public:
    virtual ~CInternetClient() = default;

    virtual bool IsAvailable() = 0;
    // False when the state cannot be asked. Otherwise connected tells whether the computer is online;
    // description (may be null) is emptied and gets one text per kind of connection, such as
    // "LAN Connection ".
    virtual bool GetConnectedState(bool* connected, CString* description) = 0;
    virtual bool ShouldAutodial() = 0;
    virtual bool Autodial() = 0;

    // Synchronous requests: the reply body goes to the stream; true for a complete 2xx reply (an
    // empty one included). Unless direct, the address is wrapped in the redirect address first. Port -1
    // is the default port (443 when secure, else 80). security may be null.
    virtual bool Get(const char* url, CFileStream* stream, bool direct, InternetSecurityInfo* security,
                     uint32_t replyLimit = kInternetReplyLimit) = 0;
    virtual bool PostForm(const char* host, int port, bool secure, const char* path, const char* form,
                          CFileStream* stream, InternetSecurityInfo* security,
                          uint32_t replyLimit = kInternetReplyLimit) = 0;

    // Asynchronous requests: ignored while a transfer runs; they succeed with a complete 2xx reply
    // of at least one byte. The caller keeps the stream (and the
    // security record) until Poll reports the end, and calls Poll (or GetStatusText) every frame;
    // the body is written to the stream on the calling thread inside those calls.
    virtual void GetAsync(const char* url, CFileStream* stream, bool direct, InternetSecurityInfo* security,
                          uint32_t replyLimit = kInternetReplyLimit) = 0;
    virtual void PostFormAsync(const char* host, int port, bool secure, const char* path, const char* form,
                               CFileStream* stream, InternetSecurityInfo* security,
                               uint32_t replyLimit = kInternetReplyLimit) = 0;
    // Moves a running transfer on; true when none runs (finished or idle).
    virtual bool Poll() = 0;
    // "Transfer Complete" when Poll reports the end, else the text of the latest notice.
    virtual void GetStatusText(CString* text) = 0;
    // Ends a running transfer at once, unsucceeded.
    virtual void Cancel() = 0;
    // The outcome of the last asynchronous transfer.
    virtual bool Succeeded() = 0;

    // Appends "name=value" (after "&" when the form is not empty), both encoded for an
    // application/x-www-form-urlencoded body.
    virtual void AddFormField(CString* form, const char* name, const char* value) = 0;
    virtual bool HasReadFileEx() = 0;
    // The redirect address that leads to url, carrying the partner identifier and the build.
    virtual CString MakeRedirectUrl(const char* url) = 0;
    // Letters, digits and "_" stay, a blank becomes "+", every other byte "%XX".
    virtual CString UrlEncode(const char* text) = 0;
    // "%XX" becomes its byte and "+" a blank; a "%" without two hexadecimal digits stays as it is.
    virtual CString UrlDecode(const char* text) = 0;
};

// The one client, made on the first call; a test may put its own in place (null restores it).
CInternetClient* GetInternetClient();
void SetInternetClientForTests(CInternetClient* client);

// The Internet connection state, on the main thread: a failed transfer marks the connection lost,
// a completed one marks it working.
void SetInternetConnectionFailed();   // connected false, connection lost true
void SetInternetConnectionWorking();  // connected true, connection lost false
bool IsInternetConnected();
void SetInternetConnected(bool connected);
bool IsInternetConnectionLost();
void SetInternetConnectionLost(bool lost);
