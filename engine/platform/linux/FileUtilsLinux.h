#pragma once
// The file service on Linux, and the application's directories.
//
// Relative candidates live under the resource root: the directory named by $DDZ_RESOURCES,
// else "resources/" beside the executable. A relative name is normalised lexically ("." and
// empty components dropped, ".." taking back one component) and a name that would climb
// above the resource root finds nothing. Absolute candidates are tested as they are. Only
// regular files count as existing here, never directories, devices or named pipes.
//
// The per-user directories follow the XDG base-directory rules: data (the writable
// directory) under $XDG_DATA_HOME, settings under $XDG_CONFIG_HOME, caches under
// $XDG_CACHE_HOME, each in a sub-directory named for the application and created with mode
// 0700 on first use; one found open to others is made 0700 again (never its parents, nor a
// link's target). Unset or relative variables fall back to the usual places under $HOME; a
// relative one is named in one log line when the file service is made.
//
// A path inside the resource root or one of the per-user directories (by its text) must stay
// inside it once links are followed: a link inside the root that leads out of it is neither
// found, read nor written through. Links that stay inside keep working.
//
// Threads: as engine::FileUtils.

#include <string>

#include "engine/core/FileUtils.h"

namespace engine {

class FileUtilsLinux : public FileUtils {
  public:
    // The name of the per-user directories.
    static constexpr const char* kApplicationName = "ddz";

    ~FileUtilsLinux() override;

    // The override when set, else $XDG_DATA_HOME/<app>/ (created on first use).
    std::string getWritablePath() const override;
    // $XDG_CONFIG_HOME/<app>/ and $XDG_CACHE_HOME/<app>/, created (0700) when missing.
    std::string getSettingsDirectory() const override;
    std::string getCachesDirectory() const override;

    ValueMap getValueMapFromFile(const std::string& filename) override;
    ValueMap getValueMapFromData(const char* filedata, int filesize) override;
    ValueVector getValueVectorFromFile(const std::string& filename) override;
    bool writeToFile(const ValueMap& dict, const std::string& fullPath) override;
    bool removeDirectory(const std::string& dirPath) override;

    // The resource root this instance resolves relative names against, ending in "/".
    const std::string& getResourceRoot() const { return _resourceRoot; }

    // The relative name with "." and empty components removed and each ".." taking back one
    // component; false when the name climbs above its start.
    static bool normalizeRelativePath(const std::string& path, std::string* normalized);

  protected:
    bool isFileExistInternal(const std::string& filePath) const override;
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& filename) const override;
    bool isInsideItsDirectory(const std::string& fullPath) const override;

  private:
    friend class FileUtils;
    FileUtilsLinux();

    // The full path under the resource root of a relative name, or empty when the name
    // escapes the root.
    std::string resourcePath(const std::string& relativePath) const;
    // Whether the path names a regular file that stays inside its directory.
    bool isConfinedFile(const std::string& fullPath) const;

    std::string _resourceRoot;
};

}  // namespace engine
