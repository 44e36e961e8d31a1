#pragma once
// Render-state blocks: fixed-function state (blending, face culling, depth test, depth writes,
// depth function) described as differences from the GL defaults.
//
// A block's override bits name the states in which it differs from the defaults. One
// process-wide default block mirrors what the GL context currently has: its bits name the
// states in which the context differs from the defaults. Binding a block puts back the
// context's non-default states the block does not set, then applies the block's own, each
// only when the context differs. Code that changes these states directly (the GL state cache's
// blending, the renderer, the stencil manager) records the change on the default block.
//
// Main thread only.

#include <cstdint>

#include "engine/core/BlendFunc.h"
#include "engine/core/Ref.h"
#include "engine/gl/GLDispatch.h"

namespace engine {

class RenderState {
  public:
    // Creates the default block if there is none (director start and restart).
    static void initialize();
    // Releases the default block (director reset).
    static void finalize();

    class StateBlock : public Ref {
      public:
        // Bits of getOverrideBits.
        enum : int64_t {
            RS_BLEND = 1,
            RS_BLEND_FUNC = 2,
            RS_CULL_FACE = 4,
            RS_DEPTH_TEST = 8,
            RS_DEPTH_WRITE = 16,
            RS_DEPTH_FUNC = 32,
            RS_CULL_FACE_SIDE = 64,
            RS_FRONT_FACE = 2048,
        };

        // A new block with the GL defaults and no bits, autoreleased.
        static StateBlock* create();

        // The process-wide block mirroring the context; null before RenderState::initialize.
        static StateBlock* getDefaultState();

        // Restores the defaults in GL for every state in which the context differs from them,
        // except the states in `overrideBits` (which the caller is about to set anyway).
        static void restore(int64_t overrideBits);

        // restore(this block's bits), then bindNoRestore.
        void bind();
        // Applies this block's states where the context differs, and records them on the
        // default block.
        void bindNoRestore();

        // Each setter stores the value and sets the state's bit when it differs from the default.
        void setBlend(bool enabled);
        void setBlendFunc(const BlendFunc& blendFunc);
        void setBlendSrc(GLenum blend);
        void setBlendDst(GLenum blend);
        void setCullFace(bool enabled);
        void setDepthTest(bool enabled);
        void setDepthWrite(bool enabled);
        void setDepthFunction(GLenum func);

        bool isBlend() const { return _blendEnabled; }
        GLenum getBlendSrc() const { return _blendSrc; }
        GLenum getBlendDst() const { return _blendDst; }
        bool isCullFace() const { return _cullFaceEnabled; }
        bool isDepthTest() const { return _depthTestEnabled; }
        bool isDepthWrite() const { return _depthWriteEnabled; }
        GLenum getDepthFunction() const { return _depthFunction; }
        int64_t getOverrideBits() const { return _bits; }

      private:
        StateBlock() = default;
        void updateBlendBit();

        bool _cullFaceEnabled = false;
        bool _depthTestEnabled = true;
        bool _depthWriteEnabled = false;
        GLenum _depthFunction = GL_LESS;
        bool _blendEnabled = true;
        GLenum _blendSrc = GL_ONE;
        GLenum _blendDst = GL_ZERO;
        GLenum _cullFaceSide = GL_BACK;
        GLenum _frontFace = GL_CCW;
        int64_t _bits = 0;
    };
};

}  // namespace engine
