/*
 * Implements a button built on Control. Per-state tables hold a title string, a title colour, a
 * title label node and a Scale9Sprite background; a state without an entry falls back to NORMAL's.
 * Each setter that touches the current state calls needsLayout. needsLayout picks that state's
 * label and background, sizes the background from the title plus margins or from a preferred size,
 * sets the content size to the union of both boxes, and centres them. The touch handlers drive the
 * highlight, which also runs a short zoom, and turn the touch's path into control events through
 * sendActionsForControlEvents.
 */
#include "engine/ui/extension/ControlButton.h"

#include <new>

#include "engine/renderer/text/LabelProtocol.h"
#include "engine/scene/Label.h"
#include "engine/scene/actions/ScaleActions.h"
#include "engine/ui/Scale9Sprite.h"

namespace engine {
namespace extension {
namespace {

// Length of the ScaleTo run on every highlight change.
constexpr float kZoomDuration = 0.05f;

// The const-reference font getters return this when the state's label is not a Label, so the
// reference outlives the call.
const std::string& emptyString() {
    static const std::string empty;
    return empty;
}

// Tables key on the enum's integer value: NORMAL 1, HIGHLIGHTED 2, DISABLED 4, SELECTED 8.
int key(Control::State state) { return static_cast<int>(state); }

}  // namespace

// ---- Creation -------------------------------------------------------------------------------

namespace {

template <typename Init>
ControlButton* make(ControlButton* button, Init init) {
    // On success the button is autoreleased and returned. On failure the single reference is
    // released and null is returned, so callers only ever see fully initialised buttons.
    if (button && init(button)) {
        button->autorelease();
        return button;
    }
    // The destructor is not public here; the first reference is the only one.
    if (button) button->release();
    return nullptr;
}

}  // namespace

ControlButton* ControlButton::create() {
    return make(new (std::nothrow) ControlButton(), [](ControlButton* b) { return b->init(); });
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName,
                                     float fontSize) {
    return make(new (std::nothrow) ControlButton(), [&](ControlButton* b) {
        return b->initWithTitleAndFontNameAndFontSize(title, fontName, fontSize);
    });
}

ControlButton* ControlButton::create(Node* label, ui::Scale9Sprite* backgroundSprite,
                                     bool adjustBackgroundSize) {
    return make(new (std::nothrow) ControlButton(), [&](ControlButton* b) {
        return b->initWithLabelAndBackgroundSprite(label, backgroundSprite, adjustBackgroundSize);
    });
}

ControlButton* ControlButton::create(ui::Scale9Sprite* sprite) {
    return make(new (std::nothrow) ControlButton(),
                [&](ControlButton* b) { return b->initWithBackgroundSprite(sprite); });
}

ControlButton::~ControlButton() = default;

bool ControlButton::init() {
    // Defaults to an empty 12-point system-font title and a background that adjusts to the title.
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont("", "Helvetica", 12),
                                            ui::Scale9Sprite::create(), true);
}

bool ControlButton::initWithTitleAndFontNameAndFontSize(const std::string& title,
                                                        const std::string& fontName,
                                                        float fontSize) {
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont(title, fontName, fontSize),
                                            ui::Scale9Sprite::create(), true);
}

bool ControlButton::initWithBackgroundSprite(ui::Scale9Sprite* sprite) {
    // The given sprite keeps its own size (adjust false), unlike the title-only constructor, which
    // sizes the background from the title.
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont("", "Arial", 30), sprite,
                                            false);
}

bool ControlButton::initWithLabelAndBackgroundSprite(Node* label,
                                                     ui::Scale9Sprite* backgroundSprite,
                                                     bool adjustBackgroundSize) {
    // Control::init runs first and calls the state setters. ControlButton's needsLayout ignores
    // them because _parentInited is still false.
    if (!Control::init()) return false;
    if (label == nullptr || backgroundSprite == nullptr) return false;
    _isPushed = false;
    _parentInited = true;
    // setPreferredSize(ZERO) forces adjust to true, so the argument has to be stored on the next
    // line, after this call, to take effect.
    setPreferredSize(Size::ZERO);
    _doesAdjustBackgroundImage = adjustBackgroundSize;
    needsLayout();
    _zoomOnTouchDown = true;
    _scaleRatio = 1.1f;

    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setTitleLabel(label);
    setBackgroundSprite(backgroundSprite);
    // The per-state tables are not filled until further down in this method, so setColor and
    // setOpacity reach only the control itself here.
    setColor(Color3B::WHITE);
    setOpacity(255);
    setOpacityModifyRGB(true);

    auto* protocol = dynamic_cast<LabelProtocol*>(label);
    // The title string is read only from labels that implement LabelProtocol. Otherwise it is
    // empty, and setTitleForState then stores no entry.
    setTitleForState(protocol != nullptr ? protocol->getString() : std::string(), State::NORMAL);
    // Records the label's own colour as NORMAL's title colour, so later relayouts reapply it.
    setTitleColorForState(label->getColor(), State::NORMAL);
    // This step makes the label a child and hides it until needsLayout shows the current state's
    // label.
    setTitleLabelForState(label, State::NORMAL);
    setBackgroundSpriteForState(backgroundSprite, State::NORMAL);
    setLabelAnchorPoint(Vec2(0.5f, 0.5f));
    needsLayout();
    return true;
}

// ---- Per-state tables -------------------------------------------------------------------

std::string ControlButton::getTitleForState(State state) const {
    // Example: HIGHLIGHTED with no entry returns NORMAL's title, or an empty string when NORMAL
    // has none either.
    auto found = _titleDispatchTable.find(key(state));
    if (found != _titleDispatchTable.end()) return found->second;
    found = _titleDispatchTable.find(key(State::NORMAL));
    return found != _titleDispatchTable.end() ? found->second : std::string();
}

void ControlButton::setTitleForState(const std::string& title, State state) {
    _titleDispatchTable.erase(key(state));
    // An empty title only erases the entry, so the state falls back to NORMAL's title.
    if (!title.empty()) _titleDispatchTable[key(state)] = title;
    // A relayout happens only when the edited state is the one showing.
    if (getState() == state) needsLayout();
}

Color3B ControlButton::getTitleColorForState(State state) const {
    auto found = _titleColorDispatchTable.find(key(state));
    if (found != _titleColorDispatchTable.end()) return found->second;
    found = _titleColorDispatchTable.find(key(State::NORMAL));
    // White when neither the state nor NORMAL has a colour.
    return found != _titleColorDispatchTable.end() ? found->second : Color3B::WHITE;
}

void ControlButton::setTitleColorForState(const Color3B& color, State state) {
    _titleColorDispatchTable[key(state)] = color;
    if (getState() == state) needsLayout();
}

Node* ControlButton::getTitleLabelForState(State state) {
    Node* label = _titleLabelDispatchTable.at(key(state));
    // When this state's entry is null, NORMAL's label is used instead.
    return label != nullptr ? label : _titleLabelDispatchTable.at(key(State::NORMAL));
}

void ControlButton::setTitleLabelForState(Node* label, State state) {
    Node* previous = _titleLabelDispatchTable.at(key(state));
    // Removing the stored label first could free it before it is stored again.
    if (previous == label) return;
    if (previous != nullptr) {
        // The old label leaves the child list before its table entry is dropped.
        removeChild(previous, true);
        _titleLabelDispatchTable.erase(key(state));
    }
    if (label != nullptr) {
        _titleLabelDispatchTable.insert(key(state), label);
        // Every state's label is a hidden child; needsLayout makes only the current one visible.
        label->setVisible(false);
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Z order 1, while backgrounds are added with addChild's default, so the title is drawn
        // above them.
        addChild(label, 1);
    }
    if (getState() == state) needsLayout();
}

void ControlButton::setTitleTTFForState(const std::string& fontName, State state) {
    // Builds a fresh 12-point system-font label holding the state's title, which may fall back to
    // NORMAL's, and replaces that state's label with it.
    setTitleLabelForState(Label::createWithSystemFont(getTitleForState(state), fontName, 12),
                          state);
}

const std::string& ControlButton::getTitleTTFForState(State state) {
    auto* label = dynamic_cast<Label*>(getTitleLabelForState(state));
    return label != nullptr ? label->getSystemFontName() : emptyString();
}

void ControlButton::setTitleTTFSizeForState(float size, State state) {
    // Resizes the label getTitleLabelForState returns. For a state without its own label that is
    // NORMAL's label, which is then the one that changes.
    if (auto* label = dynamic_cast<Label*>(getTitleLabelForState(state))) {
        label->setSystemFontSize(size);
    }
}

float ControlButton::getTitleTTFSizeForState(State state) {
    auto* label = dynamic_cast<Label*>(getTitleLabelForState(state));
    return label != nullptr ? label->getSystemFontSize() : 0.0f;
}

void ControlButton::setTitleBMFontForState(const std::string& fntFile, State state) {
    // The bitmap-font label is left-aligned with width 0 and zero image offset.
    setTitleLabelForState(Label::createWithBMFont(fntFile, getTitleForState(state),
                                                  TextHAlignment::LEFT, 0, Vec2::ZERO),
                          state);
}

const std::string& ControlButton::getTitleBMFontForState(State state) {
    auto* label = dynamic_cast<Label*>(getTitleLabelForState(state));
    return label != nullptr ? label->getBMFontFilePath() : emptyString();
}

ui::Scale9Sprite* ControlButton::getBackgroundSpriteForState(State state) {
    ui::Scale9Sprite* sprite = _backgroundSpriteDispatchTable.at(key(state));
    // Same fallback to NORMAL as for labels.
    return sprite != nullptr ? sprite : _backgroundSpriteDispatchTable.at(key(State::NORMAL));
}

void ControlButton::setBackgroundSpriteForState(ui::Scale9Sprite* sprite, State state) {
    ui::Scale9Sprite* previous = _backgroundSpriteDispatchTable.at(key(state));
    // Removing the stored sprite first could free it before it is stored again.
    if (previous == sprite) return;
    if (previous != nullptr) {
        removeChild(previous, true);
        _backgroundSpriteDispatchTable.erase(key(state));
    }
    if (sprite != nullptr) {
        _backgroundSpriteDispatchTable.insert(key(state), sprite);
        sprite->setVisible(false);
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        addChild(sprite);
        // With a zero preferred size the sprite keeps its given size, and needsLayout later sizes
        // it from the title.
        if (!_preferredSize.equals(Size::ZERO)) {
            // A size one point off first, so the sprite always sees a change and rebuilds.
            sprite->setPreferredSize(Size(_preferredSize.width + 1, _preferredSize.height + 1));
            sprite->setPreferredSize(_preferredSize);
        }
    }
    if (getState() == state) needsLayout();
}

void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* frame, State state) {
    // Wraps the frame in a new Scale9Sprite and stores it like any other background.
    setBackgroundSpriteForState(ui::Scale9Sprite::createWithSpriteFrame(frame), state);
}

// ---- Other settings ---------------------------------------------------------------------

void ControlButton::setMargins(int marginH, int marginV) {
    // Margins matter only while the background adjusts: a title of 80x20 with margins 10 and 5
    // gives a 100x30 background.
    _marginV = marginV;
    _marginH = marginH;
    needsLayout();
}

// Only records which node needsLayout treats as current; adding and removing children is done by
// setTitleLabelForState.
void ControlButton::setTitleLabel(Node* label) { _titleLabel = label; }

void ControlButton::setBackgroundSprite(ui::Scale9Sprite* sprite) { _backgroundSprite = sprite; }

void ControlButton::setPreferredSize(const Size& size) {
    if (size.equals(Size::ZERO)) {
        // Zero means the background follows the title; a nonzero size turns adjusting off and is
        // pushed at once to every stored background.
        _doesAdjustBackgroundImage = true;
    } else {
        _doesAdjustBackgroundImage = false;
        for (auto& entry : _backgroundSpriteDispatchTable) entry.second->setPreferredSize(size);
    }
    _preferredSize = size;
    needsLayout();
}

void ControlButton::setLabelAnchorPoint(const Vec2& point) {
    _labelAnchorPoint = point;
    // Applied to the current label only. needsLayout reapplies it on every call because the
    // current label changes with the state.
    if (_titleLabel != nullptr) _titleLabel->setAnchorPoint(point);
}

void ControlButton::setOpacity(uint8_t opacity) {
    Control::setOpacity(opacity);
    // Every state's nodes are updated, not just the visible ones, so switching states keeps the
    // same look.
    for (auto& entry : _backgroundSpriteDispatchTable) entry.second->setOpacity(opacity);
    for (auto& entry : _titleLabelDispatchTable) entry.second->setOpacity(opacity);
}

void ControlButton::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Displayed opacity is passed explicitly to every table node, including the hidden ones.
    Control::updateDisplayedOpacity(parentOpacity);
    for (auto& entry : _backgroundSpriteDispatchTable) {
        entry.second->updateDisplayedOpacity(parentOpacity);
    }
    for (auto& entry : _titleLabelDispatchTable) {
        entry.second->updateDisplayedOpacity(parentOpacity);
    }
}

void ControlButton::setColor(const Color3B& color) {
    Control::setColor(color);
    for (auto& entry : _backgroundSpriteDispatchTable) entry.second->setColor(color);
    for (auto& entry : _titleLabelDispatchTable) entry.second->setColor(color);
}

void ControlButton::updateDisplayedColor(const Color3B& parentColor) {
    // Same as opacity: all stored backgrounds and labels get the parent colour.
    Control::updateDisplayedColor(parentColor);
    for (auto& entry : _backgroundSpriteDispatchTable) {
        entry.second->updateDisplayedColor(parentColor);
    }
    for (auto& entry : _titleLabelDispatchTable) entry.second->updateDisplayedColor(parentColor);
}

void ControlButton::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    needsLayout();
}

void ControlButton::setSelected(bool selected) {
    Control::setSelected(selected);
    needsLayout();
}

void ControlButton::setHighlighted(bool highlighted) {
    // The state is set before Control::setHighlighted, so the needsLayout it triggers already
    // picks the highlighted tables. Clearing the highlight sets NORMAL.
    _state = highlighted ? State::HIGHLIGHTED : State::NORMAL;
    Control::setHighlighted(highlighted);
    // Stops a zoom still running from the last change, so two scale actions never run at once.
    if (Action* running = getActionByTag(kZoomActionTag)) stopAction(running);
    needsLayout();
    if (_zoomOnTouchDown) {
        // Example: highlighted, enabled and not selected scales to _scaleRatio, which is 1.1 after
        // init; every other combination scales back to 1.
        const float scale = isHighlighted() && isEnabled() && !isSelected() ? _scaleRatio : 1.0f;
        Action* zoom = ScaleTo::create(kZoomDuration, scale);
        zoom->setTag(kZoomActionTag);
        runAction(zoom);
    }
}

// ---- Layout -----------------------------------------------------------------------------

void ControlButton::needsLayout() {
    // A no-op until initWithLabelAndBackgroundSprite has set _parentInited.
    if (!_parentInited) return;
    // Hides the nodes of the previous state before switching, so at the end only the new state's
    // pair is shown.
    if (_titleLabel != nullptr) _titleLabel->setVisible(false);
    if (_backgroundSprite != nullptr) _backgroundSprite->setVisible(false);
    setLabelAnchorPoint(_labelAnchorPoint);

    const State state = getState();
    _currentTitle = getTitleForState(state);
    _currentTitleColor = getTitleColorForState(state);
    setTitleLabel(getTitleLabelForState(state));

    // The centre comes from the old content size; it is recomputed once the content size is known.
    const Vec2 centre(getContentSize().width / 2, getContentSize().height / 2);
    if (_titleLabel != nullptr) {
        auto* protocol = dynamic_cast<LabelProtocol*>(_titleLabel.get());
        // An empty current title leaves the label's existing text as it is.
        if (protocol != nullptr && !_currentTitle.empty()) protocol->setString(_currentTitle);
        _titleLabel->setColor(_currentTitleColor);
        _titleLabel->setPosition(centre);
    }
    setBackgroundSprite(getBackgroundSpriteForState(state));
    if (_backgroundSprite != nullptr) _backgroundSprite->setPosition(centre);

    Size titleSize;
    if (_titleLabel != nullptr) titleSize = _titleLabel->getBoundingBox().size;
    if (_backgroundSprite != nullptr) {
        // Adjusting: title size plus twice each margin. Otherwise the preferred size is used, with
        // any non-positive side replaced by the title's.
        if (_doesAdjustBackgroundImage) {
            _backgroundSprite->setContentSize(
                Size(titleSize.width + 2.0f * _marginH, titleSize.height + 2.0f * _marginV));
        } else {
            Size preferred = _backgroundSprite->getPreferredSize();
            if (preferred.width <= 0) preferred.width = titleSize.width;
            if (preferred.height <= 0) preferred.height = titleSize.height;
            _backgroundSprite->setContentSize(preferred);
        }
    }

    const Rect titleBox = _titleLabel != nullptr ? _titleLabel->getBoundingBox() : Rect::ZERO;
    const Rect backgroundBox =
        _backgroundSprite != nullptr ? _backgroundSprite->getBoundingBox() : Rect::ZERO;
    // Only the size of the union is kept. A centred 80x20 title over a centred 100x30 background
    // gives a 100x30 content size.
    setContentSize(unionOfRects(titleBox, backgroundBox).size);

    // Both nodes are re-centred in the new content size and made visible.
    const Vec2 newCentre(getContentSize().width / 2, getContentSize().height / 2);
    if (_titleLabel != nullptr) {
        _titleLabel->setPosition(newCentre);
        _titleLabel->setVisible(true);
    }
    if (_backgroundSprite != nullptr) {
        _backgroundSprite->setPosition(newCentre);
        _backgroundSprite->setVisible(true);
    }
}

// ---- Touches ----------------------------------------------------------------------------

bool ControlButton::onTouchBegan(Touch* touch, Event*) {
    // The touch is refused when it lands outside, or when the button or any ancestor is hidden, or
    // when the button is disabled; a refused touch gets no further callbacks from this listener.
    if (!isTouchInside(touch) || !isEnabled() || !isVisible() || !hasVisibleParents()) {
        return false;
    }
    // _isPushed marks the claimed touch so that later moves act on it.
    _isPushed = true;
    setHighlighted(true);
    sendActionsForControlEvents(EventType::TOUCH_DOWN);
    return true;
}

void ControlButton::onTouchMoved(Touch* touch, Event*) {
    // A disabled or selected button, or one not pushed, only drops its highlight.
    if (!isEnabled() || !_isPushed || isSelected()) {
        if (isHighlighted()) setHighlighted(false);
        return;
    }
    // Inside and highlighted sends DRAG_INSIDE. Entering highlights and sends DRAG_ENTER. Leaving
    // unhighlights and sends DRAG_EXIT. Staying outside sends DRAG_OUTSIDE.
    const bool inside = isTouchInside(touch);
    if (inside && isHighlighted()) {
        sendActionsForControlEvents(EventType::DRAG_INSIDE);
    } else if (inside) {
        setHighlighted(true);
        sendActionsForControlEvents(EventType::DRAG_ENTER);
    } else if (isHighlighted()) {
        setHighlighted(false);
        sendActionsForControlEvents(EventType::DRAG_EXIT);
    } else {
        sendActionsForControlEvents(EventType::DRAG_OUTSIDE);
    }
}

void ControlButton::onTouchEnded(Touch* touch, Event*) {
    // The highlight is cleared before the event is sent, so handlers see the button released. The
    // touch's final location alone picks inside or outside.
    _isPushed = false;
    setHighlighted(false);
    sendActionsForControlEvents(isTouchInside(touch) ? EventType::TOUCH_UP_INSIDE
                                                     : EventType::TOUCH_UP_OUTSIDE);
}

void ControlButton::onTouchCancelled(Touch*, Event*) {
    // The button is reset the same way as on end, but only TOUCH_CANCEL is sent, whatever the
    // touch's position.
    _isPushed = false;
    setHighlighted(false);
    sendActionsForControlEvents(EventType::TOUCH_CANCEL);
}

}  // namespace extension
}  // namespace engine
