/*
 * Loads named animations from property-list dictionaries into a shared, lazily made cache and
 * hands them out by name. addAnimationsWithFile reads a file and passes its dictionary to
 * addAnimationsWithDictionary. That method first loads any listed sprite sheets into the
 * sprite-frame cache, then parses "animations" in format 1 or 2. Malformed entries are logged and
 * skipped one animation at a time rather than aborting the list.
 */
#include "engine/scene/AnimationCache.h"

#include <new>

#include "engine/core/FileUtils.h"
#include "engine/log/Log.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

namespace {

AnimationCache* s_sharedCache = nullptr;

// Version 1 frames each last one delay unit; a version 2 animation without "loops" plays once.
constexpr float kVersion1DelayUnits = 1.0f;
constexpr int kDefaultLoops = 1;

// Missing keys yield the shared Value::Null, so callers test isNull instead of searching the map
// themselves.
const Value& valueOf(const ValueMap& dict, const char* key) {
    auto found = dict.find(key);
    return found == dict.end() ? Value::Null : found->second;
}

bool isContainer(const Value& value) {
    return value.getType() == Value::Type::VECTOR || value.getType() == Value::Type::MAP ||
           value.getType() == Value::Type::INT_KEY_MAP;
}

// True when every named key is absent or holds a number, flag or string.
bool scalarsAt(const ValueMap& dict, std::initializer_list<const char*> keys) {
    // Called before any asInt, asFloat, asBool or asString on those keys, so scalar conversions
    // are only ever asked of scalars or of Null.
    for (const char* key : keys) {
        if (isContainer(valueOf(dict, key))) return false;
    }
    return true;
}

SpriteFrame* spriteFrameNamed(const std::string& name) {
    return SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

}  // namespace

AnimationCache* AnimationCache::getInstance() {
    // Made on the first call; with nothrow, a failed allocation returns null and the next call
    // tries again.
    if (s_sharedCache == nullptr) s_sharedCache = new (std::nothrow) AnimationCache();
    return s_sharedCache;
}

void AnimationCache::destroyInstance() {
    if (s_sharedCache == nullptr) return;
    AnimationCache* cache = s_sharedCache;
    // The static is cleared before the release, so nothing reached from the release finds the
    // cache being torn down.
    s_sharedCache = nullptr;
    cache->release();
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (animation == nullptr) return;
    _animations.insert(name, animation);
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    return _animations.at(name);
}

void AnimationCache::addAnimationsWithFile(const std::string& plist) {
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr) return;
    // The name as given, not fullPath, goes on to the dictionary parser: sprite sheets are
    // resolved relative to it, and the logs show it.
    const std::string fullPath = files->fullPathForFilename(plist);
    const ValueMap dictionary = files->getValueMapFromFile(fullPath);
    // An empty dictionary, whatever its cause, is logged and nothing is loaded.
    if (dictionary.empty()) {
        log("AnimationCache: no animation list in '%s'", plist.c_str());
        return;
    }
    addAnimationsWithDictionary(dictionary, plist);
}

void AnimationCache::addAnimationsWithDictionary(const ValueMap& dictionary,
                                                 const std::string& plist) {
    const Value& animations = valueOf(dictionary, "animations");
    if (animations.isNull()) return;
    if (animations.getType() != Value::Type::MAP) {
        log("AnimationCache: \"animations\" of '%s' is not a dictionary", plist.c_str());
        return;
    }

    int version = 1;
    const Value& properties = valueOf(dictionary, "properties");
    if (!properties.isNull()) {
        if (properties.getType() != Value::Type::MAP ||
            !scalarsAt(properties.asValueMap(), {"format"})) {
            log("AnimationCache: \"properties\" of '%s' is malformed", plist.c_str());
            return;
        }
        const ValueMap& props = properties.asValueMap();
        // Only formats 1 and 2 are understood; any other number reaches the default branch below
        // and nothing is parsed.
        version = valueOf(props, "format").asInt();
        const Value& sheets = valueOf(props, "spritesheets");
        // Sheets are loaded before either parser runs, because both parsers look frames up by name
        // in the sprite-frame cache. A non-string entry is skipped and a non-list is logged;
        // parsing goes on in both cases.
        if (sheets.getType() == Value::Type::VECTOR) {
            FileUtils* files = FileUtils::getInstance();
            for (const Value& sheet : sheets.asValueVector()) {
                if (sheet.getType() != Value::Type::STRING) {
                    log("AnimationCache: a sprite sheet name in '%s' is not a string",
                        plist.c_str());
                    continue;
                }
                if (files)
                    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
                        files->fullPathFromRelativeFile(sheet.asString(), plist));
            }
        } else if (!sheets.isNull()) {
            log("AnimationCache: \"spritesheets\" of '%s' is not a list", plist.c_str());
        }
    }

    switch (version) {
        case 1:
            parseVersion1(animations.asValueMap());
            break;
        case 2:
            parseVersion2(animations.asValueMap());
            break;
        default:
            log("AnimationCache: animation list format %d of '%s' is not supported", version,
                plist.c_str());
            break;
    }
}

// Format 1: each animation is a dictionary holding a list of frame names and one "delay" value.
// Every frame lasts one delay unit, and the animation plays once.
void AnimationCache::parseVersion1(const ValueMap& animations) {
    for (const auto& entry : animations) {
        const std::string& name = entry.first;
        if (entry.second.getType() != Value::Type::MAP) {
            log("AnimationCache: animation '%s' is not a dictionary; skipped", name.c_str());
            continue;
        }
        const ValueMap& dict = entry.second.asValueMap();
        const Value& frameNames = valueOf(dict, "frames");
        // An animation with no "frames" key is skipped without a log.
        if (frameNames.isNull()) continue;
        if (frameNames.getType() != Value::Type::VECTOR || !scalarsAt(dict, {"delay"})) {
            log("AnimationCache: animation '%s' is malformed; skipped", name.c_str());
            continue;
        }
        Vector<AnimationFrame*> frames;
        for (const Value& frameName : frameNames.asValueVector()) {
            // Non-string names, and names the sprite-frame cache does not know, are dropped
            // silently; e.g. three names of which one is unknown give a two-frame animation.
            if (frameName.getType() != Value::Type::STRING) continue;
            SpriteFrame* spriteFrame = spriteFrameNamed(frameName.asString());
            if (spriteFrame == nullptr) continue;
            AnimationFrame* frame =
                AnimationFrame::create(spriteFrame, kVersion1DelayUnits, ValueMap());
            if (frame) frames.pushBack(frame);
        }
        // If every name was dropped, the animation is not added.
        if (frames.empty()) continue;
        Animation* animation = Animation::create(frames, valueOf(dict, "delay").asFloat(), 1);
        if (animation) addAnimation(animation, name);
    }
}

// Format 2: each frame is a dictionary with its own "spriteframe", "delayUnits" and optional
// "notification". The animation itself carries "delayPerUnit", "loops" and "restoreOriginalFrame".
void AnimationCache::parseVersion2(const ValueMap& animations) {
    for (const auto& entry : animations) {
        const std::string& name = entry.first;
        if (entry.second.getType() != Value::Type::MAP) {
            log("AnimationCache: animation '%s' is not a dictionary; skipped", name.c_str());
            continue;
        }
        const ValueMap& dict = entry.second.asValueMap();
        const Value& frameList = valueOf(dict, "frames");
        // An absent or empty frame list is skipped without a log.
        if (frameList.isNull() ||
            (frameList.getType() == Value::Type::VECTOR && frameList.asValueVector().empty()))
            continue;
        bool wellFormed = frameList.getType() == Value::Type::VECTOR &&
                          scalarsAt(dict, {"delayPerUnit", "loops", "restoreOriginalFrame"});
        // Every frame is validated before any is built, so one malformed frame drops the whole
        // animation; the loop stops at the first failure.
        for (size_t i = 0; wellFormed && i < frameList.asValueVector().size(); ++i) {
            const Value& frame = frameList.asValueVector()[i];
            wellFormed = frame.getType() == Value::Type::MAP &&
                         scalarsAt(frame.asValueMap(), {"spriteframe", "delayUnits"});
        }
        if (!wellFormed) {
            log("AnimationCache: animation '%s' is malformed; skipped", name.c_str());
            continue;
        }

        Vector<AnimationFrame*> frames;
        for (const Value& frameValue : frameList.asValueVector()) {
            const ValueMap& frameDict = frameValue.asValueMap();
            SpriteFrame* spriteFrame =
                spriteFrameNamed(valueOf(frameDict, "spriteframe").asString());
            // Unknown sprite frames are dropped; unlike format 1, the animation is still added
            // even if this leaves it with no frames.
            if (spriteFrame == nullptr) continue;
            const Value& notification = valueOf(frameDict, "notification");
            const ValueMap userInfo =
                notification.getType() == Value::Type::MAP ? notification.asValueMap() : ValueMap();
            AnimationFrame* frame = AnimationFrame::create(
                spriteFrame, valueOf(frameDict, "delayUnits").asFloat(), userInfo);
            if (frame) frames.pushBack(frame);
        }
        const Value& loops = valueOf(dict, "loops");
        // E.g. with no "loops" key the animation gets one loop; "loops" = 3 plays the frames three
        // times per run.
        const int loopCount = loops.isNull() ? kDefaultLoops : loops.asInt();
        Animation* animation = Animation::create(frames, valueOf(dict, "delayPerUnit").asFloat(),
                                                 static_cast<unsigned int>(loopCount));
        if (animation == nullptr) continue;
        // create leaves the restore flag off, so it is set here from the dictionary.
        animation->setRestoreOriginalFrame(valueOf(dict, "restoreOriginalFrame").asBool());
        addAnimation(animation, name);
    }
}

}  // namespace engine
