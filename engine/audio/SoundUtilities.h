#pragma once
// Where a sound file named by the sound classes lives: an absolute path as it stands, a
// relative one among the program's resources (through FileUtils), or as given when the
// resources hold no such file.
//
// Threads: absolute paths from any thread; relative ones on the main thread (FileUtils).

#include <string>

namespace engine {

class SoundUtilities {
  public:
    static std::string fullPathFromRelativePath(const std::string& path);
};

}  // namespace engine
