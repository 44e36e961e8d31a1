/*
 * Turns a Document into the bytes of a scene file through a BitStream that writes Elias-gamma
 * integers, tagged floats and length-prefixed strings, each aligned to a whole byte. The Encoder
 * walks the sequences and then the node tree into a body stream, and it adds every name to a
 * string table as it goes. Only after that does it write the header, because the header holds that
 * table. Damage options in the Document replace counts or indexes while the real lists are still
 * written, so the output can disagree with itself on purpose. Lookup tables give the field kinds
 * and names of each property-type code, and small helpers build properties and single-field
 * encodings.
 */
#include "tools/scenefile/SceneWriter.h"

#include <cmath>
#include <cstring>
#include <map>

namespace scenetool {

namespace {

using K = Item::Kind;

// Bits go into each byte from the least significant up; every field starts on a whole byte.
class BitStream {
  public:
    // Starts a new zero byte whenever the previous one is full or the stream was just aligned,
    // then sets bit position _bit in it; for example true, false, true on an aligned stream give
    // the single byte 0x05.
    void bit(bool value) {
        if (_bit == 0) _bytes.push_back('\0');
        if (value) _bytes.back() = static_cast<char>(_bytes.back() | (1 << _bit));
        _bit = (_bit + 1) % 8;
    }
    // Only resets the position, so the next bit() opens a fresh byte and the rest of the current
    // byte stays zero padding; aligning twice in a row adds nothing.
    void align() { _bit = 0; }
    void byte(uint8_t value) {
        align();
        _bytes.push_back(static_cast<char>(value));
    }
    void bytes(const std::string& raw) {
        align();
        _bytes += raw;
    }
    // Elias-gamma code of v (at least 1): n zero bits, a one bit, the low n bits of v from
    // the most significant down.
    void gamma(uint64_t v) {
        align();
        // n ends as the index of v's highest set bit: for v = 5 (binary 101) n = 2, giving the
        // bits 0,0,1,0,1, which land in one byte as 0x14. A v of 0 ends with n = 0 and is written
        // like 1.
        int n = 0;
        while ((v >> (n + 1)) != 0) ++n;
        for (int i = 0; i < n; ++i) bit(false);
        bit(true);
        for (int i = n - 1; i >= 0; --i) bit(((v >> i) & 1u) != 0);
        // The closing align pads the code to a whole byte so the next field starts fresh.
        align();
    }
    // Shifted by one because gamma cannot code zero: 0 becomes gamma(1), the byte 0x01, and 4
    // becomes gamma(5), the byte 0x14.
    void unsignedInt(uint32_t value) { gamma(static_cast<uint64_t>(value) + 1); }
    void signedInt(int32_t value) {
        // 0, 1, -1, 2, -2 ... are the codes 1, 3, 2, 5, 4 ...
        const int64_t wide = value;
        if (wide > 0)
            gamma(static_cast<uint64_t>(2 * wide + 1));
        else if (wide < 0)
            gamma(static_cast<uint64_t>(-2 * wide));
        else
            gamma(1);
    }
    void rawFloat(float value) {
        // Type byte 5 marks the 4-byte form; the float's bit pattern follows least-significant
        // byte first on any host, because it is taken apart by shifts.
        byte(5);
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 4; ++i) _bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    }
    // The shortest form: a constant, a small whole number, or the 4 bytes.
    void real(double wide) {
        // Every test runs on the value rounded to float, so a double that only rounds to 1.0f
        // still gets the one-byte constant.
        const auto value = static_cast<float>(wide);
        // Negative zero fails this test and falls through to the later checks.
        if (value == 0.0f && !std::signbit(value)) return byte(0);
        if (value == 1.0f) return byte(1);
        if (value == -1.0f) return byte(2);
        if (value == 0.5f) return byte(3);
        // Whole numbers below 1e9 in size become type byte 4 followed by a signed gamma code, so
        // 3.0 gives 0x04 0x1C. NaN fails the equality and infinities fail the size check, so both
        // take the 4-byte form.
        if (std::nearbyint(value) == value && std::fabs(value) < 1e9f) {
            byte(4);
            return signedInt(static_cast<int32_t>(value));
        }
        rawFloat(value);
    }
    void text(const std::string& value) {
        // The length is two bytes, high byte first, so longer text is cut to its first 65535
        // bytes. Only the first length byte aligns; the low byte and the text follow it directly.
        const size_t length = value.size() > 0xFFFF ? 0xFFFF : value.size();
        byte(static_cast<uint8_t>(length >> 8));
        _bytes.push_back(static_cast<char>(length & 0xFF));
        _bytes.append(value, 0, length);
    }
    const std::string& data() const { return _bytes; }

  private:
    std::string _bytes;
    int _bit = 0;
};

class Encoder {
  public:
    explicit Encoder(const Document& document) : _document(document) {}

    // The body is encoded first because interning its names is what fills _table, and the header,
    // which comes first in the file, must list that table.
    std::string run() {
        sequences();
        node(_document.root);

        BitStream head;
        head.bytes("bncs");
        head.unsignedInt(_document.version);
        head.byte(_document.scriptControlled ? 1 : 0);
        // Extra strings go after the interned ones, so they never shift the indexes the body
        // already used.
        std::vector<std::string> table = _table;
        for (const std::string& extra : _document.extraStrings) table.push_back(extra);
        // A stringCount override changes only the number written; every entry of the table is
        // still written after it.
        head.unsignedInt(_document.stringCount ? *_document.stringCount
                                               : static_cast<uint32_t>(table.size()));
        for (const std::string& entry : table) head.text(entry);

        std::string out = head.data() + _body.data();
        // Truncation applies to the finished bytes, header included; a limit at or past the length
        // changes nothing.
        if (_document.truncateTo && *_document.truncateTo < out.size())
            out.resize(*_document.truncateTo);
        return out;
    }

  private:
    // Indexes follow first use: the first new text gets 0, and repeated text returns its earlier
    // index without growing the table.
    uint32_t intern(const std::string& text) {
        auto found = _index.find(text);
        if (found != _index.end()) return found->second;
        const auto index = static_cast<uint32_t>(_table.size());
        _table.push_back(text);
        _index.emplace(text, index);
        return index;
    }
    void cached(const std::string& text) { _body.unsignedInt(intern(text)); }

    // The field kind, not the property type, decides the encoding, so a value can carry any mix of
    // kinds. Bool writes 1 for any nonzero number, and StringIndex is written without being
    // checked against the table.
    void item(const Item& item) {
        switch (item.kind) {
            case K::Float:
                return _body.real(item.number);
            case K::FloatRaw:
                return _body.rawFloat(static_cast<float>(item.number));
            case K::Unsigned:
                return _body.unsignedInt(static_cast<uint32_t>(item.number));
            case K::Signed:
                return _body.signedInt(static_cast<int32_t>(item.number));
            case K::Byte:
                return _body.byte(static_cast<uint8_t>(item.number));
            case K::Bool:
                return _body.byte(item.number != 0.0 ? 1 : 0);
            case K::String:
                return cached(item.text);
            case K::StringIndex:
                return _body.unsignedInt(static_cast<uint32_t>(item.number));
            case K::Raw:
                return _body.bytes(item.text);
        }
    }

    void sequences() {
        const auto& list = _document.sequences;
        // The override replaces only the count; all sequences in the list are still written, so
        // the written count can disagree with the entries.
        _body.unsignedInt(_document.sequenceCount ? *_document.sequenceCount
                                                  : static_cast<uint32_t>(list.size()));
        // For each sequence the order is duration, name index, id and chained, then the callback
        // list and the sound list, each preceded by its size.
        for (const Sequence& sequence : list) {
            _body.real(sequence.duration);
            cached(sequence.name);
            _body.unsignedInt(sequence.id);
            _body.signedInt(sequence.chained);
            _body.unsignedInt(static_cast<uint32_t>(sequence.callbacks.size()));
            for (const CallbackKeyframe& callback : sequence.callbacks) {
                _body.real(callback.time);
                cached(callback.name);
                _body.unsignedInt(callback.target);
            }
            _body.unsignedInt(static_cast<uint32_t>(sequence.sounds.size()));
            for (const SoundKeyframe& sound : sequence.sounds) {
                _body.real(sound.time);
                cached(sound.file);
                _body.real(sound.pitch);
                _body.real(sound.pan);
                _body.real(sound.gain);
            }
        }
        // autoPlay follows all sequences, so it comes after the last sound of the last sequence.
        _body.signedInt(_document.autoPlay);
    }

    void property(const Property& property) {
        // No field count is written, so the reader has to know from the type code how many fields
        // follow; a value that does not match its type's fields shifts everything after it.
        _body.unsignedInt(static_cast<uint32_t>(property.type));
        cached(property.name);
        _body.byte(property.platform);
        for (const Item& field : property.value) item(field);
    }

    void node(const NodeRecord& record) {
        // A set classIndex is written in place of the name's index, and the class name is then not
        // interned at all.
        if (record.classIndex)
            _body.unsignedInt(*record.classIndex);
        else
            cached(record.className);
        // The controller name exists only in script-controlled documents, and the member name only
        // when an assignment is set.
        if (_document.scriptControlled) cached(record.controllerName);
        _body.unsignedInt(record.assignment);
        if (record.assignment != 0) cached(record.memberName);

        _body.unsignedInt(static_cast<uint32_t>(record.timelines.size()));
        for (const Timeline& timeline : record.timelines) {
            _body.unsignedInt(timeline.sequenceId);
            _body.unsignedInt(static_cast<uint32_t>(timeline.tracks.size()));
            for (const Track& track : timeline.tracks) {
                cached(track.name);
                _body.unsignedInt(static_cast<uint32_t>(track.type));
                _body.unsignedInt(static_cast<uint32_t>(track.keyframes.size()));
                for (const Keyframe& keyframe : track.keyframes) {
                    _body.real(keyframe.time);
                    _body.unsignedInt(keyframe.easing);
                    // The easing option is present only for easing types 2 through 7; other types
                    // go straight to the value.
                    if (keyframe.easing >= 2 && keyframe.easing <= 7)
                        _body.real(keyframe.easingOption);
                    for (const Item& field : keyframe.value) item(field);
                }
            }
        }

        // Both counts come before either list, so the reader learns the number of extras before it
        // reads the regular properties.
        _body.unsignedInt(static_cast<uint32_t>(record.properties.size()));
        _body.unsignedInt(static_cast<uint32_t>(record.extras.size()));
        for (const Property& regular : record.properties) property(regular);
        for (const Property& extra : record.extras) property(extra);

        // A childCount override changes only the number; all children are still written, each as a
        // full node in depth-first order right after this one.
        _body.unsignedInt(record.childCount ? *record.childCount
                                            : static_cast<uint32_t>(record.children.size()));
        for (const NodeRecord& child : record.children) node(child);
    }

    const Document& _document;
    BitStream _body;
    std::vector<std::string> _table;
    std::map<std::string, uint32_t> _index;
};

// Rows are indexed by type code and must stay in PropertyType order; the unlabelled row of eight
// floats is code 14, Color4FVar.
const std::vector<std::vector<K>>& fieldTable() {
    static const std::vector<std::vector<K>> table = {
        {K::Float, K::Float, K::Unsigned},  // Position
        {K::Float, K::Float, K::Unsigned},  // Size
        {K::Float, K::Float},               // Point
        {K::Float, K::Float},               // PointLock
        {K::Float, K::Float, K::Unsigned},  // ScaleLock
        {K::Float},                         // Degrees
        {K::Signed},                        // Integer
        {K::Float},                         // Float
        {K::Float, K::Float},               // FloatVar
        {K::Bool},                          // Check
        {K::String, K::String},             // SpriteFrame
        {K::String},                        // Texture
        {K::Byte},                          // Byte
        {K::Byte, K::Byte, K::Byte},        // Color3
        {K::Float, K::Float, K::Float, K::Float, K::Float, K::Float, K::Float, K::Float},
        {K::Bool, K::Bool},                     // Flip
        {K::Unsigned, K::Unsigned},             // BlendFunc
        {K::String},                            // FntFile
        {K::String},                            // Text
        {K::String},                            // FontTTF
        {K::Signed},                            // IntegerLabeled
        {K::String, K::Unsigned},               // Block
        {K::String, K::String},                 // Animation
        {K::String},                            // SceneFile
        {K::String},                            // String
        {K::String, K::Unsigned, K::Unsigned},  // BlockControl
        {K::Float, K::Unsigned},                // FloatScale
        {K::Float, K::Float},                   // FloatXY
    };
    return table;
}

// Same order as the enum and fieldTable; propertyTypeName and propertyTypeCode both depend on it.
const char* const kTypeNames[kPropertyTypeCount] = {
    "Position", "Size",         "Point",          "PointLock", "ScaleLock",   "Degrees",
    "Integer",  "Float",        "FloatVar",       "Check",     "SpriteFrame", "Texture",
    "Byte",     "Color3",       "Color4FVar",     "Flip",      "BlendFunc",   "FntFile",
    "Text",     "FontTTF",      "IntegerLabeled", "Block",     "Animation",   "SceneFile",
    "String",   "BlockControl", "FloatScale",     "FloatXY"};

}  // namespace

// For 10 zero bits this gives 10 / 8 + 1 = 2 bytes, the second being 1 << 2 = 0x04. All of the
// first byte and bits 0 and 1 of the second are zero, and bit 2 is the one. The bits after it stay
// zero, and as a Raw item the prefix starts on a whole byte.
Item Item::gammaPrefix(int zeroBits) {
    std::string bytes(static_cast<size_t>(zeroBits / 8 + 1), '\0');
    bytes.back() = static_cast<char>(1 << (zeroBits % 8));
    return raw(bytes);
}

const std::vector<Item::Kind>& propertyFields(int type) {
    static const std::vector<K> none;
    // Codes outside 0..27 yield an empty list instead of indexing past the table.
    if (type < 0 || type >= kPropertyTypeCount) return none;
    return fieldTable()[static_cast<size_t>(type)];
}

// Keyframe values can differ from property values: a Position keyframe holds two floats, without
// the third Unsigned field that a Position property has.
const std::vector<Item::Kind>& keyframeFields(int type) {
    static const std::vector<K> pair = {K::Float, K::Float};
    static const std::vector<K> one = {K::Float};
    static const std::vector<K> flag = {K::Bool};
    static const std::vector<K> byte = {K::Byte};
    static const std::vector<K> color = {K::Byte, K::Byte, K::Byte};
    static const std::vector<K> frame = {K::String, K::String};
    static const std::vector<K> none;
    // The cast is defined for any int because the enum's underlying type is int, and unknown codes
    // reach the default case.
    switch (static_cast<PropertyType>(type)) {
        case PropertyType::Position:
        case PropertyType::ScaleLock:
        case PropertyType::FloatXY:
            return pair;
        case PropertyType::Degrees:
            return one;
        case PropertyType::Check:
            return flag;
        case PropertyType::Byte:
            return byte;
        case PropertyType::Color3:
            return color;
        case PropertyType::SpriteFrame:
            return frame;
        default:
            return none;
    }
}

std::string propertyTypeName(int type) {
    if (type < 0 || type >= kPropertyTypeCount) return std::string();
    return kTypeNames[type];
}

// Linear search for an exact, case-sensitive match.
int propertyTypeCode(const std::string& name) {
    for (int i = 0; i < kPropertyTypeCount; ++i)
        if (name == kTypeNames[i]) return i;
    return -1;
}

// Each call builds a fresh Encoder, so documents never share a string table.
std::string encode(const Document& document) { return Encoder(document).run(); }

// Each helper encodes one field into a fresh stream, so the result starts on a byte boundary, as
// fields inside a document do.
std::string encodeUnsigned(uint32_t value) {
    BitStream stream;
    stream.unsignedInt(value);
    return stream.data();
}

std::string encodeSigned(int32_t value) {
    BitStream stream;
    stream.signedInt(value);
    return stream.data();
}

std::string encodeFloat(double value) {
    BitStream stream;
    stream.real(value);
    return stream.data();
}

Property property(PropertyType type, const std::string& name, std::vector<Item> value) {
    // platform stays 0; only the type, name and value are set.
    Property made;
    made.type = static_cast<int>(type);
    made.name = name;
    made.value = std::move(value);
    return made;
}

// These helpers give their fields in the order of the type's row in fieldTable.
Property positionProperty(const std::string& name, double x, double y, uint32_t positionType) {
    return property(PropertyType::Position, name,
                    {Item::real(x), Item::real(y), Item::count(positionType)});
}

Property sizeProperty(const std::string& name, double w, double h, uint32_t sizeType) {
    return property(PropertyType::Size, name,
                    {Item::real(w), Item::real(h), Item::count(sizeType)});
}

Property pointProperty(const std::string& name, double x, double y) {
    return property(PropertyType::Point, name, {Item::real(x), Item::real(y)});
}

Property scaleProperty(const std::string& name, double x, double y, uint32_t scaleType) {
    return property(PropertyType::ScaleLock, name,
                    {Item::real(x), Item::real(y), Item::count(scaleType)});
}

Property degreesProperty(const std::string& name, double degrees) {
    return property(PropertyType::Degrees, name, {Item::real(degrees)});
}

Property integerProperty(const std::string& name, int32_t value) {
    return property(PropertyType::Integer, name, {Item::integer(value)});
}

Property floatProperty(const std::string& name, double value) {
    return property(PropertyType::Float, name, {Item::real(value)});
}

Property checkProperty(const std::string& name, bool value) {
    return property(PropertyType::Check, name, {Item::flag(value)});
}

Property byteProperty(const std::string& name, uint8_t value) {
    return property(PropertyType::Byte, name, {Item::byte(value)});
}

Property color3Property(const std::string& name, uint8_t r, uint8_t g, uint8_t b) {
    return property(PropertyType::Color3, name, {Item::byte(r), Item::byte(g), Item::byte(b)});
}

Property stringProperty(const std::string& name, const std::string& value) {
    return property(PropertyType::String, name, {Item::string(value)});
}

Property blockProperty(const std::string& name, const std::string& selector, uint32_t target) {
    return property(PropertyType::Block, name, {Item::string(selector), Item::count(target)});
}

Property sceneFileProperty(const std::string& name, const std::string& file) {
    return property(PropertyType::SceneFile, name, {Item::string(file)});
}

Property spriteFrameProperty(const std::string& name, const std::string& sheet,
                             const std::string& frame) {
    return property(PropertyType::SpriteFrame, name, {Item::string(sheet), Item::string(frame)});
}

}  // namespace scenetool
