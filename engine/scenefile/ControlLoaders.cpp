/*
 * Maps scene-file properties onto extension controls and buttons. Each handler gets a node, a
 * property name and one typed value. It acts only when nodeAs gives the node as its own class and
 * the name is one it knows. Otherwise it forwards the call unchanged, so a button property that
 * ControlButtonLoader does not claim falls to ControlLoader and from there to NodeLoader. The
 * per-state button names are decoded by stateNamed into the Control::State that the button's
 * ForState setters take.
 */
#include "engine/scenefile/ControlLoaders.h"

#include <string>

#include "engine/scenefile/NodeLoaderHelpers.h"
#include "engine/ui/extension/Control.h"
#include "engine/ui/extension/ControlButton.h"

namespace scenefile {

namespace {

using engine::extension::Control;
using engine::extension::ControlButton;
using State = Control::State;

// The state a per-state name selects: `prefix`, a bar and one digit of 1 to 3.
bool stateNamed(const char* propertyName, const char* prefix, State& state) {
    // The name must be exactly the prefix, one bar and one character. For "titleColor|2", the head
    // "titleColor|" has 11 characters and the name has 12, so the final '2' picks HIGHLIGHTED.
    // "titleColor|12" and a bare "titleColor" both fail the length test.
    const std::string name = propertyName;
    const std::string head = std::string(prefix) + "|";
    // The length test keeps overlapping prefixes apart. The "title" check needs 7 characters, so
    // "titleTTF|1" with 10 is rejected there. The "titleTTF" check needs 10, so "titleTTFSize|1"
    // with 14 is rejected too.
    if (name.size() != head.size() + 1 || name.compare(0, head.size(), head) != 0) return false;
    // state is written only on the three true paths; any other final character leaves it untouched
    // and returns false.
    switch (name.back()) {
        case '1':
            state = State::NORMAL;
            return true;
        case '2':
            state = State::HIGHLIGHTED;
            return true;
        case '3':
            state = State::DISABLED;
            return true;
        default:
            return false;
    }
}

}  // namespace

// ---- Control --------------------------------------------------------------------------------

void ControlLoader::onHandlePropTypeCheck(engine::Node* node, engine::Node* parent,
                                          const char* propertyName, bool value,
                                          SceneReader* reader) {
    // Enabled and selected are handled here for every control kind; the button loader forwards its
    // own Check properties here once its name test fails.
    auto* control = nodeAs<Control>(node);
    const std::string name = propertyName;
    if (control && name == "enabled")
        control->setEnabled(value);
    else if (control && name == "selected")
        control->setSelected(value);
    else
        NodeLoader::onHandlePropTypeCheck(node, parent, propertyName, value, reader);
}

void ControlLoader::onHandlePropTypeBlockControl(engine::Node* node, engine::Node* parent,
                                                 const char* propertyName, BlockControlData* block,
                                                 SceneReader* reader) {
    auto* control = nodeAs<Control>(node);
    // Once the name is "engControl", the property is consumed even when the block, its target or
    // its handler is null. In that case nothing is registered and the base loader never sees it.
    // controlEvents is cast to Control::EventType as read.
    if (control && std::string(propertyName) == "engControl") {
        // The control does not keep its targets alive: the owner outlives what it loads.
        if (block && block->target && block->handler)
            control->addTargetWithActionForControlEvents(
                block->target, block->handler,
                static_cast<Control::EventType>(block->controlEvents));
    } else {
        NodeLoader::onHandlePropTypeBlockControl(node, parent, propertyName, block, reader);
    }
}

// ---- Button ---------------------------------------------------------------------------------

ControlButtonLoader* ControlButtonLoader::create() { return createLoader<ControlButtonLoader>(); }

// Parent and reader are not used; the node is whatever ControlButton::create returns.
engine::Node* ControlButtonLoader::createNode(engine::Node*, SceneReader*) {
    return ControlButton::create();
}

void ControlButtonLoader::onHandlePropTypePoint(engine::Node* node, engine::Node* parent,
                                                const char* propertyName, const engine::Vec2& point,
                                                SceneReader* reader) {
    auto* button = nodeAs<ControlButton>(node);
    // Only "labelAnchorPoint" is taken. ControlLoader has no Point override, so other points reach
    // the NodeLoader handler.
    if (button && std::string(propertyName) == "labelAnchorPoint")
        button->setLabelAnchorPoint(point);
    else
        ControlLoader::onHandlePropTypePoint(node, parent, propertyName, point, reader);
}

void ControlButtonLoader::onHandlePropTypeSize(engine::Node* node, engine::Node* parent,
                                               const char* propertyName, const engine::Size& size,
                                               SceneReader* reader) {
    auto* button = nodeAs<ControlButton>(node);
    // The match is on the spelling "preferedSize" exactly, while the setter is setPreferredSize.
    if (button && std::string(propertyName) == "preferedSize")
        button->setPreferredSize(size);
    else
        ControlLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

void ControlButtonLoader::onHandlePropTypeFloatScale(engine::Node* node, engine::Node* parent,
                                                     const char* propertyName, float value,
                                                     SceneReader* reader) {
    auto* button = nodeAs<ControlButton>(node);
    // The NORMAL initialiser never reaches a setter, because state is read only after stateNamed
    // has returned true and written it. When button is null, stateNamed is not called at all.
    State state = State::NORMAL;
    if (button && stateNamed(propertyName, "titleTTFSize", state))
        button->setTitleTTFSizeForState(value, state);
    else
        ControlLoader::onHandlePropTypeFloatScale(node, parent, propertyName, value, reader);
}

void ControlButtonLoader::onHandlePropTypeCheck(engine::Node* node, engine::Node* parent,
                                                const char* propertyName, bool value,
                                                SceneReader* reader) {
    auto* button = nodeAs<ControlButton>(node);
    // zoomOnTouchDown is tested before ControlLoader's enabled and selected names, and
    // ControlLoader receives every other Check property.
    if (button && std::string(propertyName) == "zoomOnTouchDown")
        button->setZoomOnTouchDown(value);
    else
        ControlLoader::onHandlePropTypeCheck(node, parent, propertyName, value, reader);
}

void ControlButtonLoader::onHandlePropTypeSpriteFrame(engine::Node* node, engine::Node* parent,
                                                      const char* propertyName,
                                                      engine::SpriteFrame* frame,
                                                      SceneReader* reader) {
    auto* button = nodeAs<ControlButton>(node);
    State state = State::NORMAL;
    // A name with an unknown state digit, such as "backgroundSpriteFrame|4", is not claimed and
    // goes to the base loader together with its frame.
    if (button && stateNamed(propertyName, "backgroundSpriteFrame", state)) {
        // A frame that could not be found leaves the state's background as it is.
        if (frame) button->setBackgroundSpriteFrameForState(frame, state);
    } else {
        ControlLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, frame, reader);
    }
}

void ControlButtonLoader::onHandlePropTypeColor3(engine::Node* node, engine::Node* parent,
                                                 const char* propertyName,
                                                 const engine::Color3B& color,
                                                 SceneReader* reader) {
    auto* button = nodeAs<ControlButton>(node);
    State state = State::NORMAL;
    // For example, "titleColor|3" calls setTitleColorForState with State::DISABLED.
    if (button && stateNamed(propertyName, "titleColor", state))
        button->setTitleColorForState(color, state);
    else
        ControlLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void ControlButtonLoader::onHandlePropTypeString(engine::Node* node, engine::Node* parent,
                                                 const char* propertyName, const char* value,
                                                 SceneReader* reader) {
    auto* button = nodeAs<ControlButton>(node);
    State state = State::NORMAL;
    // Only "title|1" to "title|3" match; a plain "title" has no state and goes to ControlLoader.
    if (button && stateNamed(propertyName, "title", state))
        button->setTitleForState(value, state);
    else
        ControlLoader::onHandlePropTypeString(node, parent, propertyName, value, reader);
}

void ControlButtonLoader::onHandlePropTypeFontTTF(engine::Node* node, engine::Node* parent,
                                                  const char* propertyName, const char* fontTTF,
                                                  SceneReader* reader) {
    auto* button = nodeAs<ControlButton>(node);
    State state = State::NORMAL;
    // "titleTTF|2" selects State::HIGHLIGHTED; the font size of a state is a separate FloatScale
    // property under "titleTTFSize".
    if (button && stateNamed(propertyName, "titleTTF", state))
        button->setTitleTTFForState(fontTTF, state);
    else
        ControlLoader::onHandlePropTypeFontTTF(node, parent, propertyName, fontTTF, reader);
}

}  // namespace scenefile
