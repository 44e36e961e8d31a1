/*
 * Checks how engine::Vector and engine::Map count references on the Ref pointers they hold.
 * Inserting, copying and copy-assigning retain each element. Clearing, erasing, replacing and
 * destroying a container release its elements. Moves hand the references over without changing any
 * count. The fixture owns three Items with one reference each and counts their destructions
 * through a shared int. counts() takes a snapshot of the three counts, and every test must leave
 * each count back at 1, which TearDown checks before it releases the items.
 */
#include "engine/core/Map.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Adds one to the shared counter when destroyed, if a counter was given, so a test can see when
// the last reference went away.
class Item : public engine::Ref {
  public:
    explicit Item(int* deaths = nullptr) : _deaths(deaths) {}
    ~Item() override {
        if (_deaths) ++*_deaths;
    }

  private:
    int* _deaths;
};

// Three items owned by the fixture with one reference each.
class RetainingContainers : public testing::Test {
  protected:
    void SetUp() override {
        // Each new Item starts with one reference, which the fixture holds until TearDown.
        for (auto*& item : items) item = new Item(&deaths);
    }
    void TearDown() override {
        // Any reference a container kept or dropped too early shows here as a count other than 1.
        for (Item* item : items) EXPECT_EQ(item->getReferenceCount(), 1u);
        for (Item* item : items) item->release();
        // Three deaths show that the fixture's single reference was the last one for every item.
        EXPECT_EQ(deaths, 3);
    }

    std::vector<unsigned int> counts() const {
        std::vector<unsigned int> result;
        for (Item* item : items) result.push_back(item->getReferenceCount());
        return result;
    }

    using Counts = std::vector<unsigned int>;
    int deaths = 0;
    Item* items[3] = {};
};

TEST_F(RetainingContainers, VectorRetainsOnPushBackAndReleasesOnClear) {
    engine::Vector<Item*> vector;
    for (Item* item : items) vector.pushBack(item);
    // One retain per push: 1 from the fixture plus 1 from the vector.
    EXPECT_EQ(counts(), (Counts{2, 2, 2}));
    EXPECT_EQ(vector.size(), 3);
    EXPECT_EQ(vector.at(1), items[1]);
    vector.clear();
    EXPECT_EQ(counts(), (Counts{1, 1, 1}));
    EXPECT_TRUE(vector.empty());
}

TEST_F(RetainingContainers, VectorCopyRetainsEachElementAndDestroyingItReleases) {
    engine::Vector<Item*> vector;
    for (Item* item : items) vector.pushBack(item);
    {
        engine::Vector<Item*> copy(vector);
        EXPECT_EQ(counts(), (Counts{3, 3, 3}));
        engine::Vector<Item*> assigned;
        assigned.pushBack(items[0]);
        // Before this line items[0] is at 4 because of the extra push; assignment releases that
        // old element and retains the three copied ones, leaving 4 for each.
        assigned = copy;
        EXPECT_EQ(counts(), (Counts{4, 4, 4}));
        const engine::Vector<Item*>& alias = assigned;
        // Self-assignment through an alias must not release the elements it is about to keep;
        // every count stays at 4.
        assigned = alias;
        EXPECT_EQ(counts(), (Counts{4, 4, 4}));
    }
    // Leaving the scope destroys copy and assigned, which releases two references from each item.
    EXPECT_EQ(counts(), (Counts{2, 2, 2}));
}

TEST_F(RetainingContainers, VectorMoveHandsReferencesOverWithoutCounting) {
    auto* vector = new engine::Vector<Item*>();
    for (Item* item : items) vector->pushBack(item);
    // Move construction takes over the vector's references, so deleting the moved-from vector
    // afterwards releases nothing.
    engine::Vector<Item*> moved(std::move(*vector));
    EXPECT_EQ(counts(), (Counts{2, 2, 2}));
    delete vector;
    EXPECT_EQ(counts(), (Counts{2, 2, 2}));

    engine::Vector<Item*> target;
    target.pushBack(items[0]);
    // Trace for items[0]: 3 after the push into target, then the move releases target's old
    // element (down to 2) and takes the three from moved without retaining them.
    target = std::move(moved);
    EXPECT_EQ(counts(), (Counts{2, 2, 2}));
    EXPECT_EQ(target.size(), 3);
}

// An object whose only owner is a container and which holds a container of its own kind.
class Owner : public engine::Ref {
  public:
    // Counts its destruction in the shared int; destroying an Owner also destroys children and
    // byKey, which release what they hold.
    explicit Owner(int* deaths) : _deaths(deaths) {}
    ~Owner() override { ++*_deaths; }
    engine::Vector<Owner*> children;
    engine::Map<int, Owner*> byKey;

  private:
    int* _deaths;
};

TEST(RetainingContainersMove, MoveFromAContainerOfAnObjectTheTargetReleasesKeepsItsElements) {
    int deaths = 0;
    auto* parent = new Owner(&deaths);
    auto* child = new Owner(&deaths);
    parent->children.pushBack(child);
    parent->byKey.insert(1, child);
    // The child is now held only by the parent's two containers (count 2).
    child->release();

    engine::Vector<Owner*> vector;
    vector.pushBack(parent);
    engine::Map<int, Owner*> map;
    map.insert(0, parent);
    // The parent is now held only by vector and map (count 2).
    parent->release();

    // The map releases its old value, the parent (down to 1), and takes the child's reference from
    // byKey without counting it.
    map = std::move(parent->byKey);
    EXPECT_EQ(deaths, 0);
    // The vector's only element is the parent, so releasing it destroys the parent and the very
    // container being moved from. The child must come out with count 2, one from the vector and
    // one from the map, which needs the elements to be taken before the old contents are released.
    vector = std::move(parent->children);
    EXPECT_EQ(deaths, 1);  // the parent, whose last holder was the vector
    ASSERT_EQ(vector.size(), 1);
    EXPECT_EQ(vector.at(0), child);
    EXPECT_EQ(map.at(1), child);
    EXPECT_EQ(child->getReferenceCount(), 2u);
}

TEST_F(RetainingContainers, VectorErasingReleasesTheElementsThatLeave) {
    engine::Vector<Item*> vector;
    for (Item* item : items) vector.pushBack(item);
    vector.pushBack(items[0]);
    EXPECT_EQ(counts(), (Counts{3, 2, 2}));

    // eraseObject removes only the first occurrence: [0,1,2,0] becomes [1,2,0], and items[0] goes
    // from 3 to 2.
    vector.eraseObject(items[0]);
    EXPECT_EQ(counts(), (Counts{2, 2, 2}));
    EXPECT_EQ(vector.at(0), items[1]);
    vector.eraseObject(items[0]);
    // The second call removes the last copy; the third finds none and changes nothing.
    vector.eraseObject(items[0]);
    EXPECT_EQ(counts(), (Counts{1, 2, 2}));

    vector.erase(0);
    EXPECT_EQ(counts(), (Counts{1, 1, 2}));
    vector.popBack();
    EXPECT_TRUE(vector.empty());
    EXPECT_EQ(counts(), (Counts{1, 1, 1}));
}

TEST_F(RetainingContainers, VectorReplaceAndInsertCountTheirElements) {
    engine::Vector<Item*> vector(4);
    vector.pushBack(items[0]);
    // Trace: the push gives [0] with items[0] at 2, and the insert at index 0 gives [1,0] with
    // items[1] at 2. Replacing index 1 then releases items[0] (down to 1) and retains items[2] (up
    // to 2).
    vector.insert(0, items[1]);
    EXPECT_EQ(vector.getIndex(items[1]), 0);
    vector.replace(1, items[2]);
    EXPECT_EQ(counts(), (Counts{1, 2, 2}));
    // Replacing a slot with the element it already holds leaves every count unchanged.
    vector.replace(1, items[2]);
    EXPECT_EQ(counts(), (Counts{1, 2, 2}));
    EXPECT_FALSE(vector.contains(items[0]));
    EXPECT_EQ(vector.getIndex(items[0]), -1);
}

TEST_F(RetainingContainers, MapRetainsValuesAndReleasesReplacedOnes) {
    engine::Map<std::string, Item*> map;
    map.insert("a", items[0]);
    map.insert("b", items[1]);
    EXPECT_EQ(counts(), (Counts{2, 2, 1}));

    // Inserting at an existing key releases the old value and retains the new one; inserting the
    // same value again changes nothing.
    map.insert("a", items[2]);
    EXPECT_EQ(counts(), (Counts{1, 2, 2}));
    map.insert("a", items[2]);
    EXPECT_EQ(counts(), (Counts{1, 2, 2}));
    EXPECT_EQ(map.at("a"), items[2]);
    // at and find both give nullptr for a key that is absent, and erase returns how many entries
    // it removed.
    EXPECT_EQ(map.at("absent"), nullptr);
    EXPECT_EQ(map.find("a"), items[2]);
    EXPECT_EQ(map.find("absent"), nullptr);

    EXPECT_EQ(map.erase("b"), 1u);
    EXPECT_EQ(map.erase("b"), 0u);
    EXPECT_EQ(counts(), (Counts{1, 1, 2}));
    map.clear();
    EXPECT_EQ(counts(), (Counts{1, 1, 1}));
}

TEST_F(RetainingContainers, MapCopiesRetainAndMovesDoNot) {
    engine::Map<int, Item*> map;
    for (int i = 0; i < 3; ++i) map.insert(i, items[i]);
    {
        engine::Map<int, Item*> copy(map);
        EXPECT_EQ(counts(), (Counts{3, 3, 3}));
        engine::Map<int, Item*> assigned;
        // Trace: items[0] goes to 4 here; the assignment below releases key 7 and retains the
        // three copied values, so each ends at 4.
        assigned.insert(7, items[0]);
        assigned = copy;
        EXPECT_EQ(counts(), (Counts{4, 4, 4}));
        engine::Map<int, Item*> moved(std::move(assigned));
        EXPECT_EQ(counts(), (Counts{4, 4, 4}));
        EXPECT_EQ(moved.size(), 3);
    }
    // copy and moved were destroyed with the scope; assigned, being moved from, held nothing to
    // release.
    EXPECT_EQ(counts(), (Counts{2, 2, 2}));
    // keys(value) gives every key that maps to that value.
    EXPECT_EQ(map.keys(items[1]), std::vector<int>{1});
}

}  // namespace
