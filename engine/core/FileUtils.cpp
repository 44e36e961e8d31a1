/*
 * Resolves resource names to file paths and reads and writes files through one shared instance. A
 * relative name is first mapped through the filename lookup dictionary. It is then tried under
 * each search path and, within each, under each resolution directory, in order; the first file
 * that exists wins and is cached. Changing the search paths, the resolution order or the
 * dictionary clears that cache. Reads open only regular files and hand back malloc'd blocks the
 * caller owns. Property lists are written through writeFileAtomically, and removeStaleTemporaries
 * deletes the temporaries that interrupted writes leave behind.
 */
#include "engine/core/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/core/MallocBuffer.h"
#include "engine/core/PropertyList.h"
#include "engine/core/RegularFile.h"
#include "engine/log/Log.h"

namespace engine {

// The shared instance; destroyInstance deletes it and resets this to null.
FileUtils* FileUtils::s_sharedFileUtils = nullptr;

namespace {

// The popup-notify flag is process-wide: it outlives instances.
bool g_popupNotify = true;

// Closes a C stream when the reader leaves, whatever the path.
struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Freed unless released to the caller.
using Block = MallocBuffer<unsigned char>;

// A stream over the regular file at path, or null. Anything else found there (a named pipe,
// which would hold a plain open for ever, a directory, a device) is refused with one line
// naming it; a missing file is no news.
FilePtr openRegularStream(const std::string& path, const char* mode) {
    // Starts as Unreadable so that only a NotRegular report from openRegularFile produces the log
    // line.
    RegularFileStatus status = RegularFileStatus::Unreadable;
    const int fd = openRegularFile(path, &status);
    if (status == RegularFileStatus::NotRegular)
        log("FileUtils: %s is not a regular file; not read", path.c_str());
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, mode);
    // fdopen takes over the descriptor only on success; on failure it is still open and must be
    // closed here.
    if (!file) close(fd);
    return FilePtr(file);
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts as one.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The size of an open regular file, left positioned at the start; -1 when it cannot be told.
long streamSize(FILE* file) {
    // The size is the position at the end. Seeking back to 0 lets the caller's fread start at the
    // first byte. An empty file gives 0, which callers treat as nothing to read.
    if (fseek(file, 0, SEEK_END) != 0) return -1;
    long size = ftell(file);
    if (size < 0) return -1;
    if (fseek(file, 0, SEEK_SET) != 0) return -1;
    return size;
}

std::string withTrailingSlash(std::string path) {
    // "a" becomes "a/", "a/" is unchanged, and "" stays empty, so an empty resolution directory
    // adds nothing when joined.
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

}  // namespace

FileUtils::FileUtils() = default;

FileUtils::~FileUtils() = default;

void FileUtils::destroyInstance() {
    // Resetting to null makes a second call harmless, because deleting null does nothing.
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

bool FileUtils::init() {
    // A fresh instance searches only the default root with one empty resolution, so "a.png" is
    // looked for directly under that root.
    _searchPathArray.push_back(_defaultResRootPath);
    _searchResolutionsOrderArray.push_back("");
    return true;
}

// Later lookups walk the search paths again, which picks up files that have appeared or gone since
// they were cached.
void FileUtils::purgeCachedEntries() { _fullPathCache.clear(); }

// ---------------------------------------------------------------------------------------------
// Resolution

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return "";
    // Absolute names are returned unchecked; the cache is keyed by the name as given, before
    // dictionary mapping.
    if (isAbsolutePath(filename)) return filename;

    auto cached = _fullPathCache.find(filename);
    if (cached != _fullPathCache.end()) return cached->second;

    // Search paths form the outer loop and resolutions the inner one. With paths ["/r/hd/",
    // "/r/"], resolutions ["ipad/", ""] and name "img/a.png", the tries are /r/hd/img/ipad/a.png,
    // /r/hd/img/a.png, /r/img/ipad/a.png and /r/img/a.png. Misses are not cached, so a missing
    // name is searched in full on every call.
    const std::string newFilename = getNewFilename(filename);
    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            std::string fullPath = getPathForFilename(newFilename, resolution, searchPath);
            if (!fullPath.empty()) {
                _fullPathCache.emplace(filename, fullPath);
                return fullPath;
            }
        }
    }
    return "";
}

std::string FileUtils::getNewFilename(const std::string& filename) const {
    auto found = _filenameLookupDict.find(filename);
    if (found == _filenameLookupDict.end()) return filename;
    // A name with no entry passes through unchanged; a mapped name is replaced by its entry read
    // as a string.
    return found->second.asString();
}

std::string FileUtils::getPathForFilename(const std::string& filename,
                                          const std::string& resolutionDirectory,
                                          const std::string& searchPath) const {
    std::string file = filename;
    std::string directoryPart;
    size_t slash = filename.find_last_of('/');
    // Splitting at the last slash puts the resolution directory between the name's own directory
    // and its file name, as in fullPathForFilename's example.
    if (slash != std::string::npos) {
        directoryPart = filename.substr(0, slash + 1);
        file = filename.substr(slash + 1);
    }
    return getFullPathForDirectoryAndFilename(searchPath + directoryPart + resolutionDirectory,
                                              file);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                          const std::string& filename) const {
    std::string fullPath = withTrailingSlash(directory) + filename;
    // Gives an empty string, not the joined path, when isFileExistInternal reports the file
    // missing.
    return isFileExistInternal(fullPath) ? fullPath : "";
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& filename,
                                                const std::string& relativeFile) {
    size_t slash = relativeFile.find_last_of('/');
    // Joins the directory of relativeFile with the mapped name, without searching or checking
    // existence. "ui/menu.plist" and "btn.png" give "ui/btn.png"; a relativeFile with no slash
    // gives just the mapped name.
    std::string directory = slash == std::string::npos ? "" : relativeFile.substr(0, slash + 1);
    return directory + getNewFilename(filename);
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder) {
    // Cached paths were found under the old order, so they are dropped.
    _fullPathCache.clear();
    _searchResolutionsOrderArray.clear();
    bool hasEmpty = false;
    for (const auto& order : searchResolutionsOrder) {
        if (order.empty()) hasEmpty = true;
        _searchResolutionsOrderArray.push_back(withTrailingSlash(order));
    }
    // An empty entry is appended unless one was given, so the plain directory of each search path
    // is always tried last or where the caller placed it.
    if (!hasEmpty) _searchResolutionsOrderArray.push_back("");
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front) {
    // The entry is normalised with a trailing slash like those in setSearchResolutionsOrder;
    // duplicates are allowed.
    std::string resolution = withTrailingSlash(order);
    if (front) {
        _searchResolutionsOrderArray.insert(_searchResolutionsOrderArray.begin(), resolution);
    } else {
        _searchResolutionsOrderArray.push_back(resolution);
    }
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() const {
    return _searchResolutionsOrderArray;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    _fullPathCache.clear();
    _searchPathArray.clear();
    bool hasDefaultRoot = false;
    for (const auto& path : searchPaths) {
        // Relative entries are placed under the default root, so ["hd", "/abs"] becomes [root +
        // "hd/", "/abs/"].
        std::string normalized = isAbsolutePath(path) ? path : _defaultResRootPath + path;
        normalized = withTrailingSlash(normalized);
        if (normalized == _defaultResRootPath) hasDefaultRoot = true;
        _searchPathArray.push_back(normalized);
    }
    // The default root is appended last unless the list already names it, so it is always
    // searched.
    if (!hasDefaultRoot) _searchPathArray.push_back(_defaultResRootPath);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    // Normalised as in setSearchPaths; no duplicate check, so the same path can appear twice and
    // be tried twice.
    std::string normalized =
        withTrailingSlash(isAbsolutePath(path) ? path : _defaultResRootPath + path);
    if (front) {
        _searchPathArray.insert(_searchPathArray.begin(), normalized);
    } else {
        _searchPathArray.push_back(normalized);
    }
}

const std::vector<std::string>& FileUtils::getSearchPaths() const { return _searchPathArray; }

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict) {
    _fullPathCache.clear();
    // The cache is cleared because mappings change which file a name resolves to; the copy is
    // skipped when the argument is the stored map itself.
    if (&filenameLookupDict != &_filenameLookupDict) _filenameLookupDict = filenameLookupDict;
}

void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename) {
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) return;
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    if (dict.empty()) return;

    auto metadata = dict.find("metadata");
    // The file must be a map holding a "metadata" map whose "version" is 1. Any mismatch, a
    // missing file or an empty map leaves the current dictionary untouched.
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::MAP) return;
    const ValueMap& meta = metadata->second.asValueMap();
    auto version = meta.find("version");
    if (version == meta.end() || version->second.asInt() != 1) return;

    auto filenames = dict.find("filenames");
    if (filenames == dict.end() || filenames->second.getType() != Value::Type::MAP) return;
    setFilenameLookupDictionary(filenames->second.asValueMap());
}

void FileUtils::setWritablePath(const std::string& writablePath) { _writablePath = writablePath; }

std::string FileUtils::getSettingsDirectory() const { return ""; }

std::string FileUtils::getCachesDirectory() const { return ""; }

// As defined here every path passes, so the containment checks in the read and write methods
// reject nothing.
bool FileUtils::isInsideItsDirectory(const std::string&) const { return true; }

// The flag is a file-level global, so a value set through one instance is seen by every instance.
void FileUtils::setPopupNotify(bool notify) { g_popupNotify = notify; }

bool FileUtils::isPopupNotify() const { return g_popupNotify; }

std::string FileUtils::getSuitableFOpen(const std::string& filenameUtf8) const {
    return filenameUtf8;
}

bool FileUtils::isAbsolutePath(const std::string& path) const {
    // Only a leading '/' makes a path absolute; the empty path counts as relative.
    return !path.empty() && path[0] == '/';
}

std::string FileUtils::getFileExtension(const std::string& filePath) const {
    // The extension runs from the last dot, includes the dot and is lowercased: "a/B.PNG" gives
    // ".png" and "x.tar.gz" gives ".gz".
    size_t dot = filePath.find_last_of('.');
    if (dot == std::string::npos) return "";
    std::string extension = filePath.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// ---------------------------------------------------------------------------------------------
// Reading

Data FileUtils::getContents(const std::string& filename, bool asText) {
    // Any failure, including an empty or unreadable file, gives an empty Data. The buffer passes
    // to the Data only at the end; on every earlier return Block frees it.
    Data result;
    if (filename.empty()) return result;

    const std::string fullPath = getSuitableFOpen(fullPathForFilename(filename));
    if (fullPath.empty() || !isInsideItsDirectory(fullPath)) return result;
    FilePtr file = openRegularStream(fullPath, asText ? "rt" : "rb");
    if (!file) return result;

    long size = streamSize(file.get());
    if (size <= 0) return result;

    // Text reads get one spare byte for a terminating NUL after the bytes read; the NUL is not
    // counted in the size.
    const size_t capacity = static_cast<size_t>(size) + (asText ? 1 : 0);
    Block block(static_cast<unsigned char*>(malloc(capacity)));
    if (!block) return result;
    size_t readCount = fread(block.get(), 1, static_cast<size_t>(size), file.get());
    if (asText) block.get()[readCount] = '\0';
    // A zero-byte read returns the empty Data, and Block frees the buffer.
    if (readCount == 0) return result;

    // The size recorded is what fread actually delivered, which may be less than the size measured
    // beforehand.
    result.fastSet(block.release(), static_cast<ssize_t>(readCount));
    return result;
}

std::string FileUtils::getStringFromFile(const std::string& filename) {
    Data data = getContents(filename, true);
    if (data.isNull()) return "";
    const char* text = reinterpret_cast<const char*>(data.getBytes());
    // strnlen stops at the first NUL within the data, so "ab\0cd" yields "ab".
    return std::string(text, strnlen(text, static_cast<size_t>(data.getSize())));
}

Data FileUtils::getDataFromFile(const std::string& filename) {
    return getContents(filename, false);
}

unsigned char* FileUtils::getFileData(const std::string& filename, const char* mode,
                                      ssize_t* size) {
    // A null size pointer returns at once; otherwise *size is zeroed first so every failure
    // reports 0. On success the caller owns the buffer and releases it with free.
    if (!size) return nullptr;
    *size = 0;
    if (filename.empty() || !mode) return nullptr;

    const std::string fullPath = getSuitableFOpen(fullPathForFilename(filename));
    if (fullPath.empty() || !isInsideItsDirectory(fullPath)) return nullptr;
    FilePtr file = openRegularStream(fullPath, mode);
    if (!file) return nullptr;

    long fileSize = streamSize(file.get());
    if (fileSize <= 0) return nullptr;
    Block block(static_cast<unsigned char*>(malloc(static_cast<size_t>(fileSize))));
    if (!block) return nullptr;
    size_t readCount = fread(block.get(), 1, static_cast<size_t>(fileSize), file.get());
    if (readCount == 0) return nullptr;
    *size = static_cast<ssize_t>(readCount);
    return block.release();
}

unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath,
                                             const std::string& filename, ssize_t* size) {
    if (!size) return nullptr;
    *size = 0;
    const std::string archivePath = getSuitableFOpen(zipFilePath);
    // The archive reader opens the path itself, blocking on a named pipe: only regular files.
    if (archivePath.empty() || !isRegularFile(archivePath) || !isInsideItsDirectory(archivePath))
        return nullptr;

    // Every return after a successful open closes the archive through ArchiveCloser.
    unzFile archive = unzOpen(archivePath.c_str());
    if (!archive) return nullptr;
    struct ArchiveCloser {
        unzFile archive;
        ~ArchiveCloser() { unzClose(archive); }
    } closer{archive};

    // Case-sensitive comparison of entry names.
    constexpr int kCaseSensitive = 1;
    // A missing entry returns null.
    if (unzLocateFile(archive, filename.c_str(), kCaseSensitive) != UNZ_OK) return nullptr;

    constexpr size_t kEntryNameBufferSize = 260;
    char entryName[kEntryNameBufferSize];
    unz_file_info info;
    if (unzGetCurrentFileInfo(archive, &info, entryName, sizeof(entryName), nullptr, 0, nullptr,
                              0) != UNZ_OK) {
        return nullptr;
    }
    if (unzOpenCurrentFile(archive) != UNZ_OK) return nullptr;

    // An entry that unpacks to fewer bytes than its header promises is damaged: the caller
    // would otherwise read past what was filled in.
    unsigned char* result = nullptr;
    const uLong expected = info.uncompressed_size;
    // At least one byte is requested, so malloc(0), which may return null, is never mistaken for a
    // failed allocation.
    Block block(static_cast<unsigned char*>(malloc(expected > 0 ? expected : 1)));
    // unzReadCurrentFile returns its count as an int, so entries larger than INT32_MAX are refused
    // rather than miscounted.
    if (block && expected <= static_cast<uLong>(INT32_MAX)) {
        int readCount = unzReadCurrentFile(archive, block.get(), static_cast<unsigned>(expected));
        if (readCount >= 0 && static_cast<uLong>(readCount) == expected) {
            *size = static_cast<ssize_t>(expected);
            result = block.release();
        }
    }
    if (unzCloseCurrentFile(archive) != UNZ_OK && result) {
        // A CRC mismatch is only reported at close: the bytes are not what was packed.
        free(result);
        result = nullptr;
        *size = 0;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Writing

bool FileUtils::writeBytes(const void* bytes, size_t size, const std::string& fullPath) {
    // Creates or truncates the file. A failure partway leaves a partial file, since nothing is
    // written to a temporary first.
    FILE* file = fopen(fullPath.c_str(), "wb");
    if (!file) return false;
    // A zero size skips fwrite, so bytes may be null for an empty write.
    bool complete = size == 0 || fwrite(bytes, 1, size, file) == size;
    // A failed close can mean buffered bytes never reached the file.
    if (fclose(file) != 0) complete = false;
    return complete;
}

bool FileUtils::writeStringToFile(const std::string& dataStr, const std::string& fullPath) {
    const std::string path = getSuitableFOpen(fullPath);
    return isInsideItsDirectory(path) && writeBytes(dataStr.data(), dataStr.size(), path);
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) {
    const std::string path = getSuitableFOpen(fullPath);
    return isInsideItsDirectory(path) &&
           writeBytes(data.getBytes(), static_cast<size_t>(data.getSize()), path);
}

// The temporary is named <fullPath>.tmp.<process id>.<counter>, so "/w/s.plist" written first by
// process 4242 uses "/w/s.plist.tmp.4242.0". The atomic counter keeps concurrent writers in one
// process apart, and O_EXCL refuses a name that already exists.
bool FileUtils::writeFileAtomically(const std::string& fullPath, const void* bytes, size_t size,
                                    mode_t mode) {
    if (fullPath.empty()) return false;
    static std::atomic<unsigned> counter{0};
    const std::string temporary =
        fullPath + ".tmp." + std::to_string(getpid()) + "." + std::to_string(counter.fetch_add(1));

    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return false;
    bool ok = true;
    const char* cursor = static_cast<const char*>(bytes);
    size_t left = size;
    while (ok && left > 0) {
        ssize_t written = write(fd, cursor, left);
        // A write interrupted by a signal is retried.
        if (written < 0 && errno == EINTR) continue;
        // A return of 0 is also a failure; retrying it could loop forever.
        if (written <= 0) {
            ok = false;
            break;
        }
        cursor += written;
        left -= static_cast<size_t>(written);
    }
    // fsync comes before rename, so the name points to the new data only once that data is on
    // disk. On POSIX, rename replaces the target in one step within one file system.
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (ok && rename(temporary.c_str(), fullPath.c_str()) != 0) ok = false;
    // On any failure the temporary is removed and the target keeps its old contents.
    if (!ok) unlink(temporary.c_str());
    return ok;
}

int FileUtils::removeStaleTemporaries(const std::string& fullPath) {
    const size_t slash = fullPath.find_last_of('/');
    // An empty path, or one ending in '/', names no file and removes nothing. A path without a
    // slash is looked for in the current directory.
    if (fullPath.empty() || slash == fullPath.size() - 1) return 0;
    const std::string directory = slash == std::string::npos ? "." : fullPath.substr(0, slash + 1);
    const std::string prefix =
        fullPath.substr(slash == std::string::npos ? 0 : slash + 1) + ".tmp.";

    DIR* dir = opendir(directory.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        // The names writeFileAtomically makes: <name>.tmp.<process id>.<counter>.
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        const size_t dot = rest.find('.');
        auto isNumber = [](const std::string& text) {
            return !text.empty() && std::all_of(text.begin(), text.end(),
                                                [](char c) { return c >= '0' && c <= '9'; });
        };
        // Only names with two all-digit parts after the prefix match: "s.plist.tmp.4242.7"
        // qualifies, while "s.plist.tmp.x.7" and "s.plist.tmp.4242.7.8" are skipped.
        if (dot == std::string::npos || !isNumber(rest.substr(0, dot)) ||
            !isNumber(rest.substr(dot + 1))) {
            continue;
        }
        // Another copy of the program may be writing this very file now.
        const long writer = strtol(rest.substr(0, dot).c_str(), nullptr, 10);
        // The range check keeps the pid_t cast valid and keeps 0 and negative values away from
        // kill, where they address process groups. Signal 0 only tests for existence, and EPERM
        // means the process exists under another user. This process's own temporaries are deleted,
        // so the call must not overlap one of its own writes to the same path.
        const bool writerRuns = writer > 0 && writer <= INT32_MAX && writer != getpid() &&
                                (kill(static_cast<pid_t>(writer), 0) == 0 || errno == EPERM);
        if (writerRuns) continue;
        if (unlink((directory + name).c_str()) == 0) ++removed;
    }
    closedir(dir);
    return removed;
}

// These four return an empty result or false without touching any file.
ValueMap FileUtils::getValueMapFromFile(const std::string&) { return ValueMap(); }

ValueMap FileUtils::getValueMapFromData(const char*, int) { return ValueMap(); }

ValueVector FileUtils::getValueVectorFromFile(const std::string&) { return ValueVector(); }

bool FileUtils::writeToFile(const ValueMap&, const std::string&) { return false; }

bool FileUtils::writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) {
    const std::string path = getSuitableFOpen(fullPath);
    if (!isInsideItsDirectory(path)) return false;
    // The dictionary is serialised as property-list XML and written atomically. Mode 0666 applies
    // only when the file is created, reduced by the process umask.
    const std::string text = plist::toXml(Value(dict));
    return writeFileAtomically(path, text.data(), text.size(), 0666);
}

bool FileUtils::writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath) {
    const std::string path = getSuitableFOpen(fullPath);
    if (!isInsideItsDirectory(path)) return false;
    const std::string text = plist::toXml(Value(vecData));
    return writeFileAtomically(path, text.data(), text.size(), 0666);
}

// ---------------------------------------------------------------------------------------------
// Files and directories

bool FileUtils::isFileExist(const std::string& filename) const {
    // Absolute names are checked directly; relative ones go through the full search and its cache.
    if (isAbsolutePath(filename)) return isFileExistInternal(filename);
    return !fullPathForFilename(filename).empty();
}

bool FileUtils::isDirectoryExistInternal(const std::string& dirPath) const {
    struct stat st;
    // stat follows symbolic links, so a link to a directory counts as one.
    return stat(dirPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    if (isAbsolutePath(dirPath)) return isDirectoryExistInternal(dirPath);

    auto cached = _fullPathCache.find(dirPath);
    if (cached != _fullPathCache.end()) return isDirectoryExistInternal(cached->second);

    // Tries searchPath + dirPath + resolution in the same outer and inner order as
    // fullPathForFilename, and caches the first directory found in the same map.
    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            std::string candidate = searchPath + dirPath + resolution;
            if (isDirectoryExistInternal(candidate)) {
                _fullPathCache.emplace(dirPath, candidate);
                return true;
            }
        }
    }
    return false;
}

bool FileUtils::createDirectory(const std::string& dirPath) {
    if (isDirectoryExist(dirPath)) return true;

    // Components keep their separator, so each joined prefix names a directory.
    std::vector<std::string> components;
    size_t start = 0;
    size_t found;
    while ((found = dirPath.find_first_of("/\\", start)) != std::string::npos) {
        components.push_back(dirPath.substr(start, found - start + 1));
        start = found + 1;
    }
    if (start < dirPath.size()) components.push_back(dirPath.substr(start));

    constexpr mode_t kDirectoryMode = 0777;
    std::string prefix;
    for (const auto& component : components) {
        prefix += component;
        DIR* dir = opendir(prefix.c_str());
        if (dir) {
            closedir(dir);
            continue;
        }
        // EEXIST is tolerated in case the directory appeared between the opendir check and mkdir.
        if (mkdir(prefix.c_str(), kDirectoryMode) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool FileUtils::removeDirectory(const std::string&) { return false; }

// POSIX remove also deletes an empty directory.
bool FileUtils::removeFile(const std::string& filepath) { return remove(filepath.c_str()) == 0; }

bool FileUtils::renameFile(const std::string& path, const std::string& oldname,
                           const std::string& newname) {
    // The parts are joined without a separator, so path needs its own trailing slash: "/w/" with
    // "a" gives "/w/a".
    return renameFile(path + oldname, path + newname);
}

bool FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath) {
    return rename(oldfullpath.c_str(), newfullpath.c_str()) == 0;
}

int64_t FileUtils::getFileSize(const std::string& filepath) {
    std::string fullPath = filepath;
    if (!isAbsolutePath(filepath)) {
        fullPath = fullPathForFilename(filepath);
        // A relative name that cannot be resolved gives 0, the same as an empty file; a stat
        // failure gives -1.
        if (fullPath.empty()) return 0;
    }
    struct stat st;
    if (stat(fullPath.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

}  // namespace engine
