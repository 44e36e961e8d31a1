#pragma once
// The base of every node loader: it makes the node of a scene-file record (a plain node here;
// each class's loader makes its own) and reads the record's property block, applying each
// property through the handler of its type.
//
// The property block has 28 property types, each with a reader (which decodes the value from
// the file) and a handler (which applies it). A loader for a class overrides the handlers of
// the types it claims, compares the property name with its own names and passes every other
// name on to its base class's handler. Names that nobody claims become custom properties
// (Float, Integer, Check and String) or log "Unexpected property: '%s'!\n".
//
// A loader is shared by every document read with its library; the only state that changes is
// the custom-property map of the node being loaded. Main thread only.

#include <array>
#include <memory>
#include <string>

#include "engine/core/BlendFunc.h"
#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"
#include "engine/core/Vec2.h"
#include "engine/scenefile/SceneSelectorResolver.h"

namespace engine {
class Animation;
class Node;
class SpriteFrame;
class Texture2D;
}  // namespace engine

namespace scenefile {

class SceneReader;

// A resolved menu-item callback: the handler and the object it is called on (not retained).
struct BlockData {
    MenuHandler handler = nullptr;
    engine::Ref* target = nullptr;
};

// A resolved control callback, with the control events it listens to.
struct BlockControlData {
    ControlHandler handler = nullptr;
    engine::Ref* target = nullptr;
    int controlEvents = 0;
};

using FloatPair = std::array<float, 2>;
using FlagPair = std::array<bool, 2>;
using ColorVariance = std::array<engine::Color4F, 2>;  // colour, variance

class NodeLoader : public engine::Ref {
  public:
    NodeLoader() = default;
    // A new autoreleased loader of plain nodes, or null.
    static NodeLoader* create();

    // Makes the node of a record and clears the custom properties of the previous one.
    virtual engine::Node* loadNode(engine::Node* parent, SceneReader* reader);
    // Reads the node's property block and applies it; stops at the first damage.
    virtual void parseProperties(engine::Node* node, engine::Node* parent, SceneReader* reader);
    // The custom properties of the node loaded last.
    virtual engine::ValueMap& getCustomProperties() { return _customProperties; }

  protected:
    virtual engine::Node* createNode(engine::Node* parent, SceneReader* reader);

    // Readers: decode one value of their type at the reader's cursor.
    virtual engine::Vec2 parsePropTypePosition(engine::Node* node, engine::Node* parent,
                                               SceneReader* reader, const char* propertyName);
    virtual engine::Vec2 parsePropTypePoint(engine::Node* node, engine::Node* parent,
                                            SceneReader* reader);
    virtual engine::Vec2 parsePropTypePointLock(engine::Node* node, engine::Node* parent,
                                                SceneReader* reader);
    virtual engine::Size parsePropTypeSize(engine::Node* node, engine::Node* parent,
                                           SceneReader* reader);
    virtual FloatPair parsePropTypeScaleLock(engine::Node* node, engine::Node* parent,
                                             SceneReader* reader, const char* propertyName);
    virtual float parsePropTypeFloat(engine::Node* node, engine::Node* parent, SceneReader* reader);
    virtual float parsePropTypeDegrees(engine::Node* node, engine::Node* parent,
                                       SceneReader* reader, const char* propertyName);
    virtual float parsePropTypeFloatScale(engine::Node* node, engine::Node* parent,
                                          SceneReader* reader);
    virtual int parsePropTypeInteger(engine::Node* node, engine::Node* parent, SceneReader* reader);
    virtual int parsePropTypeIntegerLabeled(engine::Node* node, engine::Node* parent,
                                            SceneReader* reader);
    virtual FloatPair parsePropTypeFloatVar(engine::Node* node, engine::Node* parent,
                                            SceneReader* reader);
    virtual bool parsePropTypeCheck(engine::Node* node, engine::Node* parent, SceneReader* reader,
                                    const char* propertyName);
    virtual engine::SpriteFrame* parsePropTypeSpriteFrame(engine::Node* node, engine::Node* parent,
                                                          SceneReader* reader,
                                                          const char* propertyName);
    virtual engine::Animation* parsePropTypeAnimation(engine::Node* node, engine::Node* parent,
                                                      SceneReader* reader);
    virtual engine::Texture2D* parsePropTypeTexture(engine::Node* node, engine::Node* parent,
                                                    SceneReader* reader);
    virtual unsigned char parsePropTypeByte(engine::Node* node, engine::Node* parent,
                                            SceneReader* reader, const char* propertyName);
    virtual engine::Color3B parsePropTypeColor3(engine::Node* node, engine::Node* parent,
                                                SceneReader* reader, const char* propertyName);
    virtual ColorVariance parsePropTypeColor4FVar(engine::Node* node, engine::Node* parent,
                                                  SceneReader* reader);
    virtual FlagPair parsePropTypeFlip(engine::Node* node, engine::Node* parent,
                                       SceneReader* reader);
    virtual engine::BlendFunc parsePropTypeBlendFunc(engine::Node* node, engine::Node* parent,
                                                     SceneReader* reader);
    virtual std::string parsePropTypeFntFile(engine::Node* node, engine::Node* parent,
                                             SceneReader* reader);
    virtual std::string parsePropTypeString(engine::Node* node, engine::Node* parent,
                                            SceneReader* reader);
    virtual std::string parsePropTypeText(engine::Node* node, engine::Node* parent,
                                          SceneReader* reader);
    virtual std::string parsePropTypeFontTTF(engine::Node* node, engine::Node* parent,
                                             SceneReader* reader);
    // Null when the selector is not resolved.
    virtual std::unique_ptr<BlockData> parsePropTypeBlock(engine::Node* node, engine::Node* parent,
                                                          SceneReader* reader);
    virtual std::unique_ptr<BlockControlData> parsePropTypeBlockControl(engine::Node* node,
                                                                        engine::Node* parent,
                                                                        SceneReader* reader);
    virtual engine::RefPtr<engine::Node> parsePropTypeSceneFile(engine::Node* node,
                                                                engine::Node* parent,
                                                                SceneReader* reader);
    virtual FloatPair parsePropTypeFloatXY(engine::Node* node, engine::Node* parent,
                                           SceneReader* reader);

    // Handlers: apply one value to the node under the property's name.
    virtual void onHandlePropTypePosition(engine::Node* node, engine::Node* parent,
                                          const char* propertyName, const engine::Vec2& position,
                                          SceneReader* reader);
    virtual void onHandlePropTypePoint(engine::Node* node, engine::Node* parent,
                                       const char* propertyName, const engine::Vec2& point,
                                       SceneReader* reader);
    virtual void onHandlePropTypePointLock(engine::Node* node, engine::Node* parent,
                                           const char* propertyName, const engine::Vec2& point,
                                           SceneReader* reader);
    virtual void onHandlePropTypeSize(engine::Node* node, engine::Node* parent,
                                      const char* propertyName, const engine::Size& size,
                                      SceneReader* reader);
    virtual void onHandlePropTypeScaleLock(engine::Node* node, engine::Node* parent,
                                           const char* propertyName, const FloatPair& scale,
                                           SceneReader* reader);
    virtual void onHandlePropTypeFloat(engine::Node* node, engine::Node* parent,
                                       const char* propertyName, float value, SceneReader* reader);
    virtual void onHandlePropTypeDegrees(engine::Node* node, engine::Node* parent,
                                         const char* propertyName, float degrees,
                                         SceneReader* reader);
    virtual void onHandlePropTypeFloatScale(engine::Node* node, engine::Node* parent,
                                            const char* propertyName, float value,
                                            SceneReader* reader);
    virtual void onHandlePropTypeInteger(engine::Node* node, engine::Node* parent,
                                         const char* propertyName, int value, SceneReader* reader);
    virtual void onHandlePropTypeIntegerLabeled(engine::Node* node, engine::Node* parent,
                                                const char* propertyName, int value,
                                                SceneReader* reader);
    virtual void onHandlePropTypeFloatVar(engine::Node* node, engine::Node* parent,
                                          const char* propertyName, const FloatPair& value,
                                          SceneReader* reader);
    virtual void onHandlePropTypeFloatXY(engine::Node* node, engine::Node* parent,
                                         const char* propertyName, const FloatPair& value,
                                         SceneReader* reader);
    virtual void onHandlePropTypeCheck(engine::Node* node, engine::Node* parent,
                                       const char* propertyName, bool value, SceneReader* reader);
    virtual void onHandlePropTypeSpriteFrame(engine::Node* node, engine::Node* parent,
                                             const char* propertyName, engine::SpriteFrame* frame,
                                             SceneReader* reader);
    virtual void onHandlePropTypeAnimation(engine::Node* node, engine::Node* parent,
                                           const char* propertyName, engine::Animation* animation,
                                           SceneReader* reader);
    virtual void onHandlePropTypeTexture(engine::Node* node, engine::Node* parent,
                                         const char* propertyName, engine::Texture2D* texture,
                                         SceneReader* reader);
    virtual void onHandlePropTypeByte(engine::Node* node, engine::Node* parent,
                                      const char* propertyName, unsigned char value,
                                      SceneReader* reader);
    virtual void onHandlePropTypeColor3(engine::Node* node, engine::Node* parent,
                                        const char* propertyName, const engine::Color3B& color,
                                        SceneReader* reader);
    virtual void onHandlePropTypeColor4FVar(engine::Node* node, engine::Node* parent,
                                            const char* propertyName, const ColorVariance& value,
                                            SceneReader* reader);
    virtual void onHandlePropTypeFlip(engine::Node* node, engine::Node* parent,
                                      const char* propertyName, const FlagPair& flip,
                                      SceneReader* reader);
    virtual void onHandlePropTypeBlendFunc(engine::Node* node, engine::Node* parent,
                                           const char* propertyName,
                                           const engine::BlendFunc& blendFunc, SceneReader* reader);
    virtual void onHandlePropTypeFntFile(engine::Node* node, engine::Node* parent,
                                         const char* propertyName, const char* fntFile,
                                         SceneReader* reader);
    virtual void onHandlePropTypeString(engine::Node* node, engine::Node* parent,
                                        const char* propertyName, const char* value,
                                        SceneReader* reader);
    virtual void onHandlePropTypeText(engine::Node* node, engine::Node* parent,
                                      const char* propertyName, const char* text,
                                      SceneReader* reader);
    virtual void onHandlePropTypeFontTTF(engine::Node* node, engine::Node* parent,
                                         const char* propertyName, const char* fontTTF,
                                         SceneReader* reader);
    virtual void onHandlePropTypeBlock(engine::Node* node, engine::Node* parent,
                                       const char* propertyName, BlockData* block,
                                       SceneReader* reader);
    virtual void onHandlePropTypeBlockControl(engine::Node* node, engine::Node* parent,
                                              const char* propertyName, BlockControlData* block,
                                              SceneReader* reader);
    virtual void onHandlePropTypeSceneFile(engine::Node* node, engine::Node* parent,
                                           const char* propertyName, engine::Node* sceneFileNode,
                                           SceneReader* reader);

    // Logs "Unexpected property: '%s'!\n" for a name no handler claims.
    static void logUnexpectedProperty(const char* propertyName);

  private:
    // Reads the value of one property of `type` and, when `apply`, hands it to the handler.
    void parseProperty(int type, engine::Node* node, engine::Node* parent, const std::string& name,
                       bool apply, SceneReader* reader);

    engine::ValueMap _customProperties;
};

}  // namespace scenefile
