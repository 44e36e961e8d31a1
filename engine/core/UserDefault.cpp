/*
 * Keeps key-value settings in memory and saves them as an XML file in the settings directory, with
 * a one-time migration from an older XML file in the caches directory. load fills the entry map at
 * construction. Setters change the map through store, which marks it dirty, and flush writes the
 * whole map atomically with user-only permissions. Each getter first looks for its key in the
 * legacy file; a value found there is stored, flushed and removed from the legacy file. A damaged
 * file or entry is logged and skipped, and a copy of the file is kept beside it.
 */
#include "engine/core/UserDefault.h"

#include <sys/stat.h>
#include <tinyxml2.h>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/Base64.h"
#include "engine/core/FileUtils.h"
#include "engine/core/XmlText.h"
#include "engine/log/Log.h"

namespace engine {

// Created by the first getInstance and deleted by destroyInstance; the destructor flushes.
UserDefault* UserDefault::s_userDefault = nullptr;
// Path of the legacy file; it is empty when there is no caches directory, which turns off every
// legacy lookup.
std::string UserDefault::s_filePath;
bool UserDefault::s_isFilePathInitialized = false;

namespace {

constexpr const char* kLegacyFileName = "UserDefault.xml";
constexpr const char* kStoreFileName = "defaults.xml";
// Beside the settings file: the last damaged one, kept because the next flush overwrites it.
constexpr const char* kDamagedSuffix = ".damaged";
constexpr const char* kStoreRoot = "defaults";
// Only the user may read the settings: they can hold account details.
constexpr mode_t kStoreFileMode = 0600;

// Element names of the settings file, one per kind of setting.
constexpr const char* kBoolElement = "bool";
constexpr const char* kIntegerElement = "integer";
constexpr const char* kFloatElement = "float";
constexpr const char* kDoubleElement = "double";
constexpr const char* kStringElement = "string";
constexpr const char* kDataElement = "data";

// std::to_chars without a precision writes the shortest text that parses back to the same value,
// so a float or double survives a flush and a load unchanged.
template <typename Number>
std::string numberText(Number value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

template <typename Number>
bool parseNumber(const char* text, Number* value) {
    // Only text that is read in full counts: "12x" stops at x and fails, an empty text fails with
    // invalid_argument, and an out-of-range number fails with result_out_of_range.
    if (!text) return false;
    const char* end = text + strlen(text);
    auto result = std::from_chars(text, end, *value);
    return result.ec == std::errc() && result.ptr == end;
}

std::string hexText(const Data& data) {
    // Lower-case digits, two per byte, high nibble first; parseHex accepts only this form.
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(static_cast<size_t>(data.getSize()) * 2);
    for (ssize_t i = 0; i < data.getSize(); ++i) {
        out += kDigits[data.getBytes()[i] >> 4];
        out += kDigits[data.getBytes()[i] & 0x0F];
    }
    return out;
}

bool parseHex(const char* text, Data* data) {
    const size_t length = text ? strlen(text) : 0;
    // An odd count of digits cannot make whole bytes; a null text counts as empty and gives empty
    // data.
    if (length % 2 != 0) return false;
    std::string bytes(length / 2, '\0');
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        int nibble;
        if (c >= '0' && c <= '9') {
            nibble = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            nibble = c - 'a' + 10;
        } else {
            // Upper-case digits, and any other character, make the whole value fail.
            return false;
        }
        // Each digit shifts into its byte: for "a3", the digit a leaves 0x0a, then 3 makes (0x0a
        // << 4) | 3 = 0xa3.
        bytes[i / 2] = static_cast<char>((bytes[i / 2] << 4) | nibble);
    }
    data->copy(reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<ssize_t>(bytes.size()));
    return true;
}

std::string documentText(tinyxml2::XMLDocument& document) {
    // Not compact, so the rewritten legacy file keeps its line layout; CStrSize counts the
    // terminating NUL, which the string leaves out.
    tinyxml2::XMLPrinter printer(nullptr, false);
    document.Print(&printer);
    return std::string(printer.CStr(),
                       static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    if (!s_isFilePathInitialized) initXmlFilePath();
    if (!s_userDefault) s_userDefault = new UserDefault();
    return s_userDefault;
}

void UserDefault::destroyInstance() {
    delete s_userDefault;
    s_userDefault = nullptr;
}

UserDefault::UserDefault() {
    FileUtils* files = FileUtils::getInstance();
    const std::string directory = files ? files->getSettingsDirectory() : "";
    // Without a settings directory _storePath stays empty, so load is never called and flush
    // writes nothing; settings live only in memory.
    if (directory.empty()) {
        log("User defaults: no settings directory; settings last only while the program runs");
    } else {
        _storePath = directory + kStoreFileName;
        // Only this process writes the settings, and it has not started yet: a temporary
        // left by another run is the remains of an interrupted write.
        FileUtils::removeStaleTemporaries(_storePath);
        load();
    }
}

// Writes any change not yet flushed; flush does nothing when the map is unchanged or there is no
// store path.
UserDefault::~UserDefault() { flush(); }

const std::string& UserDefault::getXMLFilePath() {
    if (!s_isFilePathInitialized) initXmlFilePath();
    return s_filePath;
}

void UserDefault::initXmlFilePath() {
    FileUtils* files = FileUtils::getInstance();
    const std::string caches = files ? files->getCachesDirectory() : "";
    // An empty path makes getXMLNodeForKey return at once, so no legacy migration happens.
    s_filePath = caches.empty() ? "" : caches + kLegacyFileName;
    s_isFilePathInitialized = true;
}

// ---------------------------------------------------------------------------------------------
// The settings file

void UserDefault::load() {
    if (!FileUtils::getInstance()->isFileExist(_storePath)) {
        // Only a regular file holds settings; a named pipe or a directory in its place is
        // named once, never opened, and the next flush puts a file there.
        struct stat status {};
        // A path that does not exist at all fails stat, and load returns silently with empty
        // settings.
        if (stat(_storePath.c_str(), &status) == 0)
            log("User defaults: %s is not a regular file; starting from empty settings",
                _storePath.c_str());
        return;
    }
    const Data bytes = FileUtils::getInstance()->getDataFromFile(_storePath);
    // Read as bytes so that a damaged file can be kept whole; parsed up to its first NUL.
    std::string fileText;
    if (!bytes.isNull()) {
        fileText.assign(reinterpret_cast<const char*>(bytes.getBytes()),
                        static_cast<size_t>(bytes.getSize()));
        // Cuts the text at its first NUL: the bytes "<defaults/>\0junk" parse as "<defaults/>",
        // while bytes keeps the whole file for any damaged copy.
        fileText.resize(strlen(fileText.c_str()));
    }
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLElement* root = nullptr;
    if (document.Parse(fileText.c_str(), fileText.size()) == tinyxml2::XML_SUCCESS)
        root = document.RootElement();
    // A failed parse, an empty document or a root with any name other than defaults counts as
    // damage. The map stays empty, and the first flush after a change replaces the file.
    if (!root || strcmp(root->Name(), kStoreRoot) != 0) {
        if (keepDamagedCopy(bytes)) {
            log("User defaults: %s is damaged; kept a copy as %s%s and starting from empty "
                "settings",
                _storePath.c_str(), _storePath.c_str(), kDamagedSuffix);
        } else {
            log("User defaults: %s is damaged; starting from empty settings", _storePath.c_str());
        }
        return;
    }
    bool skipped = false;
    for (auto* element = root->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        const char* key = element->Attribute("key");
        const char* name = element->Name();
        // An element without text, such as <string key="k"/>, reads as empty text. That gives an
        // empty string, false for a bool and empty data, and it fails the number kinds.
        const char* text = element->GetText() ? element->GetText() : "";
        Entry entry;
        bool ok = true;
        // An element without a key attribute is always skipped, whatever its kind.
        if (!key) {
            ok = false;
        } else if (strcmp(name, kBoolElement) == 0) {
            // Any text other than exactly "true" reads as false, so a bool setting is never
            // skipped.
            entry.value = Value(strcmp(text, "true") == 0);
        } else if (strcmp(name, kIntegerElement) == 0) {
            int number = 0;
            ok = parseNumber(text, &number);
            entry.value = Value(number);
        } else if (strcmp(name, kFloatElement) == 0) {
            float number = 0;
            ok = parseNumber(text, &number);
            entry.value = Value(number);
        } else if (strcmp(name, kDoubleElement) == 0) {
            double number = 0;
            ok = parseNumber(text, &number);
            entry.value = Value(number);
        } else if (strcmp(name, kStringElement) == 0) {
            entry.value = Value(std::string(text));
        } else if (strcmp(name, kDataElement) == 0) {
            entry.isBytes = true;
            ok = parseHex(text, &entry.bytes);
        } else {
            // Unknown element names are skipped like damaged values.
            ok = false;
        }
        if (!ok) {
            log("User defaults: skipping a damaged <%s> setting on line %d of %s", name,
                element->GetLineNum(), _storePath.c_str());
            skipped = true;
            continue;
        }
        // A key that appears twice keeps its last valid element.
        _entries[key] = std::move(entry);
    }
    // The skipped settings vanish from the file at the next flush.
    if (skipped && keepDamagedCopy(bytes)) {
        log("User defaults: kept a copy of %s as %s%s", _storePath.c_str(), _storePath.c_str(),
            kDamagedSuffix);
    }
}

void UserDefault::flush() {
    // Nothing is written until a setter has changed something; without a store path, changes stay
    // in memory.
    if (!_dirty || _storePath.empty()) return;
    // Sorted keys: the same settings always make the same file.
    std::vector<const std::pair<const std::string, Entry>*> sorted;
    for (const auto& item : _entries) sorted.push_back(&item);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });

    // Each entry becomes one line such as <integer key="level">5</integer>, with its key and text
    // passed through appendXmlEscaped.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<defaults>\n";
    for (const auto* item : sorted) {
        const std::string& key = item->first;
        const Entry& entry = item->second;
        std::string text;
        const char* element = written(entry, &text);
        out += "\t<";
        out += element;
        out += " key=\"";
        appendXmlEscaped(out, key);
        out += "\">";
        appendXmlEscaped(out, text);
        out += "</";
        out += element;
        out += ">\n";
    }
    out += "</defaults>\n";
    // _dirty is cleared only after a successful write, so after a failed write the next flush
    // tries again.
    if (FileUtils::writeFileAtomically(_storePath, out.data(), out.size(), kStoreFileMode)) {
        _dirty = false;
    } else {
        log("User defaults: could not write %s", _storePath.c_str());
    }
}

// Maps an entry to its element name and its text form. The same mapping writes the file and, in
// store, compares two entries. Byte entries always come out as hex, whatever their Value holds.
const char* UserDefault::written(const Entry& entry, std::string* text) {
    if (entry.isBytes) {
        *text = hexText(entry.bytes);
        return kDataElement;
    }
    switch (entry.value.getType()) {
        case Value::Type::BOOLEAN:
            *text = entry.value.asBool() ? "true" : "false";
            return kBoolElement;
        case Value::Type::INTEGER:
            *text = numberText(entry.value.asInt());
            return kIntegerElement;
        case Value::Type::FLOAT:
            *text = numberText(entry.value.asFloat());
            return kFloatElement;
        case Value::Type::DOUBLE:
            *text = numberText(entry.value.asDouble());
            return kDoubleElement;
        // Strings, and any other Value type, are written through asString as string elements, so
        // they load back as strings.
        default:
            *text = entry.value.asString();
            return kStringElement;
    }
}

const UserDefault::Entry* UserDefault::find(const char* key) const {
    if (!key) return nullptr;
    // A null key finds nothing; otherwise the pointer stays valid until that key is erased.
    auto found = _entries.find(key);
    return found == _entries.end() ? nullptr : &found->second;
}

void UserDefault::store(const char* key, Entry entry) {
    if (!key) return;
    // Any value for the key still in the legacy file is removed first, so a later getter cannot
    // migrate it over the newly set value.
    deleteNodeByKey(key);
    // Storing what is already there leaves nothing to flush: a caller that stores the same
    // value on every event (a login server repeating its reply) must not rewrite the file.
    if (const Entry* current = find(key)) {
        std::string currentText;
        std::string newText;
        // The comparison goes through the written form. Storing int 5 over int 5 gives "integer"
        // and "5" both times, so store returns without marking the map dirty. Storing float 5 over
        // int 5 differs in element, so the entry is replaced.
        if (written(*current, &currentText) == written(entry, &newText) && currentText == newText)
            return;
    }
    // Setters only mark the map dirty. The file changes at the next flush, such as the ones in the
    // destructor, deleteValueForKey and migrate.
    _entries[key] = std::move(entry);
    _dirty = true;
}

void UserDefault::deleteValueForKey(const char* key) {
    if (key && _entries.erase(key) > 0) _dirty = true;
    // Flushes even when the key was absent; flush then returns at once unless earlier changes are
    // pending.
    flush();
}

bool UserDefault::keepDamagedCopy(const Data& bytes) const {
    // An empty file holds nothing worth keeping, and must not replace an older copy that may.
    if (bytes.isNull()) return false;
    return FileUtils::writeFileAtomically(_storePath + kDamagedSuffix, bytes.getBytes(),
                                          static_cast<size_t>(bytes.getSize()), kStoreFileMode);
}

// ---------------------------------------------------------------------------------------------
// The legacy file

tinyxml2::XMLElement* UserDefault::getXMLNodeForKey(
    const char* key, std::unique_ptr<tinyxml2::XMLDocument>* document) {
    const std::string& path = getXMLFilePath();
    // Matches the key against element names directly under the legacy root, not against
    // attributes. The parsed document is handed out only when a node is found, because the node
    // lives inside it.
    if (!key || path.empty() || !FileUtils::getInstance()->isFileExist(path)) return nullptr;

    const std::string text = FileUtils::getInstance()->getStringFromFile(path);
    if (text.empty()) {
        log("can not read xml file");
        return nullptr;
    }
    auto parsed = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    // The parse result is not read; a failed parse leaves no root element, and the lookup ends
    // below.
    parsed->Parse(text.c_str(), text.size());
    tinyxml2::XMLElement* root = parsed->FirstChildElement();
    if (!root) {
        log("read root node error");
        return nullptr;
    }
    tinyxml2::XMLElement* node = root->FirstChildElement();
    if (!node) {
        // A legacy file whose root has no children holds nothing more to migrate and is removed.
        FileUtils::getInstance()->removeFile(path);
        return nullptr;
    }
    for (; node; node = node->NextSiblingElement()) {
        if (strcmp(node->Name(), key) == 0) {
            *document = std::move(parsed);
            return node;
        }
    }
    return nullptr;
}

void UserDefault::deleteNode(std::unique_ptr<tinyxml2::XMLDocument> document,
                             tinyxml2::XMLElement* node) {
    if (!document || !node) return;
    // Removes the node from the caller's parsed copy and writes the whole document back over the
    // legacy file.
    document->DeleteNode(node);
    const std::string text = documentText(*document);
    if (!FileUtils::writeFileAtomically(getXMLFilePath(), text.data(), text.size(),
                                        kStoreFileMode)) {
        log("User defaults: could not rewrite %s", getXMLFilePath().c_str());
    }
}

void UserDefault::deleteNodeByKey(const char* key) {
    std::unique_ptr<tinyxml2::XMLDocument> document;
    if (tinyxml2::XMLElement* node = getXMLNodeForKey(key, &document))
        deleteNode(std::move(document), node);
}

template <typename T, typename Parse, typename Store>
bool UserDefault::migrate(const char* key, T* result, Parse parse, Store store) {
    std::unique_ptr<tinyxml2::XMLDocument> document;
    tinyxml2::XMLElement* node = getXMLNodeForKey(key, &document);
    if (!node) return false;
    const tinyxml2::XMLNode* child = node->FirstChild();
    // An empty legacy element is deleted, and the getter falls back to the map.
    if (!child) {
        deleteNode(std::move(document), node);
        return false;
    }
    // Only the data parser can fail here; its legacy element then stays in place, and the getter
    // falls back to the map.
    if (!parse(child->Value(), result)) return false;
    // The store callback runs the matching setter, whose store also removes the legacy node
    // through deleteNodeByKey. flush then writes the value to the settings file before this
    // document is rewritten without the node.
    store(*result);
    flush();
    deleteNode(std::move(document), node);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Getters and setters

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    bool value = false;
    auto parse = [](const char* text, bool* out) {
        *out = strcmp(text, "true") == 0;
        return true;
    };
    // On the first read a legacy value wins and moves into the map; later reads find no legacy
    // node and use the map.
    if (migrate(key, &value, parse, [&](bool v) { setBoolForKey(key, v); })) return value;
    const Entry* entry = find(key);
    // A key that holds bytes is treated as missing and gives the default.
    return entry && !entry->isBytes ? entry->value.asBool() : defaultValue;
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    int value = 0;
    auto parse = [](const char* text, int* out) {
        *out = atoi(text);
        return true;
    };
    if (migrate(key, &value, parse, [&](int v) { setIntegerForKey(key, v); })) return value;
    const Entry* entry = find(key);
    return entry && !entry->isBytes ? entry->value.asInt() : defaultValue;
}

float UserDefault::getFloatForKey(const char* key, float defaultValue) {
    float value = 0;
    auto parse = [](const char* text, float* out) {
        *out = static_cast<float>(atof(text));
        return true;
    };
    if (migrate(key, &value, parse, [&](float v) { setFloatForKey(key, v); })) return value;
    const Entry* entry = find(key);
    return entry && !entry->isBytes ? entry->value.asFloat() : defaultValue;
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue) {
    double value = 0;
    auto parse = [](const char* text, double* out) {
        *out = atof(text);
        return true;
    };
    if (migrate(key, &value, parse, [&](double v) { setDoubleForKey(key, v); })) return value;
    const Entry* entry = find(key);
    return entry && !entry->isBytes ? entry->value.asDouble() : defaultValue;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    std::string value;
    auto parse = [](const char* text, std::string* out) {
        *out = text;
        return true;
    };
    if (migrate(key, &value, parse, [&](const std::string& v) { setStringForKey(key, v); }))
        return value;
    const Entry* entry = find(key);
    return entry && !entry->isBytes ? entry->value.asString() : defaultValue;
}

Data UserDefault::getDataForKey(const char* key, const Data& defaultValue) {
    Data value;
    // Legacy data is base64, unlike the hex of the settings file. A decode that gives no bytes
    // fails and frees any buffer, so the element stays in the legacy file.
    auto parse = [](const char* text, Data* out) {
        unsigned char* decoded = nullptr;
        int length = base64Decode(reinterpret_cast<const unsigned char*>(text),
                                  static_cast<unsigned int>(strlen(text)), &decoded);
        if (length <= 0 || !decoded) {
            free(decoded);
            return false;
        }
        out->fastSet(decoded, length);
        return true;
    };
    if (migrate(key, &value, parse, [&](const Data& v) { setDataForKey(key, v); })) return value;
    const Entry* entry = find(key);
    // Only an entry stored as bytes answers; an entry holding a value gives the default.
    return entry && entry->isBytes ? entry->bytes : defaultValue;
}

void UserDefault::setBoolForKey(const char* key, bool value) {
    store(key, Entry{Value(value), Data(), false});
}

void UserDefault::setIntegerForKey(const char* key, int value) {
    store(key, Entry{Value(value), Data(), false});
}

void UserDefault::setFloatForKey(const char* key, float value) {
    store(key, Entry{Value(value), Data(), false});
}

void UserDefault::setDoubleForKey(const char* key, double value) {
    store(key, Entry{Value(value), Data(), false});
}

void UserDefault::setStringForKey(const char* key, const std::string& value) {
    // The file keeps texts up to their first NUL; memory keeps the same, so a value reads
    // back the same before and after a restart.
    store(key, Entry{Value(std::string(value.c_str())), Data(), false});
}

void UserDefault::setDataForKey(const char* key, const Data& value) {
    // The Value is left empty; isBytes alone marks the entry as data, which written and
    // getDataForKey check.
    store(key, Entry{Value(), value, true});
}

}  // namespace engine
