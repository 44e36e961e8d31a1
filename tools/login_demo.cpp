// The hall's two login boxes end to end: the application starts with a Linux GL view
// (headless unless a window is asked for) and its keyboard and text input, and a login panel
// holds the account and the password box as the hall builds them. A script then taps the
// account box and types "abc" through the window's character callback, taps the password box
// and lets an input method compose and commit "密码", and presses Return. It prints the
// delegate's log and how far the view is lifted for the on-screen keyboard at each step,
// writes the last frame as a PNG and reads it back: the account box must show its text and
// the password box six dots (one per byte of the two three-byte characters).
//
//     login_demo [--window] [--out file.png] [--editing-out file.png] [--keyboard-height H]
//
// The keyboard's height is in points, as a platform profile gives it; the default is a
// tablet's landscape keyboard, tall enough to reach the password box, so the view lifts for it
// and comes back. Headless the run loop steps in virtual time; with --window it runs in real
// time in a window. Exits 0 when the script ran, the frames were written and the read-back
// shows the text, the dots and the view back at rest; otherwise 1, each check that failed
// named on standard error; 2 for a mistake on the command line.

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/core/Color.h"
#include "engine/platform/linux/ApplicationState.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/platform/linux/PlatformProfile.h"
#include "engine/platform/linux/RunLoop.h"
#include "engine/platform/linux/TextInputLinux.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/TextInputHost.h"
#include "tools/CommandLine.h"
#include "tools/DemoApplication.h"
#include "tools/DemoPicture.h"

namespace {

using engine::Color3B;
using engine::Size;
using engine::Vec2;
using engine::ui::EditBox;

constexpr float kDesignWidth = 960.0f;
constexpr float kDesignHeight = 640.0f;
constexpr float kDefaultKeyboardPoints = 352.0f;
const Color3B kTextColour(79, 21, 6);
const engine::Color4B kTableColour(24, 88, 56, 255);
constexpr const char* kBackgroundFrame = "editback.png";
// What the script types into the account box, what the input method commits into the password
// box, and the dots that the password box shows for it (one per byte).
constexpr const char* kTypedAccount = "abc";
constexpr const char* kCommittedPassword = "密码";
constexpr int kPasswordDots = 6;

struct Options {
    bool window = false;
    std::string out = "login_demo.png";
    std::string editingOut;
    float keyboardPoints = kDefaultKeyboardPoints;
};

bool parseOptions(int argc, char** argv, Options& options, tools::CommandLine& line) {
    options.window =
        engine::EAGLView::surfaceKindFromEnvironment() == engine::EAGLView::SurfaceKind::Window;
    line.flag("--window", options.window);
    line.text("--out", options.out);
    line.text("--editing-out", options.editingOut);
    line.number("--keyboard-height", options.keyboardPoints, 0.0f,
                engine::PlatformProfile::kMaxScreenPoints);
    return line.parse(argc, argv);
}

// What the login layer hears from its boxes. A password's text is never printed.
class LoginLog : public engine::ui::EditBoxDelegate {
  public:
    void editBoxEditingDidBegin(EditBox* box) override { print(box, "began"); }
    void editBoxEditingDidEnd(EditBox* box) override { print(box, "ended"); }
    void editBoxTextChanged(EditBox* box, const std::string& text) override {
        if (box->getInputFlag() == EditBox::InputFlag::PASSWORD) {
            print(box, "changed (" + std::to_string(text.size()) + " bytes, hidden)");
        } else {
            print(box, "changed \"" + text + "\"");
        }
    }
    void editBoxReturn(EditBox* box) override { print(box, "return"); }

  private:
    static void print(EditBox* box, const std::string& what) {
        std::printf("delegate: %s %s\n", box->getName().c_str(), what.c_str());
    }
};

// The boxes' nine-slice background, our own picture: a light field in a brown frame.
void addBackgroundFrame() {
    constexpr int kSide = 24;
    constexpr int kBorder = 2;
    std::vector<unsigned char> pixels(static_cast<size_t>(kSide * kSide * 4));
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const bool edge =
                x < kBorder || y < kBorder || x >= kSide - kBorder || y >= kSide - kBorder;
            unsigned char* p = &pixels[static_cast<size_t>((y * kSide + x) * 4)];
            p[0] = edge ? 150 : 250;
            p[1] = edge ? 110 : 242;
            p[2] = edge ? 70 : 225;
            p[3] = 255;
        }
    }
    auto* image = new engine::Image();
    auto* texture = new engine::Texture2D();
    if (image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), kSide, kSide, 8,
                               false) &&
        texture->initWithImage(image)) {
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, kSide, kSide)),
            kBackgroundFrame);
    }
    texture->release();
    image->release();
}

struct BoxLook {
    const char* name;
    Size size;
    int maxLength;
    const char* placeholder;
    Vec2 position;
    bool hidden;
};

// As the login layer builds the boxes of its login panel.
EditBox* makeBox(const BoxLook& look, engine::Node* panel, LoginLog* log) {
    // Only the normal background: the boxes have no pressed or disabled look.
    EditBox* box = EditBox::create(
        look.size, engine::ui::Scale9Sprite::createWithSpriteFrameName(kBackgroundFrame), nullptr,
        nullptr);
    if (box == nullptr) return nullptr;
    box->setName(look.name);
    box->setFontColor(kTextColour);
    box->setPlaceholderFontColor(kTextColour);
    box->setAnchorPoint(Vec2(0, 0.5f));
    box->setReturnType(EditBox::KeyboardReturnType::DONE);
    box->setDelegate(log);
    box->setInputMode(EditBox::InputMode::SINGLE_LINE);
    if (look.hidden) box->setInputFlag(EditBox::InputFlag::PASSWORD);
    box->setMaxLength(look.maxLength);
    box->setPlaceHolder(look.placeholder);
    box->setPosition(look.position);
    panel->addChild(box);
    return box;
}

const BoxLook kAccount{"account", Size(360, 40), 30, "账号", Vec2(550, 417), false};
const BoxLook kPassword{"password", Size(360, 40), 18, "密码", Vec2(550, 340), true};

class DemoApplication : public tools::DemoApplication {
  public:
    explicit DemoApplication(const Options& options)
        : tools::DemoApplication("login_demo", options.window, kDesignWidth, kDesignHeight) {}

    EditBox* account() const { return _account; }
    EditBox* password() const { return _password; }

  protected:
    bool start(engine::Director* director) override {
        addBackgroundFrame();
        auto* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(kTableColour));
        auto* panel = engine::Node::create();
        scene->addChild(panel);
        _account = makeBox(kAccount, panel, &_log);
        _password = makeBox(kPassword, panel, &_log);
        director->runWithScene(scene);
        return _account && _password;
    }

  private:
    EditBox* _account = nullptr;
    EditBox* _password = nullptr;
    LoginLog _log;
};

// Runs the loop until `frames` more frames were presented.
void runFrames(engine::EAGLView& surface, unsigned long frames) {
    engine::RunLoop& loop = engine::RunLoop::getMain();
    const unsigned long until = surface.presentedFrames() + frames;
    while (!loop.isStopRequested() && surface.presentedFrames() < until) {
        loop.step();
    }
}

// A finger on the box's centre, as the window's mouse gives it: the text input hears of the
// press first, then the view gets the touch (pixels, origin top left).
void tap(engine::GLViewImpl* view, EditBox* box) {
    const engine::Rect r = box->getBoundingBox();
    float xs[1] = {(r.getMidX()) * view->getScaleX()};
    float ys[1] = {(kDesignHeight - r.getMidY()) * view->getScaleY()};
    intptr_t ids[1] = {1};
    if (engine::TextInputLinux* input = view->getTextInput()) input->beforeTouch();
    view->handleTouchesBegin(1, ids, xs, ys);
    view->handleTouchesEnd(1, ids, xs, ys);
}

void printLift(const char* when, engine::TextInputLinux& input) {
    std::printf("view lift %s: %g (%d px), keyboard %s\n", when, input.viewOffset(),
                input.liftPixels(), input.isKeyboardShown() ? "shown" : "hidden");
}

bool isText(const unsigned char* p) { return p[0] < 170 && p[1] < 130 && p[2] < 110; }

// The most separate runs of text-coloured pixels on one row of the band around a box's
// middle, inside its text area; and how many such pixels the band holds.
struct Ink {
    int runs = 0;
    int pixels = 0;
};
Ink inkOf(const engine::FrameImage& frame, EditBox* box, float scaleX, float scaleY) {
    const engine::Rect r = box->getBoundingBox();
    const int x0 = std::max(0, static_cast<int>((r.getMinX() + 5) * scaleX));
    const int x1 = std::min(frame.width, static_cast<int>((r.getMaxX() - 3) * scaleX));
    const int mid = static_cast<int>(r.getMidY() * scaleY);
    const int half = static_cast<int>(r.size.height * scaleY / 3);
    const int y0 = std::max(0, mid - half);
    const int y1 = std::min(frame.height - 1, mid + half);
    Ink ink;
    for (int y = y0; y <= y1; ++y) {
        int runs = 0;
        bool inside = false;
        for (int x = x0; x < x1; ++x) {
            const bool text = isText(frame.at(x, y));
            if (text) ++ink.pixels;
            if (text && !inside) ++runs;
            inside = text;
        }
        if (runs > ink.runs) ink.runs = runs;
    }
    return ink;
}

// What the script expected and did not see, one line each.
std::vector<std::string> faultsOf(const DemoApplication& application, const Ink& account,
                                  const Ink& password, const engine::TextInputLinux& input) {
    std::vector<std::string> faults;
    const std::string accountText = application.account()->getText();
    const std::string passwordText = application.password()->getText();
    if (accountText != kTypedAccount) {
        faults.push_back("the account box holds " + tools::CommandLine::quoted(accountText) +
                         " where " + tools::CommandLine::quoted(kTypedAccount) + " was typed");
    }
    if (passwordText != kCommittedPassword) {
        faults.push_back("the password box holds " + std::to_string(passwordText.size()) +
                         " bytes where the input method committed " +
                         std::to_string(std::strlen(kCommittedPassword)));
    }
    if (account.pixels == 0) {
        faults.push_back("the read-back finds no text in the account box");
    }
    if (password.runs != kPasswordDots) {
        faults.push_back("the read-back finds " + std::to_string(password.runs) +
                         " dots in the password box where " + std::to_string(kPasswordDots) +
                         " are due");
    }
    if (input.viewOffset() != 0 || input.isKeyboardShown()) {
        char text[96];
        std::snprintf(text, sizeof text, "after Return the view stays lifted by %g, keyboard %s",
                      static_cast<double>(input.viewOffset()),
                      input.isKeyboardShown() ? "shown" : "hidden");
        faults.emplace_back(text);
    }
    return faults;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    tools::CommandLine line("login_demo",
                            "[--window] [--out file.png] [--editing-out file.png] "
                            "[--keyboard-height H]");
    if (!parseOptions(argc, argv, options, line)) {
        return line.exitStatus();
    }
    // The environment's profile, read once, with the demo's keyboard.
    engine::PlatformProfile profile = engine::PlatformProfile::current();
    profile.apply("keyboard_height", std::to_string(options.keyboardPoints));
    engine::PlatformProfile::setCurrent(profile);

    DemoApplication application(options);
    application.run();
    engine::GLViewImpl* view = application.view();
    if (!view || !view->getTextInput() || !application.account()) {
        std::fprintf(stderr, "login_demo: no GL view with text input could be made\n");
        return 1;
    }
    engine::ApplicationState::setActive(true);
    engine::RunLoop& loop = engine::RunLoop::getMain();
    loop.setTimeMode(options.window ? engine::RunLoop::TimeMode::Real
                                    : engine::RunLoop::TimeMode::Virtual);
    engine::EAGLView& surface = *view->getEAGLView();
    engine::TextInputLinux& input = *view->getTextInput();
    std::printf("keyboard height %g design units\n", input.keyboardHeight());

    runFrames(surface, 5);
    printLift("at rest", input);
    tap(view, application.account());
    runFrames(surface, 5);
    for (const char c : std::string(kTypedAccount)) {
        input.onCharacter(static_cast<unsigned char>(c));
        runFrames(surface, 2);
    }
    printLift("while the account box edits", input);

    tap(view, application.password());
    runFrames(surface, 5);
    // An input method composes the word, then commits it.
    engine::ui::TextResponder::setMarkedText("mi");
    runFrames(surface, 2);
    engine::ui::TextResponder::setMarkedText(kCommittedPassword);
    runFrames(surface, 2);
    engine::ui::TextResponder::unmarkText();
    runFrames(surface, 5);
    printLift("while the password box edits", input);
    const float liftedForPassword = input.viewOffset();
    const bool editingWritten =
        options.editingOut.empty() ||
        tools::savePng("login_demo", engine::readFrame(surface), options.editingOut);

    input.onKey(GLFW_KEY_ENTER, GLFW_PRESS, 0, nullptr);
    runFrames(surface, 10);
    printLift("after Return", input);

    const engine::FrameImage frame = engine::readFrame(surface);
    const bool written = tools::savePng("login_demo", frame, options.out);
    const Ink account = inkOf(frame, application.account(), view->getScaleX(), view->getScaleY());
    const Ink password = inkOf(frame, application.password(), view->getScaleX(), view->getScaleY());
    std::printf("account text \"%s\", password %zu bytes\n", application.account()->getText(),
                std::strlen(application.password()->getText()));
    std::printf("read-back: account text pixels %d, password dots %d\n", account.pixels,
                password.runs);
    const std::vector<std::string> faults = faultsOf(application, account, password, input);
    const bool returned = input.viewOffset() == 0 && !input.isKeyboardShown();

    // The program's own way out: the director ends, ends the view, and the run loop stops.
    engine::Director::getInstance()->end();
    while (!loop.isStopRequested()) {
        loop.step();
    }
    application.releaseView();
    std::printf("login_demo: %s, lifted %g for the password box and back to %s%s%s\n",
                options.window ? "in a window" : "headless", liftedForPassword,
                returned ? "rest" : "a lift", written ? ", wrote " : "",
                written ? options.out.c_str() : "");
    for (const std::string& fault : faults) {
        std::fprintf(stderr, "login_demo: %s\n", fault.c_str());
    }
    return written && editingWritten && faults.empty() ? 0 : 1;
}
