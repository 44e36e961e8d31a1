/*
 * Decodes base64 text into bytes, the bytes into an Image, and the Image into a new Texture2D with
 * alias filtering, then wraps that texture in a sprite. The decoded buffer, the image and the
 * texture are each freed or released along the way, whichever step fails.
 */
#include "engine/scene/SpriteFromBase64.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/core/Base64.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace utils {

Sprite* createSpriteFromBase64(const char* base64String) {
    if (base64String == nullptr) return nullptr;
    unsigned char* decoded = nullptr;
    const int length = base64Decode(reinterpret_cast<const unsigned char*>(base64String),
                                    static_cast<unsigned int>(strlen(base64String)), &decoded);
    if (length <= 0 || decoded == nullptr) {
        // free on a null pointer does nothing, so this is harmless when no buffer came back.
        free(decoded);
        return nullptr;
    }

    Image* image = new (std::nothrow) Image();
    const bool decodedImage = image && image->initWithImageData(decoded, length);
    // The bytes are freed as soon as Image has read them, whether or not decoding succeeded.
    free(decoded);

    Texture2D* texture = nullptr;
    if (decodedImage) {
        texture = new (std::nothrow) Texture2D();
        if (texture && texture->initWithImage(image)) {
            texture->setAliasTexParameters();
        } else if (texture) {
            texture->release();
            texture = nullptr;
        }
    }
    if (image) image->release();
    if (texture == nullptr) return nullptr;

    Sprite* sprite = Sprite::createWithTexture(texture);
    // Drops the reference new gave this function.
    texture->release();
    return sprite;
}

}  // namespace utils

}  // namespace engine
