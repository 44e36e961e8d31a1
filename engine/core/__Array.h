#pragma once
// A reference-counted array of objects over a refArray record. Appending retains; the
// destructor releases every element still held. Factories return autoreleased objects.
// Main thread only, like every Ref.

#include <sys/types.h>

#include <memory>

#include "engine/core/Clonable.h"
#include "engine/core/Ref.h"
#include "engine/core/refArray.h"

namespace engine {

class DataVisitor;

class __Array : public Ref, public Clonable {
  public:
    ~__Array() override;

    // A new autoreleased empty array of capacity 7; null when it cannot be allocated.
    static __Array* create();
    // The same with the given capacity (0 gives 7).
    static __Array* createWithCapacity(ssize_t capacity);

    // Appends and retains object, growing as needed; a null object is refused.
    void addObject(Ref* object);

    ssize_t count() const { return _data->count; }
    ssize_t capacity() const { return _data->capacity; }
    // The element at index; null outside the array.
    Ref* getObjectAtIndex(ssize_t index) const;

    // The record itself, for code that walks the elements directly.
    refArray* getData() const { return _data.get(); }

    virtual void acceptVisitor(DataVisitor& visitor) const;

    // A new autoreleased array of clones of the elements, in order, up to the first null
    // element. Elements that are not Clonable are left out without a gap.
    __Array* clone() const override;

    __Array(const __Array&) = delete;
    __Array& operator=(const __Array&) = delete;

  private:
    // Frees the record, releasing every element still in it.
    struct FreeRecord {
        void operator()(refArray* record) const { refArrayFree(record); }
    };

    explicit __Array(refArray* data) : _data(data) {}

    std::unique_ptr<refArray, FreeRecord> _data;  // holds one reference on each element
};

}  // namespace engine
