/*
 * Turns a scene document's bytes into a node tree. An entry point loads the data, and beginReading
 * puts the cursor on it. readFileWithCleanUp then reads the header, the string table, the
 * sequences and finally the node records, each record handed to the NodeLoader registered for its
 * class. Any damaged field sets the sticky _failed flag: every primitive then yields 0 or empty
 * and every caller unwinds to null. Nested scene files are read by a child reader built from this
 * one, which shares the node depth, the file and node budget and the map of animation managers.
 * The string table must be read before any node record, because readCachedString indexes it.
 */
#include "engine/scenefile/SceneReader.h"

#include <cstring>
#include <new>

#include "engine/core/FileUtils.h"
#include "engine/core/__Array.h"
#include "engine/log/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneServices.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scenefile/NodeLoader.h"
#include "engine/scenefile/NodeLoaderLibrary.h"
#include "engine/scenefile/NodeLoaderListener.h"
#include "engine/scenefile/SceneAnimationManager.h"
#include "engine/scenefile/SceneFile.h"
#include "engine/scenefile/SceneKeyframe.h"
#include "engine/scenefile/SceneMemberVariableAssigner.h"
#include "engine/scenefile/SceneSequence.h"

namespace scenefile {

namespace {

// 'b', 'n', 'c', 's' read as one little-endian 32-bit word.
constexpr uint32_t kMagic = 0x73636E62u;
// Appended by readNodeGraphFromFile when a name lacks it; readNestedSceneFile puts it in place of
// whatever extension the name has.
constexpr const char* kExtension = ".scnb";
// An integer code with this many leading zero bits cannot be a 32-bit value.
constexpr int kMaxGammaZeroBits = 64;

// Counts up while a recursive read runs, down when it returns.
class DepthGuard {
  public:
    // The destructor undoes the increment on every return path of readNodeGraph, failures
    // included, so _nodeDepth is back at its entry value whenever a record returns.
    explicit DepthGuard(int& depth) : _depth(depth) { ++_depth; }
    ~DepthGuard() { --_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

  private:
    // Refers to the reader's own counter, so a guard must not outlive the reader it counts for.
    int& _depth;
};

// Gives a zero size when no SceneServices instance exists, so a reader can still be constructed
// then.
engine::Size windowSize() {
    engine::SceneServices* services = engine::SceneServices::get();
    return services ? services->getWinSize() : engine::Size();
}

}  // namespace

// The tally made here is reset again by readNodeGraphFromData, so a top-level reader's budget
// starts fresh with each read.
SceneReader::SceneReader(NodeLoaderLibrary* library,
                         SceneMemberVariableAssigner* memberVariableAssigner,
                         SceneSelectorResolver* selectorResolver,
                         NodeLoaderListener* nodeLoaderListener)
    : _library(library),
      _memberVariableAssigner(memberVariableAssigner),
      _selectorResolver(selectorResolver),
      _nodeLoaderListener(nodeLoaderListener),
      _tally(std::make_shared<ReadTally>()) {
    init();
}

// The nesting depth is one more than the parent's; readNestedSceneFile checks it against
// kMaxNestingDepth before it builds this reader. The sprite sheet set is copied, so sheets the
// parent had loaded by then are not loaded again.
SceneReader::SceneReader(SceneReader* parent)
    : _loadedSpriteSheets(parent->_loadedSpriteSheets),
      _library(parent->_library),
      _memberVariableAssigner(parent->_memberVariableAssigner),
      _selectorResolver(parent->_selectorResolver),
      _nodeLoaderListener(parent->_nodeLoaderListener),
      _sceneRootPath(parent->_sceneRootPath),
      _nestingDepth(parent->_nestingDepth + 1),
      // Nested files continue the including file's depth: the recursion is one stack.
      _nodeDepth(parent->_nodeDepth),
      // And they spend the including read's budget.
      _tally(parent->_tally) {
    init();
}

SceneReader::~SceneReader() = default;

bool SceneReader::init() {
    // Each reader gets its own manager sized to the window; the entry points resize it later
    // (readNodeGraphFromData to parentSize, readNestedSceneFile to the container size of the
    // parent node).
    _animationManager = engine::RefPtr<SceneAnimationManager>::adopt(new SceneAnimationManager());
    _animationManager->setRootContainerSize(windowSize());
    return true;
}

void SceneReader::setAnimationManager(SceneAnimationManager* manager) {
    // Must happen before beginReading, which gives the current manager the owner; readHeader and
    // readSequences then fill the same manager with the script flag and the sequences.
    _animationManager = manager;
}

// ---- Entry points ----

engine::Node* SceneReader::readNodeGraphFromFile(const char* fileName, engine::Ref* owner) {
    // The window size stands in as the root container size.
    return readNodeGraphFromFile(fileName, owner, windowSize());
}

engine::Node* SceneReader::readNodeGraphFromFile(const char* fileName, engine::Ref* owner,
                                                 const engine::Size& parentSize) {
    // A null or empty name yields null without a log line and without marking the read failed.
    if (!fileName || !*fileName) return nullptr;
    std::string name = fileName;
    // For example "intro" becomes "intro.scnb" and "intro.scnb" stays as it is; the byte
    // comparison is case-sensitive, so "intro.SCNB" becomes "intro.SCNB.scnb".
    if (!endsWith(fileName, kExtension)) name += kExtension;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Empty data stops at readHeader's size check, which returns false without calling fail, so
    // the result is null with no "Damaged" line.
    auto data =
        std::make_shared<engine::Data>(files->getDataFromFile(files->fullPathForFilename(name)));
    return readNodeGraphFromData(std::move(data), owner, parentSize);
}

// Neither _failed nor the string table is reset here, so a reader serves a single document.
void SceneReader::beginReading(std::shared_ptr<engine::Data> data, engine::Ref* owner) {
    _data = std::move(data);
    _bytes = _data ? _data->getBytes() : nullptr;
    // A size of zero makes haveBytes refuse the very first read.
    _size = _data && _bytes ? static_cast<int64_t>(_data->getSize()) : 0;
    _currentByte = 0;
    _currentBit = 0;
    _owner = owner;
    // The manager keeps the owner as well, for use by its animations.
    _animationManager->setOwner(owner);
}

engine::Node* SceneReader::readNodeGraphFromData(std::shared_ptr<engine::Data> data,
                                                 engine::Ref* owner,
                                                 const engine::Size& parentSize) {
    beginReading(std::move(data), owner);
    _animationManager->setRootContainerSize(parentSize);
    *_tally = ReadTally();
    _tally->files = 1;  // this one

    // Collects this document's root and the root of every file it includes, each with its manager;
    // nested readers receive this same map through readFileWithCleanUp.
    auto managers = std::make_shared<SceneAnimationManagerMap>();
    // With cleanUp true, every node's user object is cleared once the tree is complete, nested
    // roots included; the loop below then gives each root its manager back.
    engine::RefPtr<engine::Node> node = readFileWithCleanUp(true, managers);
    if (!node) return nullptr;

    // The auto-play sequence id is -1 when the document names none; otherwise the sequence starts
    // with no tween only after the whole tree has been built.
    const int autoPlay = _animationManager->getAutoPlaySequenceId();
    if (autoPlay != -1) _animationManager->runAnimationsForSequenceIdTweenDuration(autoPlay, 0.0f);

    // Every root in the map gets its manager as its user object. Script-controlled documents also
    // list the pairs for the caller through getNodesWithAnimationManagers and
    // getAnimationManagersForNodes.
    for (const auto& entry : *managers) {
        entry.first->setUserObject(entry.second);
        if (_scriptControlled) {
            _nodesWithAnimationManagers.pushBack(entry.first);
            _animationManagersForNodes.pushBack(entry.second);
        }
    }
    // The loader made the root autoreleased: the caller gets it as such once the reader lets
    // go of it.
    return node.get();
}

engine::RefPtr<engine::Node> SceneReader::readFileWithCleanUp(
    bool cleanUp, std::shared_ptr<SceneAnimationManagerMap> managers) {
    // Header, string table and sequences must come in this order because the cursor runs straight
    // through them; a failure in any of them means no node is read.
    if (!readHeader()) return nullptr;
    if (!readStringCache() || !readSequences()) return nullptr;
    // Set before readNodeGraph so that nested files, read while loaders parse properties, enter
    // their roots into the same map.
    _animationManagers = std::move(managers);

    engine::RefPtr<engine::Node> node = readNodeGraph(nullptr);
    if (_failed || !node) return nullptr;

    // This document's root is entered only after its whole tree has been read; nested roots were
    // entered earlier, while their own files were read.
    _animationManagers->insert(node.get(), _animationManager.get());
    if (cleanUp) cleanUpNodeGraph(node.get());
    return node;
}

void SceneReader::cleanUpNodeGraph(engine::Node* node) {
    node->setUserObject(nullptr);
    // Recursion depth is bounded by the depth the tree was built with, which readNodeGraph limits
    // to kMaxNodeDepth.
    for (engine::Node* child : node->getChildren()) cleanUpNodeGraph(child);
}

// ---- Failure and bounds ----

void SceneReader::fail(const char* reason) {
    // Only the first failure logs; any later failure in the same read is silent.
    if (_failed) return;
    _failed = true;
    // A null reason is passed by callers that have already logged a message of their own.
    if (reason) engine::log("Damaged scene file: %s", reason);
}

bool SceneReader::countFile(const std::string& fileName) {
    // The count goes up before the comparison, and the top-level file already counts as 1, so 255
    // nested files are allowed and the 256th fails.
    if (++_tally->files <= kMaxFilesPerRead) return true;
    engine::log("Damaged scene file: more than %d scene files in one read (%s)", kMaxFilesPerRead,
                fileName.c_str());
    fail(nullptr);
    return false;
}

bool SceneReader::countNode() {
    // Counted before loadNode, so node 100001 is never built.
    if (++_tally->nodes <= kMaxNodesPerRead) return true;
    engine::log("Damaged scene file: more than %d nodes in one read", kMaxNodesPerRead);
    fail(nullptr);
    return false;
}

bool SceneReader::haveBytes(int64_t count) {
    if (_failed) return false;
    // Comparing count with the bytes that remain avoids overflow in _currentByte + count. The
    // non-negative check rejects a cursor that beginReading has not set.
    if (_bytes && _currentByte >= 0 && count <= _size - _currentByte) return true;
    fail("read past the end of the data");
    return false;
}

// ---- Decoding primitives ----

bool SceneReader::getBit() {
    if (!haveBytes(1)) return false;
    // Bits are taken least significant first: for the byte 0x05 the bits come out as 1, 0, 1, 0,
    // 0, 0, 0, 0.
    const bool bit = (_bytes[_currentByte] >> _currentBit) & 1;
    if (++_currentBit == 8) {
        _currentBit = 0;
        ++_currentByte;
    }
    return bit;
}

// An Elias-gamma code: zero bits are counted up to the first 1, then that many further bits are
// appended after a leading 1. For example the bits 0,0,1,1,0 give 2 zeros and the code 110 in
// binary, which is 6, so the unsigned value is 5.
int SceneReader::readInt(bool isSigned) {
    int zeroBits = 0;
    while (!getBit()) {
        // getBit also returns false on failure, so _failed is what tells a real zero bit apart
        // from the end of the data.
        if (_failed) return 0;
        if (++zeroBits >= kMaxGammaZeroBits) {
            fail("integer code too long");
            return 0;
        }
    }
    uint64_t code = 1;
    // A bit lost to the end of the data reads as 0 here and is caught by the check that follows.
    for (int i = 0; i < zeroBits; ++i) code = (code << 1) | (getBit() ? 1u : 0u);
    if (_failed) return 0;
    // The code is padded to a whole byte, so readByte, readFloat and readUTF8 can follow an
    // integer directly; a code that ends exactly on a byte boundary skips nothing.
    if (_currentBit != 0) {
        _currentBit = 0;
        ++_currentByte;
    }

    const auto v = static_cast<uint32_t>(code);
    if (!isSigned) return static_cast<int>(v - 1u);
    // Signed values are zigzagged: a code of 1 gives 0, 2 gives -1, 3 gives 1 and 4 gives -2.
    if (v & 1u) return static_cast<int>((v - 1u) / 2u);
    return -static_cast<int>(v / 2u);
}

unsigned char SceneReader::readByte() {
    // This reads the whole byte at _currentByte regardless of _currentBit, so byte-aligned reads
    // rely on readInt having left the bit cursor at 0.
    if (!haveBytes(1)) return 0;
    return _bytes[_currentByte++];
}

bool SceneReader::readBool() { return readByte() != 0; }

float SceneReader::readFloat() {
    // Type bytes 0 to 4 encode common values without raw bits; any other type byte is followed by
    // four raw bytes.
    const unsigned char type = readByte();
    switch (type) {
        case 0:
            return 0.0f;
        case 1:
            return 1.0f;
        case 2:
            return -1.0f;
        case 3:
            return 0.5f;
        case 4:
            return static_cast<float>(readInt(true));
        default:
            break;
    }
    if (!haveBytes(4)) return 0.0f;
    const unsigned char* p = _bytes + _currentByte;
    // The raw value is little-endian IEEE bits: type 5 followed by 00 00 80 3F gives 0x3F800000,
    // which is 1.0f.
    const uint32_t bits = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                          (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    float value;
    // memcpy reinterprets the bits without breaking aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    _currentByte += 4;
    return value;
}

std::string SceneReader::readUTF8() {
    if (!haveBytes(2)) return std::string();
    // The length is big-endian, so a string holds at most 65535 bytes; for example 00 05 'h' 'e'
    // 'l' 'l' 'o' reads as "hello".
    const int64_t length = (static_cast<int64_t>(_bytes[_currentByte]) << 8) |
                           static_cast<int64_t>(_bytes[_currentByte + 1]);
    _currentByte += 2;
    if (!haveBytes(length)) return std::string();
    const auto* begin = reinterpret_cast<const char*>(_bytes + _currentByte);
    // The text ends at a zero byte inside it; the cursor still passes the whole length.
    std::string text(begin, strnlen(begin, static_cast<size_t>(length)));
    _currentByte += length;
    return text;
}

std::string SceneReader::readCachedString() {
    const auto index = static_cast<uint32_t>(readInt(false));
    if (_failed) return std::string();
    // With an empty table, every index fails here.
    if (index >= _stringCache.size()) {
        fail("string index out of range");
        return std::string();
    }
    return _stringCache[index];
}

// ---- Header, string table, timelines ----

bool SceneReader::readHeader() {
    // A missing, short or foreign file returns false without calling fail, so no "Damaged" line is
    // logged and hasFailed stays false.
    if (!_bytes || _size < 4) return false;
    const unsigned char* p = _bytes + _currentByte;
    if (!haveBytes(4)) return false;
    const uint32_t magic = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                           (static_cast<uint32_t>(p[2]) << 16) |
                           (static_cast<uint32_t>(p[3]) << 24);
    if (magic != kMagic) return false;
    _currentByte += 4;

    const int version = readInt(false);
    if (_failed) return false;
    // A version mismatch also leaves _failed unset, so a nested file of the wrong version yields a
    // null root without failing the file that includes it.
    if (version != kVersion) {
        engine::log("WARNING! Incompatible scnb file version (file: %d reader: %d)", version,
                    kVersion);
        return false;
    }
    // This flag decides whether node records carry a controller name and whether bindings are
    // recorded in lists rather than assigned.
    _scriptControlled = readBool();
    _animationManager->setScriptControlled(_scriptControlled);
    return !_failed;
}

bool SceneReader::readStringCache() {
    const auto count = static_cast<uint32_t>(readInt(false));
    // The table grows one string at a time, so a huge count in the file ends at the first read
    // past the data rather than in one large allocation.
    for (uint32_t i = 0; i < count && !_failed; ++i) _stringCache.push_back(readUTF8());
    return !_failed;
}

bool SceneReader::readSequences() {
    engine::Vector<SceneSequence*>& sequences = _animationManager->getSequences();
    const auto count = static_cast<uint32_t>(readInt(false));
    for (uint32_t i = 0; i < count && !_failed; ++i) {
        // Field order per sequence: duration, name, id, chained id (signed), then callback
        // keyframes, then sound keyframes.
        auto sequence = engine::RefPtr<SceneSequence>::adopt(new SceneSequence());
        sequence->setDuration(readFloat());
        sequence->setName(readCachedString().c_str());
        sequence->setSequenceId(readInt(false));
        sequence->setChainedSequenceId(readInt(true));
        // If either keyframe channel fails, the sequence is dropped before it reaches the manager.
        if (!readCallbackKeyframesForSeq(sequence.get()) ||
            !readSoundKeyframesForSeq(sequence.get()))
            return false;
        sequences.pushBack(sequence.get());
    }
    // The auto-play id is read only after every sequence has been read.
    _animationManager->setAutoPlaySequenceId(readInt(true));
    return !_failed;
}

bool SceneReader::readCallbackKeyframesForSeq(SceneSequence* sequence) {
    const auto count = static_cast<uint32_t>(readInt(false));
    // A count of zero leaves the sequence without a channel of that kind.
    if (_failed || count == 0) return !_failed;
    auto channel = engine::RefPtr<SceneSequenceProperty>::adopt(new SceneSequenceProperty());
    for (uint32_t i = 0; i < count && !_failed; ++i) {
        const float time = readFloat();
        const std::string name = readCachedString();
        const int targetType = readInt(false);
        if (_failed) break;
        auto keyframe = engine::RefPtr<SceneKeyframe>::adopt(new SceneKeyframe());
        keyframe->setTime(time);
        keyframe->setValue(
            engine::Value(engine::ValueVector{engine::Value(name), engine::Value(targetType)}));
        // Script-controlled documents also record the callback as "targetType:name"; for example
        // target type 2 and name "onHit" give "2:onHit".
        if (_scriptControlled)
            _animationManager->getKeyframeCallbacks().push_back(
                engine::Value(std::to_string(targetType) + ":" + name));
        channel->getKeyframes().pushBack(keyframe.get());
    }
    if (_failed) return false;
    sequence->setCallbackChannel(channel.get());
    return true;
}

bool SceneReader::readSoundKeyframesForSeq(SceneSequence* sequence) {
    const auto count = static_cast<uint32_t>(readInt(false));
    if (_failed || count == 0) return !_failed;
    auto channel = engine::RefPtr<SceneSequenceProperty>::adopt(new SceneSequenceProperty());
    for (uint32_t i = 0; i < count && !_failed; ++i) {
        const float time = readFloat();
        const std::string file = readCachedString();
        const float pitch = readFloat();
        const float pan = readFloat();
        const float gain = readFloat();
        if (_failed) break;
        auto keyframe = engine::RefPtr<SceneKeyframe>::adopt(new SceneKeyframe());
        keyframe->setTime(time);
        // The value is stored as [file, pitch, pan, gain], in the order the fields are read.
        keyframe->setValue(engine::Value(engine::ValueVector{
            engine::Value(file), engine::Value(pitch), engine::Value(pan), engine::Value(gain)}));
        channel->getKeyframes().pushBack(keyframe.get());
    }
    if (_failed) return false;
    sequence->setSoundChannel(channel.get());
    return true;
}

namespace {

// The frame a "displayFrame" keyframe shows: by name from a sheet, or a whole image file.
engine::SpriteFrame* keyframeSpriteFrame(SceneReader* reader, const std::string& sheet,
                                         const std::string& frameName) {
    // An empty frame name gives null. With no sheet, the whole image at root path plus frame name
    // becomes the frame. Otherwise the frame is looked up by name in the sheet at root path plus
    // sheet.
    const std::string& root = reader->getSceneRootPath();
    if (frameName.empty()) return nullptr;
    if (sheet.empty()) {
        engine::SceneServices* services = engine::SceneServices::get();
        engine::TextureCache* textures = services ? services->getSceneTextureCache() : nullptr;
        engine::Texture2D* texture = textures ? textures->addImage(root + frameName) : nullptr;
        if (!texture) return nullptr;
        const engine::Size size = texture->getContentSize();
        // The frame covers the whole texture from its origin.
        return engine::SpriteFrame::createWithTexture(
            texture, engine::Rect(0.0f, 0.0f, size.width, size.height));
    }
    const std::string path = root + sheet;
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    // insert().second is true only the first time a path is seen, so each reader adds a given
    // sheet to the cache once.
    if (reader->getLoadedSpriteSheet().insert(path).second) cache->addSpriteFramesWithFile(path);
    return cache->getSpriteFrameByName(frameName);
}

}  // namespace

engine::RefPtr<SceneKeyframe> SceneReader::readKeyframe(int propertyType) {
    auto keyframe = engine::RefPtr<SceneKeyframe>::adopt(new SceneKeyframe());
    // Field order: time, easing type, an easing option for easing types 2 to 7 only, then a value
    // whose layout depends on the property type.
    keyframe->setTime(readFloat());
    const int easingType = readInt(false);
    float easingOpt = 0.0f;
    // For example easing type 3 reads one extra float, while easing type 1 reads nothing more and
    // gets 0.
    if (easingType >= 2 && easingType <= 7) easingOpt = readFloat();
    keyframe->setEasingType(easingType);
    keyframe->setEasingOpt(easingOpt);

    using Type = PropertyType;
    engine::Value value;
    switch (static_cast<Type>(propertyType)) {
        // These three property types share the same two-float layout and are stored as [x, y].
        case Type::Position:
        case Type::ScaleLock:
        case Type::FloatXY: {
            const float x = readFloat();
            const float y = readFloat();
            value = engine::ValueVector{engine::Value(x), engine::Value(y)};
            break;
        }
        case Type::Degrees:
            value = readFloat();
            break;
        case Type::Check:
            value = readBool();
            break;
        case Type::Byte:
            value = readByte();
            break;
        case Type::Color3: {
            const unsigned char r = readByte();
            const unsigned char g = readByte();
            const unsigned char b = readByte();
            value = engine::ValueMap{
                {"r", engine::Value(r)}, {"g", engine::Value(g)}, {"b", engine::Value(b)}};
            break;
        }
        case Type::SpriteFrame: {
            const std::string sheet = readCachedString();
            const std::string frameName = readCachedString();
            // The frame is kept as the keyframe's object while the value stays null, so setValue
            // is skipped below. A missing frame gives a null object, not a failure.
            if (!_failed) keyframe->setObject(keyframeSpriteFrame(this, sheet, frameName));
            break;
        }
        default:
            break;
    }
    if (_failed) return nullptr;
    if (!value.isNull()) keyframe->setValue(value);
    return keyframe;
}

// ---- Node records ----

void SceneReader::readAnimatedProperties(engine::Node* node) {
    // Layout: a timeline count; for each timeline a sequence id and a property count; for each
    // property a name, a type, a keyframe count and the keyframes themselves. The set of names is
    // replaced for each node so that the loader's parseProperties, called right after, can see
    // which properties on this node are animated.
    SceneNodeTimelines timelines;
    _animatedProps = std::make_unique<std::set<std::string>>();
    const auto timelineCount = static_cast<uint32_t>(readInt(false));
    for (uint32_t i = 0; i < timelineCount && !_failed; ++i) {
        const int sequenceId = readInt(false);
        const auto propertyCount = static_cast<uint32_t>(readInt(false));
        engine::Map<std::string, SceneSequenceProperty*> tracks;
        for (uint32_t j = 0; j < propertyCount && !_failed; ++j) {
            auto track = engine::RefPtr<SceneSequenceProperty>::adopt(new SceneSequenceProperty());
            const std::string name = readCachedString();
            const int type = readInt(false);
            track->setName(name.c_str());
            track->setType(type);
            _animatedProps->insert(name);
            const auto keyframeCount = static_cast<uint32_t>(readInt(false));
            // readKeyframe returns null only on failure, and the loop condition then stops.
            for (uint32_t k = 0; k < keyframeCount && !_failed; ++k)
                if (engine::RefPtr<SceneKeyframe> keyframe = readKeyframe(type))
                    track->getKeyframes().pushBack(keyframe.get());
            if (!_failed) tracks.insert(name, track.get());
        }
        // A sequence id that appears twice keeps only its last timeline.
        if (!_failed) timelines[sequenceId] = std::move(tracks);
    }
    // Only nodes with at least one timeline are registered with the manager.
    if (!_failed && !timelines.empty()) _animationManager->addNode(node, timelines);
}

engine::RefPtr<engine::Node> SceneReader::takeNestedRoot(engine::Node* node) {
    auto* placeholder = dynamic_cast<SceneFile*>(node);
    // Any node that is not a placeholder is returned as it is.
    if (!placeholder) return node;
    // A failed nested file leaves the placeholder standing in for it. The nested root is held
    // here from the placeholder's hands into the parent's.
    engine::RefPtr<engine::Node> nested = placeholder->getSceneFileNode();
    if (!nested) return node;
    // The nested root takes over the placeholder's position, rotation, scale and tag, is made
    // visible, and receives the placeholder's animations.
    nested->setPosition(placeholder->getPosition());
    nested->setRotation(placeholder->getRotation());
    nested->setScaleX(placeholder->getScaleX());
    nested->setScaleY(placeholder->getScaleY());
    nested->setTag(placeholder->getTag());
    nested->setVisible(true);
    _animationManager->moveAnimationsFromNode(placeholder, nested.get());
    // The local reference keeps the nested root alive after the placeholder lets go of it;
    // readNodeGraph then drops the placeholder when it replaces its own node variable.
    placeholder->setSceneFileNode(nullptr);
    return nested;
}

void SceneReader::bindMember(int assignmentType, const std::string& memberName,
                             engine::Node* node) {
    // In script mode a document-root binding goes to the manager's document lists, and every other
    // non-zero type goes to the owner lists. Otherwise the target is the manager's root or the
    // owner, and nothing happens when that target is null, for example type Owner with no owner.
    if (assignmentType == static_cast<int>(TargetType::None)) return;
    if (_scriptControlled) {
        if (assignmentType == static_cast<int>(TargetType::DocumentRoot)) {
            _animationManager->getDocumentOutletNames().push_back(engine::Value(memberName));
            _animationManager->getDocumentOutletNodes().push_back(node);
        } else {
            addOwnerOutletName(memberName);
            addOwnerOutletNode(node);
        }
        return;
    }
    engine::Ref* target = nullptr;
    if (assignmentType == static_cast<int>(TargetType::DocumentRoot))
        target = _animationManager->getRootNode();
    else if (assignmentType == static_cast<int>(TargetType::Owner))
        target = _owner.get();
    if (!target) return;

    bool assigned = false;
    // The target's own assigner is tried first; the reader's fallback assigner is used only when
    // the target refuses or does not implement the interface.
    if (auto* assigner = dynamic_cast<SceneMemberVariableAssigner*>(target))
        assigned = assigner->onAssignSceneMemberVariable(target, memberName.c_str(), node);
    if (!assigned && _memberVariableAssigner)
        _memberVariableAssigner->onAssignSceneMemberVariable(target, memberName.c_str(), node);
}

void SceneReader::assignCustomProperties(NodeLoader* loader, engine::Node* node) {
    const engine::ValueMap& properties = loader->getCustomProperties();
    // Custom properties are assigned only outside script mode and only to nodes that implement the
    // assigner themselves; for each property the reader's fallback is tried when the node refuses
    // it.
    if (properties.empty() || _scriptControlled) return;
    auto* assigner = dynamic_cast<SceneMemberVariableAssigner*>(node);
    if (!assigner) return;
    for (const auto& entry : properties) {
        const char* name = entry.first.c_str();
        if (!assigner->onAssignSceneCustomProperty(node, name, entry.second) &&
            _memberVariableAssigner)
            _memberVariableAssigner->onAssignSceneCustomProperty(node, name, entry.second);
    }
}

void SceneReader::notifyLoaded(engine::Node* node, NodeLoader* loader) {
    // A node that is itself a listener is notified instead of the reader's fallback listener,
    // never together with it.
    if (auto* listener = dynamic_cast<NodeLoaderListener*>(node))
        listener->onNodeLoaded(node, loader);
    else if (_nodeLoaderListener)
        _nodeLoaderListener->onNodeLoaded(node, loader);
}

engine::RefPtr<engine::Node> SceneReader::readNodeGraph(engine::Node* parent) {
    // The depth counts the records of enclosing files too: a file included at node depth 10 starts
    // its root at 10. The check comes before the guard, so a refused record never raises the
    // count.
    if (_nodeDepth >= kMaxNodeDepth) {
        fail("nodes nested too deeply");
        return nullptr;
    }
    DepthGuard depth(_nodeDepth);

    // Record layout: class name, a controller name in script mode, the assignment type, a member
    // name when that type is non-zero, then the loader's own property block and the child records.
    const std::string className = readCachedString();
    std::string controllerName;
    if (_scriptControlled) controllerName = readCachedString();
    const int assignmentType = readInt(false);
    std::string memberName;
    if (assignmentType != 0) memberName = readCachedString();
    if (_failed) return nullptr;

    NodeLoader* loader = _library ? _library->getNodeLoader(className.c_str()) : nullptr;
    if (!loader) {
        // The rest of the record is laid out by the loader alone: nothing after it can be read.
        engine::log("no corresponding node loader for %s", className.c_str());
        fail(nullptr);
        return nullptr;
    }
    // Counted before loadNode, so a read over budget builds nothing more.
    if (!countNode()) return nullptr;
    engine::RefPtr<engine::Node> node = loader->loadNode(parent, this);
    if (!node) {
        fail("a loader made no node");
        return nullptr;
    }
    // The first node this reader builds becomes its manager's root; nested files have managers of
    // their own, so this is the top of this document.
    const bool isRoot = !_animationManager->getRootNode();
    if (isRoot) {
        _animationManager->setRootNode(node.get());
        if (_scriptControlled) _animationManager->setDocumentControllerName(controllerName);
    }

    // Timelines are read before parseProperties so that loaders can consult getAnimatedProperties.
    readAnimatedProperties(node.get());
    if (!_failed) loader->parseProperties(node.get(), parent, this);
    if (_failed) return nullptr;

    const bool isPlaceholder = dynamic_cast<SceneFile*>(node.get()) != nullptr;
    if (isPlaceholder && isRoot) {
        // The manager's root would be the placeholder, which the nested root replaces.
        fail("the root node is a nested scene file");
        return nullptr;
    }
    engine::RefPtr<engine::Node> placed = takeNestedRoot(node.get());
    // When the placeholder has been replaced, binding applies to the nested root, and notification
    // is skipped below because the nested reader already notified that root when it finished
    // reading it.
    const bool isNestedRoot = placed != node;
    node = std::move(placed);

    bindMember(assignmentType, memberName, node.get());
    assignCustomProperties(loader, node.get());

    // Cleared before the children are read, because each child record installs its own set.
    _animatedProps.reset();
    const auto childCount = static_cast<uint32_t>(readInt(false));
    for (uint32_t i = 0; i < childCount && !_failed; ++i) {
        engine::RefPtr<engine::Node> child = readNodeGraph(node.get());
        // A child is attached only after its own subtree is complete; a failing child ends the
        // loop.
        if (child && !_failed) node->addChild(child.get());
    }
    if (_failed) return nullptr;

    if (!isNestedRoot) notifyLoaded(node.get(), loader);
    return node;
}

engine::RefPtr<engine::Node> SceneReader::readNestedSceneFile(const std::string& fileName,
                                                              engine::Node* parent) {
    // The top-level reader has depth 0, so nested readers can reach depth 16; a reader at depth 16
    // cannot open another file.
    if (_nestingDepth + 1 > kMaxNestingDepth) {
        engine::log("Damaged scene file: scene files nested too deeply (%s)", fileName.c_str());
        fail(nullptr);
        return nullptr;
    }
    if (!countFile(fileName)) return nullptr;
    // For example "levels/boss.xyz" is read as "levels/boss.scnb".
    const std::string path = deletePathExtension(fileName.c_str()) + kExtension;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    auto data =
        std::make_shared<engine::Data>(files->getDataFromFile(files->fullPathForFilename(path)));

    // The child reader shares the tally, the node depth and the map with this one, but has its own
    // manager, sized to the container of the parent node.
    auto nested = engine::RefPtr<SceneReader>::adopt(new SceneReader(this));
    nested->_animationManager->setRootContainerSize(_animationManager->getContainerSize(parent));
    nested->beginReading(std::move(data), _owner.get());

    // cleanUp is false here; the top-level read clears user objects once its whole tree is built.
    engine::RefPtr<engine::Node> root = nested->readFileWithCleanUp(false, _animationManagers);
    if (nested->hasFailed()) {
        // A damaged included file damages the document that includes it.
        fail(nullptr);
        return nullptr;
    }
    // A null root without a failure means the header was rejected (empty data, wrong magic or
    // wrong version); the including read goes on without this file.
    if (!root) return nullptr;

    const int autoPlay = nested->_animationManager->getAutoPlaySequenceId();
    // The nested document's auto-play sequence starts as soon as its own file is read, before the
    // including document has finished.
    if (autoPlay != -1)
        nested->_animationManager->runAnimationsForSequenceIdTweenDuration(autoPlay, 0.0f);

    // beginReading gave the nested reader this reader's owner, so the owner test holds only when
    // this reader has no owner.
    if (_scriptControlled && nested->_scriptControlled && !nested->_owner) {
        auto hand = [](std::vector<std::string>& names, engine::Vector<engine::Node*>& nodes,
                       std::vector<std::string>& toNames, engine::Vector<engine::Node*>& toNodes) {
            // Names and nodes are paired by index up to the shorter list: 3 names with 2 nodes
            // hand over 2 pairs. Nothing is handed when either list is empty.
            if (names.empty() || nodes.empty()) return;
            for (size_t i = 0; i < names.size() && static_cast<std::ptrdiff_t>(i) < nodes.size();
                 ++i) {
                toNames.push_back(names[i]);
                toNodes.pushBack(nodes.at(static_cast<std::ptrdiff_t>(i)));
            }
        };
        hand(nested->_ownerCallbackNames, nested->_ownerCallbackNodes, _ownerCallbackNames,
             _ownerCallbackNodes);
        hand(nested->_ownerOutletNames, nested->_ownerOutletNodes, _ownerOutletNames,
             _ownerOutletNodes);
    }
    return root;
}

// ---- Script-controlled lists ----

void SceneReader::addOwnerOutletName(const std::string& name) { _ownerOutletNames.push_back(name); }

void SceneReader::addOwnerOutletNode(engine::Node* node) {
    // A null node is not appended, while names are always appended.
    if (node) _ownerOutletNodes.pushBack(node);
}

void SceneReader::addOwnerCallbackName(const std::string& name) {
    _ownerCallbackNames.push_back(name);
}

void SceneReader::addOwnerCallbackNode(engine::Node* node) {
    if (node) _ownerCallbackNodes.pushBack(node);
}

void SceneReader::addOwnerCallbackControlEvents(int controlEvents) {
    _ownerCallbackControlEvents.push_back(engine::Value(controlEvents));
}

void SceneReader::addDocumentCallbackName(const std::string& name) {
    _animationManager->getDocumentCallbackNames().push_back(engine::Value(name));
}

void SceneReader::addDocumentCallbackNode(engine::Node* node) {
    if (node) _animationManager->getDocumentCallbackNodes().push_back(node);
}

void SceneReader::addDocumentCallbackControlEvents(int controlEvents) {
    _animationManager->getDocumentCallbackControlEvents().push_back(engine::Value(controlEvents));
}

namespace {

// Wraps each name in a Value so that callers receive a ValueVector.
engine::ValueVector asValues(const std::vector<std::string>& names) {
    engine::ValueVector values;
    for (const std::string& name : names) values.push_back(engine::Value(name));
    return values;
}

}  // namespace

engine::ValueVector SceneReader::getOwnerOutletNames() const { return asValues(_ownerOutletNames); }

engine::ValueVector SceneReader::getOwnerCallbackNames() const {
    return asValues(_ownerCallbackNames);
}

// ---- Path helpers ----

std::string SceneReader::lastPathComponent(const char* path) {
    // A null path counts as empty. For example "a/b/c.png" gives "c.png", and a path without a
    // slash is returned whole.
    const std::string text = path ? path : "";
    const size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::string SceneReader::deletePathExtension(const char* path) {
    const std::string text = path ? path : "";
    // The last dot anywhere in the path counts: "a/b.png" gives "a/b", and a path without a dot is
    // returned unchanged.
    const size_t dot = text.rfind('.');
    return dot == std::string::npos ? text : text.substr(0, dot);
}

bool SceneReader::endsWith(const char* text, const char* ending) {
    // Both arguments must be non-null because strlen is applied to them; the length check runs
    // before memcmp so the offset never goes below zero.
    const size_t textLength = std::strlen(text);
    const size_t endingLength = std::strlen(ending);
    return textLength >= endingLength &&
           std::memcmp(text + textLength - endingLength, ending, endingLength) == 0;
}

}  // namespace scenefile
