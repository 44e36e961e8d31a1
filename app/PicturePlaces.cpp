#include "app/PicturePlaces.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/AppOptions.h"

namespace {

namespace fs = std::filesystem;

// Whether a new file can be made in the directory. The permission bits alone do not say it: a
// superuser passes them, yet /proc or a read-only mount still refuse the file.
bool takesNewFiles(const fs::path& directory, std::string& reason) {
    std::string probe = (directory.empty() ? fs::path(".") : directory) / ".ddz-check-XXXXXX";
    std::vector<char> name(probe.begin(), probe.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    close(fd);
    unlink(name.data());
    return true;
}

bool captureWritable(const std::string& path, std::string& reason) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            reason = "not a regular file";
            return false;
        }
        // Opened for writing without O_TRUNC: the file keeps its contents until the run ends.
        const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            reason = std::strerror(errno);
            return false;
        }
        close(fd);
        return true;
    }
    const fs::path parent = fs::path(path).parent_path();
    std::error_code failed;
    if (!parent.empty() && !fs::is_directory(parent, failed)) {
        reason = "no directory " + parent.string();
        return false;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    close(fd);
    unlink(path.c_str());
    return true;
}

bool directoryWritable(const std::string& directory, bool make, std::string& reason) {
    std::error_code failed;
    if (make) fs::create_directories(directory, failed);
    fs::path existing = directory;
    if (!make) {
        // The directory a run would make its missing parts in.
        while (!existing.empty() && !fs::exists(existing, failed) && existing.has_parent_path() &&
               existing.parent_path() != existing)
            existing = existing.parent_path();
        if (!fs::exists(existing, failed)) existing = ".";
    }
    if (!fs::is_directory(existing, failed)) {
        reason = failed ? failed.message() : "not a directory";
        return false;
    }
    return takesNewFiles(existing, reason);
}

}  // namespace

bool picturePlacesWritable(const AppOptions& options, bool makeDirectory, std::string& why) {
    std::string reason;
    if (!options.capture.empty() && !captureWritable(options.capture, reason)) {
        why = "cannot write " + options.capture + ": " + reason;
        return false;
    }
    if (!options.captureDir.empty() &&
        !directoryWritable(options.captureDir, makeDirectory, reason)) {
        why = "cannot write into " + options.captureDir + ": " + reason;
        return false;
    }
    return true;
}
