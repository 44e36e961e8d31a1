// The legacy settings file "UserDefault.xml": whatever it holds, carrying its keys over must
// neither crash nor touch anything but the two settings files.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/Data.h"
#include "engine/core/FileUtils.h"
#include "engine/core/UserDefault.h"

namespace {
// Path of the legacy settings file, set once in LLVMFuzzerInitialize; each input's bytes are
// written there before the settings are read.
std::string g_legacyPath;
std::string g_scratch;

// Registered with atexit so the whole scratch tree, settings files included, is deleted when the
// fuzzer exits.
void removeScratch() { std::filesystem::remove_all(g_scratch); }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The settings' messages go to standard output; the fuzzer reports on standard error.
    if (!freopen("/dev/null", "w", stdout)) return 0;
    std::error_code error;
    std::string pattern =
        (std::filesystem::temp_directory_path(error) / "ddz-fuzz-userdefault-XXXXXX").string();
    if (error) abort();
    // mkdtemp fills in the XXXXXX of the pattern in place and creates a fresh directory.
    const char* root = mkdtemp(pattern.data());
    if (!root) abort();
    const std::string base = root;
    g_scratch = base;
    atexit(removeScratch);
    // These are set before getXMLFilePath is asked, so any path derived from them falls under the
    // scratch directory.
    setenv("XDG_CACHE_HOME", (base + "/cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    setenv("DDZ_RESOURCES", (base + "/res").c_str(), 1);
    g_legacyPath = engine::UserDefault::getXMLFilePath();
    if (g_legacyPath.empty()) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = fopen(g_legacyPath.c_str(), "wb");
    // An unopenable file skips this input instead of stopping the run.
    if (!file) return 0;
    fwrite(data, 1, size, file);
    fclose(file);

    engine::UserDefault* defaults = engine::UserDefault::getInstance();
    defaults->getBoolForKey("soundon", true);
    defaults->getIntegerForKey("level", 1);
    defaults->getFloatForKey("volume", 0.5f);
    defaults->getDoubleForKey("ratio", 0.25);
    defaults->getStringForKey("name", "guest");
    defaults->getDataForKey("blob");
    defaults->setIntegerForKey("a", 1);
    defaults->deleteValueForKey("level");

    // Deleting the file and the instance makes the next input start with no settings left behind.
    remove(g_legacyPath.c_str());
    engine::UserDefault::destroyInstance();
    return 0;
}
