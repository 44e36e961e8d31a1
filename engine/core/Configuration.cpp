#include "engine/core/Configuration.h"

#include "engine/core/EventCustom.h"

#include "engine/gl/GLDispatch.h"
#include "engine/gl/GLStateCache.h"

namespace engine {

Configuration* Configuration::s_sharedConfiguration = nullptr;

namespace {

constexpr const char* kEngineVersion = "engine-1.0.0";
constexpr const char* kLoadedEventName = "config_file_loaded";

// GL_MAX_SAMPLES_APPLE; the same number is the multisample limit of the other vendors'
// multisample extensions, and an unknown name to a context that has none of them.
constexpr GLenum kMaxSamplesQuery = 0x8D57;
constexpr const char* kMultisampleExtensions[] = {
    "GL_APPLE_framebuffer_multisample",      "GL_EXT_framebuffer_multisample",
    "GL_EXT_multisampled_render_to_texture", "GL_ANGLE_framebuffer_multisample",
    "GL_NV_framebuffer_multisample",
};

// Enough to drain every error flag a driver keeps (one per kind of error).
constexpr int kMaxPendingErrors = 16;

std::string glString(GLenum name) {
    const GLubyte* text = gles::getString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

const char* engineVersion() { return kEngineVersion; }

Configuration* Configuration::getInstance() {
    if (!s_sharedConfiguration) {
        s_sharedConfiguration = new Configuration();
        s_sharedConfiguration->init();
    }
    return s_sharedConfiguration;
}

void Configuration::destroyInstance() {
    if (s_sharedConfiguration) s_sharedConfiguration->release();
    s_sharedConfiguration = nullptr;
}

Configuration::Configuration()
    : _loadedEvent(RefPtr<EventCustom>::adopt(new EventCustom(kLoadedEventName))) {
    _valueDict.max_load_factor(1.0f);
}

Configuration::~Configuration() { GL::setVAOSupported(false); }

bool Configuration::init() {
    _valueDict["engine.version"] = Value(engineVersion());
    _valueDict["engine.compiled_with_profiler"] = Value(false);
    _valueDict["engine.compiled_with_gl_state_cache"] = Value(true);
    _valueDict["engine.build_type"] = Value("RELEASE");
    return true;
}

void Configuration::gatherGPUInfo() {
    _valueDict["gl.vendor"] = Value(glString(GL_VENDOR));
    _valueDict["gl.renderer"] = Value(glString(GL_RENDERER));
    _valueDict["gl.version"] = Value(glString(GL_VERSION));

    _glExtensions = glString(GL_EXTENSIONS);

    gles::getIntegerv(GL_MAX_TEXTURE_SIZE, &_maxTextureSize);
    _valueDict["gl.max_texture_size"] = Value(_maxTextureSize);

    GLint maxTextureUnits = 0;
    gles::getIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &maxTextureUnits);
    _valueDict["gl.max_texture_units"] = Value(maxTextureUnits);

    // Asking for the sample limit without a multisample extension is GL_INVALID_ENUM, which
    // would be reported later by whichever check reads the error next.
    GLint maxSamplesAllowed = 0;
    for (const char* extension : kMultisampleExtensions) {
        if (checkForGLExtension(extension)) {
            gles::getIntegerv(kMaxSamplesQuery, &maxSamplesAllowed);
            break;
        }
    }
    _valueDict["gl.max_samples_allowed"] = Value(maxSamplesAllowed);

    // ETC1 and S3TC are recorded for the information text only (see supportsETC).
    gatherExtension("gl.supports_ETC1", "GL_OES_compressed_ETC1_RGB8_texture");
    gatherExtension("gl.supports_S3TC", "GL_EXT_texture_compression_s3tc");
    _supportsATITC = gatherExtension("gl.supports_ATITC", "GL_AMD_compressed_ATC_texture");
    _supportsPVRTC = gatherExtension("gl.supports_PVRTC", "GL_IMG_texture_compression_pvrtc");
    // OpenGL ES 2.0 has non-power-of-two textures (with clamping and without mipmaps).
    _supportsNPOT = true;
    _valueDict["gl.supports_NPOT"] = Value(_supportsNPOT);
    // Three eights: matches the full name, which ends in four.
    _supportsBGRA8888 = gatherExtension("gl.supports_BGRA8888", "GL_IMG_texture_format_BGRA888");
    gatherExtension("gl.supports_discard_framebuffer", "GL_EXT_discard_framebuffer");
    // Without a vendor prefix: matches the OES, APPLE and ARB names alike.
    _supportsShareableVAO =
        gatherExtension("gl.supports_vertex_array_object", "vertex_array_object");
    GL::setVAOSupported(_supportsShareableVAO);
    gatherExtension("gl.supports_OES_depth24", "GL_OES_depth24");
    gatherExtension("gl.supports_OES_packed_depth_stencil", "GL_OES_packed_depth_stencil");

    // Whatever the probes raised is theirs, not the next caller's.
    int drained = 0;
    while (drained < kMaxPendingErrors && gles::getError() != GL_NO_ERROR) ++drained;
}

bool Configuration::gatherExtension(const char* key, const char* extension) {
    bool present = checkForGLExtension(extension);
    _valueDict[key] = Value(present);
    return present;
}

bool Configuration::checkForGLExtension(const std::string& searchName) const {
    return !_glExtensions.empty() && _glExtensions.find(searchName) != std::string::npos;
}

const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const {
    auto found = _valueDict.find(key);
    return found == _valueDict.end() ? defaultValue : found->second;
}

std::string Configuration::getInfo() const { return Value(_valueDict).getDescription(); }

}  // namespace engine
