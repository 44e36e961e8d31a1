/*
 * Tests StringUtils::format and the __String Ref type. For __String it covers construction from a
 * C string, a null pointer and a std::string, and comparison. It also checks that assignment
 * copies the text but not the reference count, isEqual against other objects, autoreleased
 * factories, formatted init through a va_list, and visitor dispatch. Tests that create
 * autoreleased objects either open an AutoreleasePool of their own or clear the current pool at
 * the end.
 */
#include "engine/core/AutoreleasePool.h"
#include "engine/core/DataVisitor.h"
#include "engine/core/PoolManager.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__Array.h"
#include "engine/core/__String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::__String;

TEST(StringUtilsFormat, FormatsPrintfStyle) {
    EXPECT_EQ(engine::StringUtils::format("%d/%s/%.2f", 12, "gold", 1.5), "12/gold/1.50");
    EXPECT_EQ(engine::StringUtils::format("%s", ""), "");
}

TEST(StringUtilsFormat, CutsOutputAtOneLessThanTheBuffer) {
    // Any output of 102399 characters or more comes back as exactly 102399, and 102398 passes
    // whole, so the cut falls between them and keeps the prefix.
    const std::pair<size_t, size_t> cases[] = {
        {200000, 102399},
        {102400, 102399},
        {102399, 102399},
        {102398, 102398},
    };
    for (const auto& [produced, expected] : cases) {
        const std::string text(produced, 'x');
        std::string result = engine::StringUtils::format("%s", text.c_str());
        EXPECT_EQ(result.size(), expected) << produced;
        EXPECT_EQ(result, text.substr(0, expected));
    }
}

TEST(String, ConstructsFromTextsAndCompares) {
    __String empty;
    __String fromChars("abc");
    // A null pointer gives an empty text rather than no text.
    __String fromNull(static_cast<const char*>(nullptr));
    __String fromString(std::string("abd"));
    EXPECT_STREQ(empty.getCString(), "");
    EXPECT_STREQ(fromNull.getCString(), "");
    EXPECT_EQ(fromChars.compare("abc"), 0);
    EXPECT_LT(fromChars.compare("abd"), 0);
    EXPECT_GT(fromString.compare("abc"), 0);
    // Any text compares greater than a null pointer.
    EXPECT_GT(fromChars.compare(nullptr), 0);
    EXPECT_EQ(fromChars.getReferenceCount(), 1u);
}

TEST(String, AssignmentCopiesTheTextOnly) {
    __String a("first");
    __String b("second");
    // Raises the count to 2 so the check below shows that assignment leaves the count alone.
    b.retain();
    b = a;
    EXPECT_STREQ(b.getCString(), "first");
    EXPECT_EQ(b.getReferenceCount(), 2u);
    const __String& alias = b;
    // Self-assignment through an alias must keep the text.
    b = alias;
    EXPECT_STREQ(b.getCString(), "first");
    // Brings the count back to 1, as it was when the stack object was made.
    b.release();
}

TEST(String, IsEqualComparesLengthAndBytesOfStringObjects) {
    __String ab("ab");
    __String abc("abc");
    __String other("ab");
    __String empty1, empty2;
    auto* array = engine::__Array::create();
    // Three bytes with a NUL in the middle; compared as C strings this would equal "a", so isEqual
    // must also compare lengths.
    const std::string withNul("a\0b", 3);
    __String nulInside(withNul);
    __String prefixOnly("a");

    EXPECT_FALSE(ab.isEqual(nullptr));
    // An object that is not a __String never compares equal.
    EXPECT_FALSE(ab.isEqual(array));
    EXPECT_FALSE(ab.isEqual(&abc));
    EXPECT_TRUE(ab.isEqual(&other));
    EXPECT_TRUE(empty1.isEqual(&empty2));
    EXPECT_FALSE(nulInside.isEqual(&prefixOnly));
    // The __Array from create sits in the current pool, and clearing the pool lets it go before
    // the test ends.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(String, FactoriesReturnAutoreleasedObjects) {
    engine::AutoreleasePool pool("strings");
    __String* created = __String::create("hand");
    __String* formatted = __String::createWithFormat("avatar_%02d.png", 7);
    // clone makes a separate, autoreleased object with the same text.
    __String* cloned = created->clone();
    for (__String* object : {created, formatted, cloned}) {
        EXPECT_EQ(object->getReferenceCount(), 1u);
        EXPECT_TRUE(pool.contains(object));
    }
    EXPECT_STREQ(formatted->getCString(), "avatar_07.png");
    EXPECT_NE(cloned, created);
    EXPECT_STREQ(cloned->getCString(), "hand");

    engine::Clonable* throughInterface = static_cast<engine::Clonable*>(created)->clone();
    EXPECT_STREQ(dynamic_cast<__String*>(throughInterface)->getCString(), "hand");
}

// The printf attribute lets the compiler check the arguments against the format; the helper only
// passes its variadic arguments on as a va_list.
bool initWithFormat(__String& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool initWithFormat(__String& text, const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool ok = text.initWithFormatAndValist(format, args);
    va_end(args);
    return ok;
}

TEST(String, InitWithFormatReplacesTheText) {
    __String text("old");
    EXPECT_TRUE(initWithFormat(text, "%d chips", 300));
    EXPECT_STREQ(text.getCString(), "300 chips");
}

class RecordingVisitor : public engine::DataVisitor {
  public:
    void visit(const __String* string) override { visited.push_back(string->getCString()); }
    void visit(const engine::__Array*) override { visited.push_back("array"); }
    std::vector<std::string> visited;
};

TEST(String, AcceptVisitorHandsTheObjectToItsVisit) {
    engine::AutoreleasePool pool("visitor");
    RecordingVisitor visitor;
    // A stack temporary visits as its text, and the autoreleased array lands in the pool opened
    // above.
    __String("text").acceptVisitor(visitor);
    engine::__Array::create()->acceptVisitor(visitor);
    EXPECT_EQ(visitor.visited, (std::vector<std::string>{"text", "array"}));
}

}  // namespace
