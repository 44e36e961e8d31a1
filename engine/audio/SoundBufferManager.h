#pragma once
// The effects' file cache: file path → buffer id of the effects engine. A file is decoded
// into a buffer the first time it is asked for; freed ids are reused (last freed first)
// before new ones are taken. Paths are keys as given, so callers pass full paths.
//
// Threads: main thread (loads run synchronously on it).

#include <map>
#include <string>
#include <vector>

namespace engine {

class SoundEngine;

class SoundBufferManager {
  public:
    // `engine` must outlive the cache.
    explicit SoundBufferManager(SoundEngine* engine) : _soundEngine(engine) {}

    // The file's buffer id; with create, loads it when it is not loaded yet. -1 when it is
    // not loaded (and could not be).
    int bufferForFile(const std::string& path, bool create);
    // Unloads the file's buffer and frees its id; nothing for a file not loaded.
    void releaseBufferForFile(const std::string& path);

  private:
    std::map<std::string, int> _loadedBuffers;
    std::vector<int> _freedBuffers;
    SoundEngine* _soundEngine;  // not owned
    int _nextBufferId = 0;
};

}  // namespace engine
