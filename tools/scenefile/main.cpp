// scenefile: our own scene-file tool.
//   scenefile build <description.json> <out.scnb>   writes the scene file a JSON description
//                                                   gives (SceneJson.h describes it)
//   scenefile dump <file.scnb>                      prints a scene file as such a description
//   scenefile seeds <directory>                     writes the reader's fuzzing seeds

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "tools/scenefile/SceneFuzzSeeds.h"
#include "tools/scenefile/SceneJson.h"

namespace {

// Reads a whole regular file; on failure `reason` says why.
bool readFile(const std::string& path, std::string& bytes, std::string& reason) {
    // O_CLOEXEC keeps the descriptor out of any child process.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat info {};
    // When fstat itself fails, info stays zeroed, so the reason given is "not a regular file"; a
    // directory gets the EISDIR message.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        close(fd);
        return false;
    }
    // bytes is cleared only once the file is known to be readable, so an early failure leaves the
    // caller's buffer as it was.
    bytes.clear();
    char buffer[1 << 16];
    while (true) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // A read of 0 means end of file. EINTR retries the read, and any other error ends it with
        // the bytes read so far still in bytes.
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            reason = std::strerror(errno);
            close(fd);
            return false;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    return true;
}

// Writes the bytes as the whole file; on failure `reason` says why.
bool writeFile(const std::string& path, const std::string& bytes, std::string& reason) {
    // An existing file is truncated, and a new file gets mode 0644 less the umask.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop continues from done until all bytes
        // are out.
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            reason = std::strerror(errno);
            close(fd);
            return false;
        }
        done += static_cast<size_t>(put);
    }
    // close is checked because a write error can show up only here; on any failure the partly
    // written file is left in place.
    if (close(fd) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

int usage() {
    std::cerr << "usage: scenefile build <description.json> <out.scnb>\n"
                 "       scenefile dump <file.scnb>\n"
                 "       scenefile seeds <directory>\n";
    // Exit status 2 means wrong usage, while 1 means a command failed.
    return 2;
}

int run(int argc, char** argv) {
    // Each command needs its exact argument count; any other count or command name falls through
    // to usage.
    if (argc < 3) return usage();
    const std::string command = argv[1];
    std::string input;
    std::string error;
    std::string reason;

    if (command == "build" && argc == 4) {
        scenetool::Document document;
        if (!readFile(argv[2], input, reason)) {
            std::cerr << "scenefile: cannot read " << argv[2] << ": " << reason << "\n";
            return 1;
        }
        if (!scenetool::documentFromJson(input, document, error)) {
            std::cerr << "scenefile: " << argv[2] << ": " << error << "\n";
            return 1;
        }
        // encode reports no errors, so only the write can fail at this step.
        if (!writeFile(argv[3], scenetool::encode(document), reason)) {
            std::cerr << "scenefile: cannot write " << argv[3] << ": " << reason << "\n";
            return 1;
        }
        return 0;
    }
    if (command == "dump" && argc == 3) {
        std::string json;
        if (!readFile(argv[2], input, reason)) {
            std::cerr << "scenefile: cannot read " << argv[2] << ": " << reason << "\n";
            return 1;
        }
        if (!scenetool::dumpToJson(input, json, error)) {
            std::cerr << "scenefile: " << argv[2] << ": " << error << "\n";
            return 1;
        }
        std::cout << json << "\n";
        return 0;
    }
    if (command == "seeds" && argc == 3) {
        for (const scenetool::NamedFile& seed : scenetool::fuzzSeeds()) {
            // The directory must already exist. Writing stops at the first seed that fails, and
            // the seeds written before it stay on disk.
            const std::string path = std::string(argv[2]) + "/" + seed.name;
            if (!writeFile(path, seed.bytes, reason)) {
                std::cerr << "scenefile: cannot write " << path << ": " << reason << "\n";
                return 1;
            }
        }
        return 0;
    }
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    // Whatever goes wrong ends the tool with one line, never an abort.
    try {
        return run(argc, argv);
    } catch (const std::exception& failure) {
        std::cerr << "scenefile: " << failure.what() << "\n";
    } catch (...) {
        std::cerr << "scenefile: unexpected failure\n";
    }
    // Reached only after an exception was caught and reported, giving the same status as any other
    // failure.
    return 1;
}
