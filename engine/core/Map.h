#pragma once
// A hash map (maximum load factor 1.0) from a key (text, integer or pointer) to Ref-derived
// pointers that holds one reference on each value: a value is retained when inserted or
// copied in and released when erased, replaced, cleared or destroyed. Values are never null.
// Iteration order carries no meaning. Main thread only, like the counts it changes.

#include <cassert>
#include <cstddef>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/RefHolding.h"

namespace engine {

template <class K, class V>
class Map {
    using Storage = std::unordered_map<K, V>;

  public:
    using iterator = typename Storage::iterator;
    using const_iterator = typename Storage::const_iterator;

    Map() = default;
    // Only reserves room.
    explicit Map(std::ptrdiff_t capacity) { reserve(capacity); }
    Map(const Map& other) : _data(other._data) { refholding::retainEach(_data); }
    Map(Map&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }
    // The value check sits here rather than at class scope so a class can hold a Map of
    // pointers to itself while it is still incomplete.
    ~Map() {
        static_assert(std::is_pointer<V>::value &&
                          std::is_base_of<Ref, typename std::remove_pointer<V>::type>::value,
                      "engine::Map holds pointers to Ref-derived objects");
        clear();
    }

    Map& operator=(const Map& other) {
        if (this != &other) refholding::assignRetained(_data, other._data);
        return *this;
    }

    Map& operator=(Map&& other) noexcept {
        if (this != &other) refholding::assignMoved(_data, other._data);
        return *this;
    }

    iterator begin() { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }

    std::ptrdiff_t size() const { return static_cast<std::ptrdiff_t>(_data.size()); }
    bool empty() const { return _data.empty(); }
    void reserve(std::ptrdiff_t capacity) {
        if (capacity > 0) _data.reserve(static_cast<size_t>(capacity));
    }

    // Every key, in iteration order.
    std::vector<K> keys() const {
        std::vector<K> result;
        result.reserve(_data.size());
        for (const auto& entry : _data) result.push_back(entry.first);
        return result;
    }

    // Every key under which object is stored.
    std::vector<K> keys(V object) const {
        std::vector<K> result;
        for (const auto& entry : _data)
            if (entry.second == object) result.push_back(entry.first);
        return result;
    }

    // The value under key, or null.
    V at(const K& key) const {
        auto found = _data.find(key);
        return found == _data.end() ? nullptr : found->second;
    }
    V find(const K& key) const { return at(key); }

    // Stores object under key, retaining it and releasing any value stored there before.
    // A null object is refused.
    void insert(const K& key, V object) {
        assert(object && "engine::Map: null value");
        if (!object) return;
        // Retained before the old value goes, so re-inserting the same object is safe.
        object->retain();
        erase(key);
        _data.emplace(key, object);
    }

    // Removes and releases the value at position; returns the position after it.
    iterator erase(const_iterator position) {
        V object = position->second;
        iterator next = _data.erase(position);
        object->release();
        return next;
    }

    // Removes and releases the value under key; returns how many were removed (0 or 1).
    size_t erase(const K& key) {
        auto found = _data.find(key);
        if (found == _data.end()) return 0;
        erase(const_iterator(found));
        return 1;
    }

    void erase(const std::vector<K>& keys) {
        for (const K& key : keys) erase(key);
    }

    // Releases every value and empties the map.
    void clear() { refholding::releaseAll(_data); }

  private:
    // The standard map's own maximum load factor, 1.0, is the one wanted.
    Storage _data;  // each value retained once per entry
};

}  // namespace engine
