/*
 * Tests the engine's autoreleased, reference-counted array. It covers the capacities chosen at
 * creation, retaining on add, growth, bounds-checked lookup, and clone. Clone copies only elements
 * that are clonable and stops at the first null slot. The fixture's pool collects every factory
 * result, so tests can check pool membership and drain it with clear before releasing by hand.
 */
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Clonable.h"
#include "engine/core/__Array.h"
#include "engine/core/__String.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::__Array;
using engine::__String;

// A Ref subclass with nothing more, used as an element that clone does not copy.
class Plain : public engine::Ref {};

// Every test runs inside its own pool, drained when the test ends.
class Array : public testing::Test {
  protected:
    engine::AutoreleasePool pool{"array test"};
};

TEST_F(Array, CreateGivesAnAutoreleasedEmptyArray) {
    // Each pair is an array and the capacity it must report; a request for capacity zero gets the
    // same 7 as the default create.
    const std::pair<__Array*, ssize_t> cases[] = {
        {__Array::create(), 7},
        {__Array::createWithCapacity(0), 7},
        {__Array::createWithCapacity(3), 3},
    };
    for (const auto& [array, capacity] : cases) {
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->count(), 0);
        EXPECT_EQ(array->capacity(), capacity);
        // Factories autorelease, so each result sits in the fixture pool until it drains.
        EXPECT_TRUE(pool.contains(array));
    }
}

TEST_F(Array, AddObjectRetainsAndGrowsAndTheDestructorReleases) {
    __Array* array = __Array::create();
    // The extra retain keeps the array alive through pool.clear below, so its destructor runs only
    // at the explicit release.
    array->retain();
    auto* plain = new Plain();
    for (int i = 0; i < 8; ++i) array->addObject(plain);
    EXPECT_EQ(array->count(), 8);
    // Eight adds overflow the default capacity of 7, and the capacity doubles to 14.
    EXPECT_EQ(array->capacity(), 14);
    // One reference from new plus one retain per add gives 1 + 8 = 9; adding the same object again
    // fills another slot.
    EXPECT_EQ(plain->getReferenceCount(), 9u);
    EXPECT_EQ(array->getObjectAtIndex(7), plain);
    // Indices at or past count, and negative indices, return null.
    EXPECT_EQ(array->getObjectAtIndex(8), nullptr);
    EXPECT_EQ(array->getObjectAtIndex(-1), nullptr);

    // Draining drops the autorelease reference from create, leaving only the explicit retain, so
    // the release below destroys the array.
    pool.clear();
    array->release();
    // The destructor released all eight slots, leaving plain with only its own reference.
    EXPECT_EQ(plain->getReferenceCount(), 1u);
    plain->release();
}

TEST_F(Array, CloneCopiesClonableElementsWithoutGaps) {
    __Array* array = __Array::create();
    array->addObject(__String::create("a"));
    auto* plain = new Plain();
    array->addObject(plain);
    // From here the array holds the only reference to plain.
    plain->release();
    array->addObject(__String::create("b"));

    __Array* copy = array->clone();
    ASSERT_EQ(copy->count(), 2);
    // The capacity is 3 while the count is 2, so the copy is sized from the source's three slots,
    // skipped Plain included.
    EXPECT_EQ(copy->capacity(), 3);
    EXPECT_TRUE(pool.contains(copy));
    for (ssize_t i = 0; i < 2; ++i) {
        auto* element = dynamic_cast<__String*>(copy->getObjectAtIndex(i));
        ASSERT_NE(element, nullptr);
        EXPECT_STREQ(element->getCString(), i == 0 ? "a" : "b");
        // Copy element i matches source slot 0 or 2 because the skipped Plain leaves no gap, and
        // each copy is a new object.
        EXPECT_NE(element, array->getObjectAtIndex(i == 0 ? 0 : 2));
        // Held by the copy and owed one release by the pool.
        EXPECT_EQ(element->getReferenceCount(), 2u);
    }
}

TEST_F(Array, CloneStopsAtTheFirstNullElement) {
    __Array* array = __Array::create();
    array->addObject(__String::create("first"));
    array->addObject(__String::create("second"));
    array->addObject(__String::create("third"));
    // The record can be written directly; a null slot ends the walk of clone.
    engine::refArray* data = array->getData();
    // Released before the slot is nulled, so the string's reference from the array is not leaked.
    data->elements[1]->release();
    data->elements[1] = nullptr;

    __Array* copy = array->clone();
    // Only the element before the null slot is copied; the third is never reached.
    ASSERT_EQ(copy->count(), 1);
    EXPECT_STREQ(static_cast<__String*>(copy->getObjectAtIndex(0))->getCString(), "first");
}

TEST_F(Array, CloneOfAnEmptyArrayHasCapacityOne) {
    // An empty clone reports capacity 1, neither 0 nor the default 7.
    __Array* copy = __Array::create()->clone();
    EXPECT_EQ(copy->count(), 0);
    EXPECT_EQ(copy->capacity(), 1);
}

}  // namespace
