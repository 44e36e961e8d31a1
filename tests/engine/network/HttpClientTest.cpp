#include "engine/core/NotificationCenter.h"
#include "servers/LoopbackServer.h"
#include "tests/engine/network/HttpClientFixture.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/StateWait.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>

using namespace http_test;
using test_support::HttpReply;
using test_support::HttpTestServer;
using Type = HttpRequest::Type;

namespace {

HttpReply reply(int status, const std::string& body,
                std::vector<std::pair<std::string, std::string>> headers = {}) {
    HttpReply r;
    r.status = status;
    r.body = body;
    r.headers = std::move(headers);
    return r;
}

// Whether a request's error is one of the client's time-outs: of the whole request, or of a
// transfer that stalled for as long.
bool isTimeOut(const std::string& error) {
    return error.find("timed out") != std::string::npos ||
           error.find("too slow") != std::string::npos;
}

// A server that reads the request and never answers: only the client's own bound ends the
// request. A client that kept no bound, or a longer one, is still waiting when the test's
// watchdog names the time-out it waited for.
HttpReply silent() {
    HttpReply never;
    never.behaviour = HttpReply::Behaviour::Silent;
    return never;
}

// Holds a request at the server until the test lets it go; true when it did. The watchdog of
// every wait bounds the hold, so that a client that keeps the test from letting go still ends.
bool heldUntilLetGo(const std::atomic<bool>& letGo) {
    return test_support::waitFor("the test to let the held request go",
                                 [&letGo] { return letGo.load(); });
}

// Lets the held requests go when the test ends, however it ends: declared after the server, it
// does so before the server joins its connection threads.
struct LetGoAtTheEnd {
    std::atomic<bool>& letGo;
    ~LetGoAtTheEnd() { letGo = true; }
};

// A time-out well beyond the watchdog of every wait: a request that kept it instead of the
// short one under test outlasts the wait, which fails naming what it waited for.
constexpr int kBeyondTheWatchdogSeconds =
    2 * std::chrono::duration_cast<std::chrono::seconds>(test_support::kWatchdog).count();

}  // namespace

TEST_F(HttpClientTest, OkReplyArrivesOnTheMainThread) {
    HttpTestServer server;
    server.route("/hello", reply(200, "hi there", {{"X-Thing", "1"}}));
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "immediate" : "queued");
        Outcome outcome = perform(Type::GET, server.url("/hello"), "", {}, immediate);
        EXPECT_TRUE(outcome.succeed);
        EXPECT_EQ(outcome.code, 200);
        EXPECT_EQ(outcome.body, "hi there");
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.thread, std::this_thread::get_id());
        EXPECT_EQ(outcome.header.rfind("HTTP/1.1 200 OK\n", 0), 0u) << outcome.header;
        EXPECT_NE(outcome.header.find("\nX-Thing: 1"), std::string::npos);
        EXPECT_NE(outcome.header.back(), '\n');
    }
}

TEST_F(HttpClientTest, ErrorStatusesKeepCodeAndBody) {
    HttpTestServer server;
    server.route("/missing", reply(404, "not here"));
    server.route("/broken", reply(500, "it broke"));
    const std::tuple<const char*, int64_t, const char*, const char*> cases[] = {
        {"/missing", 404, "not here", "HTTP/1.1 404 Not Found\n"},
        {"/broken", 500, "it broke", "HTTP/1.1 500 Internal Server Error\n"},
    };
    for (const auto& [path, code, body, statusLine] : cases) {
        SCOPED_TRACE(path);
        Outcome outcome = perform(Type::GET, server.url(path));
        EXPECT_TRUE(outcome.succeed);
        EXPECT_EQ(outcome.code, code);
        EXPECT_EQ(outcome.body, body);
        EXPECT_EQ(outcome.header.rfind(statusLine, 0), 0u) << outcome.header;
        EXPECT_EQ(outcome.error, "Bad HTTP Response Code");
    }
}

// Each fails with its own error; the silent one by the time-out: a request without it would
// wait on.
TEST_F(HttpClientTest, UnreachableAndSilentServersFailWithinABound) {
    HttpTestServer server;
    server.route("/silent", silent());
    HttpReply hangUp;
    hangUp.behaviour = HttpReply::Behaviour::CloseWithoutReply;
    server.route("/hangup", hangUp);
    client->setTimeoutForConnect(1);

    const std::string unused =
        "http://127.0.0.1:" + std::to_string(servers::LoopbackServer::unusedPort()) + "/";
    const std::pair<std::string, bool> cases[] = {
        {unused, false}, {server.url("/silent"), true}, {server.url("/hangup"), false}};
    for (const auto& [url, timesOut] : cases) {
        SCOPED_TRACE(url);
        Outcome outcome = perform(Type::GET, url);
        EXPECT_TRUE(outcome.called);
        EXPECT_EQ(isTimeOut(outcome.error), timesOut) << outcome.error;
        EXPECT_FALSE(outcome.succeed);
        EXPECT_EQ(outcome.code, -1);
        EXPECT_FALSE(outcome.error.empty());
        EXPECT_EQ(outcome.thread, std::this_thread::get_id());
    }
}

TEST_F(HttpClientTest, EachRequestKeepsTheTimeOutItWasSentWith) {
    HttpTestServer server;
    HttpReply slow = reply(200, "slow");
    slow.delay = std::chrono::milliseconds(300);
    server.route("/slow", slow);
    // About 1.2 s in all: beyond the 1 s set after it.
    HttpReply trickle = reply(200, "abcdef");
    trickle.tricklePause = std::chrono::milliseconds(200);
    server.route("/trickle", trickle);
    server.route("/silent", silent());

    // The worker is busy with the slow request while the others wait, each with the value
    // set just before it was sent: the trickle keeps its long time-out although 1 s was set
    // after it, and the silent one its 1 s although a longer one was set after it.
    std::vector<std::shared_ptr<Outcome>> outcomes;
    const std::pair<int, const char*> sends[] = {{kBeyondTheWatchdogSeconds, "/slow"},
                                                 {kBeyondTheWatchdogSeconds, "/trickle"},
                                                 {1, "/silent"}};
    for (const auto& [seconds, path] : sends) {
        client->setTimeoutForConnect(seconds);
        outcomes.push_back(std::make_shared<Outcome>());
        HttpRequest* request = makeRequest(Type::GET, server.url(path), outcomes.back());
        client->send(request);
        request->release();
    }
    client->setTimeoutForConnect(kBeyondTheWatchdogSeconds);

    ASSERT_TRUE(
        pumpUntil([&] { return outcomes.back()->called; }, "the silent request's time-out"));
    EXPECT_TRUE(outcomes[0]->succeed);
    EXPECT_TRUE(outcomes[1]->succeed) << outcomes[1]->error;
    EXPECT_EQ(outcomes[1]->body, "abcdef");
    EXPECT_FALSE(outcomes[2]->succeed) << "the silent request kept the 1 s it was sent with";
    EXPECT_EQ(outcomes[2]->code, -1);
    EXPECT_TRUE(isTimeOut(outcomes[2]->error)) << outcomes[2]->error;
}

TEST_F(HttpClientTest, TheTimeOutBoundsTheWholeRequestAndTheQueueMovesOn) {
    HttpTestServer server;
    // The bound under test. The same number bounds a stall, which the client measures by the
    // second: at 2 s a trickle with a piece every 0.1 s never counts as stalled, so only the
    // bound of the whole request can end it.
    constexpr int kBoundSeconds = 2;
    // Two such trickles that end by themselves after 4 s, beyond the bound however fast the
    // machine: forty bytes one at a time, and a body of unannounced length, which only the
    // server's close ends, in forty pieces of two bytes.
    std::string trickled;
    std::string unannounced;
    for (int piece = 0; piece < 40; ++piece) {
        trickled += static_cast<char>('0' + piece % 10);
        unannounced += "ab";
    }
    HttpReply trickle = reply(200, trickled);
    trickle.tricklePause = std::chrono::milliseconds(100);
    server.route("/trickle", trickle);
    HttpReply open = reply(200, unannounced);
    open.tricklePause = std::chrono::milliseconds(100);
    open.trickleBytes = 2;
    open.announceLength = false;
    server.route("/unannounced", open);
    server.route("/fast", reply(200, "fast"));

    // Each request keeps the time-out it was sent with. The bounded trickles queue before the
    // fast one, and one goes beside the queue. The requests that must succeed run under a bound
    // no load reaches (the watchdog ends the test long before): the fast one, and the same
    // trickles beside the queue, which end whole, so the bound alone ends the others.
    struct Send {
        const char* path;
        bool immediate;
        bool bounded;
        std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
    };
    std::vector<Send> sends = {{"/trickle", false, true}, {"/unannounced", false, true},
                               {"/fast", false, false},   {"/unannounced", true, true},
                               {"/trickle", true, false}, {"/unannounced", true, false}};
    for (Send& send : sends) {
        client->setTimeoutForConnect(send.bounded ? kBoundSeconds : kBeyondTheWatchdogSeconds);
        HttpRequest* request = makeRequest(Type::GET, server.url(send.path), send.outcome);
        send.immediate ? client->sendImmediate(request) : client->send(request);
        request->release();
    }
    ASSERT_TRUE(pumpUntil(
        [&] {
            return std::all_of(sends.begin(), sends.end(),
                               [](const Send& send) { return send.outcome->called; });
        },
        "every request's outcome"));
    // A client without the bound has every trickle whole after 4 s, a success, and the queue
    // behind them moves on anyway: the outcomes tell, not the time.
    for (const Send& send : sends) {
        SCOPED_TRACE(std::string(send.path) + (send.immediate ? " immediate" : " queued") +
                     (send.bounded ? ", under the bound" : ", under the long bound"));
        const Outcome& outcome = *send.outcome;
        if (!send.bounded) {
            EXPECT_TRUE(outcome.succeed) << outcome.error;
            const std::string path = send.path;
            EXPECT_EQ(outcome.body, path == "/fast"      ? "fast"
                                    : path == "/trickle" ? trickled
                                                         : unannounced);
            continue;
        }
        EXPECT_FALSE(outcome.succeed) << "a request that outlasts its bound of " << kBoundSeconds
                                      << " s ends with the time-out, not whole";
        EXPECT_EQ(outcome.code, -1);
        EXPECT_TRUE(isTimeOut(outcome.error)) << outcome.error;
        EXPECT_EQ(outcome.body, "");
    }
}

TEST_F(HttpClientTest, MethodsAndBodies) {
    HttpTestServer server;
    server.route("/m", reply(200, "ok"));
    struct Case {
        Type type;
        std::string body;
        const char* method;
        const char* sentBody;
        bool formContentType;
    };
    const Case cases[] = {
        {Type::GET, "a=1", "GET", "", false},     {Type::POST, "a=1", "POST", "a=1", true},
        {Type::POST, "", "POST", "", true},       {Type::PUT, "b=2", "PUT", "b=2", true},
        {Type::PUT, "", "PUT", "", true},         {Type::DELETE, "c=3", "DELETE", "", false},
        {Type::UNKNOWN, "d=4", "GET", "", false},
    };
    size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + std::string(" ") + c.body);
        Outcome outcome = perform(c.type, server.url("/m"), c.body);
        ASSERT_TRUE(outcome.succeed) << outcome.error;
        auto requests = server.requests();
        ASSERT_EQ(requests.size(), ++seen);
        const auto& got = requests.back();
        EXPECT_EQ(got.method, c.method);
        EXPECT_EQ(got.body, c.sentBody);
        EXPECT_EQ(got.header("Content-Type") == "application/x-www-form-urlencoded",
                  c.formContentType);
    }
}

TEST_F(HttpClientTest, HeaderTextsAreSentAsWritten) {
    HttpTestServer server;
    server.route("/h", reply(200, "ok"));
    Outcome outcome = perform(
        Type::GET, server.url("/h"), "",
        {"A: b", "Tight:c", "NoColon", "Dup: 1", "dup: 2", "Empty:", "Url: http://x.test/a:b"});
    ASSERT_TRUE(outcome.succeed) << outcome.error;
    const auto lines = server.requests().back().rawHeaderLines;
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("A: b"));
    EXPECT_TRUE(has("Tight:c"));
    EXPECT_TRUE(has("NoColon:NoColon"));
    EXPECT_TRUE(has("Dup: 2"));
    EXPECT_FALSE(has("Dup: 1"));
    EXPECT_TRUE(has("Empty:"));
    EXPECT_TRUE(has("Url: http://x.test/a:b"));
}

TEST_F(HttpClientTest, HeaderWithLineBreakRefusesTheRequest) {
    HttpTestServer server;
    server.route("/h", reply(200, "ok"));
    for (const std::string& header :
         {std::string("A: b\r\nInjected: 1"), std::string("A: b\nX: y"), std::string("A: b\r")}) {
        for (bool immediate : {false, true}) {
            Outcome outcome = perform(Type::GET, server.url("/h"), "", {header}, immediate);
            EXPECT_TRUE(outcome.called);
            EXPECT_FALSE(outcome.succeed);
            EXPECT_EQ(outcome.code, -1);
            EXPECT_NE(outcome.error.find("line break"), std::string::npos) << outcome.error;
        }
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpClientTest, QueuedRequestsCallBackInOrderAndImmediateOnesMayOvertake) {
    // The first queued request is held at the server until the immediate one has called back,
    // so that one overtakes it however slow the machine. A client that queued the immediate
    // request behind the others never calls back at all: the wait for the five callbacks names
    // it when the watchdog runs out.
    std::atomic<bool> overtaken{false};
    HttpTestServer server;
    const LetGoAtTheEnd letGoAtTheEnd{overtaken};
    server.setHandler([&overtaken](const test_support::RecordedRequest& request) {
        if (request.path() == "/held") {
            heldUntilLetGo(overtaken);
            return reply(200, "held");
        }
        if (request.path() == "/slow") {
            HttpReply slow = reply(200, "slow");
            slow.delay = std::chrono::milliseconds(300);
            return slow;
        }
        return reply(200, "fast");
    });

    std::vector<std::string> order;
    auto track = [&](const std::string& name) {
        return [&order, &overtaken, name](HttpClient*, HttpResponse*) {
            order.push_back(name);
            if (name == "now") overtaken = true;
        };
    };
    const std::pair<const char*, const char*> queued[] = {
        {"q1", "/held"}, {"q2", "/fast"}, {"q3", "/slow"}, {"q4", "/fast"}};
    for (const auto& [name, path] : queued) {
        auto* request = new HttpRequest();
        request->setRequestType(Type::GET);
        request->setUrl(server.url(path));
        request->setResponseCallback(track(name));
        client->send(request);
        request->release();
    }
    auto* immediate = new HttpRequest();
    immediate->setRequestType(Type::GET);
    immediate->setUrl(server.url("/fast"));
    immediate->setResponseCallback(track("now"));
    client->sendImmediate(immediate);
    immediate->release();

    ASSERT_TRUE(pumpUntil([&] { return order.size() == 5; }, "the five callbacks"));
    EXPECT_EQ(order, (std::vector<std::string>{"now", "q1", "q2", "q3", "q4"}));
}

TEST_F(HttpClientTest, SelectorOnTargetWhenNoCallbackFunction) {
    struct Receiver : engine::Ref {
        int64_t code = 0;
        void onResponse(HttpClient*, HttpResponse* response) { code = response->getResponseCode(); }
    };
    HttpTestServer server;
    server.route("/s", reply(202, "accepted"));
    auto* receiver = new Receiver();
    auto* request = new HttpRequest();
    request->setRequestType(Type::GET);
    request->setUrl(server.url("/s"));
    request->setResponseCallback(receiver,
                                 static_cast<HttpRequest::Selector>(&Receiver::onResponse));
    client->send(request);
    request->release();
    ASSERT_TRUE(pumpUntil([&] { return receiver->code != 0; }));
    EXPECT_EQ(receiver->code, 202);
    // The request held the receiver; both are gone once the client released the request.
    EXPECT_EQ(receiver->getReferenceCount(), 1u);
    receiver->release();
}

TEST_F(HttpClientTest, RedirectKeepsOnlyTheFinalResponse) {
    HttpTestServer server;
    server.route("/start", reply(302, "first body", {{"Location", "/final"}, {"X-First", "1"}}));
    server.route("/final", reply(200, "second body", {{"X-Second", "2"}}));
    Outcome outcome = perform(Type::GET, server.url("/start"));
    EXPECT_TRUE(outcome.succeed);
    EXPECT_EQ(outcome.code, 200);
    EXPECT_EQ(outcome.body, "second body");
    EXPECT_EQ(outcome.header.rfind("HTTP/1.1 200 OK\n", 0), 0u);
    EXPECT_EQ(outcome.header.find("X-First"), std::string::npos);
    EXPECT_NE(outcome.header.find("X-Second: 2"), std::string::npos);
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsEvenThroughRedirects) {
    HttpTestServer server;
    server.route("/to-file", reply(302, "", {{"Location", "file:///etc/passwd"}}));
    server.route("/to-ftp", reply(302, "", {{"Location", "ftp://127.0.0.1/x"}}));
    server.route("/loop", reply(302, "", {{"Location", "/loop"}}));
    for (const std::string& url :
         {std::string("file:///etc/passwd"), std::string("ftp://127.0.0.1/"),
          server.url("/to-file"), server.url("/to-ftp"), server.url("/loop")}) {
        SCOPED_TRACE(url);
        Outcome outcome = perform(Type::GET, url);
        EXPECT_FALSE(outcome.succeed);
        EXPECT_EQ(outcome.code, -1);
        EXPECT_EQ(outcome.body, "");
        EXPECT_FALSE(outcome.error.empty());
    }
}

TEST_F(HttpClientTest, BodyBeyondTheCapFails) {
    HttpTestServer server;
    server.route("/big", reply(200, std::string(HttpClient::kMaxResponseBodyBytes + 1, 'x')));
    server.route("/fits", reply(200, std::string(HttpClient::kMaxResponseBodyBytes, 'y')));
    // Sixteen megabytes over loopback can outlast the client's usual 30 s on a loaded machine
    // under ThreadSanitizer: the outcome is what the client reports, and the wait has its own
    // watchdog.
    client->setTimeoutForConnect(kBeyondTheWatchdogSeconds);
    Outcome big = perform(Type::GET, server.url("/big"));
    EXPECT_FALSE(big.succeed);
    EXPECT_EQ(big.code, -1);
    EXPECT_NE(big.error.find("larger than"), std::string::npos) << big.error;
    Outcome fits = perform(Type::GET, server.url("/fits"));
    EXPECT_TRUE(fits.succeed);
    EXPECT_EQ(fits.body.size(), HttpClient::kMaxResponseBodyBytes);
}

TEST_F(HttpClientTest, DestroyingTheClientDropsPendingCallbacksSafely) {
    // The server holds the two requests under way silent until the test lets them go, once
    // the client is gone, and counts those it answered only when the watchdog ran out: a client
    // that waits for its requests at its destruction keeps the test from letting them go, and
    // the count tells.
    std::atomic<bool> letGo{false};
    std::atomic<int> heldToTheBound{0};
    HttpTestServer server;
    const LetGoAtTheEnd letGoAtTheEnd{letGo};
    server.setHandler([&letGo, &heldToTheBound](const test_support::RecordedRequest& request) {
        if (request.path() == "/held") {
            if (!heldUntilLetGo(letGo)) ++heldToTheBound;
            return reply(200, "held");
        }
        return reply(200, "fast");
    });
    client->setTimeoutForConnect(kBeyondTheWatchdogSeconds);
    auto outcome = std::make_shared<Outcome>();
    for (const char* path : {"/held", "/fast", "/fast"}) {
        HttpRequest* request = makeRequest(Type::GET, server.url(path), outcome);
        client->send(request);
        request->release();
    }
    HttpRequest* alone = makeRequest(Type::GET, server.url("/held"), outcome);
    client->sendImmediate(alone);
    alone->release();
    ASSERT_TRUE(server.waitForRequests(2, test_support::kWatchdog));

    client.reset();
    letGo = true;
    EXPECT_EQ(heldToTheBound.load(), 0) << "destroying the client waited for its requests";
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_FALSE(outcome->called);
    EXPECT_EQ(server.requestCount(), 2u) << "the queue went on after the client was gone";
}

// ---- cookies ----

class HttpCookieTest : public HttpClientTest {
  protected:
    void SetUp() override {
        HttpClientTest::SetUp();
        cookieFile = scratch.path("cookieFile.txt");
        client->enableCookies(cookieFile.c_str());
    }
    std::string cookieSent(const std::string& url) {
        perform(Type::GET, url);
        return server.requests().back().header("Cookie");
    }

    test_support::ScratchDirectory scratch;
    HttpTestServer server;
    std::string cookieFile;
};

TEST_F(HttpCookieTest, CookiesGoBackOnlyWhereTheyBelong) {
    // enableCookies resolves a name that does not exist yet to nothing; an absolute path
    // stays as it is.
    ASSERT_EQ(client->getCookieFilename(), cookieFile);
    server.route("/login", reply(200, "in", {{"Set-Cookie", "sid=abc123; Path=/"}}));
    server.route("/secure", reply(200, "s", {{"Set-Cookie", "sec=1; Secure"}}));
    server.route("/data", reply(200, "data"));

    EXPECT_EQ(cookieSent(server.url("/login")), "");
    EXPECT_EQ(cookieSent(server.url("/data")), "sid=abc123");
    // The same server by another name: the stored domain appears only in the query.
    EXPECT_EQ(cookieSent(server.url("/data?from=127.0.0.1", "localhost")), "");

    // A secure cookie (one per domain: it replaces the session cookie) never goes over http.
    perform(Type::GET, server.url("/secure"));
    EXPECT_EQ(cookieSent(server.url("/data")), "");
}

TEST_F(HttpCookieTest, CookiesSetOnRedirectHopsAreKept) {
    // A login that sets its session and redirects to the home page.
    server.route("/login",
                 reply(302, "", {{"Set-Cookie", "sid=abc123; Path=/"}, {"Location", "/home"}}));
    server.route("/home", reply(200, "home"));
    server.route("/data", reply(200, "data"));
    Outcome login = perform(Type::POST, server.url("/login"), "user=a");
    EXPECT_EQ(login.code, 200);
    EXPECT_EQ(login.body, "home");
    EXPECT_EQ(server.requests().back().header("Cookie"), "sid=abc123") << "the home page";
    EXPECT_EQ(cookieSent(server.url("/data")), "sid=abc123");

    // Logging in again replaces the stored session on the way: the home page gets the new
    // one alone.
    server.route("/login",
                 reply(302, "", {{"Set-Cookie", "sid=new456; Path=/"}, {"Location", "/home"}}));
    EXPECT_EQ(perform(Type::POST, server.url("/login"), "user=a").body, "home");
    EXPECT_EQ(server.requests().back().header("Cookie"), "sid=new456");
    EXPECT_EQ(cookieSent(server.url("/data")), "sid=new456");

    // Across hosts each cookie belongs to the host that set it, not to the first URL: the
    // final hop's cookie goes to "localhost" only.
    server.route("/away", reply(302, "",
                                {{"Set-Cookie", "first=1"},
                                 {"Location", server.url("/there", "localhost")}}));
    server.route("/there", reply(200, "there", {{"Set-Cookie", "second=2"}}));
    EXPECT_EQ(perform(Type::GET, server.url("/away")).body, "there");
    EXPECT_EQ(server.requests().back().header("Cookie"), "") << "127.0.0.1's cookie on localhost";
    EXPECT_EQ(cookieSent(server.url("/data")), "first=1");
    EXPECT_EQ(cookieSent(server.url("/data", "localhost")), "second=2");

    // Both reach the file, each under its own domain.
    client.reset();
    std::ifstream in(cookieFile);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("127.0.0.1\tFALSE\t/\tFALSE\t0\tfirst\t1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("localhost\tFALSE\t/\tFALSE\t0\tsecond\t2\n"), std::string::npos) << text;
}

TEST_F(HttpCookieTest, ACookieClaimingOtherAddressesIsRefusedWithOneLogLine) {
    server.route("/claim", reply(200, "", {{"Set-Cookie", "claim=1; Domain=.0.0.1"}}));
    server.route("/own", reply(200, "", {{"Set-Cookie", "sid=own; Domain=127.0.0.1"}}));
    server.route("/data", reply(200, "data"));
    {
        test_support::StandardOutputCapture capture;
        perform(Type::GET, server.url("/claim?token=secret"));
        const auto lines = capture.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "HttpClient: refused a malformed or foreign cookie from 127.0.0.1\n");
    }
    EXPECT_EQ(cookieSent(server.url("/data")), "");
    perform(Type::GET, server.url("/own"));
    EXPECT_EQ(cookieSent(server.url("/data")), "sid=own");
}

TEST_F(HttpCookieTest, ExpiredCookiesAreNeverSent) {
    server.route("/set", reply(200, "", {{"Set-Cookie", "k=v"}}));
    server.route("/expire", reply(200, "", {{"Set-Cookie", "k=gone; Max-Age=0"}}));
    server.route("/data", reply(200, "data"));
    perform(Type::GET, server.url("/set"));
    EXPECT_EQ(cookieSent(server.url("/data")), "k=v");
    perform(Type::GET, server.url("/expire"));
    EXPECT_EQ(cookieSent(server.url("/data")), "");

    // One read from a file that has already expired.
    {
        std::ofstream file(cookieFile);
        file << "127.0.0.1\tFALSE\t/\tFALSE\t1000\told\tv\n";
    }
    client->enableCookies(cookieFile.c_str());
    EXPECT_EQ(cookieSent(server.url("/data")), "");
}

TEST_F(HttpCookieTest, CookiesAreWrittenAtOrderlyExitAndOnDestruction) {
    server.route("/login", reply(200, "in", {{"Set-Cookie", "sid=abc123"}}));
    perform(Type::GET, server.url("/login"));
    EXPECT_FALSE(std::filesystem::exists(cookieFile));

    engine::NotificationCenter::getInstance().post(engine::kApplicationWillTerminate);
    ASSERT_TRUE(std::filesystem::exists(cookieFile));
    struct stat info {};
    ASSERT_EQ(::stat(cookieFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(cookieFile);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tabc123\n"), std::string::npos) << text;

    std::filesystem::remove(cookieFile);
    client.reset();
    EXPECT_TRUE(std::filesystem::exists(cookieFile));
}
