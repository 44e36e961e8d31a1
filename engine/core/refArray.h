#pragma once
// A flat, growable array of retained Ref pointers with C-style helpers: the storage underneath
// __Array.
//
// Elements 0 to count-1 are in use and each holds one reference (retained on entry, released
// on removal). The block is malloc'ed and grows by doubling (7, 14, 28 ... from the default);
// it never shrinks. Positions, room and null arguments are checked: a broken precondition is
// asserted in debug builds and refused (logged, nothing changed) in release builds.
// Main thread only, like the counts it changes.

#include <sys/types.h>

namespace engine {

class Ref;

struct refArray {
    ssize_t count;     // elements in use
    ssize_t capacity;  // slots allocated
    Ref** elements;    // malloc'ed block of capacity slots
};

// A new empty array; a capacity of 0 is taken as 7. Null when it cannot be allocated or the
// capacity is negative.
refArray* refArrayNew(ssize_t capacity);

// Releases every element, frees the block and the record, and sets array to null. A null
// array is left alone.
void refArrayFree(refArray*& array);

// Doubles the capacity. False (array unchanged) when the larger block cannot be allocated.
bool refArrayDoubleCapacity(refArray* array);

// Doubles the capacity as often as needed for count + extra elements to fit. False when they
// still do not fit.
bool refArrayEnsureExtraCapacity(refArray* array, ssize_t extra);

// Retains object and stores it after the last element. The caller has made room.
void refArrayAppendObject(refArray* array, Ref* object);

// Makes room for one more element, then appends.
void refArrayAppendObjectWithResize(refArray* array, Ref* object);

// The index of the first element equal to object, or -1.
ssize_t refArrayGetIndexOfObject(const refArray* array, const Ref* object);
bool refArrayContainsObject(const refArray* array, const Ref* object);

// Releases the elements from the last to the first, lowering the count before each release.
void refArrayRemoveAllObjects(refArray* array);

// Removes the element at index (0 to count-1), releasing it when releaseObject is true, and
// moves the later elements one place down, keeping their order.
void refArrayRemoveObjectAtIndex(refArray* array, ssize_t index, bool releaseObject = true);

}  // namespace engine
