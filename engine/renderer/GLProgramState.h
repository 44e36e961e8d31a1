#pragma once
// The values a draw needs besides its vertices, for one program: one value per user uniform
// of the program and one description per vertex attribute. Applying the state makes the
// program current, sets its built-in uniforms, its attribute pointers and its uniforms.
//
// States are shared: GLProgramStateCache keeps exactly one per program for the whole process,
// and every node drawing with a program gets that state, so a value stored by one user is
// seen by all. A triangles command batches only states without uniform values; since every
// user uniform (name not beginning with "ENG_") gets a value, batching depends only on the
// program.
//
// Main thread only.

#include <functional>
#include <string>
#include <unordered_map>

#include "engine/core/Mat4.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/GLProgram.h"

namespace engine {

class Node;

// The value of one user uniform: a stored value, a pointer to floats owned elsewhere, or a
// callback that sets the uniform itself. New values hold zeros.
class UniformValue {
  public:
    using Callback = std::function<void(GLProgram*, const Uniform*)>;

    UniformValue() : UniformValue(nullptr, nullptr) {}
    UniformValue(const Uniform* uniform, GLProgram* program);

    void setInt(int value);
    void setFloat(float value);
    void setVec2(const float* value);
    void setVec3(const float* value);
    void setVec4(const float* value);
    void setMat4(const Mat4& value);
    // `pointer` must stay valid while the value is applied; `count` is the element count.
    void setFloatv(const float* pointer, int count);
    void setTexture(GLuint textureName, GLuint textureUnit);
    void setCallback(Callback callback);

    // Sends the value through the program's cached setters (and binds a sampler's texture).
    void apply();

    const Uniform* getUniform() const { return _uniform; }
    void setUniform(const Uniform* uniform) { _uniform = uniform; }

  private:
    enum class Kind { VALUE, POINTER, CALLBACK_FN };

    const Uniform* _uniform = nullptr;  // a record in the program's table
    GLProgram* _program = nullptr;      // not retained: the state retains it
    Kind _kind = Kind::VALUE;
    union {
        int intValue;
        float floatValue;
        float v2Value[2];
        float v3Value[3];
        float v4Value[4];
        float matrixValue[16];
        struct {
            GLuint name;
            GLuint unit;
        } texture;
        struct {
            const float* pointer;
            int count;
        } floatv;
    } _value;
    Callback _callback;
};

// How one vertex attribute is fed: an attribute pointer, or a callback. New values are off.
class VertexAttribValue {
  public:
    using Callback = std::function<void(const VertexAttrib*)>;

    VertexAttribValue() = default;
    explicit VertexAttribValue(const VertexAttrib* attrib) : _vertexAttrib(attrib) {}

    // Enables the attribute with this pointer description.
    void setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                    const GLvoid* pointer);
    // Enables the attribute with a callback that sets it up.
    void setCallback(Callback callback);

    // Nothing unless enabled; then the callback or glVertexAttribPointer.
    void apply();

    bool isEnabled() const { return _enabled; }
    const VertexAttrib* getVertexAttrib() const { return _vertexAttrib; }
    void setVertexAttrib(const VertexAttrib* attrib) { _vertexAttrib = attrib; }

  private:
    const VertexAttrib* _vertexAttrib = nullptr;
    bool _useCallback = false;
    bool _enabled = false;
    struct {
        GLint size = 0;
        GLenum type = 0;
        GLboolean normalized = GL_FALSE;
        GLsizei stride = 0;
        const GLvoid* pointer = nullptr;
    } _pointer;
    Callback _callback;
};

class GLProgramState : public Ref {
  public:
    // The shared state of the cached program `name`; null when the cache has no such program.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& name);
    // The shared state of `program`.
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);

    // Retains the program and makes one value per attribute and per user uniform.
    bool init(GLProgram* program);

    // Makes the program current, sets the built-ins for `modelView`, enables and sets the
    // attributes, then sets the uniforms.
    void apply(const Mat4& modelView);
    // The first steps alone: program and built-ins.
    void applyGLProgram(const Mat4& modelView);
    // With enabled attributes: enables exactly those arrays (when `applyAttribFlags`) and
    // sets their pointers. With none, touches nothing, so callers keep their own pointers.
    void applyAttributes(bool applyAttribFlags = true);
    void applyUniforms();

    // The number of uniform values; a state with any is never batched.
    size_t getUniformCount() const { return _uniforms.size(); }
    // Bit i is set for each enabled attribute value at location i.
    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }

    GLProgram* getGLProgram() const { return _glprogram.get(); }

    // The value of the user uniform `name`, or null when the program has none.
    UniformValue* getUniformValue(const std::string& name);
    // The value of the attribute `name`, or null. The attribute flags follow whatever the
    // caller enables through it.
    VertexAttribValue* getVertexAttribValue(const std::string& name);

    // Setters of uniform values by name; a name without a value changes nothing.
    void setUniformInt(const std::string& name, int value);
    void setUniformFloat(const std::string& name, float value);
    void setUniformVec4(const std::string& name, const float* value);
    void setUniformMat4(const std::string& name, const Mat4& value);
    void setUniformCallback(const std::string& name, UniformValue::Callback callback);

    // Enables the attribute `name` with this pointer; an unknown name changes nothing.
    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type,
                                GLboolean normalized, GLsizei stride, const GLvoid* pointer);

    // The node that last took this state (not retained).
    void setNodeBinding(Node* node) { _nodeBinding = node; }
    Node* getNodeBinding() const { return _nodeBinding; }

    ~GLProgramState() override;

  private:
    friend class GLProgramStateCache;
    GLProgramState() = default;

    // Points the values at the program's current records and recomputes the attribute flags
    // (once, while the state is dirty).
    void updateUniformsAndAttributes();

    bool _uniformAttributeValueDirty = true;
    std::unordered_map<std::string, GLint> _uniformsByName;
    std::unordered_map<GLint, UniformValue> _uniforms;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    uint32_t _vertexAttribsFlags = 0;
    RefPtr<GLProgram> _glprogram;
    Node* _nodeBinding = nullptr;  // not retained
};

// One shared program state per program, for the whole process.
class GLProgramStateCache {
  public:
    static GLProgramStateCache* getInstance();
    // Releases every state and deletes the cache (director reset).
    static void destroyInstance();

    // The program's state, made (and kept) on first request.
    GLProgramState* getGLProgramState(GLProgram* program);
    // Releases each state and empties the cache.
    void removeAllGLProgramState();

  private:
    GLProgramStateCache() = default;
    ~GLProgramStateCache();

    std::unordered_map<GLProgram*, RefPtr<GLProgramState>> _states;
};

}  // namespace engine
