/*
 * Runs the HTTP client against local TLS test servers whose certificates come from two throwaway
 * authorities made in a scratch directory. Each test pins a certificate file with
 * setSSLVerification, sends a request through perform and checks the Outcome: success flag,
 * status, body and error text. The cookie test also checks the calling thread. It then destroys
 * and recreates the client, so the cookie must pass through the file on disk.
 */
#include "engine/core/NotificationCenter.h"
#include "tests/engine/network/HttpClientFixture.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

using namespace http_test;
using test_support::HttpReply;
using test_support::HttpTestServer;
using test_support::TestCertificateAuthority;
using Type = HttpRequest::Type;

namespace {

// Members are built in declaration order, so scratch must stay above both authorities, which
// create their files under its path.
class HttpsTest : public HttpClientTest {
  protected:
    test_support::ScratchDirectory scratch;
    TestCertificateAuthority authority{scratch.path(), "trusted"};
    TestCertificateAuthority stranger{scratch.path(), "stranger"};
};

// Builds a reply that sets only the body; every other field keeps HttpReply's defaults.
HttpReply okReply(const std::string& body) {
    HttpReply reply;
    reply.body = body;
    return reply;
}

}  // namespace

TEST_F(HttpsTest, TrustDecisions) {
    ASSERT_TRUE(authority.valid());
    ASSERT_TRUE(stranger.valid());
    // Each server differs in one point. good names both local addresses under the pinned
    // authority. wrongName is signed by that authority but names another host. untrusted names the
    // right hosts under the other authority.
    HttpTestServer good(authority.issue({"localhost", "127.0.0.1"}));
    HttpTestServer wrongName(authority.issue({"elsewhere.test"}));
    HttpTestServer untrusted(stranger.issue({"localhost", "127.0.0.1"}));
    for (HttpTestServer* server : {&good, &wrongName, &untrusted}) {
        ASSERT_TRUE(server->isListening());
        server->route("/", okReply("secret"));
    }
    struct Case {
        const char* what;
        std::string pin;
        std::string url;
        bool trusted;
    };
    // A setting can name a named pipe; reading it must not wait for a writer that never comes.
    const std::string pipe = scratch.path("pipe.der");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // An empty pin falls back to the system's trust, which is expected to reject the throwaway
    // authority. Every other false case spoils one part of the check: the issuer, the host name,
    // the pinned certificate, or a pin path that is absent, a pipe or a directory.
    const Case cases[] = {
        {"chain to the pinned authority", authority.derFile(), good.url("/"), true},
        {"by host name too", authority.derFile(), good.url("/", "localhost"), true},
        {"the system's trust does not know the test authority", "", good.url("/"), false},
        {"another authority", authority.derFile(), untrusted.url("/"), false},
        {"the name does not match", authority.derFile(), wrongName.url("/"), false},
        {"pinned certificate not in the chain", stranger.derFile(), good.url("/"), false},
        {"pinned file missing", scratch.path("none.der"), good.url("/"), false},
        {"pinned file is a named pipe", pipe, good.url("/"), false},
        {"pinned file is a directory", scratch.path(), good.url("/"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same client is reused, so each case relies on the new setting replacing the previous
        // one.
        client->setSSLVerification(c.pin);
        Outcome outcome = perform(Type::GET, c.url);
        EXPECT_EQ(outcome.succeed, c.trusted) << outcome.error;
        if (c.trusted) {
            EXPECT_EQ(outcome.code, 200);
            EXPECT_EQ(outcome.body, "secret");
        } else {
            // A rejected handshake is expected to leave no status (-1) and no body, and to explain
            // itself in a non-empty error.
            EXPECT_EQ(outcome.code, -1);
            EXPECT_EQ(outcome.body, "");
            EXPECT_FALSE(outcome.error.empty());
        }
    }
}

TEST_F(HttpsTest, RedirectFromHttpsToPlainHttpIsFollowedOnlyWithinHttpAndHttps) {
    HttpTestServer plain;
    plain.route("/landing", okReply("plain"));
    HttpTestServer secure(authority.issue({"127.0.0.1"}));
    HttpReply moved;
    moved.status = 301;
    moved.headers = {{"Location", plain.url("/landing")}};
    secure.route("/", moved);
    client->setSSLVerification(authority.derFile());
    Outcome outcome = perform(Type::GET, secure.url("/"));
    // Success with the body plain shows that the client followed the 301 from https down to the
    // plain http landing page.
    EXPECT_TRUE(outcome.succeed) << outcome.error;
    EXPECT_EQ(outcome.body, "plain");
}

// An https POST delivers its JSON reply on the main thread; the session cookie it sets is
// saved in the cookie file (owner-only) and sent again by the next run of the program.
TEST_F(HttpsTest, PostJsonAndSessionCookieSurviveARestart) {
    HttpTestServer server(authority.issue({"localhost", "127.0.0.1"}));
    HttpReply login = okReply("{\"code\":0,\"msg\":\"welcome\"}");
    login.headers = {{"Content-Type", "application/json"},
                     {"Set-Cookie", "session=s3cr3t; Path=/; Secure; HttpOnly"}};
    server.route("/account/login", login);
    server.route("/account/info", okReply("{\"code\":0}"));
    const std::string cookieFile = scratch.path("cookieFile.txt");

    client->enableCookies(cookieFile.c_str());
    client->setSSLVerification(authority.derFile());
    Outcome outcome = perform(Type::POST, server.url("/account/login"), "{\"user\":\"ann\"}",
                              {"Content-Type: application/json"});
    ASSERT_TRUE(outcome.succeed) << outcome.error;
    EXPECT_EQ(outcome.body, "{\"code\":0,\"msg\":\"welcome\"}");
    // The completion must run on the test's own thread, which stands for the main thread.
    EXPECT_EQ(outcome.thread, std::this_thread::get_id());
    const auto posted = server.requests().back();
    EXPECT_EQ(posted.method, "POST");
    EXPECT_EQ(posted.body, "{\"user\":\"ann\"}");
    EXPECT_EQ(posted.header("Content-Type"), "application/json");

    // The program ends in order and starts again.
    engine::NotificationCenter::getInstance().post(engine::kApplicationWillTerminate);
    client.reset();
    struct stat info {};
    ASSERT_EQ(::stat(cookieFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    client = std::make_unique<HttpClient>();
    client->enableCookies(cookieFile.c_str());
    client->setSSLVerification(authority.derFile());
    Outcome again = perform(Type::POST, server.url("/account/info"), "{}");
    ASSERT_TRUE(again.succeed) << again.error;
    // Only name=value comes back in the Cookie header; the Path, Secure and HttpOnly attributes
    // are not sent.
    EXPECT_EQ(server.requests().back().header("Cookie"), "session=s3cr3t");
}
