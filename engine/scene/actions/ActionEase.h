#pragma once
// Ease actions: they wrap an interval action, run their own clock over the same duration and
// pass the inner action a bent progress value from the tween functions. The family shares
// this file: the base, the rate eases (in, out, in-out), the elastic, bounce and back eases.
//
// The inner action is driven through update alone. At t = 1 every ease passes exactly 1, so
// the inner action always ends where it would have without the ease; in between, back and
// elastic curves leave [0, 1] and the inner action overshoots. clone and reverse wrap the
// inner action's clone or reverse; a reverse is null when the inner action has none.

#include "engine/core/RefPtr.h"
#include "engine/scene/actions/ActionInterval.h"

namespace engine {

class ActionEase : public ActionInterval {
  public:
    ActionEase* clone() const override { return nullptr; }
    ActionEase* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void stop() override;
    // Passes t unchanged; the concrete eases pass their curve's value.
    void update(float t) override;

    virtual ActionInterval* getInnerAction() { return _inner.get(); }

    // Takes the inner action's duration (0 becomes FLT_EPSILON) and retains it. False (and
    // logged) for a null action.
    bool initWithAction(ActionInterval* action);

  protected:
    ActionEase() = default;

    RefPtr<ActionInterval> _inner;
};

// Eases shaped by an exponent.
class EaseRateAction : public ActionEase {
  public:
    float getRate() const { return _rate; }
    void setRate(float rate) { _rate = rate; }

  protected:
    EaseRateAction() = default;

    float _rate = 0.0f;
};

// Eases that oscillate with a period.
class EaseElastic : public ActionEase {
  public:
    float getPeriod() const { return _period; }
    void setPeriod(float period) { _period = period; }

  protected:
    EaseElastic() = default;

    float _period = 0.0f;
};

class EaseBounce : public ActionEase {
  protected:
    EaseBounce() = default;
};

// powf(t, rate). Reverse: an EaseIn of the reversed inner action with rate 1 / rate.
class EaseIn : public EaseRateAction {
  public:
    static EaseIn* create(ActionInterval* action, float rate);

    EaseIn* clone() const override;
    ActionEase* reverse() const override;
    void update(float t) override;

  private:
    EaseIn() = default;
};

// powf(t, 1 / rate). Reverse: an EaseOut with rate 1 / rate.
class EaseOut : public EaseRateAction {
  public:
    static EaseOut* create(ActionInterval* action, float rate);

    EaseOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float t) override;

  private:
    EaseOut() = default;
};

// easeIn up to the middle, easeOut after it. Reverse: the same rate.
class EaseInOut : public EaseRateAction {
  public:
    static EaseInOut* create(ActionInterval* action, float rate);

    EaseInOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float t) override;

  private:
    EaseInOut() = default;
};

// A spring that winds up before it leaves. Reverse: an EaseElasticOut.
class EaseElasticIn : public EaseElastic {
  public:
    static EaseElasticIn* create(ActionInterval* action, float period);

    EaseElasticIn* clone() const override;
    ActionEase* reverse() const override;
    void update(float t) override;

  private:
    EaseElasticIn() = default;
};

// A spring that overshoots and settles on the end. Reverse: an EaseElasticIn.
class EaseElasticOut : public EaseElastic {
  public:
    static EaseElasticOut* create(ActionInterval* action, float period);

    EaseElasticOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float t) override;

  private:
    EaseElasticOut() = default;
};

// Both springs, joined at the middle. Reverse: the same ease.
class EaseElasticInOut : public EaseElastic {
  public:
    static EaseElasticInOut* create(ActionInterval* action, float period);

    EaseElasticInOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float t) override;

  private:
    EaseElasticInOut() = default;
};

// Bounces growing towards the start. Reverse: an EaseBounceOut.
class EaseBounceIn : public EaseBounce {
  public:
    static EaseBounceIn* create(ActionInterval* action);

    EaseBounceIn* clone() const override;
    ActionEase* reverse() const override;
    void update(float t) override;

  private:
    EaseBounceIn() = default;
};

// Bounces dying down on the end. Reverse: an EaseBounceIn.
class EaseBounceOut : public EaseBounce {
  public:
    static EaseBounceOut* create(ActionInterval* action);

    EaseBounceOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float t) override;

  private:
    EaseBounceOut() = default;
};

// Both bounces, joined at the middle. Reverse: the same ease.
class EaseBounceInOut : public EaseBounce {
  public:
    static EaseBounceInOut* create(ActionInterval* action);

    EaseBounceInOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float t) override;

  private:
    EaseBounceInOut() = default;
};

// Backs up before it leaves. Reverse: an EaseBackOut.
class EaseBackIn : public ActionEase {
  public:
    static EaseBackIn* create(ActionInterval* action);

    EaseBackIn* clone() const override;
    ActionEase* reverse() const override;
    void update(float t) override;

  private:
    EaseBackIn() = default;
};

// Overshoots the end and comes back. Reverse: an EaseBackIn.
class EaseBackOut : public ActionEase {
  public:
    static EaseBackOut* create(ActionInterval* action);

    EaseBackOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float t) override;

  private:
    EaseBackOut() = default;
};

// Both, joined at the middle. Reverse: the same ease.
class EaseBackInOut : public ActionEase {
  public:
    static EaseBackInOut* create(ActionInterval* action);

    EaseBackInOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float t) override;

  private:
    EaseBackInOut() = default;
};

}  // namespace engine
