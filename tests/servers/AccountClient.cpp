/*
 * Implements the servers' test client for the account interface. Each request goes to the engine's
 * HttpClient, and the calling thread then ticks the scheduler and the main-thread queue until the
 * response callback has filled a shared outcome, or until a two-minute watchdog runs out. post and
 * get both go through perform. action posts a request and parses the reply into a JSON object for
 * AccountAnswer's accessors. formEncode writes request values in the hall's form encoding.
 */
#include "tests/servers/AccountClient.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/DirectorServices.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scheduler.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

namespace servers_test {

namespace {

using engine::network::HttpClient;
using engine::network::HttpRequest;
using engine::network::HttpResponse;

// A watchdog only: the wait is for the request's outcome, which a loaded machine under a
// sanitizer may take long to bring.
constexpr std::chrono::minutes kWaitLimit{2};

// The scheduler may be absent, and then only the queue's pending work runs. Each tick advances the
// scheduler by one frame of 1/60 s.
void tick() {
    if (engine::Scheduler* scheduler = engine::DirectorServices::get().getScheduler())
        scheduler->update(1.0f / 60);
    engine::MainThreadQueue::getInstance().runPending();
}

}  // namespace

bool AccountAnswer::result() const {
    // A missing member, a value that is not a boolean, or false all give false.
    return json && json->HasMember("result") && (*json)["result"].IsBool() &&
           (*json)["result"].GetBool();
}

std::string AccountAnswer::info() const {
    // When "info" is an object, this returns an empty text; infoMember reads such an object.
    if (!json || !json->HasMember("info") || !(*json)["info"].IsString()) return {};
    return (*json)["info"].GetString();
}

std::string AccountAnswer::infoMember(const char* name) const {
    if (!json || !json->HasMember("info") || !(*json)["info"].IsObject()) return {};
    const rapidjson::Value& info = (*json)["info"];
    if (!info.HasMember(name) || !info[name].IsString()) return {};
    return info[name].GetString();
}

std::string formEncode(const std::string& value) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : value) {
        if (c == ' ') {
            encoded += '+';
        } else if (std::string("#%&+/=?").find(c) != std::string::npos) {
            encoded += '%';
            encoded += kDigits[static_cast<unsigned char>(c) >> 4];
            encoded += kDigits[static_cast<unsigned char>(c) & 0xF];
        } else {
            encoded += c;
        }
    }
    return encoded;
}

AccountClient::AccountClient(const std::string& caFile, const std::string& cookieFile)
    : _client(std::make_unique<HttpClient>()) {
    // An empty cookie file leaves cookies off, so that client carries no session cookie.
    if (!cookieFile.empty()) _client->enableCookies(cookieFile.c_str());
    _client->setSSLVerification(caFile);
    _client->setTimeoutForConnect(kPatientTimeoutSeconds);
}

AccountClient::~AccountClient() = default;

HttpOutcome AccountClient::perform(int type, const std::string& url, const std::string& body,
                                   bool immediate, const std::vector<std::string>& headers) {
    // The callback holds its own copy of the shared pointer, so the outcome stays valid even if
    // the callback runs after the wait below has given up.
    auto outcome = std::make_shared<HttpOutcome>();
    auto* request = new HttpRequest();
    request->setRequestType(static_cast<HttpRequest::Type>(type));
    request->setUrl(url);
    request->setRequestData(body.data(), body.size());
    request->setHeaders(headers);
    request->setResponseCallback([outcome](HttpClient*, HttpResponse* response) {
        outcome->called = true;
        outcome->succeed = response->isSucceed();
        outcome->code = response->getResponseCode();
        outcome->header = response->responseHeaderText();
        outcome->body.assign(response->responseData().begin(), response->responseData().end());
        outcome->error = response->errorText();
    });
    if (immediate) {
        _client->sendImmediate(request);
    } else {
        _client->send(request);
    }
    request->release();
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    // The wait ends when the callback has run or the deadline passes. The 2 ms sleep between ticks
    // keeps the loop from spinning.
    while (!outcome->called && std::chrono::steady_clock::now() < deadline) {
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A watchdog expiry is recorded as a test failure, and the outcome is still returned with
    // called false.
    EXPECT_TRUE(outcome->called) << url;
    return *outcome;
}

HttpOutcome AccountClient::post(const std::string& url, const std::string& body, bool immediate,
                                const std::vector<std::string>& headers) {
    return perform(static_cast<int>(HttpRequest::Type::POST), url, body, immediate, headers);
}

HttpOutcome AccountClient::get(const std::string& url) {
    return perform(static_cast<int>(HttpRequest::Type::GET), url, "", false, {});
}

AccountAnswer AccountClient::action(const std::string& url, const std::string& body,
                                    bool immediate) {
    AccountAnswer answer;
    answer.outcome = post(url, body, immediate);
    auto json = std::make_shared<rapidjson::Document>();
    json->Parse(answer.outcome.body.data(), answer.outcome.body.size());
    // json stays null when the body fails to parse or is not an object, for example an array or an
    // HTML page.
    if (!json->HasParseError() && json->IsObject()) answer.json = json;
    return answer;
}

}  // namespace servers_test
