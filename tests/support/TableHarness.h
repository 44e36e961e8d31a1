#pragma once
// The table tests' fixture: the engine as a game table runs in it, in virtual time, with the
// game's own art.
//
// - GL: the director draws the running scene into the shared headless context, on a 960 × 640
//   surface with the design resolution the same (one point is one pixel, origin bottom left).
// - Art: the generated resources (tools/art) are the search path, as the program's start-up
//   sets it (the root and "ui"), and the sheets the tables use are loaded: "ui/card.plist",
//   "ui/clock.plist", "ui/light.plist" and the table's own sheet ("ui/DDZ.plist" classic,
//   "ui/KRAVO.plist" regional; choose with tableSheet()). Character maps and pictures load
//   by name from there.
// - Time: the engine's real frame loop in virtual time (VirtualFrameLoop): each refresh of
//   1/60 s runs one whole director frame (input, scheduler, scene switch, drawing, pool), its
//   delta read from the loop's clock, never the wall clock. Set-up runs the first frame (whose
//   delta is 0), so from the test's first line every frame moves the scheduler by 1/60 s.
// - Input: taps, swipes and single touch phases at design points, fed by a ScriptedInput
//   through the view's touch entry points when the frame polls its input, so they reach the
//   real event dispatcher as the platform's touches do.
// - Finders: nodes by name, tag or the sheet frame they show, protected children included.
// - Capture: the drawn frame read back, and written as a PNG under outputDirectory().
// - Sound: `effects` records every effect the tables ask the sound facade for (through
//   playTableEffect) instead of playing it.
//
//     class HandTest : public test_support::TableHarness {};
//     TEST_F(HandTest, ...) {
//         auto* hand = CardLayer::create();
//         scene->addChild(hand);
//         hand->setCards({0, 1, 2});
//         advance(0.5);
//         tap(200, 60);
//         writeFrame("hand");
//     }
//
// Main thread only, like the engine.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Vec2.h"
#include "game/Table/TableSound.h"
#include "tests/support/GLEngineTest.h"
#include "tests/support/VirtualFrameLoop.h"
#include "tests/support/gl/PixelImage.h"
#include "tests/support/gl/ScriptedInput.h"

namespace engine {
class Director;
class Node;
class Scene;
class Sprite;
}  // namespace engine

namespace test_support {

class FakeGLView;

// The directory of the generated resources: $DDZ_RESOURCES when set, else the first
// app/resources (with its manifest.json) found above the running test executable. Empty when
// there is none.
std::string tableResourcesDirectory();

// Records what the tables ask the sound facade to play, instead of playing it, for as long as
// it exists (the earlier sink comes back afterwards).
class EffectRecorder {
  public:
    EffectRecorder();
    ~EffectRecorder();
    EffectRecorder(const EffectRecorder&) = delete;
    EffectRecorder& operator=(const EffectRecorder&) = delete;

    // Every request, in order, with the arguments the facade would have had.
    const std::vector<TableEffect>& effects() const { return _effects; }
    // Just the files, in order.
    std::vector<std::string> files() const;
    void clear() { _effects.clear(); }

  private:
    std::vector<TableEffect> _effects;
    TableEffectSink _previous;
};

class TableHarness : public GLConfiguredTest {
  public:
    // The window in points (and pixels).
    static constexpr int kWidth = 960;
    static constexpr int kHeight = 640;
    // One frame of virtual time.
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    enum class TableSheet { Classic, Regional };

    // ---- Finders (the root included; children before siblings) ----
    // The first node with that name or tag.
    static engine::Node* findByName(engine::Node* root, const std::string& name);
    static engine::Node* findByTag(engine::Node* root, int tag);
    // Every sprite showing the sheet frame of that name; for a nine-slice picture (a button's,
    // an image view's) the sprite it draws.
    static std::vector<engine::Sprite*> findByFrame(engine::Node* root,
                                                    const std::string& frameName);
    // The first of them, or null.
    static engine::Sprite* findSpriteByFrame(engine::Node* root, const std::string& frameName);
    // Whether the node and every ancestor are visible (it would be drawn).
    static bool isShown(const engine::Node* node);
    // Whether the sprite shows that sheet frame.
    static bool showsFrame(const engine::Sprite* sprite, const std::string& frameName);

    // ---- Layout ----
    // The node's content rectangle in window points (its bounding box carried up through every
    // ancestor), for checks that two things on the screen do not overlap.
    static engine::Rect screenRect(const engine::Node* node);
    // Whether two rectangles share an area (edges that only touch do not count).
    static bool overlap(const engine::Rect& a, const engine::Rect& b);
    // A node on the screen under a name, for the overlap checks.
    struct Placed {
        std::string name;
        const engine::Node* node;
    };
    // "a over b" (with both screen rectangles) for every node a of `these` and b of `those`
    // whose rectangles share an area; empty when none does.
    static std::vector<std::string> overlapsBetween(const std::vector<Placed>& these,
                                                    const std::vector<Placed>& those);
    // The nodes under root (the root included) in the order a frame draws them: each node's
    // children of negative z, the node, then its other children, siblings by z order and then
    // by arrival. Global z orders are not taken into account.
    static std::vector<const engine::Node*> drawOrder(engine::Node* root);

    // Where written frames go: $DDZ_TEST_OUTPUT_DIR, else "table-frames" under the working
    // directory (the test's build directory under CTest). Made when missing.
    static std::string outputDirectory();

  protected:
    void SetUp() override;
    void TearDown() override;

    // The table sheet to load; classic unless a fixture says otherwise.
    virtual TableSheet tableSheet() const { return TableSheet::Classic; }

    // ---- Virtual time ----
    void advanceFrames(int frames);
    // The frames that `seconds` hold (a started frame counts whole).
    void advance(double seconds);
    // Virtual seconds since the test began, and the frames run since then.
    double now() const { return static_cast<double>(_frame) * kFrameSeconds; }
    unsigned frame() const { return _frame; }

    // ---- Touches, at design points (origin bottom left) ----
    // Down on the next frame, up on the frame after; runs both frames.
    void tap(float x, float y);
    // Down at `from`, one move a frame along the line to `to` over `moves` frames, up at `to`
    // the frame after; runs every frame of it.
    void swipe(engine::Vec2 from, engine::Vec2 to, unsigned moves);
    // One phase of the finger on the next frame; runs that frame.
    void touchDown(float x, float y);
    void touchMove(float x, float y);
    void touchUp(float x, float y);
    void touchCancel(float x, float y);

    // ---- Pictures ----
    // Runs one frame and reads back what it drew, row 0 at the bottom.
    RgbaImage drawFrame();
    // drawFrame written as outputDirectory()/<name>.png; the path, or empty when it could not
    // be written.
    std::string writeFrame(const std::string& name);

    engine::Director* director = nullptr;
    FakeGLView* view = nullptr;
    // The scene running when the test begins; add the widgets under test here. A scene the
    // test runs instead is the director's running scene from the next frame on.
    engine::Scene* scene = nullptr;
    EffectRecorder effects;

  private:
    void touch(ScriptedInput::Phase phase, float x, float y);
    void runScript();

    std::unique_ptr<VirtualFrameLoop> _frames;  // made once the director and view are up
    ScriptedInput _input;
    // Frames run since the test began; the frame under way while it runs. Atomic: a scene's
    // socket reads the virtual time on its receive thread.
    std::atomic<unsigned> _frame{0};
};

// The regional table's art.
class RegionalTableHarness : public TableHarness {
  protected:
    TableSheet tableSheet() const override { return TableSheet::Regional; }
};

}  // namespace test_support
