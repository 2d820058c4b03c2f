// The raw-reply test server over POSIX sockets.
#include "tests/support/RawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace testhttp {

namespace {

using Clock = std::chrono::steady_clock;
// Caps the request head. The check runs before each read, so a head may end up to one 4096-byte
// read past this.
constexpr std::size_t kMaxRequestHead = 65536;

// Reads the request head (up to the blank line) within a second; the body, if any, is ignored.
std::string ReadHead(int socket) {
    std::string head;
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    char buffer[4096];
    // Each poll waits 50 ms, so the one-second deadline is seen even when nothing arrives. A head
    // without its blank line, or an empty one, is still returned, recorded and answered.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestHead && Clock::now() < deadline) {
        pollfd waiting{socket, POLLIN, 0};
        if (poll(&waiting, 1, 50) <= 0) {
            continue;
        }
        const ssize_t n = recv(socket, buffer, sizeof buffer, 0);
        // The peer closed or the read failed: whatever was read so far is the head.
        if (n <= 0) {
            break;
        }
        head.append(buffer, static_cast<std::size_t>(n));
    }
    return head;
}

// Sends filler until the peer closes, a send fails or the server stops; returns the bytes sent.
uint64_t SendFiller(int socket, const std::atomic<bool>& stopping, Clock::time_point end) {
    const std::string filler(16384, 'z');
    uint64_t sent = 0;
    // Rechecking stopping and the lifetime's end every 20 ms poll lets Stop end a transfer to a
    // client that keeps reading.
    while (!stopping && Clock::now() < end) {
        pollfd waiting{socket, POLLOUT, 0};
        if (poll(&waiting, 1, 20) <= 0) {
            continue;
        }
        if ((waiting.revents & (POLLERR | POLLHUP)) != 0) {
            break;
        }
        // MSG_NOSIGNAL keeps a client's close from raising SIGPIPE in the test process.
        // MSG_DONTWAIT keeps a full send buffer from blocking past a stop; EAGAIN is simply
        // retried after the next poll.
        const ssize_t n = send(socket, filler.data(), filler.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                continue;
            }
            break;
        }
        sent += static_cast<uint64_t>(n);
    }
    return sent;
}

// Blocks until every byte is sent. On a failed send or a closed peer it gives up silently, and the
// rest of the reply is dropped.
void SendAll(int socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace

// The mutex guards reply, endless and requests, which the test's thread and the server's thread
// share. fillerSent is atomic and read without it.
struct RawHttpServer::Impl {
    int listening = -1;
    uint16_t port = 0;
    std::atomic<bool> stopping{false};
    std::thread thread;
    mutable std::mutex mutex;
    std::string reply;
    bool endless = false;
    std::atomic<uint64_t> fillerSent{0};
    std::vector<std::string> requests;

    // Serves one connection at a time, in order of arrival, so a slow client or an endless body
    // delays the next accept. After the lifetime ends, new connections are no longer accepted.
    void Run(std::chrono::seconds lifetime) {
        const auto end = Clock::now() + lifetime;
        while (!stopping && Clock::now() < end) {
            pollfd waiting{listening, POLLIN, 0};
            if (poll(&waiting, 1, 20) <= 0) {
                continue;
            }
            const int connection = accept(listening, nullptr, nullptr);
            if (connection < 0) {
                continue;
            }
            std::string head = ReadHead(connection);
            std::string bytes;
            bool withFiller = false;
            {
                std::lock_guard lock(mutex);
                requests.push_back(std::move(head));
                bytes = reply;
                withFiller = endless;
            }
            SendAll(connection, bytes);
            if (withFiller) {
                fillerSent += SendFiller(connection, stopping, end);
            }
            // The shutdown before close lets the client see the end of the stream at once.
            shutdown(connection, SHUT_RDWR);
            close(connection);
        }
    }
};

// Port 0 lets the system pick a free port, which getsockname reads back. Any failure aborts the
// whole test process.
RawHttpServer::RawHttpServer(std::chrono::seconds lifetime) : impl(std::make_unique<Impl>()) {
    impl->listening = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (impl->listening < 0 || bind(impl->listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(impl->listening, 16) != 0 ||
        getsockname(impl->listening, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::abort();
    }
    impl->port = ntohs(address.sin_port);
    // The thread starts only after the port is known. It reaches impl through this, so Stop must
    // join it before the object goes.
    impl->thread = std::thread([this, lifetime] { impl->Run(lifetime); });
}

RawHttpServer::~RawHttpServer() {
    // Stop joins the thread before the listening socket is closed, so the thread never polls a
    // closed descriptor.
    Stop();
    close(impl->listening);
}

uint16_t RawHttpServer::Port() const { return impl->port; }

void RawHttpServer::SetReply(const std::string& bytes) {
    std::lock_guard lock(impl->mutex);
    impl->reply = bytes;
}

void RawHttpServer::SetEndlessBody(bool endless) {
    std::lock_guard lock(impl->mutex);
    impl->endless = endless;
}

uint64_t RawHttpServer::FillerBytesSent() const { return impl->fillerSent; }

std::vector<std::string> RawHttpServer::Requests() const {
    std::lock_guard lock(impl->mutex);
    return impl->requests;
}

void RawHttpServer::ClearRequests() {
    std::lock_guard lock(impl->mutex);
    impl->requests.clear();
}

void RawHttpServer::Stop() {
    impl->stopping = true;
    // Wakes the thread from its wait for a connection at once.
    shutdown(impl->listening, SHUT_RDWR);
    // The joinable check lets Stop be called again, as the destructor does after an explicit Stop.
    if (impl->thread.joinable()) {
        impl->thread.join();
    }
}

}  // namespace testhttp
