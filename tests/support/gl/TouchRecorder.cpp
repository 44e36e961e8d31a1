/*
 * Registers a one-by-one touch listener on the director's event dispatcher for the recorder's
 * lifetime and appends a Record for each phase it is given. The constructor retains the listener.
 * The destructor removes it from the dispatcher before releasing it, so callbacks capturing `this`
 * cannot run after the recorder is gone.
 */
#include "tests/support/gl/TouchRecorder.h"

#include <algorithm>

#include "engine/app/Director.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/scene/EventDispatcher.h"

namespace test_support {

TouchRecorder::TouchRecorder() {
    _listener = engine::EventListenerTouchOneByOne::create();
    _listener->retain();
    _listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        record("began", touch);
        // Returning true claims the touch, so its later moved, ended and cancelled phases come to
        // this listener.
        return true;
    };
    _listener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) {
        record("moved", touch);
    };
    _listener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
        record("ended", touch);
    };
    _listener->onTouchCancelled = [this](engine::Touch* touch, engine::Event*) {
        record("cancelled", touch);
    };
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // Switched on here, since the recorder exists to see what the dispatcher delivers.
    dispatcher->setEnabled(true);
    dispatcher->addEventListenerWithFixedPriority(_listener, 1);
}

TouchRecorder::~TouchRecorder() {
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
    _listener->release();
}

void TouchRecorder::record(const char* phase, const void* touch) {
    const auto* t = static_cast<const engine::Touch*>(touch);
    const auto point = t->getLocationInView();
    const auto start = t->getStartLocationInView();
    // The touch pointer is kept only for the identity comparison in oneTouch.
    _events.push_back({phase, t->getID(), touch, point.x, point.y, start.x, start.y});
}

size_t TouchRecorder::count(const std::string& phase) const {
    return static_cast<size_t>(std::count_if(_events.begin(), _events.end(),
                                             [&](const Record& r) { return r.phase == phase; }));
}

// With no events, all_of is true and the lambda never runs, so front() is never called on an empty
// vector.
bool TouchRecorder::oneTouch() const {
    return std::all_of(_events.begin(), _events.end(), [this](const Record& r) {
        return r.touch == _events.front().touch && r.id == _events.front().id;
    });
}

}  // namespace test_support
