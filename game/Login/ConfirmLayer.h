#pragma once
// The yes/no dialog the tables show before leaving a game: a mask over the table, the
// question's picture in the middle of the window and two buttons. Releasing a button tells
// the delegate (yes or no) and then takes the dialog off its parent; a press that is
// cancelled does nothing.
//
// Main thread only.

#include "engine/core/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {
class Button;
}
}  // namespace engine

// The dialog's owner. Not deleted through this interface.
class ConfirmLayerDelegate {
  public:
    virtual void onConfirmYes() = 0;
    virtual void onConfirmNo() = 0;

  protected:
    ~ConfirmLayerDelegate() = default;
};

class ConfirmLayer : public engine::Layer {
  public:
    // A new autoreleased dialog, or null. The owner adds it to its screen.
    static ConfirmLayer* create();

    bool init() override;

    // Not owned; null tells nobody.
    void setDelegate(ConfirmLayerDelegate* delegate) { _delegate = delegate; }

    engine::ui::Button* yesButton() const { return _yesButton.get(); }
    engine::ui::Button* noButton() const { return _noButton.get(); }

    // A button's touch listener: only an ended touch counts.
    void onButtonTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  protected:
    ConfirmLayer() = default;
    ~ConfirmLayer() override = default;

  private:
    ConfirmLayerDelegate* _delegate = nullptr;
    engine::RefPtr<engine::ui::Button> _yesButton;  // retained
    engine::RefPtr<engine::ui::Button> _noButton;   // retained
};
