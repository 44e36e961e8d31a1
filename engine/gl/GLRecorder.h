#pragma once
// Records the GL calls the engine makes, in order, while passing each on unchanged.
//
// Constructing a recorder installs a dispatch table whose every entry notes the call's GL name
// and its arguments as text ("glBindTexture" with "3553, 5") and then forwards to the table that
// was active before; destroying it puts that table back. Recorders nest: an inner one records
// while it lives, the outer one records nothing meanwhile. Tests use this to check that cached
// state suppresses redundant calls and that calls come in the promised order.
//
// Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "engine/gl/GLDispatch.h"

namespace engine {

class GLRecorder {
  public:
    struct Call {
        std::string name;  // the GL function name, e.g. "glUniform4f"
        std::string args;  // arguments as decimal text separated by ", "; strings are quoted
    };

    GLRecorder();
    ~GLRecorder();
    GLRecorder(const GLRecorder&) = delete;
    GLRecorder& operator=(const GLRecorder&) = delete;

    const std::vector<Call>& calls() const { return _calls; }

    // The names of the recorded calls, in order.
    std::vector<std::string> names() const;

    // How many recorded calls have this GL name.
    int count(std::string_view name) const;

    // How many recorded calls have this GL name and exactly these arguments.
    int count(std::string_view name, std::string_view args) const;

    void clear() { _calls.clear(); }

    // Appends a call; used by the recording table.
    void record(const char* name, std::string args);

    // The recorder currently installed, or null.
    static GLRecorder* current() { return s_current; }

    // The table the recording entries forward to.
    const GLDispatch& forward() const { return *_forward; }

  private:
    std::vector<Call> _calls;
    const GLDispatch* _forward;
    GLRecorder* _outer;

    static GLRecorder* s_current;
};

}  // namespace engine
