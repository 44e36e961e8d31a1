// The generated resources as the game loads them. The manifest (tools/art/manifest.json, copied
// beside the resources) says what was made; the tables of names and sizes below come from
// how the game composes its screens, independently of the manifest, so that a frame the game
// asks for and the manifest forgot fails here too.

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/audio/SoundFileDecoder.h"
#include "engine/core/FileUtils.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/support/GLEngineTest.h"

namespace {

using engine::FileUtils;
using engine::Image;
using engine::Rect;
using engine::Size;
using engine::SpriteFrame;
using engine::SpriteFrameCache;
using engine::Texture2D;

const std::string kResources = DDZ_TEST_RESOURCES_DIR;

struct Frame {
    std::string name;
    int width, height;
};

struct Sheet {
    std::string plist, texture;
    bool table = false;  // a table's sheet: the two share the frames both tables use
    std::vector<Frame> frames;
};

struct Picture {
    std::string file;
    int width, height;
};

struct Manifest {
    std::vector<Picture> images;
    std::vector<Sheet> sheets;
    std::vector<std::string> charmaps;
    std::vector<std::string> sounds;
};

Manifest readManifest() {
    Manifest m;
    std::ifstream file(kResources + "/manifest.json");
    std::stringstream text;
    text << file.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    if (!file || doc.HasParseError() || !doc.IsObject()) {
        ADD_FAILURE() << "no readable manifest.json in " << kResources;
        return m;
    }
    for (const auto& e : doc["images"].GetArray())
        m.images.push_back({e["file"].GetString(), e["size"][0].GetInt(), e["size"][1].GetInt()});
    for (const auto& s : doc["sheets"].GetArray()) {
        Sheet sheet{s["plist"].GetString(),
                    s["texture"].GetString(),
                    s.HasMember("table") && s["table"].GetBool(),
                    {}};
        for (const auto& f : s["frames"].GetArray())
            sheet.frames.push_back(
                {f["name"].GetString(), f["size"][0].GetInt(), f["size"][1].GetInt()});
        m.sheets.push_back(sheet);
    }
    for (const auto& c : doc["charmaps"].GetArray()) m.charmaps.push_back(c["file"].GetString());
    for (const auto& s : doc["sounds"].GetArray()) m.sounds.push_back(s["file"].GetString());
    return m;
}

std::string format(const char* pattern, int a, int b = 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

// The RGBA pixels of a picture file, rows top to bottom.
struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;

    const unsigned char* at(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

Pixels readPixels(const std::string& file) {
    Pixels p;
    auto image = engine::RefPtr<Image>::adopt(new Image());
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (!image->initWithImageFile(path) ||
        image->getRenderFormat() != engine::PixelFormat::RGBA8888) {
        ADD_FAILURE() << file << " is no RGBA picture";
        return p;
    }
    p.width = image->getWidth();
    p.height = image->getHeight();
    p.rgba.assign(image->getData(), image->getData() + image->getDataLen());
    return p;
}

class ResourcesTest : public test_support::GLConfiguredTest {
  protected:
    void SetUp() override {
        GLConfiguredTest::SetUp();
        FileUtils::getInstance()->addSearchPath(kResources, true);
        manifest = readManifest();
    }

    static SpriteFrameCache* cache() { return SpriteFrameCache::getInstance(); }
    static SpriteFrame* frame(const std::string& name) {
        return cache()->getSpriteFrameByName(name);
    }
    static engine::TextureCache* textures() {
        return engine::Director::getInstance()->getTextureCache();
    }

    Manifest manifest;
};

TEST_F(ResourcesTest, EverySheetLoadsAloneWithExactlyItsFramesAtTheirSizes) {
    ASSERT_FALSE(manifest.sheets.empty());
    for (const Sheet& sheet : manifest.sheets) {
        SCOPED_TRACE(sheet.plist);
        cache()->addSpriteFramesWithFile(sheet.plist);
        // The list names exactly the manifest's frames.
        const engine::ValueMap list = FileUtils::getInstance()->getValueMapFromFile(
            FileUtils::getInstance()->fullPathForFilename(sheet.plist));
        std::set<std::string> listed, expected;
        for (const auto& entry : list.at("frames").asValueMap()) listed.insert(entry.first);
        for (const Frame& f : sheet.frames) expected.insert(f.name);
        EXPECT_EQ(listed, expected);

        Texture2D* texture = nullptr;
        for (const Frame& f : sheet.frames) {
            SpriteFrame* sf = frame(f.name);
            ASSERT_NE(sf, nullptr) << f.name;
            EXPECT_EQ(sf->getOriginalSizeInPixels(), Size(f.width, f.height)) << f.name;
            EXPECT_EQ(sf->getRectInPixels().size, Size(f.width, f.height)) << f.name;
            EXPECT_FALSE(sf->isRotated()) << f.name;
            ASSERT_NE(sf->getTexture(), nullptr) << f.name;
            if (texture == nullptr) texture = sf->getTexture();
            EXPECT_EQ(sf->getTexture(), texture) << f.name << " comes from another texture";
            const Rect r = sf->getRectInPixels();
            EXPECT_LE(r.getMaxX(), texture->getPixelsWide()) << f.name;
            EXPECT_LE(r.getMaxY(), texture->getPixelsHigh()) << f.name;
        }
        cache()->removeSpriteFramesFromFile(sheet.plist);
    }
}

// The cache keeps the first frame loaded under a name: a name in two sheets would show the
// wrong picture. Only the two tables' sheets share names (each table reloads its own).
TEST_F(ResourcesTest, OnlyTheTwoTableSheetsShareFrameNames) {
    std::map<std::string, std::vector<const Sheet*>> owners;
    for (const Sheet& sheet : manifest.sheets)
        for (const Frame& f : sheet.frames) owners[f.name].push_back(&sheet);
    for (const auto& [name, sheets] : owners) {
        if (sheets.size() == 1) continue;
        EXPECT_EQ(sheets.size(), 2u) << name;
        for (const Sheet* s : sheets) EXPECT_TRUE(s->table) << name << " is also in " << s->plist;
    }
}

TEST_F(ResourcesTest, EveryPictureLoadsAtItsSize) {
    ASSERT_FALSE(manifest.images.empty());
    for (const Picture& p : manifest.images) {
        Texture2D* t = textures()->addImage(p.file);
        ASSERT_NE(t, nullptr) << p.file;
        EXPECT_EQ(t->getPixelsWide(), p.width) << p.file;
        EXPECT_EQ(t->getPixelsHigh(), p.height) << p.file;
    }
}

// The character maps as the game creates them (cell size, first character), every cell
// holding a visible glyph.
TEST_F(ResourcesTest, CharacterMapsHaveAGlyphInEveryCell) {
    struct Case {
        const char* file;
        int cellWidth, cellHeight;
        char first;
        int cells;
    };
    const Case cases[] = {
        {"fonts/gamescore.png", 18, 23, '-', 13},
        {"fonts/coinnumber.png", 12, 22, '-', 13},
        {"fonts/number.png", 21, 31, '-', 13},
        {"fonts/leftcardnumber.png", 17, 23, '0', 10},
    };
    ASSERT_EQ(manifest.charmaps.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        engine::Label* label = engine::Label::createWithCharMap(c.file, c.cellWidth, c.cellHeight,
                                                                static_cast<int>(c.first));
        ASSERT_NE(label, nullptr);
        const Pixels pixels = readPixels(c.file);
        EXPECT_EQ(pixels.height, c.cellHeight);
        ASSERT_EQ(pixels.width, c.cellWidth * c.cells);
        for (int cell = 0; cell < c.cells; ++cell) {
            int inked = 0;
            for (int y = 0; y < c.cellHeight; ++y)
                for (int x = 0; x < c.cellWidth; ++x)
                    if (pixels.at(cell * c.cellWidth + x, y)[3] > 128) ++inked;
            EXPECT_GT(inked, 4) << "cell of '" << static_cast<char>(c.first + cell) << "'";
        }
    }
}

TEST_F(ResourcesTest, EverySoundDecodesAndLastsUnderThreeSeconds) {
    ASSERT_FALSE(manifest.sounds.empty());
    for (const std::string& file : manifest.sounds) {
        const engine::DecodedSound sound =
            engine::ReadSoundFileData(FileUtils::getInstance()->fullPathForFilename(file));
        ASSERT_TRUE(sound) << file;
        const float seconds =
            engine::soundDurationInSeconds(sound.format, sound.size, sound.frequency);
        EXPECT_GT(seconds, 0.05f) << file;
        EXPECT_LT(seconds, 3.0f) << file;
    }
}

// The sounds the tables build from numbers: the classic banker voice and pass, the regional
// voices of both speakers and the regional effects.
TEST_F(ResourcesTest, EverySoundTheTablesFormatExists) {
    std::vector<std::string> names;
    for (int voice = 0; voice <= 1; ++voice) {
        names.push_back(format("ddz_sound/%dpass.wav", voice));
        for (int score = 0; score <= 3; ++score)
            names.push_back(format("ddz_sound/%d%df.mp3", voice, score));
    }
    names.push_back("ddz_sound/allready.wav");
    names.push_back("ddz_sound/Audio_Out_Card.wav");
    for (int id = 0; id <= 24; ++id) {
        if (id >= 19 && id <= 22) {
            names.push_back(format("kravo_sound/%d.wav", id));
        } else {
            names.push_back(format("kravo_sound/man_%d.mp3", id));
            names.push_back(format("kravo_sound/wm_%d.mp3", id));
        }
    }
    for (const std::string& name : names)
        EXPECT_FALSE(FileUtils::getInstance()->fullPathForFilename(name).empty()) << name;
}

// Every card id gives the frames the hand's card is composed of: the front, the big picture
// (suit, face or joker), the small suit and the rank (or the joker's letters, or the back),
// and the grey touch mark; the regional table's small cards likewise.
TEST_F(ResourcesTest, EveryCardIdFindsTheFramesItIsComposedOf) {
    cache()->addSpriteFramesWithFile("ui/card.plist");
    cache()->addSpriteFramesWithFile("ui/KRAVO.plist");
    ASSERT_NE(frame("cardfront.png"), nullptr);
    EXPECT_EQ(frame("cardfront.png")->getOriginalSizeInPixels(), Size(114, 142));
    for (const char* always : {"card_bg.png", "graybg.png", "small_card.png", "td_icon.png"})
        EXPECT_NE(frame(always), nullptr) << always;
    for (int id = 0; id <= 54; ++id) {
        std::vector<std::string> names;
        if (id <= 51) {
            const int value = id % 13;
            const int suit = id <= 12 ? 4 : id <= 25 ? 3 : id <= 38 ? 2 : 1;
            const bool red = id <= 12 || (id >= 26 && id <= 38);
            const char* faces[] = {"blackjack", "blackqueen", "blackking"};
            names.push_back(value >= 8 && value <= 10 ? std::string(faces[value - 8]) + ".png"
                                                      : format("b0%d.png", suit));
            names.push_back(format("b0%ds.png", suit));
            names.push_back(format(red ? "r%d.png" : "b%d.png", value));
        } else if (id == 52) {
            names = {"blackjoker.png", "bjoker.png", "bjoker_small.png"};
        } else if (id == 53) {
            names = {"redjoker.png", "rjoker.png", "rjoker_small.png"};
        } else {
            names = {"smallCardBack.png", "card_bg02.png"};
        }
        for (const std::string& name : names)
            EXPECT_NE(frame(name), nullptr) << "card " << id << ": " << name;
    }
}

// Names the game formats from numbers, each in the sheet the game has loaded when it asks.
TEST_F(ResourcesTest, NumberedFramesExistForEveryNumberTheGameFormats) {
    struct Case {
        const char* plist;
        const char* pattern;
        int from, to;
    };
    const Case cases[] = {
        {"ui/loading.plist", "loading%04d.png", 1, 10},
        {"ui/sloading.plist", "sl%04d.png", 1, 15},
        {"ui/light.plist", "b%04d.png", 1, 24},
        {"ui/clock.plist", "clock%d.png", 1, 2},
        {"ui/clock.plist", "clock%d.png", 4, 4},
        {"ui/KRAVO.plist", "%d_d.png", 0, 3},
        {"ui/KRAVO.plist", "GameIconright%d0.png", 0, 1},
        {"ui/KRAVO.plist", "GameIconright%d1.png", 0, 1},
        {"ui/DDZ.plist", "GameIconleft0%d.png", 0, 1},
        {"ui/DDZ.plist", "GameIconright0%d.png", 0, 1},
    };
    for (const Case& c : cases) {
        cache()->addSpriteFramesWithFile(c.plist);
        for (int n = c.from; n <= c.to; ++n)
            EXPECT_NE(frame(format(c.pattern, n)), nullptr)
                << c.plist << ": " << format(c.pattern, n);
        cache()->removeSpriteFramesFromFile(c.plist);
    }
    for (int face = 0; face < 30; ++face)
        EXPECT_NE(textures()->addImage(format("avatar/head%d.png", face)), nullptr) << face;
}

// Hearts and diamonds (suits 2 and 4, ids 26 to 38 and 0 to 12) are red, spades and clubs
// dark; "r" ranks red and "b" ranks dark. A swapped colour would show a red spade.
TEST_F(ResourcesTest, RedAndBlackFramesAreRedAndBlack) {
    cache()->addSpriteFramesWithFile("ui/card.plist");
    const Pixels sheet = readPixels("ui/card.png");
    ASSERT_GT(sheet.width, 0);
    auto isRed = [&](const std::string& name) {
        SpriteFrame* f = frame(name);
        EXPECT_NE(f, nullptr) << name;
        if (f == nullptr) return false;
        const Rect r = f->getRectInPixels();
        long red = 0, other = 0, inked = 0;
        for (int y = static_cast<int>(r.getMinY()); y < static_cast<int>(r.getMaxY()); ++y) {
            for (int x = static_cast<int>(r.getMinX()); x < static_cast<int>(r.getMaxX()); ++x) {
                const unsigned char* p = sheet.at(x, y);
                if (p[3] < 200) continue;
                ++inked;
                red += p[0];
                other += (p[1] + p[2]) / 2;
            }
        }
        EXPECT_GT(inked, 20) << name;
        return red > other * 3;
    };
    for (int suit = 1; suit <= 4; ++suit) {
        const bool red = suit == 2 || suit == 4;
        EXPECT_EQ(isRed(format("b0%d.png", suit)), red) << "suit " << suit;
        EXPECT_EQ(isRed(format("b0%ds.png", suit)), red) << "small suit " << suit;
    }
    for (int value = 0; value <= 12; ++value) {
        EXPECT_TRUE(isRed(format("r%d.png", value))) << value;
        EXPECT_FALSE(isRed(format("b%d.png", value))) << value;
    }
    EXPECT_TRUE(isRed("rjoker.png"));
    EXPECT_FALSE(isRed("bjoker.png"));
}

// The classic table top is drawn over the side panels (z -1) and the base-card panel: it
// must be clear there and opaque on the felt (design points, y up, on 960 x 640).
TEST_F(ResourcesTest, ClassicTableTopIsClearWhereThePanelsStand) {
    const Pixels table = readPixels("ui/bg/ddz_table.png");
    ASSERT_EQ(table.width, 960);
    ASSERT_EQ(table.height, 640);
    struct Case {
        int x, y;
        bool clear;
    };
    const Case cases[] = {
        {72, 425, true},   {72, 365, true},   {132, 425, true},   // left panel
        {888, 425, true},  {888, 365, true},  {828, 425, true},   // right panel
        {480, 570, true},  {370, 520, true},  {590, 620, true},   // base cards
        {480, 300, false}, {480, 140, false}, {200, 250, false},  // felt
        {200, 25, false},  {735, 25, false},                      // bottom bar
    };
    for (const Case& c : cases) {
        const unsigned char alpha = table.at(c.x, 639 - c.y)[3];
        if (c.clear)
            EXPECT_EQ(alpha, 0) << "(" << c.x << ", " << c.y << ")";
        else
            EXPECT_EQ(alpha, 255) << "(" << c.x << ", " << c.y << ")";
    }
}

// Dialog pictures hold what the game lays on them: the tip's label from x 180 (400 wide),
// the leave dialog's buttons at 100 either side of the centre and y 220 (dialog centred at
// y 320), the report dialog's 440-point lines from x 50.
TEST_F(ResourcesTest, DialogPicturesHoldTheirLabelsAndButtons) {
    struct Case {
        const char* file;
        int minWidth, minHeight;
    };
    const Case cases[] = {
        {"ui/bg/alertbg.png", 180 + 400, 100},
        {"ui/bg/outgame.png", 2 * (100 + 75), 2 * (320 - 220 + 30)},
        // The classic message's two lines, centred 32 below the middle, clear the buttons
        // (58 high at y 50).
        {"ui/bg/ddz_jubao_bg.png", 500, 2 * (32 + 30 + 50 + 29 + 4)},
        // The regional message's box (the picture's width less 80, 40 high) holds either
        // message on one line, clear of the question above it.
        {"ui/bg/kravo_jubao_bg.png", 80 + 32 * 24, 250},
    };
    for (const Case& c : cases) {
        Texture2D* t = textures()->addImage(c.file);
        ASSERT_NE(t, nullptr) << c.file;
        EXPECT_GE(t->getPixelsWide(), c.minWidth) << c.file;
        EXPECT_GE(t->getPixelsHigh(), c.minHeight) << c.file;
    }
}

}  // namespace
