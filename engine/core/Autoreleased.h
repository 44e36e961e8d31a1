#pragma once
// For create functions of objects that need no further set-up: the object is made without
// throwing and handed out autoreleased, or null when memory ran out.

#include <new>

namespace engine {

template <typename T>
T* makeAutoreleased() {
    T* object = new (std::nothrow) T();
    if (object) object->autorelease();
    return object;
}

}  // namespace engine
