#pragma once
// The three managers a layout hands the placing of its widget children to: a row (horizontal),
// a column (vertical) and the relative manager, which places widgets against the layout's
// edges or against one another by name. Managers only set positions, never sizes.
//
// Main thread only.

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"

namespace engine {

class Node;

namespace ui {

class RelativeLayoutParameter;
class Widget;

// What a manager asks of the layout it places into.
class LayoutProtocol {
  public:
    virtual ~LayoutProtocol() = default;
    virtual Size getLayoutContentSize() const = 0;
    virtual const Vector<Node*>& getLayoutElements() const = 0;
    virtual void doLayout() = 0;
};

class LayoutManager : public Ref {
  public:
    virtual void doLayout(LayoutProtocol* layout) = 0;
};

// Left to right from x = 0, each child after the previous one's right boundary and right
// margin; children without a linear parameter are skipped.
class LinearHorizontalLayoutManager : public LayoutManager {
  public:
    static LinearHorizontalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

// Top to bottom from the layout's top edge.
class LinearVerticalLayoutManager : public LayoutManager {
  public:
    static LinearVerticalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

// As many passes as there are widgets; a widget aligned to another waits until that one is
// placed, and one whose reference is never placed keeps its position.
class RelativeLayoutManager : public LayoutManager {
  public:
    static RelativeLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

  private:
    // The collected widget whose relative name is name, or null.
    Widget* getRelativeWidget(Widget* widget);
    // Fills _finalPositionX/Y from the alignment; false when the reference is not placed yet.
    bool calculateFinalPositionWithRelativeWidget(LayoutProtocol* layout);
    void calculateFinalPositionWithRelativeAlign();

    Vector<Widget*> _widgetChildren;  // retained during doLayout
    Widget* _widget = nullptr;        // the child being placed
    float _finalPositionX = 0;
    float _finalPositionY = 0;
    RelativeLayoutParameter* _relativeWidgetLP = nullptr;  // of the last reference found
};

}  // namespace ui
}  // namespace engine
