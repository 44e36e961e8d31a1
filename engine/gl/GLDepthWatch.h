#pragma once
// The depth and stencil watch behind GL::isDepthBufferClearedTo and isStencilBufferClearedTo, fed
// by the gles wrappers.

namespace engine {
namespace GL {

// Forgets what the depth and stencil buffers were cleared to (a new or lost context, a stale
// cache).
void forgetDepthBufferContents();

// Whether the bound frame buffer's depth buffer is known to hold the current depth clear value
// (glClearDepthf) everywhere, so that a depth clear now would change nothing. False whenever
// unsure, as isDepthBufferClearedTo.
bool isDepthBufferClearedToClearValue();

}  // namespace GL
}  // namespace engine
