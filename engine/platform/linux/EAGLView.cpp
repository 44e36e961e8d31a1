#include "engine/platform/linux/EAGLView.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_EGL
#include <GLFW/glfw3native.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/MainThread.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/NotificationCenter.h"
#include "engine/gl/GLStateCache.h"
#include "engine/log/Log.h"
#include "engine/platform/linux/ApplicationState.h"
#include "engine/platform/linux/EscapedText.h"
#include "engine/platform/linux/MallocTuning.h"
#include "engine/platform/linux/TextInputLinux.h"
#include "engine/platform/linux/X11WindowWatch.h"
#include "engine/scene/GLView.h"

namespace engine {
namespace {

// OpenGL ES 3.0's separate read and draw bindings, which the 2.0 headers do not name.
constexpr GLenum kReadFramebuffer = 0x8CA8;
constexpr GLenum kDrawFramebuffer = 0x8CA9;
constexpr int kFirstVersionWithBlit = 3;

// GLFW starts with the first window and stays for the life of the process, like the EGL
// display of the headless contexts: ending it unloads the GL driver, whose allocations then
// outlive their code.
bool g_glfwStarted = false;

// Why the view being made could not be: the first line the window system logged, and the first
// of the view's own. Main thread only, like the views.
std::string g_windowSystemFailure;
std::string g_viewFailure;

// Logs a line and keeps the first of them in `kept`.
void logFailure(std::string& kept, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logFailure(std::string& kept, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    log("%s", line);
    if (kept.empty()) kept = line;
}

void onGlfwError(int code, const char* description) {
    logFailure(g_windowSystemFailure, "GLFW: %s (error 0x%05X)", description, code);
}

bool startGlfw() {
    if (!g_glfwStarted) {
        keepFrameMemoryInHeap();
        glfwSetErrorCallback(&onGlfwError);
        g_glfwStarted = glfwInit() == GLFW_TRUE;
    }
    return g_glfwStarted;
}

// "OpenGL ES 3.2 Mesa ..." gives 3.
int contextMajorVersion() {
    const auto* version = reinterpret_cast<const char*>(gles::getString(GL_VERSION));
    int major = 0;
    int minor = 0;
    if (!version || std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) != 2) {
        return 0;
    }
    return major;
}

EAGLView* viewOf(GLFWwindow* window) {
    return static_cast<EAGLView*>(glfwGetWindowUserPointer(window));
}

}  // namespace

EAGLView::SurfaceKind EAGLView::surfaceKindFromEnvironment() {
    const char* asked = std::getenv("DDZ_WINDOW");
    if (asked && std::strcmp(asked, "1") == 0) return SurfaceKind::Window;
    if (asked && std::strcmp(asked, "0") == 0) return SurfaceKind::Headless;
    if (asked && *asked) {
        log("EAGLView: DDZ_WINDOW \"%s\" is neither 0 nor 1; ignored", escapeForLog(asked).c_str());
    }
    const char* display = std::getenv("DISPLAY");
    return display && *display ? SurfaceKind::Window : SurfaceKind::Headless;
}

const std::string& EAGLView::lastCreateFailure() {
    return g_windowSystemFailure.empty() ? g_viewFailure : g_windowSystemFailure;
}

std::unique_ptr<EAGLView> EAGLView::create(const Options& options) {
    g_windowSystemFailure.clear();
    g_viewFailure.clear();
    std::unique_ptr<EAGLView> view(new EAGLView(options));
    if (options.kind == SurfaceKind::Window) {
        if (!view->openWindow()) {
            return nullptr;
        }
        view->_renderer = ES2Renderer::createWithContext(
            GLContextEGL::adopt(glfwGetEGLDisplay(), glfwGetEGLContext(view->_window.get()),
                                glfwGetEGLSurface(view->_window.get())),
            options.depthFormat, options.pixelFormat);
    } else {
        view->_renderer = ES2Renderer::create(options.depthFormat, options.pixelFormat);
    }
    if (!view->_renderer) {
        logFailure(g_viewFailure, "OpenGL ES 2.0 is required.");
        return nullptr;
    }
    if (view->isWindowed()) {
        view->_canBlit = contextMajorVersion() >= kFirstVersionWithBlit;
        if (!view->_canBlit) {
            log("EAGLView: the window's context cannot blit; frames are drawn but not shown");
        }
    }
    // A view that cannot draw would only present zeros: it is not made.
    if (!view->_renderer->resizeTo(view->getWidth(), view->getHeight())) {
        logFailure(g_viewFailure, "EAGLView: the %d x %d frame buffer is incomplete; no view",
                   view->getWidth(), view->getHeight());
        return nullptr;
    }
    view->_laidOutScale = options.contentScale;
    return view;
}

EAGLView::EAGLView(const Options& options) : _options(options) {}

EAGLView::~EAGLView() = default;

void EAGLView::DestroyWindow::operator()(GLFWwindow* window) const {
    X11WindowWatch::destroy(window);
}

bool EAGLView::openWindow() {
    if (!startGlfw()) {
        logFailure(g_viewFailure,
                   "EAGLView: no window can be opened (GLFW cannot start; is there a display?)");
        return false;
    }
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    // The frame buffer object has the depth and stencil; the window needs colour alone.
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    _window.reset(
        glfwCreateWindow(getWidth(), getHeight(), _options.title.c_str(), nullptr, nullptr));
    if (!_window) {
        logFailure(g_viewFailure, "EAGLView: the %d x %d window cannot be opened", getWidth(),
                   getHeight());
        return false;
    }
    X11WindowWatch::watch(_window.get());
    glfwSetWindowUserPointer(_window.get(), this);
    glfwSetMouseButtonCallback(_window.get(), &EAGLView::onMouseButton);
    glfwSetCursorPosCallback(_window.get(), &EAGLView::onCursorPos);
    glfwSetWindowCloseCallback(_window.get(), &EAGLView::onClose);
    glfwSetCharCallback(_window.get(), &EAGLView::onCharacter);
    glfwSetKeyCallback(_window.get(), &EAGLView::onKey);
    glfwMakeContextCurrent(_window.get());
    // The run loop paces frames; waiting for the screen as well would halve the rate.
    glfwSwapInterval(0);
    return true;
}

int EAGLView::getWidth() const {
    return static_cast<int>(static_cast<float>(static_cast<int>(_options.widthPoints)) *
                            _options.contentScale);
}

int EAGLView::getHeight() const {
    return static_cast<int>(static_cast<float>(static_cast<int>(_options.heightPoints)) *
                            _options.contentScale);
}

void EAGLView::setContentScaleFactor(float scale) {
    _options.contentScale = scale;
    if (_layoutPending) {
        return;
    }
    _layoutPending = true;
    std::weak_ptr<bool> alive = _alive;
    MainThreadQueue::getInstance().post([this, alive] {
        if (alive.lock()) {
            layoutSubviews();
        }
    });
}

bool EAGLView::layoutSubviews() {
    _layoutPending = false;
    if (hasLiveWindow()) {
        glfwSetWindowSize(_window.get(), getWidth(), getHeight());
    }
    makeCurrent();
    const bool complete = _renderer->resizeTo(getWidth(), getHeight());
    if (!complete) {
        // The surface the view had still draws; a frame buffer that cannot would show zeros.
        log("EAGLView: the %d x %d frame buffer is incomplete; keeping scale %g", getWidth(),
            getHeight(), static_cast<double>(_laidOutScale));
        _options.contentScale = _laidOutScale;
        if (hasLiveWindow()) {
            glfwSetWindowSize(_window.get(), getWidth(), getHeight());
        }
        _renderer->resizeTo(getWidth(), getHeight());
    }
    _laidOutScale = _options.contentScale;
    if (_layoutFrame && isMainThread()) {
        _layoutFrame();
    }
    return complete;
}

bool EAGLView::makeCurrent() {
    if (!_renderer->context().isCurrent() && !_renderer->context().makeCurrent()) {
        return false;
    }
    return true;
}

void EAGLView::swapBuffers() {
    GLint bound = 0;
    gles::getIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    const auto frameBuffer = static_cast<GLint>(_renderer->defaultFrameBuffer());
    // The depth of a finished frame is never read again; telling the driver spares it. A depth
    // buffer still holding only its clear value is kept instead: the next frame then need not
    // clear it again.
    if (_options.depthFormat != 0 && bound == frameBuffer && !GL::isDepthBufferCleared()) {
        const GLenum depth[] = {GL_DEPTH_ATTACHMENT};
        gles::discardFramebufferEXT(GL_FRAMEBUFFER, 1, depth);
    }
    noteWindowLoss();
    if (hasLiveWindow()) {
        presentToWindow();
        gles::bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    } else {
        gles::flush();
    }
    ++_presentedFrames;
}

void EAGLView::presentToWindow() {
    if (!_canBlit) {
        _renderer->context().swapBuffers();
        return;
    }
    // The blit obeys the scissor box; the whole frame goes to the window whatever the game set.
    const bool scissor = gles::isEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    if (scissor) {
        gles::disable(GL_SCISSOR_TEST);
    }
    gles::bindFramebuffer(kReadFramebuffer, _renderer->defaultFrameBuffer());
    gles::bindFramebuffer(kDrawFramebuffer, 0);
    const int width = getWidth();
    const int height = getHeight();
    const int lift = std::clamp(liftPixels(), 0, height);
    if (lift > 0) {
        GLfloat clear[4] = {};
        gles::getFloatv(GL_COLOR_CLEAR_VALUE, clear);
        gles::clearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gles::clear(GL_COLOR_BUFFER_BIT);
        gles::clearColor(clear[0], clear[1], clear[2], clear[3]);
    }
    // GL's rows count from the bottom: the frame's lower rows go up by the lift and its top
    // rows leave the window.
    gles::blitFramebuffer(0, 0, width, height - lift, 0, lift, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    _renderer->context().swapBuffers();
    if (scissor) {
        gles::enable(GL_SCISSOR_TEST);
    }
}

void EAGLView::pollEvents() {
    if (_window) {
        glfwPollEvents();
        noteWindowLoss();
    }
}

void EAGLView::noteWindowLoss() {
    if (hasLiveWindow()) _windowLost = X11WindowWatch::isGone(_window.get());
}

void EAGLView::hideWindow() {
    if (hasLiveWindow()) {
        glfwHideWindow(_window.get());
    }
}

void EAGLView::onMouseButton(GLFWwindow* window, int button, int action, int /*mods*/) {
    EAGLView* view = viewOf(window);
    if (!view || button != GLFW_MOUSE_BUTTON_LEFT) {
        return;
    }
    if (action == GLFW_PRESS && !view->_mouseDown) {
        // A press may come before any movement was reported (the window opened under the
        // cursor), so the position is asked for.
        double x = 0.0;
        double y = 0.0;
        glfwGetCursorPos(window, &x, &y);
        view->_touchLift = view->liftPixels();
        view->setCursor(window, x, y, view->_touchLift);
        if (view->_textInput &&
            view->_textInput->isOnEditingField(view->_cursorX, view->_cursorY)) {
            // A press on the text field is the field's own: the game sees no touch.
            view->_pressOnField = true;
            return;
        }
        if (view->_textInput) view->_textInput->beforeTouch();
        view->_mouseDown = true;
        view->mouseTouch(MousePhase::Press);
    } else if (action == GLFW_RELEASE && view->_pressOnField) {
        view->_pressOnField = false;
    } else if (action == GLFW_RELEASE && view->_mouseDown) {
        view->_mouseDown = false;
        view->mouseTouch(MousePhase::Release);
    }
}

void EAGLView::onCharacter(GLFWwindow* window, unsigned int codepoint) {
    EAGLView* view = viewOf(window);
    if (view && view->_textInput) view->_textInput->onCharacter(codepoint);
}

void EAGLView::onKey(GLFWwindow* window, int key, int /*scancode*/, int action, int mods) {
    EAGLView* view = viewOf(window);
    if (!view || !view->_textInput) {
        return;
    }
    view->_textInput->onKey(
        key, action, mods,
        [window] {
            const char* text = glfwGetClipboardString(window);
            return std::string(text ? text : "");
        },
        [window](const std::string& text) { glfwSetClipboardString(window, text.c_str()); });
}

void EAGLView::onCursorPos(GLFWwindow* window, double x, double y) {
    EAGLView* view = viewOf(window);
    if (!view) {
        return;
    }
    view->setCursor(window, x, y, view->_mouseDown ? view->_touchLift : view->liftPixels());
    if (view->_mouseDown) {
        view->mouseTouch(MousePhase::Drag);
    }
}

void EAGLView::setCursor(GLFWwindow* window, double x, double y, int lift) {
    // Window coordinates to pixels of the drawable (the same on X11; not on scaled screens).
    int windowWidth = 0;
    int windowHeight = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    glfwGetWindowSize(window, &windowWidth, &windowHeight);
    glfwGetFramebufferSize(window, &pixelWidth, &pixelHeight);
    const double scaleX = windowWidth > 0 ? static_cast<double>(pixelWidth) / windowWidth : 1.0;
    const double scaleY = windowHeight > 0 ? static_cast<double>(pixelHeight) / windowHeight : 1.0;
    _cursorX = static_cast<float>(x * scaleX);
    // The window shows the frame lifted: a row of the window is that many rows lower in it.
    _cursorY = static_cast<float>(y * scaleY) + static_cast<float>(lift);
}

int EAGLView::liftPixels() const { return _textInput ? _textInput->liftPixels() : 0; }

void EAGLView::onClose(GLFWwindow* window) {
    EAGLView* view = viewOf(window);
    if (!view) {
        return;
    }
    view->_closeRequested = true;
    NotificationCenter::getInstance().post(ApplicationState::kCloseRequested);
}

void EAGLView::mouseTouch(MousePhase phase) {
    if (!_touchTarget) {
        return;
    }
    intptr_t ids[] = {kMouseTouchId};
    float xs[] = {_cursorX};
    float ys[] = {_cursorY};
    if (phase == MousePhase::Press) {
        _touchTarget->handleTouchesBegin(1, ids, xs, ys);
    } else if (phase == MousePhase::Release) {
        _touchTarget->handleTouchesEnd(1, ids, xs, ys);
    } else {
        float forces[] = {0.0f};
        float maxForces[] = {0.0f};
        _touchTarget->handleTouchesMove(1, ids, xs, ys, forces, maxForces);
    }
}

}  // namespace engine
