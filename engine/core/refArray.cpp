/*
 * Keeps a malloc'ed block of retained Ref pointers. The record and a zero-filled block are
 * allocated together, and appends retain and store after checking room. Growth doubles the block
 * through realloc. Removals either release from the top or shift the later elements down. Each
 * entry point that changes the array checks its arguments through expect, so a broken precondition
 * asserts in debug builds and returns without change in release builds.
 */
#include "engine/core/refArray.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/Ref.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

// Used when a caller asks for a capacity of 0.
constexpr ssize_t kDefaultCapacity = 7;
// Beyond this the doubled block size in bytes would overflow.
constexpr ssize_t kMaxCapacity = static_cast<ssize_t>(SIZE_MAX / sizeof(Ref*) / 2);

// A broken precondition stops a debug build at once and is refused in a release build.
bool expect(bool ok, const char* what) {
    if (!ok) {
        log("refArray: refused: %s", what);
        // The negated literal is always false, so the assertion fires whenever it is reached in a
        // build without NDEBUG.
        assert(!"refArray precondition broken");
    }
    return ok;
}

}  // namespace

refArray* refArrayNew(ssize_t capacity) {
    // The upper bound keeps capacity * sizeof(Ref*) within size_t for the calloc below.
    if (!expect(capacity >= 0 && capacity <= kMaxCapacity, "capacity out of range")) return nullptr;
    if (capacity == 0) capacity = kDefaultCapacity;

    auto* array = static_cast<refArray*>(malloc(sizeof(refArray)));
    if (!array) return nullptr;
    array->elements = static_cast<Ref**>(calloc(static_cast<size_t>(capacity), sizeof(Ref*)));
    if (!array->elements) {
        free(array);
        return nullptr;
    }
    array->count = 0;
    array->capacity = capacity;
    return array;
}

void refArrayFree(refArray*& array) {
    if (!array) return;
    // Each element holds one reference, so they are released before the block holding them is
    // freed.
    refArrayRemoveAllObjects(array);
    free(array->elements);
    free(array);
    array = nullptr;
}

bool refArrayDoubleCapacity(refArray* array) {
    if (!expect(array != nullptr, "null array")) return false;
    // A capacity up to kMaxCapacity doubles to at most SIZE_MAX / sizeof(Ref*) slots, so the byte
    // size below cannot overflow. Past it the call refuses without logging.
    if (array->capacity > kMaxCapacity) return false;
    ssize_t capacity = array->capacity * 2;
    auto* elements =
        static_cast<Ref**>(realloc(array->elements, static_cast<size_t>(capacity) * sizeof(Ref*)));
    // A failed realloc leaves the old block valid, so the array stays as it was.
    if (!elements) {
        log("refArray: cannot grow to %zd elements", capacity);
        return false;
    }
    array->elements = elements;
    array->capacity = capacity;
    return true;
}

bool refArrayEnsureExtraCapacity(refArray* array, ssize_t extra) {
    if (!expect(array != nullptr && extra >= 0, "null array or negative extra")) return false;
    // Written as a subtraction so that count + extra cannot overflow.
    if (extra > kMaxCapacity - array->count) return false;
    // For example, count 5, extra 3 and capacity 7 take one doubling to 14.
    while (array->capacity < array->count + extra) {
        if (!refArrayDoubleCapacity(array)) return false;
    }
    return true;
}

void refArrayAppendObject(refArray* array, Ref* object) {
    if (!expect(array != nullptr && object != nullptr, "null array or object")) return;
    // Nothing grows here; a full array refuses the object without retaining it.
    if (!expect(array->count < array->capacity, "append without room")) return;
    object->retain();
    array->elements[array->count++] = object;
}

void refArrayAppendObjectWithResize(refArray* array, Ref* object) {
    if (!expect(array != nullptr && object != nullptr, "null array or object")) return;
    // When growing fails, the object is neither retained nor stored.
    if (!refArrayEnsureExtraCapacity(array, 1)) return;
    refArrayAppendObject(array, object);
}

ssize_t refArrayGetIndexOfObject(const refArray* array, const Ref* object) {
    // A null array gives -1 without asserting, unlike the functions that change the array.
    // Elements match by pointer identity.
    if (!array) return -1;
    for (ssize_t i = 0; i < array->count; ++i)
        if (array->elements[i] == object) return i;
    return -1;
}

bool refArrayContainsObject(const refArray* array, const Ref* object) {
    return refArrayGetIndexOfObject(array, object) != -1;
}

void refArrayRemoveAllObjects(refArray* array) {
    if (!expect(array != nullptr, "null array")) return;
    // The count drops before each release, so a release that reaches back into this array sees
    // only the elements still held.
    while (array->count > 0) {
        Ref* object = array->elements[--array->count];
        if (object) object->release();
    }
}

void refArrayRemoveObjectAtIndex(refArray* array, ssize_t index, bool releaseObject) {
    if (!expect(array != nullptr, "null array")) return;
    if (!expect(index >= 0 && index < array->count, "index outside the array")) return;
    Ref* object = array->elements[index];
    --array->count;
    // The move covers the count - index elements after the removed one. For example, count 5 and
    // index 1 give count 4 and move 3 pointers from slots 2..4 to 1..3.
    memmove(&array->elements[index], &array->elements[index + 1],
            static_cast<size_t>(array->count - index) * sizeof(Ref*));
    // Released after the block is consistent: the release may reach back into this array.
    if (releaseObject && object) object->release();
}

}  // namespace engine
