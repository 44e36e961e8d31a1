/*
 * Made the same way as the shown-cards area: nothrow allocation, init, autorelease, and null when
 * either step fails.
 */
#include "game/Table/KRAVO_OutCardArea.h"

#include <new>

KRAVO_OutCardArea* KRAVO_OutCardArea::create() {
    auto* area = new (std::nothrow) KRAVO_OutCardArea();
    if (area && area->init()) {
        area->autorelease();
        return area;
    }
    delete area;
    return nullptr;
}
