#pragma once
// The reference counting shared by the retaining containers (Vector, Map): what enters one
// takes a reference, what leaves gives it back. Storage is the container's standard storage:
// a sequence of Ref-derived pointers, or a map whose values are.

#include <utility>

namespace engine {
namespace refholding {

// The object an entry of storage holds: the element itself, or a map entry's value.
template <class T>
T* heldObject(T* element) {
    return element;
}
template <class K, class V>
V heldObject(const std::pair<const K, V>& entry) {
    return entry.second;
}

template <class Storage>
void retainEach(const Storage& storage) {
    for (const auto& entry : storage) heldObject(entry)->retain();
}

// Releases in storage order.
template <class Storage>
void releaseEach(const Storage& storage) {
    for (const auto& entry : storage) heldObject(entry)->release();
}

// Empties storage before releasing what it held: a release that destroys an object may
// reach back into the container, which is then already empty.
template <class Storage>
void releaseAll(Storage& storage) {
    Storage leaving;
    leaving.swap(storage);
    releaseEach(leaving);
}

// target becomes a copy of source. The incoming objects are retained before the outgoing
// ones are released: the two may share objects.
template <class Storage>
void assignRetained(Storage& target, const Storage& source) {
    Storage incoming(source);
    retainEach(incoming);
    releaseAll(target);
    target = std::move(incoming);
}

// target takes source's objects with their references, releasing its own; source is left
// empty. The objects are taken first: source may belong to one of the objects released.
template <class Storage>
void assignMoved(Storage& target, Storage& source) {
    Storage incoming(std::move(source));
    source.clear();
    releaseAll(target);
    target = std::move(incoming);
}

}  // namespace refholding
}  // namespace engine
