#pragma once
// The label tests' fixture: the engine context with the headless GL context (atlas pages are
// GL textures) and the configuration read from it, the font fixtures, and the metrics of the
// bitmap-font fixture the layout tables are written against.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/linux/Device.h"
#include "engine/scene/Label.h"
#include "tests/support/GLEngineTest.h"

namespace labeltest {

inline const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::string kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// A file of tests/data/fonts.
inline std::string fontFixture(const std::string& name) {
    const char* root = std::getenv("DDZ_TEST_DATA");
    return std::string(root != nullptr ? root : "tests/data") + "/fonts/" + name;
}

// tests/data/fonts/bitmap.fnt: size 16, line height 18; "A" 10 × 12 at x offset 1, y offset
// 2, advance 11; "B" 9 × 12 at 0, 2, advance 10; "C" 8 × 12 at -1, 3, advance 9; kerning
// A-B -2 and B-C +1. No space glyph.
constexpr float kFixtureLineHeight = 18;
constexpr int kFixtureFontSize = 16;

// A label of text in the bitmap-font fixture (a failed check when it does not load).
inline engine::Label* bitmapLabel(const std::string& text) {
    engine::Label* label = engine::Label::createWithBMFont(fontFixture("bitmap.fnt"), text);
    EXPECT_NE(label, nullptr);
    return label;
}

class LabelTest : public test_support::GLConfiguredTest {
  protected:
    void SetUp() override {
        GLConfiguredTest::SetUp();
        // The platform's system-font drawing (FreeType and fontconfig).
        engine::Device::setTextDrawer({});
    }
};

}  // namespace labeltest
