#pragma once
// The container widget. It can paint a background (a solid colour layer, a gradient layer
// and/or a nine-slice picture, all protected children below the content), clip its content
// to its own rectangle (with a stencil shape or with the GL scissor box cut to every clipping
// layout above), and place its widget children with a layout manager whenever its children
// or its size change. It carries the container half of the focus search.
//
// The stencil shape is the layout's own rectangle, drawn into the stencil buffer by one
// triangles command of this layout (white texture, colour writes off during the stencil
// step), so clipping needs no other drawing node.
//
// Main thread only.

#include <functional>
#include <memory>

#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/TrianglesCommand.h"
#include "engine/renderer/VertexTypes.h"
#include "engine/ui/LayoutManager.h"
#include "engine/ui/Widget.h"

namespace engine {

class LayerColor;
class LayerGradient;
class StencilStateManager;

namespace ui {

class Scale9Sprite;

class Layout : public Widget, public LayoutProtocol {
  public:
    enum class Type { ABSOLUTE = 0, VERTICAL = 1, HORIZONTAL = 2, RELATIVE = 3 };
    enum class ClippingType { STENCIL = 0, SCISSOR = 1 };
    enum class BackGroundColorType { NONE = 0, SOLID = 1, GRADIENT = 2 };

    static Layout* create();

    std::string getDescription() const override { return "Layout"; }

    // ---- Background -----------------------------------------------------------------------
    // An empty name changes nothing; texType LOCAL loads a file, PLIST a sprite-frame name.
    void setBackGroundImage(const std::string& fileName,
                            TextureResType texType = TextureResType::LOCAL);
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return _backGroundImageCapInsets; }
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return _backGroundScale9Enabled; }
    void removeBackGroundImage();
    const Size& getBackGroundImageTextureSize() const { return _backGroundImageTextureSize; }
    Scale9Sprite* getBackGroundImage() const { return _backGroundImage; }
    void setBackGroundImageColor(const Color3B& color);
    void setBackGroundImageOpacity(uint8_t opacity);
    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    void setBackGroundColor(const Color3B& color);
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    const Color3B& getBackGroundColor() const { return _cColor; }
    void setBackGroundColorOpacity(uint8_t opacity);
    uint8_t getBackGroundColorOpacity() const { return _cOpacity; }
    void setBackGroundColorVector(const Vec2& vector);
    LayerColor* getColorRender() const { return _colorRender; }
    LayerGradient* getGradientRender() const { return _gradientRender; }

    // ---- Clipping -------------------------------------------------------------------------
    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const { return _clippingEnabled; }
    // Switches clipping off and back on, so the stencil exists exactly while it is needed.
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return _clippingType; }
    // The scissor box in world points, cut to every clipping layout above.
    const Rect& getClippingRect();
    bool hasStencil() const { return _stencilActive; }

    // ---- Layout ---------------------------------------------------------------------------
    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return _layoutType; }
    virtual void forceDoLayout();
    virtual void requestDoLayout() { _doLayoutDirty = true; }
    void doLayout() override;
    virtual LayoutManager* createLayoutManager();
    Size getLayoutContentSize() const override { return _contentSize; }
    const Vector<Node*>& getLayoutElements() const override { return _children; }

    // ---- Focus ----------------------------------------------------------------------------
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
    void setLoopFocus(bool loop) { _loopFocus = loop; }
    bool isLoopFocus() const { return _loopFocus; }
    void setPassFocusToChild(bool pass) { _passFocusToChild = pass; }
    bool isPassFocusToChild() const { return _passFocusToChild; }
    std::function<int(FocusDirection, Widget*)> onPassFocusToChild;

    // ---- Node -----------------------------------------------------------------------------
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void onEnter() override;
    void onExit() override;
    using Widget::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;
    bool init() override;

  protected:
    Layout();
    ~Layout() override;

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    bool _doLayoutDirty = true;
    // A child's touch is being followed (the scroll views take over drags begun on children).
    bool _isInterceptTouch = false;

  private:
    void supplyTheLayoutParameterLackToChild(Widget* child);
    void addBackGroundImage();
    void updateBackGroundImageLayout();
    void setStencilClippingSize();
    void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform,
                              uint32_t parentFlags);
    void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform,
                              uint32_t parentFlags);
    void onBeforeVisitScissor();
    void onAfterVisitScissor();

    // Focus search helpers (the container half).
    Widget* passFocusToChild(FocusDirection direction, Widget* current);
    Widget* getNextFocusedWidget(FocusDirection direction, Widget* current);
    Widget* getPreviousFocusedWidget(FocusDirection direction, Widget* current);
    // The search among the children one `step` (+1 next, -1 previous) at a time.
    Widget* stepFocusAmongChildren(FocusDirection direction, Widget* current, int step);
    // The search's end rules when no further child is left in that direction.
    Widget* focusAtEnd(FocusDirection direction, Widget* current);
    Widget* enterFocusTarget(FocusDirection direction, Widget* current, Widget* target);
    Widget* widgetFormOfSearch(FocusDirection direction);
    void findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget);
    int findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    int findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    float calculateNearestDistance(Widget* baseWidget);
    float calculateFarthestDistance(Widget* baseWidget);
    int findFirstFocusEnabledWidgetIndex();
    Widget* findFirstNonLayoutWidget();
    Widget* getChildWidgetByIndex(std::ptrdiff_t index) const;
    bool checkFocusEnabledChild() const;
    Vec2 getWorldCenterPoint(Widget* widget) const;
    Size getLayoutAccumulatedSize() const;
    bool isLastWidgetInContainer(Widget* widget, FocusDirection direction) const;
    bool isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const;
    Layout* getParentLayout() const;

    bool _backGroundScale9Enabled = false;
    Scale9Sprite* _backGroundImage = nullptr;  // protected child
    std::string _backGroundImageFileName;
    Rect _backGroundImageCapInsets;
    BackGroundColorType _colorType = BackGroundColorType::NONE;
    TextureResType _bgImageTexType = TextureResType::LOCAL;
    Size _backGroundImageTextureSize;
    Color3B _backGroundImageColor = Color3B::WHITE;
    uint8_t _backGroundImageOpacity = 255;
    LayerColor* _colorRender = nullptr;        // protected child
    LayerGradient* _gradientRender = nullptr;  // protected child
    Color3B _cColor = Color3B::WHITE;
    Color3B _gStartColor = Color3B::WHITE;
    Color3B _gEndColor = Color3B::WHITE;
    Vec2 _alongVector = Vec2(0.0f, -1.0f);
    uint8_t _cOpacity = 255;
    bool _clippingEnabled = false;
    Type _layoutType = Type::ABSOLUTE;
    ClippingType _clippingType = ClippingType::STENCIL;
    // The stencil shape: the layout's rectangle, present while stencil clipping is on.
    bool _stencilActive = false;
    V3F_C4B_T2F_Quad _stencilQuad;
    TrianglesCommand _stencilCommand;
    bool _scissorOldState = false;
    Rect _clippingOldRect;
    Rect _clippingRect;
    Layout* _clippingParent = nullptr;  // not owned
    bool _clippingRectDirty = true;
    std::unique_ptr<StencilStateManager> _stencilStateManager;
    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmdStencil;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmdStencil;
    CustomCommand _beforeVisitCmdScissor;
    CustomCommand _afterVisitCmdScissor;
    bool _loopFocus = false;
    bool _passFocusToChild = true;
    bool _isFocusPassing = false;
};

}  // namespace ui
}  // namespace engine
