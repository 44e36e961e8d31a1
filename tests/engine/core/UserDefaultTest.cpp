/*
 * Exercises the engine's persistent settings store through its singleton: typed getters and
 * setters, when and how the settings file is written, recovery from a damaged or non-regular
 * settings file, removal of temporaries left by interrupted writes, and the one-way move of values
 * out of a legacy XML file in the caches directory. The fixture points the engine's directories at
 * one scratch directory for the whole suite, and each test starts with no instance, no settings
 * files and no legacy file. restart() drops the instance so the next one reads the files again,
 * and standard output is captured so tests can match the engine's messages line by line.
 */
#include "engine/core/UserDefault.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileUtils.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/StandardOutputCapture.h"

namespace {

using engine::Data;
using engine::UserDefault;

// What the engine logs during a test (from its set-up on, or since the last restart).
std::unique_ptr<test_support::StandardOutputCapture> g_log;

// Called between cases of one test, so each case's messages are checked on their own.
void restartLogCapture() {
    g_log.reset();  // the old capture puts standard output back first
    g_log = std::make_unique<test_support::StandardOutputCapture>();
}

std::vector<std::string> logLines() { return g_log->lines(); }

// Each captured line keeps its trailing newline, so a message matches only as a whole line, never
// as a prefix of a longer one.
bool logged(const std::string& line) {
    for (const auto& l : logLines()) {
        if (l == line + "\n") return true;
    }
    return false;
}

// The size is passed explicitly, so embedded zero bytes are kept; text() converts back the same
// way.
Data bytes(const std::string& text) {
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>(text.data()),
              static_cast<ssize_t>(text.size()));
    return data;
}

std::string text(const Data& data) {
    return std::string(reinterpret_cast<const char*>(data.getBytes()),
                       static_cast<size_t>(data.getSize()));
}

// The legacy file's path is fixed once per process, so every test of this binary shares one
// scratch directory; each test starts with no settings file and no legacy file.
class UserDefaultTest : public ::testing::Test {
  protected:
    // FileUtils is destroyed after the redirection, so no instance made before it is reused.
    static void SetUpTestSuite() {
        scratch = std::make_unique<test_support::ScratchDirectory>();
        scratch->useForEngineDirectories();
        engine::FileUtils::destroyInstance();
    }
    // UserDefault goes first, since dropping it writes unflushed settings, which needs the scratch
    // directory still present.
    static void TearDownTestSuite() {
        UserDefault::destroyInstance();
        engine::FileUtils::destroyInstance();
        scratch.reset();
    }

    void SetUp() override {
        // The instance is dropped before the files are removed, because dropping it writes
        // unflushed changes and would otherwise put the previous test's settings back. The log
        // capture starts last, so nothing from this clean-up is counted.
        UserDefault::destroyInstance();
        std::filesystem::remove(legacyPath());
        for (const auto& entry : std::filesystem::directory_iterator(settingsDirectory()))
            std::filesystem::remove_all(entry.path());
        restartLogCapture();
    }
    void TearDown() override { g_log.reset(); }

    static std::string legacyPath() {
        return engine::FileUtils::getInstance()->getCachesDirectory() + "UserDefault.xml";
    }
    static std::string settingsDirectory() {
        return engine::FileUtils::getInstance()->getSettingsDirectory();
    }
    static std::string storePath() { return settingsDirectory() + "defaults.xml"; }
    // Gives the path relative to the scratch root, the form ScratchDirectory's write, read and
    // exists take, as writeLegacy and legacy do too; this relies on the settings directory lying
    // inside the scratch directory.
    static std::string inSettings(const std::string& name) {
        return (settingsDirectory() + name).substr(scratch->path().size());
    }

    static void writeLegacy(const std::string& content) {
        scratch->write(legacyPath().substr(scratch->path().size()), content);
    }
    static std::string legacy() {
        return scratch->read(legacyPath().substr(scratch->path().size()));
    }
    static bool legacyExists() { return std::filesystem::exists(legacyPath()); }

    // Drops the instance, as the director's reset does, and makes a new one that reads the
    // settings file again.
    static UserDefault* restart() {
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }

    static std::unique_ptr<test_support::ScratchDirectory> scratch;
};
std::unique_ptr<test_support::ScratchDirectory> UserDefaultTest::scratch;

TEST_F(UserDefaultTest, AbsentKeysGiveTheDefaultAndSetValuesReadBack) {
    UserDefault* defaults = UserDefault::getInstance();
    EXPECT_TRUE(defaults->getBoolForKey("soundon", true));
    defaults->setBoolForKey("soundon", false);
    EXPECT_FALSE(defaults->getBoolForKey("soundon", true));

    Data fallback = bytes("fallback");
    Data copy = defaults->getDataForKey("absent", fallback);
    EXPECT_EQ(text(copy), "fallback");
    EXPECT_NE(copy.getBytes(), fallback.getBytes()) << "a copy of the default";
    // A null key is answered like an absent one: null Data, or the default given.
    EXPECT_TRUE(defaults->getDataForKey(nullptr).isNull());
    EXPECT_EQ(defaults->getIntegerForKey(nullptr, 9), 9);
}

TEST_F(UserDefaultTest, EveryKindSurvivesARestart) {
    UserDefault* defaults = UserDefault::getInstance();
    // The string mixes XML markup characters, quotes, control bytes and non-ASCII bytes, so the
    // file's escaping must restore every byte.
    const std::string awkward = "a <b> & \"c\"\r\n\t\x01 \xE6\x96\x97 ";
    defaults->setBoolForKey("bool", true);
    defaults->setIntegerForKey("int", -123456);
    defaults->setFloatForKey("float", 0.1f);
    defaults->setDoubleForKey("double", 0.1);
    defaults->setStringForKey("string", awkward);
    // The empty string is stored as a value, not as absence, so reading it later with the default
    // "x" still gives "".
    defaults->setStringForKey("empty", "");
    defaults->setDataForKey("data", bytes(std::string("\x00\xFF\x10", 3)));
    // Keys are escaped as well, including a newline inside one.
    defaults->setIntegerForKey("key with \"quotes\" & <marks>\n", 5);
    defaults->flush();

    defaults = restart();
    EXPECT_TRUE(defaults->getBoolForKey("bool"));
    EXPECT_EQ(defaults->getIntegerForKey("int"), -123456);
    // Floats and doubles are compared exactly, so the text written must bring back the same bits.
    EXPECT_EQ(defaults->getFloatForKey("float"), 0.1f);
    EXPECT_EQ(defaults->getDoubleForKey("double"), 0.1);
    EXPECT_EQ(defaults->getStringForKey("string"), awkward);
    EXPECT_EQ(defaults->getStringForKey("empty", "x"), "");
    EXPECT_EQ(text(defaults->getDataForKey("data")), std::string("\x00\xFF\x10", 3));
    EXPECT_EQ(defaults->getIntegerForKey("key with \"quotes\" & <marks>\n"), 5);
}

TEST_F(UserDefaultTest, TheSettingsFileIsPrivateAndWrittenOnlyByFlush) {
    UserDefault* defaults = UserDefault::getInstance();
    defaults->setStringForKey("password", "secret");
    EXPECT_FALSE(std::filesystem::exists(storePath())) << "setters do not flush";
    defaults->flush();

    struct stat st;
    ASSERT_EQ(stat(storePath().c_str(), &st), 0);
    // Only the owner may read or write the file, and only the owner may enter the directory.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(engine::FileUtils::getInstance()->getSettingsDirectory().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const auto& entry : std::filesystem::directory_iterator(
             engine::FileUtils::getInstance()->getSettingsDirectory())) {
        EXPECT_EQ(entry.path().filename(), "defaults.xml") << "no temporary file is left behind";
    }
}

// Nothing is flushed here; destroyInstance alone must write level so that the new instance reads
// it.
TEST_F(UserDefaultTest, DestroyingTheInstanceKeepsUnflushedChanges) {
    UserDefault::getInstance()->setIntegerForKey("level", 3);
    EXPECT_EQ(restart()->getIntegerForKey("level"), 3);
}

TEST_F(UserDefaultTest, DeleteRemovesTheKeyAndFlushes) {
    UserDefault* defaults = UserDefault::getInstance();
    defaults->setIntegerForKey("gone", 1);
    defaults->setIntegerForKey("kept", 2);
    defaults->flush();
    defaults->deleteValueForKey("gone");
    EXPECT_EQ(defaults->getIntegerForKey("gone", -1), -1);

    UserDefault::destroyInstance();
    // The file is read after the instance is gone; "gone" must appear nowhere in it, while "kept"
    // still reads back from a new instance.
    EXPECT_EQ(scratch->read(storePath().substr(scratch->path().size())).find("gone"),
              std::string::npos);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("kept"), 2);
}

// Each flush that has something to write replaces the file with a new one (a new inode); a
// setter given the value already stored leaves nothing to write. Values count as the same
// only when the file would hold the same text, so 0 and -0 differ.
TEST_F(UserDefaultTest, StoringTheStoredValueAgainWritesNothing) {
    // The inode tells one written file from the next; st is zeroed, so a failed stat gives 0 and
    // is also reported by the EXPECT_EQ inside.
    const auto fileIdentity = [] {
        struct stat st {};
        EXPECT_EQ(stat(storePath().c_str(), &st), 0);
        return st.st_ino;
    };
    UserDefault* defaults = UserDefault::getInstance();
    struct Case {
        const char* what;
        std::function<void()> first;
        std::function<void()> again;
        std::function<void()> changed;
    };
    // All cases share key k, so each first step overwrites what the previous case left; "string
    // after integer" shows that changing only the kind, integer 5 to string "5", counts as a
    // change.
    const std::vector<Case> cases = {
        {"bool", [&] { defaults->setBoolForKey("k", true); },
         [&] { defaults->setBoolForKey("k", true); }, [&] { defaults->setBoolForKey("k", false); }},
        {"integer", [&] { defaults->setIntegerForKey("k", 5); },
         [&] { defaults->setIntegerForKey("k", 5); }, [&] { defaults->setIntegerForKey("k", 6); }},
        {"float", [&] { defaults->setFloatForKey("k", 0.0f); },
         [&] { defaults->setFloatForKey("k", 0.0f); },
         [&] { defaults->setFloatForKey("k", -0.0f); }},
        {"double", [&] { defaults->setDoubleForKey("k", 0.5); },
         [&] { defaults->setDoubleForKey("k", 0.5); },
         [&] { defaults->setDoubleForKey("k", 0.25); }},
        {"string", [&] { defaults->setStringForKey("k", "bob"); },
         [&] { defaults->setStringForKey("k", "bob"); },
         [&] { defaults->setStringForKey("k", "bobby"); }},
        {"string after integer", [&] { defaults->setIntegerForKey("k", 5); },
         [&] { defaults->setIntegerForKey("k", 5); }, [&] { defaults->setStringForKey("k", "5"); }},
        {"data", [&] { defaults->setDataForKey("k", bytes("ab")); },
         [&] { defaults->setDataForKey("k", bytes("ab")); },
         [&] { defaults->setDataForKey("k", bytes("ac")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.first();
        defaults->flush();
        const auto written = fileIdentity();
        // Three repeats, each flushed, must all leave the same file in place.
        for (int i = 0; i < 3; ++i) {
            c.again();
            defaults->flush();
        }
        EXPECT_EQ(fileIdentity(), written) << "the same value was written again";
        c.changed();
        defaults->flush();
        EXPECT_NE(fileIdentity(), written) << "a changed value was not written";
    }
}

// A named pipe (or anything but a regular file) where the settings file belongs is never
// opened, so it cannot hold the start; it is named once, and the next flush puts the settings
// file in its place.
TEST_F(UserDefaultTest, ANamedPipeInPlaceOfTheSettingsFileIsNamedAndReplaced) {
    // A named pipe takes the settings file's place before the store first opens.
    ASSERT_EQ(mkfifo(storePath().c_str(), 0600), 0);
    UserDefault* defaults = UserDefault::getInstance();
    EXPECT_TRUE(logged("User defaults: " + storePath() +
                       " is not a regular file; starting from empty settings"))
        << g_log->text();
    // The pipe is reported exactly once, with no other message.
    EXPECT_EQ(logLines().size(), 1u) << g_log->text();
    defaults->setIntegerForKey("level", 3);
    defaults->flush();
    // The flush puts a regular file where the pipe was, and the next instance reads it.
    EXPECT_TRUE(std::filesystem::is_regular_file(storePath()));
    EXPECT_EQ(restart()->getIntegerForKey("level"), 3);
}

TEST_F(UserDefaultTest, ADamagedSettingsFileStartsEmptyWithAMessage) {
    // An unclosed element makes the whole file unreadable, so even the integer before the cut is
    // lost and the default 7 comes back.
    scratch->write(storePath().substr(scratch->path().size()), "<defaults><integer key=\"a\">1");
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("a", 7), 7);
    const std::vector<std::string> lines = logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("is damaged"), std::string::npos);

    // Here the document parses but one entry's text is not a number; only that entry is dropped
    // and good still reads 4.
    scratch->write(
        storePath().substr(scratch->path().size()),
        "<defaults><integer key=\"bad\">x1</integer><integer key=\"good\">4</integer></defaults>");
    UserDefault* defaults = restart();
    EXPECT_EQ(defaults->getIntegerForKey("bad", 7), 7);
    EXPECT_EQ(defaults->getIntegerForKey("good"), 4);
}

TEST_F(UserDefaultTest, TemporariesOfInterruptedWritesAreRemovedWhenTheStoreOpens) {
    // Temporaries are named defaults.xml.tmp.<pid>.<n>. The one for this process and the stale one
    // must go, the one named for the parent process, which is still running, must stay, and names
    // that do not fit that pattern are left alone.
    const std::string stale = "defaults.xml.tmp.2147483000.0";
    const std::string ours = "defaults.xml.tmp." + std::to_string(getpid()) + ".3";
    const std::string running = "defaults.xml.tmp." + std::to_string(getppid()) + ".1";
    const std::string unrelated[] = {"defaults.xml.tmp.notes", "defaults.xml.tmp.1",
                                     "other.xml.tmp.1.2", "defaults.xml.damaged"};
    for (const auto& name : {stale, ours, running}) scratch->write(inSettings(name), "secret");
    for (const auto& name : unrelated) scratch->write(inSettings(name), "kept");

    // Creating the instance alone must do the clean-up; no getter or setter is called.
    UserDefault::getInstance();
    EXPECT_FALSE(scratch->exists(inSettings(stale)));
    EXPECT_FALSE(scratch->exists(inSettings(ours)));
    EXPECT_TRUE(scratch->exists(inSettings(running))) << "another copy of the program is writing";
    for (const auto& name : unrelated) EXPECT_TRUE(scratch->exists(inSettings(name))) << name;
}

TEST_F(UserDefaultTest, ADamagedSettingsFileIsKeptBesideBeforeItIsReplaced) {
    struct stat st;
    // The text holds a zero byte with more after it; sizeof minus one keeps both and drops only
    // the terminator, so the copy beside is checked byte for byte.
    const char kDamaged[] = "<defaults><integer key=\"a\">1\0after";
    const std::string damaged(kDamaged, sizeof(kDamaged) - 1);
    scratch->write(inSettings("defaults.xml"), damaged);
    UserDefault* defaults = UserDefault::getInstance();
    // The damage is reported in a single line.
    EXPECT_EQ(logLines().size(), 1u);
    defaults->setIntegerForKey("b", 2);
    defaults->flush();
    // Once the flush has replaced the settings file, the damaged bytes sit beside it unchanged and
    // with the same private mode.
    EXPECT_EQ(scratch->read(inSettings("defaults.xml.damaged")), damaged);
    ASSERT_EQ(stat(scratch->path(inSettings("defaults.xml.damaged")).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A newer damaged file replaces the older copy; a file that is merely empty does not.
    scratch->write(inSettings("defaults.xml"), "garbage");
    restart();
    EXPECT_EQ(scratch->read(inSettings("defaults.xml.damaged")), "garbage");
    scratch->write(inSettings("defaults.xml"), "");
    restart();
    EXPECT_EQ(scratch->read(inSettings("defaults.xml.damaged")), "garbage");

    // Settings that cannot be read are kept too, since the next flush drops them.
    const std::string partly =
        "<defaults><integer key=\"bad\">x1</integer><integer key=\"good\">4</integer></defaults>";
    scratch->write(inSettings("defaults.xml"), partly);
    EXPECT_EQ(restart()->getIntegerForKey("good"), 4);
    EXPECT_EQ(scratch->read(inSettings("defaults.xml.damaged")), partly);
}

// ---------------------------------------------------------------------------------------------
// The legacy file

TEST_F(UserDefaultTest, LegacyValuesAreCarriedOverOnceAndRemovedFromTheFile) {
    // The legacy file holds one element per key under a root, with the key as the element name and
    // the value as its text.
    writeLegacy(
        "<?xml "
        "version=\"1.0\"?>\n<userDefaultRoot><soundon>true</soundon><other>1</other></"
        "userDefaultRoot>");
    UserDefault* defaults = UserDefault::getInstance();
    // After the read, soundon is gone from the legacy file while other, never read, stays there.
    EXPECT_TRUE(defaults->getBoolForKey("soundon", false));
    EXPECT_EQ(legacy().find("soundon"), std::string::npos);
    EXPECT_NE(legacy().find("<other>1</other>"), std::string::npos);

    // Now answered from the settings, which were flushed by the migration.
    UserDefault::destroyInstance();
    std::filesystem::remove(legacyPath());
    EXPECT_TRUE(UserDefault::getInstance()->getBoolForKey("soundon", false));
}

TEST_F(UserDefaultTest, LegacyTextIsConvertedByEachGetterKind) {
    writeLegacy(
        "<root><upper>TRUE</upper><level>12abc</level><volume>0.75</volume><ratio>2.5e3</ratio>"
        "<name> Tom &amp; Jerry </name><blob>TWFu</blob><password>secret</password></root>");
    UserDefault* defaults = UserDefault::getInstance();
    // Only lower-case true reads as true, so TRUE gives false rather than the default; level keeps
    // its leading digits, and name keeps its blanks with &amp; turned back into &.
    EXPECT_FALSE(defaults->getBoolForKey("upper", true));
    EXPECT_EQ(defaults->getIntegerForKey("level"), 12);
    EXPECT_EQ(defaults->getFloatForKey("volume"), 0.75f);
    EXPECT_EQ(defaults->getDoubleForKey("ratio"), 2500.0);
    EXPECT_EQ(defaults->getStringForKey("name"), " Tom & Jerry ");
    // The blob's text is decoded into bytes.
    EXPECT_EQ(text(defaults->getDataForKey("blob")), "Man");
    EXPECT_EQ(defaults->getStringForKey("password"), "secret");

    // Every key moved: the root is empty, and the next call deletes the file.
    EXPECT_EQ(legacy().find("secret"), std::string::npos);
    // This call finds the root empty and deletes the legacy file, while level is still answered
    // from the settings.
    EXPECT_EQ(defaults->getIntegerForKey("level"), 12);
    EXPECT_FALSE(legacyExists());

    defaults = restart();
    // The migrated password lands in the settings file, which keeps the private mode.
    EXPECT_EQ(defaults->getStringForKey("password"), "secret");
    struct stat st;
    ASSERT_EQ(stat(storePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(UserDefaultTest, ALegacyElementWithoutTextIsDroppedAndTheStoreAnswers) {
    // The instance exists before the legacy file is written, so the legacy file is consulted by
    // later calls, not only when the instance is made.
    UserDefault::getInstance()->setIntegerForKey("level", 4);
    writeLegacy("<root><level/><keep>1</keep></root>");
    // An empty element has no value to move: it is removed from the file, and level comes from the
    // settings as 4.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("level", 9), 4);
    EXPECT_EQ(legacy().find("level"), std::string::npos);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("absent", 9), 9);
}

TEST_F(UserDefaultTest, ALegacyRootWithoutElementsIsDeletedByAnyCall) {
    // A root holding only whitespace counts as empty; a getter deletes such a file, and a setter
    // does the same.
    writeLegacy("<root>\n</root>");
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("x", 3), 3);
    EXPECT_FALSE(legacyExists());

    writeLegacy("<root/>");
    UserDefault::getInstance()->setIntegerForKey("x", 1);
    EXPECT_FALSE(legacyExists());
}

TEST_F(UserDefaultTest, UnreadableLegacyFilesAreReportedAndLeftAlone) {
    struct Case {
        const char* content;
        const char* message;
    };
    // Each content is rejected by the XML reader, being empty, not XML, or an unclosed root, and
    // each case expects its own logged message.
    const Case cases[] = {
        {"", "can not read xml file"},
        {"garbage that is not xml", "read root node error"},
        {"<root><a>1</a>", "read root node error"},
    };
    for (const auto& c : cases) {
        // The capture restarts per case, so each message must come from that case.
        restartLogCapture();
        writeLegacy(c.content);
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("a", 5), 5) << c.content;
        EXPECT_TRUE(logged(c.message)) << c.content;
        // The file is left exactly as written.
        EXPECT_EQ(legacy(), c.content);
    }
}

TEST_F(UserDefaultTest, GarbageLegacyTextMigratesAsTheCLibraryReadsIt) {
    writeLegacy(
        "<root><yes>yes</yes><one>1</one><spaced> true</spaced><letters>abc</letters><padded> "
        "7x</padded>"
        "<half>x0.5</half><exponent>1e</exponent></root>");
    UserDefault* defaults = UserDefault::getInstance();
    // Each text is converted the way the C library reads it: yes, 1 and " true" are not true, abc
    // gives 0, " 7x" gives 7, x0.5 gives 0 and 1e gives 1. The result is stored even from garbage,
    // so no default comes back.
    EXPECT_FALSE(defaults->getBoolForKey("yes", true));
    EXPECT_FALSE(defaults->getBoolForKey("one", true));
    EXPECT_FALSE(defaults->getBoolForKey("spaced", true));
    EXPECT_EQ(defaults->getIntegerForKey("letters", 9), 0);
    EXPECT_EQ(defaults->getIntegerForKey("padded", 9), 7);
    EXPECT_EQ(defaults->getFloatForKey("half", 9.0f), 0.0f);
    EXPECT_EQ(defaults->getDoubleForKey("exponent", 9.0), 1.0);
    // Each was carried over, garbage or not: the root is empty now.
    EXPECT_EQ(legacy().find("<yes>"), std::string::npos);
    EXPECT_EQ(legacy().find("<exponent>"), std::string::npos);
    // padded answers from the settings after a restart, so the converted value was flushed.
    EXPECT_EQ(restart()->getIntegerForKey("padded", 9), 7);
}

TEST_F(UserDefaultTest, UndecodableLegacyBytesStayInTheFile) {
    // A lone character before the padding, nothing in the alphabet, padding first.
    for (const char* undecodable : {"T===", "!!!!", "=TWFu"}) {
        // The settings hold blob before each case, so a failed decode shows as the stored value
        // being returned.
        UserDefault::getInstance()->setDataForKey("blob", bytes("stored"));
        const std::string element = std::string("<blob>") + undecodable + "</blob>";
        writeLegacy("<root>" + element + "</root>");
        EXPECT_EQ(text(UserDefault::getInstance()->getDataForKey("blob")), "stored") << undecodable;
        // An element whose text cannot be decoded stays in the legacy file instead of being
        // dropped.
        EXPECT_NE(legacy().find(element), std::string::npos) << undecodable;
    }
}

TEST_F(UserDefaultTest, SettersDropTheLegacyEntryAndDeleteLeavesIt) {
    writeLegacy("<root><a>5</a><b>6</b></root>");
    UserDefault* defaults = UserDefault::getInstance();
    // A setter removes the key's legacy element, so a later read cannot bring back the old 5.
    defaults->setIntegerForKey("a", 7);
    EXPECT_EQ(legacy().find("<a>"), std::string::npos);
    EXPECT_EQ(defaults->getIntegerForKey("a"), 7);

    // Deleting b clears only the settings; the legacy element stays and still answers 6.
    defaults->deleteValueForKey("b");
    EXPECT_NE(legacy().find("<b>6</b>"), std::string::npos);
    EXPECT_EQ(defaults->getIntegerForKey("b"), 6);
}

}  // namespace
