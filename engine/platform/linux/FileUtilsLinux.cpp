#include "engine/platform/linux/FileUtilsLinux.h"

#include <fcntl.h>
#include <ftw.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/PropertyList.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

std::string currentDirectory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof(buffer)) ? std::string(buffer) : std::string();
}

// $DDZ_RESOURCES, else resources/ beside the executable; absolute, ending in "/".
std::string findResourceRoot() {
    const char* fromEnvironment = getenv("DDZ_RESOURCES");
    if (fromEnvironment && *fromEnvironment) {
        std::string root = fromEnvironment;
        if (root[0] != '/') root = withTrailingSlash(currentDirectory()) + root;
        return withTrailingSlash(root);
    }
    char executable[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    if (length <= 0) return withTrailingSlash(currentDirectory()) + "resources/";
    std::string path(executable, static_cast<size_t>(length));
    return path.substr(0, path.find_last_of('/') + 1) + "resources/";
}

std::string homeDirectory() {
    const char* home = getenv("HOME");
    if (home && *home == '/') return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found &&
        found->pw_dir) {
        return found->pw_dir;
    }
    return "";
}

constexpr mode_t kPrivateDirectoryMode = 0700;
// Permission bits that let anyone but the owner in.
constexpr mode_t kOthersMask = 0077;

// Every missing component of an absolute path, created private to the user.
bool makePrivateDirectories(const std::string& path) {
    std::string prefix;
    size_t start = 1;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        prefix = path.substr(0, slash);
        if (!prefix.empty() && mkdir(prefix.c_str(), kPrivateDirectoryMode) != 0 && errno != EEXIST)
            return false;
        start = slash + 1;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An application directory that an older version, or the user, left open to others is made
// private again. Only the directory itself, and only when it is ours: never a parent, and
// never through a link (its target is not the program's to change).
void makeOwnDirectoryPrivate(const std::string& directory) {
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & kOthersMask) != 0 &&
        fchmod(fd, kPrivateDirectoryMode) == 0) {
        log("Files: %s was open to other users; made it private (0700)", directory.c_str());
    }
    close(fd);
}

// $<variable>/<app>/, or ~/<fallback>/<app>/ when the variable is unset or relative (the
// base-directory rules say to ignore relative values); nothing is created. Empty when there
// is no home directory either.
std::string userDirectoryPath(const char* variable, const char* homeFallback) {
    std::string base;
    const char* value = getenv(variable);
    if (value && *value == '/') {
        base = value;
    } else {
        std::string home = homeDirectory();
        if (home.empty()) return "";
        base = withTrailingSlash(home) + homeFallback;
    }
    return withTrailingSlash(base) + FileUtilsLinux::kApplicationName + "/";
}

// The per-user directory, created when missing and kept private; empty when it cannot be had.
std::string userDirectory(const char* variable, const char* homeFallback) {
    const std::string directory = userDirectoryPath(variable, homeFallback);
    if (directory.empty()) return "";
    const std::string withoutSlash = directory.substr(0, directory.size() - 1);
    if (!makePrivateDirectories(withoutSlash)) return "";
    makeOwnDirectoryPrivate(withoutSlash);
    return directory;
}

constexpr const char* kDataVariable = "XDG_DATA_HOME";
constexpr const char* kDataFallback = ".local/share";
constexpr const char* kConfigVariable = "XDG_CONFIG_HOME";
constexpr const char* kConfigFallback = ".config";
constexpr const char* kCacheVariable = "XDG_CACHE_HOME";
constexpr const char* kCacheFallback = ".cache";

// A relative base directory is ignored, as the base-directory rules ask. Since the program
// then reads and writes under the home directory instead of where the user pointed it, one
// line says so when the file service is made (not at every use of the directory).
void logIgnoredRelativeVariables() {
    const struct {
        const char* variable;
        const char* fallback;
    } directories[] = {{kDataVariable, kDataFallback},
                       {kConfigVariable, kConfigFallback},
                       {kCacheVariable, kCacheFallback}};
    for (const auto& directory : directories) {
        const char* value = getenv(directory.variable);
        if (value == nullptr || *value == '\0' || *value == '/') continue;
        log("Files: %s=%s is not an absolute path and is ignored; using ~/%s/%s/",
            directory.variable, value, directory.fallback, FileUtilsLinux::kApplicationName);
    }
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string realPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return "";
    std::string result = real;
    free(real);
    return result;
}

// Where a full path really leads, every link followed. A path that does not exist yet (a
// file about to be written) leads to its real directory plus its name. Empty when neither
// resolves, and for a link that leads nowhere: writing through it would create its target.
std::string realDestination(const std::string& path) {
    std::string real = realPath(path);
    if (!real.empty()) return real;
    struct stat st;
    if (errno != ENOENT || lstat(path.c_str(), &st) == 0) return "";
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    const std::string name = path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return "";
    const std::string directory = realPath(path.substr(0, slash + 1));
    return directory.empty() ? "" : withTrailingSlash(directory) + name;
}

// The top-level element of the property list at a full path; NONE when there is none.
Value readPropertyList(FileUtils* files, const std::string& fullPath) {
    if (fullPath.empty()) return Value();
    Data data = files->getDataFromFile(fullPath);
    if (data.isNull()) return Value();
    return plist::parse(data.getBytes(), static_cast<size_t>(data.getSize()));
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    if (remove(path) != 0) {
        log("Fail to remove: %s ", path);
        return -1;
    }
    return 0;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    if (s_sharedFileUtils) return s_sharedFileUtils;
    FileUtilsLinux* instance = new (std::nothrow) FileUtilsLinux();
    if (!instance) return nullptr;
    if (!instance->init()) {
        delete instance;
        return nullptr;
    }
    s_sharedFileUtils = instance;
    return s_sharedFileUtils;
}

FileUtilsLinux::FileUtilsLinux() : _resourceRoot(findResourceRoot()) {
    logIgnoredRelativeVariables();
}

FileUtilsLinux::~FileUtilsLinux() = default;

std::string FileUtilsLinux::getWritablePath() const {
    if (!_writablePath.empty()) return _writablePath;
    return userDirectory(kDataVariable, kDataFallback);
}

std::string FileUtilsLinux::getSettingsDirectory() const {
    return userDirectory(kConfigVariable, kConfigFallback);
}

std::string FileUtilsLinux::getCachesDirectory() const {
    return userDirectory(kCacheVariable, kCacheFallback);
}

bool FileUtilsLinux::normalizeRelativePath(const std::string& path, std::string* normalized) {
    std::vector<std::string> components;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string component = path.substr(start, slash - start);
        if (component == "..") {
            if (components.empty()) return false;
            components.pop_back();
        } else if (!component.empty() && component != ".") {
            components.push_back(std::move(component));
        }
        start = slash + 1;
    }
    std::string joined;
    for (const auto& component : components) {
        if (!joined.empty()) joined += '/';
        joined += component;
    }
    *normalized = std::move(joined);
    return true;
}

std::string FileUtilsLinux::resourcePath(const std::string& relativePath) const {
    std::string normalized;
    if (!normalizeRelativePath(relativePath, &normalized) || normalized.empty()) return "";
    return _resourceRoot + normalized;
}

bool FileUtilsLinux::isConfinedFile(const std::string& fullPath) const {
    return !fullPath.empty() && isRegularFile(fullPath) && isInsideItsDirectory(fullPath);
}

bool FileUtilsLinux::isFileExistInternal(const std::string& filePath) const {
    if (filePath.empty()) return false;
    return isConfinedFile(isAbsolutePath(filePath) ? filePath : resourcePath(filePath));
}

std::string FileUtilsLinux::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename) const {
    if (filename.empty()) return "";
    const std::string fullPath =
        isAbsolutePath(directory) ? directory + filename : resourcePath(directory + filename);
    return isConfinedFile(fullPath) ? fullPath : "";
}

bool FileUtilsLinux::isInsideItsDirectory(const std::string& fullPath) const {
    // Computed without creating anything: a path is only compared with them.
    std::vector<std::string> directories = {
        _resourceRoot,
        userDirectoryPath(kDataVariable, kDataFallback),
        userDirectoryPath(kConfigVariable, kConfigFallback),
        userDirectoryPath(kCacheVariable, kCacheFallback),
    };
    if (!_writablePath.empty()) directories.push_back(withTrailingSlash(_writablePath));

    std::string destination;
    bool resolved = false;
    for (const auto& directory : directories) {
        if (directory.empty() || fullPath.compare(0, directory.size(), directory) != 0) continue;
        if (!resolved) {
            destination = realDestination(fullPath);
            resolved = true;
        }
        const std::string realDirectory = withTrailingSlash(realPath(directory));
        if (destination.empty() || realDirectory.empty() ||
            destination.compare(0, realDirectory.size(), realDirectory) != 0) {
            log("Files: %s leads outside %s; refused", fullPath.c_str(), directory.c_str());
            return false;
        }
    }
    return true;
}

ValueMap FileUtilsLinux::getValueMapFromFile(const std::string& filename) {
    Value root = readPropertyList(this, fullPathForFilename(filename));
    if (root.getType() != Value::Type::MAP) return ValueMap();
    return std::move(root.asValueMap());
}

ValueMap FileUtilsLinux::getValueMapFromData(const char* filedata, int filesize) {
    if (!filedata || filesize <= 0) return ValueMap();
    Value root = plist::parse(filedata, static_cast<size_t>(filesize));
    if (root.getType() != Value::Type::MAP) return ValueMap();
    return std::move(root.asValueMap());
}

ValueVector FileUtilsLinux::getValueVectorFromFile(const std::string& filename) {
    Value root = readPropertyList(this, fullPathForFilename(filename));
    if (root.getType() != Value::Type::VECTOR) return ValueVector();
    return std::move(root.asValueVector());
}

bool FileUtilsLinux::writeToFile(const ValueMap& dict, const std::string& fullPath) {
    return writeValueMapToFile(dict, fullPath);
}

bool FileUtilsLinux::removeDirectory(const std::string& dirPath) {
    if (dirPath.empty() || dirPath.back() != '/') return false;
    // Entries before the directory holding them, links not followed, at most 64 directories
    // open at once.
    constexpr int kMaxOpenDirectories = 64;
    return nftw(dirPath.c_str(), removeEntry, kMaxOpenDirectories, FTW_DEPTH | FTW_PHYS) == 0;
}

}  // namespace engine
