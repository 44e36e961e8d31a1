#pragma once
// Changing a node's opacity (FadeTo, FadeIn, FadeOut) and colour (TintTo).
//
// Values are interpolated from what the node has when the action starts and truncated
// toward zero. Eases that overshoot (back, elastic) can carry the progress outside [0, 1];
// the values are then held to 0 to 255 rather than wrapping round, which would flash a
// fading node fully opaque or fully transparent.
//
// A reversed FadeIn or FadeOut returns to the opacity its source found when the source
// started, not to 0 or 255; it keeps its source alive for that (retained link).

#include "engine/core/Color.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/actions/ActionInterval.h"

#include <cstdint>

namespace engine {

class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float duration, uint8_t opacity);

    FadeTo* clone() const override;
    // None: null.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    // The opacity found on the target at the start.
    uint8_t getStartOpacity() const { return _fromOpacity; }

  protected:
    FadeTo() = default;
    void initWithOpacity(float duration, uint8_t opacity);

    uint8_t _toOpacity = 0;
    uint8_t _fromOpacity = 0;
};

// Fades in to 255, or, when made by FadeOut::reverse, back to where that fade-out started.
class FadeIn : public FadeTo {
  public:
    static FadeIn* create(float duration);

    // A fresh fade-in of the same duration (without the reverse link).
    FadeIn* clone() const override;
    // A fade-out of the same duration back to the opacity this fade-in starts from.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

    // The fade whose start opacity becomes this fade's goal; retained.
    void setReverseAction(FadeTo* action);

  private:
    FadeIn() = default;

    RefPtr<FadeTo> _reverseAction;
};

// Fades out to 0, or, when made by FadeIn::reverse, back to where that fade-in started.
class FadeOut : public FadeTo {
  public:
    static FadeOut* create(float duration);

    // A fresh fade-out of the same duration (without the reverse link).
    FadeOut* clone() const override;
    // A fade-in of the same duration back to the opacity this fade-out starts from.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

    // The fade whose start opacity becomes this fade's goal; retained.
    void setReverseAction(FadeTo* action);

  private:
    FadeOut() = default;

    RefPtr<FadeTo> _reverseAction;
};

class TintTo : public ActionInterval {
  public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);

    TintTo* clone() const override;
    // None: null.
    TintTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    TintTo() = default;

    Color3B _to;
    Color3B _from;
};

}  // namespace engine
