/*
 * Reads a node's property list from a scene-file stream and applies each value to the node.
 * parseProperties reads two counts and then, for each property, a type, a name and a platform
 * byte. parseProperty passes these to a parsePropType reader, which consumes the value's bytes;
 * the position and scale readers also set the node, and several readers record animation base
 * values. If the value applies and the reader has not failed, an onHandlePropType handler runs;
 * derived loaders override these handlers for their own names. Unknown names are logged, except
 * integers, floats, booleans and strings, which go into _customProperties. Extra properties are
 * recorded on a document root, or checked against that root's list once a nested scene file takes
 * them.
 */
#include "engine/scenefile/NodeLoader.h"

#include <cstdint>

#include "engine/core/__Array.h"
#include "engine/core/__String.h"
#include "engine/log/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Animation.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneServices.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scenefile/NodeLoaderHelpers.h"
#include "engine/scenefile/SceneAnimationManager.h"
#include "engine/scenefile/SceneFile.h"
#include "engine/scenefile/ScenePositioning.h"
#include "engine/scenefile/SceneReader.h"

namespace scenefile {

namespace {

using Type = SceneReader::PropertyType;

// A null animated set counts as "nothing animated", so callers never need to check the set
// themselves.
bool isAnimated(SceneReader* reader, const char* propertyName) {
    const std::set<std::string>* animated = reader->getAnimatedProperties();
    return animated && animated->count(propertyName) != 0;
}

// Only names in the reader's animated set are stored. The manager gets the value as the file wrote
// it, before any conversion.
void recordBaseValue(SceneReader* reader, engine::Node* node, const char* propertyName,
                     const engine::Value& value) {
    if (isAnimated(reader, propertyName))
        reader->getAnimationManager()->setBaseValue(value, node, propertyName);
}

// Used for counts and blend factors. The int from readInt(false) is cast straight to unsigned.
unsigned readUnsigned(SceneReader* reader) { return static_cast<unsigned>(reader->readInt(false)); }

// The declared extra names of a document root: its user object, when that is an array.
bool declaresExtra(engine::Node* root, const std::string& name) {
    // Only an __Array user object counts as a list of declared names. A null user object, or one
    // of any other type, declares nothing, so every redirected extra sent to that root is skipped.
    auto* declared = dynamic_cast<engine::__Array*>(root->getUserObject());
    if (!declared) return false;
    for (ssize_t i = 0; i < declared->count(); ++i) {
        engine::Ref* element = declared->getObjectAtIndex(i);
        // The scan stops at the first null element, so names stored after one are never matched.
        if (!element) break;
        auto* text = dynamic_cast<engine::__String*>(element);
        // Elements that are not __String are skipped. A match needs compare to return 0 against
        // the whole name.
        if (text && text->compare(name.c_str()) == 0) return true;
    }
    return false;
}

// Appends the name to the root's declared list without checking for duplicates. A name declared
// twice is stored twice, which is harmless because declaresExtra stops at the first match.
void declareExtra(engine::Node* root, const std::string& name) {
    engine::Ref* userObject = root->getUserObject();
    // The array is created lazily on the first extra name, and only when the user object slot is
    // empty.
    if (!userObject) {
        engine::__Array* declared = engine::__Array::create();
        // If the array cannot be created, nothing is recorded and the user object stays null.
        if (!declared) return;
        root->setUserObject(declared);
        userObject = declared;
    }
    // Something else in the user object is left alone.
    if (auto* declared = dynamic_cast<engine::__Array*>(userObject))
        declared->addObject(engine::__String::create(name));
}

}  // namespace

NodeLoader* NodeLoader::create() { return createLoader<NodeLoader>(); }

// The map is cleared after createNode, because the same loader may build several nodes (see the
// SceneFile case). Without the clear, one node's custom values would carry over into the next
// node.
engine::Node* NodeLoader::loadNode(engine::Node* parent, SceneReader* reader) {
    engine::Node* node = createNode(parent, reader);
    _customProperties.clear();
    return node;
}

// Default factory: a bare engine::Node. Derived loaders override it to build their own type, and
// may also ignore parent and reader.
engine::Node* NodeLoader::createNode(engine::Node* parent, SceneReader* reader) {
    (void)parent;
    (void)reader;
    return engine::Node::create();
}

// Unknown names are only logged. Reading goes on, because the value's bytes were already consumed
// by its reader.
void NodeLoader::logUnexpectedProperty(const char* propertyName) {
    engine::log("Unexpected property: '%s'!\n", propertyName);
}

// Stream layout: a regular count and an extra count, then for each property an int type, a cached
// name and a platform byte, followed by a value whose layout depends on the type. For example,
// regular 3 and extra 2 give 5 properties; indices 3 and 4 are extras.
void NodeLoader::parseProperties(engine::Node* node, engine::Node* parent, SceneReader* reader) {
    const uint64_t regular = readUnsigned(reader);
    const uint64_t extra = readUnsigned(reader);
    // The two counts are summed in 64 bits, so two counts near the unsigned maximum cannot wrap to
    // a small total.
    const uint64_t total = regular + extra;
    // Once extras go to a nested root, every later extra must be declared by that root.
    bool redirected = false;
    // The loop ends as soon as the reader fails, even if properties remain by count.
    for (uint64_t i = 0; i < total && !reader->hasFailed(); ++i) {
        const int type = reader->readInt(false);
        const std::string name = reader->readCachedString();
        const unsigned char platform = reader->readByte();
        // A short header means type and name are unusable, so the method returns before
        // dispatching anything.
        if (reader->hasFailed()) return;
        // Platform bytes 0 and 1 apply. A higher value, such as 2, is still parsed so the stream
        // stays aligned for the next property, but its handler is skipped.
        bool apply = platform < 2;

        if (i >= regular) {
            // An extra aimed at a SceneFile placeholder with a loaded nested node is sent to that
            // nested node. Because `node` is replaced, every later extra in this loop also goes to
            // the nested node.
            auto* placeholder = dynamic_cast<SceneFile*>(node);
            if (placeholder && placeholder->getSceneFileNode()) {
                node = placeholder->getSceneFileNode();
                redirected = true;
            }
            // Redirected extras apply only if the nested root declared the name. Extras on this
            // document's own root are instead recorded, and those recorded names are what
            // declaresExtra checks when the root is later reached through a placeholder.
            if (redirected)
                apply = apply && declaresExtra(node, name);
            else if (node && node == reader->getAnimationManager()->getRootNode())
                declareExtra(node, name);
        }

        // An unknown type has no known value layout, so the stream cannot be resynchronised.
        if (type < 0 || type > SceneReader::kLastPropertyType) {
            engine::log("Unexpected property type: '%d'!\n", type);
            // The value's layout is unknown, so nothing after it can be read.
            reader->fail(nullptr);
            return;
        }
        // `parent` stays the original parent even after `node` has been redirected to a nested
        // root.
        parseProperty(type, node, parent, name, apply, reader);
    }
}

// Every case reads its value even when `apply` is false. Skipping the read would leave the stream
// at the wrong offset for the next property.
void NodeLoader::parseProperty(int type, engine::Node* node, engine::Node* parent,
                               const std::string& propertyName, bool apply, SceneReader* reader) {
    const char* name = propertyName.c_str();
    // A handler only runs for a value read whole.
    auto handle = [&]() { return apply && !reader->hasFailed(); };
    switch (static_cast<Type>(type)) {
        case Type::Position: {
            // The position reader has already moved the node and recorded the raw value. The
            // handler receives the converted absolute position.
            const engine::Vec2 value = parsePropTypePosition(node, parent, reader, name);
            if (handle()) onHandlePropTypePosition(node, parent, name, value, reader);
            break;
        }
        case Type::Size: {
            const engine::Size value = parsePropTypeSize(node, parent, reader);
            if (handle()) onHandlePropTypeSize(node, parent, name, value, reader);
            break;
        }
        case Type::Point: {
            const engine::Vec2 value = parsePropTypePoint(node, parent, reader);
            if (handle()) onHandlePropTypePoint(node, parent, name, value, reader);
            break;
        }
        case Type::PointLock: {
            const engine::Vec2 value = parsePropTypePointLock(node, parent, reader);
            if (handle()) onHandlePropTypePointLock(node, parent, name, value, reader);
            break;
        }
        case Type::ScaleLock: {
            const FloatPair value = parsePropTypeScaleLock(node, parent, reader, name);
            if (handle()) onHandlePropTypeScaleLock(node, parent, name, value, reader);
            break;
        }
        case Type::Degrees: {
            const float value = parsePropTypeDegrees(node, parent, reader, name);
            if (handle()) onHandlePropTypeDegrees(node, parent, name, value, reader);
            break;
        }
        case Type::Integer: {
            const int value = parsePropTypeInteger(node, parent, reader);
            if (handle()) onHandlePropTypeInteger(node, parent, name, value, reader);
            break;
        }
        case Type::Float: {
            const float value = parsePropTypeFloat(node, parent, reader);
            if (handle()) onHandlePropTypeFloat(node, parent, name, value, reader);
            break;
        }
        case Type::FloatVar: {
            const FloatPair value = parsePropTypeFloatVar(node, parent, reader);
            if (handle()) onHandlePropTypeFloatVar(node, parent, name, value, reader);
            break;
        }
        case Type::Check: {
            const bool value = parsePropTypeCheck(node, parent, reader, name);
            if (handle()) onHandlePropTypeCheck(node, parent, name, value, reader);
            break;
        }
        case Type::SpriteFrame: {
            engine::SpriteFrame* value = parsePropTypeSpriteFrame(node, parent, reader, name);
            if (handle()) onHandlePropTypeSpriteFrame(node, parent, name, value, reader);
            break;
        }
        case Type::Texture: {
            engine::Texture2D* value = parsePropTypeTexture(node, parent, reader);
            if (handle()) onHandlePropTypeTexture(node, parent, name, value, reader);
            break;
        }
        case Type::Byte: {
            const unsigned char value = parsePropTypeByte(node, parent, reader, name);
            if (handle()) onHandlePropTypeByte(node, parent, name, value, reader);
            break;
        }
        case Type::Color3: {
            const engine::Color3B value = parsePropTypeColor3(node, parent, reader, name);
            if (handle()) onHandlePropTypeColor3(node, parent, name, value, reader);
            break;
        }
        case Type::Color4FVar: {
            const ColorVariance value = parsePropTypeColor4FVar(node, parent, reader);
            if (handle()) onHandlePropTypeColor4FVar(node, parent, name, value, reader);
            break;
        }
        case Type::Flip: {
            const FlagPair value = parsePropTypeFlip(node, parent, reader);
            if (handle()) onHandlePropTypeFlip(node, parent, name, value, reader);
            break;
        }
        case Type::BlendFunc: {
            const engine::BlendFunc value = parsePropTypeBlendFunc(node, parent, reader);
            if (handle()) onHandlePropTypeBlendFunc(node, parent, name, value, reader);
            break;
        }
        case Type::FntFile: {
            // Only this case adds the scene root path. String, Text and FontTTF use the same
            // reader but receive the text as stored.
            const std::string value =
                reader->getSceneRootPath() + parsePropTypeFntFile(node, parent, reader);
            if (handle()) onHandlePropTypeFntFile(node, parent, name, value.c_str(), reader);
            break;
        }
        case Type::Text: {
            const std::string value = parsePropTypeText(node, parent, reader);
            if (handle()) onHandlePropTypeText(node, parent, name, value.c_str(), reader);
            break;
        }
        case Type::FontTTF: {
            const std::string value = parsePropTypeFontTTF(node, parent, reader);
            if (handle()) onHandlePropTypeFontTTF(node, parent, name, value.c_str(), reader);
            break;
        }
        case Type::IntegerLabeled: {
            const int value = parsePropTypeIntegerLabeled(node, parent, reader);
            if (handle()) onHandlePropTypeIntegerLabeled(node, parent, name, value, reader);
            break;
        }
        case Type::Block: {
            // The unique_ptr owns the block until the end of this case, so the handler's pointer
            // is valid only during the call. The handler may also receive null when no selector
            // was resolved.
            std::unique_ptr<BlockData> value = parsePropTypeBlock(node, parent, reader);
            if (handle()) onHandlePropTypeBlock(node, parent, name, value.get(), reader);
            break;
        }
        case Type::Animation: {
            engine::Animation* value = parsePropTypeAnimation(node, parent, reader);
            if (handle()) onHandlePropTypeAnimation(node, parent, name, value, reader);
            break;
        }
        case Type::SceneFile: {
            // The nested file may use this loader for its own nodes: keep this node's customs.
            engine::ValueMap customProperties = std::move(_customProperties);
            // The RefPtr keeps the nested root alive through the handler call, even if nothing
            // else holds it yet.
            engine::RefPtr<engine::Node> value = parsePropTypeSceneFile(node, parent, reader);
            _customProperties = std::move(customProperties);
            if (handle()) onHandlePropTypeSceneFile(node, parent, name, value.get(), reader);
            break;
        }
        case Type::String: {
            const std::string value = parsePropTypeString(node, parent, reader);
            if (handle()) onHandlePropTypeString(node, parent, name, value.c_str(), reader);
            break;
        }
        case Type::BlockControl: {
            std::unique_ptr<BlockControlData> value =
                parsePropTypeBlockControl(node, parent, reader);
            // Unlike Block, a null control block skips the handler entirely instead of passing
            // null.
            if (handle() && value)
                onHandlePropTypeBlockControl(node, parent, name, value.get(), reader);
            break;
        }
        case Type::FloatScale: {
            const float value = parsePropTypeFloatScale(node, parent, reader);
            if (handle()) onHandlePropTypeFloatScale(node, parent, name, value, reader);
            break;
        }
        case Type::FloatXY: {
            const FloatPair value = parsePropTypeFloatXY(node, parent, reader);
            if (handle()) onHandlePropTypeFloatXY(node, parent, name, value, reader);
            break;
        }
    }
}

// ---- Readers ----

engine::Vec2 NodeLoader::parsePropTypePosition(engine::Node* node, engine::Node* parent,
                                               SceneReader* reader, const char* propertyName) {
    // Layout: float x, float y, int position type. The node is moved here, before the handler
    // runs.
    const float x = reader->readFloat();
    const float y = reader->readFloat();
    const int positionType = reader->readInt(false);
    if (reader->hasFailed()) return engine::Vec2();
    // The container size is the animation manager's size for the parent, and relative position
    // types are resolved against it.
    const engine::Size containerSize = reader->getAnimationManager()->getContainerSize(parent);
    const engine::Vec2 position =
        getAbsolutePosition(engine::Vec2(x, y), positionType, containerSize, propertyName);
    node->setPosition(position);
    // The base value is the raw triple (x, y, type), not the converted position.
    recordBaseValue(reader, node, propertyName,
                    engine::Value(engine::ValueVector{engine::Value(x), engine::Value(y),
                                                      engine::Value(positionType)}));
    return position;
}

// Layout: two floats. There is no failure check here; parseProperty's handle() drops a value cut
// short by a failure.
engine::Vec2 NodeLoader::parsePropTypePoint(engine::Node* node, engine::Node* parent,
                                            SceneReader* reader) {
    (void)node;
    (void)parent;
    const float x = reader->readFloat();
    const float y = reader->readFloat();
    return engine::Vec2(x, y);
}

// Same layout as Point: two floats.
engine::Vec2 NodeLoader::parsePropTypePointLock(engine::Node* node, engine::Node* parent,
                                                SceneReader* reader) {
    return parsePropTypePoint(node, parent, reader);
}

// Layout: w, h, int size type, converted against the parent's container size. Unlike position, the
// node is not touched here; onHandlePropTypeSize applies the result.
engine::Size NodeLoader::parsePropTypeSize(engine::Node* node, engine::Node* parent,
                                           SceneReader* reader) {
    (void)node;
    const float w = reader->readFloat();
    const float h = reader->readFloat();
    const int sizeType = reader->readInt(false);
    if (reader->hasFailed()) return engine::Size();
    return getAbsoluteSize(engine::Size(w, h), sizeType,
                           reader->getAnimationManager()->getContainerSize(parent));
}

// Layout: x, y, int scale type. setRelativeScale applies the scale to the node, and the base value
// keeps the raw triple.
FloatPair NodeLoader::parsePropTypeScaleLock(engine::Node* node, engine::Node* parent,
                                             SceneReader* reader, const char* propertyName) {
    (void)parent;
    const float x = reader->readFloat();
    const float y = reader->readFloat();
    const int scaleType = reader->readInt(false);
    if (reader->hasFailed()) return FloatPair{};
    setRelativeScale(node, x, y, scaleType, propertyName);
    recordBaseValue(reader, node, propertyName,
                    engine::Value(engine::ValueVector{engine::Value(x), engine::Value(y),
                                                      engine::Value(scaleType)}));
    // The returned pair is the file pair, multiplied by the resolution scale only for
    // MultiplyResolution. For example, (2, 1) with a resolution scale of 2 gives (4, 2); any other
    // type returns (2, 1).
    const float scale = scaleType == static_cast<int>(SceneReader::ScaleType::MultiplyResolution)
                            ? SceneReader::getResolutionScale()
                            : 1.0f;
    return FloatPair{x * scale, y * scale};
}

float NodeLoader::parsePropTypeFloat(engine::Node* node, engine::Node* parent,
                                     SceneReader* reader) {
    (void)node;
    (void)parent;
    return reader->readFloat();
}

// Layout: one float. The base value is recorded only when the read succeeded.
float NodeLoader::parsePropTypeDegrees(engine::Node* node, engine::Node* parent,
                                       SceneReader* reader, const char* propertyName) {
    (void)parent;
    const float degrees = reader->readFloat();
    if (!reader->hasFailed()) recordBaseValue(reader, node, propertyName, engine::Value(degrees));
    return degrees;
}

// Layout: float value, int scale type. For example, 10 with MultiplyResolution and a resolution
// scale of 2 returns 20; any other type returns 10.
float NodeLoader::parsePropTypeFloatScale(engine::Node* node, engine::Node* parent,
                                          SceneReader* reader) {
    (void)node;
    (void)parent;
    const float value = reader->readFloat();
    const int scaleType = reader->readInt(false);
    if (scaleType == static_cast<int>(SceneReader::ScaleType::MultiplyResolution))
        return value * SceneReader::getResolutionScale();
    return value;
}

int NodeLoader::parsePropTypeInteger(engine::Node* node, engine::Node* parent,
                                     SceneReader* reader) {
    (void)node;
    (void)parent;
    // Integers use readInt(true), while counts, types and enums in this file use readInt(false).
    return reader->readInt(true);
}

// Same layout as Integer; only the handler differs.
int NodeLoader::parsePropTypeIntegerLabeled(engine::Node* node, engine::Node* parent,
                                            SceneReader* reader) {
    return parsePropTypeInteger(node, parent, reader);
}

// Layout: base value first, then variance.
FloatPair NodeLoader::parsePropTypeFloatVar(engine::Node* node, engine::Node* parent,
                                            SceneReader* reader) {
    (void)node;
    (void)parent;
    const float value = reader->readFloat();
    const float variance = reader->readFloat();
    return FloatPair{value, variance};
}

// Layout: one bool, recorded as an animation base value after a successful read.
bool NodeLoader::parsePropTypeCheck(engine::Node* node, engine::Node* parent, SceneReader* reader,
                                    const char* propertyName) {
    (void)parent;
    const bool value = reader->readBool();
    if (!reader->hasFailed()) recordBaseValue(reader, node, propertyName, engine::Value(value));
    return value;
}

// Layout: sprite sheet name, then frame name, both cached strings. An empty frame name yields a
// null frame.
engine::SpriteFrame* NodeLoader::parsePropTypeSpriteFrame(engine::Node* node, engine::Node* parent,
                                                          SceneReader* reader,
                                                          const char* propertyName) {
    (void)parent;
    const std::string sheet = reader->readCachedString();
    const std::string frameName = reader->readCachedString();
    if (reader->hasFailed()) return nullptr;

    engine::SpriteFrame* frame = nullptr;
    const std::string& root = reader->getSceneRootPath();
    // With a sheet, the frame is looked up by name in the shared frame cache. Without a sheet, the
    // frame name is an image path under the scene root.
    if (!frameName.empty()) {
        if (!sheet.empty()) {
            const std::string path = root + sheet;
            engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
            // insert().second is true only the first time this reader sees the path, so each sheet
            // file is added to the cache once per reader.
            if (reader->getLoadedSpriteSheet().insert(path).second)
                cache->addSpriteFramesWithFile(path);
            frame = cache->getSpriteFrameByName(frameName);
        } else {
            // If scene services or their texture cache are missing, the frame stays null and
            // nothing is loaded.
            engine::SceneServices* services = engine::SceneServices::get();
            engine::TextureCache* textures = services ? services->getSceneTextureCache() : nullptr;
            engine::Texture2D* texture = textures ? textures->addImage(root + frameName) : nullptr;
            if (texture) {
                // The frame covers the whole texture. For example, a 64x32 texture gives the rect
                // (0, 0, 64, 32).
                const engine::Size size = texture->getContentSize();
                frame = engine::SpriteFrame::createWithTexture(
                    texture, engine::Rect(0.0f, 0.0f, size.width, size.height));
            }
        }
    }
    // An animated name stores its frame in the animation manager even when the frame is null.
    if (isAnimated(reader, propertyName))
        reader->getAnimationManager()->setObject(frame, node, propertyName);
    return frame;
}

// Layout: animation file, then animation name, both cached strings.
engine::Animation* NodeLoader::parsePropTypeAnimation(engine::Node* node, engine::Node* parent,
                                                      SceneReader* reader) {
    (void)node;
    (void)parent;
    const std::string file = reader->getSceneRootPath() + reader->readCachedString();
    const std::string animationName = reader->readCachedString();
    if (reader->hasFailed()) return nullptr;
    // Only the last path component of the root-prefixed file is given to the animation cache, and
    // the same applies to the animation name.
    const std::string fileName = SceneReader::lastPathComponent(file.c_str());
    const std::string name = SceneReader::lastPathComponent(animationName.c_str());
    // An empty name returns null before the animation file is loaded.
    if (name.empty()) return nullptr;
    engine::AnimationCache* cache = engine::AnimationCache::getInstance();
    cache->addAnimationsWithFile(fileName);
    return cache->getAnimation(name);
}

// Layout: one cached path string, relative to the scene root.
engine::Texture2D* NodeLoader::parsePropTypeTexture(engine::Node* node, engine::Node* parent,
                                                    SceneReader* reader) {
    (void)node;
    (void)parent;
    const std::string path = reader->getSceneRootPath() + reader->readCachedString();
    // The path is empty only when both the scene root and the stored string are empty. With a
    // non-empty root, an empty string still reaches addImage.
    if (reader->hasFailed() || path.empty()) return nullptr;
    engine::SceneServices* services = engine::SceneServices::get();
    engine::TextureCache* textures = services ? services->getSceneTextureCache() : nullptr;
    return textures ? textures->addImage(path) : nullptr;
}

// Layout: one byte, recorded as a base value after a successful read.
unsigned char NodeLoader::parsePropTypeByte(engine::Node* node, engine::Node* parent,
                                            SceneReader* reader, const char* propertyName) {
    (void)parent;
    const unsigned char value = reader->readByte();
    if (!reader->hasFailed()) recordBaseValue(reader, node, propertyName, engine::Value(value));
    return value;
}

// Layout: three bytes in r, g, b order.
engine::Color3B NodeLoader::parsePropTypeColor3(engine::Node* node, engine::Node* parent,
                                                SceneReader* reader, const char* propertyName) {
    (void)parent;
    const unsigned char r = reader->readByte();
    const unsigned char g = reader->readByte();
    const unsigned char b = reader->readByte();
    // The base value is a map keyed "r", "g", "b", unlike the vectors used for position and scale.
    if (!reader->hasFailed())
        recordBaseValue(
            reader, node, propertyName,
            engine::Value(engine::ValueMap{
                {"r", engine::Value(r)}, {"g", engine::Value(g)}, {"b", engine::Value(b)}}));
    return engine::Color3B(r, g, b);
}

// Layout: four floats in r, g, b, a order for each element of ColorVariance, in element order.
ColorVariance NodeLoader::parsePropTypeColor4FVar(engine::Node* node, engine::Node* parent,
                                                  SceneReader* reader) {
    (void)node;
    (void)parent;
    ColorVariance value;
    // There is no failure check; handle() in parseProperty drops a short read.
    for (engine::Color4F& color : value) {
        color.r = reader->readFloat();
        color.g = reader->readFloat();
        color.b = reader->readFloat();
        color.a = reader->readFloat();
    }
    return value;
}

// Layout: two bools, x first, then y.
FlagPair NodeLoader::parsePropTypeFlip(engine::Node* node, engine::Node* parent,
                                       SceneReader* reader) {
    (void)node;
    (void)parent;
    const bool flipX = reader->readBool();
    const bool flipY = reader->readBool();
    return FlagPair{flipX, flipY};
}

// Layout: two ints, source factor first, then destination, each cast to unsigned.
engine::BlendFunc NodeLoader::parsePropTypeBlendFunc(engine::Node* node, engine::Node* parent,
                                                     SceneReader* reader) {
    (void)node;
    (void)parent;
    engine::BlendFunc blendFunc;
    blendFunc.src = readUnsigned(reader);
    blendFunc.dst = readUnsigned(reader);
    return blendFunc;
}

// Layout: one cached string. The root path is not added here; parseProperty adds it for FntFile
// only.
std::string NodeLoader::parsePropTypeFntFile(engine::Node* node, engine::Node* parent,
                                             SceneReader* reader) {
    (void)node;
    (void)parent;
    return reader->readCachedString();
}

// String, Text and FontTTF share the FntFile layout, so a derived FntFile reader changes all four.
std::string NodeLoader::parsePropTypeString(engine::Node* node, engine::Node* parent,
                                            SceneReader* reader) {
    return parsePropTypeFntFile(node, parent, reader);
}

std::string NodeLoader::parsePropTypeText(engine::Node* node, engine::Node* parent,
                                          SceneReader* reader) {
    return parsePropTypeFntFile(node, parent, reader);
}

std::string NodeLoader::parsePropTypeFontTTF(engine::Node* node, engine::Node* parent,
                                             SceneReader* reader) {
    return parsePropTypeFntFile(node, parent, reader);
}

namespace {

// The object a callback of `targetType` is bound to: the document root or the owner.
engine::Ref* callbackTarget(SceneReader* reader, int targetType) {
    // DocumentRoot resolves to the animation manager's root node, and Owner resolves to the
    // reader's owner.
    if (targetType == static_cast<int>(SceneReader::TargetType::DocumentRoot))
        return reader->getAnimationManager()->getRootNode();
    if (targetType == static_cast<int>(SceneReader::TargetType::Owner)) return reader->getOwner();
    // Every other target type has no object, so callers return null for it.
    return nullptr;
}

}  // namespace

// Layout: a cached selector name, then an int target type. A menu block has no event mask of its
// own, so script mode records a mask of 1.
std::unique_ptr<BlockData> NodeLoader::parsePropTypeBlock(engine::Node* node, engine::Node* parent,
                                                          SceneReader* reader) {
    (void)parent;
    const std::string selectorName = reader->readCachedString();
    const int targetType = reader->readInt(false);
    // Target None, or a short read, gives no block, and the handler receives null.
    if (reader->hasFailed() || targetType == static_cast<int>(SceneReader::TargetType::None))
        return nullptr;

    // In script mode, callbacks are recorded in the reader's document or owner lists for the
    // script side, and no native handler is resolved. Target types other than root or owner are
    // recorded nowhere.
    if (reader->isScriptControlled()) {
        if (targetType == static_cast<int>(SceneReader::TargetType::DocumentRoot)) {
            reader->addDocumentCallbackNode(node);
            reader->addDocumentCallbackName(selectorName);
            reader->addDocumentCallbackControlEvents(1);
        } else if (targetType == static_cast<int>(SceneReader::TargetType::Owner)) {
            reader->addOwnerCallbackNode(node);
            reader->addOwnerCallbackName(selectorName);
            reader->addOwnerCallbackControlEvents(1);
        }
        return nullptr;
    }

    // If the root or owner is missing, or the selector name is empty, no callback is created.
    engine::Ref* target = callbackTarget(reader, targetType);
    if (!target || selectorName.empty()) return nullptr;
    MenuHandler handler = nullptr;
    // The target is asked first, when it is itself a SceneSelectorResolver. The reader's resolver
    // is asked only if the target gives nothing.
    if (auto* resolver = dynamic_cast<SceneSelectorResolver*>(target))
        handler = resolver->onResolveSceneMenuItemSelector(target, selectorName.c_str());
    if (!handler && reader->getSceneSelectorResolver())
        handler = reader->getSceneSelectorResolver()->onResolveSceneMenuItemSelector(
            target, selectorName.c_str());
    if (!handler) return nullptr;
    auto block = std::make_unique<BlockData>();
    block->handler = handler;
    block->target = target;
    return block;
}

// Layout: a cached selector name, an int target type and an int control-event mask. The mask is
// read before any early return, so the stream stays aligned.
std::unique_ptr<BlockControlData> NodeLoader::parsePropTypeBlockControl(engine::Node* node,
                                                                        engine::Node* parent,
                                                                        SceneReader* reader) {
    (void)parent;
    const std::string selectorName = reader->readCachedString();
    const int targetType = reader->readInt(false);
    const int controlEvents = reader->readInt(false);
    if (reader->hasFailed() || targetType == static_cast<int>(SceneReader::TargetType::None))
        return nullptr;

    if (reader->isScriptControlled()) {
        // Unlike Block, script mode here sends every non-root target type to the owner lists,
        // together with the mask read from the file.
        if (targetType == static_cast<int>(SceneReader::TargetType::DocumentRoot)) {
            reader->addDocumentCallbackNode(node);
            reader->addDocumentCallbackName(selectorName);
            reader->addDocumentCallbackControlEvents(controlEvents);
        } else {
            reader->addOwnerCallbackNode(node);
            reader->addOwnerCallbackName(selectorName);
            reader->addOwnerCallbackControlEvents(controlEvents);
        }
        return nullptr;
    }

    engine::Ref* target = callbackTarget(reader, targetType);
    if (!target || selectorName.empty()) return nullptr;
    ControlHandler handler = nullptr;
    if (auto* resolver = dynamic_cast<SceneSelectorResolver*>(target))
        handler = resolver->onResolveSceneControlSelector(target, selectorName.c_str());
    if (!handler && reader->getSceneSelectorResolver())
        handler = reader->getSceneSelectorResolver()->onResolveSceneControlSelector(
            target, selectorName.c_str());
    if (!handler) return nullptr;
    auto block = std::make_unique<BlockControlData>();
    block->handler = handler;
    block->target = target;
    block->controlEvents = controlEvents;
    return block;
}

// Layout: one cached file name, relative to the scene root.
engine::RefPtr<engine::Node> NodeLoader::parsePropTypeSceneFile(engine::Node* node,
                                                                engine::Node* parent,
                                                                SceneReader* reader) {
    (void)node;
    const std::string fileName = reader->getSceneRootPath() + reader->readCachedString();
    if (reader->hasFailed()) return nullptr;
    // The nested file is read with this node's parent. The placeholder `node` is not used.
    return reader->readNestedSceneFile(fileName, parent);
}

// Layout: two floats, x first, then y.
FloatPair NodeLoader::parsePropTypeFloatXY(engine::Node* node, engine::Node* parent,
                                           SceneReader* reader) {
    (void)node;
    (void)parent;
    const float x = reader->readFloat();
    const float y = reader->readFloat();
    return FloatPair{x, y};
}

// ---- Handlers of the names every node understands ----

void NodeLoader::onHandlePropTypePosition(engine::Node* node, engine::Node* parent,
                                          const char* propertyName, const engine::Vec2& position,
                                          SceneReader* reader) {
    (void)parent;
    (void)reader;
    // Each base handler recognises only the names every node has. Derived loaders check their own
    // names first and fall back to these handlers.
    if (std::string(propertyName) == "position")
        node->setPosition(position);
    else
        logUnexpectedProperty(propertyName);
}

// The file's raw point is used as the anchor point, without any container conversion.
void NodeLoader::onHandlePropTypePoint(engine::Node* node, engine::Node* parent,
                                       const char* propertyName, const engine::Vec2& point,
                                       SceneReader* reader) {
    (void)parent;
    (void)reader;
    if (std::string(propertyName) == "anchorPoint")
        node->setAnchorPoint(point);
    else
        logUnexpectedProperty(propertyName);
}

// No base node property uses this type, so every name is logged.
void NodeLoader::onHandlePropTypePointLock(engine::Node* node, engine::Node* parent,
                                           const char* propertyName, const engine::Vec2& point,
                                           SceneReader* reader) {
    (void)node;
    (void)parent;
    (void)point;
    (void)reader;
    logUnexpectedProperty(propertyName);
}

// The size arrives already converted by parsePropTypeSize.
void NodeLoader::onHandlePropTypeSize(engine::Node* node, engine::Node* parent,
                                      const char* propertyName, const engine::Size& size,
                                      SceneReader* reader) {
    (void)parent;
    (void)reader;
    if (std::string(propertyName) == "contentSize")
        node->setContentSize(size);
    else
        logUnexpectedProperty(propertyName);
}

// These are the reader's returned values, multiplied by the resolution scale for
// MultiplyResolution, so for "scale" they replace what setRelativeScale set.
void NodeLoader::onHandlePropTypeScaleLock(engine::Node* node, engine::Node* parent,
                                           const char* propertyName, const FloatPair& scale,
                                           SceneReader* reader) {
    (void)parent;
    (void)reader;
    if (std::string(propertyName) == "scale") {
        node->setScaleX(scale[0]);
        node->setScaleY(scale[1]);
    } else {
        logUnexpectedProperty(propertyName);
    }
}

// Every float is kept as a custom property under its name, and none is logged.
void NodeLoader::onHandlePropTypeFloat(engine::Node* node, engine::Node* parent,
                                       const char* propertyName, float value, SceneReader* reader) {
    (void)node;
    (void)parent;
    (void)reader;
    _customProperties[propertyName] = engine::Value(value);
}

// "rotation" sets the plain rotation, while "rotationX" and "rotationY" set the skew rotations.
void NodeLoader::onHandlePropTypeDegrees(engine::Node* node, engine::Node* parent,
                                         const char* propertyName, float degrees,
                                         SceneReader* reader) {
    (void)parent;
    (void)reader;
    const std::string name = propertyName;
    if (name == "rotation")
        node->setRotation(degrees);
    else if (name == "rotationX")
        node->setRotationSkewX(degrees);
    else if (name == "rotationY")
        node->setRotationSkewY(degrees);
    else
        logUnexpectedProperty(propertyName);
}

// Every name is logged, because no base node property takes a scaled float.
void NodeLoader::onHandlePropTypeFloatScale(engine::Node* node, engine::Node* parent,
                                            const char* propertyName, float value,
                                            SceneReader* reader) {
    (void)node;
    (void)parent;
    (void)value;
    (void)reader;
    logUnexpectedProperty(propertyName);
}

// Only "tag" touches the node; every other integer becomes a custom property.
void NodeLoader::onHandlePropTypeInteger(engine::Node* node, engine::Node* parent,
                                         const char* propertyName, int value, SceneReader* reader) {
    (void)parent;
    (void)reader;
    if (std::string(propertyName) == "tag")
        node->setTag(value);
    else
        _customProperties[propertyName] = engine::Value(value);
}

// Labeled integers are never stored as custom properties, only logged.
void NodeLoader::onHandlePropTypeIntegerLabeled(engine::Node* node, engine::Node* parent,
                                                const char* propertyName, int value,
                                                SceneReader* reader) {
    (void)node;
    (void)parent;
    (void)value;
    (void)reader;
    logUnexpectedProperty(propertyName);
}

// Values with a variance have no base node use, so every name is logged.
void NodeLoader::onHandlePropTypeFloatVar(engine::Node* node, engine::Node* parent,
                                          const char* propertyName, const FloatPair& value,
                                          SceneReader* reader) {
    (void)node;
    (void)parent;
    (void)value;
    (void)reader;
    logUnexpectedProperty(propertyName);
}

// "skew" sets both skew axes from the pair, x then y.
void NodeLoader::onHandlePropTypeFloatXY(engine::Node* node, engine::Node* parent,
                                         const char* propertyName, const FloatPair& value,
                                         SceneReader* reader) {
    (void)parent;
    (void)reader;
    if (std::string(propertyName) == "skew") {
        node->setSkewX(value[0]);
        node->setSkewY(value[1]);
    } else {
        logUnexpectedProperty(propertyName);
    }
}

// Only these two names touch the node; any other boolean becomes a custom property, where
// LayerLoader and MenuItemLoader end up for names they do not claim.
void NodeLoader::onHandlePropTypeCheck(engine::Node* node, engine::Node* parent,
                                       const char* propertyName, bool value, SceneReader* reader) {
    (void)parent;
    (void)reader;
    const std::string name = propertyName;
    if (name == "visible")
        node->setVisible(value);
    else if (name == "ignoreAnchorPointForPosition")
        node->setIgnoreAnchorPointForPosition(value);
    else
        _customProperties[propertyName] = engine::Value(value);
}

// From here on, each base handler only logs, so a derived loader must claim its own names before
// falling back.
void NodeLoader::onHandlePropTypeSpriteFrame(engine::Node*, engine::Node*, const char* propertyName,
                                             engine::SpriteFrame*, SceneReader*) {
    logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeAnimation(engine::Node*, engine::Node*, const char* propertyName,
                                           engine::Animation*, SceneReader*) {
    logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeTexture(engine::Node*, engine::Node*, const char* propertyName,
                                         engine::Texture2D*, SceneReader*) {
    logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeByte(engine::Node*, engine::Node*, const char* propertyName,
                                      unsigned char, SceneReader*) {
    logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeColor3(engine::Node*, engine::Node*, const char* propertyName,
                                        const engine::Color3B&, SceneReader*) {
    logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeColor4FVar(engine::Node*, engine::Node*, const char* propertyName,
                                            const ColorVariance&, SceneReader*) {
    logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeFlip(engine::Node*, engine::Node*, const char* propertyName,
                                      const FlagPair&, SceneReader*) {
    logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeBlendFunc(engine::Node*, engine::Node*, const char* propertyName,
                                           const engine::BlendFunc&, SceneReader*) {
    logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeFntFile(engine::Node*, engine::Node*, const char* propertyName,
                                         const char*, SceneReader*) {
    logUnexpectedProperty(propertyName);
}

// Every string is kept as a custom property under its name, so string values are never logged.
void NodeLoader::onHandlePropTypeString(engine::Node* node, engine::Node* parent,
                                        const char* propertyName, const char* value,
                                        SceneReader* reader) {
    (void)node;
    (void)parent;
    (void)reader;
    _customProperties[propertyName] = engine::Value(value);
}

void NodeLoader::onHandlePropTypeText(engine::Node*, engine::Node*, const char* propertyName,
                                      const char*, SceneReader*) {
    logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeFontTTF(engine::Node*, engine::Node*, const char* propertyName,
                                         const char*, SceneReader*) {
    logUnexpectedProperty(propertyName);
}

// The block may be null here when the selector did not resolve or script mode took it.
void NodeLoader::onHandlePropTypeBlock(engine::Node*, engine::Node*, const char* propertyName,
                                       BlockData*, SceneReader*) {
    logUnexpectedProperty(propertyName);
}

// This handler is reached only with a non-null block, because parseProperty checks it first.
void NodeLoader::onHandlePropTypeBlockControl(engine::Node*, engine::Node*,
                                              const char* propertyName, BlockControlData*,
                                              SceneReader*) {
    logUnexpectedProperty(propertyName);
}

// The nested root is only logged here; keeping it is up to a derived handler.
void NodeLoader::onHandlePropTypeSceneFile(engine::Node*, engine::Node*, const char* propertyName,
                                           engine::Node*, SceneReader*) {
    logUnexpectedProperty(propertyName);
}

}  // namespace scenefile
