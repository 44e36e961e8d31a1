/*
 * Tests the property-list reader and writer. XML text and binary bytes both go through
 * engine::plist::parse, and file reads and writes go through the FileUtils singleton. Binary
 * inputs come from BinaryPlistBuilder: each add call returns an object index that later containers
 * and finish() refer to. Rejected input shows up as a Value of type NONE from parse, or as an
 * empty map or vector from the file readers. Element kinds with no Value counterpart (date, data)
 * are dropped rather than failing the whole document.
 */
#include "engine/core/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/FileUtils.h"
#include "tests/support/BinaryPlistBuilder.h"
#include "tests/support/ScratchDirectory.h"

namespace {

using engine::FileUtils;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using test_support::BinaryPlistBuilder;
using Type = engine::Value::Type;

// Passing the size as well as the pointer lets binary input that holds zero bytes be read in full.
Value parseText(const std::string& text) { return engine::plist::parse(text.data(), text.size()); }

// Adds the XML header and the plist root element around one body element;
// ADocumentWithoutThePlistWrapperIsAccepted shows the reader also takes a bare body.
std::string plistDocument(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body +
           "\n</plist>\n";
}

class PropertyListFileTest : public ::testing::Test {
  protected:
    // The scratch directories are set first, then the instance is destroyed, so the next
    // getInstance builds a fresh FileUtils that sees the scratch directories and nothing an
    // earlier test configured.
    void SetUp() override {
        scratch.useForEngineDirectories();
        FileUtils::destroyInstance();
        files = FileUtils::getInstance();
    }
    // Destroying here stops later plain TEST cases, which call getInstance themselves, from
    // getting an instance that points at this test's scratch directory.
    void TearDown() override { FileUtils::destroyInstance(); }

    test_support::ScratchDirectory scratch;
    // Not owned; it dangles once destroyInstance runs.
    FileUtils* files = nullptr;
};

TEST_F(PropertyListFileTest, XmlFileWithEveryElementKindReadsIntoMatchingValues) {
    scratch.write("res/every.plist", plistDocument(R"(<dict>
	<key>name</key><string> Tom &amp; &lt;Jerry&gt; </string>
	<key>empty</key><string/>
	<key>count</key><integer> -42 </integer>
	<key>ratio</key><real>1.5</real>
	<key>huge</key><real>+infinity</real>
	<key>on</key><true/>
	<key>off</key><false/>
	<key>when</key><date>2020-01-01T00:00:00Z</date>
	<key>blob</key><data>AAEC</data>
	<key>frames</key><array>
		<dict><key>x</key><integer>1</integer></dict>
		<date>2020-01-01T00:00:00Z</date>
		<dict><key>x</key><integer>2</integer></dict>
	</array>
</dict>)"));
    // The file is written under res/ but asked for by bare name, so the lookup goes through the
    // search path the scratch directory sets up.
    ValueMap map = files->getValueMapFromFile("every.plist");

    // Ten keys are written; dropping date and data leaves 8. Whitespace inside string is kept and
    // entities are decoded, but the spaces around -42 in integer are accepted and trimmed.
    EXPECT_EQ(map.size(), 8u) << "date and data leave no entry";
    EXPECT_EQ(map.count("when"), 0u);
    EXPECT_EQ(map.count("blob"), 0u);
    ASSERT_EQ(map["name"].getType(), Type::STRING);
    EXPECT_EQ(map["name"].asString(), " Tom & <Jerry> ");
    EXPECT_EQ(map["empty"].getType(), Type::STRING);
    EXPECT_EQ(map["empty"].asString(), "");
    ASSERT_EQ(map["count"].getType(), Type::INTEGER);
    EXPECT_EQ(map["count"].asInt(), -42);
    ASSERT_EQ(map["ratio"].getType(), Type::DOUBLE);
    EXPECT_EQ(map["ratio"].asDouble(), 1.5);
    EXPECT_TRUE(std::isinf(map["huge"].asDouble()));
    ASSERT_EQ(map["on"].getType(), Type::BOOLEAN);
    EXPECT_TRUE(map["on"].asBool());
    EXPECT_FALSE(map["off"].asBool());

    // The array held three elements; dropping the date leaves 2, so the second dict moves to index
    // 1 and the loop expects x == i + 1.
    ASSERT_EQ(map["frames"].getType(), Type::VECTOR);
    const ValueVector& frames = map["frames"].asValueVector();
    ASSERT_EQ(frames.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(frames[static_cast<size_t>(i)].getType(), Type::MAP);
        EXPECT_EQ(frames[static_cast<size_t>(i)].asValueMap().at("x").asInt(), i + 1);
    }
}

TEST_F(PropertyListFileTest, TopLevelKindDecidesWhichReaderAnswers) {
    scratch.write("res/list.plist",
                  plistDocument("<array><string>a</string><integer>2</integer></array>"));
    // Asking for the wrong top-level kind gives an empty result, just like a missing file, so
    // callers cannot tell the two apart.
    EXPECT_TRUE(files->getValueMapFromFile("list.plist").empty());
    ValueVector list = files->getValueVectorFromFile("list.plist");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].asString(), "a");
    EXPECT_EQ(list[1].asInt(), 2);

    scratch.write("res/map.plist", plistDocument("<dict><key>k</key><string>v</string></dict>"));
    EXPECT_TRUE(files->getValueVectorFromFile("map.plist").empty());
    EXPECT_EQ(files->getValueMapFromFile("map.plist").size(), 1u);
    EXPECT_TRUE(files->getValueMapFromFile("missing.plist").empty());
}

TEST(PropertyListXml, MalformedDocumentsGiveNothing) {
    // In order: empty input, non-XML, a key with no value, values with no key, two keys in a row,
    // trailing junk after digits, empty integer, non-numeric real, unknown element, empty plist,
    // and an unclosed string.
    const char* cases[] = {
        "",
        "not xml at all",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>a</string><string>b</string></dict></plist>",
        "<plist><dict><key>a</key><key>b</key></dict></plist>",
        "<plist><integer>12abc</integer></plist>",
        "<plist><integer></integer></plist>",
        "<plist><real>one</real></plist>",
        "<plist><array><banana/></array></plist>",
        "<plist></plist>",
        "<plist><dict><key>a</key><string>unclosed</dict></plist>",
    };
    for (const char* text : cases) {
        EXPECT_EQ(parseText(text).getType(), Type::NONE) << text;
    }
}

TEST(PropertyListXml, IntegersOutsideThirtyTwoBitsSaturate) {
    struct Case {
        const char* text;
        int expected;
    };
    // Values clamp to the int range instead of wrapping: 2147483648 gives INT_MAX, not INT_MIN.
    // The same holds for values past 64 bits, and a leading plus sign is accepted.
    const Case cases[] = {
        {"2147483647", std::numeric_limits<int>::max()},
        {"2147483648", std::numeric_limits<int>::max()},
        {"18446744073709551615", std::numeric_limits<int>::max()},
        {"-2147483649", std::numeric_limits<int>::min()},
        {"-99999999999999999999999", std::numeric_limits<int>::min()},
        {"+7", 7},
    };
    for (const auto& c : cases) {
        Value value = parseText(plistDocument(std::string("<integer>") + c.text + "</integer>"));
        ASSERT_EQ(value.getType(), Type::INTEGER) << c.text;
        EXPECT_EQ(value.asInt(), c.expected) << c.text;
    }
}

TEST(PropertyListXml, ADocumentWithoutThePlistWrapperIsAccepted) {
    Value value = parseText("<dict><key>k</key><true/></dict>");
    ASSERT_EQ(value.getType(), Type::MAP);
    EXPECT_TRUE(value.asValueMap().at("k").asBool());
}

// ---------------------------------------------------------------------------------------------
// Binary form

std::string everyKindBinary() {
    // Builds a root dict of 13 entries covering each object kind. The last entry has an integer
    // object as its key, which the reader skips, as it does the date and data entries, leaving the
    // 10 that the tests count.
    BinaryPlistBuilder b;
    std::vector<int> keys;
    std::vector<int> values;
    auto entry = [&](const std::string& key, int value) {
        keys.push_back(b.addAscii(key));
        values.push_back(value);
    };
    entry("float", b.addFloat(0.1f));
    entry("double", b.addDouble(2.25));
    // 200 reads back as 200, not -56, so a one-byte integer is read as unsigned.
    entry("small", b.addInt8(200));
    // 2^40 = 1099511627776 does not fit in an int and saturates to INT_MAX.
    entry("big", b.addInt64(int64_t{1} << 40));
    entry("negative", b.addInt64(-5));
    entry("yes", b.addBool(true));
    entry("no", b.addBool(false));
    entry("long ascii text beyond fifteen", b.addAscii("a text longer than fifteen bytes"));
    entry("utf16", b.addUtf16(u"\u6597\u5730\u4e3b \U0001F0A1"));
    entry("date", b.addDate(0));
    entry("data", b.addData("\x01\x02"));
    // The date inside the list is dropped too, so the list reads back as two elements with the
    // integer at index 1.
    entry("list", b.addArray({b.addAscii("one"), b.addDate(1), b.addInt8(2)}));
    const int numberKey = b.addInt8(1);
    keys.push_back(numberKey);
    values.push_back(b.addAscii("number key"));
    return b.finish(b.addDict(keys, values));
}

TEST(PropertyListBinary, EveryObjectKindMapsToItsValueKind) {
    const std::string bytes = everyKindBinary();
    Value root = parseText(bytes);
    ASSERT_EQ(root.getType(), Type::MAP);
    const ValueMap& map = root.asValueMap();

    EXPECT_EQ(map.size(), 10u) << "date, data and the entry with a number key are left out";
    // The binary reader keeps a 4-byte real as FLOAT, while the XML round trip below brings floats
    // back as DOUBLE.
    ASSERT_EQ(map.at("float").getType(), Type::FLOAT) << "a 4-byte real is a FLOAT";
    EXPECT_EQ(map.at("float").asFloat(), 0.1f);
    ASSERT_EQ(map.at("double").getType(), Type::DOUBLE);
    EXPECT_EQ(map.at("double").asDouble(), 2.25);
    EXPECT_EQ(map.at("small").asInt(), 200);
    EXPECT_EQ(map.at("big").asInt(), std::numeric_limits<int>::max());
    EXPECT_EQ(map.at("negative").asInt(), -5);
    ASSERT_EQ(map.at("yes").getType(), Type::BOOLEAN);
    EXPECT_TRUE(map.at("yes").asBool());
    EXPECT_FALSE(map.at("no").asBool());
    EXPECT_EQ(map.at("long ascii text beyond fifteen").asString(),
              "a text longer than fifteen bytes");
    EXPECT_EQ(map.at("utf16").asString(), "\xE6\x96\x97\xE5\x9C\xB0\xE4\xB8\xBB \xF0\x9F\x82\xA1");

    const ValueVector& list = map.at("list").asValueVector();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].asString(), "one");
    EXPECT_EQ(list[1].asInt(), 2);

    // Reading from memory must give the same 10 entries. This TEST has no fixture, so it destroys
    // the instance it created itself.
    ValueMap fromData =
        FileUtils::getInstance()->getValueMapFromData(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(fromData.size(), 10u);
    FileUtils::destroyInstance();
}

// 0xD800 with no following low surrogate is a lone high surrogate; the 'b' after it must still
// decode, so decoding carries on past the bad unit.
TEST(PropertyListBinary, LoneSurrogatesBecomeReplacementCharacters) {
    BinaryPlistBuilder b;
    std::u16string text = u"a";
    text += static_cast<char16_t>(0xD800);
    text += u"b";
    Value value = parseText(b.finish(b.addUtf16(text)));
    EXPECT_EQ(value.asString(),
              "a\xEF\xBF\xBD"
              "b");
}

TEST(PropertyListBinary, DamagedFilesAreRejected) {
    const std::string good = everyKindBinary();
    // Overwrites one byte at a position counted from the end of an otherwise valid file; each case
    // name says which trailer field that position holds.
    auto withTrailerByte = [&](size_t fromEnd, char byte) {
        std::string bytes = good;
        bytes[bytes.size() - fromEnd] = byte;
        return bytes;
    };
    // Each builder holds hand-written object bytes and is finished with object 0 as the root; the
    // case names below say what each set of bytes describes.
    BinaryPlistBuilder selfArray;
    selfArray.addRaw(std::string("\xA1\x00", 2));
    BinaryPlistBuilder cycle;
    cycle.addRaw(std::string("\xA1\x01", 2));
    cycle.addRaw(std::string("\xA1\x00", 2));
    BinaryPlistBuilder dangling;
    dangling.addRaw(std::string("\xA1\x07", 2));
    BinaryPlistBuilder hugeCount;
    hugeCount.addRaw(std::string("\xAF\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00", 11));
    BinaryPlistBuilder shortString;
    shortString.addRaw(
        "\x5A"
        "abc");
    BinaryPlistBuilder badReal;
    badReal.addRaw(std::string("\x21\x00\x00", 3));
    BinaryPlistBuilder unknownKind;
    unknownKind.addRaw("\xF0");

    const std::pair<const char*, std::string> cases[] = {
        {"signature only", "bplist00"},
        {"cut trailer", good.substr(0, good.size() - 1)},
        {"offset width 0", withTrailerByte(26, 0)},
        {"reference width 9", withTrailerByte(25, 9)},
        {"top object past the count", withTrailerByte(9, 0x7F)},
        {"offset table past the end", withTrailerByte(2, 0x7F)},
        {"array holding itself", selfArray.finish(0)},
        {"two arrays holding each other", cycle.finish(0)},
        {"reference to a missing object", dangling.finish(0)},
        {"count larger than the file", hugeCount.finish(0)},
        {"string longer than the file", shortString.finish(0)},
        {"real of 2 bytes", badReal.finish(0)},
        {"unknown marker", unknownKind.finish(0)},
    };
    for (const auto& [name, bytes] : cases) {
        // Every damaged file must give NONE; the case name is printed when one does not.
        EXPECT_EQ(parseText(bytes).getType(), Type::NONE) << name;
    }
}

TEST(PropertyListBinary, SharedObjectsCannotBlowUpTheTree) {
    // Each array holds the previous one twice: 40 levels describe 2^40 leaves in a few bytes.
    BinaryPlistBuilder b;
    int previous = b.addAscii("leaf");
    for (int level = 0; level < 40; ++level) previous = b.addArray({previous, previous});
    // The file grows by one array per level, but expanding it would double the tree each time, so
    // the reader must refuse it. Its limit therefore counts expanded objects, not stored ones.
    EXPECT_EQ(parseText(b.finish(previous)).getType(), Type::NONE);

    // Modest sharing, as a writer that shares equal objects produces, still reads.
    BinaryPlistBuilder shared;
    int key = shared.addAscii("frame");
    int frame = shared.addDict({key}, {shared.addInt8(1)});
    // Thirty references to one dict expand into 30 copies, which must stay under that limit.
    std::vector<int> frames(30, frame);
    Value value = parseText(shared.finish(shared.addArray(frames)));
    ASSERT_EQ(value.getType(), Type::VECTOR);
    EXPECT_EQ(value.asValueVector().size(), 30u);
}

TEST(PropertyListBinary, SharedTextIsChargedEveryTimeItIsCopied) {
    // A 1000-byte text held 100 times by an array held 100 times: a file of about 1.5 KB
    // whose tree holds 10 MB of text, with only some 10,000 objects to visit.
    BinaryPlistBuilder b;
    const int text = b.addAscii(std::string(1000, 't'));
    const int inner = b.addArray(std::vector<int>(100, text));
    const std::string bytes = b.finish(b.addArray(std::vector<int>(100, inner)));
    // The bound shows that the file itself is small, so the refusal comes from the expanded size
    // of the tree.
    ASSERT_LT(bytes.size(), 2000u);
    // 100 × 100 × 1000 = 10,000,000 bytes of text once expanded, which is refused. The case below,
    // 10 × 1000 = 10,000 bytes, is accepted.
    EXPECT_EQ(parseText(bytes).getType(), Type::NONE);

    // The same text shared ten times over still reads.
    BinaryPlistBuilder modest;
    const int shared = modest.addAscii(std::string(1000, 't'));
    Value value = parseText(modest.finish(modest.addArray(std::vector<int>(10, shared))));
    ASSERT_EQ(value.getType(), Type::VECTOR);
    EXPECT_EQ(value.asValueVector().size(), 10u);
}

// ---------------------------------------------------------------------------------------------
// Writing

TEST_F(PropertyListFileTest, WrittenMapsReadBackWithTheirKinds) {
    ValueMap nested{{"inner", Value(7)}};
    // The BYTE and NONE elements are skipped on write, so this list reads back as two strings.
    ValueVector list{Value("first"), Value(static_cast<unsigned char>(65)), Value(), Value("last")};
    // Four of the 11 entries do not come back: the BYTE, the NONE, the value that is not valid
    // UTF-8, and the key that is not valid UTF-8. That leaves 7.
    ValueMap map{
        {"text", Value("a <b> & \"c\"\r\n\x01\t\xE6\x96\x97")},
        {"integer", Value(-3)},
        {"float", Value(0.1f)},
        {"double", Value(0.25)},
        {"flag", Value(true)},
        {"map", Value(nested)},
        {"list", Value(list)},
        {"byte", Value(static_cast<unsigned char>(1))},
        {"none", Value()},
        {"bad utf8", Value("\xC3\x28")},
        {"\xFF key", Value(1)},
    };
    const std::string path = scratch.path("out.plist");
    ASSERT_TRUE(files->writeValueMapToFile(map, path));
    // writeToFile with a map must write byte-for-byte what writeValueMapToFile writes.
    ASSERT_TRUE(files->writeToFile(map, scratch.path("out2.plist")));
    EXPECT_EQ(scratch.read("out.plist"), scratch.read("out2.plist"));

    ValueMap back = files->getValueMapFromFile(path);
    EXPECT_EQ(back.size(), 7u);
    // Markup characters, quotes, CR/LF, a control byte and multibyte text must all come back
    // unchanged.
    EXPECT_EQ(back["text"].asString(), map["text"].asString());
    EXPECT_EQ(back["integer"].getType(), Type::INTEGER);
    EXPECT_EQ(back["integer"].asInt(), -3);
    ASSERT_EQ(back["float"].getType(), Type::DOUBLE);
    // A FLOAT is written as real and read back as DOUBLE holding the float's exact widened value,
    // not 0.1.
    EXPECT_EQ(back["float"].asDouble(), static_cast<double>(0.1f));
    EXPECT_EQ(back["double"].asDouble(), 0.25);
    EXPECT_EQ(back["flag"].getType(), Type::BOOLEAN);
    EXPECT_EQ(back["map"].asValueMap().at("inner").asInt(), 7);
    const ValueVector& backList = back["list"].asValueVector();
    ASSERT_EQ(backList.size(), 2u) << "BYTE and NONE elements are not written";
    EXPECT_EQ(backList[0].asString(), "first");
    EXPECT_EQ(backList[1].asString(), "last");
}

TEST_F(PropertyListFileTest, WrittenVectorsReadBackInOrder) {
    ValueVector list{Value(1), Value(ValueMap{{"k", Value(false)}}), Value(ValueVector{})};
    const std::string path = scratch.path("list.plist");
    ASSERT_TRUE(files->writeValueVectorToFile(list, path));
    ValueVector back = files->getValueVectorFromFile(path);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].asInt(), 1);
    EXPECT_FALSE(back[1].asValueMap().at("k").asBool());
    // An empty array still reads back as a VECTOR rather than being dropped.
    EXPECT_EQ(back[2].getType(), Type::VECTOR);
}

TEST_F(PropertyListFileTest, AFailedWriteIsReported) {
    // The parent directories do not exist and are not created, so both writers report failure.
    EXPECT_FALSE(
        files->writeValueMapToFile(ValueMap{{"k", Value(1)}}, scratch.path("no/dir/out.plist")));
    EXPECT_FALSE(
        files->writeValueVectorToFile(ValueVector{Value(1)}, scratch.path("no/dir/out.plist")));
}

}  // namespace
