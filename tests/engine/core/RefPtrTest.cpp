/*
 * Tests RefPtr against engine::Ref counts. Taking a raw pointer or copying retains, adopt takes
 * over a reference the caller already holds, moving hands the reference over without counting, and
 * destruction, reset or reassignment releases the old object once. Holder records its tag on
 * destruction, so each test can check which objects died and in what order. Several cases make the
 * new value reachable only through the old one, to check that assignment keeps the new object
 * alive while it releases the old.
 */
#include "engine/core/RefPtr.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/Ref.h"

namespace {

using engine::RefPtr;

// Records its death and can hold a child the way a retained field does.
class Holder : public engine::Ref {
  public:
    explicit Holder(std::vector<int>* deaths, int tag) : _deaths(deaths), _tag(tag) {}
    ~Holder() override { _deaths->push_back(_tag); }
    // Lets an object be owned only through its parent, which the child-assignment tests rely on.
    RefPtr<Holder> _child;

  private:
    std::vector<int>* _deaths;
    int _tag;
};

TEST(RefPtr, RetainsWhatItTakesAndReleasesItOnceWhenDestroyed) {
    std::vector<int> deaths;
    auto* object = new Holder(&deaths, 1);
    {
        RefPtr<Holder> held(object);
        // new gives 1 and the RefPtr retains once more, giving 2.
        EXPECT_EQ(object->getReferenceCount(), 2u);
        RefPtr<Holder> copy(held);
        EXPECT_EQ(object->getReferenceCount(), 3u);
        EXPECT_TRUE(copy == held);
        EXPECT_TRUE(copy == object);
    }
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_TRUE(deaths.empty());
    object->release();
    EXPECT_EQ(deaths, std::vector<int>{1});
}

TEST(RefPtr, AdoptTakesOverTheCallersReferenceWithoutRetaining) {
    std::vector<int> deaths;
    {
        RefPtr<Holder> held = RefPtr<Holder>::adopt(new Holder(&deaths, 1));
        EXPECT_EQ(held->getReferenceCount(), 1u);
    }
    EXPECT_EQ(deaths, std::vector<int>{1});
}

TEST(RefPtr, SelfAssignmentKeepsTheObjectAndItsCount) {
    std::vector<int> deaths;
    RefPtr<Holder> held = RefPtr<Holder>::adopt(new Holder(&deaths, 1));
    Holder* raw = held.get();
    // The object's only reference is held by held, so assigning it to itself must leave the count
    // at 1 and must not free it.
    held = raw;
    EXPECT_EQ(held.get(), raw);
    EXPECT_EQ(raw->getReferenceCount(), 1u);
    RefPtr<Holder>& alias = held;
    held = alias;
    held = std::move(alias);
    EXPECT_EQ(held.get(), raw);
    EXPECT_EQ(raw->getReferenceCount(), 1u);
    EXPECT_TRUE(deaths.empty());
}

// The new value is kept alive only by the old one: releasing the old value first would free
// the object being assigned.
TEST(RefPtr, AssigningAChildHeldOnlyByTheOldValueKeepsTheChild) {
    std::vector<int> deaths;
    RefPtr<Holder> held = RefPtr<Holder>::adopt(new Holder(&deaths, 1));
    held->_child = RefPtr<Holder>::adopt(new Holder(&deaths, 2));
    Holder* child = held->_child.get();

    // The parent (tag 1) dies, and the child's only reference is now the one held owns.
    held = child;
    EXPECT_EQ(deaths, std::vector<int>{1});
    ASSERT_EQ(held.get(), child);
    EXPECT_EQ(child->getReferenceCount(), 1u);
}

TEST(RefPtr, MovingAChildOutOfTheOldValueKeepsTheChild) {
    std::vector<int> deaths;
    RefPtr<Holder> held = RefPtr<Holder>::adopt(new Holder(&deaths, 1));
    held->_child = RefPtr<Holder>::adopt(new Holder(&deaths, 2));
    Holder* child = held->_child.get();

    // The source is a field of the very object being released by this assignment.
    held = std::move(held->_child);
    EXPECT_EQ(deaths, std::vector<int>{1});
    ASSERT_EQ(held.get(), child);
    EXPECT_EQ(child->getReferenceCount(), 1u);
}

TEST(RefPtr, MoveHandsTheReferenceOverWithoutCounting) {
    std::vector<int> deaths;
    RefPtr<Holder> from = RefPtr<Holder>::adopt(new Holder(&deaths, 1));
    Holder* raw = from.get();
    RefPtr<Holder> to(std::move(from));
    EXPECT_FALSE(from);
    EXPECT_EQ(to.get(), raw);
    EXPECT_EQ(raw->getReferenceCount(), 1u);

    RefPtr<Holder> other = RefPtr<Holder>::adopt(new Holder(&deaths, 2));
    other = std::move(to);
    // other's previous object (tag 2) is released when the move replaces it.
    EXPECT_EQ(deaths, std::vector<int>{2});
    EXPECT_FALSE(to);
    EXPECT_EQ(other.get(), raw);
    EXPECT_EQ(raw->getReferenceCount(), 1u);
}

TEST(RefPtr, ReplacingAndResettingReleaseTheOldObjectOnce) {
    std::vector<int> deaths;
    auto* first = new Holder(&deaths, 1);
    auto* second = new Holder(&deaths, 2);
    RefPtr<Holder> held(first);
    held = second;
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->getReferenceCount(), 2u);
    // Assigning nullptr releases second; the reset below on an empty pointer changes nothing.
    held = nullptr;
    EXPECT_FALSE(held);
    EXPECT_TRUE(held == nullptr);
    EXPECT_EQ(second->getReferenceCount(), 1u);
    held.reset();
    EXPECT_TRUE(deaths.empty());
    first->release();
    second->release();
    EXPECT_EQ(deaths, (std::vector<int>{1, 2}));
}

// A destructor that the release triggers may look back at the field; it must find it empty.
TEST(RefPtr, FieldIsEmptyWhileTheReleasedObjectIsDestroyed) {
    bool sawEmpty = false;
    struct Reporter : engine::Ref {
        RefPtr<Reporter>* field = nullptr;
        bool* sawEmpty = nullptr;
        // Runs during the release, so it shows whether the field was already cleared at that
        // point.
        ~Reporter() override { *sawEmpty = !*field; }
    };
    RefPtr<Reporter> held = RefPtr<Reporter>::adopt(new Reporter());
    held->field = &held;
    held->sawEmpty = &sawEmpty;
    held.reset();
    EXPECT_TRUE(sawEmpty);
}

}  // namespace
