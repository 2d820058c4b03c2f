// HTTP transfers on the transfer thread: the address and redirect rule, why a transfer failed,
// the notices in their order, and a clean exit with a transfer running.
#include "platform/http/HttpTransfer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/TestSwitches.h"
#include "platform/http/HttpRedirect.h"
#include "tests/support/RawHttpServer.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestHttpServer.h"

namespace {

using namespace std::chrono_literals;
using platform::HttpAddressCheck;
using platform::HttpFailure;
using platform::HttpOutcome;

// Tests that use this host first call SetHttpTestPort with their server's port, so connections to
// the test host name reach that server.
const std::string kHost = std::string("http://") + testhttp::kTestHostName;

TEST(HttpRedirectTest, RuleByTable) {
    const std::string long1023 = "http://h/" + std::string(1023 - 9, 'x');
    const struct {
        const char* from;
        std::string target;
        HttpAddressCheck expected;
    } cases[] = {
        {"http://a/", "http://b/x", HttpAddressCheck::Allowed},
        {"http://a/", "https://b/x", HttpAddressCheck::Allowed},
        {"https://a/", "https://b/x", HttpAddressCheck::Allowed},
        {"HTTPS://a/", "HTTPS://b/x", HttpAddressCheck::Allowed},
        {"https://a/", "http://b/x", HttpAddressCheck::Downgrade},
        {"HTTPS://a/", "Http://b/x", HttpAddressCheck::Downgrade},
        {"http://a/", "file:///etc/passwd", HttpAddressCheck::NotHttp},
        {"http://a/", "ftp://b/x", HttpAddressCheck::NotHttp},
        {"http://a/", "javascript:alert(1)", HttpAddressCheck::Malformed},
        {"http://a/", "gopher://b/", HttpAddressCheck::NotHttp},
        {"http://a/", "no scheme at all", HttpAddressCheck::Malformed},
        {"http://a/", "http://", HttpAddressCheck::Malformed},
        {"http://a/", "", HttpAddressCheck::Malformed},
        {"http://a/", long1023, HttpAddressCheck::Allowed},
        {"http://a/", long1023 + "x", HttpAddressCheck::TooLong},
    };
    for (const auto& c : cases) {
        // Only the first 40 characters are traced, so the 1023-character case does not flood a
        // failure message.
        SCOPED_TRACE(c.target.substr(0, 40));
        EXPECT_EQ(platform::CheckHttpRedirect(c.from, c.target), c.expected);
    }
    // The string is built with an explicit length of 11 (9 characters, the NUL, then "b"), so the
    // embedded NUL stays in the address; a plain C string would end at the NUL.
    EXPECT_EQ(platform::CheckHttpAddress(std::string("http://a/\0b", 11)), HttpAddressCheck::Malformed);
}

// One callback as recorded: its status, plus either text for string payloads or count for 8-byte
// numeric payloads.
struct Notice {
    uint32_t status;
    std::string text;
    uint64_t count = 0;
};

// Collects the callbacks a transfer makes. They arrive from the transfer thread, so appends and
// the test's later reads both take the mutex.
struct NoticeLog {
    std::mutex mutex;
    std::vector<Notice> notices;

    // Matches the callback shape HttpTransfer::Start takes; context is the NoticeLog passed
    // alongside it.
    static void Record(void* context, uint32_t status, const void* information, uint32_t length) {
        auto& log = *static_cast<NoticeLog*>(context);
        Notice notice{status, ""};
        // An 8-byte payload is read as a number, but never for redirects. A redirect address of 7
        // characters plus its terminator is also 8 bytes and must stay text.
        if (information != nullptr && length == sizeof(uint64_t) && status != platform::HttpRedirect) {
            std::memcpy(&notice.count, information, sizeof notice.count);
        } else if (information != nullptr) {
            // The length counts the terminating NUL, so one byte is dropped: a host "x" arrives as
            // length 2 and is stored as "x". A length of 0 gives empty text instead of wrapping
            // below zero.
            notice.text.assign(static_cast<const char*>(information), length > 0 ? length - 1 : 0);
        }
        std::lock_guard lock(log.mutex);
        log.notices.push_back(notice);
    }
};

// Runs a transfer to its end, keeping the body. The transfer's own time limits end it; the wait is on
// its progress, never on the wall clock.
struct TransferRun {
    HttpOutcome outcome;
    HttpFailure failure;
    std::string body;
};

// With no log, no callback is installed at all.
TransferRun RunTransfer(const platform::HttpRequest& request, NoticeLog* log = nullptr) {
    auto transfer = platform::HttpTransfer::Start(request, log != nullptr ? NoticeLog::Record : nullptr, log);
    std::string body;
    char buffer[4096];
    for (;;) {
        // The outcome is taken before draining. If it already shows the end, every byte buffered
        // by then is read in this same pass before the loop breaks, so the tail of a body is not
        // lost.
        const HttpOutcome outcome = transfer->GetOutcome();
        // Read returns 0 once nothing is buffered, which ends the inner loop.
        while (const std::size_t n = transfer->Read(buffer, sizeof buffer)) {
            body.append(buffer, n);
        }
        if (outcome != HttpOutcome::Running) {
            break;
        }
        (void)transfer->WaitForProgress(100ms);
    }
    return {transfer->GetOutcome(), transfer->GetFailure(), body};
}

class HttpTransferTest : public ::testing::Test {
protected:
    // The test port and time-outs are process-wide settings, so they go back to their defaults
    // after each test.
    void TearDown() override {
        platform::SetHttpTestPort(0);
        platform::SetHttpTimeoutsForTests(platform::kHttpTimeouts);
    }
};

TEST_F(HttpTransferTest, FailuresByTable) {
    testhttp::TestHttpServer server;
    platform::SetHttpTestPort(server.Port());
    const struct {
        std::string url;
        HttpFailure failure;
        // Each case defaults to the normal time-outs. The /silent and /trickle cases use
        // testhttp::kSilenceOnly and kTotalOnly instead, and each case's time-outs are set just
        // before its own run.
        platform::HttpTimeouts timeouts = platform::kHttpTimeouts;
    } cases[] = {
        {kHost + "/chain/0", HttpFailure::None},
        {kHost + "/empty", HttpFailure::None},
        {kHost + "/chain/6", HttpFailure::TooManyRedirects},
        {kHost + "/loop", HttpFailure::TooManyRedirects},
        {kHost + "/to-ftp", HttpFailure::Redirect},
        {kHost + "/to-file", HttpFailure::Redirect},
        {kHost + "/long-target/1024", HttpFailure::Redirect},
        {kHost + "/404", HttpFailure::Status},
        {kHost + "/500", HttpFailure::Status},
        {kHost + "/huge-announced", HttpFailure::TooLarge},
        {kHost + "/huge-unannounced", HttpFailure::TooLarge},
        {kHost + "/silent", HttpFailure::Silent, testhttp::kSilenceOnly},
        {kHost + "/trickle", HttpFailure::TimedOut, testhttp::kTotalOnly},
        {"ftp://" + std::string(testhttp::kTestHostName) + "/list", HttpFailure::BadAddress},
        {"file:///etc/hostname", HttpFailure::BadAddress},
        {"not an address", HttpFailure::BadAddress},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        platform::SetHttpTimeoutsForTests(c.timeouts);
        platform::HttpRequest request;
        request.url = c.url;
        const TransferRun run = RunTransfer(request);
        // Only HttpFailure::None pairs with Succeeded; every other failure in the table must end
        // as Failed.
        EXPECT_EQ(run.outcome, c.failure == HttpFailure::None ? HttpOutcome::Succeeded : HttpOutcome::Failed);
        // The failure's name is printed on a mismatch, so the message can be read.
        EXPECT_EQ(run.failure, c.failure) << platform::GetHttpFailureName(run.failure);
    }
}

// RawHttpServer sends the reply bytes as given, so bad framing can be produced. Content-Length 10
// with 5 body bytes is Truncated. A chunk announced as hex 10 (16 bytes) with only 3 sent is
// Truncated. A reply with no length is read until the close. A relative Location of /again repeats
// until TooManyRedirects.
TEST_F(HttpTransferTest, MalformedRepliesByTable) {
    testhttp::RawHttpServer server;
    platform::SetHttpTestPort(server.Port());
    const struct {
        std::string reply;
        HttpFailure failure;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n12345", HttpFailure::Truncated},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc", HttpFailure::Truncated},
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc", HttpFailure::None},
        {"HTTP/1.1 200 OK\r\n\r\nread to the close", HttpFailure::None},
        {"HTTP/1.1 204 No Content\r\n\r\n", HttpFailure::None},
        {"HTTP/1.1 302 Found\r\nLocation: ftp://x/\r\n\r\n", HttpFailure::Redirect},
        {"HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n", HttpFailure::TooManyRedirects},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2000000\r\n\r\n", HttpFailure::TooLarge},
        {"HTTP/1.1 999 What\r\n\r\n", HttpFailure::Status},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // Every case makes a fresh transfer to the same /raw path, which is answered with this
        // reply.
        server.SetReply(c.reply);
        platform::HttpRequest request;
        request.url = kHost + "/raw";
        const TransferRun run = RunTransfer(request);
        EXPECT_EQ(run.failure, c.failure) << platform::GetHttpFailureName(run.failure);
    }
}

// A redirect's body is never read: however long the server would send it, the transfer goes on to
// the next address once the headers named it, and the server can send no more than the sockets hold.
TEST_F(HttpTransferTest, ARedirectsBodyIsNeverRead) {
    testhttp::RawHttpServer target;
    target.SetReply("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nlist");
    testhttp::RawHttpServer redirecting;
    // After each reply, the redirecting server keeps sending filler bytes without end.
    redirecting.SetEndlessBody(true);
    // The time-outs only guard against a hang: the transfer must end by the redirect's headers.
    platform::SetHttpTimeoutsForTests({120s, 120s, 120s});
    // The first two cases redirect to the target and must end with its body. The third points back
    // at itself until the redirect limit. The fourth is a 302 with no Location, which fails as
    // Status.
    const struct {
        std::string reply;
        HttpFailure failure;
    } cases[] = {
        {"HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(target.Port()) + "/list\r\n\r\n",
         HttpFailure::None},
        {"HTTP/1.1 301 Moved\r\nLocation: http://127.0.0.1:" + std::to_string(target.Port()) +
             "/list\r\nContent-Length: 1000000000000\r\n\r\n",
         HttpFailure::None},
        {"HTTP/1.1 307 Again\r\nLocation: /again\r\nTransfer-Encoding: chunked\r\n\r\n", HttpFailure::TooManyRedirects},
        {"HTTP/1.1 302 Found\r\nContent-Length: 1000000000000\r\n\r\n", HttpFailure::Status},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        redirecting.SetReply(c.reply);
        // The request count is cleared so each case counts only its own hops.
        redirecting.ClearRequests();
        NoticeLog log;
        platform::HttpRequest request;
        request.url = "http://127.0.0.1:" + std::to_string(redirecting.Port()) + "/list";
        const TransferRun run = RunTransfer(request, &log);
        EXPECT_EQ(run.failure, c.failure) << platform::GetHttpFailureName(run.failure);
        // A failing case ends with an empty body: none of the redirecting server's filler reaches
        // it.
        EXPECT_EQ(run.body, c.failure == HttpFailure::None ? "list" : "");
        // In the looping case the redirecting server sees the first request and one more for each
        // redirect followed: kHttpMaxRedirects + 1 in all. Every other case reaches it once.
        const auto hops =
            static_cast<std::size_t>(c.failure == HttpFailure::TooManyRedirects ? platform::kHttpMaxRedirects + 1 : 1);
        EXPECT_EQ(redirecting.Requests().size(), hops);
    }
    // The server is stopped before its filler count is read, so the count is final.
    redirecting.Stop();
    // What the sockets hold, not what a full-speed read until the time-out would take (gigabytes).
    EXPECT_LT(redirecting.FillerBytesSent(), 64u << 20);
}

// The environment's switches move connections to a local server and replace the system's trust
// store: only a test build takes them. Run in both build forms, the test checks each one.
TEST_F(HttpTransferTest, EnvironmentSwitchesCountInTestBuildsOnly) {
    // True only in builds that have the test switches built in; every expectation below branches
    // on it.
    const bool honoured = platform::AreTestSwitchesBuiltIn();
    testhttp::RawHttpServer local;
    local.SetReply("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nlocal");
    // Nothing listens on port 1 of the address, so success and a request at the local server show
    // the port switch moved the connection. Without the switch the transfer fails as Connect.
    setenv("CAROMBLE_HTTP_TEST_PORT", std::to_string(local.Port()).c_str(), 1);
    platform::HttpRequest request;
    request.url = "http://127.0.0.1:1/list";  // nothing listens there
    TransferRun run = RunTransfer(request);
    // The variable is removed straight after its run, so later steps and tests do not see it.
    unsetenv("CAROMBLE_HTTP_TEST_PORT");
    EXPECT_EQ(run.failure, honoured ? HttpFailure::None : HttpFailure::Connect)
        << platform::GetHttpFailureName(run.failure);
    EXPECT_EQ(local.Requests().size(), honoured ? 1u : 0u);

    // Creates a test authority and a server chain it signs, under the test folder.
    const auto certificates = testhttp::MakeTestCertificates(testenv::TestFolder() / "certificates");
    testhttp::TestHttpServer secure(certificates.serverChain, certificates.serverKey);
    secure.SetListReply("secure list");
    // The expected failure without the switch is Security, not Connect, so the connection reaches
    // this server in both builds. Only trust in the test authority depends on the CA-file switch.
    platform::SetHttpTestPort(secure.Port());
    setenv("CAROMBLE_HTTP_TEST_CA_FILE", certificates.authority.c_str(), 1);
    request.url = std::string("https://") + testhttp::kTestHostName + "/list";
    run = RunTransfer(request);
    unsetenv("CAROMBLE_HTTP_TEST_CA_FILE");
    EXPECT_EQ(run.failure, honoured ? HttpFailure::None : HttpFailure::Security)
        << platform::GetHttpFailureName(run.failure);
    EXPECT_EQ(run.body, honoured ? "secure list" : "");
}

// /chain/2 redirects to /chain/1, then to /chain/0, which answers.
TEST_F(HttpTransferTest, NoticesInOrder) {
    testhttp::TestHttpServer server;
    platform::SetHttpTestPort(server.Port());
    NoticeLog log;
    platform::HttpRequest request;
    request.url = kHost + "/chain/2";
    const TransferRun run = RunTransfer(request, &log);
    ASSERT_EQ(run.outcome, HttpOutcome::Succeeded);
    std::lock_guard lock(log.mutex);
    const auto& notices = log.notices;
    // Four notices are the least for the checks below: created, resolving, response received and
    // complete.
    ASSERT_GE(notices.size(), 4u);
    EXPECT_EQ(notices.front().status, platform::HttpHandleCreated);
    EXPECT_EQ(notices[1].status, platform::HttpResolvingName);
    EXPECT_EQ(notices[1].text, testhttp::kTestHostName);
    EXPECT_EQ(notices.back().status, platform::HttpRequestComplete);
    const Notice& received = notices[notices.size() - 2];
    EXPECT_EQ(received.status, platform::HttpResponseReceived);
    // "end of chain" is 12 characters, so the count here is the length of the final reply's body.
    EXPECT_EQ(received.count, 12u);  // "end of chain"
    std::vector<std::string> redirects;
    for (const Notice& notice : notices) {
        if (notice.status == platform::HttpRedirect) {
            redirects.push_back(notice.text);
        }
    }
    // Each redirect notice carries the full absolute address of the next hop, in the order the
    // hops were made.
    EXPECT_EQ(redirects, (std::vector<std::string>{kHost + "/chain/1", kHost + "/chain/0"}));
    // Each hop: resolving, then connected before the reply arrives.
    int resolving = 0;
    for (const Notice& notice : notices) {
        resolving += notice.status == platform::HttpResolvingName ? 1 : 0;
    }
    // Three hops (chain/2, chain/1 and chain/0) each resolve the name once.
    EXPECT_EQ(resolving, 3);
}

TEST_F(HttpTransferTest, CancelEndsAtOnceAndDropsTheBody) {
    testhttp::TestHttpServer server;
    platform::SetHttpTestPort(server.Port());
    platform::HttpRequest request;
    request.url = kHost + "/slow-body";
    auto transfer = platform::HttpTransfer::Start(request, nullptr, nullptr);
    // The test waits for the transfer's first progress, within the hang guard, so Cancel hits a
    // transfer that is already running.
    ASSERT_TRUE(transfer->WaitForProgress(testhttp::kHangGuard));
    transfer->Cancel();
    // The outcome is final as soon as Cancel returns, with no wait.
    EXPECT_EQ(transfer->GetOutcome(), HttpOutcome::Failed);
    EXPECT_EQ(transfer->GetFailure(), HttpFailure::Cancelled);
    char byte = 0;
    // Whatever body had arrived is dropped, so Read gives nothing.
    EXPECT_EQ(transfer->Read(&byte, 1), 0u);
    // The server must see the connection closed.
    EXPECT_TRUE(server.WaitForDisconnects(1, testhttp::kHangGuard));
}

TEST_F(HttpTransferTest, ExitWithATransferRunningJoinsTheThread) {
    EXPECT_EXIT(
        {
            testhttp::RawHttpServer server;  // accepts, then never answers before the exit
            server.SetReply("");
            platform::SetHttpTestPort(server.Port());
            platform::HttpRequest request;
            request.url = kHost + "/list";
            static auto transfer = platform::HttpTransfer::Start(request, nullptr, nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
