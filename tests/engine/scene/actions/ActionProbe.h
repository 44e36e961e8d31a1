#pragma once
// Test actions that write into a journal what is asked of them: "a start", "a update 0.5",
// "a stop". Interval and instant forms, so sequences and repeats can be watched from inside.

#include "engine/core/AutoreleasePool.h"
#include "engine/core/StringUtils.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionInstant.h"
#include "engine/scene/actions/ActionInterval.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/EngineContext.h"

namespace engine {
namespace testing_actions {

using Journal = std::vector<std::string>;

inline std::string progressEntry(const std::string& name, float t) {
    return name + StringUtils::format(" update %.9g", static_cast<double>(t));
}

class ProbeAction : public ActionInterval {
  public:
    static ProbeAction* create(const std::string& name, float duration, Journal* journal) {
        auto* probe = new ProbeAction(name, journal);
        probe->initWithDuration(duration);
        probe->autorelease();
        return probe;
    }
    ProbeAction* clone() const override { return create(_name, _duration, _journal); }
    ProbeAction* reverse() const override { return create(_name + "'", _duration, _journal); }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        _journal->push_back(_name + " start");
    }
    void stop() override {
        _journal->push_back(_name + " stop");
        ActionInterval::stop();
    }
    void update(float t) override { _journal->push_back(progressEntry(_name, t)); }

  private:
    ProbeAction(const std::string& name, Journal* journal) : _name(name), _journal(journal) {}

    std::string _name;
    Journal* _journal;
};

class ProbeInstant : public ActionInstant {
  public:
    static ProbeInstant* create(const std::string& name, Journal* journal) {
        auto* probe = new ProbeInstant(name, journal);
        probe->autorelease();
        return probe;
    }
    ProbeInstant* clone() const override { return create(_name, _journal); }
    ProbeInstant* reverse() const override { return create(_name + "'", _journal); }
    void startWithTarget(Node* target) override {
        ActionInstant::startWithTarget(target);
        _journal->push_back(_name + " start");
    }
    void stop() override {
        _journal->push_back(_name + " stop");
        ActionInstant::stop();
    }
    void update(float t) override { _journal->push_back(progressEntry(_name, t)); }

  private:
    ProbeInstant(const std::string& name, Journal* journal) : _name(name), _journal(journal) {}

    std::string _name;
    Journal* _journal;
};

// A pool per test inside the engine's services, and nodes that outlive its clearing.
class ActionTest : public test_support::EngineTest {
  protected:
    // Actions still running hold their nodes (and the nodes their manager): end them first.
    void TearDown() override {
        for (Node* node : _kept) node->stopAllActions();
        for (Node* node : _kept) node->release();
        _kept.clear();
        EngineTest::TearDown();
    }

    Node* keptNode() {
        Node* node = Node::create();
        node->retain();
        _kept.push_back(node);
        return node;
    }

    // Starts action on node and gives it the first step (progress 0, its dt discarded).
    static void start(Action* action, Node* node) {
        action->startWithTarget(node);
        action->step(0.0f);
    }

    Journal journal;
    AutoreleasePool pool{"actions test"};

  private:
    std::vector<Node*> _kept;
};

}  // namespace testing_actions
}  // namespace engine
