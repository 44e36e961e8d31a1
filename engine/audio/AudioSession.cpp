/*
 * Stores the requested category and active state and reports success for every request.
 */
#include "engine/audio/AudioSession.h"

namespace engine {

bool LocalAudioSession::setCategory(const std::string& category) {
    _category = category;
    return true;
}

bool LocalAudioSession::setActive(bool active) {
    _active = active;
    return true;
}

}  // namespace engine
