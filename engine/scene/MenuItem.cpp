/*
 * Holds a menu item's selected and enabled flags and its callback. The menu sets the flags from
 * its touches and calls activate when a touch ends on the item.
 */
#include "engine/scene/MenuItem.h"

#include "engine/core/StringUtils.h"

#include <new>

namespace engine {

MenuItem* MenuItem::create() { return create(ccMenuCallback()); }

MenuItem* MenuItem::create(const ccMenuCallback& callback) {
    MenuItem* item = new (std::nothrow) MenuItem();
    if (item && item->initWithCallback(callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItem::initWithCallback(const ccMenuCallback& callback) {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _callback = callback;
    _enabled = true;
    _selected = false;
    return true;
}

std::string MenuItem::getDescription() const {
    return StringUtils::format("<MenuItem | tag = %d>", _tag);
}

void MenuItem::activate() {
    // A disabled item, or one without a callback, ignores activation.
    if (_enabled && _callback) _callback(this);
}

void MenuItem::selected() { _selected = true; }

void MenuItem::unselected() { _selected = false; }

}  // namespace engine
