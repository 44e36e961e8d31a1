// The node tree: adding and refusing children, z order and arrival order, tags and names,
// the name-pattern search, removal and the lifecycle notifications.

#include "engine/core/AutoreleasePool.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneServices.h"

#include <gtest/gtest.h>

#include "tests/support/EngineContext.h"

#include <string>
#include <vector>

namespace engine {
namespace {

// A node that writes its lifecycle notifications into a shared journal.
class JournalNode : public Node {
  public:
    // The node's single reference goes to the current pool. The journal pointer is borrowed, so
    // the caller's vector must outlive the node.
    static JournalNode* create(const std::string& label, std::vector<std::string>* journal) {
        auto* node = new JournalNode(label, journal);
        node->autorelease();
        return node;
    }

    // The entry is written after the base onEnter has entered the children, so children log before
    // their parent and entering reads bottom-up. The suffix records whether the parent was already
    // running at that moment.
    void onEnter() override {
        Node::onEnter();
        _journal->push_back("enter " + _label +
                            (_parent && _parent->isRunning() ? " (parent running)" : ""));
    }
    void onEnterTransitionDidFinish() override {
        Node::onEnterTransitionDidFinish();
        _journal->push_back("finish " + _label);
    }
    // The entry is written before the base call passes the notice on, so a parent logs before its
    // children.
    void onExitTransitionDidStart() override {
        _journal->push_back("exit-start " + _label);
        Node::onExitTransitionDidStart();
    }
    // This is also written before the base call, so exits read top-down and the parent's running
    // state is recorded as it was when the notice arrived.
    void onExit() override {
        _journal->push_back("exit " + _label +
                            (_parent && _parent->isRunning() ? " (parent running)" : ""));
        Node::onExit();
    }
    // Cleanup is logged before the base call, which goes on to clean up the children, so the order
    // is top-down.
    void cleanup() override {
        _journal->push_back("cleanup " + _label);
        Node::cleanup();
    }

  private:
    JournalNode(std::string label, std::vector<std::string>* journal)
        : _label(std::move(label)), _journal(journal) {}

    std::string _label;
    std::vector<std::string>* _journal;
};

class NodeTree : public test_support::EngineTest {
  protected:
    // Children's names in their current order, after sorting.
    static std::string order(Node* parent) {
        parent->sortAllChildren();
        std::string text;
        for (Node* child : parent->getChildren())
            text += (text.empty() ? "" : " ") + child->getName();
        return text;
    }

    // The node is autoreleased into the fixture's pool, so callers need not release it.
    static Node* named(const std::string& name) {
        Node* node = Node::create();
        node->setName(name);
        return node;
    }

    AutoreleasePool _pool{"scene test"};
};

#ifndef NDEBUG
// Nodes take their scheduler and dispatcher from the director: making one first is a misuse
// that stops at once, not a null pointer followed later.
TEST(NodeWithoutDirector, StopsAtTheAssertion) {
    // Outside a fixture there are no scene services yet. The assertion message is matched, and the
    // death test exists only in debug builds.
    ASSERT_EQ(SceneServices::get(), nullptr);
    EXPECT_DEATH(Node::create(), "made before the director");
}
#endif

// Children are sorted by z, with ties broken by arrival. reorderChild with an unchanged z still
// counts as a new arrival, so "a" moves behind b and c, and later "c" moves behind "a".
// setLocalZOrder with an unchanged z does not. After b and m get z 5 and 7, the z 0 nodes c and a
// stay in their arrival order.
TEST_F(NodeTree, ChildrenRunByLocalZThenArrival) {
    struct Step {
        const char* action;  // "add", "reorder", "setz"
        const char* name;
        int z;
        const char* expected;
    };
    const Step steps[] = {
        {"add", "a", 0, "a"},         {"add", "b", 0, "a b"},      {"add", "c", 0, "a b c"},
        {"reorder", "a", 0, "b c a"},  // same z: moves behind its equals
        {"add", "m", -1, "m b c a"},   // negative z comes first
        {"setz", "c", 0, "m b c a"},   // unchanged z: no new arrival
        {"setz", "b", 5, "m c a b"},  {"setz", "m", 7, "c a b m"}, {"reorder", "c", 0, "a c b m"},
    };
    Node* parent = Node::create();
    for (const Step& step : steps) {
        const std::string action = step.action;
        if (action == "add") {
            parent->addChild(named(step.name), step.z);
        } else if (action == "reorder") {
            parent->reorderChild(parent->getChildByName(step.name), step.z);
        } else {
            parent->getChildByName(step.name)->setLocalZOrder(step.z);
        }
        EXPECT_EQ(order(parent), step.expected) << action << " " << step.name << " " << step.z;
    }
}

// Setting the same z keeps the child's arrival number. reorderChild with the same z hands out a
// new, larger one.
TEST_F(NodeTree, SetLocalZOrderWithSameValueKeepsArrivalButReorderTakesNew) {
    Node* parent = Node::create();
    Node* child = named("x");
    parent->addChild(child, 3);
    const int arrival = child->getOrderOfArrival();
    child->setLocalZOrder(3);
    EXPECT_EQ(child->getOrderOfArrival(), arrival);
    parent->reorderChild(child, 3);
    EXPECT_GT(child->getOrderOfArrival(), arrival);
}

// Every call after the first is refused. The child already has a parent, null is never taken, and
// a node cannot be added to itself. The refused calls leave the child's tag and name untouched.
TEST_F(NodeTree, AddingANullChildOrOneWithAParentIsRefused) {
    Node* first = Node::create();
    Node* second = Node::create();
    Node* child = Node::create();
    first->addChild(child);
    second->addChild(child);
    second->addChild(child, 2, 7);
    second->addChild(child, 2, "taken");
    first->addChild(nullptr);
    first->addChild(nullptr, 1);
    first->addChild(nullptr, 1, 2);
    first->addChild(first);

    EXPECT_EQ(first->getChildrenCount(), 1);
    EXPECT_EQ(second->getChildrenCount(), 0);
    EXPECT_EQ(child->getParent(), first);
    EXPECT_EQ(child->getTag(), Node::INVALID_TAG);
    EXPECT_EQ(child->getName(), "");
    EXPECT_EQ(child->getReferenceCount(), 2u);  // the pool's and the parent's
}

// After sorting, the children run tagged (z 0), untagged (z 1), then the second "t" (z 2). That
// order is why the name lookup finds the tagged node first, and why an untagged child answers a
// lookup for −1.
TEST_F(NodeTree, TagAndNameLookupsFindTheFirstMatchInOrder) {
    Node* parent = Node::create();
    Node* untagged = named("u");
    Node* tagged = named("t");
    parent->addChild(untagged, 1);
    parent->addChild(tagged, 0, 42);
    parent->addChild(named("t"), 2);
    parent->sortAllChildren();

    EXPECT_EQ(parent->getChildByTag(42), tagged);
    EXPECT_EQ(parent->getChildByTag(-1), untagged);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    EXPECT_EQ(parent->getChildByName("t"), tagged);
    EXPECT_EQ(parent->getChildByName("nobody"), nullptr);

    // The name form keeps the tag; the tag form keeps the name.
    Node* both = Node::create();
    both->setTag(9);
    // The name form of addChild keeps the tag 9 set before the call.
    parent->addChild(both, 0, std::string("named"));
    EXPECT_EQ(both->getTag(), 9);
    EXPECT_EQ(parent->getChildByName("named"), both);
}

class NamePatterns : public NodeTree {
  protected:
    // root
    //   r1 -> x, y
    //   r10 -> x -> x
    //   x
    void SetUp() override {
        NodeTree::SetUp();
        root = Node::create();
        Node* r1 = named("r1");
        Node* r10 = named("r10");
        Node* deep = named("x");
        root->addChild(r1);
        root->addChild(r10);
        root->addChild(named("x"));
        r1->addChild(named("x"));
        r1->addChild(named("y"));
        r10->addChild(deep);
        deep->addChild(named("x"));
    }

    // Names of the found nodes with their parents' names: "parent/name".
    std::string found(const std::string& pattern, int stopAfter = -1) {
        std::string text;
        int count = 0;
        root->enumerateChildren(pattern, [&](Node* node) {
            const Node* parent = node->getParent();
            text += (text.empty() ? "" : " ") +
                    (parent == root ? std::string("root") : parent->getName()) + "/" +
                    node->getName();
            return ++count == stopAfter;
        });
        return text;
    }

    Node* root = nullptr;
};

// Each level of the pattern must match the whole name. "r1/x" looks only at x under r1. A trailing
// slash leaves an empty name part, which matches no named child.
TEST_F(NamePatterns, PatternsMatchWholeNamesLevelByLevel) {
    const struct {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"x", "root/x"},
        {"r[0-9]", "root/r1"},  // a whole-name match: r10 does not match
        {"r[0-9]+", "root/r1 root/r10"},
        {"r1/x", "r1/x"},
        {"r[0-9]+/.*", "r1/x r1/y r10/x"},
        {"//x", "root/x r1/x r10/x x/x"},  // every depth, own children first
        {"//r1", "root/r1"},
        {"nobody", ""},
        {"r1/", ""},  // an empty name matches no named child
    };
    for (const auto& c : cases) EXPECT_EQ(found(c.pattern), c.expected) << c.pattern;
}

TEST_F(NamePatterns, CallbackReturningTrueStopsTheSearch) {
    // The callback stops the search on its second hit, so the deeper matches are never visited.
    EXPECT_EQ(found("//x", 2), "root/x r1/x");
    EXPECT_EQ(found("r[0-9]+/.*", 1), "r1/x");
}

TEST_F(NamePatterns, InvalidPatternMatchesNothing) {
    // Malformed patterns and a bare "*" give no matches and do not stop the test.
    for (const char* pattern : {"r[0-9", "(", "//x(", "r1/[", "*"})
        EXPECT_EQ(found(pattern), "") << pattern;
}

TEST_F(NamePatterns, ShortNamesSkipTheRecursiveAndParentForms) {
    Node* unnamed = Node::create();
    Node* unnamedChild = Node::create();
    unnamed->addChild(unnamedChild);
    root->addChild(unnamed);
    Node* grandchild = Node::create();
    unnamedChild->addChild(grandchild);
    // "//" is split at its first '/': an unnamed child, then an unnamed child of that,
    // then an unnamed child of that.
    std::vector<Node*> hits;
    root->enumerateChildren("//", [&](Node* node) {
        hits.push_back(node);
        return false;
    });
    ASSERT_EQ(hits.size(), 1u);
    // Only the unnamed node three levels down matches. The unnamed child and its child are only
    // the path to it.
    EXPECT_EQ(hits[0], grandchild);
}

TEST_F(NamePatterns, TrailingParentFormSearchesAnyNamedLevelFirst) {
    // "x/.." becomes "[[:alnum:]]+/x": children named x of any plainly named child.
    EXPECT_EQ(found("x/.."), "r1/x r10/x");
}

// The JournalNode overrides log around the base calls in a fixed order, which gives the sequence
// below.
TEST_F(NodeTree, LifecycleEntersBottomUpAndExitsTopDown) {
    std::vector<std::string> journal;
    Node* root = JournalNode::create("root", &journal);
    Node* child = JournalNode::create("child", &journal);
    Node* grandchild = JournalNode::create("grandchild", &journal);
    root->addChild(child);
    child->addChild(grandchild);

    root->onEnter();
    root->onEnterTransitionDidFinish();
    EXPECT_TRUE(grandchild->isRunning());
    root->onExitTransitionDidStart();
    root->onExit();
    root->cleanup();
    EXPECT_FALSE(grandchild->isRunning());

    const std::vector<std::string> expected = {
        // a child enters while its parent is not running yet
        "enter grandchild",
        "enter child",
        "enter root",
        "finish grandchild",
        "finish child",
        "finish root",
        "exit-start root",
        "exit-start child",
        "exit-start grandchild",
        // a node stops running before its children are told
        "exit root",
        "exit child",
        "exit grandchild",
        "cleanup root",
        "cleanup child",
        "cleanup grandchild",
    };
    EXPECT_EQ(journal, expected);
}

TEST_F(NodeTree, ChildrenJoiningAndLeavingARunningTreeEnterAndExit) {
    std::vector<std::string> journal;
    Node* root = JournalNode::create("root", &journal);
    root->onEnter();
    journal.clear();

    Node* late = JournalNode::create("late", &journal);
    root->addChild(late);
    // A child added to a running parent enters at once.
    EXPECT_TRUE(late->isRunning());
    EXPECT_EQ(journal, (std::vector<std::string>{"enter late (parent running)"}));

    root->onEnterTransitionDidFinish();
    Node* later = JournalNode::create("later", &journal);
    journal.clear();
    root->addChild(later);
    // Once the parent has finished its transition, a new child gets both enter and finish.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter later (parent running)", "finish later"}));

    journal.clear();
    // Our extra reference keeps "late" alive after removeChild drops the parent's reference.
    late->retain();
    root->removeChild(late, false);
    // Removing with cleanup false gives exit-start and exit but no cleanup entry.
    EXPECT_EQ(journal, (std::vector<std::string>{"exit-start late", "exit late (parent running)"}));
    EXPECT_FALSE(late->isRunning());
    EXPECT_EQ(late->getParent(), nullptr);
    late->release();

    journal.clear();
    // removeFromParent cleans up by default, so cleanup follows the exit.
    later->removeFromParent();
    EXPECT_EQ(journal, (std::vector<std::string>{"exit-start later", "exit later (parent running)",
                                                 "cleanup later"}));
}

// Each child gets its exit-start, exit and cleanup before the next child is told. Afterwards each
// child holds only the pool's reference and ours, so 2.
TEST_F(NodeTree, RemoveAllChildrenNotifiesEveryChildBeforeReleasingAny) {
    std::vector<std::string> journal;
    Node* root = JournalNode::create("root", &journal);
    Node* a = JournalNode::create("a", &journal);
    Node* b = JournalNode::create("b", &journal);
    root->addChild(a);
    root->addChild(b);
    root->onEnter();
    a->retain();
    b->retain();
    journal.clear();

    root->removeAllChildren();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"exit-start a", "exit a (parent running)", "cleanup a",
                                        "exit-start b", "exit b (parent running)", "cleanup b"}));
    EXPECT_EQ(root->getChildrenCount(), 0);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(a->getReferenceCount(), 2u);
    a->release();
    b->release();
}

// Removing a node that is not a child, or a tag or name that no child has, changes nothing, and so
// does removeFromParent on a node without a parent.
TEST_F(NodeTree, RemovingStrangersAndMissingTagsDoesNothing) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* stranger = Node::create();
    parent->addChild(child, 0, 5);
    parent->removeChild(stranger);
    parent->removeChildByTag(6);
    parent->removeChildByName("nobody");
    stranger->removeFromParent();
    EXPECT_EQ(parent->getChildrenCount(), 1);
    parent->removeChildByTag(5);
    EXPECT_EQ(parent->getChildrenCount(), 0);
}

// The inner pool frees the parent at the closing brace. The child survives on the outer pool's
// reference and ours, and its parent pointer is cleared.
TEST_F(NodeTree, DestroyedParentLeavesSurvivingChildrenWithoutParent) {
    Node* child = Node::create();
    child->retain();
    {
        AutoreleasePool inner("inner");
        Node* parent = Node::create();
        parent->addChild(child);
    }
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getReferenceCount(), 2u);  // the outer pool's and ours
    child->release();
}

// getScene walks up to the root and returns it only when that root is a Scene. A scene asked about
// itself gets null, and so does a node under a plain root.
TEST_F(NodeTree, GetSceneFindsTheRootSceneButNotForTheSceneItself) {
    Scene* scene = Scene::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    scene->addChild(child);
    child->addChild(grandchild);
    EXPECT_EQ(grandchild->getScene(), scene);
    EXPECT_EQ(scene->getScene(), nullptr);

    Node* plainRoot = Node::create();
    Node* orphan = Node::create();
    plainRoot->addChild(orphan);
    EXPECT_EQ(orphan->getScene(), nullptr);
}

TEST_F(NodeTree, DescriptionNamesTheTag) {
    Node* node = Node::create();
    node->setTag(12);
    // The description string is compared whole.
    EXPECT_EQ(node->getDescription(), "<Node | Tag = 12");
}

// The default mask is 1. Passing false changes only the root, while the default form also reaches
// the children.
TEST_F(NodeTree, CameraMaskReachesTheSubtreeOnlyWhenAsked) {
    Node* root = Node::create();
    Node* child = Node::create();
    root->addChild(child);
    EXPECT_EQ(child->getCameraMask(), 1);
    root->setCameraMask(4, false);
    EXPECT_EQ(root->getCameraMask(), 4);
    EXPECT_EQ(child->getCameraMask(), 1);
    root->setCameraMask(2);
    EXPECT_EQ(child->getCameraMask(), 2);
}

}  // namespace
}  // namespace engine
