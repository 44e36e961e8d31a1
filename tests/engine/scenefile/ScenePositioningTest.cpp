// Stored positions and sizes converted against their container, saturating what the file
// gives beyond the whole-number range.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/scenefile/ScenePositioning.h"
#include "tests/engine/scenefile/SceneFileTestSupport.h"
#include "tests/support/StandardOutputCapture.h"

namespace scenefile {
namespace {

// Checks getAbsolutePosition and getAbsoluteSize, which turn a stored value and a type code into
// absolute coordinates against a container size. It then repeats the conversions through a full
// read, where the root converts against the read size and a child converts against its parent's
// converted content size. Results come out as whole numbers truncated toward zero. A NaN converted
// coordinate becomes 0, and values beyond the 32-bit integer range saturate to kMin or kMax.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// These are the 32-bit integer bounds as floats, the values that saturated results are compared
// against.
constexpr float kMax = 2147483647.0f;
constexpr float kMin = -2147483648.0f;

struct PositionCase {
    engine::Vec2 stored;
    int type;
    engine::Vec2 expected;
};

TEST(ScenePositioning, PositionTypesConvertAgainstTheContainer) {
    const engine::Size container(100, 480);
    // Container 100 by 480. Type 1 measures y from the top (480 - 10 = 470); type 2 measures both
    // from the far edges (100 - 10 = 90); type 3 measures only x from the right. Type 4 is a
    // percentage: 33.3% of 100 = 33.3, which gives 33, and -33.3 gives -33, so truncation is
    // toward zero. In the last case infinity saturates to kMax, and 1% of 480 = 4.8 gives 4.
    const std::vector<PositionCase> cases = {
        {{10, 20}, 0, {10, 20}},
        {{10, 10}, 1, {10, 470}},
        {{10, 10}, 2, {90, 470}},
        {{10, 10}, 3, {90, 10}},
        {{33.3f, 50}, 4, {33, 240}},
        {{-33.3f, 0}, 4, {-33, 0}},
        {{7, 8}, 5, {7, 8}},
        {{7, 8}, 7, {0, 0}},
        {{kNaN, 1e30f}, 4, {0, kMax}},
        {{-1e30f, kNaN}, 4, {kMin, 0}},
        {{std::numeric_limits<float>::infinity(), 1}, 4, {kMax, 4}},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.stored.x));
        // The trace names the type and stored x, since several cases share a type.
        EXPECT_EQ(getAbsolutePosition(c.stored, c.type, container, "position"), c.expected);
    }
}

struct SizeCase {
    engine::Size stored;
    int type;
    engine::Size expected;
};

TEST(ScenePositioning, SizeTypesConvertAgainstTheContainer) {
    const engine::Size container(300, 200);
    // Container 300 by 200. Type 1 takes percentages of both (50% of 300 = 150, 25% of 200 = 50);
    // type 2 subtracts from the container (300 - 10, 200 - 20); type 3 takes a percentage of width
    // only and type 4 of height only. Under type 3 a NaN height is kept as it is, not turned into
    // 0.
    const std::vector<SizeCase> cases = {
        {{50, 25}, 0, {50, 25}},       {{50, 25}, 1, {150, 50}},          {{10, 20}, 2, {290, 180}},
        {{50, 25}, 3, {150, 25}},      {{50, 25}, 4, {50, 50}},           {{50, 25}, 5, {50, 25}},
        {{kNaN, 1e30f}, 1, {0, kMax}}, {{-1e30f, kNaN}, 3, {kMin, kNaN}},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.stored.width));
        const engine::Size size = getAbsoluteSize(c.stored, c.type, container);
        EXPECT_EQ(size.width, c.expected.width);
        // NaN never compares equal, so a NaN height is checked with isnan.
        if (std::isnan(c.expected.height))
            EXPECT_TRUE(std::isnan(size.height));
        else
            EXPECT_EQ(size.height, c.expected.height);
    }
    // 33.3% of 100 gives 33 and -33.3% gives -33, so sizes also truncate toward zero.
    EXPECT_EQ(getAbsoluteSize({33.3f, -33.3f}, 1, {100, 100}), engine::Size(33, -33));
}

TEST(ScenePositioning, AnUnknownSizeTypeIsLoggedAndKeepsTheSize) {
    test_support::StandardOutputCapture capture;
    EXPECT_EQ(getAbsoluteSize({12, 34}, 9, {300, 200}), engine::Size(12, 34));
    // The unknown type is reported on standard output, not in the reader's log.
    EXPECT_EQ(capture.text(), "Unknown scene-file type.\n");
}

class ScenePositionReadTest : public testing_support::SceneFileTest {};

// The expected root values correspond to a read size of 480 by 320: 50% of 480 = 240, 25% of 320 =
// 80, and 480 - 10, 320 - 20 give 470 by 300 for the root's size.
TEST_F(ScenePositionReadTest, NodesConvertAgainstTheirParentOrTheReadSize) {
    scenetool::Document document = documentWithRoot("Node");
    document.root.properties = {scenetool::positionProperty("position", 50, 25, 4),
                                scenetool::sizeProperty("contentSize", 10, 20, 2)};
    scenetool::NodeRecord child;
    child.className = "Node";
    child.properties = {scenetool::positionProperty("position", 1e30, 0, 4),
                        scenetool::sizeProperty("contentSize", 50, 50, 1),
                        scenetool::scaleProperty("scale", 2, 3, 1)};
    document.root.children = {child};
    engine::Node* root = read(document);
    ASSERT_NE(root, nullptr) << log;
    EXPECT_EQ(root->getPosition(), engine::Vec2(240, 80));
    EXPECT_EQ(root->getContentSize(), engine::Size(470, 300));
    engine::Node* inner = root->getChildren().at(0);
    // The child's percentage is taken against its parent's 470 by 300, and 1e30% of that saturates
    // to kMax.
    EXPECT_EQ(inner->getPosition(), engine::Vec2(kMax, 0));
    // 50% of the parent's 470 by 300 gives 235 by 150.
    EXPECT_EQ(inner->getContentSize(), engine::Size(235, 150));
    EXPECT_EQ(inner->getScaleX(), 2.0f);
    // Scale values given with type 1 come through unchanged here.
    EXPECT_EQ(inner->getScaleY(), 3.0f);
}

}  // namespace
}  // namespace scenefile
