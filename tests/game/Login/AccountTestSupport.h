#pragma once
// What the account tests share: a sender that records the account requests instead of
// sending them (and can answer them later through their own callbacks), form bodies split
// into their fields, responses made in the test, and the signed-in user forgotten after it.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

namespace engine {
class Node;
}

namespace account_test {

using Field = std::pair<std::string, std::string>;
using Fields = std::vector<Field>;

// A form body's name=value pairs in order, values as sent (not decoded).
Fields splitForm(const std::string& body);

// One request as the builders handed it on.
struct SentRequest {
    engine::RefPtr<engine::network::HttpRequest> request;
    int timeoutSeconds = 0;
    bool immediate = false;

    std::string body() const;
    Fields fields() const;
    // The value of a field as sent; empty when absent.
    std::string field(const std::string& name) const;
};

// While it lives, every account request is recorded here instead of being sent.
class RecordingSender {
  public:
    RecordingSender();
    ~RecordingSender();
    RecordingSender(const RecordingSender&) = delete;
    RecordingSender& operator=(const RecordingSender&) = delete;

    const std::vector<SentRequest>& sent() const { return _sent; }
    // The requests tagged `tag`, in order.
    std::vector<SentRequest> tagged(const std::string& tag) const;
    void clear() { _sent.clear(); }

  private:
    std::vector<SentRequest> _sent;
};

// A completed response (succeeded, code 200) with `body`, or a failed transfer.
engine::RefPtr<engine::network::HttpResponse> replyWith(const std::string& body);
engine::RefPtr<engine::network::HttpResponse> failedTransfer();

// Calls the request's own callback with the response, as the HTTP client would.
void answer(const SentRequest& sent, engine::network::HttpResponse* response);

// Forgets the signed-in user the test made: no id, face, score, account, password, nickname or
// telephone number.
void forgetUser();

// The text of the node's boxed tip, "(no tip)" without one, "(ring)" for the loading ring.
std::string tipText(const engine::Node* node);

}  // namespace account_test
