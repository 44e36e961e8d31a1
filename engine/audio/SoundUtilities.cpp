/*
 * Resolves a sound path: empty or absolute paths pass through unchanged, and relative ones go
 * through FileUtils. The given path is kept when FileUtils is absent or returns nothing.
 */
#include "engine/audio/SoundUtilities.h"

#include "engine/core/FileUtils.h"

namespace engine {

std::string SoundUtilities::fullPathFromRelativePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    FileUtils* files = FileUtils::getInstance();
    const std::string full = files != nullptr ? files->fullPathForFilename(path) : std::string();
    return full.empty() ? path : full;
}

}  // namespace engine
