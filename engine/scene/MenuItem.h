#pragma once
// A node of a menu that can be selected (a finger is on it), enabled and activated (the finger
// was lifted on it, which calls its callback). The menu drives these states from its touches;
// MenuItemSprite shows them, MenuItemImage makes its images from files or sprite frames.
//
// Main thread only.

#include "engine/scene/Node.h"

#include <functional>
#include <string>

namespace engine {

using ccMenuCallback = std::function<void(Ref*)>;

class MenuItem : public Node {
  public:
    // An enabled item with the callback; autoreleased, null when it cannot be made.
    static MenuItem* create();
    static MenuItem* create(const ccMenuCallback& callback);

    // "<MenuItem | tag = %d>".
    std::string getDescription() const override;

    // Calls the callback with this item when the item is enabled and has one.
    virtual void activate();
    // A finger came onto / left the item.
    virtual void selected();
    virtual void unselected();
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    virtual bool isSelected() const { return _selected; }

    // Replaces the callback.
    void setCallback(const ccMenuCallback& callback) { _callback = callback; }

    bool initWithCallback(const ccMenuCallback& callback);

  protected:
    MenuItem() = default;
    ~MenuItem() override = default;

    bool _selected = false;
    bool _enabled = false;  // true once initialised
    ccMenuCallback _callback;
};

}  // namespace engine
