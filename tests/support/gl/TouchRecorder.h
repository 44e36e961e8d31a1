#pragma once
// Records every touch the director's event dispatcher delivers to a one-by-one listener of
// fixed priority (which claims each touch), so a test can check what reached the engine from
// the platform. Needs the director (EngineContext); enables its dispatcher.
//
// Main thread only.

#include <string>
#include <vector>

namespace engine {
class EventListenerTouchOneByOne;
}

namespace test_support {

class TouchRecorder {
  public:
    struct Record {
        std::string phase;  // "began", "moved", "ended" or "cancelled"
        int id;             // the touch's slot
        const void* touch;  // the engine touch object
        float x, y;         // in the view, design points, y down
        float startX, startY;
    };

    TouchRecorder();
    ~TouchRecorder();
    TouchRecorder(const TouchRecorder&) = delete;
    TouchRecorder& operator=(const TouchRecorder&) = delete;

    const std::vector<Record>& events() const { return _events; }
    size_t count(const std::string& phase) const;
    // Whether every event came from the same touch object and slot.
    bool oneTouch() const;

  private:
    void record(const char* phase, const void* touch);

    engine::EventListenerTouchOneByOne* _listener = nullptr;  // retained
    std::vector<Record> _events;
};

}  // namespace test_support
