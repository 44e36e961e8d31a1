/*
 * Maps file paths to effects-engine buffer ids. A hit answers the stored id. A miss with create
 * takes the last freed id or the next new one and loads the file into it. Release unloads the
 * buffer and frees the id again.
 */
#include "engine/audio/SoundBufferManager.h"

#include "engine/audio/SoundEngine.h"

namespace engine {

int SoundBufferManager::bufferForFile(const std::string& path, bool create) {
    const auto found = _loadedBuffers.find(path);
    if (found != _loadedBuffers.end()) return found->second;
    if (!create) return -1;
    int id = 0;
    if (!_freedBuffers.empty()) {
        id = _freedBuffers.back();
        _freedBuffers.pop_back();
    } else {
        id = _nextBufferId++;
    }
    if (_soundEngine->loadBuffer(id, path)) {
        _loadedBuffers[path] = id;
        return id;
    }
    // A failed load hands its id back, so the next request reuses it instead of leaving a gap.
    _freedBuffers.push_back(id);
    return -1;
}

void SoundBufferManager::releaseBufferForFile(const std::string& path) {
    const int id = bufferForFile(path, false);
    if (id < 0) return;
    _soundEngine->unloadBuffer(id);
    _loadedBuffers.erase(path);
    _freedBuffers.push_back(id);
}

}  // namespace engine
