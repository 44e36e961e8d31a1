/*
 * Checks the engine's file service against a scratch directory whose res/ folder is the resource
 * root. Each fixture test destroys and recreates the singleton, so search paths, resolution order,
 * lookup dictionary and the path cache start fresh. Names are tried under each search path and,
 * inside each one, under each resolution directory, and found paths are cached under the name
 * asked for. Names and links that lead outside the resource root or the user directories are
 * refused. Tests that change the environment or the current directory then recreate the instance
 * or restore what they changed, and a derived fixture builds a zip archive for the entry reads.
 */
#include "engine/core/FileUtils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/linux/FileUtilsLinux.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/WithinSeconds.h"

namespace {

using engine::Data;
using engine::FileUtils;
using engine::FileUtilsLinux;
using engine::Value;
using engine::ValueMap;
using Paths = std::vector<std::string>;

// A fresh file service whose resource root is res/ of a scratch directory, with the search
// paths the application uses (the root, then ui/).
class FileUtilsTest : public ::testing::Test {
  protected:
    // The scratch area is made the engine's directory source before the instance is recreated, so
    // the new instance takes its roots from it. Destroying first drops any instance an earlier
    // test left behind.
    void SetUp() override {
        scratch.useForEngineDirectories();
        FileUtils::destroyInstance();
        files = FileUtils::getInstance();
        ASSERT_NE(files, nullptr);
        // The root search path is already present, so this gives {"", "ui/"}, which the first test
        // asserts.
        files->addSearchPath("ui");
    }
    // Destroying here keeps cached lookups and settings from one test out of the next.
    void TearDown() override { FileUtils::destroyInstance(); }

    // Returns the full path written. The default single byte keeps the file non-empty, because
    // empty files read as null.
    std::string resource(const std::string& name, const std::string& bytes = "x") {
        return scratch.write("res/" + name, bytes);
    }

    test_support::ScratchDirectory scratch;
    // Non-owning pointer to the singleton. It dangles after destroyInstance, so every test that
    // recreates the instance reassigns it.
    FileUtils* files = nullptr;
};

// card.png exists only under res/ui/, so it is found through the second search path.
TEST_F(FileUtilsTest, SearchPathsAreTriedInOrderAndTheAnswerIsCachedUnderTheRequestedName) {
    const std::string inUi = resource("ui/card.png");
    EXPECT_EQ(files->getSearchPaths(), (Paths{"", "ui/"}));
    EXPECT_EQ(files->fullPathForFilename("card.png"), inUi);

    // The cache answers even after the file is gone; only a purge forgets it.
    ASSERT_EQ(remove(inUi.c_str()), 0);
    // The removed file is still reported, because the answer comes from the cache and not from the
    // disk.
    EXPECT_EQ(files->fullPathForFilename("card.png"), inUi);
    files->purgeCachedEntries();
    // After the purge the lookup goes back to the disk and finds nothing.
    EXPECT_EQ(files->fullPathForFilename("card.png"), "");
}

// "ui/card.png" tried under the root search path gives res/ui/card.png. That match stops the
// search before "ui/" + "ui/card.png" = res/ui/ui/card.png is reached.
TEST_F(FileUtilsTest, TheRootSearchPathWinsOverLaterOnesAndFailuresAreNotCached) {
    const std::string atRoot = resource("ui/card.png");
    resource("ui/ui/card.png");
    EXPECT_EQ(files->fullPathForFilename("ui/card.png"), atRoot);

    // This miss must not be cached: the file created next has to be found on the following call.
    EXPECT_EQ(files->fullPathForFilename("later.png"), "");
    const std::string later = resource("later.png");
    EXPECT_EQ(files->fullPathForFilename("later.png"), later);
}

// With order {"hd/", ""}, the root search path tries res/hd/card.png and res/card.png, and both
// are missing. Under ui/ it tries res/ui/hd/card.png first, so the hd copy wins over
// res/ui/card.png.
TEST_F(FileUtilsTest, ResolutionDirectoriesAreTriedWithinEachSearchPath) {
    const std::string hd = resource("ui/hd/card.png");
    resource("ui/card.png");
    files->setSearchResolutionsOrder({"hd"});
    EXPECT_EQ(files->getSearchResolutionsOrder(), (Paths{"hd/", ""}));
    EXPECT_EQ(files->fullPathForFilename("card.png"), hd);
}

// a.png exists too, so getting b's path proves the dictionary was applied before the disk lookup.
TEST_F(FileUtilsTest, LookupDictionaryMapsTheNameButCachesUnderTheRequestedOne) {
    const std::string b = resource("b.png");
    resource("a.png");
    files->setFilenameLookupDictionary(ValueMap{{"a.png", Value("b.png")}});
    EXPECT_EQ(files->fullPathForFilename("a.png"), b);
    // The empty map also clears the cache; otherwise the cached b.png answer for a.png would still
    // come back.
    files->setFilenameLookupDictionary(ValueMap{});
    // Setting the dictionary emptied the cache, so a.png now resolves to itself.
    EXPECT_EQ(files->fullPathForFilename("a.png"), scratch.path("res/a.png"));
}

// Only the version in the metadata differs between the two files, so the difference in outcome
// comes from the version check alone.
TEST_F(FileUtilsTest, LookupDictionaryFileIsInstalledOnlyWithVersionOne) {
    const std::string b = resource("b.png");
    resource("a.png");
    auto dictionaryFile = [](int version) {
        return "<plist><dict><key>metadata</key><dict><key>version</key><integer>" +
               std::to_string(version) +
               "</integer></dict><key>filenames</key><dict><key>a.png</key><string>b.png</string></"
               "dict>"
               "</dict></plist>";
    };
    // A version-2 file is not applied, and a.png keeps resolving to itself.
    resource("lookup2.plist", dictionaryFile(2));
    files->loadFilenameLookupDictionaryFromFile("lookup2.plist");
    EXPECT_EQ(files->fullPathForFilename("a.png"), scratch.path("res/a.png"));

    resource("lookup1.plist", dictionaryFile(1));
    files->loadFilenameLookupDictionaryFromFile("lookup1.plist");
    EXPECT_EQ(files->fullPathForFilename("a.png"), b);
}

// An absolute name is returned as given even though nothing exists there, while isFileExist does
// check the disk.
TEST_F(FileUtilsTest, AbsoluteNamesComeBackUnchangedWithoutATest) {
    const std::string missing = scratch.path("nowhere/file.png");
    EXPECT_EQ(files->fullPathForFilename(missing), missing);
    EXPECT_FALSE(files->isFileExist(missing));
    EXPECT_EQ(files->fullPathForFilename(""), "");
}

// Normalisation appends a missing trailing slash and puts the root entry "" last when it is
// absent. An empty list becomes {""}, and a list that already holds "" keeps its order without a
// second "".
TEST_F(FileUtilsTest, SearchListsAreNormalised) {
    struct Case {
        Paths given;
        Paths expected;
    };
    const Case cases[] = {
        {{"x"}, {"x/", ""}},
        {{}, {""}},
        {{"", "y/"}, {"", "y/"}},
        {{"/abs"}, {"/abs/", ""}},
    };
    for (const auto& c : cases) {
        files->setSearchPaths(c.given);
        EXPECT_EQ(files->getSearchPaths(), c.expected);
    }

    // From here on the test checks that a path pushed to the front does not invalidate earlier
    // answers.
    files->setSearchPaths({"", "ui"});
    const std::string cached = resource("ui/card.png");
    ASSERT_EQ(files->fullPathForFilename("card.png"), cached);
    resource("z/card.png");
    // The true argument puts "z/" in front. res/z/card.png would now win a fresh lookup, so
    // getting the ui/ path back shows the cache survived the change.
    files->addSearchPath("z", true);
    EXPECT_EQ(files->getSearchPaths(), (Paths{"z/", "", "ui/"}));
    EXPECT_EQ(files->fullPathForFilename("card.png"), cached)
        << "adding a search path keeps the cache";
}

// Names are normalised before lookup. A name whose ".." steps climb above the root is refused even
// when it would land on a real file inside it, as "ui/../../res/ui/card.png" would. Directories
// never count as files.
TEST_F(FileUtilsTest, NamesAreNormalisedAndCannotClimbAboveTheResourceRoot) {
    resource("ui/card.png");
    scratch.write("secret.txt", "outside");
    const std::string card = scratch.path("res/ui/card.png");
    struct Case {
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {"ui/card.png", card},
        {"./ui//card.png", card},
        {"ui/../ui/card.png", card},
        {"other/../ui/./card.png", card},
        {"../secret.txt", ""},
        {"ui/../../secret.txt", ""},
        {"ui/../../res/ui/card.png", ""},
        {"..", ""},
        {"ui", ""},
        {"ui/", ""},
    };
    for (const auto& c : cases) {
        // Purging before each case makes every result come from a fresh lookup, not from an
        // earlier case's cache entry.
        files->purgeCachedEntries();
        EXPECT_EQ(files->fullPathForFilename(c.name), c.expected) << c.name;
        EXPECT_EQ(files->isFileExist(c.name), !c.expected.empty()) << c.name;
    }
}

// The return value says whether the path stays at or below its start. For example, "a/../.."
// climbs one level above it and is rejected, while "a/.." ends at the start and yields "". Names
// that merely contain dots, such as "..." or "..a", are ordinary components.
TEST(FileUtilsLinuxPaths, RelativePathNormalisationTable) {
    struct Case {
        const char* path;
        bool accepted;
        const char* normalized;
    };
    const Case cases[] = {
        {"a/b/c", true, "a/b/c"},
        {"a//b/./c/", true, "a/b/c"},
        {"a/../b", true, "b"},
        {"./a", true, "a"},
        {"a/..", true, ""},
        {"", true, ""},
        {"..", false, ""},
        {"a/../..", false, ""},
        {"../a", false, ""},
        {"a/b/../../../c", false, ""},
        {"a/.../b", true, "a/.../b"},
        {"..a/b..", true, "..a/b.."},
    };
    for (const auto& c : cases) {
        // The output is compared only for accepted paths, so the test sets no rule for what a
        // rejected call leaves in it.
        std::string normalized = "unchanged";
        EXPECT_EQ(FileUtilsLinux::normalizeRelativePath(c.path, &normalized), c.accepted) << c.path;
        if (c.accepted) {
            EXPECT_EQ(normalized, c.normalized) << c.path;
        }
    }
}

// The relative file's last component is replaced by the new name, and with no directory part the
// name comes back alone. The extension is lowercased and taken from the last dot in the whole
// string, so "dir.d/file" gives ".d/file".
TEST_F(FileUtilsTest, RelativeFileAndExtensionHelpers) {
    EXPECT_EQ(files->fullPathFromRelativeFile("tex.png", "ui/card.plist"), "ui/tex.png");
    EXPECT_EQ(files->fullPathFromRelativeFile("tex.png", "card.plist"), "tex.png");
    EXPECT_EQ(files->getFileExtension("Cards/A.PNG"), ".png");
    EXPECT_EQ(files->getFileExtension("noextension"), "");
    EXPECT_EQ(files->getFileExtension("dir.d/file"), ".d/file");
}

// The text read ends at the embedded NUL, while both byte reads keep all 7 bytes.
TEST_F(FileUtilsTest, TextReadsStopAtTheFirstNulWhileByteReadsKeepEverything) {
    resource("mixed.bin", std::string("abc\0def", 7));
    EXPECT_EQ(files->getStringFromFile("mixed.bin"), "abc");
    Data data = files->getDataFromFile("mixed.bin");
    ASSERT_EQ(data.getSize(), 7);
    EXPECT_EQ(memcmp(data.getBytes(), "abc\0def", 7), 0);

    ssize_t size = -1;
    unsigned char* block = files->getFileData("mixed.bin", "rb", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 7);
    // getFileData hands over a buffer that the caller releases with free.
    free(block);
}

// An empty file, a missing name, a directory and a character device all give a null Data, an empty
// string and a null buffer. Each also resets the size out-parameter from -1 to 0.
TEST_F(FileUtilsTest, UnreadableNamesGiveEmptyResults) {
    resource("empty.txt", "");
    resource("adir/inside.txt");
    const std::vector<std::string> names = {"", "missing.txt", "empty.txt",
                                            scratch.path("res/adir"), "/dev/null"};
    for (const auto& name : names) {
        EXPECT_TRUE(files->getDataFromFile(name).isNull()) << name;
        EXPECT_EQ(files->getStringFromFile(name), "") << name;
        ssize_t size = -1;
        EXPECT_EQ(files->getFileData(name, "rb", &size), nullptr) << name;
        EXPECT_EQ(size, 0) << name;
    }
}

// A resolvable name gives its size (5 here), an unresolvable relative name gives 0 and a missing
// absolute path gives -1.
TEST_F(FileUtilsTest, FileSizeOfResolvedUnresolvedAndMissingAbsoluteNames) {
    resource("five.txt", "12345");
    EXPECT_EQ(files->getFileSize("five.txt"), 5);
    EXPECT_EQ(files->getFileSize("missing.txt"), 0);
    EXPECT_EQ(files->getFileSize(scratch.path("missing.txt")), -1);
}

TEST_F(FileUtilsTest, ExistenceOfFilesAndDirectories) {
    resource("ui/card.png");
    EXPECT_TRUE(files->isFileExist("card.png"));
    EXPECT_TRUE(files->isFileExist(scratch.path("res/ui/card.png")));
    EXPECT_FALSE(files->isFileExist(scratch.path("res/ui")));
    EXPECT_TRUE(files->isDirectoryExist(scratch.path("res/ui")));
    EXPECT_FALSE(files->isDirectoryExist(scratch.path("res/ui/card.png")));
}

// Existing components are accepted rather than treated as errors, so repeating the call or adding
// a trailing slash still succeeds. A regular file in the way makes it fail.
TEST_F(FileUtilsTest, CreateDirectoryMakesOnlyTheMissingComponents) {
    const std::string nested = scratch.path("made/a/b");
    EXPECT_TRUE(files->createDirectory(nested));
    EXPECT_TRUE(files->isDirectoryExist(nested));
    EXPECT_TRUE(files->createDirectory(nested + "/"));
    EXPECT_TRUE(files->createDirectory(scratch.path("made/a/c")));
    EXPECT_TRUE(files->isDirectoryExist(scratch.path("made/a/c")));

    scratch.write("blocker", "file");
    EXPECT_FALSE(files->createDirectory(scratch.path("blocker/sub")));
}

// The current directory is moved into the scratch area and restored at the end, so a relative
// directory name lands there and not under res/.
TEST_F(FileUtilsTest, RelativeDirectoryNamesAreTakenFromTheCurrentDirectory) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path());
    EXPECT_FALSE(files->isDirectoryExist("single"));
    EXPECT_TRUE(files->createDirectory("single"));
    EXPECT_TRUE(scratch.exists("single"));
    EXPECT_FALSE(scratch.exists("res/single")) << "not inside the resource root";
    EXPECT_TRUE(files->isDirectoryExist("single"));
    std::filesystem::current_path(previous);
}

// Without a trailing slash the call fails and the tree is left intact. An empty name also fails. A
// second removal fails because nothing is left.
TEST_F(FileUtilsTest, RemoveDirectoryNeedsTheTrailingSlashAndRemovesTheTree) {
    scratch.write("tree/a/b/file.txt", "x");
    scratch.write("tree/top.txt", "y");
    EXPECT_FALSE(files->removeDirectory(scratch.path("tree")));
    EXPECT_TRUE(scratch.exists("tree/top.txt"));
    EXPECT_FALSE(files->removeDirectory(""));

    EXPECT_TRUE(files->removeDirectory(scratch.path("tree/")));
    EXPECT_FALSE(scratch.exists("tree"));
    EXPECT_FALSE(files->removeDirectory(scratch.path("tree/")));
}

// The directory and the names are joined with no separator added, so "d/" + "a" renames d/a to
// d/b, while "d" + "a" renames the file da to db.
TEST_F(FileUtilsTest, RenameAppendsNamesToTheDirectoryAsPlainText) {
    scratch.write("d/a", "1");
    scratch.write("da", "2");
    EXPECT_TRUE(files->renameFile(scratch.path("d/"), "a", "b"));
    EXPECT_EQ(scratch.read("d/b"), "1");
    EXPECT_TRUE(files->renameFile(scratch.path("d"), "a", "b"));
    EXPECT_EQ(scratch.read("db"), "2");
    // The two-argument form takes full paths and fails when the source is missing.
    EXPECT_FALSE(files->renameFile(scratch.path("missing"), scratch.path("other")));

    EXPECT_TRUE(files->removeFile(scratch.path("db")));
    EXPECT_FALSE(files->removeFile(scratch.path("db")));
}

TEST_F(FileUtilsTest, WritesReportTheRealOutcome) {
    // An empty Data still creates an empty file and counts as success.
    EXPECT_TRUE(files->writeDataToFile(Data(), scratch.path("empty.bin")));
    EXPECT_TRUE(scratch.exists("empty.bin"));
    EXPECT_EQ(scratch.read("empty.bin"), "");

    EXPECT_TRUE(files->writeStringToFile("hello", scratch.path("hello.txt")));
    EXPECT_EQ(scratch.read("hello.txt"), "hello");

    EXPECT_FALSE(files->writeStringToFile("x", scratch.path("no/such/dir/file")));
    // A full device accepts the open but not the bytes: the write must not claim success.
    EXPECT_FALSE(files->writeStringToFile(std::string(1 << 16, 'x'), "/dev/full"));
    // The 3-byte Data fails on the full device too, so data writes report the write's result, not
    // the open's.
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>("abc"), 3);
    EXPECT_FALSE(files->writeDataToFile(data, "/dev/full"));
}

// writeFileAtomically is static and needs no instance. It replaces the old contents, gives the
// file the requested 0600 mode and fails when the parent directory is missing.
TEST_F(FileUtilsTest, AtomicWritesReplaceTheFileWithTheGivenMode) {
    const std::string target = scratch.write("settings", "old");
    ASSERT_TRUE(FileUtils::writeFileAtomically(target, "new", 3, 0600));
    EXPECT_EQ(scratch.read("settings"), "new");
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(FileUtils::writeFileAtomically(scratch.path("no/dir/file"), "x", 1, 0600));
}

// The directory does not exist before the first call. The call creates it with mode 0700 and
// returns it with a trailing slash.
TEST_F(FileUtilsTest, WritableDirectoryIsPrivateAndCreatedOnFirstUse) {
    const std::string expected = scratch.path("data/") + FileUtilsLinux::kApplicationName + "/";
    EXPECT_FALSE(scratch.exists("data"));
    EXPECT_EQ(files->getWritablePath(), expected);
    struct stat st;
    ASSERT_EQ(stat(expected.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // An explicit writable path is returned as set, and setting "" brings back the default.
    files->setWritablePath("/elsewhere");
    EXPECT_EQ(files->getWritablePath(), "/elsewhere");
    files->setWritablePath("");
    EXPECT_EQ(files->getWritablePath(), expected);

    EXPECT_EQ(files->getCachesDirectory(),
              scratch.path("cache/") + FileUtilsLinux::kApplicationName + "/");
    EXPECT_EQ(files->getSettingsDirectory(),
              scratch.path("config/") + FileUtilsLinux::kApplicationName + "/");
}

// HOME points into the scratch area. A relative XDG_CONFIG_HOME is rejected with a message, and an
// empty XDG_CACHE_HOME falls back to HOME silently. Both then use HOME's .config and .cache.
TEST_F(FileUtilsTest, ARelativeBaseDirectoryIsIgnoredWithOneLineNamingIt) {
    const char* savedHome = getenv("HOME");
    const std::string home = savedHome ? savedHome : "";
    setenv("HOME", scratch.path("home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", "run/config", 1);
    setenv("XDG_CACHE_HOME", "", 1);
    // The instance is recreated inside the capture so that any message it prints while being
    // created is recorded.
    FileUtils::destroyInstance();
    std::vector<std::string> lines;
    {
        test_support::StandardOutputCapture output;
        files = FileUtils::getInstance();
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->getSettingsDirectory(),
                  scratch.path("home/.config/") + FileUtilsLinux::kApplicationName + "/");
        EXPECT_EQ(files->getCachesDirectory(),
                  scratch.path("home/.cache/") + FileUtilsLinux::kApplicationName + "/");
        // A second query must not print the message again; the single line asserted below checks
        // that.
        files->getSettingsDirectory();
        lines = output.lines();
    }
    // HOME is restored after the capture closes, whatever the expectations found.
    if (savedHome) {
        setenv("HOME", home.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
    // One line for the relative variable, made once; nothing for the empty or the absolute ones.
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("XDG_CONFIG_HOME=run/config is not an absolute path and is ignored"),
              std::string::npos)
        << lines[0];
    // The message must also name the fallback directory used instead.
    EXPECT_NE(lines[0].find("~/.config/ddz/"), std::string::npos) << lines[0];
}

// Opening a FIFO for reading blocks until a writer appears, so all checks run under a watchdog. A
// hang fails the test instead of stalling the run. Every path must refuse the pipe: resolution,
// existence, the three reads and the zip read.
TEST_F(FileUtilsTest, ANamedPipeIsNoFileAndNeverHoldsTheReader) {
    const std::string pipe = scratch.path("res/ui/pipe.png");
    std::filesystem::create_directories(scratch.path("res/ui"));
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    test_support::StandardOutputCapture log;
    test_support::expectWithinSeconds(test_support::kWatchdogSeconds, [&] {
        bool ok = files->fullPathForFilename("pipe.png").empty() &&
                  files->fullPathForFilename("ui/pipe.png").empty();
        // Both the bare name, which resolves through ui/, and the full path are tried. The
        // reported size must still be reset to 0.
        for (const std::string& name : {std::string("pipe.png"), pipe}) {
            ssize_t size = -1;
            unsigned char* block = files->getFileData(name, "rb", &size);
            ok = ok && !files->isFileExist(name) && files->getDataFromFile(name).isNull() &&
                 files->getStringFromFile(name).empty() && !block && size == 0;
            free(block);
        }
        ssize_t size = -1;
        unsigned char* entry = files->getFileDataFromZip(pipe, "entry", &size);
        ok = ok && !entry;
        free(entry);
        return ok;
    });
    // A read by its full path names what it refused.
    EXPECT_NE(log.text().find("FileUtils: " + pipe + " is not a regular file; not read"),
              std::string::npos)
        << log.text();
}

// Links count by where their target lands, not by how they are spelled. "up" points at the scratch
// directory, so up/secret.txt is refused, but up/res/ui/card.png lands back inside the root and is
// accepted. A dangling link is refused.
TEST_F(FileUtilsTest, LinksStayingInsideTheResourceRootWorkAndLinksLeadingOutAreRefused) {
    resource("ui/card.png", "card");
    scratch.write("secret.txt", "outside");
    const auto link = [&](const std::string& target, const std::string& name) {
        std::filesystem::create_symlink(target, scratch.path("res/" + name));
    };
    link("ui/card.png", "inner.png");
    link("ui", "alias");
    link(scratch.path("res/ui/card.png"), "absolute.png");
    link("../secret.txt", "leak.txt");
    link(scratch.path("secret.txt"), "absoluteLeak.txt");
    link("..", "up");
    link("missing.txt", "dangling.txt");
    struct Case {
        const char* name;
        bool found;
    };
    const Case cases[] = {
        {"inner.png", true},          {"alias/card.png", true},    {"absolute.png", true},
        {"leak.txt", false},          {"absoluteLeak.txt", false}, {"up/secret.txt", false},
        {"up/res/ui/card.png", true}, {"dangling.txt", false},
    };
    for (const auto& c : cases) {
        const std::string textual = scratch.path("res/") + c.name;
        // A found name comes back as the path through the link, not the link's resolved target.
        EXPECT_EQ(files->fullPathForFilename(c.name), c.found ? textual : "") << c.name;
        EXPECT_EQ(files->isFileExist(textual), c.found) << c.name;
        EXPECT_EQ(files->getStringFromFile(textual), c.found ? "card" : "") << c.name;
        // Found entries all reach the 4-byte "card" file. Refused ones report size 0 as
        // unresolvable names.
        EXPECT_EQ(files->getFileSize(c.name), c.found ? 4 : 0) << c.name;
    }
}

// The root itself is reached through a directory link, and its files must still count as inside
// it. The instance is recreated after setting DDZ_RESOURCES so it reads the new root.
TEST_F(FileUtilsTest, AResourceRootReachedThroughALinkStillFindsItsFiles) {
    resource("ui/card.png", "card");
    std::filesystem::create_directory_symlink(scratch.path("res"), scratch.path("linked"));
    setenv("DDZ_RESOURCES", scratch.path("linked").c_str(), 1);
    FileUtils::destroyInstance();
    files = FileUtils::getInstance();
    EXPECT_EQ(files->getStringFromFile("ui/card.png"), "card");
}

// The same rule holds in the writable, caches and settings directories. Reads through links that
// lead out are refused. So are writes through them, including a dangling link whose target would
// be created and a new file under a linked directory. The check on the outside files proves
// nothing was written or created there.
TEST_F(FileUtilsTest, LinksInTheUserDirectoriesCannotLeadOut) {
    const std::string secret = scratch.write("outside/secret.txt", "outside");
    for (const std::string& directory :
         {files->getWritablePath(), files->getCachesDirectory(), files->getSettingsDirectory()}) {
        ASSERT_FALSE(directory.empty());
        std::filesystem::create_symlink(secret, directory + "out.txt");
        std::filesystem::create_directory_symlink(scratch.path("outside"), directory + "sub");
        std::filesystem::create_symlink(scratch.path("outside/created.txt"),
                                        directory + "dangling.txt");

        for (const char* name : {"out.txt", "sub/secret.txt"}) {
            EXPECT_TRUE(files->getDataFromFile(directory + name).isNull()) << directory << name;
            EXPECT_FALSE(files->isFileExist(directory + name)) << directory << name;
        }
        for (const char* name : {"out.txt", "sub/secret.txt", "sub/new.txt", "dangling.txt"}) {
            EXPECT_FALSE(files->writeStringToFile("x", directory + name)) << directory << name;
            EXPECT_FALSE(files->writeValueMapToFile({}, directory + name)) << directory << name;
        }
        EXPECT_EQ(scratch.read("outside/secret.txt"), "outside");
        EXPECT_FALSE(scratch.exists("outside/new.txt"));
        EXPECT_FALSE(scratch.exists("outside/created.txt"));

        // Files of the directory's own still read and write.
        EXPECT_TRUE(files->writeStringToFile("own", directory + "own.txt"));
        EXPECT_EQ(files->getStringFromFile(directory + "own.txt"), "own");
    }
}

// Each application directory already exists with 0755 and is tightened to 0700 on first access,
// while its parent keeps 0755.
TEST_F(FileUtilsTest, ExistingApplicationDirectoriesAreMadePrivateButNotTheirParents) {
    const std::string app = FileUtilsLinux::kApplicationName;
    for (const char* parent : {"data", "config", "cache"}) {
        const std::string directory = scratch.path(std::string(parent) + "/" + app);
        std::filesystem::create_directories(directory);
        ASSERT_EQ(chmod(directory.c_str(), 0755), 0);
        ASSERT_EQ(chmod(scratch.path(parent).c_str(), 0755), 0);
    }
    files->getWritablePath();
    files->getSettingsDirectory();
    files->getCachesDirectory();
    for (const char* parent : {"data", "config", "cache"}) {
        struct stat st;
        ASSERT_EQ(stat(scratch.path(std::string(parent) + "/" + app).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << parent;
        ASSERT_EQ(stat(scratch.path(parent).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0755u) << parent << " is not the program's";
    }

    // A directory reached through a link belongs to whoever made the link's target.
    const std::string target = scratch.path("shared");
    std::filesystem::create_directories(target);
    ASSERT_EQ(chmod(target.c_str(), 0755), 0);
    std::filesystem::remove_all(scratch.path("cache/" + app));
    std::filesystem::create_directory_symlink(target, scratch.path("cache/" + app));
    EXPECT_EQ(files->getCachesDirectory(), scratch.path("cache/" + app + "/"));
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

// Notification starts enabled.
TEST_F(FileUtilsTest, PopupNotifyIsStoredAndReported) {
    EXPECT_TRUE(files->isPopupNotify());
    files->setPopupNotify(false);
    EXPECT_FALSE(files->isPopupNotify());
    files->setPopupNotify(true);
}

// ---------------------------------------------------------------------------------------------
// Zip entries, from an archive made here.

class ZipEntryTest : public FileUtilsTest {
  protected:
    // Builds pack.zip with one deflated entry in a subdirectory and one stored entry (method 0),
    // so both decoding paths are read.
    void SetUp() override {
        FileUtilsTest::SetUp();
        archive = scratch.path("pack.zip");
        zipFile zip = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
        ASSERT_NE(zip, nullptr);
        addEntry(zip, "Dir/Entry.txt", kContent, Z_DEFLATED);
        addEntry(zip, "stored.txt", kContent, 0);
        ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
    }

    static void addEntry(zipFile zip, const char* name, const std::string& content, int method) {
        // A zero-filled info record writes no timestamps or attributes.
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, method,
                                      Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())),
                  ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }

    // Claims a larger unpacked size for every entry, in the local and the central headers.
    void inflateRecordedSizes(uint32_t extra) {
        // Each copy of the signature is patched, and the search resumes 4 bytes after each match.
        // The header's 4-byte uncompressed-size field is read and written back in host byte order.
        // The offsets 22 and 24 are where that field sits in the local and central headers. With
        // extra = 10, each recorded 303 becomes 313.
        std::string bytes = scratch.read("pack.zip");
        auto patch = [&](const char* signature, size_t sizeOffset) {
            for (size_t at = bytes.find(signature); at != std::string::npos;
                 at = bytes.find(signature, at + 4)) {
                uint32_t size;
                memcpy(&size, &bytes[at + sizeOffset], 4);
                size += extra;
                memcpy(&bytes[at + sizeOffset], &size, 4);
            }
        };
        patch("PK\x03\x04", 22);
        patch("PK\x01\x02", 24);
        scratch.write("pack.zip", bytes);
    }

    // Holds 303 bytes: a 300-byte run followed by "end", so a truncated read would lose the tail.
    const std::string kContent = std::string(300, 'z') + "end";
    std::string archive;
};

// Each entry must come back whole, and only when the name matches exactly, including its directory
// part.
TEST_F(ZipEntryTest, EntriesAreReadWholeByExactName) {
    for (const char* name : {"Dir/Entry.txt", "stored.txt"}) {
        ssize_t size = 0;
        unsigned char* bytes = files->getFileDataFromZip(archive, name, &size);
        ASSERT_NE(bytes, nullptr) << name;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(size)), kContent);
        free(bytes);
    }
}

// Names are matched case-sensitively. An empty or missing archive path fails, and each failure
// resets the size from 99 to 0.
TEST_F(ZipEntryTest, MissingArchivesAndNamesDifferingInCaseGiveNull) {
    struct Case {
        std::string archive;
        const char* entry;
    };
    const Case cases[] = {
        {archive, "dir/entry.txt"},
        {archive, "missing"},
        {"", "stored.txt"},
        {scratch.path("missing.zip"), "stored.txt"},
    };
    for (const auto& c : cases) {
        ssize_t size = 99;
        EXPECT_EQ(files->getFileDataFromZip(c.archive, c.entry, &size), nullptr) << c.entry;
        EXPECT_EQ(size, 0);
    }
}

// With the headers claiming 313 bytes and only 303 present, both the stored and the deflated read
// must fail rather than return short data.
TEST_F(ZipEntryTest, AnEntryShorterThanItsRecordedSizeFails) {
    inflateRecordedSizes(10);
    for (const char* name : {"Dir/Entry.txt", "stored.txt"}) {
        ssize_t size = 99;
        EXPECT_EQ(files->getFileDataFromZip(archive, name, &size), nullptr) << name;
        EXPECT_EQ(size, 0);
    }
}

}  // namespace
