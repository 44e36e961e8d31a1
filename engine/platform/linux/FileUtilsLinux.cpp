#include "engine/platform/linux/FileUtilsLinux.h"

#include <ftw.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/core/Log.h"
#include "engine/core/PropertyList.h"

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

// Every missing component of an absolute path, created private to the user.
bool makePrivateDirectories(const std::string& path) {
    constexpr mode_t kPrivateDirectoryMode = 0700;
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

// $<variable>/<app>/, or ~/<fallback>/<app>/ when the variable is unset or relative (the
// base-directory rules say to ignore relative values); created when missing.
std::string userDirectory(const char* variable, const char* homeFallback) {
    std::string base;
    const char* value = getenv(variable);
    if (value && *value == '/') {
        base = value;
    } else {
        std::string home = homeDirectory();
        if (home.empty()) return "";
        base = withTrailingSlash(home) + homeFallback;
    }
    std::string directory = withTrailingSlash(base) + FileUtilsLinux::kApplicationName;
    if (!makePrivateDirectories(directory)) return "";
    return directory + "/";
}

bool isExistingFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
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

FileUtilsLinux::FileUtilsLinux() : _resourceRoot(findResourceRoot()) {}

FileUtilsLinux::~FileUtilsLinux() = default;

std::string FileUtilsLinux::getDataDirectory() {
    return userDirectory("XDG_DATA_HOME", ".local/share");
}

std::string FileUtilsLinux::getConfigDirectory() {
    return userDirectory("XDG_CONFIG_HOME", ".config");
}

std::string FileUtilsLinux::getCachesDirectory() {
    return userDirectory("XDG_CACHE_HOME", ".cache");
}

std::string FileUtilsLinux::getWritablePath() const {
    if (!_writablePath.empty()) return _writablePath;
    return getDataDirectory();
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

bool FileUtilsLinux::isFileExistInternal(const std::string& filePath) const {
    if (filePath.empty()) return false;
    if (isAbsolutePath(filePath)) return isExistingFile(filePath);
    const std::string fullPath = resourcePath(filePath);
    return !fullPath.empty() && isExistingFile(fullPath);
}

std::string FileUtilsLinux::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename) const {
    if (filename.empty()) return "";
    if (!isAbsolutePath(directory)) {
        const std::string fullPath = resourcePath(directory + filename);
        return !fullPath.empty() && isExistingFile(fullPath) ? fullPath : "";
    }
    const std::string fullPath = directory + filename;
    return isExistingFile(fullPath) ? fullPath : "";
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
