#pragma once
// The hook a scene steps and debug-draws a 3D physics world through. The engine has no
// physics of its own and nothing in the game sets a world; a scene given one steps it every
// frame and, when its debug drawing is on, draws its debug view after the camera passes.
//
// Main thread only.

#include "engine/core/Ref.h"

namespace engine {

class Renderer;

class Physics3DWorld : public Ref {
  public:
    // Advances the simulation by dt seconds.
    virtual void stepSimulate(float dt) = 0;
    // Whether the debug view is drawn after the scene.
    virtual bool isDebugDrawEnabled() const = 0;
    // Adds the debug view's commands to the renderer (the projection stack holds the camera's
    // view-projection).
    virtual void debugDraw(Renderer* renderer) = 0;
};

}  // namespace engine
