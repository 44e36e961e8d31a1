#pragma once
// One finger on the screen. The GL view owns its touches: it makes one when a finger goes
// down and releases it when the finger ends or is cancelled; the same object travels in every
// event of that finger, so listeners recognise a finger by its pointer. Events and listeners
// keep plain pointers only.
//
// Points are stored in view coordinates (design points, origin top left, y down); the
// location getters convert them to GL coordinates (origin bottom left, y up) through the
// director at every call. Main thread only.

#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"

namespace engine {

class Touch : public Ref {
  public:
    Touch() = default;

    // Stores the id and the new point, moving the old current point into the previous point.
    // The first update also sets the start point, so start, previous and current are equal.
    // The three-argument form clears both forces.
    void setTouchInfo(int id, float x, float y);
    void setTouchInfo(int id, float x, float y, float force, float maxForce);

    int getID() const { return _id; }

    // Current, previous and start point in GL coordinates.
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    // The same movement in GL coordinates.
    Vec2 getDelta() const;

    // Current, previous and start point as stored, in view coordinates.
    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }

    // 0 when the platform reports no force.
    float getCurrentForce() const { return _curForce; }
    float getMaxForce() const { return _maxForce; }

  private:
    int _id = 0;
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
    float _curForce = 0.0f;
    float _maxForce = 0.0f;
};

}  // namespace engine
