#pragma once
// A render command that calls a function of its owner at its place in the drawing order.
// The renderer draws everything queued before it first, so the function may issue its own GL
// calls (through the GL state cache for the cached states).
//
// Main thread only.

#include <functional>

#include "engine/renderer/RenderCommand.h"

namespace engine {

class CustomCommand : public RenderCommand {
  public:
    CustomCommand();

    // Sets the global order only: the 3D flag and depth keep their values.
    void init(float globalZOrder);
    using RenderCommand::init;

    // Calls the callback when one is set.
    void execute();

    // Set directly by the owner; empty after construction.
    std::function<void()> func;
};

}  // namespace engine
