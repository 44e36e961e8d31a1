#pragma once
// A curve from `start` to `end` over progress 0..1: linear, S-curve (smoothstep) or
// exponential. Progress 1 or more always gives `end`; an unknown type gives 0.

namespace engine {

class FloatInterpolator {
  public:
    enum Type { kLinear = 0, kSCurve = 1, kExponential = 2 };

    FloatInterpolator(int interpolationType, float startVal, float endVal)
        : _start(startVal), _end(endVal), _interpolationType(interpolationType) {}

    float interpolate(float t) const;

    float start() const { return _start; }
    void setStart(float start) { _start = start; }
    float end() const { return _end; }
    void setEnd(float end) { _end = end; }
    int interpolationType() const { return _interpolationType; }
    void setInterpolationType(int type) { _interpolationType = type; }

  private:
    float _start;
    float _end;
    int _interpolationType;
};

}  // namespace engine
