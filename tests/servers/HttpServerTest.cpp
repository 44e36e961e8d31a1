// The loopback HTTP server on its own, met by a raw socket: requests that break the format are
// answered with 400 or 413 and the server goes on serving; a client that asks before sending
// its body is told to go on; finished connections do not pile up.

#include "servers/HttpServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/support/StandardOutputCapture.h"

namespace {

using servers::HttpReply;
using servers::HttpServer;

// Sends `request` whole, then reads until the server closes; what came back.
std::string exchange(std::uint16_t port, const std::string& request,
                     const std::string& afterFirstReply = {}) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // Ten seconds without data ends the read loop with an error, so a server that neither answers
    // nor closes cannot hang the test.
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string reply;
    // If connecting or sending the whole request fails, the reply stays empty and the caller's
    // prefix check fails.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        // With a second part to send, it goes out once the first bytes of the reply have arrived,
        // as a client waiting for 100 Continue would do.
        bool sentMore = afterFirstReply.empty();
        for (;;) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            reply.append(buffer, static_cast<std::size_t>(got));
            if (!sentMore) {
                sentMore = true;
                ::send(fd, afterFirstReply.data(), afterFirstReply.size(), MSG_NOSIGNAL);
            }
        }
    }
    ::close(fd);
    return reply;
}

// One line per memory mapping of this process, so the count grows with every thread stack still
// held.
std::size_t mappingCount() {
    std::ifstream maps("/proc/self/maps");
    std::size_t lines = 0;
    for (std::string line; std::getline(maps, line);) ++lines;
    return lines;
}

}  // namespace

TEST(HttpServer, MalformedRequestsGetOneLogLineAndTheServerGoesOn) {
    HttpServer::Options options;
    options.maxBodyBytes = 1000;
    HttpServer server(options);
    ASSERT_TRUE(server.isListening());
    HttpReply hello;
    hello.body = "hello";
    server.route("/", hello);
    // With maxBodyBytes at 1000, a length that is not a number, is negative or is too large to
    // hold gets a 400, and a length of 1001 or a 70000-byte header gets a 413; only the last case
    // is served.
    const std::pair<std::string, const char*> cases[] = {
        {"POST / HTTP/1.1\r\nContent-Length: abc\r\n\r\n", "HTTP/1.1 400 "},
        {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", "HTTP/1.1 400 "},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", "HTTP/1.1 400 "},
        {"POST / HTTP/1.1\r\nContent-Length: 1001\r\n\r\n", "HTTP/1.1 413 "},
        {"GET / HTTP/1.1\r\nX-Big: " + std::string(70000, 'x') + "\r\n\r\n", "HTTP/1.1 413 "},
        {"GARBAGE\r\n\r\n", "HTTP/1.1 400 "},
        {"GET  HTTP/1.1\r\n\r\n", "HTTP/1.1 400 "},
        {"POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", "HTTP/1.1 200 OK"},
    };
    for (const auto& [request, status] : cases) {
        SCOPED_TRACE(request.substr(0, 60));
        // Captured per case, so each refusal is shown to log exactly one line and the served
        // request none.
        test_support::StandardOutputCapture log;
        const std::string reply = exchange(server.port(), request);
        EXPECT_EQ(0u, reply.rfind(status, 0)) << reply.substr(0, 80);
        const bool refused = std::string(status) != "HTTP/1.1 200 OK";
        EXPECT_EQ(refused ? 1u : 0u, log.lines().size()) << log.text();
    }
    // Refused requests are not counted, so the one served body is both the last request and the
    // only one.
    EXPECT_EQ("abc", server.requests().back().body);
    EXPECT_EQ(1u, server.requestCount());
}

TEST(HttpServer, AClientThatWaitsBeforeItsBodyIsToldToGoOn) {
    HttpServer server;
    HttpReply hello;
    hello.body = "got it";
    server.route("/up", hello);
    const std::string reply =
        exchange(server.port(),
                 "POST /up HTTP/1.1\r\nContent-Length: 5\r\nExpect: 100-continue\r\n\r\n", "12345");
    // The body goes out only after the first reply bytes, so the interim 100 Continue must come
    // before the server reads it.
    EXPECT_EQ(0u, reply.rfind("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n", 0)) << reply;
    EXPECT_EQ("12345", server.requests().back().body);
}

TEST(HttpServer, FinishedConnectionsAreJoinedAsNewOnesCome) {
    HttpServer server;
    HttpReply hello;
    hello.body = "hi";
    server.route("/", hello);
    // A first exchange before the baseline, so the mappings made by the first connection are not
    // counted as growth.
    exchange(server.port(), "GET / HTTP/1.1\r\n\r\n");
    const std::size_t before = mappingCount();
    // Each thread left unjoined would keep its stack and guard page mapped.
    constexpr int kRequests = 60;
    for (int i = 0; i < kRequests; ++i)
        ASSERT_EQ(0u, exchange(server.port(), "GET / HTTP/1.1\r\n\r\n").rfind("HTTP/1.1 200", 0));
    // Up to 30 extra mappings are allowed for 60 connections, fewer than one per connection.
    EXPECT_LT(mappingCount(), before + kRequests / 2);
    // The 60 requests plus the first exchange.
    EXPECT_EQ(static_cast<std::size_t>(kRequests + 1), server.requestCount());
}
