#pragma once
// An HTTP client inside the engine context, and a way to wait for its callbacks: the test's
// thread plays the main thread and ticks the scheduler until the callbacks it waits for ran.

#include "engine/core/DirectorServices.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "tests/support/EngineContext.h"
#include "tests/support/StateWait.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace http_test {

using engine::network::HttpClient;
using engine::network::HttpRequest;
using engine::network::HttpResponse;

struct Outcome {
    bool called = false;
    bool succeed = false;
    int64_t code = 0;
    std::string header;
    std::string body;
    std::string error;
    std::thread::id thread;
};

class HttpClientTest : public test_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        client = std::make_unique<HttpClient>();
    }
    void TearDown() override {
        client.reset();
        EngineTest::TearDown();
    }

    // One main-thread turn: what the frame driver and the director's frame hand over.
    static void tick() {
        if (engine::Scheduler* scheduler = engine::DirectorServices::get().getScheduler()) {
            scheduler->update(1.0f / 60);
        }
        engine::MainThreadQueue::getInstance().runPending();
    }

    // Ticks until `done` holds; only the watchdog ends the wait, naming `what`.
    static ::testing::AssertionResult pumpUntil(
        const std::function<bool()>& done, const std::string& what = "the client's callbacks") {
        return test_support::waitFor(what, done, [] { tick(); });
    }

    // A request whose callback fills `outcome`; the caller's reference is handed to the client.
    static HttpRequest* makeRequest(HttpRequest::Type type, const std::string& url,
                                    std::shared_ptr<Outcome> outcome, const std::string& body = "",
                                    const std::vector<std::string>& headers = {}) {
        auto* request = new HttpRequest();
        request->setRequestType(type);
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
            outcome->thread = std::this_thread::get_id();
        });
        return request;
    }

    // Sends one request (queued, or immediate) and waits for its callback.
    Outcome perform(HttpRequest::Type type, const std::string& url, const std::string& body = "",
                    const std::vector<std::string>& headers = {}, bool immediate = false) {
        auto outcome = std::make_shared<Outcome>();
        HttpRequest* request = makeRequest(type, url, outcome, body, headers);
        if (immediate) {
            client->sendImmediate(request);
        } else {
            client->send(request);
        }
        request->release();
        EXPECT_TRUE(pumpUntil([&] { return outcome->called; })) << url;
        return *outcome;
    }

    std::unique_ptr<HttpClient> client;
};

}  // namespace http_test
