/*
 * Implements a container widget that positions its children through a layout manager chosen by
 * layout type, draws an optional background image and a solid or gradient colour layer as
 * protected children, clips its content by stencil or scissor, and moves keyboard focus among its
 * children. Adding, removing or resizing only sets _doLayoutDirty and _clippingRectDirty; visit
 * then adapts renderers and lays out once before drawing. Clipping state changes are queued as
 * renderer commands, so stencil and scissor state change in draw order, not during visit. Focus
 * searches recurse between nested layouts and parents, bounded by one depth counter shared by
 * every Layout.
 */
#include "engine/ui/Layout.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "engine/gl/GLDispatch.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/StencilStateManager.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/GLView.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/SceneServices.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Scale9Sprite.h"

namespace engine {
namespace ui {
namespace {

// The colour layer sits below the background image, which sits below the children, so all three
// stack in that order.
constexpr int kColorLayerZ = -2;
constexpr int kBackGroundImageZ = -1;
constexpr int kRendererTag = -1;
// The stencil shape is drawn in the colour the stencil step never lets through anyway.
constexpr Color4B kStencilColour(0, 255, 0, 255);
// A focus search through nested layouts recurses once per level it passes; deeper than this
// it can only be going round in circles between layouts that pass the focus to each other.
constexpr int kMaxFocusSearchDepth = 64;

// Returns null when scene services are absent; scissor callbacks then do nothing.
GLView* openGLView() {
    SceneServices* services = SceneServices::get();
    return services ? services->getOpenGLView() : nullptr;
}

Layout* asLayout(Node* node) { return dynamic_cast<Layout*>(node); }

// Linear search returning -1 when the node is not a child; callers add a step to it, so -1 plus 1
// lands on the first child.
std::ptrdiff_t indexOf(const Vector<Node*>& children, const Node* node) {
    for (std::ptrdiff_t i = 0; i < children.size(); ++i) {
        if (children.at(i) == node) return i;
    }
    return -1;
}

// Increments on construction and decrements on destruction, so every return path out of a focus
// search restores the depth.
struct DepthGuard {
    explicit DepthGuard(int& depth) : _depth(depth) { ++_depth; }
    ~DepthGuard() { --_depth; }
    int& _depth;
};
// One counter for all layouts and not synchronised, so nested searches through different layouts
// share the same limit.
int s_focusSearchDepth = 0;

}  // namespace

// The stencil state manager is owned here; the stencil commands capture this and call into it when
// the renderer runs them.
Layout::Layout() : _stencilStateManager(std::make_unique<StencilStateManager>()) {}

Layout::~Layout() = default;

Layout* Layout::create() {
    auto* layout = new (std::nothrow) Layout();
    if (layout && layout->init()) {
        layout->autorelease();
        return layout;
    }
    delete layout;
    return nullptr;
}

bool Layout::init() {
    if (!Widget::init()) return false;
    // A layout has its own size instead of adopting a renderer's, starts empty and anchors at its
    // lower-left corner.
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    // Default policy picks the nearest focus-enabled child; findProperSearchingFunctor may swap it
    // for the farthest one before each pass.
    onPassFocusToChild = [this](FocusDirection direction, Widget* base) {
        return findNearestChildWidgetIndex(direction, base);
    };
    return true;
}

// ---- Children ------------------------------------------------------------------------------

void Layout::addChild(Node* child) {
    // A null child is dropped here, before its z order or tag is read.
    if (child == nullptr) return;
    addChild(child, child->getLocalZOrder(), child->getTag());
}

void Layout::addChild(Node* child, int localZOrder) {
    if (child == nullptr) return;
    addChild(child, localZOrder, child->getTag());
}

void Layout::addChild(Node* child, int localZOrder, int tag) {
    // The parameter is supplied before the base call, so the child already has one of the right
    // kind when the next layout runs.
    if (auto* widget = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(widget);
    Widget::addChild(child, localZOrder, tag);
    // Layout is deferred: the next visit or forceDoLayout repositions all children once.
    _doLayoutDirty = true;
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name) {
    if (auto* widget = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(widget);
    Widget::addChild(child, localZOrder, name);
    _doLayoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup) {
    Widget::removeChild(child, cleanup);
    _doLayoutDirty = true;
}

void Layout::removeAllChildren() {
    Widget::removeAllChildren();
    _doLayoutDirty = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup) {
    Widget::removeAllChildrenWithCleanup(cleanup);
    _doLayoutDirty = true;
}

// A parameter is replaced only when it is the wrong kind, so a child's existing linear margins
// survive; a child with a relative parameter added to a VERTICAL layout gets a fresh linear one
// and loses its relative settings.
void Layout::supplyTheLayoutParameterLackToChild(Widget* child) {
    LayoutParameter* current = child->getLayoutParameter();
    switch (_layoutType) {
        case Type::HORIZONTAL:
        case Type::VERTICAL:
            if (!dynamic_cast<LinearLayoutParameter*>(current)) {
                child->setLayoutParameter(LinearLayoutParameter::create());
            }
            break;
        case Type::RELATIVE:
            if (!dynamic_cast<RelativeLayoutParameter*>(current)) {
                child->setLayoutParameter(RelativeLayoutParameter::create());
            }
            break;
        case Type::ABSOLUTE:
            break;
    }
}

// ---- Lifecycle -----------------------------------------------------------------------------

void Layout::onEnter() {
    Widget::onEnter();
    // Entering a scene can change ancestors and world position, so both the layout and the clip
    // rectangle are recomputed.
    _doLayoutDirty = true;
    _clippingRectDirty = true;
}

void Layout::onExit() { Widget::onExit(); }

void Layout::setCameraMask(unsigned short mask, bool applyChildren) {
    Widget::setCameraMask(mask, applyChildren);
}

void Layout::onSizeChanged() {
    Widget::onSizeChanged();
    // Every size-dependent piece follows the new size: the stencil quad, the background image and
    // both colour layers.
    setStencilClippingSize();
    _doLayoutDirty = true;
    _clippingRectDirty = true;
    updateBackGroundImageLayout();
    if (_colorRender) _colorRender->setContentSize(_contentSize);
    if (_gradientRender) _gradientRender->setContentSize(_contentSize);
}

// ---- Layout types --------------------------------------------------------------------------

void Layout::setLayoutType(Type type) {
    _layoutType = type;
    // Children added under the old type get parameters matching the new one.
    for (Node* child : _children) {
        if (auto* widget = dynamic_cast<Widget*>(child))
            supplyTheLayoutParameterLackToChild(widget);
    }
    _doLayoutDirty = true;
}

void Layout::forceDoLayout() {
    requestDoLayout();
    doLayout();
}

void Layout::doLayout() {
    // Nothing happens until something marks the layout dirty.
    if (!_doLayoutDirty) return;
    // Sorted first so the manager walks the children in z order.
    sortAllChildren();
    // ABSOLUTE yields no manager: children keep their own positions, yet the dirty flag is still
    // cleared.
    if (LayoutManager* manager = createLayoutManager()) manager->doLayout(this);
    _doLayoutDirty = false;
}

LayoutManager* Layout::createLayoutManager() {
    switch (_layoutType) {
        case Type::VERTICAL:
            return LinearVerticalLayoutManager::create();
        case Type::HORIZONTAL:
            return LinearHorizontalLayoutManager::create();
        case Type::RELATIVE:
            return RelativeLayoutManager::create();
        case Type::ABSOLUTE:
            break;
    }
    return nullptr;
}

// ---- Background ----------------------------------------------------------------------------

void Layout::addBackGroundImage() {
    _backGroundImage = Scale9Sprite::create();
    // Creation can fail; callers check _backGroundImage again after calling this.
    if (_backGroundImage == nullptr) return;
    _backGroundImage->setRenderingType(_backGroundScale9Enabled
                                           ? Scale9Sprite::RenderingType::SLICE
                                           : Scale9Sprite::RenderingType::SIMPLE);
    addProtectedChild(_backGroundImage, kBackGroundImageZ, kRendererTag);
    _backGroundImage->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
}

void Layout::setBackGroundImage(const std::string& fileName, TextureResType texType) {
    if (fileName.empty()) return;
    // Created lazily on the first non-empty name; a failed creation leaves every stored field
    // unchanged.
    if (_backGroundImage == nullptr) addBackGroundImage();
    if (_backGroundImage == nullptr) return;
    _backGroundImageFileName = fileName;
    _bgImageTexType = texType;
    switch (texType) {
        case TextureResType::LOCAL:
            _backGroundImage->initWithFile(fileName);
            break;
        case TextureResType::PLIST:
            _backGroundImage->initWithSpriteFrameName(fileName);
            break;
    }
    _backGroundImage->setRenderingType(_backGroundScale9Enabled
                                           ? Scale9Sprite::RenderingType::SLICE
                                           : Scale9Sprite::RenderingType::SIMPLE);
    // The natural size is recorded before the layout update, which uses it when nine-slice is off.
    _backGroundImageTextureSize = _backGroundImage->getContentSize();
    updateBackGroundImageLayout();
    _backGroundImage->setColor(_backGroundImageColor);
    _backGroundImage->setOpacity(_backGroundImageOpacity);
}

void Layout::updateBackGroundImageLayout() {
    if (_backGroundImage == nullptr) return;
    _backGroundImage->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
    // Nine-slice stretches the image to the layout's size; otherwise it keeps its natural size,
    // centred.
    _backGroundImage->setPreferredSize(_backGroundScale9Enabled ? _contentSize
                                                                : _backGroundImageTextureSize);
}

void Layout::setBackGroundImageScale9Enabled(bool enabled) {
    if (_backGroundScale9Enabled == enabled) return;
    _backGroundScale9Enabled = enabled;
    // With no image yet, one is created and the stored file name is reloaded; when that name is
    // empty, setBackGroundImage returns early and an empty sprite stays as the child.
    if (_backGroundImage == nullptr) {
        addBackGroundImage();
        setBackGroundImage(_backGroundImageFileName, _bgImageTexType);
    }
    if (_backGroundImage) {
        _backGroundImage->setRenderingType(enabled ? Scale9Sprite::RenderingType::SLICE
                                                   : Scale9Sprite::RenderingType::SIMPLE);
        updateBackGroundImageLayout();
    }
    // Re-applied so insets stored earlier reach the image once slicing is on.
    setBackGroundImageCapInsets(_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets) {
    // Stored even when nine-slice is off, so turning it on later applies them.
    _backGroundImageCapInsets = capInsets;
    if (_backGroundScale9Enabled && _backGroundImage) _backGroundImage->setCapInsets(capInsets);
}

void Layout::removeBackGroundImage() {
    if (_backGroundImage == nullptr) return;
    removeProtectedChild(_backGroundImage);
    _backGroundImage = nullptr;
    // The name is cleared so a later nine-slice toggle does not reload the removed image; colour
    // and opacity stay stored.
    _backGroundImageFileName.clear();
    _backGroundImageTextureSize = Size::ZERO;
}

void Layout::setBackGroundImageColor(const Color3B& color) {
    _backGroundImageColor = color;
    if (_backGroundImage) _backGroundImage->setColor(color);
}

void Layout::setBackGroundImageOpacity(uint8_t opacity) {
    _backGroundImageOpacity = opacity;
    if (_backGroundImage) _backGroundImage->setOpacity(opacity);
}

void Layout::setBackGroundColorType(BackGroundColorType type) {
    if (_colorType == type) return;
    // Leaving NONE drops both layers; leaving SOLID drops only the colour layer and leaving
    // GRADIENT only the gradient layer, e.g. SOLID to GRADIENT removes the colour layer and then
    // creates a gradient.
    const bool dropSolid =
        _colorType == BackGroundColorType::NONE || _colorType == BackGroundColorType::SOLID;
    const bool dropGradient =
        _colorType == BackGroundColorType::NONE || _colorType == BackGroundColorType::GRADIENT;
    if (dropSolid && _colorRender) {
        removeProtectedChild(_colorRender, true);
        _colorRender = nullptr;
    }
    if (dropGradient && _gradientRender) {
        removeProtectedChild(_gradientRender, true);
        _gradientRender = nullptr;
    }
    _colorType = type;
    switch (_colorType) {
        case BackGroundColorType::SOLID:
            _colorRender = LayerColor::create();
            // A failed creation leaves the pointer null, while _colorType already records the new
            // type.
            if (_colorRender == nullptr) break;
            _colorRender->setContentSize(_contentSize);
            _colorRender->setOpacity(_cOpacity);
            _colorRender->setColor(_cColor);
            addProtectedChild(_colorRender, kColorLayerZ, kRendererTag);
            break;
        case BackGroundColorType::GRADIENT:
            _gradientRender = LayerGradient::create();
            if (_gradientRender == nullptr) break;
            _gradientRender->setContentSize(_contentSize);
            _gradientRender->setOpacity(_cOpacity);
            _gradientRender->setStartColor(_gStartColor);
            _gradientRender->setEndColor(_gEndColor);
            _gradientRender->setVector(_alongVector);
            addProtectedChild(_gradientRender, kColorLayerZ, kRendererTag);
            break;
        case BackGroundColorType::NONE:
            break;
    }
}

void Layout::setBackGroundColor(const Color3B& color) {
    // Stored so a solid layer created later starts with this colour.
    _cColor = color;
    if (_colorRender) _colorRender->setColor(color);
}

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor) {
    _gStartColor = startColor;
    _gEndColor = endColor;
    if (_gradientRender) {
        _gradientRender->setStartColor(startColor);
        _gradientRender->setEndColor(endColor);
    }
}

void Layout::setBackGroundColorOpacity(uint8_t opacity) {
    _cOpacity = opacity;
    // The opacity is stored for both kinds but applied only to the layer of the current type.
    switch (_colorType) {
        case BackGroundColorType::SOLID:
            if (_colorRender) _colorRender->setOpacity(opacity);
            break;
        case BackGroundColorType::GRADIENT:
            if (_gradientRender) _gradientRender->setOpacity(opacity);
            break;
        case BackGroundColorType::NONE:
            break;
    }
}

void Layout::setBackGroundColorVector(const Vec2& vector) {
    _alongVector = vector;
    if (_gradientRender) _gradientRender->setVector(vector);
}

// ---- Clipping ------------------------------------------------------------------------------

void Layout::setClippingEnabled(bool enabled) {
    if (enabled == _clippingEnabled) return;
    _clippingEnabled = enabled;
    if (_clippingType == ClippingType::STENCIL) {
        // Stencil activity follows the enabled state only in STENCIL mode; scissor mode needs no
        // separate flag.
        _stencilActive = enabled;
        // Rebuilds the quad, which is skipped while clipping is off, so enabling picks up size
        // changes made meanwhile.
        setStencilClippingSize();
    }
    _clippingRectDirty = true;
}

void Layout::setClippingType(ClippingType type) {
    if (type == _clippingType) return;
    // Disabling under the old type before switching turns stencil activity off when leaving
    // STENCIL; re-enabling under the new type restores the caller's setting, e.g. enabled STENCIL
    // to SCISSOR ends enabled with _stencilActive false.
    const bool wasEnabled = _clippingEnabled;
    setClippingEnabled(false);
    _clippingType = type;
    setClippingEnabled(wasEnabled);
}

void Layout::setStencilClippingSize() {
    // Only an enabled stencil layout keeps a quad; onSizeChanged calls this on every resize.
    if (!_clippingEnabled || _clippingType != ClippingType::STENCIL) return;
    const float w = _contentSize.width;
    const float h = _contentSize.height;
    // The quad spans the layout in local coordinates, e.g. a 100 by 50 layout gives tl (0,50), bl
    // (0,0), tr (100,50), br (100,0).
    _stencilQuad.tl.vertices = Vec3(0, h, 0);
    _stencilQuad.bl.vertices = Vec3(0, 0, 0);
    _stencilQuad.tr.vertices = Vec3(w, h, 0);
    _stencilQuad.br.vertices = Vec3(w, 0, 0);
    for (V3F_C4B_T2F* vertex :
         {&_stencilQuad.tl, &_stencilQuad.bl, &_stencilQuad.tr, &_stencilQuad.br}) {
        vertex->colors = kStencilColour;
        vertex->texCoords = Tex2F();
    }
}

const Rect& Layout::getClippingRect() {
    // Cached until a size change, clipping change, scene entry or dirty parent transform marks it
    // dirty.
    if (!_clippingRectDirty) return _clippingRect;
    // The anchor's world position less the scaled anchor offset: the layout's own lower-left
    // corner in the world, also for anchored layouts.
    const Vec2 anchorWorld = convertToWorldSpace(_anchorPointInPoints);
    const AffineTransform t = getNodeToWorldAffineTransform();
    // Width and height use only the transform's diagonal entries a and d, e.g. content 200 by 100
    // at scale 0.5 gives 100 by 50; with anchor (0.5,0.5) at world (300,200) the origin is
    // (250,175).
    const float width = _contentSize.width * t.a;
    const float height = _contentSize.height * t.d;
    const Vec2 origin(anchorWorld.x - width * _anchorPoint.x,
                      anchorWorld.y - height * _anchorPoint.y);

    // Searched afresh each time: a clipping parent kept from an earlier search may no longer
    // be an ancestor, or no longer exist.
    _clippingParent = nullptr;
    // The walk stops at the first ancestor that is not a Layout, so a clipping layout above a
    // plain node is not found.
    for (Node* up = _parent; up; up = up->getParent()) {
        Layout* layout = asLayout(up);
        if (layout == nullptr) break;
        if (layout->isClippingEnabled()) {
            _clippingParent = layout;
            break;
        }
    }

    if (_clippingParent == nullptr) {
        _clippingRect = Rect(origin.x, origin.y, width, height);
    } else {
        // Recursive: the parent's own rectangle is already clipped by its ancestors, so one
        // intersection per level suffices.
        const Rect parentRect = _clippingParent->getClippingRect();
        float x = origin.x;
        float y = origin.y;
        float w = width;
        float h = height;
        // Clamps each edge to the parent's rectangle, e.g. origin.x -10 with width 100 inside a
        // parent spanning 0 to 50 gives x 0 and width 90 - 40 = 50.
        if (origin.x < parentRect.getMinX()) {
            x = parentRect.getMinX();
            w += origin.x - parentRect.getMinX();
        }
        if (origin.x + width > parentRect.getMaxX()) w -= origin.x + width - parentRect.getMaxX();
        if (origin.y + height > parentRect.getMaxY()) {
            h -= origin.y + height - parentRect.getMaxY();
        }
        if (origin.y < parentRect.getMinY()) {
            y = parentRect.getMinY();
            h += origin.y - parentRect.getMinY();
        }
        // A layout wholly outside its clipping parent ends up with zero width or height, not a
        // negative one.
        _clippingRect = Rect(x, y, std::max(w, 0.0f), std::max(h, 0.0f));
    }
    _clippingRectDirty = false;
    return _clippingRect;
}

void Layout::onBeforeVisitScissor() {
    GLView* view = openGLView();
    if (view == nullptr) return;
    // The prior scissor state and rectangle are saved so onAfterVisitScissor can restore them once
    // the children are drawn.
    _scissorOldState = view->isScissorEnabled();
    if (!_scissorOldState) gles::enable(GL_SCISSOR_TEST);
    const Rect clippingRect = getClippingRect();
    _clippingOldRect = view->getScissorRect();
    // Skipped when the rectangle already matches, avoiding a redundant scissor update.
    if (!clippingRect.equals(_clippingOldRect)) {
        view->setScissorInPoints(clippingRect.origin.x, clippingRect.origin.y,
                                 clippingRect.size.width, clippingRect.size.height);
    }
}

void Layout::onAfterVisitScissor() {
    GLView* view = openGLView();
    if (view == nullptr) return;
    // If scissoring was on before, the previous rectangle is put back; otherwise the test is
    // disabled again, undoing what onBeforeVisitScissor enabled.
    if (_scissorOldState) {
        if (!_clippingOldRect.equals(_clippingRect)) {
            view->setScissorInPoints(_clippingOldRect.origin.x, _clippingOldRect.origin.y,
                                     _clippingOldRect.size.width, _clippingOldRect.size.height);
        }
    } else {
        gles::disable(GL_SCISSOR_TEST);
    }
}

// ---- Drawing -------------------------------------------------------------------------------

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // An invisible layout neither lays out nor draws.
    if (!_visible) return;
    // Renderers and children are positioned before drawing, so changes made this frame appear in
    // it.
    adaptRenderers();
    doLayout();
    if (!_clippingEnabled) {
        Widget::visit(renderer, parentTransform, parentFlags);
        return;
    }
    switch (_clippingType) {
        case ClippingType::STENCIL:
            stencilClippingVisit(renderer, parentTransform, parentFlags);
            break;
        case ClippingType::SCISSOR:
            scissorClippingVisit(renderer, parentTransform, parentFlags);
            break;
    }
}

// Queues, inside one render group, the stencil setup, the quad drawn into the stencil, the switch
// to drawing content, the children and the stencil teardown; the group keeps these commands
// together and in order.
void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform,
                                  uint32_t parentFlags) {
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    pushModelView();

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmdStencil.init(_globalZOrder);
    _beforeVisitCmdStencil.func = [this] { _stencilStateManager->onBeforeVisit(); };
    renderer->addCommand(&_beforeVisitCmdStencil);

    Texture2D* white = Sprite::getWhiteTexture();
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(
        GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    // The quad is drawn only when stencil clipping is active and the white texture, shader state
    // and camera check all pass; the stencil setup and teardown commands are queued either way.
    if (_stencilActive && white && state && isVisitableByVisitingCamera()) {
        // Two triangles over the four vertices in tl, bl, tr, br order: tl-bl-tr and br-tr-bl.
        static uint16_t quadIndices[6] = {0, 1, 2, 3, 2, 1};
        TrianglesCommand::Triangles triangles;
        triangles.verts = &_stencilQuad.tl;
        triangles.indices = quadIndices;
        triangles.vertCount = 4;
        triangles.indexCount = 6;
        _stencilCommand.init(_globalZOrder, white->getName(), state, BlendFunc::ALPHA_PREMULTIPLIED,
                             triangles, _modelViewTransform, flags);
        renderer->addCommand(&_stencilCommand);
    }

    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [this] { _stencilStateManager->onAfterDrawStencil(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    sortAllChildren();
    sortAllProtectedChildren();
    // Children with negative z are drawn before the layout itself; the returned indices mark where
    // each list resumes after draw.
    const std::ptrdiff_t firstChild = visitNegativeZ(_children, renderer, flags);
    const std::ptrdiff_t firstProtected = visitNegativeZ(_protectedChildren, renderer, flags);
    if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);
    visitFrom(_protectedChildren, firstProtected, renderer, flags);
    visitFrom(_children, firstChild, renderer, flags);

    _afterVisitCmdStencil.init(_globalZOrder);
    _afterVisitCmdStencil.func = [this] { _stencilStateManager->onAfterVisit(); };
    renderer->addCommand(&_afterVisitCmdStencil);

    // Pops the group and model view pushed at the start; every push here has its matching pop.
    renderer->popGroup();
    popModelView();
}

void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform,
                                  uint32_t parentFlags) {
    // A dirty parent transform may have moved the layout in the world, so the cached clip
    // rectangle is rebuilt.
    if (parentFlags & FLAGS_DIRTY_MASK) _clippingRectDirty = true;
    _beforeVisitCmdScissor.init(_globalZOrder);
    _beforeVisitCmdScissor.func = [this] { onBeforeVisitScissor(); };
    renderer->addCommand(&_beforeVisitCmdScissor);

    // The children are visited between the two scissor commands, so the scissor covers exactly
    // their drawing.
    ProtectedNode::visit(renderer, parentTransform, parentFlags);

    _afterVisitCmdScissor.init(_globalZOrder);
    _afterVisitCmdScissor.func = [this] { onAfterVisitScissor(); };
    renderer->addCommand(&_afterVisitCmdScissor);
}

// ---- Cloning -------------------------------------------------------------------------------

Widget* Layout::createCloneInstance() { return create(); }

void Layout::copySpecialProperties(Widget* model) {
    auto* layout = dynamic_cast<Layout*>(model);
    if (layout == nullptr) return;
    // Nine-slice is set before the image so the image loads in the right mode; clipping is enabled
    // before its type is set, and setClippingType then re-applies the enabled state under the new
    // type.
    setBackGroundImageScale9Enabled(layout->_backGroundScale9Enabled);
    setBackGroundImage(layout->_backGroundImageFileName, layout->_bgImageTexType);
    setBackGroundImageCapInsets(layout->_backGroundImageCapInsets);
    setBackGroundColorType(layout->_colorType);
    setBackGroundColor(layout->_cColor);
    setBackGroundColor(layout->_gStartColor, layout->_gEndColor);
    setBackGroundColorOpacity(layout->_cOpacity);
    setBackGroundColorVector(layout->_alongVector);
    setLayoutType(layout->_layoutType);
    setClippingEnabled(layout->_clippingEnabled);
    setClippingType(layout->_clippingType);
    // Focus options are plain fields and are copied directly.
    _loopFocus = layout->_loopFocus;
    _passFocusToChild = layout->_passFocusToChild;
    _isInterceptTouch = layout->_isInterceptTouch;
}

// ---- Focus ---------------------------------------------------------------------------------

Layout* Layout::getParentLayout() const { return dynamic_cast<Layout*>(_parent); }

// Hands the search to the Widget-level search with this layout as the current widget, moving focus
// out of this layout.
Widget* Layout::widgetFormOfSearch(FocusDirection direction) {
    return Widget::findNextFocusedWidget(direction, this);
}

Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    // Past the depth limit the search gives up and keeps the current widget.
    if (s_focusSearchDepth >= kMaxFocusSearchDepth) return current;
    DepthGuard guard(s_focusSearchDepth);

    // Entered when focus is being passed into this layout or the layout itself holds focus; the
    // flag is cleared first so the next search through this layout takes the normal path.
    if (_isFocusPassing || isFocused()) {
        _isFocusPassing = false;
        Layout* parent = getParentLayout();
        if (_passFocusToChild) {
            Widget* widget = passFocusToChild(direction, current);
            if (widget == nullptr) return nullptr;
            // passFocusToChild returns this layout when no child can take focus; a layout result
            // then bubbles up to the parent with this layout as current.
            if (asLayout(widget) && parent) {
                parent->_isFocusPassing = true;
                return parent->findNextFocusedWidget(direction, this);
            }
            return widget;
        }
        if (parent) {
            parent->_isFocusPassing = true;
            return parent->findNextFocusedWidget(direction, this);
        }
        return this;
    }
    if (current == nullptr) return nullptr;
    // A current widget that lost focus and is no plain layout is returned unchanged.
    if (!current->isFocused() && !asLayout(current)) return current;

    // Moving along the layout's axis steps through its children; RELATIVE and ABSOLUTE layouts
    // keep the current widget.
    const bool previous = (_layoutType == Type::HORIZONTAL && direction == FocusDirection::LEFT) ||
                          (_layoutType == Type::VERTICAL && direction == FocusDirection::UP);
    const bool next = (_layoutType == Type::HORIZONTAL && direction == FocusDirection::RIGHT) ||
                      (_layoutType == Type::VERTICAL && direction == FocusDirection::DOWN);
    if (previous) return getPreviousFocusedWidget(direction, current);
    if (next) return getNextFocusedWidget(direction, current);
    if (_layoutType != Type::HORIZONTAL && _layoutType != Type::VERTICAL) return current;
    // Across the layout's own direction.
    if (isLastWidgetInContainer(this, direction) &&
        !isWidgetAncestorSupportLoopFocus(current, direction)) {
        return current;
    }
    return widgetFormOfSearch(direction);
}

Widget* Layout::enterFocusTarget(FocusDirection direction, Widget* current, Widget* target) {
    // Entering a nested layout marks it as receiving focus and searches from itself, so its first
    // branch picks one of its children.
    if (Layout* layout = asLayout(target)) {
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, target);
    return target;
}

Widget* Layout::focusAtEnd(FocusDirection direction, Widget* current) {
    (void)direction;
    // At the end a layout stays current; otherwise the widget that already holds focus is
    // returned.
    return asLayout(current) ? current : _focusedWidget;
}

Widget* Layout::getNextFocusedWidget(FocusDirection direction, Widget* current) {
    return stepFocusAmongChildren(direction, current, 1);
}

Widget* Layout::getPreviousFocusedWidget(FocusDirection direction, Widget* current) {
    return stepFocusAmongChildren(direction, current, -1);
}

Widget* Layout::stepFocusAmongChildren(FocusDirection direction, Widget* current, int step) {
    // Each step moves to another child, so a search that has taken more steps than there are
    // children has gone round without finding a focus-enabled widget: stop there.
    const std::ptrdiff_t count = _children.size();
    // At most count + 1 steps; e.g. with 3 children and looping focus, a circle of children that
    // cannot take focus ends after 4 steps.
    for (std::ptrdiff_t taken = 0; taken <= count; ++taken) {
        // The index is recomputed from current each step because current advances to each skipped
        // child; a current that is not a child gives -1 plus step.
        const std::ptrdiff_t index = indexOf(_children, current) + step;
        Widget* widget = nullptr;
        if (index >= 0 && index < count) {
            widget = getChildWidgetByIndex(index);
            // A null result inside the range means no child is a Widget, so focus stays put.
            if (widget == nullptr) return current;
        } else if (!_loopFocus) {
            // Without looping, stepping off either end stays put at the outermost edge unless a
            // looping ancestor exists; otherwise the search leaves this layout.
            if (isLastWidgetInContainer(current, direction) &&
                !isWidgetAncestorSupportLoopFocus(this, direction)) {
                return focusAtEnd(direction, current);
            }
            return widgetFormOfSearch(direction);
        } else {
            if (!checkFocusEnabledChild()) return focusAtEnd(direction, current);
            // Looping focus wraps round to the child at the other end.
            widget = getChildWidgetByIndex(step > 0 ? 0 : count - 1);
            if (widget == nullptr) return focusAtEnd(direction, current);
        }
        if (widget->isFocusEnabled()) return enterFocusTarget(direction, current, widget);
        current = widget;
    }
    return focusAtEnd(direction, current);
}

Widget* Layout::passFocusToChild(FocusDirection direction, Widget* current) {
    // Returning this tells findNextFocusedWidget that nothing inside can take focus.
    if (!checkFocusEnabledChild()) return this;
    findProperSearchingFunctor(direction, _focusedWidget);
    // Without a policy the first child is used.
    const int index = onPassFocusToChild ? onPassFocusToChild(direction, _focusedWidget) : 0;
    Widget* widget = getChildWidgetByIndex(index);
    if (widget == nullptr) return this;
    return enterFocusTarget(direction, current, widget);
}

void Layout::findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget) {
    // Compares the base widget's centre with the first plain widget found depth-first; e.g. moving
    // LEFT from x 100 when that widget sits at x 300 gives p.x <= q.x and picks the farthest
    // child.
    if (baseWidget == nullptr) return;
    Widget* firstPlain = findFirstNonLayoutWidget();
    bool farthest = false;
    if (firstPlain) {
        const Vec2 p = getWorldCenterPoint(baseWidget);
        const Vec2 q = getWorldCenterPoint(firstPlain);
        farthest = (direction == FocusDirection::LEFT && p.x <= q.x) ||
                   (direction == FocusDirection::RIGHT && p.x > q.x) ||
                   (direction == FocusDirection::UP && p.y >= q.y) ||
                   (direction == FocusDirection::DOWN && p.y <= q.y);
    }
    if (farthest) {
        onPassFocusToChild = [this](FocusDirection d, Widget* base) {
            return findFarthestChildWidgetIndex(d, base);
        };
    } else {
        onPassFocusToChild = [this](FocusDirection d, Widget* base) {
            return findNearestChildWidgetIndex(d, base);
        };
    }
}

int Layout::findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget) {
    // Without a usable base widget the first focus-enabled child wins.
    if (baseWidget == nullptr || baseWidget == this) return findFirstFocusEnabledWidgetIndex();
    // Relies on the four directions coming first in FocusDirection's order; any later value yields
    // index 0.
    if (static_cast<int>(direction) > static_cast<int>(FocusDirection::DOWN)) return 0;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    float best = FLT_MAX;
    int found = 0;
    for (std::ptrdiff_t i = 0; i < _children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(_children.at(i));
        if (widget == nullptr || !widget->isFocusEnabled()) continue;
        float distance;
        // A nested layout is measured by its nearest descendant; ties keep the earlier index
        // because the comparison is strict.
        if (Layout* layout = asLayout(widget)) {
            distance = layout->calculateNearestDistance(baseWidget);
        } else {
            distance = base.distance(getWorldCenterPoint(widget));
        }
        if (distance < best) {
            best = distance;
            found = static_cast<int>(i);
        }
    }
    return found;
}

int Layout::findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget) {
    // Mirrors the nearest search with the largest distance; it too falls back to index 0 when no
    // child can take focus.
    if (baseWidget == nullptr || baseWidget == this) return findFirstFocusEnabledWidgetIndex();
    if (static_cast<int>(direction) > static_cast<int>(FocusDirection::DOWN)) return 0;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    float best = -FLT_MAX;
    int found = 0;
    for (std::ptrdiff_t i = 0; i < _children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(_children.at(i));
        if (widget == nullptr || !widget->isFocusEnabled()) continue;
        float distance;
        if (Layout* layout = asLayout(widget)) {
            distance = layout->calculateFarthestDistance(baseWidget);
        } else {
            distance = base.distance(getWorldCenterPoint(widget));
        }
        if (distance > best) {
            best = distance;
            found = static_cast<int>(i);
        }
    }
    return found;
}

float Layout::calculateNearestDistance(Widget* baseWidget) {
    float best = FLT_MAX;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    for (Node* child : _children) {
        float distance = FLT_MAX;
        // Nested layouts are descended into whether or not they can take focus themselves.
        if (Layout* layout = asLayout(child)) {
            distance = layout->calculateNearestDistance(baseWidget);
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            if (!widget->isFocusEnabled()) continue;
            // Fractions are dropped, e.g. 12.7 counts as 12, so children closer than one point
            // apart tie.
            distance = std::trunc(base.distance(getWorldCenterPoint(widget)));
        } else {
            continue;
        }
        if (distance < best) best = distance;
    }
    // Stays FLT_MAX when no descendant can take focus, so such a layout never wins the nearest
    // search.
    return best;
}

float Layout::calculateFarthestDistance(Widget* baseWidget) {
    float best = -FLT_MAX;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    for (Node* child : _children) {
        float distance = -FLT_MAX;
        if (Layout* layout = asLayout(child)) {
            distance = layout->calculateFarthestDistance(baseWidget);
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            if (!widget->isFocusEnabled()) continue;
            distance = std::trunc(base.distance(getWorldCenterPoint(widget)));
        } else {
            continue;
        }
        if (distance > best) best = distance;
    }
    // Stays -FLT_MAX when no descendant can take focus, so such a layout never wins the farthest
    // search.
    return best;
}

int Layout::findFirstFocusEnabledWidgetIndex() {
    for (std::ptrdiff_t i = 0; i < _children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(_children.at(i));
        if (widget && widget->isFocusEnabled()) return static_cast<int>(i);
    }
    // Returns 0 also when no child can take focus, the same answer as a focusable first child.
    return 0;
}

Widget* Layout::findFirstNonLayoutWidget() {
    for (Node* child : _children) {
        if (Layout* layout = asLayout(child)) {
            // Layouts are searched into, not returned, so the result is the first plain widget in
            // depth-first order.
            if (Widget* found = layout->findFirstNonLayoutWidget()) return found;
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            return widget;
        }
    }
    return nullptr;
}

Widget* Layout::getChildWidgetByIndex(std::ptrdiff_t index) const {
    const std::ptrdiff_t count = _children.size();
    // Searches forward from the index, then backward below it; e.g. children [node, button] with
    // index 0 give the button, and an index past the end starts the backward pass at the last
    // child.
    if (index < 0) index = 0;
    for (std::ptrdiff_t i = index; i < count; ++i) {
        if (auto* widget = dynamic_cast<Widget*>(_children.at(i))) return widget;
    }
    for (std::ptrdiff_t i = std::min(index, count) - 1; i >= 0; --i) {
        if (auto* widget = dynamic_cast<Widget*>(_children.at(i))) return widget;
    }
    return nullptr;
}

bool Layout::checkFocusEnabledChild() const {
    for (Node* child : _children) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget && widget->isFocusEnabled()) return true;
    }
    return false;
}

Vec2 Layout::getWorldCenterPoint(Widget* widget) const {
    const Layout* layout = asLayout(widget);
    // Layouts are measured by their accumulated child sizes, not their own content size.
    const Size size = layout ? layout->getLayoutAccumulatedSize() : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

Size Layout::getLayoutAccumulatedSize() const {
    Size total;
    int plainWidgets = 0;
    for (Node* child : _children) {
        if (const Layout* layout = asLayout(child)) {
            const Size size = layout->getLayoutAccumulatedSize();
            total.width += size.width;
            total.height += size.height;
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            ++plainWidgets;
            Margin margin;
            if (LayoutParameter* parameter = widget->getLayoutParameter()) {
                margin = parameter->getMargin();
            }
            const Size size = widget->getContentSize();
            // Each plain widget adds its size plus half its margins; nested layouts add their own
            // accumulated size.
            total.width += size.width + (margin.left + margin.right) * 0.5f;
            total.height += size.height + (margin.top + margin.bottom) * 0.5f;
        }
    }
    if (plainWidgets > 0) {
        const float n = static_cast<float>(plainWidgets);
        // Along the other axis the total becomes the average, e.g. widths 40 and 60 in a VERTICAL
        // layout give 100 - 100 / 2 = 50; nested layout sizes are already in the total before this
        // division.
        if (_layoutType == Type::VERTICAL) total.width -= (n - 1) * total.width / n;
        if (_layoutType == Type::HORIZONTAL) total.height -= (n - 1) * total.height / n;
    }
    return total;
}

bool Layout::isLastWidgetInContainer(Widget* widget, FocusDirection direction) const {
    // Climbs ancestor by ancestor; the widget is last only if it sits at the edge facing the
    // direction at every linear level up to the first non-Layout parent.
    for (Widget* current = widget; current;) {
        Layout* parent = asLayout(current->getParent());
        if (parent == nullptr) return true;
        const Vector<Node*>& children = parent->getChildren();
        const std::ptrdiff_t index = indexOf(children, current);
        const bool first = index == 0;
        const bool last = index == children.size() - 1;
        if (parent->getLayoutType() == Type::HORIZONTAL) {
            if (direction == FocusDirection::LEFT && !first) return false;
            if (direction == FocusDirection::RIGHT && !last) return false;
        } else if (parent->getLayoutType() == Type::VERTICAL) {
            if (direction == FocusDirection::UP && !first) return false;
            if (direction == FocusDirection::DOWN && !last) return false;
        } else {
            // A RELATIVE or ABSOLUTE ancestor means the widget is never treated as last.
            return false;
        }
        current = parent;
    }
    return true;
}

bool Layout::isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const {
    for (Layout* parent = asLayout(widget->getParent()); parent;
         parent = asLayout(parent->getParent())) {
        // Ancestors without looping focus are passed over; the first looping one whose axis
        // matches the direction decides true.
        if (!parent->isLoopFocus()) continue;
        const bool vertical = direction == FocusDirection::UP || direction == FocusDirection::DOWN;
        switch (parent->getLayoutType()) {
            case Type::VERTICAL:
                if (vertical) return true;
                break;
            case Type::HORIZONTAL:
                if (!vertical) return true;
                break;
            // A looping ancestor that is neither VERTICAL nor HORIZONTAL ends the search with
            // false.
            default:
                return false;
        }
    }
    return false;
}

}  // namespace ui
}  // namespace engine
