#pragma once
// Turns the callback names of a scene file into member-function handlers of a target. The
// reader asks the target named by the file (document root or owner) when it implements this,
// then its own resolver; a null handler means the name stays unbound, without a message.

#include "engine/ui/extension/Control.h"

namespace engine {
class Node;
class Ref;
}  // namespace engine

namespace scenefile {

// A menu item's handler, called on its target with the sender.
using MenuHandler = void (engine::Ref::*)(engine::Ref* sender);
// A timeline callback's handler, called on its target with the document's root node.
using CallFuncHandler = void (engine::Ref::*)(engine::Node* node);
// A control's handler, called on its target with the sender and the control event; the
// control's own handler type, so a resolved handler registers on the control unchanged.
using ControlHandler = engine::extension::Control::Handler;

class SceneSelectorResolver {
  public:
    virtual ~SceneSelectorResolver() = default;
    virtual MenuHandler onResolveSceneMenuItemSelector(engine::Ref* target,
                                                       const char* selectorName) = 0;
    virtual CallFuncHandler onResolveSceneCallFuncSelector(engine::Ref* target,
                                                           const char* selectorName) {
        (void)target;
        (void)selectorName;
        return nullptr;
    }
    virtual ControlHandler onResolveSceneControlSelector(engine::Ref* target,
                                                         const char* selectorName) = 0;
};

}  // namespace scenefile
