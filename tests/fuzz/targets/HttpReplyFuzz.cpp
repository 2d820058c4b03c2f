// Raw reply bytes from a server: status line, headers ("Location" included) and body, served by
// the raw test server on 127.0.0.1 to the game's client, which follows what it may, writes the
// body into a memory stream and keeps the notices. Downloaded bytes must never end the program.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "platform/http/HttpTransfer.h"
#include "shell/online/WinInetClient.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/support/RawHttpServer.h"

namespace {

constexpr platform::HttpTimeouts kFuzzTimeouts{std::chrono::milliseconds(1000), std::chrono::milliseconds(1000),
                                               std::chrono::milliseconds(3000)};

void FuzzHttpReply(const uint8_t* data, size_t size) {
    fuzz::FatalIsFinding fatalIsFinding;
    // One server for the whole run: a thread per input would make every input look like a leak.
    static testhttp::RawHttpServer server(std::chrono::hours(24 * 365));
    server.SetReply(std::string(reinterpret_cast<const char*>(data), size));
    server.ClearRequests();
    platform::SetHttpTestPort(server.Port());
    platform::SetHttpTimeoutsForTests(kFuzzTimeouts);

    CWinInetClient& client = GetWinInetClient();
    CFileStream stream;
    (void)stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite);
    InternetSecurityInfo security;
    client.GetAsync("http://updates.caromble.example/list", &stream, true, &security, 4096);
    while (!client.Poll()) {
        CString text;
        client.GetStatusText(&text);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    (void)client.Succeeded();
    (void)GetLastRedirectAddress();
    stream.Close();

    platform::SetHttpTestPort(0);
    platform::SetHttpTimeoutsForTests(platform::kHttpTimeouts);
    ResetInternetStatusForTests();
}

std::vector<std::string> HttpReplySeeds() {
    return {
        "HTTP/1.1 200 OK\r\nContent-Length: 16\r\nContent-Type: text/plain\r\n\r\nItem Count = 2\r\n",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
        "HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 301 Moved\r\nLocation: https://updates.caromble.example/x\r\n\r\n",
        "HTTP/1.1 307 Temporary\r\nLocation: ftp://127.0.0.1/\r\n\r\n",
        "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 13\r\n\r\n<html></html>",
        "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort",
        "HTTP/1.0 200 OK\r\n\r\nbody to the close",
        "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
    };
}

}  // namespace

CAROMBLE_FUZZ_TARGET("http-reply", FuzzHttpReply, HttpReplySeeds);
