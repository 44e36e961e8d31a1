#pragma once
// The client's side of the account interface for the servers' tests: the engine's own
// HttpClient, with cookies kept in a file of the test's scratch directory and the server's
// authority pinned (verification stays on), driven from the test's thread, which plays the
// main thread and ticks the scheduler until the callback it waits for has run. Needs an
// EngineContext (the director's scheduler).

#include <rapidjson/document.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/network/HttpClient.h"

namespace servers_test {

struct HttpOutcome {
    bool called = false;
    bool succeed = false;
    std::int64_t code = 0;
    std::string header;
    std::string body;
    std::string error;
};

// A reply parsed: `json` is null when the body is not a JSON object.
struct AccountAnswer {
    HttpOutcome outcome;
    std::shared_ptr<rapidjson::Document> json;
    bool result() const;                             // "result" when a boolean, else false
    std::string info() const;                        // "info" when a text
    std::string infoMember(const char* name) const;  // a text member of the "info" object
};

// The hall's form encoding of a value: a space as '+', the characters # % & + / = ? as
// %XX, every other byte as it is.
std::string formEncode(const std::string& value);

// The client's own time-out in seconds (the connect and the whole exchange): far beyond any
// delay a test scripts and well within the watchdog of the wait for an outcome, so the
// outcome always comes and never depends on how fast a loaded machine answers.
constexpr int kPatientTimeoutSeconds = 60;

class AccountClient {
  public:
    // Cookies go to `cookieFile` (empty: cookies off); `caFile` is the DER authority pinned.
    AccountClient(const std::string& caFile, const std::string& cookieFile);
    ~AccountClient();

    HttpOutcome post(const std::string& url, const std::string& body, bool immediate = false,
                     const std::vector<std::string>& headers = {});
    HttpOutcome get(const std::string& url);
    AccountAnswer action(const std::string& url, const std::string& body, bool immediate = false);

    engine::network::HttpClient& http() { return *_client; }

  private:
    HttpOutcome perform(int type, const std::string& url, const std::string& body, bool immediate,
                        const std::vector<std::string>& headers);

    std::unique_ptr<engine::network::HttpClient> _client;
};

}  // namespace servers_test
