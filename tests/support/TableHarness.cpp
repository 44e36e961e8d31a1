/*
 * Sets up the table fixture's engine, art and virtual time, and gives tests finders, layout checks
 * and frame capture over the running scene. SetUp needs a headless GL surface before the director
 * and fake view, and search paths before sprite sheets. It then runs one start frame so later
 * frames each advance by kFrameSeconds. Touches are queued in a ScriptedInput keyed by frame
 * number and fed by the view's poll hook. runScript advances frames until the queue drains. Every
 * finder goes through walk, which visits plain children and then protected ones.
 */
#include "tests/support/TableHarness.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>

#include "engine/app/Director.h"
#include "engine/core/AffineTransform.h"
#include "engine/core/FileUtils.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Scale9Sprite.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/gl/GLTestContext.h"

namespace test_support {
namespace {

namespace fs = std::filesystem;

// A directory counts as the generated resources only when this file sits directly in it.
constexpr const char* kManifest = "manifest.json";
// The sheets every table loads, then the table's own.
constexpr const char* kSharedSheets[] = {"ui/card.plist", "ui/clock.plist", "ui/light.plist"};
constexpr const char* kClassicSheet = "ui/DDZ.plist";
constexpr const char* kRegionalSheet = "ui/KRAVO.plist";
// A seconds value that is a whole number of frames, written in decimal, is not a frame more.
constexpr double kFrameSlack = 1e-6;

// Returns an empty path when the link cannot be read; the search above it then has no directory to
// start from and finds nothing.
fs::path runningExecutable() {
    char path[PATH_MAX];
    // readlink writes no terminator, so the string below is built from the returned length rather
    // than read as a C string.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    return fs::path(std::string(path, static_cast<size_t>(length)));
}

// Visits root and its subtree depth first, protected children after the plain ones, until
// visit returns true; true when it did.
bool walk(engine::Node* root, const std::function<bool(engine::Node*)>& visit) {
    if (root == nullptr) return false;
    if (visit(root)) return true;
    for (engine::Node* child : root->getChildren()) {
        if (walk(child, visit)) return true;
    }
    if (auto* protectedNode = dynamic_cast<engine::ProtectedNode*>(root)) {
        for (engine::Node* child : protectedNode->getProtectedChildren()) {
            if (walk(child, visit)) return true;
        }
    }
    return false;
}

}  // namespace

// A set DDZ_RESOURCES wins without being checked; otherwise the search climbs from the
// executable's directory toward the root.
std::string tableResourcesDirectory() {
    if (const char* fromEnvironment = std::getenv("DDZ_RESOURCES")) return fromEnvironment;
    std::error_code error;
    for (fs::path dir = runningExecutable().parent_path(); !dir.empty(); dir = dir.parent_path()) {
        const fs::path candidate = dir / "app" / "resources";
        if (fs::exists(candidate / kManifest, error)) return candidate.string();
        // The parent of the root is the root itself, so without this break the loop would never
        // end; for /a/b/test it tries /a/b, /a and / and stops.
        if (dir == dir.root_path()) break;
    }
    return {};
}

// ---- EffectRecorder ----

EffectRecorder::EffectRecorder() : _previous(std::move(tableEffectSink())) {
    // The sink's result is the count of recorded effects after the push, so the first request gets
    // 1, the second 2.
    setTableEffectSink([this](const TableEffect& effect) {
        _effects.push_back(effect);
        return static_cast<unsigned int>(_effects.size());
    });
}

// Restores the sink saved in the constructor, so nested recorders unwind in reverse order.
EffectRecorder::~EffectRecorder() { setTableEffectSink(std::move(_previous)); }

std::vector<std::string> EffectRecorder::files() const {
    std::vector<std::string> files;
    for (const TableEffect& effect : _effects) files.push_back(effect.file);
    return files;
}

// ---- TableHarness ----

void TableHarness::SetUp() {
    // The base fixture runs first; the GL surface must exist before the director and view draw
    // into it.
    GLConfiguredTest::SetUp();
    ASSERT_NE(useGLTestSurface(kWidth, kHeight), nullptr) << "no headless GL surface";
    director = engine::Director::getInstance();
    view = FakeGLView::install(static_cast<float>(kWidth), static_cast<float>(kHeight), true);
    ASSERT_NE(view, nullptr);
    director->setProjection(engine::Director::Projection::_2D);

    const std::string resources = tableResourcesDirectory();
    ASSERT_FALSE(resources.empty())
        << "no generated resources: build ddz_resources, or point $DDZ_RESOURCES at them";
    engine::FileUtils::getInstance()->setSearchPaths({resources, resources + "/ui"});
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (const char* sheet : kSharedSheets) frames->addSpriteFramesWithFile(sheet);
    // Shared sheets load before the table's own; a frame name found in both resolves by the
    // cache's own rules.
    frames->addSpriteFramesWithFile(tableSheet() == TableSheet::Classic ? kClassicSheet
                                                                        : kRegionalSheet);
    // cardfront.png comes from the shared card sheet and stands as a check that the search paths
    // resolved.
    ASSERT_NE(frames->getSpriteFrameByName("cardfront.png"), nullptr)
        << "the card sheet did not load from " << resources;

    scene = engine::Scene::create();
    runSceneNow(scene);

    // The frame polls its input first: the touches due in that frame go in then.
    view->onPoll = [this] { _input.feed(++_frame, *view); };
    _frames = std::make_unique<VirtualFrameLoop>();
    _frames->advanceFrames(1);  // the first frame after the start has no time
    // The start frame's poll already raised the counter to 1; resetting it makes now() read 0 at
    // the test's first line.
    _frame = 0;
}

void TableHarness::TearDown() {
    _frames.reset();
    if (view) view->onPoll = nullptr;
    scene = nullptr;
    view = nullptr;
    director = nullptr;
    GLConfiguredTest::TearDown();
}

void TableHarness::advanceFrames(int frames) {
    // Zero or negative counts run nothing.
    if (frames > 0) _frames->advanceFrames(frames);
}

void TableHarness::advance(double seconds) {
    // The slack keeps floating error from adding a frame: 0.5 s gives 30 frames, not 31, while
    // 0.51 s gives 30.6, rounded up to 31.
    const double frames = std::ceil(seconds / kFrameSeconds - kFrameSlack);
    if (frames > 0) advanceFrames(static_cast<int>(frames));
}

void TableHarness::touch(ScriptedInput::Phase phase, float x, float y) {
    // The view's y runs downward from the top, so design y 60 becomes view y 580 on the 640-point
    // surface.
    _input.at(_frame + 1, phase, 0, x, static_cast<float>(kHeight) - y);
    runScript();
}

// Each frame's poll feeds the events due for it; this loops until every queued event has been
// delivered.
void TableHarness::runScript() {
    while (!_input.finished()) advanceFrames(1);
}

void TableHarness::tap(float x, float y) {
    const float viewY = static_cast<float>(kHeight) - y;
    // Down and up fall on two consecutive frames, so a tap always runs two frames.
    _input.at(_frame + 1, ScriptedInput::Phase::Began, 0, x, viewY)
        .at(_frame + 2, ScriptedInput::Phase::Ended, 0, x, viewY);
    runScript();
}

void TableHarness::swipe(engine::Vec2 from, engine::Vec2 to, unsigned moves) {
    _input.drag(_frame + 1, 0, from.x, static_cast<float>(kHeight) - from.y, to.x,
                static_cast<float>(kHeight) - to.y, moves);
    runScript();
}

void TableHarness::touchDown(float x, float y) { touch(ScriptedInput::Phase::Began, x, y); }

void TableHarness::touchMove(float x, float y) { touch(ScriptedInput::Phase::Moved, x, y); }

void TableHarness::touchUp(float x, float y) { touch(ScriptedInput::Phase::Ended, x, y); }

void TableHarness::touchCancel(float x, float y) { touch(ScriptedInput::Phase::Cancelled, x, y); }

RgbaImage TableHarness::drawFrame() {
    advanceFrames(1);
    // Pixels are read after the frame has drawn, from the whole surface.
    return readPixels(0, 0, kWidth, kHeight);
}

std::string TableHarness::writeFrame(const std::string& name) {
    const std::string path = outputDirectory() + "/" + name + ".png";
    // An empty path signals that writePng failed.
    return writePng(path, drawFrame()) ? path : std::string();
}

std::string TableHarness::outputDirectory() {
    const char* fromEnvironment = std::getenv("DDZ_TEST_OUTPUT_DIR");
    const fs::path dir = fs::absolute(fromEnvironment ? fromEnvironment : "table-frames");
    std::error_code error;
    // Failure is swallowed into the error code; a write into a missing directory then fails and
    // writeFrame returns empty.
    fs::create_directories(dir, error);
    return dir.string();
}

// ---- finders ----

engine::Node* TableHarness::findByName(engine::Node* root, const std::string& name) {
    engine::Node* found = nullptr;
    // Returning true stops the walk, so the first match in depth-first order wins.
    walk(root, [&](engine::Node* node) {
        if (node->getName() != name) return false;
        found = node;
        return true;
    });
    return found;
}

engine::Node* TableHarness::findByTag(engine::Node* root, int tag) {
    engine::Node* found = nullptr;
    walk(root, [&](engine::Node* node) {
        if (node->getTag() != tag) return false;
        found = node;
        return true;
    });
    return found;
}

bool TableHarness::showsFrame(const engine::Sprite* sprite, const std::string& frameName) {
    engine::SpriteFrame* frame =
        engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    return sprite != nullptr && frame != nullptr && sprite->isFrameDisplayed(frame);
}

std::vector<engine::Sprite*> TableHarness::findByFrame(engine::Node* root,
                                                       const std::string& frameName) {
    std::vector<engine::Sprite*> found;
    walk(root, [&](engine::Node* node) {
        auto* sprite = dynamic_cast<engine::Sprite*>(node);
        // A nine-slice picture (a button's, an image view's) draws the sprite it holds.
        if (auto* nineSlice = dynamic_cast<engine::ui::Scale9Sprite*>(node)) {
            sprite = nineSlice->getSprite();
        }
        if (sprite && showsFrame(sprite, frameName)) found.push_back(sprite);
        // Returning false keeps the walk going so every matching sprite is collected.
        return false;
    });
    return found;
}

engine::Sprite* TableHarness::findSpriteByFrame(engine::Node* root, const std::string& frameName) {
    const std::vector<engine::Sprite*> found = findByFrame(root, frameName);
    return found.empty() ? nullptr : found.front();
}

bool TableHarness::isShown(const engine::Node* node) {
    // A node is hidden if it or any ancestor is invisible; a null node ends the climb as shown.
    for (; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

engine::Rect TableHarness::screenRect(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    // The local content rectangle is carried through the node-to-world transform, giving its
    // bounding box in window points.
    return engine::RectApplyAffineTransform(engine::Rect(0.0f, 0.0f, size.width, size.height),
                                            node->getNodeToWorldAffineTransform());
}

bool TableHarness::overlap(const engine::Rect& a, const engine::Rect& b) {
    // Strict comparisons: rectangles spanning x 0–10 and 10–20 share only an edge, so 10 < 10
    // fails and they do not overlap.
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

namespace {

std::string describe(const engine::Rect& rect) {
    // snprintf cuts the text off at the buffer size instead of overrunning it.
    char text[96];
    std::snprintf(text, sizeof text, "(%.1f, %.1f; %.1f × %.1f)",
                  static_cast<double>(rect.getMinX()), static_cast<double>(rect.getMinY()),
                  static_cast<double>(rect.size.width), static_cast<double>(rect.size.height));
    return text;
}

}  // namespace

std::vector<std::string> TableHarness::overlapsBetween(const std::vector<Placed>& these,
                                                       const std::vector<Placed>& those) {
    std::vector<std::string> found;
    for (const Placed& a : these) {
        const engine::Rect ra = screenRect(a.node);
        for (const Placed& b : those) {
            const engine::Rect rb = screenRect(b.node);
            // Only pairs across the two lists are compared, never two nodes within the same list.
            if (overlap(ra, rb))
                found.push_back(a.name + " " + describe(ra) + " over " + b.name + " " +
                                describe(rb));
        }
    }
    return found;
}

namespace {

void collectDrawOrder(engine::Node* node, std::vector<const engine::Node*>& order) {
    // Sorting first puts children in local z order, ties kept in arrival order, the same order a
    // frame uses.
    node->sortAllChildren();
    const auto& children = node->getChildren();
    std::ptrdiff_t i = 0;
    // The index carries over: children of negative z are emitted before the node, and the second
    // loop resumes at the first child of z 0 or above.
    for (; i < children.size() && children.at(i)->getLocalZOrder() < 0; ++i)
        collectDrawOrder(children.at(i), order);
    order.push_back(node);
    for (; i < children.size(); ++i) collectDrawOrder(children.at(i), order);
}

}  // namespace

std::vector<const engine::Node*> TableHarness::drawOrder(engine::Node* root) {
    std::vector<const engine::Node*> order;
    collectDrawOrder(root, order);
    return order;
}

}  // namespace test_support
