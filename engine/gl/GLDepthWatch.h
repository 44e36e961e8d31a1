#pragma once
// The depth and stencil watch behind GL::isDepthBufferClearedTo and isStencilBufferClearedTo, fed
// by the gles wrappers.

namespace engine {
namespace GL {

// Forgets what the depth and stencil buffers were cleared to (a new or lost context, a stale
// cache).
void forgetDepthBufferContents();

}  // namespace GL
}  // namespace engine
