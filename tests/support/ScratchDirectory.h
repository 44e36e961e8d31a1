#pragma once
// A temporary directory for one test, with helpers to lay files in it, and the engine's
// per-user directories and resource root pointed inside it. Removed with everything in it
// when the test ends.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace test_support {

class ScratchDirectory {
  public:
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ddz-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        _root = pattern + "/";
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(_root, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // The directory, ending in "/".
    const std::string& path() const { return _root; }
    std::string path(const std::string& relative) const { return _root + relative; }

    // Writes the bytes to root + relative, creating the directories on the way.
    std::string write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::path full = _root + relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return full.string();
    }

    std::string read(const std::string& relative) const {
        std::ifstream in(_root + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool exists(const std::string& relative) const {
        return std::filesystem::exists(_root + relative);
    }

    // Points the resource root at res/ and the XDG directories at data/, config/ and cache/.
    void useForEngineDirectories() const {
        std::filesystem::create_directories(_root + "res");
        setenv("DDZ_RESOURCES", (_root + "res").c_str(), 1);
        setenv("XDG_DATA_HOME", (_root + "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (_root + "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (_root + "cache").c_str(), 1);
    }

  private:
    std::string _root;
};

}  // namespace test_support
