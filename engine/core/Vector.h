#pragma once
// A vector of Ref-derived pointers that holds one reference on each element: an element is
// retained when it enters (pushBack, insert, replace, copying the vector) and released when
// it leaves (erase, popBack, replace, clear, destruction). Elements are never null.
//
// Positions outside the vector are a caller's error: asserted in debug builds, refused (null
// result, nothing changed) in release builds. Main thread only, like the counts it changes.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/RefHolding.h"

namespace engine {

template <class T>
class Vector {
  public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    Vector() = default;
    // Only reserves room.
    explicit Vector(std::ptrdiff_t capacity) { reserve(capacity); }
    Vector(const Vector& other) : _data(other._data) { refholding::retainEach(_data); }
    Vector(Vector&& other) noexcept : _data(std::move(other._data)) {}
    // The element check sits here rather than at class scope so a class can hold a Vector of
    // pointers to itself (a node's children) while it is still incomplete.
    ~Vector() {
        static_assert(std::is_pointer<T>::value &&
                          std::is_base_of<Ref, typename std::remove_pointer<T>::type>::value,
                      "engine::Vector holds pointers to Ref-derived objects");
        clear();
    }

    Vector& operator=(const Vector& other) {
        if (this != &other) refholding::assignRetained(_data, other._data);
        return *this;
    }

    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) refholding::assignMoved(_data, other._data);
        return *this;
    }

    iterator begin() { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }
    reverse_iterator rbegin() { return _data.rbegin(); }
    reverse_iterator rend() { return _data.rend(); }
    const_reverse_iterator rbegin() const { return _data.rbegin(); }
    const_reverse_iterator rend() const { return _data.rend(); }

    std::ptrdiff_t size() const { return static_cast<std::ptrdiff_t>(_data.size()); }
    bool empty() const { return _data.empty(); }
    std::ptrdiff_t capacity() const { return static_cast<std::ptrdiff_t>(_data.capacity()); }
    void reserve(std::ptrdiff_t capacity) {
        if (capacity > 0) _data.reserve(static_cast<size_t>(capacity));
    }
    void shrinkToFit() { _data.shrink_to_fit(); }

    // The element at index; null when index is outside the vector.
    T at(std::ptrdiff_t index) const {
        return inRange(index) ? _data[static_cast<size_t>(index)] : nullptr;
    }
    T front() const { return empty() ? nullptr : _data.front(); }
    T back() const { return empty() ? nullptr : _data.back(); }

    // The index of the first element equal to object, or -1.
    std::ptrdiff_t getIndex(T object) const {
        auto found = std::find(_data.begin(), _data.end(), object);
        return found == _data.end() ? -1 : found - _data.begin();
    }
    const_iterator find(T object) const { return std::find(_data.begin(), _data.end(), object); }
    iterator find(T object) { return std::find(_data.begin(), _data.end(), object); }
    bool contains(T object) const { return find(object) != _data.end(); }

    // Same size and the same pointers in the same order.
    bool equals(const Vector& other) const { return _data == other._data; }

    // Appends and retains object; a null object is refused.
    void pushBack(T object) {
        if (!checkElement(object)) return;
        _data.push_back(object);
        object->retain();
    }

    // Appends (and retains) every element of other, in order.
    void pushBack(const Vector& other) {
        std::vector<T> incoming(other._data);
        for (T object : incoming) pushBack(object);
    }

    // Inserts and retains object before index (index == size appends).
    void insert(std::ptrdiff_t index, T object) {
        if (!checkElement(object) || !checkIndex(index >= 0 && index <= size())) return;
        _data.insert(_data.begin() + index, object);
        object->retain();
    }

    // Removes and releases the last element.
    void popBack() {
        if (!checkIndex(!empty())) return;
        T last = _data.back();
        _data.pop_back();
        last->release();
    }

    // Removes and releases the first element equal to object, or every such element when
    // removeAll is true; nothing when it is absent.
    void eraseObject(T object, bool removeAll = false) {
        if (removeAll) {
            auto kept = std::remove(_data.begin(), _data.end(), object);
            std::ptrdiff_t removed = _data.end() - kept;
            _data.erase(kept, _data.end());
            for (std::ptrdiff_t i = 0; i < removed; ++i) object->release();
        } else {
            auto found = std::find(_data.begin(), _data.end(), object);
            if (found == _data.end()) return;
            _data.erase(found);
            object->release();
        }
    }

    // Removes and releases the element at position; returns the position after it.
    iterator erase(iterator position) {
        if (!checkIndex(position >= _data.begin() && position < _data.end())) return _data.end();
        T object = *position;
        iterator next = _data.erase(position);
        object->release();
        return next;
    }

    // Removes and releases the elements in [first, last); returns the position after them.
    iterator erase(iterator first, iterator last) {
        if (!checkIndex(first >= _data.begin() && first <= last && last <= _data.end()))
            return _data.end();
        std::vector<T> leaving(first, last);
        std::ptrdiff_t firstIndex = first - _data.begin();
        _data.erase(first, last);
        refholding::releaseEach(leaving);
        return _data.begin() + firstIndex;
    }

    // Removes and releases the element at index; returns the position after it.
    iterator erase(std::ptrdiff_t index) {
        if (!checkIndex(inRange(index))) return _data.end();
        return erase(_data.begin() + index);
    }

    // Releases every element, first to last, then empties the vector.
    void clear() { refholding::releaseAll(_data); }

    // Puts object at index, releasing the element that was there.
    void replace(std::ptrdiff_t index, T object) {
        if (!checkElement(object) || !checkIndex(inRange(index))) return;
        object->retain();
        T old = _data[static_cast<size_t>(index)];
        _data[static_cast<size_t>(index)] = object;
        old->release();
    }

    void swap(std::ptrdiff_t index1, std::ptrdiff_t index2) {
        if (!checkIndex(inRange(index1) && inRange(index2))) return;
        std::swap(_data[static_cast<size_t>(index1)], _data[static_cast<size_t>(index2)]);
    }

    void reverse() { std::reverse(_data.begin(), _data.end()); }

  private:
    bool inRange(std::ptrdiff_t index) const { return index >= 0 && index < size(); }

    static bool checkIndex(bool ok) {
        assert(ok && "engine::Vector: position outside the vector");
        return ok;
    }

    static bool checkElement(T object) {
        assert(object && "engine::Vector: null element");
        return object != nullptr;
    }

    std::vector<T> _data;  // each element retained once per occurrence
};

}  // namespace engine
