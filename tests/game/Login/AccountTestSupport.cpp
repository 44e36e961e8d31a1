/*
 * Implements the helpers the account tests share. A RecordingSender installs itself as the account
 * sender for its lifetime and keeps each request handed to it. Tests then read a recorded
 * request's form body as ordered name/value pairs and later deliver a replyWith() or
 * failedTransfer() response through answer(), as the HTTP client would. Two further helpers read
 * the tip shown on a node and reset the global user between tests.
 */
#include "tests/game/Login/AccountTestSupport.h"

#include <new>

#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteBatchNode.h"
#include "game/Login/AccountRequests.h"
#include "game/Login/Tips.h"
#include "game/Net/GlobalUserData.h"

namespace account_test {

using engine::network::HttpRequest;
using engine::network::HttpResponse;

Fields splitForm(const std::string& body) {
    Fields fields;
    std::size_t start = 0;
    // The loop runs while start equals the size, so an empty body gives one pair ("", "") and a
    // trailing '&' adds a final empty pair. For "a=1&b", the pairs are ("a","1") and ("b","").
    // After the last piece, start becomes size + 1 and the loop ends.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        // Only the first '=' splits, so "p=x=y" gives ("p", "x=y").
        const std::size_t equals = pair.find('=');
        if (equals == std::string::npos) {
            fields.emplace_back(pair, "");
        } else {
            fields.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
        }
        start = end + 1;
    }
    return fields;
}

std::string SentRequest::body() const {
    // A SentRequest with no request has an empty body, so field() of any name returns "".
    if (!request) return "";
    const std::vector<char>& data = request->getRequestData();
    return std::string(data.begin(), data.end());
}

Fields SentRequest::fields() const { return splitForm(body()); }

std::string SentRequest::field(const std::string& name) const {
    for (const Field& f : fields()) {
        if (f.first == name) return f.second;
    }
    return "";
}

RecordingSender::RecordingSender() {
    // The lambda captures this, which is why copying is deleted. The RefPtr in each SentRequest
    // keeps the recorded request and its callback alive until answer() is called.
    setAccountSender([this](HttpRequest* request, int timeoutSeconds, bool immediate) {
        _sent.push_back(SentRequest{request, timeoutSeconds, immediate});
    });
}

// An empty sender is put back so no later request reaches a destroyed recorder.
RecordingSender::~RecordingSender() { setAccountSender({}); }

std::vector<SentRequest> RecordingSender::tagged(const std::string& tag) const {
    std::vector<SentRequest> found;
    for (const SentRequest& sent : _sent) {
        // Tags are compared exactly, and the recorded order is kept.
        if (sent.request->getTag() == tag) found.push_back(sent);
    }
    return found;
}

engine::RefPtr<HttpResponse> replyWith(const std::string& body) {
    const auto request = engine::RefPtr<HttpRequest>::adopt(new HttpRequest());
    auto response = engine::RefPtr<HttpResponse>::adopt(new HttpResponse(request.get()));
    response->setSucceed(true);
    response->setResponseCode(200);
    response->setResponseData(std::vector<char>(body.begin(), body.end()));
    return response;
}

engine::RefPtr<HttpResponse> failedTransfer() {
    const auto request = engine::RefPtr<HttpRequest>::adopt(new HttpRequest());
    auto response = engine::RefPtr<HttpResponse>::adopt(new HttpResponse(request.get()));
    response->setSucceed(false);
    // The -1 code with a time-out message stands for a transfer that never got an HTTP status.
    response->setResponseCode(-1);
    response->setErrorBuffer("Timeout was reached");
    return response;
}

void answer(const SentRequest& sent, HttpResponse* response) {
    if (!sent.request) return;
    const HttpRequest::Callback& callback = sent.request->getCallback();
    // The callback receives nullptr as its client, so code under test must not use that argument.
    if (callback) callback(nullptr, response);
}

std::string tipText(const engine::Node* node) {
    const engine::Node* tip = node->getChildByTag(kTipTag);
    if (tip == nullptr) return "(no tip)";
    // A batch node under the tip tag is the loading ring; otherwise the first Label child gives
    // the text.
    if (dynamic_cast<const engine::SpriteBatchNode*>(tip)) return "(ring)";
    for (engine::Node* child : tip->getChildren()) {
        if (auto* label = dynamic_cast<engine::Label*>(child)) return label->getString();
    }
    return "(no text)";
}

void forgetUser() {
    GlobalUserData* user = GlobalUserData::Instance();
    user->m_dwFaceID = 0;
    user->m_lScore = 0;
    user->m_dwUserID = 0;
    // The textual user id is cleared as well as the numeric one.
    for (std::string* text : {&user->m_strAccount, &user->m_strUserID, &user->m_strPassword,
                              &user->m_strNewPassword, &user->m_strNickname, &user->m_strPhone})
        text->clear();
}

}  // namespace account_test
