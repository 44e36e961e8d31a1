#pragma once
// The loaders of the extension controls: the abstract control loader, which claims the enabled
// and selected switches and the control's target-action block, and "ControlButton" with its
// per-state titles, fonts, colours and nine-slice backgrounds.
//
// Per-state names end in a bar and a digit: "|1" is the normal state, "|2" the highlighted one
// and "|3" the disabled one (the control-state bits 1, 2 and 4). Any other ending is not a
// button name and goes to the base loaders.

#include "engine/scenefile/NodeLoader.h"

namespace scenefile {

// Controls of every kind: derived loaders make the control.
class ControlLoader : public NodeLoader {
  protected:
    void onHandlePropTypeCheck(engine::Node* node, engine::Node* parent, const char* propertyName,
                               bool value, SceneReader* reader) override;
    void onHandlePropTypeBlockControl(engine::Node* node, engine::Node* parent,
                                      const char* propertyName, BlockControlData* block,
                                      SceneReader* reader) override;
};

class ControlButtonLoader : public ControlLoader {
  public:
    static ControlButtonLoader* create();

  protected:
    engine::Node* createNode(engine::Node* parent, SceneReader* reader) override;
    void onHandlePropTypePoint(engine::Node* node, engine::Node* parent, const char* propertyName,
                               const engine::Vec2& point, SceneReader* reader) override;
    void onHandlePropTypeSize(engine::Node* node, engine::Node* parent, const char* propertyName,
                              const engine::Size& size, SceneReader* reader) override;
    void onHandlePropTypeFloatScale(engine::Node* node, engine::Node* parent,
                                    const char* propertyName, float value,
                                    SceneReader* reader) override;
    void onHandlePropTypeCheck(engine::Node* node, engine::Node* parent, const char* propertyName,
                               bool value, SceneReader* reader) override;
    void onHandlePropTypeSpriteFrame(engine::Node* node, engine::Node* parent,
                                     const char* propertyName, engine::SpriteFrame* frame,
                                     SceneReader* reader) override;
    void onHandlePropTypeColor3(engine::Node* node, engine::Node* parent, const char* propertyName,
                                const engine::Color3B& color, SceneReader* reader) override;
    void onHandlePropTypeString(engine::Node* node, engine::Node* parent, const char* propertyName,
                                const char* value, SceneReader* reader) override;
    void onHandlePropTypeFontTTF(engine::Node* node, engine::Node* parent, const char* propertyName,
                                 const char* fontTTF, SceneReader* reader) override;
};

}  // namespace scenefile
