#pragma once
// One bitmap-font (".fnt") file read into tables: a definition per character (its rectangle
// in the font image, offsets and advance), kerning pairs, the line height, the padding and
// the image's path. Files come in the text form (lines of name=value fields) or the binary
// form (starting with "BMF"). Each file is read once and kept in a process-wide cache until
// FontFNT::purgeCachedData.
//
// Every read of the binary form is bounded by its block, so a short or lying block is read
// only as far as it goes.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

struct BMFontDef {
    unsigned int charID = 0;
    Rect rect;  // pixels of the image
    short xOffset = 0;
    short yOffset = 0;
    short xAdvance = 0;
};

struct BMFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class BMFontConfiguration : public Ref {
  public:
    // The cached configuration of `fntFile` (no extra reference), or a newly read one that is
    // cached and returned autoreleased; null when the file cannot be read.
    static BMFontConfiguration* create(const std::string& fntFile);
    // Releases every cached configuration and forgets the cache.
    static void purgeCache();

    BMFontConfiguration() = default;
    ~BMFontConfiguration() override = default;

    bool initWithFNTfile(const std::string& fntFile);

    // The character set of the file, or null when it cannot be read or is not a font.
    std::unique_ptr<std::set<unsigned int>> parseConfigFile(const std::string& fntFile);
    // The same for bytes already read; `fntFile` anchors the image path.
    std::unique_ptr<std::set<unsigned int>> parseConfigData(const unsigned char* data, size_t size,
                                                            const std::string& fntFile);
    std::unique_ptr<std::set<unsigned int>> parseBinaryConfigFile(const unsigned char* data,
                                                                  size_t size,
                                                                  const std::string& fntFile);

    // Line readers of the text form.
    void parseInfoArguments(const std::string& line);
    void parseCommonArguments(const std::string& line);
    void parseImageFileName(const std::string& line, const std::string& fntFile);
    void parseCharacterDefinition(const std::string& line, BMFontDef& characterDefinition);
    void parseKerningEntry(const std::string& line);

    // (low 16 bits of first) × 65536 + (low 16 bits of second).
    static uint32_t kerningKey(uint32_t first, uint32_t second);
    // The amount of the pair, 0 when the file has none.
    int getKerningAmount(uint32_t first, uint32_t second) const;

    const std::unordered_map<unsigned int, BMFontDef>& getFontDefDictionary() const {
        return _fontDefDictionary;
    }
    const std::unordered_map<uint32_t, int>& getKerningDictionary() const {
        return _kerningDictionary;
    }
    const std::set<unsigned int>* getCharacterSet() const { return _characterSet.get(); }
    // The ids in the order the file defines them, repeats included.
    const std::vector<unsigned int>& getDefinitionOrder() const { return _definitionOrder; }
    const std::string& getAtlasName() const { return _atlasName; }
    int getCommonHeight() const { return _commonHeight; }
    const BMFontPadding& getPadding() const { return _padding; }
    int getFontSize() const { return _fontSize; }

  private:
    void addCharacter(const BMFontDef& def, std::set<unsigned int>& characterSet);

    std::unordered_map<unsigned int, BMFontDef> _fontDefDictionary;
    int _commonHeight = 0;
    BMFontPadding _padding;
    std::string _atlasName;
    // A pair the file names twice keeps the later amount.
    std::unordered_map<uint32_t, int> _kerningDictionary;
    std::unique_ptr<std::set<unsigned int>> _characterSet;
    std::vector<unsigned int> _definitionOrder;
    int _fontSize = 0;
};

}  // namespace engine
