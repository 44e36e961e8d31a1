/*
 * Keeps, for each GLProgram, the values that feed its user uniforms and vertex attributes, and
 * sends them to GL when a draw applies the state. UniformValue holds a plain value, a borrowed
 * float pointer or a callback, and dispatches on the uniform's GL type. VertexAttribValue holds a
 * pointer description or a callback. GLProgramState makes one value per attribute and per user
 * uniform in init. While the state is dirty it repoints those values at the program's records and
 * rebuilds the enabled-attribute mask, and it applies the program, then the attributes, then the
 * uniforms. GLProgramStateCache is a lazily made process-wide singleton that maps each program to
 * its one state.
 */
#include "engine/renderer/GLProgramState.h"

#include <cstring>
#include <utility>

#include "engine/gl/GLStateCache.h"
#include "engine/renderer/GLProgramCache.h"

namespace engine {

// ---- UniformValue ------------------------------------------------------------------------

UniformValue::UniformValue(const Uniform* uniform, GLProgram* program)
    : _uniform(uniform), _program(program) {
    // The union has no default member initializer, so it is zeroed whole here: a value applied
    // before any setter sends zeros (int 0, zero vectors, texture 0 on unit 0).
    std::memset(&_value, 0, sizeof _value);
}

void UniformValue::setInt(int value) {
    _value.intValue = value;
    _kind = Kind::VALUE;
}

void UniformValue::setFloat(float value) {
    _value.floatValue = value;
    _kind = Kind::VALUE;
}

void UniformValue::setVec2(const float* value) {
    std::memcpy(_value.v2Value, value, sizeof _value.v2Value);
    _kind = Kind::VALUE;
}

void UniformValue::setVec3(const float* value) {
    std::memcpy(_value.v3Value, value, sizeof _value.v3Value);
    _kind = Kind::VALUE;
}

void UniformValue::setVec4(const float* value) {
    std::memcpy(_value.v4Value, value, sizeof _value.v4Value);
    _kind = Kind::VALUE;
}

void UniformValue::setMat4(const Mat4& value) {
    std::memcpy(_value.matrixValue, value.m, sizeof _value.matrixValue);
    _kind = Kind::VALUE;
}

// Only the pointer and count are kept. The floats are read at each apply, so later changes to them
// reach GL without another call.
void UniformValue::setFloatv(const float* pointer, int count) {
    _value.floatv.pointer = pointer;
    _value.floatv.count = count;
    _kind = Kind::POINTER;
}

// Meant for GL_SAMPLER_2D and GL_SAMPLER_CUBE uniforms: apply sets the sampler to `textureUnit`
// and binds `textureName` on that unit.
void UniformValue::setTexture(GLuint textureName, GLuint textureUnit) {
    _value.texture.name = textureName;
    _value.texture.unit = textureUnit;
    _kind = Kind::VALUE;
}

// From now on apply hands the whole job to the callback, with the program and the uniform record;
// no stored value is sent.
void UniformValue::setCallback(Callback callback) {
    _callback = std::move(callback);
    _kind = Kind::CALLBACK_FN;
}

void UniformValue::apply() {
    // Default-constructed values have neither a uniform nor a program, so they do nothing.
    if (!_uniform || !_program) {
        return;
    }
    const GLint location = _uniform->location;
    switch (_kind) {
        case Kind::CALLBACK_FN:
            if (_callback) {
                _callback(_program, _uniform);
            }
            return;
        // A pointer value covers only float scalars and vectors. `count` goes to the fv setter as
        // the element count, so count 3 on a vec4 uniform sends 12 floats. Other uniform types
        // send nothing in this mode.
        case Kind::POINTER: {
            const float* p = _value.floatv.pointer;
            const unsigned int n = static_cast<unsigned int>(_value.floatv.count);
            switch (_uniform->type) {
                case GL_FLOAT:
                    _program->setUniformLocationWith1fv(location, p, n);
                    break;
                case GL_FLOAT_VEC2:
                    _program->setUniformLocationWith2fv(location, p, n);
                    break;
                case GL_FLOAT_VEC3:
                    _program->setUniformLocationWith3fv(location, p, n);
                    break;
                case GL_FLOAT_VEC4:
                    _program->setUniformLocationWith4fv(location, p, n);
                    break;
                default:
                    break;
            }
            return;
        }
        case Kind::VALUE:
            break;
    }
    // The uniform's declared type picks which union member is read, so the setter used must match
    // that type.
    switch (_uniform->type) {
        case GL_SAMPLER_2D:
            // The sampler uniform takes the unit number, and the texture is then bound on that
            // unit through the GL state cache.
            _program->setUniformLocationWith1i(location, static_cast<GLint>(_value.texture.unit));
            GL::bindTexture2DN(_value.texture.unit, _value.texture.name);
            break;
        case GL_SAMPLER_CUBE:
            _program->setUniformLocationWith1i(location, static_cast<GLint>(_value.texture.unit));
            GL::bindTextureN(_value.texture.unit, _value.texture.name, GL_TEXTURE_CUBE_MAP);
            break;
        case GL_INT:
            _program->setUniformLocationWith1i(location, _value.intValue);
            break;
        case GL_FLOAT:
            _program->setUniformLocationWith1f(location, _value.floatValue);
            break;
        case GL_FLOAT_VEC2:
            _program->setUniformLocationWith2f(location, _value.v2Value[0], _value.v2Value[1]);
            break;
        case GL_FLOAT_VEC3:
            _program->setUniformLocationWith3f(location, _value.v3Value[0], _value.v3Value[1],
                                               _value.v3Value[2]);
            break;
        case GL_FLOAT_VEC4:
            _program->setUniformLocationWith4f(location, _value.v4Value[0], _value.v4Value[1],
                                               _value.v4Value[2], _value.v4Value[3]);
            break;
        case GL_FLOAT_MAT4:
            // One 4x4 matrix, sent from the 16 floats that setMat4 copied.
            _program->setUniformLocationWithMatrix4fv(location, _value.matrixValue, 1);
            break;
        default:
            break;
    }
}

// ---- VertexAttribValue -------------------------------------------------------------------

void VertexAttribValue::setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                   const GLvoid* pointer) {
    _pointer.size = size;
    _pointer.type = type;
    _pointer.normalized = normalized;
    _pointer.stride = stride;
    _pointer.pointer = pointer;
    // Switching to a pointer stops the callback from being used; the callback object stays stored
    // but is not called.
    _useCallback = false;
    _enabled = true;
}

void VertexAttribValue::setCallback(Callback callback) {
    _callback = std::move(callback);
    _useCallback = true;
    _enabled = true;
}

void VertexAttribValue::apply() {
    // A value that is disabled, or that has no attribute record, does nothing, so an attribute the
    // caller never set leaves GL's pointer for it alone.
    if (!_enabled || !_vertexAttrib) {
        return;
    }
    if (_useCallback) {
        _callback(_vertexAttrib);
    } else {
        gles::vertexAttribPointer(_vertexAttrib->index, _pointer.size, _pointer.type,
                                  _pointer.normalized, _pointer.stride, _pointer.pointer);
    }
}

// ---- GLProgramState ----------------------------------------------------------------------

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& name) {
    // Looks the program up by name in the program cache first; an unknown name gives null and
    // creates no state.
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(name);
    return program ? getOrCreateWithGLProgram(program) : nullptr;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program) {
    // Goes through the cache, so every caller with the same program shares one state.
    return GLProgramStateCache::getInstance()->getGLProgramState(program);
}

GLProgramState::~GLProgramState() = default;

bool GLProgramState::init(GLProgram* program) {
    _glprogram = program;
    // Each value keeps a pointer to the record in the map the program returns here.
    // updateUniformsAndAttributes later repoints these by name.
    for (const auto& [name, attrib] : program->getVertexAttribs()) {
        _attributes[name] = VertexAttribValue(&attrib);
    }
    for (const auto& [name, uniform] : program->getUserUniforms()) {
        // Uniform values are keyed by location, with a second map from name to location for
        // lookups by name.
        _uniforms[uniform.location] = UniformValue(&uniform, program);
        _uniformsByName[name] = uniform.location;
    }
    return true;
}

void GLProgramState::updateUniformsAndAttributes() {
    // Dirty is true after construction and after each getVertexAttribValue, so the loops below run
    // on the first apply or lookup and again after any attribute access. getUniformValue on its
    // own never sets the flag.
    if (!_uniformAttributeValueDirty) {
        return;
    }
    for (const auto& [name, location] : _uniformsByName) {
        // Repoints each uniform value at the record the program returns now for its name. A name
        // the program no longer reports keeps its old record.
        if (const Uniform* record = _glprogram->getUniform(name)) {
            _uniforms[location].setUniform(record);
        }
    }
    // The mask is rebuilt from scratch: bit i is set for each enabled value whose attribute index
    // i is below 32. For example, enabled attributes at indices 0 and 2 give 0b101, that is 5;
    // indices of 32 and above get no bit.
    _vertexAttribsFlags = 0;
    for (auto& [name, value] : _attributes) {
        if (const VertexAttrib* record = _glprogram->getVertexAttrib(name)) {
            value.setVertexAttrib(record);
        }
        if (value.isEnabled() && value.getVertexAttrib()->index < 32) {
            _vertexAttribsFlags |= 1u << value.getVertexAttrib()->index;
        }
    }
    _uniformAttributeValueDirty = false;
}

void GLProgramState::apply(const Mat4& modelView) {
    // Order matters: use() makes the program current before its built-ins and uniforms are set,
    // because GL uniform calls act on the current program.
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView) {
    updateUniformsAndAttributes();
    _glprogram->use();
    _glprogram->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags) {
    updateUniformsAndAttributes();
    // With no enabled attribute nothing is enabled or pointed, so the arrays the caller set up
    // stay as they are.
    if (_vertexAttribsFlags == 0) {
        return;
    }
    if (applyAttribFlags) {
        // Passes the mask to the GL state cache; with false, the caller handles the enables and
        // only the pointers are set.
        GL::enableVertexAttribs(_vertexAttribsFlags);
    }
    for (auto& entry : _attributes) {
        entry.second.apply();
    }
}

void GLProgramState::applyUniforms() {
    updateUniformsAndAttributes();
    // Every user uniform has a value, so each one is sent on every apply, including those still
    // holding their zero default.
    for (auto& entry : _uniforms) {
        entry.second.apply();
    }
}

UniformValue* GLProgramState::getUniformValue(const std::string& name) {
    // Refreshes the records first, so the value returned points at the current uniform record.
    updateUniformsAndAttributes();
    auto it = _uniformsByName.find(name);
    if (it == _uniformsByName.end()) {
        return nullptr;
    }
    // The location was entered together with the name in init, so this finds the value that
    // already exists.
    return &_uniforms[it->second];
}

VertexAttribValue* GLProgramState::getVertexAttribValue(const std::string& name) {
    // Unlike getUniformValue, this does not refresh the records first; an unknown name returns
    // null and leaves the dirty flag as it was.
    auto it = _attributes.find(name);
    if (it == _attributes.end()) {
        return nullptr;
    }
    // The caller may enable the attribute; the flags are recomputed at the next apply.
    _uniformAttributeValueDirty = true;
    return &it->second;
}

void GLProgramState::setUniformInt(const std::string& name, int value) {
    // An unknown name is dropped silently; every setter below follows the same rule.
    if (UniformValue* v = getUniformValue(name)) {
        v->setInt(value);
    }
}

void GLProgramState::setUniformFloat(const std::string& name, float value) {
    if (UniformValue* v = getUniformValue(name)) {
        v->setFloat(value);
    }
}

void GLProgramState::setUniformVec4(const std::string& name, const float* value) {
    if (UniformValue* v = getUniformValue(name)) {
        v->setVec4(value);
    }
}

void GLProgramState::setUniformMat4(const std::string& name, const Mat4& value) {
    if (UniformValue* v = getUniformValue(name)) {
        v->setMat4(value);
    }
}

void GLProgramState::setUniformCallback(const std::string& name, UniformValue::Callback callback) {
    if (UniformValue* v = getUniformValue(name)) {
        v->setCallback(std::move(callback));
    }
}

void GLProgramState::setVertexAttribPointer(const std::string& name, GLint size, GLenum type,
                                            GLboolean normalized, GLsizei stride,
                                            const GLvoid* pointer) {
    // Going through getVertexAttribValue marks the state dirty, so the newly enabled attribute
    // joins the mask at the next apply.
    if (VertexAttribValue* v = getVertexAttribValue(name)) {
        v->setPointer(size, type, normalized, stride, pointer);
    }
}

// ---- GLProgramStateCache -----------------------------------------------------------------

namespace {
// Process-wide: made on the first getInstance and reset by destroyInstance.
GLProgramStateCache* g_stateCache = nullptr;
}

GLProgramStateCache* GLProgramStateCache::getInstance() {
    // There is no lock, so this lazy creation relies on all calls coming from the main thread.
    if (!g_stateCache) {
        g_stateCache = new GLProgramStateCache();
    }
    return g_stateCache;
}

void GLProgramStateCache::destroyInstance() {
    // The destructor releases every state; clearing the pointer lets a later getInstance build a
    // fresh cache.
    delete g_stateCache;
    g_stateCache = nullptr;
}

GLProgramStateCache::~GLProgramStateCache() { removeAllGLProgramState(); }

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program) {
    auto it = _states.find(program);
    if (it != _states.end()) {
        return it->second.get();
    }
    // The new state is adopted by the RefPtr stored in the table, which keeps it alive until the
    // table lets it go. init always returns true, so its result is not checked.
    auto state = RefPtr<GLProgramState>::adopt(new GLProgramState());
    state->init(program);
    return _states.emplace(program, std::move(state)).first->second.get();
}

void GLProgramStateCache::removeAllGLProgramState() {
    // Released once the table is empty.
    const auto leaving = std::move(_states);
    // A moved-from map is valid but unspecified, so clear() makes sure the table is empty before
    // `leaving` releases the states at the end of the scope.
    _states.clear();
}

}  // namespace engine
