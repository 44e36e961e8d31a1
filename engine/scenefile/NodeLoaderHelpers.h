#pragma once
// What the per-class loaders share: the node as the class a loader made, and a way to make
// loaders. Extras of an including file are applied to the included root, which need not be of
// the class the placeholder's loader expects, so a loader always checks the node's class
// before using it as its own and passes the property on when it does not fit.

#include "engine/core/Autoreleased.h"

namespace scenefile {

// The node as T, or null when it is not one.
template <class T, class Node>
T* nodeAs(Node* node) {
    return dynamic_cast<T*>(node);
}

// A new autoreleased loader of class L, or null when it cannot be allocated.
template <class L>
L* createLoader() {
    return engine::makeAutoreleased<L>();
}

}  // namespace scenefile
