/*
 * Installs a recording dispatch table in place of the active GL table. Each of its entries formats
 * its arguments as text, appends the call to the recorder that `s_current` names at the moment of
 * the call, and then calls the same entry on that recorder's forward table. Recorders form a stack
 * through `_outer` and `s_current`, so they must be destroyed in reverse order of construction.
 */
#include "engine/gl/GLRecorder.h"

#include <cinttypes>
#include <cstdio>
#include <type_traits>

namespace engine {
namespace {

// This non-template overload wins over the template for C strings, so they are quoted rather than
// printed as pointers.
std::string argText(const char* text) {
    if (!text) {
        return "null";
    }
    return std::string("\"") + text + "\"";
}

template <class T>
std::string argText(T value) {
    if constexpr (std::is_pointer_v<T>) {
        if (!value) {
            return "null";
        }
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%p", static_cast<const void*>(value));
        return buffer;
    } else if constexpr (std::is_floating_point_v<T>) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
        return buffer;
    } else if constexpr (std::is_signed_v<T>) {
        return std::to_string(static_cast<long long>(value));
    } else {
        return std::to_string(static_cast<unsigned long long>(value));
    }
}

template <class... Ts>
std::string argList(const Ts&... values) {
    // The fold puts ", " before every value but the first, so (3553u, 5u) gives "3553, 5".
    std::string text;
    ((text += (text.empty() ? "" : ", ") + argText(values)), ...);
    return text;
}

// One entry per GL function: note the call, then pass it on.
#define ENGINE_GL_RECORDING(ret, name, glName, params, args) \
    ret GL_APIENTRY record_##name params {                   \
        GLRecorder* recorder = GLRecorder::current();        \
        recorder->record(#glName, argList args);             \
        return recorder->forward().name args;                \
    }
// Expands to one `record_` wrapper per listed GL function.
ENGINE_GL_CORE_FUNCTIONS(ENGINE_GL_RECORDING)
ENGINE_GL_EXTENSION_FUNCTIONS(ENGINE_GL_RECORDING)
#undef ENGINE_GL_RECORDING

const GLDispatch g_recordingTable = {
#define ENGINE_GL_RECORDING_ENTRY(ret, name, glName, params, args) &record_##name,
    ENGINE_GL_CORE_FUNCTIONS(ENGINE_GL_RECORDING_ENTRY)
        ENGINE_GL_EXTENSION_FUNCTIONS(ENGINE_GL_RECORDING_ENTRY)
#undef ENGINE_GL_RECORDING_ENTRY
};

}  // namespace

GLRecorder* GLRecorder::s_current = nullptr;

GLRecorder::GLRecorder() : _forward(&GLDispatch::active()), _outer(s_current) {
    // An inner recorder forwards past its outer one, so each call is recorded once.
    if (_outer) {
        _forward = _outer->_forward;
    }
    // The wrappers read `s_current` on each call, so it must point here before the table is
    // installed.
    s_current = this;
    GLDispatch::install(&g_recordingTable);
}

GLRecorder::~GLRecorder() {
    s_current = _outer;
    // While an outer recorder lives, the recording table stays and calls go to the outer recorder
    // again; otherwise the saved table returns.
    GLDispatch::install(_outer ? &g_recordingTable : _forward);
}

std::vector<std::string> GLRecorder::names() const {
    std::vector<std::string> result;
    result.reserve(_calls.size());
    for (const Call& call : _calls) {
        result.push_back(call.name);
    }
    return result;
}

int GLRecorder::count(std::string_view name) const {
    int n = 0;
    for (const Call& call : _calls) {
        // The comparison is a bool, so each match adds one.
        n += call.name == name;
    }
    return n;
}

int GLRecorder::count(std::string_view name, std::string_view args) const {
    int n = 0;
    for (const Call& call : _calls) {
        // The arguments must match the formatted text exactly, such as "3553, 5".
        n += call.name == name && call.args == args;
    }
    return n;
}

void GLRecorder::record(const char* name, std::string args) {
    _calls.push_back({name, std::move(args)});
}

}  // namespace engine
