#include "engine/core/__Array.h"

#include "engine/core/DataVisitor.h"

namespace engine {

__Array::~__Array() = default;

// Capacity 0 is passed through, leaving refArrayNew to choose the starting size.
__Array* __Array::create() { return createWithCapacity(0); }

__Array* __Array::createWithCapacity(ssize_t capacity) {
    refArray* data = refArrayNew(capacity);
    if (!data) return nullptr;
    auto* array = new __Array(data);
    // The caller must retain the array to keep it past the current autorelease cycle.
    array->autorelease();
    return array;
}

void __Array::addObject(Ref* object) { refArrayAppendObjectWithResize(_data.get(), object); }

Ref* __Array::getObjectAtIndex(ssize_t index) const {
    // An index outside [0, count) yields null instead of reading past the record.
    return index >= 0 && index < _data->count ? _data->elements[index] : nullptr;
}

void __Array::acceptVisitor(DataVisitor& visitor) const { visitor.visit(this); }

__Array* __Array::clone() const {
    // Sized to the source count, with at least 1 when the source is empty.
    __Array* copy = createWithCapacity(_data->count > 0 ? _data->count : 1);
    if (!copy) return nullptr;
    for (ssize_t i = 0; i < _data->count; ++i) {
        Ref* element = _data->elements[i];
        // Copying stops at the first null element, and any elements after it are not cloned.
        if (!element) break;
        auto* clonable = dynamic_cast<Clonable*>(element);
        // Elements that cannot be cloned are skipped, so later elements move down one place.
        if (!clonable) continue;
        Clonable* cloned = clonable->clone();
        if (auto* ref = dynamic_cast<Ref*>(cloned)) {
            copy->addObject(ref);
        } else {
            // Not an engine object, so no pool owns it: it is ours to dispose of.
            delete cloned;
        }
    }
    return copy;
}

}  // namespace engine
