// A small scripted HTTP(S) server for the client's tests: 127.0.0.1 on a port the system picks,
// its own threads, every request recorded, stopped with its owner or after 300 seconds (or the
// lifetime given): long past any test's time limit, so only a hung test outlives it.
//
// Paths it answers:
//   /list                 200 with the text SetListReply gave ("" until then); the same at
//                         /modules/versions.txt, where the version check asks for it; after
//                         SetListSilent, its headers and then nothing, as /silent
//   /redirect?dest_url=…  302 to dest_url as decoded
//   /chain/N              302 to "N-1" (a relative address); /chain/0 answers 200 "end of chain"
//   /loop                 302 to itself
//   /to-file, /to-ftp     302 to a file: or an ftp: address
//   /to-http              302 to http://<test host>/list (from https, a downgrade)
//   /long-target/N        302 to an http address of exactly N characters, which answers 200
//   /silent               200 and its headers, then nothing until the server stops
//   /trickle              200 chunked, one byte every 50 ms until the server stops
//   /slow-body            200 announcing 1 MiB: 4 KiB at once, then one byte every 20 ms
//   /flaky                the first time: 100 bytes announced, 50 sent; later: all 100
//   /huge-announced       200 announcing 2 MiB
//   /huge-unannounced     200 chunked, 2 MiB
//   /404, /500            that status with a small HTML page
//   /empty                200 with no body
//   /echo (POST)          200 with the request body as received
//   /see-other (POST)     303 to /list;  /temporary (POST): 307 to /echo
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/http/HttpTransfer.h"

namespace testhttp {

// How long a test waits for the server to see a request or a disconnect before it calls the wait
// hung: no machine, however loaded, takes that long, so it is no measure of speed.
inline constexpr std::chrono::seconds kHangGuard{100};

// Time-outs for the slow scripts that leave one clock able to end the transfer, so that no
// outcome depends on how busy the machine is: the silence of /silent, the whole time of /trickle.
inline constexpr platform::HttpTimeouts kSilenceOnly{std::chrono::seconds(10), std::chrono::milliseconds(300),
                                                     std::chrono::seconds(120)};
inline constexpr platform::HttpTimeouts kTotalOnly{std::chrono::seconds(10), std::chrono::seconds(120),
                                                   std::chrono::milliseconds(1500)};

struct RecordedRequest {
    std::string method;
    std::string target;  // the path and query as sent
    std::string host;
    std::string userAgent;
    std::string contentType;
    std::string body;
};

class TestHttpServer {
public:
    // Plain http.
    TestHttpServer();
    // Plain http, stopped after the time given if its owner has not stopped it (a test that starts
    // the whole game first needs longer on a busy machine).
    explicit TestHttpServer(std::chrono::seconds lifetime);
    // https with the PEM certificate and key.
    TestHttpServer(const std::filesystem::path& certificate, const std::filesystem::path& key);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    uint16_t Port() const;
    void SetListReply(const std::string& body);
    void SetListSilent(bool silent);
    std::vector<RecordedRequest> Requests() const;
    // Waits until count requests were seen; false when the time ran out.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    // Replies that found their client gone (a cancelled transfer closes its connection).
    int Disconnects() const;
    // Waits until count disconnects were seen; false when the time ran out.
    bool WaitForDisconnects(int count, std::chrono::milliseconds timeout) const;
    void Stop();

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

}  // namespace testhttp
