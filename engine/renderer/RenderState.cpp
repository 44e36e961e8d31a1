/*
 * Keeps one retained default state block in step with the GL context and lets other blocks touch
 * GL only where they differ from it. Each block's bits mark states whose stored value differs from
 * the GL default, and every setter keeps value and bit together. bind first puts back the
 * context's non-default states the block leaves unset, then applies the block's own and records
 * them on the default block. The blending listener installed by initialize keeps the default
 * block's blend state current between binds.
 */
#include "engine/renderer/RenderState.h"

#include "engine/gl/GLStateCache.h"

namespace engine {
namespace {

// Retained while it exists.
RenderState::StateBlock* g_defaultState = nullptr;

// The GL state cache's blending changes, recorded in the default block so that restoring it
// knows what GL holds.
void mirrorBlending(GLenum sfactor, GLenum dfactor) {
    // Blending changes before initialize or after finalize are not recorded.
    if (!g_defaultState) {
        return;
    }
    // GL_ONE, GL_ZERO is the default function and passes the source colour through unchanged, so
    // it is recorded as blending off rather than as a non-default function.
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        g_defaultState->setBlend(false);
        return;
    }
    g_defaultState->setBlend(true);
    g_defaultState->setBlendFunc({sfactor, dfactor});
}

}  // namespace

// Repeated calls keep the existing block and take no second retain; only the listener is installed
// again.
void RenderState::initialize() {
    if (!g_defaultState) {
        // create hands back an autoreleased block; this retain keeps it alive until finalize
        // releases it.
        g_defaultState = StateBlock::create();
        g_defaultState->retain();
    }
    GL::setBlendingListener(&mirrorBlending);
}

void RenderState::finalize() {
    // The listener goes first, so no blending change reaches the block while it is being released.
    GL::setBlendingListener(nullptr);
    if (g_defaultState) {
        g_defaultState->release();
        g_defaultState = nullptr;
    }
}

RenderState::StateBlock* RenderState::StateBlock::create() {
    auto* block = new StateBlock();
    block->autorelease();
    return block;
}

RenderState::StateBlock* RenderState::StateBlock::getDefaultState() { return g_defaultState; }

void RenderState::StateBlock::bind() {
    // Passing the block's own bits keeps restore from resetting states that bindNoRestore is about
    // to set anyway.
    restore(_bits);
    bindNoRestore();
}

void RenderState::StateBlock::restore(int64_t overrideBits) {
    StateBlock* d = g_defaultState;
    // Nothing to do when every non-default state of the context is overridden by the caller.
    // Example: context bits RS_BLEND|RS_DEPTH_TEST = 9, override 9: 9|9 == 9, so it returns.
    if (!d || (overrideBits | d->_bits) == overrideBits) {
        return;
    }
    // A state is put back when the context differs in it and the caller does not set it.
    auto needsRestore = [&](int64_t bit) { return !(overrideBits & bit) && (d->_bits & bit); };
    // Each branch writes the GL default, copies it into the default block and clears its bit, so
    // the block again matches the context.
    if (needsRestore(RS_BLEND)) {
        gles::enable(GL_BLEND);
        d->_blendEnabled = true;
        d->_bits &= ~RS_BLEND;
    }
    if (needsRestore(RS_BLEND_FUNC)) {
        GL::blendFunc(GL_ONE, GL_ZERO);
        d->_blendSrc = GL_ONE;
        d->_blendDst = GL_ZERO;
        d->_bits &= ~RS_BLEND_FUNC;
    }
    if (needsRestore(RS_CULL_FACE)) {
        gles::disable(GL_CULL_FACE);
        d->_cullFaceEnabled = false;
        d->_bits &= ~RS_CULL_FACE;
    }
    if (needsRestore(RS_CULL_FACE_SIDE)) {
        gles::cullFace(GL_BACK);
        d->_cullFaceSide = GL_BACK;
        d->_bits &= ~RS_CULL_FACE_SIDE;
    }
    if (needsRestore(RS_FRONT_FACE)) {
        gles::frontFace(GL_CCW);
        d->_frontFace = GL_CCW;
        d->_bits &= ~RS_FRONT_FACE;
    }
    if (needsRestore(RS_DEPTH_TEST)) {
        gles::enable(GL_DEPTH_TEST);
        d->_depthTestEnabled = true;
        d->_bits &= ~RS_DEPTH_TEST;
    }
    if (needsRestore(RS_DEPTH_WRITE)) {
        gles::depthMask(GL_FALSE);
        d->_depthWriteEnabled = false;
        d->_bits &= ~RS_DEPTH_WRITE;
    }
    if (needsRestore(RS_DEPTH_FUNC)) {
        gles::depthFunc(GL_LESS);
        d->_depthFunction = GL_LESS;
        d->_bits &= ~RS_DEPTH_FUNC;
    }
}

void RenderState::StateBlock::bindNoRestore() {
    // The default block's fields are taken as what GL holds, so a state already matching there
    // costs no GL call.
    StateBlock* d = g_defaultState;
    if (!d) {
        return;
    }
    if ((_bits & RS_BLEND) && _blendEnabled != d->_blendEnabled) {
        GL::setCapability(GL_BLEND, _blendEnabled);
        d->_blendEnabled = _blendEnabled;
    }
    if ((_bits & RS_BLEND_FUNC) && (_blendSrc != d->_blendSrc || _blendDst != d->_blendDst)) {
        GL::blendFunc(_blendSrc, _blendDst);
        d->_blendSrc = _blendSrc;
        d->_blendDst = _blendDst;
    }
    if ((_bits & RS_CULL_FACE) && _cullFaceEnabled != d->_cullFaceEnabled) {
        GL::setCapability(GL_CULL_FACE, _cullFaceEnabled);
        d->_cullFaceEnabled = _cullFaceEnabled;
    }
    if ((_bits & RS_CULL_FACE_SIDE) && _cullFaceSide != d->_cullFaceSide) {
        gles::cullFace(_cullFaceSide);
        d->_cullFaceSide = _cullFaceSide;
    }
    if ((_bits & RS_FRONT_FACE) && _frontFace != d->_frontFace) {
        gles::frontFace(_frontFace);
        d->_frontFace = _frontFace;
    }
    if ((_bits & RS_DEPTH_TEST) && _depthTestEnabled != d->_depthTestEnabled) {
        GL::setCapability(GL_DEPTH_TEST, _depthTestEnabled);
        d->_depthTestEnabled = _depthTestEnabled;
    }
    if ((_bits & RS_DEPTH_WRITE) && _depthWriteEnabled != d->_depthWriteEnabled) {
        gles::depthMask(_depthWriteEnabled ? GL_TRUE : GL_FALSE);
        d->_depthWriteEnabled = _depthWriteEnabled;
    }
    if ((_bits & RS_DEPTH_FUNC) && _depthFunction != d->_depthFunction) {
        gles::depthFunc(_depthFunction);
        d->_depthFunction = _depthFunction;
    }
    // Bits are only added; states this block leaves unset keep what the default block recorded,
    // for a later restore.
    d->_bits |= _bits;
}

void RenderState::StateBlock::setBlend(bool enabled) {
    _blendEnabled = enabled;
    if (enabled) {
        _bits &= ~RS_BLEND;
    } else {
        _bits |= RS_BLEND;
    }
}

// The bit is set unless the pair is GL_ONE, GL_ZERO; e.g. src GL_SRC_ALPHA with dst GL_ZERO sets
// it.
void RenderState::StateBlock::updateBlendBit() {
    if (_blendSrc == GL_ONE && _blendDst == GL_ZERO) {
        _bits &= ~RS_BLEND_FUNC;
    } else {
        _bits |= RS_BLEND_FUNC;
    }
}

void RenderState::StateBlock::setBlendFunc(const BlendFunc& blendFunc) {
    _blendSrc = blendFunc.src;
    _blendDst = blendFunc.dst;
    updateBlendBit();
}

void RenderState::StateBlock::setBlendSrc(GLenum blend) {
    _blendSrc = blend;
    updateBlendBit();
}

void RenderState::StateBlock::setBlendDst(GLenum blend) {
    _blendDst = blend;
    updateBlendBit();
}

void RenderState::StateBlock::setCullFace(bool enabled) {
    _cullFaceEnabled = enabled;
    if (enabled) {
        _bits |= RS_CULL_FACE;
    } else {
        _bits &= ~RS_CULL_FACE;
    }
}

// Depth testing defaults to on, so disabling it is what sets the bit; blending works the same way,
// while culling and depth writes default to off.
void RenderState::StateBlock::setDepthTest(bool enabled) {
    _depthTestEnabled = enabled;
    if (enabled) {
        _bits &= ~RS_DEPTH_TEST;
    } else {
        _bits |= RS_DEPTH_TEST;
    }
}

void RenderState::StateBlock::setDepthWrite(bool enabled) {
    _depthWriteEnabled = enabled;
    if (enabled) {
        _bits |= RS_DEPTH_WRITE;
    } else {
        _bits &= ~RS_DEPTH_WRITE;
    }
}

// Any function but GL_LESS sets the bit, e.g. the GL_LEQUAL that Renderer::setDepthTest records.
void RenderState::StateBlock::setDepthFunction(GLenum func) {
    _depthFunction = func;
    if (func == GL_LESS) {
        _bits &= ~RS_DEPTH_FUNC;
    } else {
        _bits |= RS_DEPTH_FUNC;
    }
}

}  // namespace engine
