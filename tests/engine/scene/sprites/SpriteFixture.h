#pragma once
// The sprite tests' fixture: the engine context with the headless GL context (textures are
// GL objects), the configuration read from that context, and the sheet fixtures of
// tools/make_sprite_fixtures.py found through DDZ_TEST_DATA.

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/core/RefPtr.h"
#include "engine/gl/GLStateCache.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "tests/support/GLEngineTest.h"

namespace spritetest {

class SpriteTest : public test_support::GLConfiguredTest {
  protected:
    // The full path of a fixture under tests/data/sprites.
    static std::string fixture(const std::string& name) {
        const char* root = std::getenv("DDZ_TEST_DATA");
        return std::string(root ? root : "tests/data") + "/sprites/" + name;
    }
};

// A texture of w × h opaque white pixels, with or without premultiplied alpha.
inline engine::RefPtr<engine::Texture2D> makeTexture(int w, int h, bool premultiplied) {
    std::vector<unsigned char> pixels(static_cast<size_t>(w * h * 4), 0xFF);
    engine::Image* image = new engine::Image();
    EXPECT_TRUE(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), w, h, 8,
                                       premultiplied));
    auto texture = engine::RefPtr<engine::Texture2D>::adopt(new engine::Texture2D());
    EXPECT_TRUE(texture->initWithImage(image));
    image->release();
    return texture;
}

}  // namespace spritetest
