/*
 * Loads a bitmap-font description, either as text lines or as the binary form that starts with
 * "BMF", into a BMFontConfiguration's character definitions, kerning pairs, font size, padding,
 * line height and atlas path. create first looks the file up in a process-wide cache keyed by file
 * name. Only on a miss does it build one through initWithFNTfile, parseConfigFile and
 * parseConfigData, which picks the binary or the text parser. Both parsers store characters
 * through addCharacter and kerning under the packed key of kerningKey, and purgeCache drops the
 * whole cache at once.
 */
#include "engine/renderer/text/BMFontConfiguration.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "engine/core/Data.h"
#include "engine/core/FileUtils.h"
#include "engine/core/RefPtr.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

constexpr size_t kBinaryHeadSize = 4;  // "BMF" and a version byte
constexpr size_t kBlockHeadSize = 5;   // type byte and 32-bit size
// A char record is a 32-bit id followed by seven 16-bit fields read at offsets 4 to 17; bytes 18
// and 19 are not read.
constexpr size_t kCharRecordSize = 20;
constexpr size_t kKerningRecordSize = 10;

enum BlockType : unsigned char { kInfo = 1, kCommon = 2, kPages = 3, kChars = 4, kKerning = 5 };

// Offsets inside the binary blocks.
constexpr size_t kInfoFontSize = 0;
// The four padding bytes sit at 7 to 10, so kInfoPaddingEnd is the smallest info block that holds
// all of them.
constexpr size_t kInfoPaddingTop = 7;
constexpr size_t kInfoPaddingEnd = 11;
constexpr size_t kCommonLineHeight = 0;

// Configurations by file, each holding one reference; made on first use, gone with purgeCache.
using ConfigurationCache = std::map<std::string, RefPtr<BMFontConfiguration>>;

// Returns a reference to the pointer, so create can allocate the map lazily and purgeCache can
// null it.
ConfigurationCache*& configurationCache() {
    static ConfigurationCache* cache = nullptr;
    return cache;
}

// Little-endian: the bytes 01 02 00 00 give 0x0201 = 513.
uint32_t readU32(const unsigned char* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t readU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool startsWith(const std::string& line, const char* prefix) {
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

// The text after the first occurrence of `name` at or after `from`, with `from` moved to it;
// null when the line has no such field.
const char* findField(const std::string& line, const char* name, size_t& from) {
    // The field is matched as a plain substring. `from` is left at the start of the name, so each
    // later search in a char or kerning line begins there, and fields must appear in the order
    // they are asked for.
    const size_t at = line.find(name, from);
    if (at == std::string::npos) return nullptr;
    from = at;
    return line.c_str() + at + std::strlen(name);
}

}  // namespace

// A hit returns the cached object as it is. A file that fails to parse is not cached, so the next
// create for it tries again.
BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile) {
    auto*& cache = configurationCache();
    if (cache == nullptr) cache = new ConfigurationCache();
    auto it = cache->find(fntFile);
    if (it != cache->end()) return it->second.get();
    auto configuration = RefPtr<BMFontConfiguration>::adopt(new BMFontConfiguration());
    if (!configuration->initWithFNTfile(fntFile)) return nullptr;
    BMFontConfiguration* made = configuration.get();
    (*cache)[fntFile] = std::move(configuration);
    // The caller's reference, as every create gives one.
    made->retain();
    made->autorelease();
    return made;
}

void BMFontConfiguration::purgeCache() {
    auto*& cache = configurationCache();
    // Out of reach before the configurations are released.
    const std::unique_ptr<ConfigurationCache> leaving(cache);
    cache = nullptr;
}

// Only the three collections are cleared; font size, padding, line height and atlas name keep
// earlier values until a parsed line or block overwrites them.
bool BMFontConfiguration::initWithFNTfile(const std::string& fntFile) {
    _fontDefDictionary.clear();
    _kerningDictionary.clear();
    _definitionOrder.clear();
    _characterSet = parseConfigFile(fntFile);
    return _characterSet != nullptr;
}

std::unique_ptr<std::set<unsigned int>> BMFontConfiguration::parseConfigFile(
    const std::string& fntFile) {
    const Data data = FileUtils::getInstance()->getDataFromFile(fntFile);
    // Covers both an unreadable file and an empty one.
    if (data.getSize() <= 0) {
        log("BMFontConfiguration: cannot read \"%s\"", fntFile.c_str());
        return nullptr;
    }
    return parseConfigData(data.getBytes(), static_cast<size_t>(data.getSize()), fntFile);
}

std::unique_ptr<std::set<unsigned int>> BMFontConfiguration::parseConfigData(
    const unsigned char* data, size_t size, const std::string& fntFile) {
    if (data == nullptr || size == 0) return nullptr;
    // The magic is checked before the zero-byte test, so binary data is never taken as text.
    if (size >= 3 && std::memcmp(data, "BMF", 3) == 0) {
        return parseBinaryConfigFile(data, size, fntFile);
    }
    if (data[0] == 0) {
        log("BMFontConfiguration: \"%s\" is not a font file", fntFile.c_str());
        return nullptr;
    }
    // The text ends at its first zero byte.
    const size_t length = strnlen(reinterpret_cast<const char*>(data), size);
    const std::string text(reinterpret_cast<const char*>(data), length);
    auto characterSet = std::make_unique<std::set<unsigned int>>();

    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();  // a last line without a line feed
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (startsWith(line, "info face")) {
            parseInfoArguments(line);
        } else if (startsWith(line, "common lineHeight")) {
            parseCommonArguments(line);
        } else if (startsWith(line, "page id")) {
            parseImageFileName(line, fntFile);
        } else if (startsWith(line, "chars c")) {
            continue;
        } else if (startsWith(line, "char")) {
            // Each line starts from a default BMFontDef, so fields the line lacks keep their
            // defaults.
            BMFontDef def;
            parseCharacterDefinition(line, def);
            addCharacter(def, *characterSet);
        } else if (startsWith(line, "kerning first")) {
            parseKerningEntry(line);
        }
    }
    return characterSet;
}

void BMFontConfiguration::addCharacter(const BMFontDef& def, std::set<unsigned int>& characterSet) {
    // A repeated id replaces the earlier definition here but appears twice in _definitionOrder;
    // the set keeps it once.
    _fontDefDictionary[def.charID] = def;
    _definitionOrder.push_back(def.charID);
    characterSet.insert(def.charID);
}

void BMFontConfiguration::parseInfoArguments(const std::string& line) {
    size_t from = 0;
    if (const char* size = findField(line, "size=", from)) std::sscanf(size, "%d", &_fontSize);
    // Reset so that size and padding are found in either order.
    from = 0;
    if (const char* padding = findField(line, "padding=", from)) {
        // sscanf stops at the first mismatch: "padding=2,3" sets top and right only and leaves
        // bottom and left unchanged.
        std::sscanf(padding, "%d,%d,%d,%d", &_padding.top, &_padding.right, &_padding.bottom,
                    &_padding.left);
    }
}

void BMFontConfiguration::parseCommonArguments(const std::string& line) {
    size_t from = 0;
    if (const char* height = findField(line, "lineHeight=", from)) {
        std::sscanf(height, "%d", &_commonHeight);
    }
}

void BMFontConfiguration::parseImageFileName(const std::string& line, const std::string& fntFile) {
    int pageId = 0;
    // Every page line overwrites _atlasName, so the last page named wins.
    std::sscanf(line.c_str(), "page id=%d", &pageId);  // one page only: the id is not used
    const size_t open = line.find('"');
    if (open == std::string::npos) return;
    // Without a closing quote the name runs to the end of the line.
    const size_t close = line.find('"', open + 1);
    const std::string name =
        line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    _atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(name, fntFile);
}

void BMFontConfiguration::parseCharacterDefinition(const std::string& line, BMFontDef& def) {
    size_t from = 0;
    if (const char* v = findField(line, "id=", from)) std::sscanf(v, "%u", &def.charID);
    if (const char* v = findField(line, "x=", from)) std::sscanf(v, "%f", &def.rect.origin.x);
    if (const char* v = findField(line, "y=", from)) std::sscanf(v, "%f", &def.rect.origin.y);
    if (const char* v = findField(line, "width=", from)) {
        std::sscanf(v, "%f", &def.rect.size.width);
    }
    if (const char* v = findField(line, "height=", from)) {
        std::sscanf(v, "%f", &def.rect.size.height);
    }
    // %hd reads into the short offset and advance fields of BMFontDef.
    if (const char* v = findField(line, "xoffset=", from)) std::sscanf(v, "%hd", &def.xOffset);
    if (const char* v = findField(line, "yoffset=", from)) std::sscanf(v, "%hd", &def.yOffset);
    if (const char* v = findField(line, "xadvance=", from)) std::sscanf(v, "%hd", &def.xAdvance);
}

void BMFontConfiguration::parseKerningEntry(const std::string& line) {
    int first = 0;
    int second = 0;
    int amount = 0;
    size_t from = 0;
    if (const char* v = findField(line, "first=", from)) std::sscanf(v, "%d", &first);
    if (const char* v = findField(line, "second=", from)) std::sscanf(v, "%d", &second);
    if (const char* v = findField(line, "amount=", from)) std::sscanf(v, "%d", &amount);
    _kerningDictionary[kerningKey(static_cast<uint32_t>(first), static_cast<uint32_t>(second))] =
        amount;
}

uint32_t BMFontConfiguration::kerningKey(uint32_t first, uint32_t second) {
    // Only the low 16 bits of each code count: first 0x41 and second 0x56 give 0x00410056, and
    // 0x10041 shares its key with 0x41.
    return ((first & 0xFFFF) << 16) | (second & 0xFFFF);
}

int BMFontConfiguration::getKerningAmount(uint32_t first, uint32_t second) const {
    auto it = _kerningDictionary.find(kerningKey(first, second));
    // A pair with no entry has no kerning, so 0.
    return it == _kerningDictionary.end() ? 0 : it->second;
}

std::unique_ptr<std::set<unsigned int>> BMFontConfiguration::parseBinaryConfigFile(
    const unsigned char* data, size_t size, const std::string& fntFile) {
    auto characterSet = std::make_unique<std::set<unsigned int>>();
    size_t offset = kBinaryHeadSize;
    // The first test keeps `size - offset` from wrapping. With size 9 and offset 4 exactly one
    // block head fits, and any shorter tail ends the loop.
    while (offset <= size && size - offset >= kBlockHeadSize) {
        const unsigned char type = data[offset];
        const uint32_t blockSize = readU32(data + offset + 1);
        const size_t dataStart = offset + kBlockHeadSize;
        // Compared against the room left rather than as `dataStart + blockSize`, so a huge size
        // cannot wrap around.
        if (blockSize > size - dataStart) break;  // the block runs past the file
        const unsigned char* block = data + dataStart;
        switch (type) {
            case kInfo:
                if (blockSize >= kInfoFontSize + 2) {
                    // Keeps the high 16 bits of the old _fontSize and replaces the low 16 with the
                    // unsigned field: from 0, the bytes 20 00 give 32.
                    _fontSize = static_cast<int>((static_cast<uint32_t>(_fontSize) & ~0xFFFFu) |
                                                 readU16(block + kInfoFontSize));
                }
                if (blockSize >= kInfoPaddingEnd) {
                    _padding.top = block[kInfoPaddingTop];
                    _padding.right = block[kInfoPaddingTop + 1];
                    _padding.bottom = block[kInfoPaddingTop + 2];
                    _padding.left = block[kInfoPaddingTop + 3];
                }
                break;
            case kCommon:
                if (blockSize >= kCommonLineHeight + 2) {
                    _commonHeight = readU16(block + kCommonLineHeight);
                }
                break;
            case kPages: {
                // The name stops at the first zero byte or the block's end, so only the first page
                // name of the block is used.
                const size_t nameLength = strnlen(reinterpret_cast<const char*>(block), blockSize);
                const std::string name(reinterpret_cast<const char*>(block), nameLength);
                _atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(name, fntFile);
                break;
            }
            case kChars:
                // Bytes after the last whole record are ignored: a 45-byte block yields two
                // records.
                for (size_t i = 0; i + kCharRecordSize <= blockSize; i += kCharRecordSize) {
                    const unsigned char* r = block + i;
                    BMFontDef def;
                    def.charID = readU32(r);
                    def.rect.origin.x = readU16(r + 4);
                    def.rect.origin.y = readU16(r + 6);
                    def.rect.size.width = readU16(r + 8);
                    def.rect.size.height = readU16(r + 10);
                    // The cast reads the field as signed, so 0xFFFE becomes -2.
                    def.xOffset = static_cast<short>(readU16(r + 12));
                    def.yOffset = static_cast<short>(readU16(r + 14));
                    def.xAdvance = static_cast<short>(readU16(r + 16));
                    addCharacter(def, *characterSet);
                }
                break;
            case kKerning:
                for (size_t i = 0; i + kKerningRecordSize <= blockSize; i += kKerningRecordSize) {
                    const unsigned char* r = block + i;
                    // Both 32-bit codes go through kerningKey, and the amount is read as a signed
                    // 16-bit value.
                    _kerningDictionary[kerningKey(readU32(r), readU32(r + 4))] =
                        static_cast<int16_t>(readU16(r + 8));
                }
                break;
            default:
                break;
        }
        // Blocks of unknown type are skipped by their size alone.
        offset = dataStart + blockSize;
    }
    // A file without a chars block still succeeds, with an empty set.
    return characterSet;
}

}  // namespace engine
