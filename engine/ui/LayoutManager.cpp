/*
 * Places a layout's widget children by their layout parameters, setting positions only. The two
 * linear managers walk the elements in order and keep a running cursor, the right end of the row
 * or the bottom of the column, that each placed child moves on by its size and margins. The
 * relative manager gathers the widgets that carry a relative parameter, then repeats passes. In
 * each pass an unplaced widget takes a base position from its alignment, against the layout's box
 * or a named sibling, and then a margin shift. Member fields carry the widget in progress and its
 * position between these steps and are reset at the end of doLayout.
 */
#include "engine/ui/LayoutManager.h"

#include "engine/core/Autoreleased.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {
namespace {

// The widget is stored even when its parameter is missing; null comes back for a non-widget node
// or a parameter of another kind, and callers leave such nodes where they are.
LinearLayoutParameter* linearParameterOf(Node* node, Widget** widget) {
    *widget = dynamic_cast<Widget*>(node);
    if (*widget == nullptr) return nullptr;
    return dynamic_cast<LinearLayoutParameter*>((*widget)->getLayoutParameter());
}

RelativeLayoutParameter* relativeParameterOf(Widget* widget) {
    return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
}

}  // namespace

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create() {
    return makeAutoreleased<LinearHorizontalLayoutManager>();
}

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout) {
    const Size layoutSize = layout->getLayoutContentSize();
    const Vector<Node*> elements = layout->getLayoutElements();
    float left = 0;
    for (Node* node : elements) {
        Widget* child = nullptr;
        LinearLayoutParameter* parameter = linearParameterOf(node, &child);
        if (parameter == nullptr) continue;
        const Vec2 a = child->getAnchorPoint();
        const Size s = child->getContentSize();
        // By default the child hangs from the top edge. Example: layout height 100, child 40x20 at
        // anchor 0.5, cursor 0: x 20, y 100 - 10 = 90; BOTTOM gives 10, CENTER_VERTICAL 50.
        float x = left + a.x * s.width;
        float y = layoutSize.height - (1.0f - a.y) * s.height;
        switch (parameter->getGravity()) {
            case LinearLayoutParameter::LinearGravity::BOTTOM:
                y = a.y * s.height;
                break;
            case LinearLayoutParameter::LinearGravity::CENTER_VERTICAL:
                y = layoutSize.height * 0.5f - (0.5f - a.y) * s.height;
                break;
            default:
                break;
        }
        const Margin margin = parameter->getMargin();
        // Only the left, top and right margins act: left and top shift this child, and right
        // widens the gap to the next one.
        x += margin.left;
        y -= margin.top;
        child->setPosition(Vec2(x, y));
        // Skipped elements do not move the cursor, so they leave no gap.
        left = child->getRightBoundary() + margin.right;
    }
}

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create() {
    return makeAutoreleased<LinearVerticalLayoutManager>();
}

void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout) {
    const Size layoutSize = layout->getLayoutContentSize();
    const Vector<Node*> elements = layout->getLayoutElements();
    float top = layoutSize.height;
    for (Node* node : elements) {
        Widget* child = nullptr;
        LinearLayoutParameter* parameter = linearParameterOf(node, &child);
        if (parameter == nullptr) continue;
        const Vec2 a = child->getAnchorPoint();
        const Size s = child->getContentSize();
        float x = a.x * s.width;
        switch (parameter->getGravity()) {
            case LinearLayoutParameter::LinearGravity::RIGHT:
                x = layoutSize.width - (1.0f - a.x) * s.width;
                break;
            case LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL:
                x = layoutSize.width * 0.5f - (0.5f - a.x) * s.width;
                break;
            default:
                break;
        }
        float y = top - (1.0f - a.y) * s.height;
        const Margin margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        child->setPosition(Vec2(x, y));
        // The cursor drops to the child's bottom edge less its bottom margin. Example: cursor 200,
        // child 40 high at anchor 0.5, margins top 5 and bottom 3: y 200 - 20 - 5 = 175, next
        // cursor 175 - 20 - 3 = 152.
        top = y - a.y * s.height - margin.bottom;
    }
}

RelativeLayoutManager* RelativeLayoutManager::create() {
    return makeAutoreleased<RelativeLayoutManager>();
}

void RelativeLayoutManager::doLayout(LayoutProtocol* layout) {
    const Vector<Node*> elements = layout->getLayoutElements();
    long long unlayoutChildCount = 0;
    for (Node* node : elements) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget == nullptr) continue;
        RelativeLayoutParameter* parameter = relativeParameterOf(widget);
        if (parameter == nullptr) continue;
        // Every parameter starts the call unplaced, so a placement from an earlier layout does not
        // count.
        parameter->_put = false;
        // Only these widgets take part, and only they can be found as references.
        _widgetChildren.pushBack(widget);
        ++unlayoutChildCount;
    }
    // One pass per widget is enough for any chain of references; references that form a loop
    // are never placed and those widgets keep their positions.
    while (unlayoutChildCount > 0) {
        // Example: A placed below B with A listed first: pass one skips A and places B, pass two
        // places A. The loop runs one pass per collected widget even once all are placed.
        for (Widget* widget : _widgetChildren) {
            _widget = widget;
            RelativeLayoutParameter* parameter = relativeParameterOf(widget);
            if (parameter == nullptr || parameter->_put) continue;
            // A widget whose reference is still unplaced is retried in the next pass.
            if (!calculateFinalPositionWithRelativeWidget(layout)) continue;
            calculateFinalPositionWithRelativeAlign();
            widget->setPosition(Vec2(_finalPositionX, _finalPositionY));
            parameter->_put = true;
        }
        --unlayoutChildCount;
    }
    _widgetChildren.clear();
    _widget = nullptr;
    _relativeWidgetLP = nullptr;
}

Widget* RelativeLayoutManager::getRelativeWidget(Widget* widget) {
    RelativeLayoutParameter* parameter = relativeParameterOf(widget);
    const std::string& name = parameter->getRelativeToWidgetName();
    // The first collected widget whose own relative name matches is taken, and its parameter is
    // kept for the placement check.
    if (name.empty()) return nullptr;
    for (Widget* candidate : _widgetChildren) {
        RelativeLayoutParameter* candidateParameter = relativeParameterOf(candidate);
        if (candidateParameter && candidateParameter->getRelativeName() == name) {
            _relativeWidgetLP = candidateParameter;
            return candidate;
        }
    }
    return nullptr;
}

bool RelativeLayoutManager::calculateFinalPositionWithRelativeWidget(LayoutProtocol* layout) {
    using Align = RelativeLayoutParameter::RelativeAlign;
    const Vec2 a = _widget->getAnchorPoint();
    const Size s = _widget->getContentSize();
    const Size S = layout->getLayoutContentSize();
    _finalPositionX = 0;
    _finalPositionY = 0;
    Widget* reference = getRelativeWidget(_widget);
    const Align align = relativeParameterOf(_widget)->getAlign();
    // Codes 10 to 21 are the alignments against another widget.
    const int code = static_cast<int>(align);
    if (code >= static_cast<int>(Align::LOCATION_ABOVE_LEFTALIGN) &&
        code <= static_cast<int>(Align::LOCATION_BELOW_RIGHTALIGN)) {
        // A sibling alignment whose name finds nothing returns with the position still (0, 0), and
        // only the margin shift is added to it.
        if (reference == nullptr) return true;
        // Here _relativeWidgetLP is the one just set by getRelativeWidget, since a reference was
        // found.
        if (_relativeWidgetLP && !_relativeWidgetLP->_put) return false;
    }

    float lR = 0, rR = 0, bR = 0, tR = 0;
    Size sR;
    // For alignments to the layout, the reference edges stay 0 and are not used.
    if (reference) {
        lR = reference->getLeftBoundary();
        rR = reference->getRightBoundary();
        bR = reference->getBottomBoundary();
        tR = reference->getTopBoundary();
        sR = reference->getContentSize();
    }
    float& x = _finalPositionX;
    float& y = _finalPositionY;
    // Base positions against the layout's own box, offset by the child's anchor so that its box
    // touches that edge or centre.
    const float top = S.height - (1 - a.y) * s.height;
    const float midY = S.height / 2 - (0.5f - a.y) * s.height;
    const float midX = S.width / 2 - (0.5f - a.x) * s.width;
    const float right = S.width - (1 - a.x) * s.width;
    switch (align) {
        case Align::NONE:
        case Align::PARENT_TOP_LEFT:
            x = a.x * s.width;
            y = top;
            break;
        case Align::PARENT_TOP_CENTER_HORIZONTAL:
            x = midX;
            y = top;
            break;
        case Align::PARENT_TOP_RIGHT:
            x = right;
            y = top;
            break;
        case Align::PARENT_LEFT_CENTER_VERTICAL:
            x = a.x * s.width;
            y = midY;
            break;
        case Align::CENTER_IN_PARENT:
            x = midX;
            y = midY;
            break;
        case Align::PARENT_RIGHT_CENTER_VERTICAL:
            x = right;
            y = midY;
            break;
        case Align::PARENT_LEFT_BOTTOM:
            x = a.x * s.width;
            y = a.y * s.height;
            break;
        case Align::PARENT_BOTTOM_CENTER_HORIZONTAL:
            x = midX;
            y = a.y * s.height;
            break;
        case Align::PARENT_RIGHT_BOTTOM:
            x = right;
            y = a.y * s.height;
            break;
        case Align::LOCATION_ABOVE_LEFTALIGN:
            x = lR + a.x * s.width;
            // The child's bottom edge sits on the reference's top boundary.
            y = tR + a.y * s.height;
            break;
        case Align::LOCATION_ABOVE_CENTER:
            // Example: reference left 100 and width 60, child 20 wide at anchor 0.5: x 100 + 30 +
            // 10 - 10 = 130, the reference's centre.
            x = lR + sR.width / 2 + a.x * s.width - s.width / 2;
            y = tR + a.y * s.height;
            break;
        case Align::LOCATION_ABOVE_RIGHTALIGN:
            x = rR - (1 - a.x) * s.width;
            y = tR + a.y * s.height;
            break;
        case Align::LOCATION_LEFT_OF_TOPALIGN:
            x = lR - (1 - a.x) * s.width;
            y = tR - (1 - a.y) * s.height;
            break;
        case Align::LOCATION_LEFT_OF_CENTER:
            x = lR - (1 - a.x) * s.width;
            y = bR + sR.height / 2 + a.y * s.height - s.height / 2;
            break;
        case Align::LOCATION_LEFT_OF_BOTTOMALIGN:
            x = lR - (1 - a.x) * s.width;
            y = bR + a.y * s.height;
            break;
        case Align::LOCATION_RIGHT_OF_TOPALIGN:
            x = rR + a.x * s.width;
            y = tR - (1 - a.y) * s.height;
            break;
        case Align::LOCATION_RIGHT_OF_CENTER:
            x = rR + a.x * s.width;
            y = bR + sR.height / 2 + a.y * s.height - s.height / 2;
            break;
        case Align::LOCATION_RIGHT_OF_BOTTOMALIGN:
            x = rR + a.x * s.width;
            y = bR + a.y * s.height;
            break;
        case Align::LOCATION_BELOW_LEFTALIGN:
            x = lR + a.x * s.width;
            y = bR - (1 - a.y) * s.height;
            break;
        case Align::LOCATION_BELOW_CENTER:
            x = lR + sR.width / 2 + a.x * s.width - s.width / 2;
            y = bR - (1 - a.y) * s.height;
            break;
        case Align::LOCATION_BELOW_RIGHTALIGN:
            x = rR - (1 - a.x) * s.width;
            y = bR - (1 - a.y) * s.height;
            break;
    }
    return true;
}

// Pushes the child away from the side it is placed against by that side's margin: a left-aligned x
// gains the left margin, a right-aligned x loses the right one, a top-aligned y loses the top one,
// a bottom-aligned y gains the bottom one; centred axes stay. Beside a widget, the facing margin
// is the gap, as LOCATION_ABOVE_LEFTALIGN takes the bottom margin.
void RelativeLayoutManager::calculateFinalPositionWithRelativeAlign() {
    using Align = RelativeLayoutParameter::RelativeAlign;
    const Margin m = relativeParameterOf(_widget)->getMargin();
    float& x = _finalPositionX;
    float& y = _finalPositionY;
    switch (relativeParameterOf(_widget)->getAlign()) {
        case Align::NONE:
        case Align::PARENT_TOP_LEFT:
        case Align::LOCATION_RIGHT_OF_TOPALIGN:
        case Align::LOCATION_BELOW_LEFTALIGN:
            x += m.left;
            y -= m.top;
            break;
        case Align::PARENT_TOP_CENTER_HORIZONTAL:
        case Align::LOCATION_BELOW_CENTER:
            y -= m.top;
            break;
        case Align::PARENT_TOP_RIGHT:
        case Align::LOCATION_LEFT_OF_TOPALIGN:
        case Align::LOCATION_BELOW_RIGHTALIGN:
            x -= m.right;
            y -= m.top;
            break;
        case Align::PARENT_LEFT_CENTER_VERTICAL:
        case Align::LOCATION_RIGHT_OF_CENTER:
            x += m.left;
            break;
        case Align::CENTER_IN_PARENT:
            break;
        case Align::PARENT_RIGHT_CENTER_VERTICAL:
        case Align::LOCATION_LEFT_OF_CENTER:
            x -= m.right;
            break;
        case Align::PARENT_LEFT_BOTTOM:
        case Align::LOCATION_ABOVE_LEFTALIGN:
        case Align::LOCATION_RIGHT_OF_BOTTOMALIGN:
            x += m.left;
            y += m.bottom;
            break;
        case Align::PARENT_BOTTOM_CENTER_HORIZONTAL:
        case Align::LOCATION_ABOVE_CENTER:
            y += m.bottom;
            break;
        case Align::PARENT_RIGHT_BOTTOM:
        case Align::LOCATION_ABOVE_RIGHTALIGN:
        case Align::LOCATION_LEFT_OF_BOTTOMALIGN:
            x -= m.right;
            y += m.bottom;
            break;
    }
}

}  // namespace ui
}  // namespace engine
