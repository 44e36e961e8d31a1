#pragma once
// The engine's file service: the only way the system finds its resource files.
//
// A resource is named relative to the application's resources ("ui/card.png"); the service
// turns the name into a full path by trying every search path (outer loop) with every
// resolution directory (inner loop), after mapping the name through the filename lookup
// dictionary, and caches each answer under the name as requested. Failures are not cached.
// It also reads whole files (as bytes or text), reads one entry of a zip archive, writes
// files, reads and writes property lists, and creates, removes and renames files and
// directories. Names and paths are UTF-8 byte strings; the empty string is the failure
// result of every path operation.
//
// Only regular files count as files: a directory, a device or a named pipe is neither found
// nor read (opening a pipe would wait for a writer forever); a read that meets one names it in
// the log.
//
// The platform subclass decides where relative candidates live and whether they exist
// (engine/platform/linux/FileUtilsLinux.h), which paths stay inside the directories it
// owns, and supplies the writable, settings and caches directories.
//
// Threads: main thread, except that the texture loader thread reads files by absolute paths
// the main thread resolved (getDataFromFile); absolute names touch neither the cache nor the
// search lists. There is no lock.

#include <sys/types.h>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Data.h"
#include "engine/core/Value.h"

namespace engine {

class FileUtils {
  public:
    // The one instance (the platform's class), created and initialised on the first call;
    // null when it could not be made.
    static FileUtils* getInstance();
    // Deletes the instance; the next getInstance builds a fresh one (empty cache, empty
    // lookup dictionary, the lists of init).
    static void destroyInstance();

    virtual ~FileUtils();

    // Forgets every cached full path.
    virtual void purgeCachedEntries();
    // Requested names to the full paths found for them (what purgeCachedEntries forgets).
    const std::unordered_map<std::string, std::string>& getFullPathCache() const {
        return _fullPathCache;
    }

    // The file's text up to its first NUL byte; empty when it cannot be read.
    virtual std::string getStringFromFile(const std::string& filename);
    // The file's bytes; empty when the name is empty or the file cannot be read.
    virtual Data getDataFromFile(const std::string& filename);
    // A malloc'ed block holding the file (opened with the C open mode given), *size set to
    // the bytes read; null and *size 0 when it cannot be opened or read. The caller frees.
    virtual unsigned char* getFileData(const std::string& filename, const char* mode,
                                       ssize_t* size);
    // A malloc'ed block holding the unpacked entry (name compared case-sensitively) of the
    // archive at zipFilePath (not resolved through the search paths), *size its unpacked
    // size; null and *size 0 on any failure, a short read included. The caller frees.
    virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath,
                                              const std::string& filename, ssize_t* size);

    // The full path of an existing resource, or empty. Absolute names come back unchanged
    // without a test; cached answers are served even when the file has since gone.
    virtual std::string fullPathForFilename(const std::string& filename) const;

    // Installs the "filenames" dictionary of a property list whose "metadata" dictionary
    // has "version" 1; any other file changes nothing.
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    // Replaces the lookup dictionary (requested name to replacement name); empties the cache.
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);

    // The directory of relativeFile (up to its last "/") joined with the mapped name; no test.
    virtual std::string fullPathFromRelativeFile(const std::string& filename,
                                                 const std::string& relativeFile);

    // Resolution directories: each entry gets a trailing "/"; the empty directory is added
    // last when the list lacks it. Setting empties the cache, adding does not.
    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    virtual const std::vector<std::string>& getSearchResolutionsOrder() const;

    // Search paths: relative entries get the default root in front and every non-empty
    // entry a trailing "/"; the default root is added last when the list lacks it.
    // Setting empties the cache, adding does not (and does not look for duplicates).
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    void addSearchPath(const std::string& path, bool front = false);
    virtual const std::vector<std::string>& getSearchPaths() const;

    // The writable directory: the override when set, else the platform's default (ending
    // in "/").
    virtual std::string getWritablePath() const = 0;
    // Stores the path unchanged (no "/" is added); empty restores the platform default.
    virtual void setWritablePath(const std::string& writablePath);
    // The per-user directory of the user's settings and the one of caches, each ending in
    // "/" and private to the user; empty when the platform has none or it cannot be made.
    virtual std::string getSettingsDirectory() const;
    virtual std::string getCachesDirectory() const;

    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;

    // Property lists (XML or binary form). A name that does not resolve, a file that does
    // not parse or another top-level kind gives the empty container.
    virtual ValueMap getValueMapFromFile(const std::string& filename);
    virtual ValueMap getValueMapFromData(const char* filedata, int filesize);
    virtual ValueVector getValueVectorFromFile(const std::string& filename);
    // Write an XML property list atomically; true only when the file is in place.
    virtual bool writeToFile(const ValueMap& dict, const std::string& fullPath);
    virtual bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath);
    virtual bool writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath);

    // Create or truncate the file and write every byte; true only when all bytes were
    // written and the file closed cleanly.
    virtual bool writeStringToFile(const std::string& dataStr, const std::string& fullPath);
    virtual bool writeDataToFile(const Data& data, const std::string& fullPath);

    // The path to hand to the C file functions: unchanged on this platform.
    virtual std::string getSuitableFOpen(const std::string& filenameUtf8) const;

    // An absolute path is tested directly; any other name exists when it resolves.
    virtual bool isFileExist(const std::string& filename) const;
    // From the last "." to the end, lower-cased; empty without a ".".
    virtual std::string getFileExtension(const std::string& filePath) const;
    virtual bool isAbsolutePath(const std::string& path) const;
    // An absolute path is tested directly; a relative name is tried as search path + name +
    // resolution directory, relative to the current directory, and a hit is cached.
    virtual bool isDirectoryExist(const std::string& dirPath) const;
    // Creates every missing component (mode 0777 before the umask); true when the
    // directory exists afterwards.
    virtual bool createDirectory(const std::string& dirPath);
    // Removes the whole tree under a path ending in "/"; false (and nothing removed) for
    // any other path.
    virtual bool removeDirectory(const std::string& dirPath);
    virtual bool removeFile(const std::string& filepath);
    // Renames path + oldname to path + newname; the names are appended as plain text.
    virtual bool renameFile(const std::string& path, const std::string& oldname,
                            const std::string& newname);
    virtual bool renameFile(const std::string& oldfullpath, const std::string& newfullpath);
    // Size in bytes; 0 when a relative name does not resolve; -1 when the file cannot be
    // examined.
    virtual int64_t getFileSize(const std::string& filepath);

    // Writes the bytes to a new file beside fullPath (created with the given mode) and
    // renames it over fullPath, so readers see the old or the new content, never a part.
    // True only when the new file is in place.
    static bool writeFileAtomically(const std::string& fullPath, const void* bytes, size_t size,
                                    mode_t mode);
    // Removes what interrupted writeFileAtomically calls for fullPath left beside it (each a
    // full copy of the content), except files of a writer still running; the count removed.
    static int removeStaleTemporaries(const std::string& fullPath);

  protected:
    FileUtils();

    // Search paths become (default root), resolution directories (empty).
    virtual bool init();
    // The lookup dictionary's replacement for the name, or the name itself.
    virtual std::string getNewFilename(const std::string& filename) const;
    // Whether one path names an existing file, as the platform sees it.
    virtual bool isFileExistInternal(const std::string& filePath) const = 0;
    virtual bool isDirectoryExistInternal(const std::string& dirPath) const;
    // The full path of the one candidate (search path + directory part of the name +
    // resolution directory, then the file part), or empty.
    virtual std::string getPathForFilename(const std::string& filename,
                                           const std::string& resolutionDirectory,
                                           const std::string& searchPath) const;
    // The full path when the file exists in the directory, or empty.
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                           const std::string& filename) const;
    // Whether a full path that lies in one of the platform's own directories (by its text)
    // really stays inside it once links are followed; paths elsewhere pass. Reads and writes
    // refuse a path that fails, with one log line.
    virtual bool isInsideItsDirectory(const std::string& fullPath) const;

    ValueMap _filenameLookupDict;
    std::vector<std::string> _searchResolutionsOrderArray;
    std::vector<std::string> _searchPathArray;
    // Put in front of relative search paths; nothing sets it, so it stays empty.
    std::string _defaultResRootPath;
    // Requested names (before the lookup dictionary) and directory names to what was found.
    mutable std::unordered_map<std::string, std::string> _fullPathCache;
    std::string _writablePath;

    static FileUtils* s_sharedFileUtils;

  private:
    // The shared whole-file reader: bytes, or text followed by a NUL that the size excludes.
    Data getContents(const std::string& filename, bool asText);
    static bool writeBytes(const void* bytes, size_t size, const std::string& fullPath);
};

}  // namespace engine
