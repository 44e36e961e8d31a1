/*
 * Connects the engine's GLView to one EAGLView, which it owns. The create variants take the size
 * from the platform profile and the formats from the GL context attributes via convertAttrs. They
 * build the EAGLView and hand it to createWithEAGLView, which wraps and autoreleases it. The
 * constructor registers the view as the EAGLView's touch target, and the destructor and end undo
 * that. Text input is hooked into both the EAGLView and the UI host until it is dropped.
 */
#include "engine/platform/linux/GLViewImpl.h"

#include "engine/log/Log.h"
#include "engine/platform/linux/DirectorCaller.h"
#include "engine/platform/linux/PlatformProfile.h"
#include "engine/platform/linux/RunLoop.h"

namespace engine {
namespace {

constexpr float kRetinaScale = 2.0f;

}  // namespace

GLViewImpl::SurfaceFormats GLViewImpl::convertAttrs(const SurfaceFormats& from) {
    const GLContextAttrs attrs = getGLContextAttrs();
    SurfaceFormats formats = from;
    // Example: attributes 8/8/8/8 with 24/8 give RGBA8 with depth-stencil; 8/8/8/0 with 16/0 match
    // no rule, so both formats stay those of `from`.
    if (attrs.redBits == 8 && attrs.greenBits == 8 && attrs.blueBits == 8 && attrs.alphaBits == 8) {
        formats.pixelFormat = ES2Renderer::kColorRGBA8;
    } else if (attrs.redBits == 5 && attrs.greenBits == 6 && attrs.blueBits == 5 &&
               attrs.alphaBits == 0) {
        formats.pixelFormat = ES2Renderer::kColorRGB565;
    }
    if (attrs.depthBits == 24 && attrs.stencilBits == 8) {
        formats.depthFormat = ES2Renderer::kDepth24Stencil8;
    } else if (attrs.depthBits == 0 && attrs.stencilBits == 0) {
        formats.depthFormat = 0;
    }
    return formats;
}

// Reads the formats back from the renderer, so it reports what the surface has rather than what
// convertAttrs asked for.
GLViewImpl::SurfaceFormats GLViewImpl::getSurfaceFormats() const {
    SurfaceFormats formats;
    formats.pixelFormat = _eaglView->renderer().pixelFormat();
    formats.depthFormat = _eaglView->renderer().depthFormat();
    return formats;
}

GLViewImpl* GLViewImpl::create(const std::string& viewName) {
    return create(viewName, EAGLView::surfaceKindFromEnvironment());
}

GLViewImpl* GLViewImpl::create(const std::string& viewName, EAGLView::SurfaceKind kind) {
    const PlatformProfile& profile = PlatformProfile::current();
    // The profile's width and height already follow its orientation.
    const Rect screen(0.0f, 0.0f, profile.screenWidth(), profile.screenHeight());
    return createWithRect(viewName, screen, profile.contentScale(), kind);
}

GLViewImpl* GLViewImpl::createWithRect(const std::string& viewName, const Rect& rect, float scale,
                                       EAGLView::SurfaceKind kind) {
    const SurfaceFormats formats = convertAttrs();
    EAGLView::Options options;
    options.widthPoints = rect.size.width;
    options.heightPoints = rect.size.height;
    options.contentScale = scale;
    options.pixelFormat = formats.pixelFormat;
    options.depthFormat = formats.depthFormat;
    options.kind = kind;
    // An empty name keeps the default title of Options.
    options.title = viewName.empty() ? options.title : viewName;
    return createWithEAGLView(EAGLView::create(options));
}

GLViewImpl* GLViewImpl::createWithEAGLView(std::unique_ptr<EAGLView> eaglView) {
    // A failed EAGLView::create arrives here as null.
    if (!eaglView) {
        return nullptr;
    }
    auto* view = new GLViewImpl(std::move(eaglView));
    view->autorelease();
    return view;
}

GLViewImpl::GLViewImpl(std::unique_ptr<EAGLView> eaglView) : _eaglView(std::move(eaglView)) {
    _eaglView->setTouchTarget(this);
    // The EAGL view's size serves both as the screen size and as the initial design resolution.
    const auto width = static_cast<float>(_eaglView->getWidth());
    const auto height = static_cast<float>(_eaglView->getHeight());
    _screenSize = Size(width, height);
    _designResolutionSize = Size(width, height);
}

GLViewImpl::~GLViewImpl() {
    // Text input is unhooked while the EAGL view still exists.
    dropTextInput();
    if (_eaglView) {
        _eaglView->setTouchTarget(nullptr);
    }
}

void GLViewImpl::setTextInput(std::unique_ptr<TextInputLinux> input) {
    // The old input is unhooked before the new one is registered, so neither the EAGL view nor the
    // UI host is left pointing at a destroyed input.
    dropTextInput();
    _textInput = std::move(input);
    if (!_textInput) return;
    _eaglView->setTextInput(_textInput.get());
    ui::setTextInputHost(_textInput.get());
}

void GLViewImpl::dropTextInput() {
    if (!_textInput) return;
    // Clears the host only if it is still this input, leaving another view's host alone.
    if (ui::getTextInputHost() == _textInput.get()) ui::setTextInputHost(nullptr);
    if (_eaglView) _eaglView->setTextInput(nullptr);
    _textInput.reset();
}

void GLViewImpl::end() {
    RunLoop& loop = DirectorCaller::sharedDirectorCaller()->runLoop();
    // The run loop is fetched through the caller before the caller is destroyed.
    DirectorCaller::destroy();
    loop.stop();
    _eaglView->hideWindow();
    _eaglView->setTouchTarget(nullptr);
    // Comes last: nothing touches the view after it gives up its reference.
    release();
}

void GLViewImpl::swapBuffers() { _eaglView->swapBuffers(); }

void GLViewImpl::setIMEKeyboardState(bool open) { ui::TextResponder::setGLView(open); }

bool GLViewImpl::windowShouldClose() { return _eaglView->closeRequested(); }

void GLViewImpl::pollEvents() { _eaglView->pollEvents(); }

bool GLViewImpl::setContentScaleFactor(float scaleFactor) {
    _scaleX = scaleFactor;
    _scaleY = scaleFactor;
    _eaglView->setContentScaleFactor(scaleFactor);
    return true;
}

float GLViewImpl::getContentScaleFactor() const { return _eaglView->getContentScaleFactor(); }

bool GLViewImpl::isRetinaDisplay() const {
    // Exact comparison: only a scale of exactly 2 counts.
    return _eaglView->getContentScaleFactor() == kRetinaScale;
}

}  // namespace engine
