/*
 * Compiles, links and feeds GL shader programs. initWithByteArrays creates the program and
 * compiles each given source behind a precision line, the built-in uniform declarations and the
 * defines. link binds fixed attribute locations, links, and reads the active attributes and user
 * uniforms into tables. updateUniforms then finds the built-in uniform locations, records which
 * ones are used and sets the samplers to units 0 to 3. After that, setUniformsForBuiltins fills
 * the used built-ins, and every uniform setter passes through a per-location byte cache that skips
 * values already sent.
 */
#include "engine/renderer/GLProgram.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/DirectorServices.h"
#include "engine/gl/GLStateCache.h"
#include "engine/log/Log.h"

namespace engine {

const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP =
    "ShaderPositionTextureColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST =
    "ShaderPositionTextureColorAlphaTest";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV =
    "ShaderPositionTextureColorAlphaTest_NoMV";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE =
    "ShaderPositionColorTexAsPointsize";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR = "ShaderPositionTexture_uColor";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
const char* const GLProgram::SHADER_NAME_POSITION_U_COLOR = "ShaderPosition_uColor";
const char* const GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR =
    "ShaderPositionLengthTextureColor";
const char* const GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL = "ShaderLabelDFNormal";
const char* const GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW = "ShaderLabelDFGlow";
const char* const GLProgram::SHADER_NAME_POSITION_GRAYSCALE = "ShaderUIGrayScale";
const char* const GLProgram::SHADER_NAME_LABEL_NORMAL = "ShaderLabelNormal";
const char* const GLProgram::SHADER_NAME_LABEL_OUTLINE = "ShaderLabelOutline";
const char* const GLProgram::SHADER_3D_POSITION = "Shader3DPosition";
const char* const GLProgram::SHADER_3D_POSITION_TEXTURE = "Shader3DPositionTexture";
const char* const GLProgram::SHADER_3D_SKINPOSITION_TEXTURE = "Shader3DSkinPositionTexture";
const char* const GLProgram::SHADER_3D_POSITION_NORMAL = "Shader3DPositionNormal";
const char* const GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE = "Shader3DPositionNormalTexture";
const char* const GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE =
    "Shader3DSkinPositionNormalTexture";
const char* const GLProgram::SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE =
    "Shader3DPositionBumpedNormalTexture";
const char* const GLProgram::SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE =
    "Shader3DSkinPositionBumpedNormalTexture";
const char* const GLProgram::SHADER_3D_PARTICLE_TEXTURE = "Shader3DParticleTexture";
const char* const GLProgram::SHADER_3D_PARTICLE_COLOR = "Shader3DParticleColor";
const char* const GLProgram::SHADER_3D_SKYBOX = "Shader3DSkybox";
const char* const GLProgram::SHADER_3D_TERRAIN = "Shader3DTerrain";
const char* const GLProgram::SHADER_CAMERA_CLEAR = "ShaderCameraClear";

const char* const GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE = "ENG_alpha_value";
// link binds each of these names to its fixed location, so every program that declares one of
// these attributes has it at the same location.
const char* const GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* const GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD1 = "a_texCoord1";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD2 = "a_texCoord2";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD3 = "a_texCoord3";
const char* const GLProgram::ATTRIBUTE_NAME_NORMAL = "a_normal";

namespace {

// Vertex shaders get high precision and fragment shaders medium precision; compileShader places
// one of these strings first in the source list.
const char* const kVertexPrecision = "precision highp float;\n precision highp int;\n";
const char* const kFragmentPrecision = "precision mediump float;\n precision mediump int;\n";
// Every compiled shader is given these declarations ahead of its defines and source, so shader
// sources use the uniforms without declaring them; a uniform a shader never reads is inactive, and
// updateUniforms then gets location -1 for it.
const char* const kBuiltinUniformPrelude =
    "uniform mat4 ENG_PMatrix;\n"
    "uniform mat4 ENG_MVMatrix;\n"
    "uniform mat4 ENG_MVPMatrix;\n"
    "uniform mat3 ENG_NormalMatrix;\n"
    "uniform vec4 ENG_Time;\n"
    "uniform vec4 ENG_SinTime;\n"
    "uniform vec4 ENG_CosTime;\n"
    "uniform vec4 ENG_Random01;\n"
    "uniform sampler2D ENG_Texture0;\n"
    "uniform sampler2D ENG_Texture1;\n"
    "uniform sampler2D ENG_Texture2;\n"
    "uniform sampler2D ENG_Texture3;\n"
    "//ENGINE INCLUDES END\n\n";

// Indexed like GLProgram::UNIFORM_...; the ambient colour is not declared by the prelude.
const char* const kBuiltinUniformNames[GLProgram::UNIFORM_MAX] = {
    "ENG_AmbientColor", "ENG_PMatrix",  "ENG_MVMatrix", "ENG_MVPMatrix", "ENG_NormalMatrix",
    "ENG_Time",         "ENG_SinTime",  "ENG_CosTime",  "ENG_Random01",  "ENG_Texture0",
    "ENG_Texture1",     "ENG_Texture2", "ENG_Texture3",
};

// An attribute name paired with the location that link binds it to before linking.
struct AttributeBinding {
    const char* name;
    GLuint location;
};
const AttributeBinding kAttributeBindings[] = {
    {GLProgram::ATTRIBUTE_NAME_POSITION, GLProgram::VERTEX_ATTRIB_POSITION},
    {GLProgram::ATTRIBUTE_NAME_COLOR, GLProgram::VERTEX_ATTRIB_COLOR},
    {GLProgram::ATTRIBUTE_NAME_TEX_COORD, GLProgram::VERTEX_ATTRIB_TEX_COORD},
    {GLProgram::ATTRIBUTE_NAME_TEX_COORD1, GLProgram::VERTEX_ATTRIB_TEX_COORD1},
    {GLProgram::ATTRIBUTE_NAME_TEX_COORD2, GLProgram::VERTEX_ATTRIB_TEX_COORD2},
    {GLProgram::ATTRIBUTE_NAME_TEX_COORD3, GLProgram::VERTEX_ATTRIB_TEX_COORD3},
    {GLProgram::ATTRIBUTE_NAME_NORMAL, GLProgram::VERTEX_ATTRIB_NORMAL},
};

// rand() scaled into [0, 1): 2^-31.
constexpr float kRandomScale = 4.656613e-10f;

// Turns a ';'-separated list into one #define line per entry: "A;B 2" becomes "#define A\n#define
// B 2\n"; an empty list gives an empty string and adds nothing to the shader.
std::string definesText(const std::string& defines) {
    if (defines.empty()) {
        return std::string();
    }
    std::string text = "#define ";
    for (char c : defines) {
        if (c == ';') {
            text += "\n#define ";
        } else {
            text += c;
        }
    }
    text += "\n";
    return text;
}

// Reads a shader's compile log; an empty result means GL reported no log.
std::string shaderLog(GLuint shader) {
    GLint length = 0;
    gles::getShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length < 1) {
        return std::string();
    }
    std::string text(static_cast<size_t>(length), '\0');
    gles::getShaderInfoLog(shader, length, nullptr, &text[0]);
    // The buffer is sized from GL's reported length, so the string is cut at the first NUL to drop
    // the terminator and any unused bytes.
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Same as shaderLog, for a program's link log.
std::string programLog(GLuint program) {
    GLint length = 0;
    gles::getProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length < 1) {
        return std::string();
    }
    std::string text(static_cast<size_t>(length), '\0');
    gles::getProgramInfoLog(program, length, nullptr, &text[0]);
    text.resize(std::strlen(text.c_str()));
    return text;
}

}  // namespace

GLProgram::GLProgram() = default;

GLProgram::~GLProgram() {
    // The shaders go before the program they were attached to.
    deleteShaders();
}

bool GLProgram::initWithByteArrays(const GLchar* vertexSource, const GLchar* fragmentSource,
                                   const std::string& compileTimeDefines) {
    // Creating the program first replaces, and so deletes, any program this object held before.
    _program.reset(gles::createProgram());
    const std::string defines = definesText(compileTimeDefines);
    // On a compile failure the function returns before any shader is attached; the failed shader
    // keeps its name in its handle until deleteShaders or the next compile.
    if (!compileShader(&_vertShader, GL_VERTEX_SHADER, vertexSource, defines) ||
        !compileShader(&_fragShader, GL_FRAGMENT_SHADER, fragmentSource, defines)) {
        return false;
    }
    if (_vertShader) {
        gles::attachShader(_program.get(), _vertShader.get());
    }
    if (_fragShader) {
        gles::attachShader(_program.get(), _fragShader.get());
    }
    // Cached values belong to an earlier program's locations, so the cache starts empty for this
    // one.
    _uniformValueCache.clear();
    return true;
}

bool GLProgram::compileShader(GLShaderHandle* handle, GLenum type, const GLchar* source,
                              const std::string& defines) {
    // The old shader is deleted first, so a null source leaves the handle empty; that counts as
    // success and the shader is simply not attached.
    handle->reset();
    if (!source) {
        return true;
    }
    handle->reset(gles::createShader(type));
    const GLuint shader = handle->get();
    // The shader is built from four strings: precision, built-in uniforms, defines, then the
    // caller's source, so every #define is visible to the whole source; the null length array
    // means each string is NUL-terminated.
    const GLchar* sources[] = {
        type == GL_VERTEX_SHADER ? kVertexPrecision : kFragmentPrecision,
        kBuiltinUniformPrelude,
        defines.c_str(),
        source,
    };
    gles::shaderSource(shader, 4, sources, nullptr);
    gles::compileShader(shader);
    GLint status = GL_FALSE;
    gles::getShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        log("GLProgram: cannot compile the %s shader: %s",
            type == GL_VERTEX_SHADER ? "vertex" : "fragment", shaderLog(shader).c_str());
        return false;
    }
    return true;
}

bool GLProgram::link() {
    // Attribute locations take effect only if they are bound before glLinkProgram; names the
    // program does not declare have no effect.
    for (const AttributeBinding& binding : kAttributeBindings) {
        gles::bindAttribLocation(_program.get(), binding.location, binding.name);
    }
    gles::linkProgram(_program.get());
    GLint status = GL_FALSE;
    gles::getProgramiv(_program.get(), GL_LINK_STATUS, &status);
    if (status == GL_TRUE) {
        readActiveAttributes();
        readActiveUniforms();
    } else {
        log("GLProgram: cannot link program %u: %s", _program.get(),
            programLog(_program.get()).c_str());
    }
    // The shaders are deleted whether or not the link succeeded; a linked program keeps working
    // without its shader objects.
    deleteShaders();
    return status == GL_TRUE;
}

void GLProgram::readActiveAttributes() {
    GLint count = 0;
    gles::getProgramiv(_program.get(), GL_ACTIVE_ATTRIBUTES, &count);
    GLint maxLength = 0;
    gles::getProgramiv(_program.get(), GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength);
    if (count < 1 || maxLength < 1) {
        return;
    }
    // The extra byte lets name[maxLength] always be a terminator, whatever GL writes.
    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1);
    for (GLint i = 0; i < count; ++i) {
        VertexAttrib attrib;
        gles::getActiveAttrib(_program.get(), i, maxLength, nullptr, &attrib.size, &attrib.type,
                              name.data());
        name[maxLength] = '\0';
        attrib.name = name.data();
        // The location is asked from GL by name, because the enumeration index i is not a
        // location.
        attrib.index = gles::getAttribLocation(_program.get(), name.data());
        _vertexAttribs[attrib.name] = attrib;
    }
}

void GLProgram::readActiveUniforms() {
    GLint count = 0;
    gles::getProgramiv(_program.get(), GL_ACTIVE_UNIFORMS, &count);
    GLint maxLength = 0;
    gles::getProgramiv(_program.get(), GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    if (count < 1 || maxLength < 1) {
        return;
    }
    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1);
    const size_t prefixLength = std::strlen(kBuiltinUniformPrefix);
    for (GLint i = 0; i < count; ++i) {
        Uniform uniform;
        gles::getActiveUniform(_program.get(), i, maxLength, nullptr, &uniform.size, &uniform.type,
                               name.data());
        name[maxLength] = '\0';
        // Names that begin with kBuiltinUniformPrefix are skipped, so _userUniforms holds only the
        // program's own uniforms and getUniform returns null for the others.
        if (std::strncmp(name.data(), kBuiltinUniformPrefix, prefixLength) == 0) {
            continue;
        }
        std::string bareName = name.data();
        // GL reports an array as "name[0]"; the table keys it by its bare name.
        const size_t bracket = bareName.rfind('[');
        if (bracket != std::string::npos) {
            bareName.erase(bracket);
        }
        uniform.name = bareName;
        // The location is looked up with the name GL reported, so an array's location is that of
        // its element 0.
        uniform.location = gles::getUniformLocation(_program.get(), name.data());
        _userUniforms[uniform.name] = uniform;
    }
}

void GLProgram::deleteShaders() {
    _vertShader.reset();
    _fragShader.reset();
}

// Needs a linked program. Each built-in the program does not use gets location -1, and the flags
// below let setUniformsForBuiltins skip those matrices, times and random values.
void GLProgram::updateUniforms() {
    for (int i = 0; i < UNIFORM_MAX; ++i) {
        _builtInUniforms[i] = gles::getUniformLocation(_program.get(), kBuiltinUniformNames[i]);
    }
    _flags.usesP = _builtInUniforms[UNIFORM_P_MATRIX] != -1;
    _flags.usesMV = _builtInUniforms[UNIFORM_MV_MATRIX] != -1;
    _flags.usesMVP = _builtInUniforms[UNIFORM_MVP_MATRIX] != -1;
    _flags.usesNormal = _builtInUniforms[UNIFORM_NORMAL_MATRIX] != -1;
    _flags.usesTime = _builtInUniforms[UNIFORM_TIME] != -1 ||
                      _builtInUniforms[UNIFORM_SIN_TIME] != -1 ||
                      _builtInUniforms[UNIFORM_COS_TIME] != -1;
    _flags.usesRandom = _builtInUniforms[UNIFORM_RANDOM01] != -1;

    // glUniform writes to the current program, so this program is bound first; each sampler
    // ENG_TextureN is then set to texture unit N through the value cache.
    use();
    for (int unit = 0; unit < 4; ++unit) {
        const GLint location = _builtInUniforms[UNIFORM_SAMPLER0 + unit];
        if (location != -1) {
            setUniformLocationWith1i(location, unit);
        }
    }
}

void GLProgram::use() { GL::useProgram(_program.get()); }

// Uses the director's current model-view matrix.
void GLProgram::setUniformsForBuiltins() {
    setUniformsForBuiltins(DirectorServices::get().getModelViewMatrix());
}

void GLProgram::setUniformsForBuiltins(const Mat4& modelView) {
    // The projection stack is read only by programs that need it.
    if (_flags.usesP || _flags.usesMVP) {
        setUniformsForBuiltins(DirectorServices::get().getProjectionMatrix(), modelView);
    } else {
        setUniformsForBuiltins(Mat4::IDENTITY, modelView);
    }
}

// Each built-in is written only if the program uses it, and through the value cache, so an
// unchanged matrix costs no GL call.
void GLProgram::setUniformsForBuiltins(const Mat4& projection, const Mat4& modelView) {
    if (_flags.usesP) {
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_P_MATRIX], projection.m, 1);
    }
    if (_flags.usesMV) {
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);
    }
    if (_flags.usesMVP) {
        // Projection times model-view, so a vertex is transformed by model-view first and then by
        // projection.
        const Mat4 mvp = projection * modelView;
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MVP_MATRIX], mvp.m, 1);
    }
    if (_flags.usesNormal) {
        // The normal matrix is the inverse transpose of model-view without its translation; the 3
        // x 3 is then taken from elements 0-2, 4-6 and 8-10, the first three columns of the
        // column-major array.
        Mat4 withoutTranslation = modelView;
        withoutTranslation.m[12] = withoutTranslation.m[13] = withoutTranslation.m[14] = 0;
        Mat4 normalMatrix = withoutTranslation.getInversed();
        normalMatrix.transpose();
        const GLfloat normal[9] = {normalMatrix.m[0], normalMatrix.m[1], normalMatrix.m[2],
                                   normalMatrix.m[4], normalMatrix.m[5], normalMatrix.m[6],
                                   normalMatrix.m[8], normalMatrix.m[9], normalMatrix.m[10]};
        setUniformLocationWithMatrix3fv(_builtInUniforms[UNIFORM_NORMAL_MATRIX], normal, 1);
    }
    if (_flags.usesTime) {
        const DirectorServices& director = DirectorServices::get();
        // Time is the frame count times the frame interval, not wall-clock time: 120 frames at
        // 1/60 s gives t = 2, so ENG_Time is (0.2, 2, 4, 8) and ENG_SinTime is (0.25, 0.5, 1, sin
        // 2).
        const float t =
            static_cast<float>(director.getTotalFrames()) * director.getAnimationInterval();
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_TIME], t / 10.0f, t, t * 2, t * 4);
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_SIN_TIME], t / 8.0f, t / 4.0f, t / 2.0f,
                                 std::sin(t));
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_COS_TIME], t / 8.0f, t / 4.0f, t / 2.0f,
                                 std::cos(t));
    }
    if (_flags.usesRandom) {
        // The four components are fresh rand() draws on every call, so the value cache almost
        // never skips this uniform.
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_RANDOM01], std::rand() * kRandomScale,
                                 std::rand() * kRandomScale, std::rand() * kRandomScale,
                                 std::rand() * kRandomScale);
    }
}

// Asks GL on every call; unlike getUniform, this does not read the table filled at link.
GLint GLProgram::getUniformLocation(const std::string& name) const {
    return gles::getUniformLocation(_program.get(), name.c_str());
}

// A location bound here takes effect only at the next link.
void GLProgram::bindAttribLocation(const std::string& name, GLuint index) const {
    gles::bindAttribLocation(_program.get(), index, name.c_str());
}

// Returns a pointer into the table filled at link, or null when the name is not in it.
const Uniform* GLProgram::getUniform(const std::string& name) const {
    auto it = _userUniforms.find(name);
    return it == _userUniforms.end() ? nullptr : &it->second;
}

const VertexAttrib* GLProgram::getVertexAttrib(const std::string& name) const {
    auto it = _vertexAttribs.find(name);
    return it == _vertexAttribs.end() ? nullptr : &it->second;
}

// Returns whether the value must be sent to GL. It is false for a negative location, or when the
// stored bytes already start with the new ones; otherwise it stores the new bytes and returns
// true. A vec4 set to (1, 0, 0, 1) twice is sent once.
bool GLProgram::updateUniformLocation(GLint location, const void* data, unsigned int bytes) {
    if (location < 0) {
        return false;
    }
    auto it = _uniformValueCache.find(location);
    if (it == _uniformValueCache.end()) {
        auto* bytesIn = static_cast<const unsigned char*>(data);
        _uniformValueCache[location].bytes.assign(bytesIn, bytesIn + bytes);
        return true;
    }
    std::vector<unsigned char>& stored = it->second.bytes;
    // A value no longer than the stored one is compared with, and copied over, the front of the
    // stored bytes, which keep their size; a longer value replaces them.
    if (stored.size() >= bytes) {
        if (std::memcmp(stored.data(), data, bytes) == 0) {
            return false;
        }
        std::memcpy(stored.data(), data, bytes);
        return true;
    }
    auto* bytesIn = static_cast<const unsigned char*>(data);
    stored.assign(bytesIn, bytesIn + bytes);
    return true;
}

// Each setter packs its arguments into bytes for the cache and calls GL only when they differ from
// the last bytes stored for that location; as with any glUniform call, the program must be
// current.
void GLProgram::setUniformLocationWith1i(GLint location, GLint i1) {
    if (updateUniformLocation(location, &i1, sizeof(i1))) {
        gles::uniform1i(location, i1);
    }
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1) {
    if (updateUniformLocation(location, &f1, sizeof(f1))) {
        gles::uniform1f(location, f1);
    }
}

void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2) {
    const GLfloat floats[2] = {f1, f2};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        gles::uniform2f(location, f1, f2);
    }
}

void GLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3) {
    const GLfloat floats[3] = {f1, f2, f3};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        gles::uniform3f(location, f1, f2, f3);
    }
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3,
                                         GLfloat f4) {
    const GLfloat floats[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        gles::uniform4f(location, f1, f2, f3, f4);
    }
}

void GLProgram::setUniformLocationWith1fv(GLint location, const GLfloat* floats,
                                          unsigned int count) {
    // Array setters cache count elements: count 3 on the 3fv setter compares 36 bytes.
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * count)) {
        gles::uniform1fv(location, static_cast<GLsizei>(count), floats);
    }
}

void GLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* floats,
                                          unsigned int count) {
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 2 * count)) {
        gles::uniform2fv(location, static_cast<GLsizei>(count), floats);
    }
}

void GLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* floats,
                                          unsigned int count) {
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 3 * count)) {
        gles::uniform3fv(location, static_cast<GLsizei>(count), floats);
    }
}

void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats,
                                          unsigned int count) {
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 4 * count)) {
        gles::uniform4fv(location, static_cast<GLsizei>(count), floats);
    }
}

void GLProgram::setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrix,
                                                unsigned int count) {
    // Matrices are sent with transpose GL_FALSE, as OpenGL ES 2.0 requires, so they must already
    // be column-major.
    if (updateUniformLocation(location, matrix, sizeof(GLfloat) * 9 * count)) {
        gles::uniformMatrix3fv(location, static_cast<GLsizei>(count), GL_FALSE, matrix);
    }
}

void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrix,
                                                unsigned int count) {
    if (updateUniformLocation(location, matrix, sizeof(GLfloat) * 16 * count)) {
        gles::uniformMatrix4fv(location, static_cast<GLsizei>(count), GL_FALSE, matrix);
    }
}

void GLProgram::reset() {
    // A rebuild makes new GL objects; the old ones would otherwise stay in the context for
    // the life of the process.
    deleteShaders();
    // Releasing the handle deletes the program through the GL state cache.
    _program.reset();
    for (GLint& location : _builtInUniforms) {
        location = 0;
    }
    // Emptying the cache means the first values sent to a rebuilt program always reach GL.
    _uniformValueCache.clear();
}

// One line with the object's address and its program and shader names; once link has run, both
// shader names read 0.
std::string GLProgram::getDescription() const {
    char text[160];
    std::snprintf(text, sizeof text,
                  "<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                  reinterpret_cast<size_t>(this), static_cast<int>(_program.get()),
                  static_cast<int>(_vertShader.get()), static_cast<int>(_fragShader.get()));
    return text;
}

}  // namespace engine
