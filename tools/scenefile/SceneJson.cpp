/*
 * Converts between scene files and JSON in both directions. documentFromJson parses text with
 * rapidjson and builds a Document through nodeFrom, sequenceFrom and propertyFrom, whose field
 * kinds come from propertyFields and keyframeFields. Any DescriptionError or other exception
 * thrown on the way becomes the returned message. dumpToJson runs a Dumper, which pulls bit-packed
 * integers, reals, bytes and table strings from a Decoder in file order and streams them into a
 * JsonWriter. It writes the same keys the reader looks up.
 */
#include "tools/scenefile/SceneJson.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>
#include <stdexcept>

namespace scenetool {

namespace {

using K = Item::Kind;
using Json = rapidjson::Value;
// NaN and the infinities are written as such: damaged documents carry them on purpose.
using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                                     rapidjson::CrtAllocator, rapidjson::kWriteNanAndInfFlag>;

// ---- JSON to document ----

// Description errors end the conversion; documentFromJson turns them into its message.
struct DescriptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Returns a shared null value when the parent is not an object or lacks the key, so callers treat
// a missing key, an explicit null and a non-object parent alike. The static keeps the returned
// reference valid.
const Json& member(const Json& object, const char* name) {
    static const Json null;
    if (!object.IsObject()) return null;
    auto found = object.FindMember(name);
    return found == object.MemberEnd() ? null : found->value;
}

// A missing or null value yields the fallback; any other non-number throws, so a mistyped field is
// reported instead of quietly taking the default.
double number(const Json& object, const char* name, double fallback) {
    const Json& value = member(object, name);
    if (value.IsNull()) return fallback;
    if (!value.IsNumber()) throw DescriptionError(std::string("\"") + name + "\" is not a number");
    return value.GetDouble();
}

// A missing or null value reads as the empty string, and other non-strings throw. The length is
// passed so that embedded zero bytes survive.
std::string text(const Json& object, const char* name) {
    const Json& value = member(object, name);
    if (value.IsNull()) return std::string();
    if (!value.IsString()) throw DescriptionError(std::string("\"") + name + "\" is not a string");
    return std::string(value.GetString(), value.GetStringLength());
}

// Each pair of hex digits becomes one byte, e.g. "0aff" gives bytes 10 and 255. An odd length
// throws here, and a pair that starts with no hex digit makes stoul throw, which
// documentFromJson's catch also turns into the message.
std::string fromHex(const std::string& hex) {
    if (hex.size() % 2 != 0) throw DescriptionError("raw bytes need an even number of digits");
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Reads a bare JSON value as the kind the type expects at that position. Strings and flags must
// match exactly. Every other kind must be a JSON number and is stored as a double with the given
// kind, so its range is not checked here.
Item plainItem(const Json& value, K kind) {
    switch (kind) {
        case K::String:
            if (!value.IsString()) throw DescriptionError("a string field needs a string");
            return Item::string(std::string(value.GetString(), value.GetStringLength()));
        case K::Bool:
            if (!value.IsBool()) throw DescriptionError("a flag field needs true or false");
            return Item::flag(value.GetBool());
        default:
            break;
    }
    if (!value.IsNumber()) throw DescriptionError("a numeric field needs a number");
    Item item;
    item.kind = kind;
    item.number = value.GetDouble();
    return item;
}

// Reads a one-member object such as {"u": 5}, whose key names the kind, so a description can give
// a field any kind whatever the property type. Each kind's content is checked before its rapidjson
// getter runs, since those getters assume the matching type.
Item explicitItem(const Json& value) {
    // items() calls this only for objects with exactly one member, so MemberBegin points at a real
    // member.
    const auto& only = *value.MemberBegin();
    const std::string kind = only.name.GetString();
    const Json& content = only.value;
    const bool numeric = content.IsNumber();
    const bool whole = content.IsUint64();
    const bool textual = content.IsString();
    if ((kind == "f" || kind == "fraw") && !numeric)
        throw DescriptionError(kind + " needs a number");
    if ((kind == "u" || kind == "index" || kind == "byte" || kind == "zeros") && !whole)
        throw DescriptionError(kind + " needs a whole number");
    if (kind == "s" && !content.IsInt()) throw DescriptionError("s needs an integer");
    if (kind == "bool" && !content.IsBool()) throw DescriptionError("bool needs true or false");
    if ((kind == "str" || kind == "raw") && !textual)
        throw DescriptionError(kind + " needs a string");
    if (kind == "f") return Item::real(content.GetDouble());
    if (kind == "fraw") return Item::realRaw(content.GetDouble());
    // The 64-bit value is cut to its low 32 bits, so {"u": 4294967297} becomes 1; index works the
    // same way.
    if (kind == "u") return Item::count(static_cast<uint32_t>(content.GetUint64()));
    if (kind == "s") return Item::integer(content.GetInt());
    if (kind == "byte") return Item::byte(static_cast<uint8_t>(content.GetUint()));
    if (kind == "bool") return Item::flag(content.GetBool());
    if (kind == "str") return Item::string(content.GetString());
    if (kind == "index") return Item::stringIndex(static_cast<uint32_t>(content.GetUint64()));
    if (kind == "raw") return Item::raw(fromHex(content.GetString()));
    // The prefix length is taken modulo 4096, so {"zeros": 5000} asks for 904 zero bits.
    if (kind == "zeros") return Item::gammaPrefix(static_cast<int>(content.GetUint64() % 4096));
    throw DescriptionError("unknown field kind \"" + kind + "\"");
}

// A null or absent list gives no fields. A plain element takes kinds[i] by its position, and
// explicit elements still use up a position. Past the end of kinds only explicit elements are
// accepted, e.g. a third value on a two-field type must be written as {"f": 2}.
std::vector<Item> items(const Json& list, const std::vector<K>& kinds) {
    std::vector<Item> result;
    if (list.IsNull()) return result;
    if (!list.IsArray()) throw DescriptionError("a value must be an array");
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
        const Json& value = list[i];
        if (value.IsObject() && value.MemberCount() == 1)
            result.push_back(explicitItem(value));
        else if (i < kinds.size())
            result.push_back(plainItem(value, kinds[i]));
        else
            throw DescriptionError("more fields than the type has; give their kinds");
    }
    return result;
}

// An integer code is taken as is, with no check against the known types, so descriptions can carry
// codes outside them. A name goes through propertyTypeCode, where a negative result means no such
// type.
int typeCode(const Json& value) {
    if (value.IsInt()) return value.GetInt();
    if (value.IsString()) {
        const int code = propertyTypeCode(value.GetString());
        if (code < 0) throw DescriptionError(std::string("unknown type ") + value.GetString());
        return code;
    }
    throw DescriptionError("a property needs a type");
}

Property propertyFrom(const Json& object) {
    Property made;
    // The type is read first because it chooses the field kinds for the value below.
    made.type = typeCode(member(object, "type"));
    made.name = text(object, "name");
    made.platform = static_cast<uint8_t>(number(object, "platform", 0));
    made.value = items(member(object, "value"), propertyFields(made.type));
    return made;
}

std::vector<Property> propertiesFrom(const Json& list) {
    std::vector<Property> result;
    if (!list.IsArray()) return result;
    for (const Json& entry : list.GetArray()) result.push_back(propertyFrom(entry));
    return result;
}

// Accepts the names the dump writes for 1 and 2, "none" or null for 0, and any unsigned number as
// is.
uint32_t assignmentFrom(const Json& value) {
    if (value.IsNull()) return 0;
    if (value.IsUint()) return value.GetUint();
    if (value.IsString()) {
        const std::string name = value.GetString();
        if (name == "root") return 1;
        if (name == "owner") return 2;
        if (name == "none") return 0;
    }
    throw DescriptionError("\"assign\" is \"root\", \"owner\" or a number");
}

// Builds one node and, recursively, its children. Depth counts from 0 at the root and stops past
// 1000, the same bound the dump uses, so a deep description fails with a message.
NodeRecord nodeFrom(const Json& object, int depth) {
    if (depth > 1000) throw DescriptionError("nodes nested too deeply");
    if (!object.IsObject()) throw DescriptionError("a node must be an object");
    NodeRecord record;
    record.className = text(object, "class");
    record.controllerName = text(object, "controller");
    record.assignment = assignmentFrom(member(object, "assign"));
    record.memberName = text(object, "member");
    // classIndex and childCount are taken only when they are unsigned numbers; otherwise the
    // record keeps its defaults.
    if (member(object, "classIndex").IsUint())
        record.classIndex = member(object, "classIndex").GetUint();
    if (member(object, "childCount").IsUint())
        record.childCount = member(object, "childCount").GetUint();

    const Json& timelines = member(object, "timelines");
    if (timelines.IsArray()) {
        for (const Json& entry : timelines.GetArray()) {
            Timeline timeline;
            timeline.sequenceId = static_cast<uint32_t>(number(entry, "sequence", 0));
            const Json& tracks = member(entry, "tracks");
            if (tracks.IsArray()) {
                for (const Json& trackEntry : tracks.GetArray()) {
                    Track track;
                    track.name = text(trackEntry, "name");
                    // The track type must be known before its keyframes, since
                    // keyframeFields(track.type) decides how each keyframe value is read.
                    track.type = typeCode(member(trackEntry, "type"));
                    const Json& keyframes = member(trackEntry, "keyframes");
                    if (keyframes.IsArray()) {
                        for (const Json& keyEntry : keyframes.GetArray()) {
                            Keyframe keyframe;
                            keyframe.time = number(keyEntry, "time", 0);
                            // Easing and option are read for every keyframe, though the dump
                            // writes an option only for easings 2 to 7.
                            keyframe.easing = static_cast<uint32_t>(number(keyEntry, "easing", 0));
                            keyframe.easingOption = number(keyEntry, "option", 0);
                            keyframe.value =
                                items(member(keyEntry, "value"), keyframeFields(track.type));
                            track.keyframes.push_back(std::move(keyframe));
                        }
                    }
                    timeline.tracks.push_back(std::move(track));
                }
            }
            record.timelines.push_back(std::move(timeline));
        }
    }
    record.properties = propertiesFrom(member(object, "properties"));
    record.extras = propertiesFrom(member(object, "extras"));
    const Json& children = member(object, "children");
    if (children.IsArray())
        for (const Json& child : children.GetArray())
            record.children.push_back(nodeFrom(child, depth + 1));
    return record;
}

// Missing fields take the defaults given below: chained -1, callback target 1, sound pitch and
// gain 1, pan 0, and 0 for the rest.
Sequence sequenceFrom(const Json& object) {
    Sequence sequence;
    sequence.name = text(object, "name");
    sequence.id = static_cast<uint32_t>(number(object, "id", 0));
    sequence.duration = number(object, "duration", 0);
    sequence.chained = static_cast<int32_t>(number(object, "chained", -1));
    const Json& callbacks = member(object, "callbacks");
    if (callbacks.IsArray()) {
        for (const Json& entry : callbacks.GetArray()) {
            CallbackKeyframe callback;
            callback.time = number(entry, "time", 0);
            callback.name = text(entry, "name");
            callback.target = static_cast<uint32_t>(number(entry, "target", 1));
            sequence.callbacks.push_back(callback);
        }
    }
    const Json& sounds = member(object, "sounds");
    if (sounds.IsArray()) {
        for (const Json& entry : sounds.GetArray()) {
            SoundKeyframe sound;
            sound.time = number(entry, "time", 0);
            sound.file = text(entry, "file");
            sound.pitch = number(entry, "pitch", 1);
            sound.pan = number(entry, "pan", 0);
            sound.gain = number(entry, "gain", 1);
            sequence.sounds.push_back(sound);
        }
    }
    return sequence;
}

// ---- Scene file to JSON ----

struct DumpError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The tool's own reading of the format, for dumps.
class Decoder {
  public:
    explicit Decoder(const std::string& bytes) : _bytes(bytes) {}

    // Returns the next bit, lowest bit of the current byte first, and moves on to the next byte
    // after the eighth bit. Reading past the end throws.
    bool bit() {
        if (_byte >= _bytes.size()) throw DumpError("the file ends early");
        const bool value = (static_cast<unsigned char>(_bytes[_byte]) >> _bit) & 1;
        if (++_bit == 8) {
            _bit = 0;
            ++_byte;
        }
        return value;
    }
    void align() {
        if (_bit != 0) {
            _bit = 0;
            ++_byte;
        }
    }
    // Reads an Elias gamma code from a byte boundary: it counts zero bits up to the first one,
    // then appends that many more bits below a leading 1. E.g. the byte 0x06 gives a zero, a one,
    // then the bit 1, so v = 0b11 = 3. It realigns at the end, so the next item starts on a fresh
    // byte.
    uint64_t gamma() {
        align();
        int zeros = 0;
        // A run of 64 zeros would need a value wider than 64 bits, so it ends the dump.
        while (!bit())
            if (++zeros >= 64) throw DumpError("an integer code of 64 zero bits");
        uint64_t v = 1;
        for (int i = 0; i < zeros; ++i) v = (v << 1) | (bit() ? 1 : 0);
        align();
        return v;
    }
    // Gamma codes start at 1, so the value is one less, e.g. code 1 decodes to 0.
    uint32_t unsignedInt() { return static_cast<uint32_t>(gamma()) - 1u; }
    // Odd codes map to non-negative values and even codes to negative ones: 1 gives 0, 2 gives -1,
    // 3 gives 1 and 4 gives -2.
    int32_t signedInt() {
        const auto v = static_cast<uint32_t>(gamma());
        return (v & 1u) ? static_cast<int32_t>((v - 1u) / 2u) : -static_cast<int32_t>(v / 2u);
    }
    uint8_t byte() {
        align();
        if (_byte >= _bytes.size()) throw DumpError("the file ends early");
        return static_cast<uint8_t>(_bytes[_byte++]);
    }
    // A type byte selects the encoding. Types 0 to 3 pick a constant (type 3 gives 0.5), 4 a
    // signed gamma integer, and any other value is followed by four bytes of a float, lowest byte
    // first.
    double real() {
        const uint8_t type = byte();
        static const double constants[] = {0.0, 1.0, -1.0, 0.5};
        if (type < 4) return constants[type];
        if (type == 4) return signedInt();
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(byte()) << (8 * i);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::string text() {
        const size_t length = (static_cast<size_t>(byte()) << 8) | byte();
        // Comparing the length against what is left, rather than adding it to _byte, cannot
        // overflow, and a short file ends the dump here instead of yielding a clipped string.
        if (_bytes.size() - _byte < length) throw DumpError("the file ends inside a string");
        std::string value = _bytes.substr(_byte, length);
        _byte += length;
        return value;
    }
    size_t remaining() const { return _bytes.size() - _byte; }

  private:
    // Borrowed, not copied: the string given to the constructor must outlive the Decoder, as it
    // does inside dumpToJson.
    const std::string& _bytes;
    size_t _byte = 0;
    int _bit = 0;
};

// Walks a whole scene file once, in file order, writing JSON as it goes. The string table read
// first is what every later cached() index refers to, and _script decides whether each node
// carries a controller name.
class Dumper {
  public:
    Dumper(const std::string& bytes, JsonWriter& out) : _in(bytes), _out(out) {}

    // The header holds the magic, the version, the script flag and the string table, followed by
    // the sequences and then the root node.
    void run() {
        std::string magic;
        for (int i = 0; i < 4; ++i) magic.push_back(static_cast<char>(_in.byte()));
        if (magic != "bncs") throw DumpError("not a scene file");
        _out.StartObject();
        key("version");
        const uint32_t version = _in.unsignedInt();
        _out.Uint(version);
        // The version is written before it is checked; on failure dumpToJson discards the partial
        // output anyway.
        if (version != 5) throw DumpError("version " + std::to_string(version) + " is not 5");
        key("scriptControlled");
        _script = _in.byte() != 0;
        _out.Bool(_script);
        const uint32_t strings = _in.unsignedInt();
        for (uint32_t i = 0; i < strings; ++i) {
            // A count larger than the file stops at the first empty remainder instead of looping
            // once for every claimed entry.
            if (_in.remaining() == 0) throw DumpError("the string table is cut short");
            _table.push_back(_in.text());
        }
        sequences();
        key("root");
        node(0);
        _out.EndObject();
    }

  private:
    void key(const char* name) { _out.Key(name); }
    void string(const std::string& value) {
        _out.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    }
    // Reads a table index and returns its string; an index at or past the table size ends the
    // dump.
    std::string cached() {
        const uint32_t index = _in.unsignedInt();
        if (index >= _table.size())
            throw DumpError("string index " + std::to_string(index) + " outside the table");
        return _table[index];
    }
    // Both float kinds decode the same way. A StringIndex is printed as its number, while String
    // and Raw are looked up in the table.
    void field(K kind) {
        switch (kind) {
            case K::Float:
            case K::FloatRaw:
                _out.Double(_in.real());
                return;
            case K::Unsigned:
            case K::StringIndex:
                _out.Uint(_in.unsignedInt());
                return;
            case K::Signed:
                _out.Int(_in.signedInt());
                return;
            case K::Byte:
                _out.Uint(_in.byte());
                return;
            case K::Bool:
                _out.Bool(_in.byte() != 0);
                return;
            case K::String:
            case K::Raw:
                string(cached());
                return;
        }
    }
    void fields(const std::vector<K>& kinds) {
        _out.StartArray();
        for (K kind : kinds) field(kind);
        _out.EndArray();
    }
    // Every count is checked against what is left, so a damaged count ends the dump at once.
    uint32_t count() {
        const uint32_t n = _in.unsignedInt();
        if (n > _in.remaining())
            throw DumpError("a count of " + std::to_string(n) + " is more than the file holds");
        return n;
    }

    // Each sequence is stored as duration, name, id and chained, followed by its counted callbacks
    // and sounds. The document's autoPlay value comes after the whole list.
    void sequences() {
        key("sequences");
        _out.StartArray();
        const uint32_t n = count();
        for (uint32_t i = 0; i < n; ++i) {
            _out.StartObject();
            key("duration");
            _out.Double(_in.real());
            key("name");
            string(cached());
            key("id");
            _out.Uint(_in.unsignedInt());
            key("chained");
            _out.Int(_in.signedInt());
            key("callbacks");
            _out.StartArray();
            for (uint32_t c = 0, callbacks = count(); c < callbacks; ++c) {
                _out.StartObject();
                key("time");
                _out.Double(_in.real());
                key("name");
                string(cached());
                key("target");
                _out.Uint(_in.unsignedInt());
                _out.EndObject();
            }
            _out.EndArray();
            key("sounds");
            _out.StartArray();
            for (uint32_t s = 0, sounds = count(); s < sounds; ++s) {
                _out.StartObject();
                key("time");
                _out.Double(_in.real());
                key("file");
                string(cached());
                key("pitch");
                _out.Double(_in.real());
                key("pan");
                _out.Double(_in.real());
                key("gain");
                _out.Double(_in.real());
                _out.EndObject();
            }
            _out.EndArray();
            _out.EndObject();
        }
        _out.EndArray();
        key("autoPlay");
        _out.Int(_in.signedInt());
    }

    // Unlike a track type, an unknown property type ends the dump, because without its field list
    // the rest of the stream cannot be read.
    void property() {
        const uint32_t type = _in.unsignedInt();
        if (type >= static_cast<uint32_t>(kPropertyTypeCount))
            throw DumpError("unknown property type " + std::to_string(type));
        _out.StartObject();
        key("type");
        string(propertyTypeName(static_cast<int>(type)));
        key("name");
        string(cached());
        key("platform");
        _out.Uint(_in.byte());
        key("value");
        fields(propertyFields(static_cast<int>(type)));
        _out.EndObject();
    }

    // A node is stored as its class, a controller (only in script-controlled files), the
    // assignment, and a member name (only when the assignment is nonzero). Then come the
    // timelines, both property counts, the regular and extra properties, and the children.
    void node(int depth) {
        if (depth > 1000) throw DumpError("nodes nested too deeply");
        _out.StartObject();
        key("class");
        string(cached());
        if (_script) {
            key("controller");
            string(cached());
        }
        const uint32_t assignment = _in.unsignedInt();
        key("assign");
        if (assignment == 1)
            string("root");
        else if (assignment == 2)
            string("owner");
        else
            _out.Uint(assignment);
        if (assignment != 0) {
            key("member");
            string(cached());
        }
        key("timelines");
        _out.StartArray();
        for (uint32_t t = 0, timelines = count(); t < timelines; ++t) {
            _out.StartObject();
            key("sequence");
            _out.Uint(_in.unsignedInt());
            key("tracks");
            _out.StartArray();
            for (uint32_t p = 0, tracks = count(); p < tracks; ++p) {
                _out.StartObject();
                key("name");
                string(cached());
                const uint32_t type = _in.unsignedInt();
                key("type");
                // An unknown track type is written as its number, and its keyframes are still read
                // with keyframeFields of that code.
                if (type < static_cast<uint32_t>(kPropertyTypeCount))
                    string(propertyTypeName(static_cast<int>(type)));
                else
                    _out.Uint(type);
                key("keyframes");
                _out.StartArray();
                for (uint32_t k = 0, keyframes = count(); k < keyframes; ++k) {
                    _out.StartObject();
                    key("time");
                    _out.Double(_in.real());
                    const uint32_t easing = _in.unsignedInt();
                    key("easing");
                    _out.Uint(easing);
                    // Only easings 2 to 7 carry an option value in the stream.
                    if (easing >= 2 && easing <= 7) {
                        key("option");
                        _out.Double(_in.real());
                    }
                    key("value");
                    fields(keyframeFields(static_cast<int>(type)));
                    _out.EndObject();
                }
                _out.EndArray();
                _out.EndObject();
            }
            _out.EndArray();
            _out.EndObject();
        }
        _out.EndArray();

        // Both property counts come before the properties themselves, so they are read together
        // before either list.
        const uint32_t regular = count();
        const uint32_t extra = count();
        key("properties");
        _out.StartArray();
        for (uint32_t i = 0; i < regular; ++i) property();
        _out.EndArray();
        key("extras");
        _out.StartArray();
        for (uint32_t i = 0; i < extra; ++i) property();
        _out.EndArray();
        key("children");
        _out.StartArray();
        for (uint32_t i = 0, children = count(); i < children; ++i) node(depth + 1);
        _out.EndArray();
        _out.EndObject();
    }

    Decoder _in;
    JsonWriter& _out;
    std::vector<std::string> _table;
    bool _script = false;
};

}  // namespace

// Parses with NaN and infinity allowed, matching the writer flag, and reports parse errors with
// rapidjson's message and byte offset. The result is built in a local document and moved into the
// caller's only on success, so a failure sets error and leaves document unchanged.
bool documentFromJson(const std::string& json, Document& document, std::string& error) {
    rapidjson::Document parsed;
    // Iterative: a description nested a hundred thousand brackets deep is an error, not the
    // end of the stack.
    parsed.Parse<rapidjson::kParseNanAndInfFlag | rapidjson::kParseIterativeFlag>(json.c_str(),
                                                                                  json.size());
    if (parsed.HasParseError()) {
        error = std::string("JSON: ") + rapidjson::GetParseError_En(parsed.GetParseError()) +
                " at " + std::to_string(parsed.GetErrorOffset());
        return false;
    }
    try {
        Document made;
        // Missing top-level fields default to version 5, not script-controlled, and autoPlay -1.
        // scriptControlled is true only for a JSON true.
        made.version = static_cast<uint32_t>(number(parsed, "version", 5));
        const Json& script = member(parsed, "scriptControlled");
        made.scriptControlled = script.IsBool() && script.GetBool();
        made.autoPlay = static_cast<int32_t>(number(parsed, "autoPlay", -1));
        const Json& sequences = member(parsed, "sequences");
        if (sequences.IsArray())
            for (const Json& entry : sequences.GetArray())
                made.sequences.push_back(sequenceFrom(entry));
        made.root = nodeFrom(member(parsed, "root"), 0);

        // Each damage field is taken only when it has the right JSON type and is otherwise
        // ignored, as are extraStrings entries that are not strings.
        const Json& damage = member(parsed, "damage");
        if (damage.IsObject()) {
            if (member(damage, "truncate").IsUint64())
                made.truncateTo = static_cast<size_t>(member(damage, "truncate").GetUint64());
            if (member(damage, "stringCount").IsUint())
                made.stringCount = member(damage, "stringCount").GetUint();
            if (member(damage, "sequenceCount").IsUint())
                made.sequenceCount = member(damage, "sequenceCount").GetUint();
            const Json& extra = member(damage, "extraStrings");
            if (extra.IsArray())
                for (const Json& entry : extra.GetArray())
                    if (entry.IsString()) made.extraStrings.emplace_back(entry.GetString());
        }
        document = std::move(made);
        return true;
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
}

// The JSON is streamed into a buffer and copied to json only after the whole file has been read.
// On error, json is untouched and error holds the message.
bool dumpToJson(const std::string& bytes, std::string& json, std::string& error) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    try {
        Dumper(bytes, writer).run();
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
    json.assign(buffer.GetString(), buffer.GetSize());
    return true;
}

}  // namespace scenetool
