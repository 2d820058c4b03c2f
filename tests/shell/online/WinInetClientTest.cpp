// The game's HTTP client against the scripted test servers on 127.0.0.1: outcomes and the bytes
// kept, the one retry at the last redirect address, cancelling, forms, the status notices and texts,
// the connection state and the address texts.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "platform/Registry.h"
#include "platform/http/HttpTransfer.h"
#include "shell/online/AffiliateInfo.h"
#include "shell/online/InternetClient.h"
#include "shell/online/WinInetClient.h"
#include "tests/support/RawHttpServer.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestHttpServer.h"

namespace {

using namespace std::chrono_literals;

// These addresses name only the test host; SetHttpTestPort sends them to the running server's
// port.
const std::string kHost = std::string("http://") + testhttp::kTestHostName;
const std::string kSecureHost = std::string("https://") + testhttp::kTestHostName;

// A file stream over an in-memory buffer, opened for reading and writing, so the client can write
// the reply and the test can read it back.
struct MemoryStream {
    CFileStream stream;
    MemoryStream() { EXPECT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite)); }
    // Sizes a string to the stream's length, seeks to the start and reads everything back,
    // whatever the client left at the end.
    std::string Bytes() {
        std::string bytes(static_cast<std::size_t>(stream.GetSize()), '\0');
        (void)stream.Seek(0);
        (void)stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return bytes;
    }
};

class WinInetClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts with no status records, no partner, and the connection marked as
        // working.
        ResetInternetStatusForTests();
        ResetChannelInfoForTests();
        SetInternetConnectionWorking();
    }
    void TearDown() override {
        // The client is shared across tests, so any transfer still running is cancelled and every
        // test setting is put back.
        client().Cancel();
        platform::SetHttpTestPort(0);
        platform::SetHttpTrustedCaFileForTests("");
        platform::SetHttpTimeoutsForTests(platform::kHttpTimeouts);
        ResetChannelInfoForTests();
    }

    static CWinInetClient& client() { return GetWinInetClient(); }

    // Polls as the wait dialog does, once a frame, until the transfer ends (its own time limits end it;
    // a hang is the test's time limit's to catch).
    static bool PollToEnd() {
        // Poll returns true once the transfer has ended, whether it succeeded or not.
        while (!client().Poll()) {
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    // Polls until the stream holds at least n bytes; false when the transfer ends first.
    static bool PollUntilBytes(MemoryStream& out, int32_t n) {
        // The stream grows as the client writes into it; if the transfer ends before n bytes have
        // arrived, the result is false.
        while (out.stream.GetSize() < n) {
            if (client().Poll()) {
                return false;
            }
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
};

struct OutcomeCase {
    const char* path;
    bool succeeded;
    int64_t bytes;  // -1: some, at most the reply limit
    const char* body;
    // Most cases use the normal time-outs; the silent and trickle cases shorten one kind so they
    // end quickly.
    platform::HttpTimeouts timeouts = platform::kHttpTimeouts;
};

TEST_F(WinInetClientTest, OutcomesAndBytesKeptByTable) {
    testhttp::TestHttpServer server;
    // "Item Count = 2\r\n" is 14 characters plus CR LF, which gives the 16 bytes expected for
    // /list.
    server.SetListReply("Item Count = 2\r\n");
    platform::SetHttpTestPort(server.Port());
    // The limits sit at their edges: 5 redirects pass and 6 fail, a 1023-character redirect target
    // passes and 1024 fails.
    const OutcomeCase cases[] = {
        {"/list", true, 16, "Item Count = 2\r\n"},
        {"/chain/1", true, 12, "end of chain"},
        {"/chain/5", true, 12, "end of chain"},  // five redirects: the most followed
        {"/chain/6", false, 0, ""},
        {"/loop", false, 0, ""},
        {"/to-file", false, 0, ""},
        {"/to-ftp", false, 0, ""},
        {"/long-target/1023", true, 8, "long end"},
        {"/long-target/1024", false, 0, ""},
        {"/404", false, 0, ""},  // the HTML page of an error is no reply
        {"/500", false, 0, ""},
        {"/empty", false, 0, ""},  // every step went well, but there is nothing to read
        {"/huge-announced", false, 0, ""},
        {"/huge-unannounced", false, -1, nullptr},
        {"/silent", false, 0, "", testhttp::kSilenceOnly},
        {"/trickle", false, -1, nullptr, testhttp::kTotalOnly},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.path);
        platform::SetHttpTimeoutsForTests(c.timeouts);
        MemoryStream out;
        client().GetAsync((kHost + c.path).c_str(), &out.stream, true, nullptr);
        ASSERT_TRUE(PollToEnd());
        EXPECT_EQ(client().Succeeded(), c.succeeded);
        // The connected flag follows each outcome: set by a success, cleared by any failure.
        EXPECT_EQ(IsInternetConnected(), c.succeeded);
        const std::string bytes = out.Bytes();
        // The two cases marked -1 keep part of the body, never more than the reply limit, although
        // they fail.
        if (c.bytes >= 0) {
            EXPECT_EQ(static_cast<int64_t>(bytes.size()), c.bytes);
            EXPECT_EQ(bytes, c.body);
        } else {
            EXPECT_GT(bytes.size(), 0u);
            EXPECT_LE(bytes.size(), kInternetReplyLimit);
        }
        CString status;
        client().GetStatusText(&status);
        // Once any transfer has ended, success or not, the status text is the same.
        EXPECT_STREQ(status.GetText(), "Transfer Complete");
    }
}

// The raw server sends these bytes as they are; each reply fails, keeps only the body bytes that
// arrived, and marks the connection lost.
TEST_F(WinInetClientTest, MalformedRepliesFail) {
    testhttp::RawHttpServer server;
    platform::SetHttpTestPort(server.Port());
    const struct {
        const char* what;
        std::string reply;
        std::size_t kept;
    } cases[] = {
        {"short of its length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(50, 'a'), 50},
        {"a cut chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabcdefgh", 8},
        {"a chunked body without its last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n",
         4},
        {"no status line", "hello", 0},
        {"headers only", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", 0},
        {"a length too large for the limit", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nabc", 0},
        {"a redirect without an address", "HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same server is reused for every case with a new reply each time, which the final
        // well-formed reply below shows still works.
        server.SetReply(c.reply);
        MemoryStream out;
        client().GetAsync((kHost + "/raw").c_str(), &out.stream, true, nullptr);
        ASSERT_TRUE(PollToEnd());
        EXPECT_FALSE(client().Succeeded());
        EXPECT_EQ(out.Bytes().size(), c.kept);
        EXPECT_TRUE(IsInternetConnectionLost());
    }
    // A well-formed reply from the same server works.
    server.SetReply("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc");
    MemoryStream out;
    client().GetAsync((kHost + "/raw").c_str(), &out.stream, true, nullptr);
    ASSERT_TRUE(PollToEnd());
    EXPECT_TRUE(client().Succeeded());
    EXPECT_EQ(out.Bytes(), "abc");
}

TEST_F(WinInetClientTest, ReplyLimitOfTheRequest) {
    testhttp::TestHttpServer server;
    server.SetListReply(std::string(100, 'l'));
    platform::SetHttpTestPort(server.Port());
    for (const uint32_t limit : {99u, 100u}) {
        MemoryStream out;
        // The last argument is this request's reply limit: 99 fails for a 100-byte reply and 100
        // succeeds, so a reply exactly at the limit is allowed.
        client().GetAsync((kHost + "/list").c_str(), &out.stream, true, nullptr, limit);
        ASSERT_TRUE(PollToEnd());
        EXPECT_EQ(client().Succeeded(), limit == 100u) << limit;
    }
}

TEST_F(WinInetClientTest, FailedTransferAfterRedirectsIsRetriedOnceAtTheLastAddressFromAnEmptyStream) {
    testhttp::RawHttpServer server;
    platform::SetHttpTestPort(server.Port());
    // Every connection gets the same reply: a redirect to /short, which then replies short too.
    server.SetReply("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
    MemoryStream out;
    client().GetAsync((kHost + "/start").c_str(), &out.stream, true, nullptr);
    ASSERT_TRUE(PollToEnd());
    // The request went straight to /start, and only a failure after redirects is retried, so there
    // is one request.
    EXPECT_EQ(server.Requests().size(), 1u) << "no redirect: no retry";

    testhttp::TestHttpServer scripted;
    platform::SetHttpTestPort(scripted.Port());
    MemoryStream retried;
    // The redirect script sends the client on to /404, which fails; the client then tries /404
    // once more.
    client().GetAsync((kHost + "/redirect?dest_url=%2F404").c_str(), &retried.stream, true, nullptr);
    ASSERT_TRUE(PollToEnd());
    EXPECT_FALSE(client().Succeeded());
    const auto requests = scripted.Requests();
    ASSERT_EQ(requests.size(), 3u) << "the request, its redirect target, and one retry there";
    EXPECT_EQ(requests[1].target, "/404");
    EXPECT_EQ(requests[2].target, "/404");
    // The stored last redirect address is the full address, scheme and host included.
    EXPECT_STREQ(GetLastRedirectAddress().GetText(), (kHost + "/404").c_str());
}

TEST_F(WinInetClientTest, RetryStartsFromAnEmptyStream) {
    testhttp::TestHttpServer server;
    platform::SetHttpTestPort(server.Port());
    MemoryStream out;
    // The first reply at /flaky stops after 50 of its 100 bytes; the retry gets all of them.
    client().GetAsync((kHost + "/redirect?dest_url=%2Fflaky").c_str(), &out.stream, true, nullptr);
    ASSERT_TRUE(PollToEnd());
    EXPECT_TRUE(client().Succeeded());
    EXPECT_EQ(out.Bytes(), std::string(100, 'B'));
    // Three requests: the redirect script, the cut-off /flaky, and the retry, which wrote into an
    // emptied stream so the result holds exactly 100 bytes.
    ASSERT_EQ(server.Requests().size(), 3u);
}

TEST_F(WinInetClientTest, CancelMidBodyEndsAtOnceAndIsNeverRetried) {
    testhttp::TestHttpServer server;
    platform::SetHttpTestPort(server.Port());
    MemoryStream out;
    client().GetAsync((kHost + "/redirect?dest_url=%2Fslow-body").c_str(), &out.stream, true, nullptr);
    // Waiting for 4096 bytes makes sure the cancel lands in the middle of the slow body.
    ASSERT_TRUE(PollUntilBytes(out, 4096));
    // A second request while this one runs is ignored.
    MemoryStream other;
    client().GetAsync((kHost + "/list").c_str(), &other.stream, true, nullptr);
    client().Cancel();
    // Poll reports the end at once after Cancel, with no wait for the server.
    EXPECT_TRUE(client().Poll());
    EXPECT_FALSE(client().Succeeded());
    EXPECT_TRUE(IsInternetConnectionLost());
    const std::size_t kept = out.Bytes().size();
    EXPECT_GE(kept, 4096u);
    EXPECT_TRUE(server.WaitForDisconnects(1, testhttp::kHangGuard)) << "the connection closes";
    // The redirect script and /slow-body; the cancelled transfer is not retried and the /list
    // request was never sent.
    EXPECT_EQ(server.Requests().size(), 2u) << "no retry after a cancel, and the second request was ignored";
    EXPECT_EQ(out.Bytes().size(), kept) << "nothing written after the cancel";
    EXPECT_EQ(other.Bytes().size(), 0u);
}

TEST_F(WinInetClientTest, NoticesBecomeStatusTextsAndOverflowKeepsTheNewest) {
    // 70 notices go into a store of 64 records: the first 63 keep notices 0 to 62, and the last
    // slot is overwritten by each newer notice, ending with 69.
    for (uint32_t i = 0; i < 70; ++i) {
        const uint64_t bytes = i;
        InternetStatusCallback(nullptr, platform::HttpResponseReceived, &bytes, sizeof bytes);
    }
    // An unknown status code is dropped, so the count stays 64.
    InternetStatusCallback(nullptr, 999, nullptr, 0);  // not a recorded status
    ASSERT_EQ(GetInternetStatusRecordCount(), 64u);
    for (uint32_t i = 0; i < 63; ++i) {
        EXPECT_EQ(GetInternetStatusRecord(i).data[0], i);
    }
    EXPECT_EQ(GetInternetStatusRecord(63).data[0], 69);

    ResetInternetStatusForTests();
    const std::string longText(2000, 'r');
    // A 2000-character redirect address is cut to kInternetRedirectMaxLength for the last redirect
    // address and to 255 characters in its status record, and it counts as one redirect.
    InternetStatusCallback(nullptr, platform::HttpRedirect, longText.c_str(),
                           static_cast<uint32_t>(longText.size() + 1));
    EXPECT_EQ(GetLastRedirectAddress().GetLength(), kInternetRedirectMaxLength);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(GetInternetStatusRecord(0).data)).size(), 255u);
    EXPECT_EQ(GetRedirectCount(), 1u);

    CString idle;
    client().GetStatusText(&idle);
    // With no transfer running, the idle status text is the same as after one.
    EXPECT_STREQ(idle.GetText(), "Transfer Complete");
}

TEST_F(WinInetClientTest, StatusTextFollowsTheTransfer) {
    testhttp::TestHttpServer server;
    platform::SetHttpTestPort(server.Port());
    MemoryStream out;
    client().GetAsync((kHost + "/chain/1").c_str(), &out.stream, true, nullptr);
    // Sampled at a redirect notice: the text of the latest notice of the drain.
    InternetStatusCallback(nullptr, platform::HttpRedirect, "http://x/", 10);
    (void)client().Poll();
    CString text;
    client().GetStatusText(&text);
    EXPECT_FALSE(text.IsEmpty());
    ASSERT_TRUE(PollToEnd());
    EXPECT_TRUE(client().Succeeded());
    client().GetStatusText(&text);
    EXPECT_STREQ(text.GetText(), "Transfer Complete");
}

TEST_F(WinInetClientTest, FormFieldsAreEncodedAndArriveAsSent) {
    CString form;
    client().AddFormField(&form, "name", "Player One");
    client().AddFormField(&form, "a&b=c", "x=1&y=2");
    client().AddFormField(&form, "text", "caf\xE9 / 100%");
    // Space becomes '+', while '&', '=', '/' and '%' become percent escapes; the byte E9 is
    // escaped as it is, with no change of character set.
    EXPECT_STREQ(form.GetText(), "name=Player+One&a%26b%3Dc=x%3D1%26y%3D2&text=caf%E9+%2F+100%25");

    testhttp::TestHttpServer server;
    platform::SetHttpTestPort(server.Port());
    struct {
        const char* path;
        const char* method;
        const char* finalTarget;
        const char* reply;
    } cases[] = {
        {"/echo", "POST", "/echo", form.GetText()},
        {"/temporary", "POST", "/echo", form.GetText()},  // 307 repeats the request
        {"/see-other", "GET", "/list", "listed"},         // 303 fetches the new address
    };
    server.SetListReply("listed");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The first request of this case is the one at index `before`, whatever earlier cases left
        // in the server's log.
        const std::size_t before = server.Requests().size();
        MemoryStream out;
        client().PostFormAsync(testhttp::kTestHostName, -1, false, c.path, form.GetText(), &out.stream, nullptr);
        ASSERT_TRUE(PollToEnd());
        EXPECT_TRUE(client().Succeeded());
        EXPECT_EQ(out.Bytes(), c.reply);
        const auto requests = server.Requests();
        ASSERT_GT(requests.size(), before);
        EXPECT_EQ(requests[before].method, "POST");
        EXPECT_EQ(requests[before].body, form.GetText());
        EXPECT_EQ(requests[before].contentType, "application/x-www-form-urlencoded");
        EXPECT_EQ(requests.back().method, c.method);
        EXPECT_EQ(requests.back().target, c.finalTarget);
    }
    // The synchronous form post.
    MemoryStream out;
    EXPECT_TRUE(client().PostForm(testhttp::kTestHostName, -1, false, "/echo", "a=1", &out.stream, nullptr));
    EXPECT_EQ(out.Bytes(), "a=1");
    // The user agent carries the same version text as the game's row in the version dialog.
    EXPECT_EQ(server.Requests().back().userAgent, "Caromble Version 1.4 Build 67");
}

TEST_F(WinInetClientTest, SynchronousGet) {
    testhttp::TestHttpServer server;
    server.SetListReply("sync");
    platform::SetHttpTestPort(server.Port());
    MemoryStream out;
    // The synchronous Get blocks until the end and returns success; like the async path, it sets
    // or clears the connected flag.
    EXPECT_TRUE(client().Get((kHost + "/list").c_str(), &out.stream, true, nullptr));
    EXPECT_EQ(out.Bytes(), "sync");
    EXPECT_TRUE(IsInternetConnected());
    MemoryStream failed;
    EXPECT_FALSE(client().Get((kHost + "/404").c_str(), &failed.stream, true, nullptr));
    EXPECT_TRUE(IsInternetConnectionLost());
    MemoryStream silent;
    // The shortened silence time-out ends the synchronous call as well.
    platform::SetHttpTimeoutsForTests(testhttp::kSilenceOnly);
    EXPECT_FALSE(client().Get((kHost + "/silent").c_str(), &silent.stream, true, nullptr)) << "times out";
}

TEST_F(WinInetClientTest, SecureTransfersTrustOnlyTheTestAuthority) {
    const auto certificates = testhttp::MakeTestCertificates(testenv::TestFolder() / "certificates");
    testhttp::TestHttpServer server(certificates.serverChain, certificates.serverKey);
    server.SetListReply("secure list");
    platform::SetHttpTestPort(server.Port());

    MemoryStream untrusted;
    client().GetAsync((kSecureHost + "/list").c_str(), &untrusted.stream, true, nullptr);
    ASSERT_TRUE(PollToEnd());
    // Until the test authority's file is set, the server's chain cannot be checked, so the
    // transfer fails.
    EXPECT_FALSE(client().Succeeded()) << "the system does not know the test authority";

    platform::SetHttpTrustedCaFileForTests(certificates.authority.string());
    MemoryStream out;
    InternetSecurityInfo security;
    security.subject = "stale";
    // The security info passed in starts as "stale" and is overwritten with the server
    // certificate's subject, issuer and key size.
    client().GetAsync((kSecureHost + "/list").c_str(), &out.stream, true, &security);
    ASSERT_TRUE(PollToEnd());
    EXPECT_TRUE(client().Succeeded());
    EXPECT_EQ(out.Bytes(), "secure list");
    EXPECT_NE(std::string(security.subject.GetText()).find(testhttp::kTestHostName), std::string::npos);
    EXPECT_NE(std::string(security.issuer.GetText()).find("Caromble Test Authority"), std::string::npos);
    EXPECT_EQ(security.keySize, 2048u);

    // Port -1 with secure set is 443: the address names no port.
    MemoryStream posted;
    EXPECT_TRUE(client().PostForm(testhttp::kTestHostName, -1, true, "/echo", "k=v", &posted.stream, nullptr));
    EXPECT_EQ(server.Requests().back().host, testhttp::kTestHostName);

    // Never from https down to http.
    MemoryStream downgraded;
    // /to-http redirects to a plain http address; the client refuses to follow it, so the last
    // request the server saw is /to-http itself.
    client().GetAsync((kSecureHost + "/to-http").c_str(), &downgraded.stream, true, nullptr);
    ASSERT_TRUE(PollToEnd());
    EXPECT_FALSE(client().Succeeded());
    EXPECT_EQ(server.Requests().back().target, "/to-http");
}

TEST_F(WinInetClientTest, SelfSignedServerIsRefused) {
    const auto certificates = testhttp::MakeTestCertificates(testenv::TestFolder() / "certificates");
    testhttp::TestHttpServer server(certificates.selfSigned, certificates.selfSignedKey);
    platform::SetHttpTestPort(server.Port());
    platform::SetHttpTrustedCaFileForTests(certificates.authority.string());
    MemoryStream out;
    InternetSecurityInfo security;
    // The handshake fails before any request is sent, and nothing is written to the stream.
    EXPECT_FALSE(client().Get((kSecureHost + "/list").c_str(), &out.stream, true, &security));
    EXPECT_EQ(out.Bytes().size(), 0u);
    EXPECT_TRUE(server.Requests().empty()) << "no request reaches an untrusted server";
}

TEST_F(WinInetClientTest, RedirectAddressCarriesTheTargetAndThePartner) {
    ASSERT_TRUE(platform::RegistrySetDword(platform::RegistryHive::CurrentUser, kAffiliateKeyPath, "ChannelID", 77));
    // Built from text alone: the target is encoded with dots as %2E and the space as '+', and the
    // partner's channel 77 is added as the handel value.
    const CString address = client().MakeRedirectUrl("https://updates.caromble.example/get?m=Add On");
    EXPECT_STREQ(address.GetText(),
                 "https://updates.caromble.example/redirect?dest_url=https%3A%2F%2Fupdates%2Ecaromble%2Eexample%2Fget"
                 "%3Fm%3DAdd+On&handel=77_67");

    // Through the redirect script and on to the target, as a download link goes.
    const auto certificates = testhttp::MakeTestCertificates(testenv::TestFolder() / "certificates");
    testhttp::TestHttpServer server(certificates.serverChain, certificates.serverKey);
    server.SetListReply("the list");
    platform::SetHttpTestPort(server.Port());
    platform::SetHttpTrustedCaFileForTests(certificates.authority.string());
    MemoryStream out;
    // With false as the third argument the request goes first to the redirect script with the
    // target encoded, then on to the target; the tests that pass true send it straight to the
    // address given.
    client().GetAsync((kSecureHost + "/list").c_str(), &out.stream, false, nullptr);
    ASSERT_TRUE(PollToEnd());
    EXPECT_TRUE(client().Succeeded());
    EXPECT_EQ(out.Bytes(), "the list");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/redirect?dest_url=https%3A%2F%2Fupdates%2Ecaromble%2Eexample%2Flist&handel=77_67");
    EXPECT_EQ(requests[1].target, "/list");
    // The hop from the script to /list counts as one redirect.
    EXPECT_EQ(GetRedirectCount(), 1u);
}

TEST_F(WinInetClientTest, UrlEncodeAndDecode) {
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"", ""},           {"a b", "a+b"},  {"keep_Letters09", "keep_Letters09"},
        {"/", "%2F"},       {"\xE9", "%E9"}, {"a&b=c", "a%26b%3Dc"},
        {"100%", "100%25"}, {"+", "%2B"},    {"-.~*", "%2D%2E%7E%2A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(client().UrlEncode(c.text).GetText(), c.encoded);
        EXPECT_STREQ(client().UrlDecode(c.encoded).GetText(), c.text);
    }
    // Broken escapes, and an escape that would produce a zero byte, are left as written; lowercase
    // hex digits are decoded.
    EXPECT_STREQ(client().UrlDecode("%zz%4").GetText(), "%zz%4");
    EXPECT_STREQ(client().UrlDecode("a%00b").GetText(), "a%00b");
    EXPECT_STREQ(client().UrlDecode("%e9%2f").GetText(), "\xE9/");
}

TEST_F(WinInetClientTest, ConnectionStateHasNoDialUp) {
    bool connected = false;
    CString description("old");
    // The description comes back as the LAN text with its trailing space, replacing "old".
    EXPECT_TRUE(client().GetConnectedState(&connected, &description));
    EXPECT_TRUE(connected);
    EXPECT_STREQ(description.GetText(), "LAN Connection ");
    EXPECT_TRUE(client().IsAvailable());
    EXPECT_FALSE(client().ShouldAutodial());
    SetInternetConnectionWorking();
    // Autodial returns false and leaves the connected state as SetInternetConnectionWorking set
    // it.
    EXPECT_FALSE(client().Autodial());
    EXPECT_TRUE(IsInternetConnected()) << "dialling does nothing";
    EXPECT_EQ(GetInternetClient(), &client());
}

TEST_F(WinInetClientTest, UnreachableServerFails) {
    uint16_t port = 0;
    {
        // The server is gone when the block ends, so the client is sent to a port with no listener
        // there.
        testhttp::RawHttpServer closed;
        port = closed.Port();
    }
    platform::SetHttpTestPort(port);
    MemoryStream out;
    client().GetAsync((kHost + "/list").c_str(), &out.stream, true, nullptr);
    ASSERT_TRUE(PollToEnd());
    EXPECT_FALSE(client().Succeeded());
    EXPECT_TRUE(IsInternetConnectionLost());
}

}  // namespace
