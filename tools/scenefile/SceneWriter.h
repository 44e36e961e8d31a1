#pragma once
// Our own scene-file writer: a document described in C++ (or JSON, SceneJson.h) becomes the
// bytes of a ".scnb" file. Written apart from the engine's reader and sharing nothing with
// it, so the two check each other.
//
// The format: a bit stream of Elias-gamma integers (least-significant bit of each byte
// first, each integer padded to whole bytes), floats with a type byte, strings with a
// big-endian 16-bit length, names as indexes into a string table that the writer builds in
// order of first use. The writer can also damage what it writes (raw bytes, out-of-range
// string indexes, unknown type codes, huge counts, truncation) so tests can feed the reader
// bad documents on purpose.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scenetool {

// The property-type codes of the format.
enum class PropertyType : int {
    Position = 0,
    Size = 1,
    Point = 2,
    PointLock = 3,
    ScaleLock = 4,
    Degrees = 5,
    Integer = 6,
    Float = 7,
    FloatVar = 8,
    Check = 9,
    SpriteFrame = 10,
    Texture = 11,
    Byte = 12,
    Color3 = 13,
    Color4FVar = 14,
    Flip = 15,
    BlendFunc = 16,
    FntFile = 17,
    Text = 18,
    FontTTF = 19,
    IntegerLabeled = 20,
    Block = 21,
    Animation = 22,
    SceneFile = 23,
    String = 24,
    BlockControl = 25,
    FloatScale = 26,
    FloatXY = 27,
};
constexpr int kPropertyTypeCount = 28;

// One encoded field of a value.
struct Item {
    enum class Kind { Float, FloatRaw, Unsigned, Signed, Byte, Bool, String, StringIndex, Raw };
    Kind kind = Kind::Unsigned;
    double number = 0.0;
    std::string text;  // String: the text; Raw: the bytes

    static Item real(double v) { return {Kind::Float, v, {}}; }
    // Always the 4-byte form, whatever the value.
    static Item realRaw(double v) { return {Kind::FloatRaw, v, {}}; }
    static Item count(uint32_t v) { return {Kind::Unsigned, static_cast<double>(v), {}}; }
    static Item integer(int32_t v) { return {Kind::Signed, static_cast<double>(v), {}}; }
    static Item byte(uint8_t v) { return {Kind::Byte, static_cast<double>(v), {}}; }
    static Item flag(bool v) { return {Kind::Bool, v ? 1.0 : 0.0, {}}; }
    static Item string(std::string v) { return {Kind::String, 0.0, std::move(v)}; }
    // A string-table index written as it is, in or out of the table.
    static Item stringIndex(uint32_t v) { return {Kind::StringIndex, static_cast<double>(v), {}}; }
    static Item raw(std::string bytes) { return {Kind::Raw, 0.0, std::move(bytes)}; }
    // An integer code that starts with `zeroBits` zero bits and then a 1 bit.
    static Item gammaPrefix(int zeroBits);
};

// What each property type's value is made of, in file order.
const std::vector<Item::Kind>& propertyFields(int type);
// What a keyframe value of a track of `type` is made of (empty for types without one).
const std::vector<Item::Kind>& keyframeFields(int type);
// "Position" for 0 and so on; empty for a code outside the table.
std::string propertyTypeName(int type);
// The code of a type name, or -1.
int propertyTypeCode(const std::string& name);

struct Property {
    int type = 0;
    std::string name;
    uint8_t platform = 0;
    std::vector<Item> value;
};

struct Keyframe {
    double time = 0.0;
    uint32_t easing = 0;
    double easingOption = 0.0;  // written for easing types 2 to 7 only
    std::vector<Item> value;
};

struct Track {
    std::string name;
    int type = 0;
    std::vector<Keyframe> keyframes;
};

struct Timeline {
    uint32_t sequenceId = 0;
    std::vector<Track> tracks;
};

struct NodeRecord {
    std::string className;
    std::optional<uint32_t> classIndex;  // damage: this index instead of the class name's
    std::string controllerName;          // written in script-controlled documents only
    uint32_t assignment = 0;             // 0 none, 1 document root, 2 owner
    std::string memberName;
    std::vector<Timeline> timelines;
    std::vector<Property> properties;
    std::vector<Property> extras;
    std::vector<NodeRecord> children;
    std::optional<uint32_t> childCount;  // damage: this count instead of the children's
};

struct CallbackKeyframe {
    double time = 0.0;
    std::string name;
    uint32_t target = 1;
};

struct SoundKeyframe {
    double time = 0.0;
    std::string file;
    double pitch = 1.0;
    double pan = 0.0;
    double gain = 1.0;
};

struct Sequence {
    double duration = 0.0;
    std::string name;
    uint32_t id = 0;
    int32_t chained = -1;
    std::vector<CallbackKeyframe> callbacks;
    std::vector<SoundKeyframe> sounds;
};

struct Document {
    uint32_t version = 5;
    bool scriptControlled = false;
    std::vector<Sequence> sequences;
    int32_t autoPlay = -1;
    NodeRecord root;
    std::vector<std::string> extraStrings;  // appended to the table after the used ones
    std::optional<uint32_t> stringCount;    // damage: this count instead of the table's
    std::optional<uint32_t> sequenceCount;  // damage: this count instead of the sequences'
    std::optional<size_t> truncateTo;       // damage: keep only this many bytes
};

// The bytes of the document.
std::string encode(const Document& document);

// Encodings of single fields, for tests of the codec.
std::string encodeUnsigned(uint32_t value);
std::string encodeSigned(int32_t value);
std::string encodeFloat(double value);

// Properties by type, the values in file order.
Property positionProperty(const std::string& name, double x, double y, uint32_t positionType = 0);
Property sizeProperty(const std::string& name, double w, double h, uint32_t sizeType = 0);
Property pointProperty(const std::string& name, double x, double y);
Property scaleProperty(const std::string& name, double x, double y, uint32_t scaleType = 0);
Property degreesProperty(const std::string& name, double degrees);
Property integerProperty(const std::string& name, int32_t value);
Property floatProperty(const std::string& name, double value);
Property checkProperty(const std::string& name, bool value);
Property byteProperty(const std::string& name, uint8_t value);
Property color3Property(const std::string& name, uint8_t r, uint8_t g, uint8_t b);
Property stringProperty(const std::string& name, const std::string& value);
Property blockProperty(const std::string& name, const std::string& selector, uint32_t target);
Property sceneFileProperty(const std::string& name, const std::string& file);
Property spriteFrameProperty(const std::string& name, const std::string& sheet,
                             const std::string& frame);
// Any type, with its value.
Property property(PropertyType type, const std::string& name, std::vector<Item> value);

}  // namespace scenetool
