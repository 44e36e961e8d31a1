/*
 * Builds the native dispatch table from the function list. Core entries point at the linked GL
 * functions, and extension entries start at generated functions that do nothing and return a zero
 * value. loadExtensions later overwrites the entries the platform lookup finds. install swaps the
 * table that active() returns and falls back to the native one on null.
 */
#include "engine/gl/GLDispatch.h"

namespace engine {
namespace {

// For void, return T() is a valid void return, so one template serves every return type.
template <class T>
T zeroResult() {
    return T();
}

// Stand-ins for extension functions the driver does not have: harmless and zero-valued.
#define ENGINE_GL_MISSING(ret, name, glName, params, args) \
    ret GL_APIENTRY missing_##name params { return zeroResult<ret>(); }
ENGINE_GL_EXTENSION_FUNCTIONS(ENGINE_GL_MISSING)
#undef ENGINE_GL_MISSING

// Constant-initialised, so engine code running from static constructors already finds it.
GLDispatch g_native = {
#define ENGINE_GL_NATIVE(ret, name, glName, params, args) &::glName,
    ENGINE_GL_CORE_FUNCTIONS(ENGINE_GL_NATIVE)
#undef ENGINE_GL_NATIVE
#define ENGINE_GL_STAND_IN(ret, name, glName, params, args) &missing_##name,
        ENGINE_GL_EXTENSION_FUNCTIONS(ENGINE_GL_STAND_IN)
#undef ENGINE_GL_STAND_IN
};

}  // namespace

// Starts at the native table, so calls made before any install reach the driver.
const GLDispatch* GLDispatch::s_active = &g_native;

const GLDispatch& GLDispatch::native() { return g_native; }

const GLDispatch* GLDispatch::install(const GLDispatch* table) {
    const GLDispatch* previous = s_active;
    s_active = table ? table : &g_native;
    return previous;
}

void GLDispatch::loadExtensions(ProcLookup lookup) {
    static bool loaded = false;
    if (loaded) {
        return;
    }
    loaded = true;
#define ENGINE_GL_LOAD(ret, name, glName, params, args)                   \
    if (auto entry = lookup(#glName)) {                                   \
        g_native.name = reinterpret_cast<decltype(g_native.name)>(entry); \
    }
    ENGINE_GL_EXTENSION_FUNCTIONS(ENGINE_GL_LOAD)
#undef ENGINE_GL_LOAD
}

}  // namespace engine
