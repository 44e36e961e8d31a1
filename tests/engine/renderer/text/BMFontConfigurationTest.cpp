/*
 * Unit tests for BMFontConfiguration::parseConfigData, which reads bitmap-font descriptors either
 * as "key=value" text lines or as a binary file made of typed, length-prefixed blocks. Every parse
 * goes through parseText or parseBytes. Each creates a fresh configuration, feeds it the bytes
 * with the descriptor path "/fonts/x.fnt", and keeps the returned set of character ids; a null set
 * means the data was refused. The text tests check each line kind and edge cases of line ends and
 * keys. The binary tests build files with block, including truncated ones, and the last test
 * compares two fixture files that are expected to describe the same font.
 */
#include "engine/renderer/text/BMFontConfiguration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/engine/renderer/text/FontTestSupport.h"

namespace {

using engine::BMFontConfiguration;
using engine::BMFontDef;
using Bytes = std::vector<unsigned char>;

// Deleter for unique_ptr: the configuration is given back through release() rather than deleted,
// so each test drops its reference when its Parsed goes out of scope.
struct ConfigReleaser {
    void operator()(BMFontConfiguration* c) const { c->release(); }
};
using ConfigPtr = std::unique_ptr<BMFontConfiguration, ConfigReleaser>;

// Owns one configuration and the character set its parse returned. config is created on
// construction so parseConfigData can be called on it at once, and characterSet stays null until a
// parse assigns it.
struct Parsed {
    ConfigPtr config{new BMFontConfiguration()};
    std::unique_ptr<std::set<unsigned int>> characterSet;
};

Parsed parseText(const std::string& text) {
    Parsed p;
    // The directory of this descriptor path, "/fonts/", is what the atlas name is built on: the
    // tests expect "/fonts/pages/a.png" for a page file "pages/a.png".
    p.characterSet = p.config->parseConfigData(reinterpret_cast<const unsigned char*>(text.data()),
                                               text.size(), "/fonts/x.fnt");
    return p;
}

Parsed parseBytes(const Bytes& bytes) {
    Parsed p;
    p.characterSet = p.config->parseConfigData(bytes.data(), bytes.size(), "/fonts/x.fnt");
    return p;
}

// Appends one binary block: a type byte, then the data length as four bytes least significant
// first, then the data. For 30 bytes of data the head is type, 30, 0, 0, 0.
void block(Bytes& out, unsigned char type, const Bytes& data) {
    out.push_back(type);
    const auto size = static_cast<uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(size >> (8 * i)));
    out.insert(out.end(), data.begin(), data.end());
}

// Reads a whole file as bytes. If it cannot be opened the stream yields no characters and the
// result is empty, which the fixture test asserts against.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(BMFontText, ReadsEveryKindOfLine) {
    Parsed p = parseText(
        "info face=\"F\" size=16 bold=0 padding=1,2,3,4 spacing=1,1\n"
        "common lineHeight=18 base=14\n"
        "page id=0 file=\"pages/a.png\"\n"
        "chars count=2\n"
        "char id=65 x=1 y=2 width=10 height=12 xoffset=-1 yoffset=3 xadvance=11 page=0\n"
        "kerning first=65 second=66 amount=-2\n");
    ASSERT_NE(p.characterSet, nullptr);
    const BMFontConfiguration& c = *p.config;
    EXPECT_EQ(c.getFontSize(), 16);
    EXPECT_EQ(c.getCommonHeight(), 18);
    EXPECT_EQ(c.getPadding().top, 1);
    EXPECT_EQ(c.getPadding().right, 2);
    EXPECT_EQ(c.getPadding().bottom, 3);
    EXPECT_EQ(c.getPadding().left, 4);
    // The page file name is joined to the directory of the descriptor path.
    EXPECT_EQ(c.getAtlasName(), "/fonts/pages/a.png");
    // "chars count=2" announces two characters, but only the one char line adds an id, so the set
    // holds just 65.
    EXPECT_EQ(*p.characterSet, (std::set<unsigned int>{65}));
    const BMFontDef& a = c.getFontDefDictionary().at(65);
    EXPECT_EQ(a.rect.origin.x, 1);
    EXPECT_EQ(a.rect.origin.y, 2);
    EXPECT_EQ(a.rect.size.width, 10);
    EXPECT_EQ(a.rect.size.height, 12);
    EXPECT_EQ(a.xOffset, -1);
    EXPECT_EQ(a.yOffset, 3);
    EXPECT_EQ(a.xAdvance, 11);
    EXPECT_EQ(c.getKerningAmount(65, 66), -2);
    // Kerning is ordered: only (65, 66) was given, so the reversed pair reads as 0.
    EXPECT_EQ(c.getKerningAmount(66, 65), 0);
}

TEST(BMFontText, EdgeCasesOfLinesAndKeys) {
    struct Case {
        const char* name;
        std::string text;
        std::set<unsigned int> ids;
    };
    const std::vector<Case> cases = {
        // A last line without a line feed is read like any other.
        {"no final line feed", "char id=65 x=1\nchar id=66 x=2", {65, 66}},
        {"no line feed at all", "char id=67 x=1", {67}},
        {"chars count line is no char", "chars count=3\n", {}},
        {"repeated id", "char id=65 x=1\nchar id=65 x=7\n", {65}},
    };
    for (const Case& c : cases) {
        Parsed p = parseText(c.text);
        ASSERT_NE(p.characterSet, nullptr) << c.name;
        EXPECT_EQ(*p.characterSet, c.ids) << c.name;
    }
    // Of two lines for one id the later wins: x is 7, not 1.
    Parsed repeated = parseText("char id=65 x=1\nchar id=65 x=7\n");
    EXPECT_EQ(repeated.config->getFontDefDictionary().at(65).rect.origin.x, 7);

    // 65601 is 0x10041, equal to 65 in its low 16 bits. The test expects kerningKey to map both
    // pairs to one key, so the amount stored for (65601, 66) is found when asking for (65, 66).
    Parsed kerning = parseText("kerning first=65601 second=66 amount=-3\n");
    EXPECT_EQ(kerning.config->getKerningAmount(65, 66), -3);
    EXPECT_EQ(BMFontConfiguration::kerningKey(65601, 66), BMFontConfiguration::kerningKey(65, 66));

    // Data that starts with a zero byte, and data of no bytes at all, are refused with a null set
    // rather than read as an empty font.
    EXPECT_EQ(parseBytes(Bytes{0, 'c', 'h'}).characterSet, nullptr);
    EXPECT_EQ(parseBytes(Bytes{}).characterSet, nullptr);
}

TEST(BMFontBinary, ReadsBlocksAndSkipsUnknownOnes) {
    // The head "BMF" followed by 3 selects the binary reader. Blocks follow in the order appended,
    // and type 9 is one the parser must step over by its stated length.
    Bytes file = {'B', 'M', 'F', 3};
    block(file, 1, Bytes{0xE0, 0xFF, 0, 0, 100, 0, 1, 5, 6, 7, 8, 1, 1, 0, 'F', 0});
    block(file, 2, Bytes{18, 0, 14, 0, 64, 0, 16, 0, 1, 0, 0, 0, 0, 0, 0});
    block(file, 3, Bytes{'a', '.', 'p', 'n', 'g', 0, 'b', '.', 'p', 'n', 'g', 0});
    block(file, 9, Bytes{1, 2, 3});
    Bytes chars = {65, 0, 0, 0, 1, 0, 2, 0, 10, 0, 12, 0, 0xFF, 0xFF, 3, 0, 11, 0, 0, 15};
    block(file, 4, chars);
    Bytes kernings;
    // Each kerning record is 10 bytes: four for the first id, four for the second, two for the
    // amount. Three pairs with first ids 65, 66 and 67 make 30 bytes, and the test reads the
    // amount back as -2.
    for (int pair = 0; pair < 3; ++pair) {
        kernings.insert(kernings.end(),
                        {static_cast<unsigned char>(65 + pair), 0, 0, 0, 66, 0, 0, 0, 0xFE, 0xFF});
    }
    block(file, 5, kernings);  // 30 bytes: three pairs

    Parsed p = parseBytes(file);
    ASSERT_NE(p.characterSet, nullptr);
    const BMFontConfiguration& c = *p.config;
    EXPECT_EQ(c.getFontSize(), 65504);  // -32 read without its sign
    EXPECT_EQ(c.getPadding().top, 5);
    EXPECT_EQ(c.getPadding().left, 8);
    EXPECT_EQ(c.getCommonHeight(), 18);
    EXPECT_EQ(c.getAtlasName(), "/fonts/a.png");
    EXPECT_EQ(*p.characterSet, (std::set<unsigned int>{65}));
    EXPECT_EQ(c.getFontDefDictionary().at(65).xOffset, -1);
    EXPECT_EQ(c.getKerningDictionary().size(), 3u);
    EXPECT_EQ(c.getKerningAmount(67, 66), -2);
}

TEST(BMFontBinary, ShortBlocksAreReadOnlyAsFarAsTheyGo) {
    struct Case {
        const char* name;
        Bytes file;
    };
    auto fileWith = [](unsigned char type, const Bytes& data) {
        Bytes f = {'B', 'M', 'F', 3};
        block(f, type, data);
        return f;
    };
    // After the head comes a chars block (type 4) whose length field claims 200 bytes while only
    // two data bytes follow.
    Bytes lying = {'B', 'M', 'F', 3, 4, 200, 0, 0, 0, 65, 0};  // 200 bytes claimed, 2 there
    const std::vector<Case> cases = {
        {"info of 1 byte", fileWith(1, Bytes{7})},
        {"info without padding", fileWith(1, Bytes{16, 0, 0, 0, 100, 0, 1})},
        {"common of 1 byte", fileWith(2, Bytes{18})},
        {"chars of 19 bytes", fileWith(4, Bytes(19, 1))},
        {"kerning of 9 bytes", fileWith(5, Bytes(9, 1))},
        {"pages without terminator", fileWith(3, Bytes{'a', '.', 'p'})},
        {"block past the end", lying},
        {"head only", Bytes{'B', 'M', 'F', 3}},
        {"half a block head", Bytes{'B', 'M', 'F', 3, 4, 1}},
    };
    for (const Case& c : cases) {
        // Exactly sized copies, so a read past the block is a read past the allocation.
        const Bytes exact(c.file.begin(), c.file.end());
        Parsed p = parseBytes(exact);
        // Truncated input is not refused: the set is non-null and empty, and neither the common
        // height nor any kerning is set from bytes that are not there.
        ASSERT_NE(p.characterSet, nullptr) << c.name;
        EXPECT_TRUE(p.characterSet->empty()) << c.name;
        EXPECT_EQ(p.config->getCommonHeight(), 0) << c.name;
        EXPECT_TRUE(p.config->getKerningDictionary().empty()) << c.name;
    }
    // An info block that stops after seven bytes still yields its font size of 16, while the
    // padding that would follow stays 0.
    Parsed info = parseBytes(fileWith(1, Bytes{16, 0, 0, 0, 100, 0, 1}));
    EXPECT_EQ(info.config->getFontSize(), 16);
    EXPECT_EQ(info.config->getPadding().top, 0);
    // A page name with no terminating zero is taken up to the end of its block.
    Parsed pages = parseBytes(fileWith(3, Bytes{'a', '.', 'p'}));
    EXPECT_EQ(pages.config->getAtlasName(), "/fonts/a.p");
}

// The text and binary fixtures are expected to hold the same three characters, size, atlas name,
// glyph boxes and kerning. Any drift between the two readers shows up here.
TEST(BMFontFiles, TextAndBinaryFixturesAgree) {
    const Bytes text = readFile(fonttest::fixture("bitmap.fnt"));
    const Bytes binary = readFile(fonttest::fixture("bitmap_binary.fnt"));
    ASSERT_FALSE(text.empty());
    ASSERT_FALSE(binary.empty());
    Parsed t = parseBytes(text);
    Parsed b = parseBytes(binary);
    ASSERT_NE(t.characterSet, nullptr);
    ASSERT_NE(b.characterSet, nullptr);
    EXPECT_EQ(*t.characterSet, (std::set<unsigned int>{65, 66, 67}));
    EXPECT_EQ(*t.characterSet, *b.characterSet);
    EXPECT_EQ(t.config->getFontSize(), b.config->getFontSize());
    EXPECT_EQ(t.config->getCommonHeight(), 18);
    EXPECT_EQ(b.config->getCommonHeight(), 18);
    EXPECT_EQ(t.config->getAtlasName(), b.config->getAtlasName());
    EXPECT_EQ(t.config->getPadding().left, b.config->getPadding().left);
    for (unsigned int id : *t.characterSet) {
        const BMFontDef& x = t.config->getFontDefDictionary().at(id);
        const BMFontDef& y = b.config->getFontDefDictionary().at(id);
        EXPECT_EQ(x.rect.origin.x, y.rect.origin.x) << id;
        EXPECT_EQ(x.rect.size.width, y.rect.size.width) << id;
        EXPECT_EQ(x.xOffset, y.xOffset) << id;
        EXPECT_EQ(x.xAdvance, y.xAdvance) << id;
    }
    EXPECT_EQ(t.config->getKerningDictionary(), b.config->getKerningDictionary());
}

}  // namespace
