#pragma once
// A sprite made straight from an image carried as base64 text (an avatar in a server reply),
// without going through the texture cache.
//
// Main thread only.

namespace engine {

class Sprite;

namespace utils {

// An autoreleased sprite showing the image encoded as base64 in `base64String` (any format
// Image detects), drawn with nearest-neighbour filtering. The texture is made outside the
// cache. Null when the text does not decode to an image.
Sprite* createSpriteFromBase64(const char* base64String);

}  // namespace utils

}  // namespace engine
