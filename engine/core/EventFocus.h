#pragma once
// Focus moving from one widget to another, sent by the widget focus manager. No listener kind
// receives it in this system.

#include "engine/core/Event.h"

namespace engine {

namespace ui {
class Widget;
}

class EventFocus : public Event {
  public:
    // Note the order: the widget losing focus comes first. Either may be null.
    EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
        : Event(Type::FOCUS), _widgetGetFocus(widgetGetFocus), _widgetLoseFocus(widgetLoseFocus) {}

    ui::Widget* getWidgetGetFocus() const { return _widgetGetFocus; }
    ui::Widget* getWidgetLoseFocus() const { return _widgetLoseFocus; }

  private:
    ui::Widget* _widgetGetFocus;   // not owned
    ui::Widget* _widgetLoseFocus;  // not owned
};

}  // namespace engine
