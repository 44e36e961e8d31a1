#pragma once
// Scaling a node on three axes to given factors. The one-factor form scales z too; the
// two-factor form takes z to 1.

#include "engine/scene/actions/ActionInterval.h"

namespace engine {

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    static ScaleTo* create(float duration, float scaleX, float scaleY, float scaleZ);

    ScaleTo* clone() const override;
    // None: null.
    ScaleTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    ScaleTo() = default;
    void initWithScale(float duration, float scaleX, float scaleY, float scaleZ);

    float _startScaleX = 1.0f;
    float _startScaleY = 1.0f;
    float _startScaleZ = 1.0f;
    float _endScaleX = 1.0f;
    float _endScaleY = 1.0f;
    float _endScaleZ = 1.0f;
    float _deltaX = 0.0f;
    float _deltaY = 0.0f;
    float _deltaZ = 0.0f;
};

}  // namespace engine
