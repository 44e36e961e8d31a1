/*
 * Drives a per-second countdown on a scheduled tick and shows it as a two-digit label over a clock
 * face, with off-line and phone marks. start sets the marks, shows the count at once and schedules
 * tick; tick shows and then decrements, raising the near-end flag and stopping itself at zero.
 */
#include "game/Table/ClockSprite.h"

#include <new>

#include "engine/core/Scheduler.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/Table/TableArt.h"

namespace {

constexpr const char* kFaceFrame = "clock1.png";
constexpr const char* kPhoneFrame = "on_phone.png";
constexpr const char* kOfflineFrame = "off_line.png";

constexpr float kTickSeconds = 1.0f;
constexpr float kLabelFontSize = 20.0f;
const engine::Size kLabelBox(120.0f, 36.0f);
const engine::Vec2 kLabelPosition(0.0f, -8.0f);

}  // namespace

ClockSprite* ClockSprite::create() {
    auto* clock = new (std::nothrow) ClockSprite();
    if (clock && clock->init()) {
        clock->autorelease();
        return clock;
    }
    delete clock;
    return nullptr;
}

bool ClockSprite::init() {
    if (!Layer::init()) return false;
    m_pPhoneMark = createFrameSprite(kPhoneFrame);
    m_pOfflineMark = createFrameSprite(kOfflineFrame);
    // The marks are added after the face so they draw over it; the phone mark is added last and so
    // is on top.
    m_pFace = createFrameSprite(kFaceFrame);
    addChild(m_pFace);
    addChild(m_pOfflineMark);
    addChild(m_pPhoneMark);
    m_pOfflineMark->setVisible(false);
    m_pPhoneMark->setVisible(false);
    m_pLabel = engine::Label::createWithSystemFont("29", "Arial", kLabelFontSize, kLabelBox,
                                                   engine::TextHAlignment::CENTER,
                                                   engine::TextVAlignment::TOP);
    // A failed label fails the whole init, so create returns null.
    if (m_pLabel == nullptr) return false;
    m_pLabel->setTextColor(engine::Color4B(0, 0, 0, 255));
    m_pLabel->setPosition(kLabelPosition);
    addChild(m_pLabel);
    m_bNearEnd = false;
    return true;
}

void ClockSprite::start(int seconds, bool offlineMark, bool phoneMark) {
    m_pOfflineMark->setVisible(offlineMark);
    // The off-line mark wins: with both flags set, only the off-line mark shows.
    m_pPhoneMark->setVisible(phoneMark && !offlineMark);
    m_nSecondsLeft = seconds;
    showSeconds(seconds);
    m_bNearEnd = false;
    m_pFace->setSpriteFrame(kFaceFrame);
    // Reschedules the tick at one-second intervals.
    schedule(engine::scheduleSelector(&ClockSprite::tick), kTickSeconds);
}

void ClockSprite::stop() { unschedule(engine::scheduleSelector(&ClockSprite::tick)); }

void ClockSprite::restart(int seconds) {
    // Stops any running tick before counting down afresh.
    stop();
    setVisible(true);
    start(seconds, false, false);
}

void ClockSprite::stopAndHide() {
    stop();
    setVisible(false);
}

bool ClockSprite::isCounting() {
    return getScheduler()->isScheduled(engine::scheduleSelector(&ClockSprite::tick), this);
}

void ClockSprite::tick(float) {
    showSeconds(m_nSecondsLeft);
    --m_nSecondsLeft;
    // Equality is tested, so the flag is set only when a count passes from 9 to 8; a start at 8 or
    // below never sets it.
    if (m_nSecondsLeft == kNearEndSeconds) m_bNearEnd = true;
    // A start from 0 or less stops at its first tick instead of counting on below zero.
    if (m_nSecondsLeft <= 0) stop();
}

// Zero-padded to two digits: 5 shows "05".
void ClockSprite::showSeconds(int seconds) { m_pLabel->setString(formatName("%02d", seconds)); }
