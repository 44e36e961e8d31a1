// The tables' art makers with the classic sheet loaded: a button of loaded frames, and one
// whose frames are missing, which must say so once and still give the table a button.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Scale9Sprite.h"
#include "game/Table/TableArt.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/TableHarness.h"

namespace {

using test_support::StandardOutputCapture;
using test_support::TableHarness;

class TableArtTest : public TableHarness {};

// Whether the state's renderer shows a picture.
bool showsPicture(const engine::ui::Scale9Sprite* renderer) {
    // A null renderer, or one without a sprite, counts as showing nothing.
    const engine::Sprite* sprite = renderer ? renderer->getSprite() : nullptr;
    // A sprite whose content size is zero counts as showing no picture.
    return sprite && !sprite->getContentSize().equals(engine::Size::ZERO);
}

TEST_F(TableArtTest, AButtonWithAMissingFrameSaysSoOnceAndStillStandsIn) {
    struct Case {
        const char* name;
        const char* normal;
        const char* pressed;
        std::vector<std::string> logged;
        bool normalShown;
        bool pressedShown;
    };
    // A missing normal frame leaves both states empty, a missing pressed frame leaves only the
    // normal state shown, and an empty pressed name prints nothing and shows no pressed picture.
    const Case cases[] = {
        {"every frame loaded", "readybtn0.png", "readybtn1.png", {}, true, true},
        {"no pressed frame named", "readybtn0.png", "", {}, true, false},
        {"the normal frame missing",
         "no_such_button.png",
         "readybtn1.png",
         {"Table art: no sprite frame 'no_such_button.png', an empty button stands in\n"},
         false,
         false},
        {"the pressed frame missing",
         "readybtn0.png",
         "no_such_pressed.png",
         {"Table art: no sprite frame 'no_such_pressed.png', the button's state shows nothing\n"},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ui::Button* button = nullptr;
        std::vector<std::string> lines;
        {
            // The capture lives only around the maker's call, so lines holds just what that call
            // printed, and the expected lines must match it exactly, once each.
            StandardOutputCapture log;
            button = createFrameButton(c.normal, c.pressed, "");
            lines = log.lines();
        }
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(lines, c.logged);
        EXPECT_EQ(showsPicture(button->getRendererNormal()), c.normalShown);
        // The normal texture size must agree with the renderer: zero exactly when the normal state
        // shows no picture.
        EXPECT_EQ(!button->getNormalTextureSize().equals(engine::Size::ZERO), c.normalShown);
        EXPECT_EQ(showsPicture(button->getRendererClicked()), c.pressedShown);
    }
}

}  // namespace
