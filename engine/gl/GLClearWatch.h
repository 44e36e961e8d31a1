#pragma once
// The clear watch behind GL::isColorBufferClearedTo, isDepthBufferClearedTo and
// isStencilBufferClearedTo, fed by the gles wrappers. The platform tells it what the wrappers
// cannot see: a context made current and a window's buffers swapped.

namespace engine {
namespace GL {

// Forgets what the colour, depth and stencil buffers were cleared to (a new or lost context, a
// stale cache).
void forgetFrameBufferContents();

// The window's buffers were swapped: its frame buffer (name 0) now has a back buffer of undefined
// contents, so nothing is known of it any more.
void noteWindowBuffersSwapped();

// Whether the bound frame buffer's depth buffer is known to hold the current depth clear value
// (glClearDepthf) everywhere, so that a depth clear now would change nothing. False whenever
// unsure, as isDepthBufferClearedTo.
bool isDepthBufferClearedToClearValue();

}  // namespace GL
}  // namespace engine
