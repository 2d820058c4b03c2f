// CWinInetClient: the game's one HTTP client, over the platform's transfers, with the status
// notices its transfers report and the redirect address that wraps download addresses.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/String.h"
#include "shell/online/InternetClient.h"

namespace platform {
class HttpTransfer;
}

// One notice of a transfer as the status callback keeps it for the main thread.
struct InternetStatusRecord {
    uint32_t status = 0;
    bool hasInformation = false;
    uint8_t data[256] = {};
    uint32_t informationLength = 0;
};

inline constexpr uint32_t kInternetStatusRecordCount = 64;
// The longest redirect address kept (and followed).
inline constexpr uint32_t kInternetRedirectMaxLength = 1023;

// Records one notice of a transfer; runs on the transfer thread, under the client lock. Once the
// array is full the newest notice replaces the last record.
void InternetStatusCallback(void* context, uint32_t status, const void* information, uint32_t informationLength);

// The notices recorded and not yet handled, the last redirect address and the redirect count (for
// tests; each read is taken under the client lock).
uint32_t GetInternetStatusRecordCount();
InternetStatusRecord GetInternetStatusRecord(uint32_t index);
CString GetLastRedirectAddress();
uint32_t GetRedirectCount();
// Empties the notices, the last redirect address and the count (for tests).
void ResetInternetStatusForTests();

class CWinInetClient;
// The one client, made under the client lock on the first call and destroyed at exit.
CWinInetClient& GetWinInetClient();

class CWinInetClient : public CInternetClient {
public:
    CWinInetClient();
    ~CWinInetClient() override;
    CWinInetClient(const CWinInetClient&) = delete;
    CWinInetClient& operator=(const CWinInetClient&) = delete;

    bool IsAvailable() override;
    bool GetConnectedState(bool* connected, CString* description) override;
    bool ShouldAutodial() override;
    bool Autodial() override;
    bool Get(const char* url, CFileStream* stream, bool direct, InternetSecurityInfo* security,
             uint32_t replyLimit = kInternetReplyLimit) override;
    bool PostForm(const char* host, int port, bool secure, const char* path, const char* form, CFileStream* stream,
                  InternetSecurityInfo* security, uint32_t replyLimit = kInternetReplyLimit) override;
    void GetAsync(const char* url, CFileStream* stream, bool direct, InternetSecurityInfo* security,
                  uint32_t replyLimit = kInternetReplyLimit) override;
    void PostFormAsync(const char* host, int port, bool secure, const char* path, const char* form, CFileStream* stream,
                       InternetSecurityInfo* security, uint32_t replyLimit = kInternetReplyLimit) override;
    bool Poll() override;
    void GetStatusText(CString* text) override;
    void Cancel() override;
    bool Succeeded() override;
    void AddFormField(CString* form, const char* name, const char* value) override;
    bool HasReadFileEx() override;
    CString MakeRedirectUrl(const char* url) override;
    CString UrlEncode(const char* text) override;
    CString UrlDecode(const char* text) override;

    // The address a form request goes to: "http://" or "https://", the host, ":" and the port when
    // it is not the scheme's own, then the path (a "/" put in front when it has none).
    static CString MakeFormUrl(const char* host, int port, bool secure, const char* path);

private:
    struct Pending;
    void Start(std::unique_ptr<Pending> request);
    void ProcessEvents(bool cancel);
    void DrainNotices();
    void MoveBody();
    void Finish(bool cancelled);

    std::unique_ptr<Pending> pending;  // the request of the running transfer
    std::unique_ptr<platform::HttpTransfer> transfer;
    CString statusText;
    bool succeeded = false;
};
