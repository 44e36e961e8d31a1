/*
 * Allocates without throwing, then initialises and autoreleases the layer; a failed init deletes
 * it and returns null.
 */
#include "game/Table/KRAVO_MingCardArea.h"

#include <new>

KRAVO_MingCardArea* KRAVO_MingCardArea::create() {
    auto* area = new (std::nothrow) KRAVO_MingCardArea();
    if (area && area->init()) {
        area->autorelease();
        return area;
    }
    delete area;
    return nullptr;
}
