/*
 * Tests NotificationCenter, where each observer is registered under a name with an owner pointer
 * and a callback and gets back an id. post hands each observer of that name a Notification
 * carrying the name and a std::any object, in registration order, and returns how many it called.
 * The tests cover removal by id and by owner, observers removed or added from inside a callback,
 * rejected registrations, and posts from several threads while the main thread adds and removes
 * observers.
 */
#include "engine/core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::Notification;
using engine::NotificationCenter;

TEST(NotificationCenter, PostCallsTheObserversOfThatNameInRegistrationOrderWithTheObject) {
    NotificationCenter centre;
    std::vector<std::string> calls;
    int owner = 0;
    centre.addObserver("connected", &owner, [&](const Notification& n) {
        calls.push_back("first:" + std::any_cast<std::string>(n.object));
    });
    centre.addObserver("disconnected", &owner,
                       [&](const Notification&) { calls.push_back("other name"); });
    centre.addObserver("connected", &owner,
                       [&](const Notification& n) { calls.push_back("second:" + n.name); });

    // Two of the three observers are registered under "connected". The first reads the posted
    // std::string from n.object and the second reads n.name.
    EXPECT_EQ(centre.post("connected", std::string("pad 1")), 2u);
    EXPECT_EQ(calls, (std::vector<std::string>{"first:pad 1", "second:connected"}));
    EXPECT_EQ(centre.post("nobody listens"), 0u);
}

TEST(NotificationCenter, RemovedObserversAreNotCalled) {
    NotificationCenter centre;
    int ownerA = 0;
    int ownerB = 0;
    int callsA = 0;
    int callsB = 0;
    const auto idA = centre.addObserver("tick", &ownerA, [&](const Notification&) { ++callsA; });
    centre.addObserver("tick", &ownerA, [&](const Notification&) { ++callsA; });
    centre.addObserver("tick", &ownerB, [&](const Notification&) { ++callsB; });

    // idA names only the first observer of ownerA, so the second keeps being called.
    centre.removeObserver(idA);
    centre.post("tick");
    EXPECT_EQ(callsA, 1);
    EXPECT_EQ(callsB, 1);

    // Removing by owner drops every remaining observer of ownerA and leaves ownerB's.
    centre.removeObserversOf(&ownerA);
    centre.post("tick");
    EXPECT_EQ(callsA, 1);
    EXPECT_EQ(callsB, 2);
    EXPECT_EQ(centre.observerCount("tick"), 1u);
}

// An observer that goes away while a post is under way (an earlier callback removes it) must
// not be called afterwards: its owner may already be gone.
TEST(NotificationCenter, ObserverRemovedDuringAPostIsSkippedAndOneAddedWaitsForTheNext) {
    NotificationCenter centre;
    int owner = 0;
    int laterCalls = 0;
    int addedCalls = 0;
    NotificationCenter::ObserverId later = 0;
    // In the first post this observer removes the later one before it runs and adds a new one, so
    // the post calls only itself and returns 1. In the second post the observer added the first
    // time runs once, while the one added during that post again waits.
    centre.addObserver("event", &owner, [&](const Notification&) {
        centre.removeObserver(later);
        centre.addObserver("event", &owner, [&](const Notification&) { ++addedCalls; });
    });
    later = centre.addObserver("event", &owner, [&](const Notification&) { ++laterCalls; });

    EXPECT_EQ(centre.post("event"), 1u);
    EXPECT_EQ(laterCalls, 0);
    EXPECT_EQ(addedCalls, 0);
    centre.post("event");
    EXPECT_EQ(addedCalls, 1);
}

TEST(NotificationCenter, EmptyNameOrCallbackRegistersNothing) {
    NotificationCenter centre;
    int owner = 0;
    // 0 is the id given back when nothing is registered, which is also why later starts at 0.
    EXPECT_EQ(centre.addObserver("", &owner, [](const Notification&) {}), 0u);
    EXPECT_EQ(centre.addObserver("name", &owner, nullptr), 0u);
    EXPECT_EQ(centre.observerCount("name"), 0u);
    EXPECT_EQ(centre.observerCount(""), 0u);
}

// The platform posts from whichever thread the news arrives on while the main thread adds and
// removes observers; every post reaches the observers registered throughout.
TEST(NotificationCenter, PostsFromManyThreadsWhileObserversComeAndGo) {
    NotificationCenter centre;
    constexpr int kThreads = 4;
    constexpr int kPostsPerThread = 300;
    std::atomic<int> calls{0};
    int owner = 0;
    int churnOwner = 0;
    centre.addObserver("news", &owner, [&](const Notification&) { calls.fetch_add(1); });

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&] {
            // Each post carries the int i as its object, which the observer does not read.
            for (int i = 0; i < kPostsPerThread; ++i) centre.post("news", i);
        });
    }
    for (int i = 0; i < kPostsPerThread; ++i) {
        // Each churn observer is added and removed at once with an empty callback, so it never
        // changes calls.
        const auto id = centre.addObserver("news", &churnOwner, [](const Notification&) {});
        centre.removeObserver(id);
    }
    for (auto& poster : posters) poster.join();

    // 4 threads times 300 posts give 1200 calls to the one lasting observer, and only that
    // observer remains afterwards.
    EXPECT_EQ(calls.load(), kThreads * kPostsPerThread);
    EXPECT_EQ(centre.observerCount("news"), 1u);
}

}  // namespace
