// Visiting and drawing: the order in which a tree draws (negative z before the parent, the
// rest after; protected children between), camera masks, hidden subtrees, the visit flags
// and model-view matrices handed to draw, and the colour and opacity cascade.

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProtectedNode.h"

#include <gtest/gtest.h>

#include "tests/support/EngineContext.h"

#include <string>
#include <vector>

namespace engine {
namespace {

// One entry per draw call: the drawing node's label, the model-view matrix and flags it was
// handed, and the renderer pointer. Tests index the journal in draw order.
struct DrawRecord {
    std::string label;
    Mat4 transform;
    uint32_t flags;
    Renderer* renderer;
};

// Records each draw call in a shared journal.
template <class Base>
class Recording : public Base {
  public:
    // Heap-allocates, autoreleases and returns the raw pointer, so ownership passes to whichever
    // parent the node is added to.
    static Recording* create(const std::string& label, std::vector<DrawRecord>* journal) {
        auto* node = new Recording(label, journal);
        node->autorelease();
        return node;
    }

    using Base::draw;
    // Only appends to the journal and never calls the base draw. The using-declaration above keeps
    // the base's other draw overloads visible, which is what lets the argumentless draw() call
    // further down compile against this type.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        _journal->push_back({_label, transform, flags, renderer});
    }

    // Counts updateColor calls; the protected-child cascade test only checks that it rises above
    // zero.
    int colourUpdates = 0;
    void updateColor() override { ++colourUpdates; }

  protected:
    // Protected so ReportedZNode can derive from it; instances come only through create.
    Recording(std::string label, std::vector<DrawRecord>* journal)
        : _label(std::move(label)), _journal(journal) {}

  private:
    std::string _label;
    // Not owned; it points at the fixture's journal, which every recording node in a test shares.
    std::vector<DrawRecord>* _journal;
};

using RecordingNode = Recording<Node>;
using RecordingProtectedNode = Recording<ProtectedNode>;

// Reports a local z of its own through the virtual getter while the stored field keeps what
// the parent gave it, as a subclass that computes its z does.
class ReportedZNode : public RecordingNode {
  public:
    static ReportedZNode* create(const std::string& label, int reportedZ,
                                 std::vector<DrawRecord>* journal) {
        auto* node = new ReportedZNode(label, reportedZ, journal);
        node->autorelease();
        return node;
    }

    // Ignores the z that addChild stored and always reports _reportedZ. This lets a test tell a
    // parent that sorts by the getter from one that sorts by the field.
    int getLocalZOrder() const override { return _reportedZ; }

  private:
    ReportedZNode(std::string label, int reportedZ, std::vector<DrawRecord>* journal)
        : RecordingNode(std::move(label), journal), _reportedZ(reportedZ) {}

    int _reportedZ;
};

// Builds recording nodes that all write to one journal, visits from the identity matrix, and reads
// the draw order back as labels joined by spaces.
class NodeVisit : public test_support::EngineTest {
  protected:
    RecordingNode* node(const std::string& label) { return RecordingNode::create(label, &journal); }

    std::string drawOrder() const {
        std::string text;
        // Adds a space before every label but the first; an empty journal yields an empty string.
        for (const DrawRecord& record : journal) text += (text.empty() ? "" : " ") + record.label;
        return text;
    }

    // Clears the journal first, so each call reports only its own pass. It hands the root a null
    // renderer and the identity matrix; the default flags of 0 force nothing dirty.
    void visit(Node* root, uint32_t flags = 0) {
        journal.clear();
        root->visit(nullptr, Mat4::IDENTITY, flags);
    }

    // Every file path, pixel count, rate and slot number here comes from the test itself.
    // ProbeSystem exposes the per-particle arrays and the quad-writing step, so a test can plant
    // values and read the quads back. ParticleTest builds gravity emitters and white textures and
    // reseeds rand before each test, so that random variances repeat. The tests cover emission
    // counting and its carried-over remainder, duration, dead-slot compaction, total and
    // allocation changes, quad geometry, colour and texture coordinates, drawing through a
    // Renderer, scheduler stepping, and loading effects from particle lists.
    void TearDown() override {
        // Clearing the visiting camera here stops a camera set in one test from filtering the
        // visits of the next.
        Camera::setVisitingCamera(nullptr);
        EngineTest::TearDown();
    }

    // Members are destroyed in reverse order, so the journal goes before this pool; the recording
    // nodes touch the journal only while drawing.
    AutoreleasePool _pool{"visit test"};
    std::vector<DrawRecord> journal;
};

// Children are added out of z order to prove they are sorted. Negative z draws first, ascending
// (-5, then -1), then the parent, then 0 and 2.
TEST_F(NodeVisit, NegativeZChildrenDrawBeforeTheirParentOthersAfter) {
    Node* root = node("root");
    root->addChild(node("zero"), 0);
    root->addChild(node("minus-one"), -1);
    root->addChild(node("two"), 2);
    root->addChild(node("minus-five"), -5);
    visit(root);
    EXPECT_EQ(drawOrder(), "minus-five minus-one root zero two");
}

// Hiding skips both the node's own draw and its children's; showing it again brings both back.
TEST_F(NodeVisit, HiddenNodesSkipTheirWholeSubtree) {
    Node* root = node("root");
    Node* hidden = node("hidden");
    root->addChild(hidden);
    hidden->addChild(node("inside"));
    hidden->setVisible(false);
    visit(root);
    EXPECT_EQ(drawOrder(), "root");
    hidden->setVisible(true);
    visit(root);
    EXPECT_EQ(drawOrder(), "root hidden inside");
}

// The camera's flag is 2 and only the child's mask is set to 2; the false leaves descendants
// alone. The root keeps its default mask, so under this camera only the child draws, yet the root
// is still visited to reach it. With no visiting camera, masks are not checked at all.
TEST_F(NodeVisit, CameraMaskHidesOnlyTheNodeItselfNotItsChildren) {
    Camera* camera = Camera::create();
    camera->setCameraFlag(2);
    Node* root = node("root");
    Node* child = node("child");
    root->addChild(child);
    child->setCameraMask(2, false);

    Camera::setVisitingCamera(camera);
    visit(root);
    EXPECT_EQ(drawOrder(), "child");
    Camera::setVisitingCamera(nullptr);
    visit(root);
    EXPECT_EQ(drawOrder(), "root child");
}

// The translation sits in m[12] and m[13]. Parent 100 plus child 10 gives x 110, and y is the
// child's 5. On the first visit every node is new, so the transform bit is set.
TEST_F(NodeVisit, DrawGetsTheModelViewMatrixAndTheDirtyFlags) {
    Node* root = node("root");
    Node* child = node("child");
    root->setPosition(100.0f, 0.0f);
    child->setPosition(10.0f, 5.0f);
    root->addChild(child);

    visit(root);
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[1].transform.m[12], 110.0f);
    EXPECT_EQ(journal[1].transform.m[13], 5.0f);
    EXPECT_EQ(journal[1].flags & Node::FLAGS_TRANSFORM_DIRTY, Node::FLAGS_TRANSFORM_DIRTY);

    // Nothing changed: no flags, the same matrices.
    visit(root);
    EXPECT_EQ(journal[1].flags, 0u);
    EXPECT_EQ(journal[1].transform.m[12], 110.0f);

    // A moved parent carries the transform bit down; a resized one the size bit.
    root->setPositionX(200.0f);
    visit(root);
    EXPECT_EQ(journal[1].flags, static_cast<uint32_t>(Node::FLAGS_TRANSFORM_DIRTY));
    // 200 + 10 = 210.
    EXPECT_EQ(journal[1].transform.m[12], 210.0f);
    root->setContentSize(Size(5.0f, 5.0f));
    visit(root);
    EXPECT_EQ(journal[1].flags, static_cast<uint32_t>(Node::FLAGS_DIRTY_MASK));
}

// Children sit on both sides of the parent, so both the before-parent and after-parent draw paths
// must restore the stack.
TEST_F(NodeVisit, VisitLeavesTheDirectorsModelViewStackAsItFoundIt) {
    Director* director = Director::getInstance();
    const Mat4 before = director->getMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    Node* root = node("root");
    root->setPosition(3.0f, 4.0f);
    root->addChild(node("child"), -1);
    root->addChild(node("other"), 1);
    visit(root);
    EXPECT_EQ(director->getMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW), before);
}

// The argumentless calls read the renderer and the top model-view matrix from the Director instead
// of taking them as arguments.
TEST_F(NodeVisit, ArgumentlessVisitAndDrawUseTheDirectorsRendererAndMatrix) {
    Director* director = Director::getInstance();
    const auto modelView = Director::MatrixStackType::MATRIX_STACK_MODELVIEW;
    Node* root = node("root");
    root->setPosition(1.0f, 2.0f);
    root->addChild(node("child"));
    visit(root);  // nothing is dirty afterwards

    // Pushing before loading lets the pop restore the Director's stack for later tests.
    director->pushMatrix(modelView);
    Mat4 shifted;
    Mat4::createTranslation(7.0f, 9.0f, 0.0f, &shifted);
    director->loadMatrix(modelView, shifted);
    journal.clear();
    root->visit();
    director->popMatrix(modelView);

    // The matrix is taken as changed, so the unchanged tree still moves with it.
    ASSERT_EQ(drawOrder(), "root child");
    for (const DrawRecord& record : journal) {
        SCOPED_TRACE(record.label);
        EXPECT_EQ(record.renderer, director->getRenderer());
        EXPECT_EQ(record.flags, static_cast<uint32_t>(Node::FLAGS_TRANSFORM_DIRTY));
        // The loaded shift (7, 9) plus the root's (1, 2) gives (8, 11). The child sits at the
        // root's origin, so it gets the same translation.
        EXPECT_EQ(record.transform.m[12], 8.0f);
        EXPECT_EQ(record.transform.m[13], 11.0f);
    }

    journal.clear();
    // Draws the root alone, with its cached model-view matrix and the Director's renderer; the
    // children are not visited.
    root->draw();
    ASSERT_EQ(drawOrder(), "root");
    EXPECT_EQ(journal[0].renderer, director->getRenderer());
    EXPECT_EQ(journal[0].flags, static_cast<uint32_t>(Node::FLAGS_TRANSFORM_DIRTY));
    EXPECT_EQ(journal[0].transform, root->getModelViewTransform());
}

// Ordinary and protected children are not merged into one sorted list: protected ones wrap the
// node and ordinary ones wrap all that. So the order is ordinary -5, protected -1, the widget,
// protected 10, then ordinary 0, even though 10 is larger than 0.
TEST_F(NodeVisit, ProtectedChildrenDrawBetweenTheOrdinaryOnes) {
    RecordingProtectedNode* widget = RecordingProtectedNode::create("widget", &journal);
    widget->addChild(node("child-0"), 0);
    widget->addChild(node("child-minus-5"), -5);
    widget->addProtectedChild(node("renderer-10"), 10);
    widget->addProtectedChild(node("renderer-minus-1"), -1);
    visit(widget);
    EXPECT_EQ(drawOrder(), "child-minus-5 renderer-minus-1 widget renderer-10 child-0");
}

// Both children were added at z 0 but report -1 and -2. The widget asks the getter, so both draw
// before it, ordinary before protected. A plain Node reads the stored 0, so its child draws after
// it.
TEST_F(NodeVisit, ProtectedNodeAsksItsChildrenForTheirZButAPlainNodeReadsTheField) {
    RecordingProtectedNode* widget = RecordingProtectedNode::create("widget", &journal);
    widget->addChild(ReportedZNode::create("child", -1, &journal), 0);
    widget->addProtectedChild(ReportedZNode::create("renderer", -2, &journal), 0);
    visit(widget);
    EXPECT_EQ(drawOrder(), "child renderer widget");

    RecordingNode* plain = node("plain");
    plain->addChild(ReportedZNode::create("child", -1, &journal), 0);
    visit(plain);
    EXPECT_EQ(drawOrder(), "plain child");
}

TEST_F(NodeVisit, ProtectedChildrenAreHiddenFromTheOrdinaryChildOperations) {
    ProtectedNode* widget = ProtectedNode::create();
    Node* renderer = node("renderer");
    renderer->setName("renderer");
    // The third argument is the tag, 3, which is looked up and removed by below.
    widget->addProtectedChild(renderer, 0, 3);
    widget->addChild(node("child"));

    // Ordinary counting, lookup by name and removeAllChildren pass over the protected child, but
    // its parent pointer is still set. Only removeProtectedChildByTag detaches it and clears that
    // pointer.
    EXPECT_EQ(widget->getChildrenCount(), 1);
    EXPECT_EQ(widget->getChildByName("renderer"), nullptr);
    EXPECT_EQ(widget->getProtectedChildByTag(3), renderer);
    EXPECT_EQ(renderer->getParent(), widget);
    widget->removeAllChildren();
    EXPECT_EQ(widget->getChildrenCount(), 0);
    EXPECT_EQ(widget->getProtectedChildren().size(), 1);
    widget->removeProtectedChildByTag(3);
    EXPECT_EQ(widget->getProtectedChildren().size(), 0);
    EXPECT_EQ(renderer->getParent(), nullptr);
}

// Each attempt is refused: a node that already has a parent, null with and without a z, and the
// widget as its own child. The list stays empty.
TEST_F(NodeVisit, ProtectedChildrenAreRefusedLikeOrdinaryOnes) {
    ProtectedNode* widget = ProtectedNode::create();
    Node* owned = Node::create();
    Node::create()->addChild(owned);
    widget->addProtectedChild(owned);
    widget->addProtectedChild(nullptr);
    widget->addProtectedChild(nullptr, 1);
    widget->addProtectedChild(widget, 1, 1);
    EXPECT_EQ(widget->getProtectedChildren().size(), 0);
}

// Between equal z values, arrival order decides. Reordering to the same z counts as a new arrival,
// so first moves behind second; reordering to -2 puts it before the widget.
TEST_F(NodeVisit, ReorderedProtectedChildMovesBehindItsEquals) {
    RecordingProtectedNode* widget = RecordingProtectedNode::create("widget", &journal);
    Node* first = node("first");
    widget->addProtectedChild(first, 1);
    widget->addProtectedChild(node("second"), 1);
    visit(widget);
    EXPECT_EQ(drawOrder(), "widget first second");
    widget->reorderProtectedChild(first, 1);
    visit(widget);
    EXPECT_EQ(drawOrder(), "widget second first");
    widget->reorderProtectedChild(first, -2);
    visit(widget);
    EXPECT_EQ(drawOrder(), "first widget second");
}

// ---- Colour and opacity ------------------------------------------------------------------

class Cascade : public NodeVisit {};

TEST_F(Cascade, OpacityMultipliesDownCascadingParents) {
    const struct {
        uint8_t parent, child;
        bool cascade;
        uint8_t displayed;
    } cases[] = {
        {128, 128, true, 64},  {128, 128, false, 128}, {255, 255, true, 255},
        {255, 77, true, 77},   {0, 200, true, 0},      {254, 1, true, 0},  // truncated, not rounded
        {200, 200, true, 156},
    };
    for (const auto& c : cases) {
        Node* parent = Node::create();
        Node* child = Node::create();
        parent->addChild(child);
        parent->setCascadeOpacityEnabled(c.cascade);
        child->setOpacity(c.child);
        parent->setOpacity(c.parent);
        EXPECT_EQ(child->getDisplayedOpacity(), c.displayed)
            << int(c.parent) << " x " << int(c.child) << (c.cascade ? " cascading" : "");
        EXPECT_EQ(child->getOpacity(), c.child);
    }
}

// 128 x 128 / 255 gives 64 for the parent, and 64 x 128 / 255 = 32.1 gives 32 for the child.
TEST_F(Cascade, DisablingOpacityCascadeRestoresRealOpacities) {
    Node* grandparent = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    grandparent->addChild(parent);
    parent->addChild(child);
    grandparent->setCascadeOpacityEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    child->setOpacity(128);
    parent->setOpacity(128);
    grandparent->setOpacity(128);
    EXPECT_EQ(parent->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getDisplayedOpacity(), 32);

    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(parent->getDisplayedOpacity(), 128);  // its own real opacity
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
}

// The parent's colour is set before the child is added, so addChild has to apply the cascade.
// Channel by channel: 255 x 128 / 255 = 128, 128 x 255 / 255 = 128 and 0 x 255 / 255 = 0.
TEST_F(Cascade, ColourCascadesPerChannelAndReachesLateChildren) {
    Node* parent = Node::create();
    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 128, 0));

    Node* late = Node::create();
    late->setColor(Color3B(128, 255, 255));
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedColor(), Color3B(128, 128, 0));
    EXPECT_EQ(late->getColor(), Color3B(128, 255, 255));

    // Switching colour cascade off gives children their own colour back; the parent keeps its.
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(late->getDisplayedColor(), Color3B(128, 255, 255));
    EXPECT_EQ(parent->getDisplayedColor(), Color3B(255, 128, 0));
}

// The parent displays 255 x 128 / 255 = 128, and the late child's default 255 is cut to 128 as
// soon as it is added.
TEST_F(Cascade, LateChildTakesTheParentsDisplayedOpacityAtOnce) {
    Node* root = Node::create();
    Node* parent = Node::create();
    root->addChild(parent);
    root->setCascadeOpacityEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    root->setOpacity(128);
    parent->setOpacity(255);
    Node* late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(parent->getDisplayedOpacity(), 128);
    EXPECT_EQ(late->getDisplayedOpacity(), 128);
}

// The protected child takes the widget's opacity and colour without cascading, while ordinary
// children follow only while cascading is on. Switching cascade off sets both kinds back to 255.
TEST_F(Cascade, ProtectedChildrenFollowTheNodeEvenWithoutCascading) {
    ProtectedNode* widget = ProtectedNode::create();
    RecordingNode* renderer = node("renderer");
    Node* child = Node::create();
    widget->addProtectedChild(renderer);
    widget->addChild(child);

    widget->setOpacity(128);
    widget->setColor(Color3B(0, 255, 128));
    EXPECT_EQ(renderer->getDisplayedOpacity(), 128);
    EXPECT_EQ(renderer->getDisplayedColor(), Color3B(0, 255, 128));
    EXPECT_GT(renderer->colourUpdates, 0);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);  // ordinary children only when cascading

    widget->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    widget->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(renderer->getDisplayedOpacity(), 255);
}

// With false the mask stays on the widget and the protected child keeps its default 1; the default
// form carries 4 down to it.
TEST_F(Cascade, CameraMaskReachesProtectedChildren) {
    ProtectedNode* widget = ProtectedNode::create();
    Node* renderer = Node::create();
    widget->addProtectedChild(renderer);
    widget->setCameraMask(4, false);
    EXPECT_EQ(renderer->getCameraMask(), 1);
    widget->setCameraMask(4);
    EXPECT_EQ(renderer->getCameraMask(), 4);
}

}  // namespace
}  // namespace engine
