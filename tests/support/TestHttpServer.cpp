// The scripted test server over cpp-httplib.
#include "tests/support/TestHttpServer.h"

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/support/TestCertificates.h"

namespace testhttp {

namespace {
// The default time the watchdog lets a server live, and the most a silent reply holds its
// connection.
constexpr auto kLifetime = std::chrono::seconds(300);
constexpr const char* kHtmlPage = "<html><body><h1>Not here</h1><p>The server says no.</p></body></html>";
}  // namespace

// The mutex guards every field after it; changed is notified after each change to stopping,
// listenerDone, requests or disconnects, so each waiter checks its own condition.
struct TestHttpServer::Impl {
    std::unique_ptr<httplib::Server> server;
    uint16_t port = 0;
    std::thread listener;
    std::thread watchdog;
    std::chrono::seconds lifetime = kLifetime;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stopping = false;
    bool listenerDone = false;
    std::string listReply;
    bool listSilent = false;
    std::vector<RecordedRequest> requests;
    int disconnects = 0;
    int flakyServed = 0;

    // Waits up to the time given; true when the server is stopping.
    bool WaitForStop(std::chrono::milliseconds time) {
        std::unique_lock lock(mutex);
        // The predicate's value is returned, so true means stopping was set before the time ran
        // out.
        return changed.wait_for(lock, time, [&] { return stopping; });
    }

    void NoteDisconnect() {
        {
            std::lock_guard lock(mutex);
            ++disconnects;
        }
        // Notified after the lock is released, so woken waiters can take it at once.
        changed.notify_all();
    }

    // The body arrives after the routing began: added to the request's record when read.
    void RecordBody(const httplib::Request& request) {
        std::lock_guard lock(mutex);
        // Searches newest first for a record of the same target still without a body; with two
        // such requests open, the later one gets it.
        for (auto record = requests.rbegin(); record != requests.rend(); ++record) {
            if (record->target == request.target && record->body.empty()) {
                record->body = request.body;
                break;
            }
        }
    }

    void Redirect(httplib::Response& reply, int status, const std::string& location) {
        reply.status = status;
        reply.set_header("Location", location);
        reply.set_content("moved", "text/plain");
    }

    void AddScripts();
    void Run();
    void StopListener();
};

void TestHttpServer::Impl::AddScripts() {
    httplib::Server& s = *server;
    // Runs before routing for every request and returns Unhandled, so each request is recorded and
    // then still reaches its scripted handler below.
    s.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        RecordedRequest record{request.method,
                               request.target,
                               request.get_header_value("Host"),
                               request.get_header_value("User-Agent"),
                               request.get_header_value("Content-Type"),
                               request.body};
        {
            std::lock_guard lock(mutex);
            requests.push_back(std::move(record));
        }
        changed.notify_all();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    s.Get("/(list|modules/versions.txt)", [this](const httplib::Request&, httplib::Response& reply) {
        std::lock_guard lock(mutex);
        // A silent list sends headers and then blocks until stop or the lifetime, ending with no
        // body.
        if (listSilent) {
            reply.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink&) {
                (void)WaitForStop(lifetime);
                return false;
            });
            return;
        }
        reply.set_content(listReply, "text/plain");
    });
    s.Get("/redirect", [this](const httplib::Request& request, httplib::Response& reply) {
        if (!request.has_param("dest_url")) {
            reply.status = 400;
            return;
        }
        Redirect(reply, 302, request.get_param_value("dest_url"));
    });
    s.Get(R"(/chain/(\d+))", [this](const httplib::Request& request, httplib::Response& reply) {
        // The relative Location "n-1" resolves against /chain/n: /chain/3 leads to /chain/2,
        // /chain/1, then /chain/0, which answers after three redirects.
        const int n = std::stoi(request.matches[1]);
        if (n == 0) {
            reply.set_content("end of chain", "text/plain");
        } else {
            Redirect(reply, 302, std::to_string(n - 1));
        }
    });
    // Redirects to itself without end.
    s.Get("/loop", [this](const httplib::Request&, httplib::Response& reply) { Redirect(reply, 302, "/loop"); });
    s.Get("/to-file",
          [this](const httplib::Request&, httplib::Response& reply) { Redirect(reply, 302, "file:///etc/hostname"); });
    s.Get("/to-ftp",
          [this](const httplib::Request&, httplib::Response& reply) { Redirect(reply, 302, "ftp://127.0.0.1/list"); });
    s.Get("/to-http", [this](const httplib::Request&, httplib::Response& reply) {
        Redirect(reply, 302, std::string("http://") + kTestHostName + "/list");
    });
    s.Get(R"(/long-target/(\d+))", [this](const httplib::Request& request, httplib::Response& reply) {
        const std::size_t length = std::stoul(request.matches[1]);
        std::string address = std::string("http://") + kTestHostName + "/long-end/";
        // Pads with x's so the whole Location is `length` characters long: when the base address
        // is 41 characters, 100 adds 59. A length at or below the base adds none.
        address.append(length > address.size() ? length - address.size() : 0, 'x');
        Redirect(reply, 302, address);
    });
    s.Get(R"(/long-end/x*)",
          [](const httplib::Request&, httplib::Response& reply) { reply.set_content("long end", "text/plain"); });
    s.Get("/silent", [this](const httplib::Request&, httplib::Response& reply) {
        // Headers go out but no body byte ever does.
        reply.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink&) {
            (void)WaitForStop(lifetime);
            return false;
        });
    });
    s.Get("/trickle", [this](const httplib::Request&, httplib::Response& reply) {
        // One byte every 50 ms until stop; a failed write means the client hung up and is counted.
        reply.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink& sink) {
            if (WaitForStop(std::chrono::milliseconds(50))) {
                return false;
            }
            if (!sink.write("t", 1)) {
                NoteDisconnect();
                return false;
            }
            return true;
        });
    });
    s.Get("/slow-body", [this](const httplib::Request&, httplib::Response& reply) {
        // Announces 1 MiB, sends 4096 bytes at once and then one byte every 20 ms, counting a
        // disconnect when a write fails.
        reply.set_content_provider(1u << 20, "application/octet-stream",
                                   [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                       if (offset == 0) {
                                           const std::string first(4096, 'b');
                                           return sink.write(first.data(), first.size());
                                       }
                                       if (WaitForStop(std::chrono::milliseconds(20))) {
                                           return false;
                                       }
                                       if (!sink.write("b", 1)) {
                                           NoteDisconnect();
                                           return false;
                                       }
                                       return true;
                                   });
    });
    s.Get("/huge-announced", [](const httplib::Request&, httplib::Response& reply) {
        // Announces 2 MiB and writes it in blocks of at most 64 KiB.
        reply.set_content_provider(2u << 20, "application/octet-stream",
                                   [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                       const std::string block(std::min<std::size_t>(length, 65536), 'h');
                                       return sink.write(block.data(), block.size());
                                   });
    });
    s.Get("/huge-unannounced", [](const httplib::Request&, httplib::Response& reply) {
        // Sends no length: 64 KiB blocks until 2 MiB have gone (32 blocks), then ends the chunked
        // body.
        reply.set_chunked_content_provider("application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= (2u << 20)) {
                sink.done();
                return true;
            }
            const std::string block(65536, 'u');
            return sink.write(block.data(), block.size());
        });
    });
    s.Get("/flaky", [this](const httplib::Request&, httplib::Response& reply) {
        bool first = false;
        {
            std::lock_guard lock(mutex);
            // The count is taken under the lock, so only one request is ever first.
            first = flakyServed++ == 0;
        }
        if (!first) {
            reply.set_content(std::string(100, 'B'), "application/octet-stream");
            return;
        }
        // The first request is promised 100 bytes, gets 50, and the provider's false cuts the
        // reply short; each later request gets all 100.
        reply.set_content_provider(100, "application/octet-stream",
                                   [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                       const std::string half(50, 'A');
                                       (void)sink.write(half.data(), half.size());
                                       return false;
                                   });
    });
    s.Get("/404", [](const httplib::Request&, httplib::Response& reply) {
        reply.status = 404;
        reply.set_content(kHtmlPage, "text/html");
    });
    s.Get("/500", [](const httplib::Request&, httplib::Response& reply) {
        reply.status = 500;
        reply.set_content(kHtmlPage, "text/html");
    });
    s.Get("/empty", [](const httplib::Request&, httplib::Response& reply) { reply.set_content("", "text/plain"); });
    s.Post("/echo", [this](const httplib::Request& request, httplib::Response& reply) {
        RecordBody(request);
        reply.set_content(request.body, "text/plain");
    });
    s.Post("/see-other", [this](const httplib::Request& request, httplib::Response& reply) {
        RecordBody(request);
        Redirect(reply, 303, "/list");
    });
    s.Post("/temporary", [this](const httplib::Request& request, httplib::Response& reply) {
        RecordBody(request);
        // A 307 keeps the method and body, so the follow-up lands on /echo as a POST.
        Redirect(reply, 307, "/echo");
    });
}

void TestHttpServer::Impl::Run() {
    // Each connection serves a single request, so every request a client makes opens a connection
    // of its own.
    server->set_keep_alive_max_count(1);
    // Binds any free port on the loopback address; a failure aborts.
    const int bound = server->bind_to_any_port("127.0.0.1");
    if (bound <= 0) {
        std::abort();
    }
    port = static_cast<uint16_t>(bound);
    // listen_after_bind blocks until the loop is stopped; listenerDone then wakes StopListener.
    listener = std::thread([this] {
        (void)server->listen_after_bind();
        {
            std::lock_guard lock(mutex);
            listenerDone = true;
        }
        changed.notify_all();
    });
    // Never outlives its test by long, whatever the test does.
    watchdog = std::thread([this] {
        // When the lifetime passes first, stopping is set so blocked providers wake; either way
        // the watchdog stops the listener.
        if (!WaitForStop(lifetime)) {
            {
                std::lock_guard lock(mutex);
                stopping = true;
            }
            changed.notify_all();
        }
        StopListener();
    });
}

// The library's stop does nothing before its loop runs (and the loop then runs on), and may be
// called once only while it runs: waits for the loop to run, stops it once, waits for its end.
void TestHttpServer::Impl::StopListener() {
    // Polls every 5 ms, so a stop asked for before the loop started is still made once the loop
    // runs.
    bool stopped = false;
    std::unique_lock lock(mutex);
    while (!listenerDone) {
        if (!stopped && server->is_running()) {
            server->stop();
            stopped = true;
        }
        (void)changed.wait_for(lock, std::chrono::milliseconds(5), [&] { return listenerDone; });
    }
}

TestHttpServer::TestHttpServer() : TestHttpServer(kLifetime) {}

TestHttpServer::TestHttpServer(std::chrono::seconds lifetime) : impl(std::make_unique<Impl>()) {
    // Set before Run, as the watchdog Run starts reads it.
    impl->lifetime = lifetime;
    impl->server = std::make_unique<httplib::Server>();
    impl->AddScripts();
    impl->Run();
}

TestHttpServer::TestHttpServer(const std::filesystem::path& certificate, const std::filesystem::path& key)
    : impl(std::make_unique<Impl>()) {
    // This server keeps Impl's default lifetime; a certificate or key it cannot load leaves it
    // invalid, and that aborts.
    impl->server = std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str());
    if (!impl->server->is_valid()) {
        std::abort();
    }
    impl->AddScripts();
    impl->Run();
}

TestHttpServer::~TestHttpServer() { Stop(); }

uint16_t TestHttpServer::Port() const { return impl->port; }

void TestHttpServer::SetListReply(const std::string& body) {
    std::lock_guard lock(impl->mutex);
    impl->listReply = body;
}

void TestHttpServer::SetListSilent(bool silent) {
    std::lock_guard lock(impl->mutex);
    impl->listSilent = silent;
}

std::vector<RecordedRequest> TestHttpServer::Requests() const {
    std::lock_guard lock(impl->mutex);
    return impl->requests;
}

bool TestHttpServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl->mutex);
    // Counts every request since the server started, not only those after the call.
    return impl->changed.wait_for(lock, timeout, [&] { return impl->requests.size() >= count; });
}

int TestHttpServer::Disconnects() const {
    std::lock_guard lock(impl->mutex);
    return impl->disconnects;
}

bool TestHttpServer::WaitForDisconnects(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl->mutex);
    return impl->changed.wait_for(lock, timeout, [&] { return impl->disconnects >= count; });
}

void TestHttpServer::Stop() {
    {
        std::lock_guard lock(impl->mutex);
        impl->stopping = true;
    }
    impl->changed.notify_all();
    // The watchdog wakes and stops the listener, then both end.
    if (impl->watchdog.joinable()) {
        // The watchdog is joined first, as it is the thread that stops the listener; a later Stop,
        // such as the destructor's, finds neither thread joinable.
        impl->watchdog.join();
    }
    if (impl->listener.joinable()) {
        impl->listener.join();
    }
}

}  // namespace testhttp
