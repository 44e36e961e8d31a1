#pragma once
// What a widget tells the layout that places it: a margin, plus a gravity for the linear
// managers or an alignment and a pair of names for the relative manager. A widget keeps one
// parameter per layout type (Widget::setLayoutParameter); the managers read the one of the
// type last set.
//
// Main thread only.

#include <string>

#include "engine/core/Ref.h"

namespace engine {
namespace ui {

// Distances from the widget's edges, in points.
struct Margin {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    Margin() = default;
    Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    void setMargin(float l, float t, float r, float b) { *this = Margin(l, t, r, b); }
    bool equals(const Margin& other) const {
        return left == other.left && top == other.top && right == other.right &&
               bottom == other.bottom;
    }
    static const Margin ZERO;
};

class LayoutParameter : public Ref {
  public:
    enum class Type { NONE = 0, LINEAR = 1, RELATIVE = 2 };

    static LayoutParameter* create();

    void setMargin(const Margin& margin) { _margin = margin; }
    const Margin& getMargin() const { return _margin; }
    Type getLayoutType() const { return _layoutParameterType; }

    // A new autoreleased parameter of the same kind with the same settings.
    LayoutParameter* clone();
    virtual LayoutParameter* createCloneInstance();
    virtual void copyProperties(LayoutParameter* model);

  protected:
    LayoutParameter() = default;
    explicit LayoutParameter(Type type) : _layoutParameterType(type) {}

    Margin _margin;
    Type _layoutParameterType = Type::NONE;
};

class LinearLayoutParameter : public LayoutParameter {
  public:
    enum class LinearGravity {
        NONE = 0,
        LEFT = 1,
        TOP = 2,
        RIGHT = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
        CENTER_HORIZONTAL = 6
    };

    static LinearLayoutParameter* create();

    void setGravity(LinearGravity gravity) { _linearGravity = gravity; }
    LinearGravity getGravity() const { return _linearGravity; }

    LayoutParameter* createCloneInstance() override;
    // The margin, and the gravity when the model is linear too.
    void copyProperties(LayoutParameter* model) override;

  protected:
    LinearLayoutParameter() : LayoutParameter(Type::LINEAR) {}

  private:
    LinearGravity _linearGravity = LinearGravity::NONE;
};

class RelativeLayoutParameter : public LayoutParameter {
  public:
    enum class RelativeAlign {
        NONE = 0,
        PARENT_TOP_LEFT = 1,
        PARENT_TOP_CENTER_HORIZONTAL = 2,
        PARENT_TOP_RIGHT = 3,
        PARENT_LEFT_CENTER_VERTICAL = 4,
        CENTER_IN_PARENT = 5,
        PARENT_RIGHT_CENTER_VERTICAL = 6,
        PARENT_LEFT_BOTTOM = 7,
        PARENT_BOTTOM_CENTER_HORIZONTAL = 8,
        PARENT_RIGHT_BOTTOM = 9,
        LOCATION_ABOVE_LEFTALIGN = 10,
        LOCATION_ABOVE_CENTER = 11,
        LOCATION_ABOVE_RIGHTALIGN = 12,
        LOCATION_LEFT_OF_TOPALIGN = 13,
        LOCATION_LEFT_OF_CENTER = 14,
        LOCATION_LEFT_OF_BOTTOMALIGN = 15,
        LOCATION_RIGHT_OF_TOPALIGN = 16,
        LOCATION_RIGHT_OF_CENTER = 17,
        LOCATION_RIGHT_OF_BOTTOMALIGN = 18,
        LOCATION_BELOW_LEFTALIGN = 19,
        LOCATION_BELOW_CENTER = 20,
        LOCATION_BELOW_RIGHTALIGN = 21
    };

    static RelativeLayoutParameter* create();

    void setAlign(RelativeAlign align) { _relativeAlign = align; }
    RelativeAlign getAlign() const { return _relativeAlign; }
    // The name of the widget this one is placed against.
    void setRelativeToWidgetName(const std::string& name) { _relativeWidgetName = name; }
    const std::string& getRelativeToWidgetName() const { return _relativeWidgetName; }
    // The name by which other widgets refer to this one.
    void setRelativeName(const std::string& name) { _relativeLayoutName = name; }
    const std::string& getRelativeName() const { return _relativeLayoutName; }

    LayoutParameter* createCloneInstance() override;
    // The margin, and the alignment and both names when the model is relative too.
    void copyProperties(LayoutParameter* model) override;

  protected:
    RelativeLayoutParameter() : LayoutParameter(Type::RELATIVE) {}

  private:
    friend class RelativeLayoutManager;

    RelativeAlign _relativeAlign = RelativeAlign::NONE;
    std::string _relativeWidgetName;
    std::string _relativeLayoutName;
    bool _put = false;  // placed in the current pass of the relative manager
};

}  // namespace ui
}  // namespace engine
