// Sprite sheets and animation lists from outside, read into the frame and animation caches:
// whatever the property list holds, the caches take what is well formed and skip the rest.
// The lists' "spritesheets" names are dropped first, so the fuzzer never opens files.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/core/PropertyList.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/actions/Animate.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Rejections are logged to standard output; the fuzzer reports on standard error.
    if (!freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Value value = engine::plist::parseXml(reinterpret_cast<const char*>(data), size);
    if (value.getType() != engine::Value::Type::MAP) return 0;
    engine::ValueMap& dictionary = value.asValueMap();

    // A texture that was never uploaded: frames only keep it.
    auto texture = engine::RefPtr<engine::Texture2D>::adopt(new engine::Texture2D());
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithDictionary(dictionary, texture.get());

    auto properties = dictionary.find("properties");
    if (properties != dictionary.end() && properties->second.getType() == engine::Value::Type::MAP)
        properties->second.asValueMap().erase("spritesheets");
    engine::AnimationCache* animations = engine::AnimationCache::getInstance();
    animations->addAnimationsWithDictionary(dictionary, "fuzz.plist");

    // Every animation read must be playable (its split times made) without a target.
    auto listed = dictionary.find("animations");
    if (listed != dictionary.end() && listed->second.getType() == engine::Value::Type::MAP) {
        for (const auto& entry : listed->second.asValueMap()) {
            engine::Animation* animation = animations->getAnimation(entry.first);
            if (animation == nullptr) continue;
            engine::Animate* animate = engine::Animate::create(animation);
            if (animate) animate->update(0.5f);
        }
    }

    frames->removeSpriteFramesFromDictionary(dictionary);
    engine::AnimationCache::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
