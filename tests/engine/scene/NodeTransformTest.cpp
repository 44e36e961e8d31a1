// Node transforms: the composition of position, anchor, scale, rotation and skew, the
// rotation angles and quaternion, normalized positions, bounding boxes, space conversions,
// and the screen hit test through a camera.

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Quaternion.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include "tests/support/EngineContext.h"
#include "tests/support/FakeGLView.h"

#include <cmath>

namespace engine {
namespace {

// This is the allowed difference for every float comparison in this file.
constexpr float kTolerance = 1e-4f;

// A local point at z 0 is put through the node-to-parent matrix, and only x and y are kept.
Vec2 toParent(const Node* node, const Vec2& local) {
    Vec3 result;
    node->getNodeToParentTransform().transformPoint(Vec3(local.x, local.y, 0.0f), &result);
    return Vec2(result.x, result.y);
}

// The actual value is evaluated once into a temporary. do/while(0) makes the macro act as a single
// statement after an if.
#define EXPECT_VEC2_NEAR(actual, ex, ey)     \
    do {                                     \
        const Vec2 v_ = (actual);            \
        EXPECT_NEAR(v_.x, (ex), kTolerance); \
        EXPECT_NEAR(v_.y, (ey), kTolerance); \
    } while (0)

class NodeTransform : public test_support::EngineTest {
  protected:
    AutoreleasePool _pool{"transform test"};
};

// Content 20x10 with the anchor in the middle gives an anchor point of (10,5). When the anchor is
// used, the origin lands at position − anchor·scale: with scale 2 that is (100−20, 50−10) =
// (80,40), and with scale 1 it is (90,45). When the anchor is ignored for position, the anchor's
// offset is added back: (100+10−20, 50+5−10) = (90,45) at scale 2, and (100,50) at scale 1.
TEST_F(NodeTransform, PositionAnchorAndScaleComposeAsDocumented) {
    const struct {
        float scale;
        bool ignoreAnchor;
        Vec2 expected;  // where the local origin lands in the parent
    } cases[] = {
        {2.0f, false, Vec2(80.0f, 40.0f)},
        {2.0f, true, Vec2(90.0f, 45.0f)},
        {1.0f, true, Vec2(100.0f, 50.0f)},
        {1.0f, false, Vec2(90.0f, 45.0f)},
    };
    for (const auto& c : cases) {
        Node* node = Node::create();
        node->setPosition(Vec2(100.0f, 50.0f));
        node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        node->setContentSize(Size(20.0f, 10.0f));
        node->setScale(c.scale);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " ignore " << c.ignoreAnchor);
        EXPECT_VEC2_NEAR(toParent(node, Vec2::ZERO), c.expected.x, c.expected.y);
    }
}

// The anchor point is (5,5), and each setter's effect is traced on the next line. After
// setScaleX(3), the point (10,5) sits 5 units right of the anchor, which becomes 15, so it maps to
// (45,40). A clockwise quarter turn sends those 15 units downward, giving (30,25). The inverse
// matrix brings that point back to (10,5).
TEST_F(NodeTransform, MatrixIsRebuiltAfterEverySetterAndInverseFollows) {
    Node* node = Node::create();
    node->setContentSize(Size(10.0f, 10.0f));
    node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    EXPECT_VEC2_NEAR(toParent(node, Vec2(5.0f, 5.0f)), 0.0f, 0.0f);

    node->setPosition(30.0f, 40.0f);
    EXPECT_VEC2_NEAR(toParent(node, Vec2(5.0f, 5.0f)), 30.0f, 40.0f);
    node->setScaleX(3.0f);
    EXPECT_VEC2_NEAR(toParent(node, Vec2(10.0f, 5.0f)), 45.0f, 40.0f);
    node->setRotation(90.0f);  // clockwise on screen: +x goes to -y
    EXPECT_VEC2_NEAR(toParent(node, Vec2(10.0f, 5.0f)), 30.0f, 25.0f);

    Vec3 back;
    node->getParentToNodeTransform().transformPoint(Vec3(30.0f, 25.0f, 0.0f), &back);
    EXPECT_NEAR(back.x, 10.0f, kTolerance);
    EXPECT_NEAR(back.y, 5.0f, kTolerance);
}

// tan 45° is 1, so each unit away from the anchor along one axis moves the point one unit along
// the other. With skewX, (5,6) is one unit up and moves one unit right. With skewY, (6,5) is one
// unit right and moves one unit up.
TEST_F(NodeTransform, SkewShearsAboutTheAnchor) {
    Node* node = Node::create();
    node->setContentSize(Size(10.0f, 10.0f));
    node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    node->setPosition(100.0f, 100.0f);
    node->setSkewX(45.0f);
    // The anchor stays at the position; one unit up shifts one unit right.
    EXPECT_VEC2_NEAR(toParent(node, Vec2(5.0f, 5.0f)), 100.0f, 100.0f);
    EXPECT_VEC2_NEAR(toParent(node, Vec2(5.0f, 6.0f)), 101.0f, 101.0f);
    node->setSkewX(0.0f);
    node->setSkewY(45.0f);
    EXPECT_VEC2_NEAR(toParent(node, Vec2(6.0f, 5.0f)), 101.0f, 101.0f);
}

// setRotation sets only the z angle. The quaternion's z is −sin(15°): half of 30° for the
// quaternion, and negative because the node's angles turn clockwise. 0.017453292 converts degrees
// to radians.
TEST_F(NodeTransform, RotationAnglesAndQuaternionStayInStep) {
    Node* node = Node::create();
    node->setRotation(30.0f);
    const Vec3 angles = node->getRotation3D();
    EXPECT_EQ(angles.x, 0.0f);
    EXPECT_EQ(angles.y, 0.0f);
    EXPECT_EQ(angles.z, 30.0f);
    EXPECT_NEAR(node->getRotationQuat().z, -std::sin(15.0f * 0.017453292f), kTolerance);

    // A rotation skew on one axis leaves the quaternion alone and turns only the matrix.
    Node* skewed = Node::create();
    skewed->setRotationSkewX(30.0f);
    EXPECT_EQ(skewed->getRotationQuat().z, 0.0f);
    EXPECT_EQ(skewed->getRotationQuat().w, 1.0f);
    // The matrix is column-major. Entries 4 and 5 are where the local y axis lands: it leans over
    // to (sin 30°, cos 30°) = (0.5, 0.866), while the x axis in entries 0 and 1 stays at (1,0).
    const float* m = skewed->getNodeToParentTransform().m;
    EXPECT_NEAR(m[0], 1.0f, kTolerance);
    EXPECT_NEAR(m[1], 0.0f, kTolerance);
    EXPECT_NEAR(m[4], 0.5f, kTolerance);
    EXPECT_NEAR(m[5], std::cos(30.0f * 0.017453292f), kTolerance);

    // Equal skews on both axes are the plain rotation.
    skewed->setRotationSkewY(30.0f);
    const float* rotated = node->getNodeToParentTransform().m;
    const float* bothSkews = skewed->getNodeToParentTransform().m;
    // With both skews at 30°, all sixteen entries match those of the node turned by
    // setRotation(30).
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(bothSkews[i], rotated[i], kTolerance) << i;
}

TEST_F(NodeTransform, QuaternionOfNinetyDegreesAboutZSetsBothZAnglesToMinusNinety) {
    Node* node = Node::create();
    // A positive turn about +z is counterclockwise. The node's angles are clockwise, so both z
    // angles read −90.
    node->setRotationQuat(Quaternion(Vec3(0.0f, 0.0f, 1.0f), 3.14159265f / 2.0f));
    EXPECT_NEAR(node->getRotationSkewX(), -90.0f, kTolerance);
    EXPECT_NEAR(node->getRotationSkewY(), -90.0f, kTolerance);
    EXPECT_NEAR(node->getRotation3D().x, 0.0f, kTolerance);
    EXPECT_NEAR(node->getRotation3D().y, 0.0f, kTolerance);
}

TEST_F(NodeTransform, NormalizedPositionFollowsTheParentsSizeUntilAPositionIsSet) {
    Node* parent = Node::create();
    parent->setContentSize(Size(200.0f, 100.0f));
    Node* child = Node::create();
    parent->addChild(child);
    child->setNormalizedPosition(Vec2(0.5f, 0.5f));
    // The fraction is only stored here. The position is worked out when the parent is visited.
    EXPECT_EQ(child->getPosition(), Vec2::ZERO);  // applied at the next visit

    // The visit passes no renderer, an identity parent matrix and no flags. The child still
    // applies its pending fraction: 0.5·200 = 100 and 0.5·100 = 50.
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(100.0f, 50.0f));

    parent->setContentSize(Size(400.0f, 60.0f));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    // A new parent size is applied at the next visit: 0.5·400 = 200 and 0.5·60 = 30.
    EXPECT_EQ(child->getPosition(), Vec2(200.0f, 30.0f));

    // An explicit position turns the normalized one off, so the parent's resize has no effect.
    child->setPosition(10.0f, 10.0f);
    parent->setContentSize(Size(100.0f, 100.0f));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(10.0f, 10.0f));

    // The same fraction as before switches it back on.
    child->setNormalizedPosition(Vec2(0.5f, 0.5f));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(50.0f, 50.0f));
}

TEST_F(NodeTransform, NormalizedPositionWaitsForAParent) {
    Node* orphan = Node::create();
    orphan->setNormalizedPosition(Vec2(0.25f, 0.5f));
    // Even the content-size-dirty flag leaves the position alone while there is no parent size to
    // scale by.
    orphan->visit(nullptr, Mat4::IDENTITY, Node::FLAGS_CONTENT_SIZE_DIRTY);
    EXPECT_EQ(orphan->getPosition(), Vec2::ZERO);

    Node* parent = Node::create();
    parent->setContentSize(Size(40.0f, 20.0f));
    parent->addChild(orphan);
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    // 0.25·40 = 10 and 0.5·20 = 10.
    EXPECT_EQ(orphan->getPosition(), Vec2(10.0f, 10.0f));
}

// Unrotated, the box spans 50 ± 10 across, so the origin x is 40. Turned a quarter, the 20x10 box
// becomes 10x20 around the same centre (50,50), so its origin is (45,40).
TEST_F(NodeTransform, BoundingBoxOfANodeTurnedAQuarterSwapsWidthAndHeight) {
    Node* node = Node::create();
    node->setContentSize(Size(20.0f, 10.0f));
    node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    node->setPosition(50.0f, 50.0f);
    const Rect flat = node->getBoundingBox();
    EXPECT_NEAR(flat.origin.x, 40.0f, kTolerance);
    EXPECT_NEAR(flat.size.width, 20.0f, kTolerance);
    node->setRotation(90.0f);
    const Rect turned = node->getBoundingBox();
    EXPECT_NEAR(turned.origin.x, 45.0f, kTolerance);
    EXPECT_NEAR(turned.origin.y, 40.0f, kTolerance);
    EXPECT_NEAR(turned.size.width, 10.0f, kTolerance);
    EXPECT_NEAR(turned.size.height, 20.0f, kTolerance);
}

// The local point (1,0) moves by the leaf's position (5,5) to (6,5). The middle node's scale of 2
// makes that (12,10), and the root's offset adds 100 to give (112,10).
TEST_F(NodeTransform, WorldConversionsChainThroughEveryAncestor) {
    Node* root = Node::create();
    root->setPosition(100.0f, 0.0f);
    Node* middle = Node::create();
    middle->setScale(2.0f);
    Node* leaf = Node::create();
    leaf->setPosition(5.0f, 5.0f);
    root->addChild(middle);
    middle->addChild(leaf);

    EXPECT_VEC2_NEAR(leaf->convertToWorldSpace(Vec2(1.0f, 0.0f)), 112.0f, 10.0f);
    EXPECT_VEC2_NEAR(leaf->convertToNodeSpace(Vec2(112.0f, 10.0f)), 1.0f, 0.0f);
    // Up to an ancestor only: the root's offset is left out.
    Vec3 inMiddle;
    // With root passed as the ancestor, the chain stops in root's own space, so x is 12 rather
    // than 112.
    leaf->getNodeToParentTransform(root).transformPoint(Vec3(1.0f, 0.0f, 0.0f), &inMiddle);
    EXPECT_NEAR(inMiddle.x, 12.0f, kTolerance);
    const AffineTransform affine = leaf->getNodeToWorldAffineTransform();
    EXPECT_VEC2_NEAR(PointApplyAffineTransform(Vec2(1.0f, 0.0f), affine), 112.0f, 10.0f);
    EXPECT_VEC2_NEAR(
        PointApplyAffineTransform(Vec2(112.0f, 10.0f), leaf->getWorldToNodeAffineTransform()), 1.0f,
        0.0f);
}

TEST_F(NodeTransform, UnchangedValuesLeaveTheMatrixAlone) {
    Node* node = Node::create();
    node->setPosition(10.0f, 10.0f);
    // The forced matrix ignores the position of (10,10) until some setter marks the transform
    // dirty.
    node->setNodeToParentTransform(Mat4::IDENTITY);  // stands until a setter dirties it
    node->setPosition(10.0f, 10.0f);
    node->setScale(1.0f);
    node->setRotation(0.0f);
    node->setAnchorPoint(Vec2::ZERO);
    // Each call repeats a value the node already holds, so none of them marks the transform dirty.
    node->setContentSize(Size::ZERO);
    EXPECT_EQ(node->getNodeToParentTransform(), Mat4::IDENTITY);
    node->setPositionY(11.0f);
    // A real change rebuilds the matrix from the current values. Entry 13 is the y translation in
    // column-major order.
    EXPECT_EQ(node->getNodeToParentTransform().m[13], 11.0f);
}

// A 960x640 fake view with a 2D projection makes screen points line up with world points. TearDown
// puts the default projection back for later tests.
class ScreenHitTest : public NodeTransform {
  protected:
    void SetUp() override {
        NodeTransform::SetUp();
        Director* director = Director::getInstance();
        test_support::FakeGLView::install(960.0f, 640.0f);
        director->setProjection(Director::Projection::_2D);
        camera = Camera::create();
    }
    void TearDown() override {
        Director::getInstance()->setProjection(Director::Projection::DEFAULT);
        NodeTransform::TearDown();
    }

    Camera* camera = nullptr;
};

TEST_F(ScreenHitTest, TwoDimensionalCameraProjectsAndUnprojectsTheCentre) {
    // The centre of a 960x640 view is (480,320), and under this projection it maps onto itself
    // both ways.
    const Vec2 screen = camera->project(Vec3(480.0f, 320.0f, 0.0f));
    EXPECT_VEC2_NEAR(screen, 480.0f, 320.0f);
    const Vec3 world = camera->unproject(Vec3(480.0f, 320.0f, 0.0f));
    EXPECT_NEAR(world.x, 480.0f, kTolerance);
    EXPECT_NEAR(world.y, 320.0f, kTolerance);
}

// The node sits at (100,100) without rotation, so the screen point (120,110) is the local point
// (20,10).
TEST_F(ScreenHitTest, PointsInsideTheRectangleHitWithTheirNodeSpacePoint) {
    Node* node = Node::create();
    node->setPosition(100.0f, 100.0f);
    const Mat4 worldToLocal = node->getWorldToNodeTransform();
    const Rect rect(0.0f, 0.0f, 50.0f, 20.0f);

    Vec2 hit;
    EXPECT_TRUE(isScreenPointInRect(Vec2(120.0f, 110.0f), camera, worldToLocal, rect, &hit));
    EXPECT_VEC2_NEAR(hit, 20.0f, 10.0f);
    EXPECT_TRUE(
        isScreenPointInRect(Vec2(150.0f, 120.0f), camera, worldToLocal, rect, nullptr));  // corner
    // One unit past the right edge gives a miss.
    EXPECT_FALSE(isScreenPointInRect(Vec2(151.0f, 110.0f), camera, worldToLocal, rect, nullptr));
    // Without a camera the answer is false.
    EXPECT_FALSE(isScreenPointInRect(Vec2(120.0f, 110.0f), nullptr, worldToLocal, rect, nullptr));
}

TEST_F(ScreenHitTest, EmptyRectanglesAndParallelRaysNeverHit) {
    // The output point must stay as it was when the test misses.
    Vec2 untouched(-7.0f, -7.0f);
    // A rectangle with zero width or negative height is empty, so no point can hit it.
    EXPECT_FALSE(isScreenPointInRect(Vec2(0.0f, 0.0f), camera, Mat4::IDENTITY,
                                     Rect(0.0f, 0.0f, 0.0f, 10.0f), &untouched));
    EXPECT_FALSE(isScreenPointInRect(Vec2(0.0f, 0.0f), camera, Mat4::IDENTITY,
                                     Rect(0.0f, 0.0f, 10.0f, -1.0f), &untouched));
    EXPECT_EQ(untouched, Vec2(-7.0f, -7.0f));

    // The node's plane turned edge-on to the camera: the ray runs along it.
    Mat4 edgeOn;
    // A quarter turn about y puts the node's plane edge-on. The entries set after this replace the
    // rounded sine and cosine with exact values, so the ray lies in the plane.
    Mat4::createRotation(Quaternion(Vec3(0.0f, 1.0f, 0.0f), 3.14159265f / 2.0f), &edgeOn);
    edgeOn.m[2] = -1.0f;  // exactly edge-on, without rounding
    edgeOn.m[8] = 1.0f;
    edgeOn.m[0] = 0.0f;
    edgeOn.m[10] = 0.0f;
    EXPECT_FALSE(isScreenPointInRect(Vec2(5.0f, 5.0f), camera, edgeOn,
                                     Rect(0.0f, 0.0f, 10.0f, 10.0f), nullptr));
}

}  // namespace
}  // namespace engine
