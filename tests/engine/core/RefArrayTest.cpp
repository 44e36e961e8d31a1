// Built twice: as is (a broken precondition stops the program) and with NDEBUG together with
// its own copy of refArray.cpp (a broken precondition is refused and nothing changes).
#include "engine/core/Ref.h"
#include "engine/core/refArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::refArray;

// Appends itself to the given list when destroyed, so tests can see when and in what order the
// array releases; with a null list nothing is recorded.
class Item : public engine::Ref {
  public:
    explicit Item(std::vector<Item*>* released = nullptr) : _released(released) {}
    ~Item() override {
        if (_released) _released->push_back(this);
    }

  private:
    std::vector<Item*>* _released;
};

// A few items with one reference each, owned by the fixture, and an array freed at the end.
class RefArray : public testing::Test {
  protected:
    void SetUp() override {
        // Each item starts with the single reference the fixture owns.
        for (auto*& item : items) item = new Item();
    }
    void TearDown() override {
        // refArrayFree takes the pointer by reference and sets it to null. Each item must then be
        // back to exactly one reference, which shows the array released everything it retained
        // before the fixture drops its own.
        engine::refArrayFree(array);
        EXPECT_EQ(array, nullptr);
        for (Item* item : items) {
            EXPECT_EQ(item->getReferenceCount(), 1u);
            item->release();
        }
    }
    void fill(ssize_t n) {
        // Cycles through the four items, so n above 4 appends the same item more than once, and
        // each append retains it again.
        for (ssize_t i = 0; i < n; ++i) engine::refArrayAppendObjectWithResize(array, items[i % 4]);
    }

    Item* items[4] = {};
    refArray* array = nullptr;
};

TEST_F(RefArray, NewArrayIsEmptyAndZeroCapacityMeansSeven) {
    // A request of 0 gives capacity 7; other sizes are used as given, and every slot starts null.
    // Freeing a null array is accepted.
    const std::pair<ssize_t, ssize_t> cases[] = {{0, 7}, {1, 1}, {20, 20}};
    for (const auto& [requested, expected] : cases) {
        refArray* made = engine::refArrayNew(requested);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->count, 0);
        EXPECT_EQ(made->capacity, expected);
        for (ssize_t i = 0; i < made->capacity; ++i) EXPECT_EQ(made->elements[i], nullptr);
        engine::refArrayFree(made);
        EXPECT_EQ(made, nullptr);
    }
    refArray* none = nullptr;
    engine::refArrayFree(none);
}

TEST_F(RefArray, GrowsByDoublingAndNeverShrinks) {
    struct Case {
        ssize_t initial, appended, capacity;
    };
    // Traces: from 7, the 8th append doubles to 14 and the 15th to 28; from 1, two doublings give
    // 4 after three appends. RemoveAll keeps the capacity.
    const Case cases[] = {{0, 7, 7}, {0, 8, 14}, {0, 15, 28}, {1, 3, 4}, {3, 0, 3}};
    for (const Case& c : cases) {
        array = engine::refArrayNew(c.initial);
        fill(c.appended);
        EXPECT_EQ(array->count, c.appended);
        EXPECT_EQ(array->capacity, c.capacity) << c.initial << " + " << c.appended;
        engine::refArrayRemoveAllObjects(array);
        EXPECT_EQ(array->capacity, c.capacity);
        engine::refArrayFree(array);
    }
}

TEST_F(RefArray, EnsureExtraCapacityDoublesUntilTheExtraFits) {
    array = engine::refArrayNew(0);
    fill(7);
    // Count 7 plus 10 needs 17. Capacity 7 doubles to 14, which is still short, then to 28.
    EXPECT_TRUE(engine::refArrayEnsureExtraCapacity(array, 10));
    EXPECT_EQ(array->capacity, 28);
    EXPECT_TRUE(engine::refArrayEnsureExtraCapacity(array, 0));
    EXPECT_EQ(array->capacity, 28);
}

TEST_F(RefArray, AppendRetainsAndRemoveAllReleasesLastToFirst) {
    std::vector<Item*> released;
    auto* first = new Item(&released);
    auto* second = new Item(&released);
    array = engine::refArrayNew(2);
    engine::refArrayAppendObject(array, first);
    engine::refArrayAppendObject(array, second);
    // The array's retain raises the count to 2. The test then drops its own references, so the
    // array becomes the only owner.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    first->release();
    second->release();
    EXPECT_TRUE(released.empty());

    engine::refArrayRemoveAllObjects(array);
    EXPECT_EQ(array->count, 0);
    // Removing all releases from the last element to the first, so second dies before first.
    EXPECT_EQ(released, (std::vector<Item*>{second, first}));
}

TEST_F(RefArray, RemoveAtIndexKeepsTheOrderAndReleasesOnlyWhenAsked) {
    array = engine::refArrayNew(0);
    fill(3);
    // Later elements shift down to keep their order. items[1] stays at 2 because fill retained it.
    engine::refArrayRemoveObjectAtIndex(array, 0, true);
    ASSERT_EQ(array->count, 2);
    EXPECT_EQ(array->elements[0], items[1]);
    EXPECT_EQ(array->elements[1], items[2]);
    EXPECT_EQ(items[0]->getReferenceCount(), 1u);
    EXPECT_EQ(items[1]->getReferenceCount(), 2u);

    // With false, the array's reference passes to the caller, so the count stays 2 until the
    // release below, and TearDown then sees 1.
    engine::refArrayRemoveObjectAtIndex(array, 1, false);
    EXPECT_EQ(array->count, 1);
    EXPECT_EQ(items[2]->getReferenceCount(), 2u);
    items[2]->release();  // the reference the array handed back
}

TEST_F(RefArray, IndexOfFindsTheFirstEqualPointer) {
    array = engine::refArrayNew(0);
    // An absent object gives -1, and with duplicates the first index (1) wins.
    EXPECT_EQ(engine::refArrayGetIndexOfObject(array, items[0]), -1);
    EXPECT_FALSE(engine::refArrayContainsObject(array, items[0]));
    engine::refArrayAppendObjectWithResize(array, items[1]);
    engine::refArrayAppendObjectWithResize(array, items[0]);
    engine::refArrayAppendObjectWithResize(array, items[0]);
    EXPECT_EQ(engine::refArrayGetIndexOfObject(array, items[0]), 1);
    EXPECT_TRUE(engine::refArrayContainsObject(array, items[0]));
    EXPECT_EQ(engine::refArrayGetIndexOfObject(array, items[3]), -1);
}

// Each broken precondition stops a debug build; a release build refuses it and leaves the
// array and every count as they were.
TEST_F(RefArray, BrokenPreconditionsAreRefused) {
    array = engine::refArrayNew(2);
    fill(2);

    // In order: appending without resize to a full array, appending null, index equal to count, a
    // negative index, a negative extra, and a negative size.
    EXPECT_DEBUG_DEATH(engine::refArrayAppendObject(array, items[2]), "refArray precondition");
    EXPECT_DEBUG_DEATH(engine::refArrayAppendObjectWithResize(array, nullptr),
                       "refArray precondition");
    EXPECT_DEBUG_DEATH(engine::refArrayRemoveObjectAtIndex(array, 2, true),
                       "refArray precondition");
    EXPECT_DEBUG_DEATH(engine::refArrayRemoveObjectAtIndex(array, -1, true),
                       "refArray precondition");
    EXPECT_DEBUG_DEATH(engine::refArrayEnsureExtraCapacity(array, -1), "refArray precondition");
    EXPECT_DEBUG_DEATH(engine::refArrayNew(-1), "refArray precondition");

    EXPECT_EQ(array->count, 2);
    EXPECT_EQ(array->capacity, 2);
    EXPECT_EQ(array->elements[0], items[0]);
    EXPECT_EQ(array->elements[1], items[1]);
    // The refused append must not have retained items[2].
    EXPECT_EQ(items[2]->getReferenceCount(), 1u);
    EXPECT_EQ(items[0]->getReferenceCount(), 2u);
}

#ifdef NDEBUG
// Built only with NDEBUG, where refusals return null or false instead of stopping the program.
TEST(RefArrayRelease, RefusalsReturnFailureResults) {
    EXPECT_EQ(engine::refArrayNew(-1), nullptr);
    refArray* array = engine::refArrayNew(1);
    EXPECT_FALSE(engine::refArrayEnsureExtraCapacity(array, -1));
    EXPECT_FALSE(engine::refArrayDoubleCapacity(nullptr));
    engine::refArrayFree(array);
}
#endif

}  // namespace
