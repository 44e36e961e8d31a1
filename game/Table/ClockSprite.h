#pragma once
// ClockSprite: the turn clock by a seat: the face "clock1.png", a two-digit countdown under
// it and two status marks over it, off-line ("off_line.png") and on the phone
// ("on_phone.png"). All three pictures sit at the layer's origin.
//
// start(seconds) shows the count at once; every second the tick shows the seconds left
// before counting one down, so a start with 20 shows "20" twice and stops on "01" twenty
// seconds later. With 8 seconds left the clock sets its near-end flag; the face stays
// "clock1.png" throughout. Hiding the clock does not stop it.
//
// Main thread only; the tick runs from the scheduler.

#include "engine/scene/Layer.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class ClockSprite : public engine::Layer {
  public:
    // Seconds left at which the near-end flag is set.
    static constexpr int kNearEndSeconds = 8;

    // Autoreleased; null when the clock cannot be made.
    static ClockSprite* create();

    // The face, the off-line mark and the telephone mark (both hidden), the label "29". True.
    bool init() override;

    // Shows the off-line mark when offlineMark, else the telephone mark when phoneMark, and
    // counts down from seconds.
    void start(int seconds, bool offlineMark, bool phoneMark);
    // Stops the count; the label keeps its last text.
    void stop();
    // The turn clock's two moves: shown and counting down from seconds afresh, without a
    // mark; or stopped and hidden.
    void restart(int seconds);
    void stopAndHide();

    int getSecondsLeft() const { return m_nSecondsLeft; }
    bool isNearEnd() const { return m_bNearEnd; }
    // Whether the tick is scheduled.
    bool isCounting();
    engine::Label* getLabel() const { return m_pLabel; }
    engine::Sprite* getFace() const { return m_pFace; }
    engine::Sprite* getOfflineMark() const { return m_pOfflineMark; }
    engine::Sprite* getPhoneMark() const { return m_pPhoneMark; }

  protected:
    ClockSprite() = default;

  private:
    void tick(float dt);
    void showSeconds(int seconds);

    // Children (the node tree holds them).
    engine::Label* m_pLabel = nullptr;
    int m_nSecondsLeft = 0;
    engine::Sprite* m_pFace = nullptr;
    engine::Sprite* m_pOfflineMark = nullptr;
    engine::Sprite* m_pPhoneMark = nullptr;
    bool m_bNearEnd = false;
};
