#pragma once
// One linked OpenGL ES shader program and what the engine needs to feed it.
//
// Every shader is compiled after the engine prelude: precision defaults for its stage and the
// declarations of the built-in uniforms (prefix "ENG_": matrices, time, random numbers, four
// samplers), so all programs share one set of built-in names. Attribute names are bound to
// fixed locations before linking ("a_position" 0, "a_color" 1, "a_texCoord" 2, "a_texCoord1"
// 3, "a_texCoord2" 4, "a_texCoord3" 5, "a_normal" 6) so one vertex layout serves every 2D
// program. After linking the program keeps the tables of its active attributes and of its own
// (non-"ENG_") uniforms, and a cache of the last value sent to each uniform location: a setter
// whose value has not changed makes no GL call.
//
// Life: constructed -> initWithByteArrays -> link -> updateUniforms -> used; `reset` returns
// it to the constructed state for a rebuild. Main thread only (the GL context's thread).

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Mat4.h"
#include "engine/core/Ref.h"
#include "engine/gl/GLDispatch.h"
#include "engine/renderer/GLHandle.h"

namespace engine {

// An active uniform of a program.
struct Uniform {
    GLint location = -1;
    GLint size = 0;  // array length
    GLenum type = 0;
    std::string name;  // array uniforms are stored under their bare name
};

// An active vertex attribute of a program.
struct VertexAttrib {
    GLuint index = 0;  // location
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

class GLProgram : public Ref {
  public:
    // Fixed attribute locations.
    enum {
        VERTEX_ATTRIB_POSITION,
        VERTEX_ATTRIB_COLOR,
        VERTEX_ATTRIB_TEX_COORD,
        VERTEX_ATTRIB_TEX_COORD1,
        VERTEX_ATTRIB_TEX_COORD2,
        VERTEX_ATTRIB_TEX_COORD3,
        VERTEX_ATTRIB_NORMAL,
        VERTEX_ATTRIB_MAX,
    };

    // Indices of the built-in uniform locations.
    enum {
        UNIFORM_AMBIENT_COLOR,
        UNIFORM_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_NORMAL_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    // Names of the thirty built-in programs (GLProgramCache).
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR;
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* const SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST;
    static const char* const SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV;
    static const char* const SHADER_NAME_POSITION_COLOR;
    static const char* const SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE;
    static const char* const SHADER_NAME_POSITION_COLOR_NO_MVP;
    static const char* const SHADER_NAME_POSITION_TEXTURE;
    static const char* const SHADER_NAME_POSITION_TEXTURE_U_COLOR;
    static const char* const SHADER_NAME_POSITION_TEXTURE_A8_COLOR;
    static const char* const SHADER_NAME_POSITION_U_COLOR;
    static const char* const SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR;
    static const char* const SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
    static const char* const SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
    static const char* const SHADER_NAME_POSITION_GRAYSCALE;
    static const char* const SHADER_NAME_LABEL_NORMAL;
    static const char* const SHADER_NAME_LABEL_OUTLINE;
    static const char* const SHADER_3D_POSITION;
    static const char* const SHADER_3D_POSITION_TEXTURE;
    static const char* const SHADER_3D_SKINPOSITION_TEXTURE;
    static const char* const SHADER_3D_POSITION_NORMAL;
    static const char* const SHADER_3D_POSITION_NORMAL_TEXTURE;
    static const char* const SHADER_3D_SKINPOSITION_NORMAL_TEXTURE;
    static const char* const SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE;
    static const char* const SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE;
    static const char* const SHADER_3D_PARTICLE_TEXTURE;
    static const char* const SHADER_3D_PARTICLE_COLOR;
    static const char* const SHADER_3D_SKYBOX;
    static const char* const SHADER_3D_TERRAIN;
    static const char* const SHADER_CAMERA_CLEAR;

    // Built-in uniform and fixed attribute names.
    static const char* const UNIFORM_NAME_ALPHA_TEST_VALUE;  // "ENG_alpha_value"
    static const char* const ATTRIBUTE_NAME_POSITION;
    static const char* const ATTRIBUTE_NAME_COLOR;
    static const char* const ATTRIBUTE_NAME_TEX_COORD;
    static const char* const ATTRIBUTE_NAME_TEX_COORD1;
    static const char* const ATTRIBUTE_NAME_TEX_COORD2;
    static const char* const ATTRIBUTE_NAME_TEX_COORD3;
    static const char* const ATTRIBUTE_NAME_NORMAL;

    // Prefix of the uniforms the engine sets itself; others are the program's own.
    static constexpr const char* kBuiltinUniformPrefix = "ENG_";

    GLProgram();
    ~GLProgram() override;

    // Creates the GL program and compiles the two shaders (a null source skips that shader)
    // with the prelude and the compile-time defines ("A;B=1" gives "#define A" and
    // "#define B=1" lines). False, with the compiler's log, when a shader fails to compile.
    bool initWithByteArrays(const GLchar* vertexSource, const GLchar* fragmentSource,
                            const std::string& compileTimeDefines = std::string());

    // Binds the fixed attribute locations, links, reads the active attributes and uniforms,
    // and deletes both shaders. False, with the linker's log, when linking fails.
    bool link();

    // Finds the built-in uniforms, notes which groups the program uses, makes it current and
    // points the present samplers "ENG_Texture0" to "ENG_Texture3" at units 0 to 3.
    void updateUniforms();

    // Makes the program current through the GL state cache.
    void use();

    // Sets the built-in uniforms the program declares: projection and model-view from the
    // director's stacks, or the given model-view (and projection).
    void setUniformsForBuiltins();
    void setUniformsForBuiltins(const Mat4& modelView);
    void setUniformsForBuiltins(const Mat4& projection, const Mat4& modelView);

    GLint getUniformLocation(const std::string& name) const;
    void bindAttribLocation(const std::string& name, GLuint index) const;

    // The stored record, or null.
    const Uniform* getUniform(const std::string& name) const;
    const VertexAttrib* getVertexAttrib(const std::string& name) const;
    const std::unordered_map<std::string, Uniform>& getUserUniforms() const {
        return _userUniforms;
    }
    const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const {
        return _vertexAttribs;
    }

    // The location of a built-in uniform (UNIFORM_...), -1 when the program lacks it.
    GLint getBuiltinUniformLocation(int index) const { return _builtInUniforms[index]; }

    // Uniform setters: each stores the value in the cache and calls GL only when it changed.
    // A location of -1 is ignored.
    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrix, unsigned int count);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrix, unsigned int count);

    // Deletes the program and shaders it still holds, forgets their names and the built-in
    // locations, and empties the uniform value cache; the object can then be built again.
    void reset();

    GLuint getProgram() const { return _program.get(); }

    // "<GLProgram = address | Program = n, VertexShader = n, FragmentShader = n>"
    std::string getDescription() const;

  private:
    struct CachedValue {
        std::vector<unsigned char> bytes;
    };

    bool compileShader(GLShaderHandle* handle, GLenum type, const GLchar* source,
                       const std::string& defines);
    void readActiveAttributes();
    void readActiveUniforms();
    void deleteShaders();
    // Stores the value for the location and reports whether GL must be told.
    bool updateUniformLocation(GLint location, const void* data, unsigned int bytes);

    GLProgramHandle _program;
    GLShaderHandle _vertShader;  // kept from compiling to linking only
    GLShaderHandle _fragShader;
    GLint _builtInUniforms[UNIFORM_MAX] = {};
    std::unordered_map<std::string, Uniform> _userUniforms;
    std::unordered_map<std::string, VertexAttrib> _vertexAttribs;
    std::unordered_map<GLint, CachedValue> _uniformValueCache;

    struct Flags {
        bool usesTime = false;
        bool usesNormal = false;
        bool usesMVP = false;
        bool usesMV = false;
        bool usesP = false;
        bool usesRandom = false;
    } _flags;
};

}  // namespace engine
