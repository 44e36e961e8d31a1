#pragma once
// An engine::Image a test owns for its scope (images are reference counted).

#include "engine/renderer/Image.h"

namespace engine {

struct ImageHolder {
    ImageHolder() : image(new Image()) {}
    ~ImageHolder() { image->release(); }
    ImageHolder(const ImageHolder&) = delete;
    ImageHolder& operator=(const ImageHolder&) = delete;
    Image* operator->() const { return image; }
    Image* image;
};

}  // namespace engine
