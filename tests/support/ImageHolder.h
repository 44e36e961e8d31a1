#pragma once
// An engine::Image a test owns for its scope (images are reference counted).

#include "engine/renderer/Image.h"

namespace test_support {

struct ImageHolder {
    ImageHolder() : image(new engine::Image()) {}
    ~ImageHolder() { image->release(); }
    ImageHolder(const ImageHolder&) = delete;
    ImageHolder& operator=(const ImageHolder&) = delete;
    engine::Image* operator->() const { return image; }
    engine::Image* image;
};

}  // namespace test_support
