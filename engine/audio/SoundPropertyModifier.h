#pragma once
// Moves one float property of a sound object from a start to an end value along a
// FloatInterpolator curve, driven by a caller that hands in the progress 0..1 (once a frame,
// say). At progress 1 the property takes the end value and, when asked to, the target is
// stopped (a music channel is paused instead, so it can go on later).
//
// The subclasses name the property: SoundSourceFader (gain), SoundSourcePanner (pan),
// SoundSourcePitchBender (pitch), SoundEngineFader (the engine's master gain) and
// LongAudioSourceFader (a music channel's volume). The target is not owned and must outlive
// the modifier.
//
// Threads: main thread.

#include "engine/audio/FloatInterpolator.h"

namespace engine {

class LongAudioSource;
class SoundEngine;
class SoundSource;

class SoundPropertyModifier {
  public:
    SoundPropertyModifier(int interpolationType, float startVal, float endVal)
        : _interpolator(interpolationType, startVal, endVal),
          _startValue(startVal),
          _endValue(endVal) {}
    virtual ~SoundPropertyModifier() = default;

    void modify(float t);

    float startValue() const { return _startValue; }
    void setStartValue(float value);
    float endValue() const { return _endValue; }
    void setEndValue(float value);
    int interpolationType() const { return _interpolator.interpolationType(); }
    void setInterpolationType(int type) { _interpolator.setInterpolationType(type); }
    bool stopTargetWhenComplete() const { return _stopTargetWhenComplete; }
    void setStopTargetWhenComplete(bool stop) { _stopTargetWhenComplete = stop; }

  protected:
    virtual void setTargetProperty(float) {}
    virtual float getTargetProperty() const { return 0.0f; }
    virtual void stopTarget() {}

  private:
    FloatInterpolator _interpolator;
    float _startValue;
    float _endValue;
    bool _stopTargetWhenComplete = false;
};

// The part every subclass shares: the object whose property moves.
template <typename Target>
class TargetedSoundPropertyModifier : public SoundPropertyModifier {
  public:
    TargetedSoundPropertyModifier(Target* target, int type, float startVal, float endVal)
        : SoundPropertyModifier(type, startVal, endVal), _target(target) {}

  protected:
    Target* target() const { return _target; }

  private:
    Target* _target;
};

class SoundSourceFader : public TargetedSoundPropertyModifier<SoundSource> {
  public:
    using TargetedSoundPropertyModifier::TargetedSoundPropertyModifier;

  protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() const override;
    void stopTarget() override;
};

class SoundSourcePanner : public TargetedSoundPropertyModifier<SoundSource> {
  public:
    using TargetedSoundPropertyModifier::TargetedSoundPropertyModifier;

  protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() const override;
    void stopTarget() override;
};

class SoundSourcePitchBender : public TargetedSoundPropertyModifier<SoundSource> {
  public:
    using TargetedSoundPropertyModifier::TargetedSoundPropertyModifier;

  protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() const override;
    void stopTarget() override;
};

class SoundEngineFader : public TargetedSoundPropertyModifier<SoundEngine> {
  public:
    using TargetedSoundPropertyModifier::TargetedSoundPropertyModifier;

  protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() const override;
    void stopTarget() override;
};

class LongAudioSourceFader : public TargetedSoundPropertyModifier<LongAudioSource> {
  public:
    using TargetedSoundPropertyModifier::TargetedSoundPropertyModifier;

  protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() const override;
    void stopTarget() override;
};

}  // namespace engine
