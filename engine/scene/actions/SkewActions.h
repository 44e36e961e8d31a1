#pragma once
// Skewing a node to given angles, in degrees.
//
// SkewTo takes the shorter way round. Its start angle is first brought into one turn (X
// modulo 180, Y modulo 360, keeping the sign), and a difference of more than half a turn is
// taken the other way; a node whose X skew was 200 therefore jumps to the equivalent 20 on
// the first update.

#include "engine/scene/actions/ActionInterval.h"

namespace engine {

class SkewTo : public ActionInterval {
  public:
    static SkewTo* create(float duration, float skewX, float skewY);

    SkewTo* clone() const override;
    // None: null.
    SkewTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    SkewTo() = default;
    void initWithSkew(float duration, float skewX, float skewY);

    float _startSkewX = 0.0f;
    float _startSkewY = 0.0f;
    float _endSkewX = 0.0f;
    float _endSkewY = 0.0f;
    float _deltaX = 0.0f;
    float _deltaY = 0.0f;
};

}  // namespace engine
