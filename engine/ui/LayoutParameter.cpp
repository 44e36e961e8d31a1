/*
 * Creates, clones and copies layout parameters. Each create builds a local subclass so
 * makeAutoreleased can reach the protected constructor, which also fixes the parameter's type.
 * clone pairs two virtual steps: createCloneInstance makes an empty parameter of the same kind,
 * then copyProperties copies the margin. Each derived kind also copies its own fields, but only
 * when the model is of that kind too.
 */
#include "engine/ui/LayoutParameter.h"

#include "engine/core/Autoreleased.h"

namespace engine {
namespace ui {

const Margin Margin::ZERO{};

LayoutParameter* LayoutParameter::create() {
    struct Plain : LayoutParameter {};
    return makeAutoreleased<Plain>();
}

LayoutParameter* LayoutParameter::clone() {
    LayoutParameter* copy = createCloneInstance();
    // A null instance is returned as is.
    if (copy) copy->copyProperties(this);
    return copy;
}

LayoutParameter* LayoutParameter::createCloneInstance() { return create(); }

void LayoutParameter::copyProperties(LayoutParameter* model) { _margin = model->_margin; }

LinearLayoutParameter* LinearLayoutParameter::create() {
    struct Plain : LinearLayoutParameter {};
    return makeAutoreleased<Plain>();
}

LayoutParameter* LinearLayoutParameter::createCloneInstance() { return create(); }

void LinearLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model)) {
        _linearGravity = linear->_linearGravity;
    }
}

RelativeLayoutParameter* RelativeLayoutParameter::create() {
    struct Plain : RelativeLayoutParameter {};
    return makeAutoreleased<Plain>();
}

LayoutParameter* RelativeLayoutParameter::createCloneInstance() { return create(); }

void RelativeLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
        _relativeAlign = relative->_relativeAlign;
        // _put is not copied, so a clone starts unplaced.
        _relativeLayoutName = relative->_relativeLayoutName;
        _relativeWidgetName = relative->_relativeWidgetName;
    }
}

}  // namespace ui
}  // namespace engine
