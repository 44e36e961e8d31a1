#pragma once
// A full-window layer that turns single touches into clicks on its menu items. A touch that
// begins on an enabled, visible item is claimed (and swallowed); while it moves the item under
// the finger is the selected one, and the item under the finger when it lifts is activated.
// Touches that begin outside every item pass on to the listeners below.
//
// Main thread only.

#include "engine/core/Vector.h"
#include "engine/scene/Layer.h"

#include <string>

namespace engine {

class Camera;
class MenuItem;

class Menu : public Layer {
  public:
    enum class State { WAITING = 0, TRACKING_TOUCH = 1 };

    // An empty menu; autoreleased, null when it cannot be made.
    static Menu* create();
    // The items of a null-terminated list, in order (a null first item gives an empty menu).
    static Menu* create(MenuItem* item, ...);
    static Menu* createWithArray(const Vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item);

    bool init() override;
    bool initWithArray(const Vector<MenuItem*>& items);

    // "<Menu | Tag = %d>".
    std::string getDescription() const override;

    using Layer::addChild;
    // Removing the selected item (alone or with all the others) ends its selection, so the
    // touch in progress activates nothing.
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void onExit() override;

    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }

    State getState() const { return _state; }
    MenuItem* getSelectedItem() const { return _selectedItem; }

  protected:
    Menu() = default;
    ~Menu() override = default;

    // The last enabled, visible item (in child order) under the touch as seen through camera.
    virtual MenuItem* getItemForTouch(Touch* touch, const Camera* camera);

    bool _enabled = false;
    State _state = State::WAITING;
    MenuItem* _selectedItem = nullptr;            // one of the children, or null
    const Camera* _selectedWithCamera = nullptr;  // the camera the tracked touch began through
};

}  // namespace engine
