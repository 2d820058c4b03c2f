// A test server that answers every connection with bytes given whole: status line, headers and
// body exactly as the test (or the fuzzer) wrote them, however malformed, then closes. For the
// replies a well-behaved server library will not send. 127.0.0.1 on a port the system picks, its
// own thread, requests recorded, stopped with its owner or after its lifetime (300 seconds, long past
// any test's time limit).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testhttp {

class RawHttpServer {
public:
    // A fuzzing run keeps one server for its whole length.
    explicit RawHttpServer(std::chrono::seconds lifetime = std::chrono::seconds(300));
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    uint16_t Port() const;
    // The bytes every following connection receives.
    void SetReply(const std::string& bytes);
    // With an endless body, the reply is followed by filler bytes sent as fast as the client takes
    // them, until it closes the connection (or the server stops).
    void SetEndlessBody(bool endless);
    // The bytes sent after the replies (the filler of endless bodies), over every connection.
    uint64_t FillerBytesSent() const;
    // The request heads received so far (request line and headers).
    std::vector<std::string> Requests() const;
    void ClearRequests();
    void Stop();

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

}  // namespace testhttp
