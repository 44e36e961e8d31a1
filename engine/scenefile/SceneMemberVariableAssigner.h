#pragma once
// Binds named nodes and custom properties of a scene file to members of an object. Returning
// false declines; the reader then asks its own assigner, and an unbound name is no error.

namespace engine {
class Node;
class Ref;
class Value;
}  // namespace engine

namespace scenefile {

class SceneMemberVariableAssigner {
  public:
    virtual ~SceneMemberVariableAssigner() = default;
    virtual bool onAssignSceneMemberVariable(engine::Ref* target, const char* memberName,
                                             engine::Node* node) = 0;
    virtual bool onAssignSceneCustomProperty(engine::Ref* target, const char* propertyName,
                                             const engine::Value& value) {
        (void)target;
        (void)propertyName;
        (void)value;
        return false;
    }
};

}  // namespace scenefile
