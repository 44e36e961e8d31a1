#pragma once
// Reads scene documents (".scnb") into node trees for an owner.
//
// The document is a bit stream: integers are Elias-gamma codes read least-significant bit
// first and padded to whole bytes, floats carry a type byte, strings a big-endian length, and
// most names are indexes into the document's string table. Each node record names its class;
// the loader registered for that class in the NodeLoaderLibrary makes the node and reads its
// property block. Named nodes and callbacks are bound to the document root or the owner
// through the interfaces of SceneMemberVariableAssigner.h, SceneSelectorResolver.h and
// NodeLoaderListener.h, falling back to the ones the reader was made with.
//
// Every read is checked against the end of the data. A document that is truncated or
// malformed (an integer code of 64 or more zero bits, a string index outside the table, a
// property type or class the reader does not know, nesting too deep, more files or nodes than
// one read may make) ends the whole read: it yields no node, with one log line. Counts in the
// file never size an allocation.
//
// A reader reads one document in its life. Main thread only.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Data.h"
#include "engine/core/Geometry.h"
#include "engine/core/Map.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"
#include "engine/core/Vector.h"

namespace engine {
class Node;
}

namespace scenefile {

class NodeLoader;
class NodeLoaderLibrary;
class NodeLoaderListener;
class SceneAnimationManager;
class SceneKeyframe;
class SceneMemberVariableAssigner;
class SceneSelectorResolver;
class SceneSequence;

// Each document root read in one top-level read, with its animation manager (retained).
using SceneAnimationManagerMap = engine::Map<engine::Node*, SceneAnimationManager*>;

class SceneReader : public engine::Ref {
  public:
    enum class PropertyType {
        Position = 0,
        Size = 1,
        Point = 2,
        PointLock = 3,
        ScaleLock = 4,
        Degrees = 5,
        Integer = 6,
        Float = 7,
        FloatVar = 8,
        Check = 9,
        SpriteFrame = 10,
        Texture = 11,
        Byte = 12,
        Color3 = 13,
        Color4FVar = 14,
        Flip = 15,
        BlendFunc = 16,
        FntFile = 17,
        Text = 18,
        FontTTF = 19,
        IntegerLabeled = 20,
        Block = 21,
        Animation = 22,
        SceneFile = 23,
        String = 24,
        BlockControl = 25,
        FloatScale = 26,
        FloatXY = 27,
    };
    static constexpr int kLastPropertyType = 27;

    enum class SizeType {
        Absolute = 0,
        Percent = 1,
        RelativeContainer = 2,
        HorizontalPercent = 3,
        VerticalPercent = 4,
        MultiplyResolution = 5,
    };
    enum class ScaleType { Absolute = 0, MultiplyResolution = 1 };
    enum class PositionType {
        RelativeBottomLeft = 0,
        RelativeTopLeft = 1,
        RelativeTopRight = 2,
        RelativeBottomRight = 3,
        Percent = 4,
        MultiplyResolution = 5,
    };
    enum class TargetType { None = 0, DocumentRoot = 1, Owner = 2 };
    enum class PlatformType { All = 0, IOS = 1 };

    // The one version this reader understands.
    static constexpr int kVersion = 5;
    // How deep scene files may include scene files (a file that includes itself stops here).
    static constexpr int kMaxNestingDepth = 16;
    // How deep node records may nest, counting those of included files; the reader recurses
    // once per level.
    static constexpr int kMaxNodeDepth = 256;
    // What one top-level read may make, counting every file it includes: far beyond any real
    // document, and far short of what a few small files that include each other many times
    // over would build (four inclusions a file, ten files deep, make over a million nodes).
    static constexpr int kMaxFilesPerRead = 256;
    static constexpr int kMaxNodesPerRead = 100000;

    // The library is retained; the other three may be null and are not retained.
    SceneReader(NodeLoaderLibrary* library, SceneMemberVariableAssigner* memberVariableAssigner,
                SceneSelectorResolver* selectorResolver, NodeLoaderListener* nodeLoaderListener);
    // A reader for a document nested in the one `parent` reads: the same library, fallbacks,
    // root path and loaded sheets; its own string table, timelines and animation manager.
    explicit SceneReader(SceneReader* parent);
    ~SceneReader() override;

    bool init();

    // The root node of the document (".scnb" appended when the name lacks it), autoreleased,
    // or null. The owner may be null; it is retained for the reader's life.
    engine::Node* readNodeGraphFromFile(const char* fileName, engine::Ref* owner = nullptr);
    engine::Node* readNodeGraphFromFile(const char* fileName, engine::Ref* owner,
                                        const engine::Size& parentSize);
    engine::Node* readNodeGraphFromData(std::shared_ptr<engine::Data> data, engine::Ref* owner,
                                        const engine::Size& parentSize);
    // Reads a whole document at the cursor and enters its root with its manager in `managers`.
    engine::RefPtr<engine::Node> readFileWithCleanUp(
        bool cleanUp, std::shared_ptr<SceneAnimationManagerMap> managers);
    // Reads one node record with its children.
    engine::RefPtr<engine::Node> readNodeGraph(engine::Node* parent);
    // Clears the user object of the node and all its descendants.
    void cleanUpNodeGraph(engine::Node* node);
    // Reads the scene file `fileName` (extension replaced by ".scnb") nested under `parent`;
    // its root, or null when the file cannot be read.
    engine::RefPtr<engine::Node> readNestedSceneFile(const std::string& fileName,
                                                     engine::Node* parent);

    // Holds the data and the owner and puts the cursor on the first byte; the entry points
    // start with it, and codec tests use it to read single fields.
    void beginReading(std::shared_ptr<engine::Data> data, engine::Ref* owner);

    // Decoding primitives, on the cursor. Past the end of the data they give 0, false or
    // empty and end the read (hasFailed).
    int readInt(bool isSigned);
    float readFloat();
    unsigned char readByte();
    bool readBool();
    std::string readUTF8();
    std::string readCachedString();
    bool getBit();

    bool readHeader();
    bool readStringCache();
    bool readSequences();
    // A keyframe of a track of the given property type, or null on failure.
    engine::RefPtr<SceneKeyframe> readKeyframe(int propertyType);
    bool readCallbackKeyframesForSeq(SceneSequence* sequence);
    bool readSoundKeyframesForSeq(SceneSequence* sequence);

    // The read has met damaged data and yields no node.
    bool hasFailed() const { return _failed; }
    // Ends the read, logging "Damaged scene file: <reason>" once (nothing for a null reason,
    // used where a message of its own has been logged).
    void fail(const char* reason);

    SceneAnimationManager* getAnimationManager() const { return _animationManager.get(); }
    void setAnimationManager(SceneAnimationManager* manager);
    std::shared_ptr<SceneAnimationManagerMap> getAnimationManagers() const {
        return _animationManagers;
    }
    void setAnimationManagers(std::shared_ptr<SceneAnimationManagerMap> managers) {
        _animationManagers = std::move(managers);
    }
    engine::Ref* getOwner() const { return _owner.get(); }
    const std::string& getSceneRootPath() const { return _sceneRootPath; }
    void setSceneRootPath(const std::string& path) { _sceneRootPath = path; }
    std::set<std::string>& getLoadedSpriteSheet() { return _loadedSpriteSheets; }
    // The names animated on the node being read, or null outside a node record.
    const std::set<std::string>* getAnimatedProperties() const { return _animatedProps.get(); }
    SceneSelectorResolver* getSceneSelectorResolver() const { return _selectorResolver; }
    SceneMemberVariableAssigner* getSceneMemberVariableAssigner() const {
        return _memberVariableAssigner;
    }
    NodeLoaderListener* getNodeLoaderListener() const { return _nodeLoaderListener; }
    NodeLoaderLibrary* getNodeLoaderLibrary() const { return _library.get(); }
    bool isScriptControlled() const { return _scriptControlled; }
    int getNestingDepth() const { return _nestingDepth; }

    // What a script-controlled document records instead of binding.
    void addOwnerOutletName(const std::string& name);
    void addOwnerOutletNode(engine::Node* node);
    void addOwnerCallbackName(const std::string& name);
    void addOwnerCallbackNode(engine::Node* node);
    void addOwnerCallbackControlEvents(int controlEvents);
    void addDocumentCallbackName(const std::string& name);
    void addDocumentCallbackNode(engine::Node* node);
    void addDocumentCallbackControlEvents(int controlEvents);
    engine::ValueVector getOwnerOutletNames() const;
    engine::ValueVector getOwnerCallbackNames() const;
    engine::Vector<engine::Node*>& getOwnerOutletNodes() { return _ownerOutletNodes; }
    engine::Vector<engine::Node*>& getOwnerCallbackNodes() { return _ownerCallbackNodes; }
    engine::ValueVector& getOwnerCallbackControlEvents() { return _ownerCallbackControlEvents; }
    engine::Vector<engine::Node*>& getNodesWithAnimationManagers() {
        return _nodesWithAnimationManagers;
    }
    engine::Vector<SceneAnimationManager*>& getAnimationManagersForNodes() {
        return _animationManagersForNodes;
    }

    static float getResolutionScale() { return 1.0f; }
    static std::string lastPathComponent(const char* path);
    static std::string deletePathExtension(const char* path);
    static bool endsWith(const char* text, const char* ending);

  private:
    // What the files and nodes of one top-level read have used of its budget; shared by the
    // readers of the files it includes.
    struct ReadTally {
        int files = 0;
        int nodes = 0;
    };

    bool haveBytes(int64_t count);
    // Counts one more file or node against the read's budget; false (the read has failed,
    // with a log line) past it.
    bool countFile(const std::string& fileName);
    bool countNode();
    void readAnimatedProperties(engine::Node* node);
    void bindMember(int assignmentType, const std::string& memberName, engine::Node* node);
    void assignCustomProperties(NodeLoader* loader, engine::Node* node);
    void notifyLoaded(engine::Node* node, NodeLoader* loader);
    engine::RefPtr<engine::Node> takeNestedRoot(engine::Node* placeholder);

    std::shared_ptr<engine::Data> _data;
    const unsigned char* _bytes = nullptr;  // into _data
    int64_t _size = 0;
    int64_t _currentByte = -1;
    int _currentBit = -1;
    bool _failed = false;
    std::vector<std::string> _stringCache;
    std::set<std::string> _loadedSpriteSheets;
    engine::RefPtr<NodeLoaderLibrary> _library;                      // retained
    SceneMemberVariableAssigner* _memberVariableAssigner = nullptr;  // not retained
    SceneSelectorResolver* _selectorResolver = nullptr;              // not retained
    NodeLoaderListener* _nodeLoaderListener = nullptr;               // not retained
    engine::RefPtr<engine::Ref> _owner;                              // retained
    engine::RefPtr<SceneAnimationManager> _animationManager;         // retained
    std::shared_ptr<SceneAnimationManagerMap> _animationManagers;
    std::unique_ptr<std::set<std::string>> _animatedProps;
    std::vector<std::string> _ownerOutletNames;
    engine::Vector<engine::Node*> _ownerOutletNodes;
    engine::Vector<engine::Node*> _nodesWithAnimationManagers;
    engine::Vector<SceneAnimationManager*> _animationManagersForNodes;
    std::vector<std::string> _ownerCallbackNames;
    engine::Vector<engine::Node*> _ownerCallbackNodes;
    engine::ValueVector _ownerCallbackControlEvents;
    std::string _sceneRootPath;
    bool _scriptControlled = false;
    int _nestingDepth = 0;              // 0 for a top-level reader
    int _nodeDepth = 0;                 // node records being read, with those of including files
    std::shared_ptr<ReadTally> _tally;  // the top-level read's, shared with nested readers
};

}  // namespace scenefile
