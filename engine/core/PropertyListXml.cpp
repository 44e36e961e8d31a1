// The XML form of property lists: reading through tinyxml2, writing by hand (so that every
// character the reader must get back is escaped the way the reader expects).

#include <tinyxml2.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "engine/core/PropertyList.h"
#include "engine/core/XmlText.h"
#include "engine/log/Log.h"

namespace engine {
namespace plist {

namespace {

// tinyxml2 stops at 100 levels itself; this keeps our own recursion bounded regardless.
constexpr int kMaxDepth = 128;

// Binary property lists begin with these six bytes; parse compares them without the terminating
// NUL.
const char kBinarySignature[] = "bplist";

// Stored means out holds a value; Skipped means the element is recognised but has no Value form
// (date, data), so its parent drops it; Invalid means a reason was logged and the whole read
// fails.
enum class Outcome { Stored, Skipped, Invalid };

// Strips only space, tab, LF and CR from both ends; a null text yields an empty string, which both
// number parsers then reject.
std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    auto isSpace = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    size_t begin = 0;
    while (begin < s.size() && isSpace(static_cast<unsigned char>(s[begin]))) ++begin;
    size_t end = s.size();
    while (end > begin && isSpace(static_cast<unsigned char>(s[end - 1]))) --end;
    return s.substr(begin, end - begin);
}

// Accepts one leading '+', which from_chars alone would refuse, and must consume every character.
// Values outside int32 saturate rather than fail: "3000000000" gives 2147483647, and a 20-digit
// value too large even for int64 first becomes the int64 limit of its sign and then clamps the
// same way.
bool parseInteger(const std::string& text, int* out) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    if (first == last) return false;
    int64_t value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    if (end != last) return false;
    if (error == std::errc::result_out_of_range) {
        value = *first == '-' ? std::numeric_limits<int64_t>::min()
                              : std::numeric_limits<int64_t>::max();
    } else if (error != std::errc()) {
        return false;
    }
    value = std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                std::numeric_limits<int32_t>::max());
    *out = static_cast<int>(value);
    return true;
}

// Same '+' handling as parseInteger; stripping it also lets "+infinity", as appendReal writes it,
// reach from_chars as "infinity", which it reads as strtod would.
bool parseReal(const std::string& text, double* out) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    if (first == last) return false;
    auto [end, error] = std::from_chars(first, last, *out);
    // Out-of-range reals are still numbers: from_chars leaves them unset, strtod's rule of
    // infinity or zero is the useful answer.
    if (error == std::errc::result_out_of_range) {
        *out = std::strtod(std::string(first, last).c_str(), nullptr);
        // end still marks where the number pattern stopped, so trailing text fails here too;
        // "1e400" yields +infinity.
        return end == last;
    }
    return error == std::errc() && end == last;
}

// Turns a tinyxml2 element tree into Values by recursion, each container one level deeper; any
// failure is logged once in fail and passed up as Invalid, leaving out untouched.
class XmlReader {
  public:
    Outcome convert(const tinyxml2::XMLElement* element, int depth, Value* out) {
        if (depth > kMaxDepth) return fail("nesting deeper than %d levels", kMaxDepth);
        const char* name = element->Name();
        if (strcmp(name, "dict") == 0) return convertDict(element, depth, out);
        if (strcmp(name, "array") == 0) return convertArray(element, depth, out);
        if (strcmp(name, "string") == 0) {
            // With whitespace preserved the text is kept exactly, and an empty <string/> becomes
            // an empty string rather than a failure.
            const char* text = element->GetText();
            *out = Value(std::string(text ? text : ""));
            return Outcome::Stored;
        }
        if (strcmp(name, "integer") == 0) {
            int value = 0;
            if (!parseInteger(trimmed(element->GetText()), &value))
                return fail("bad integer on line %d", line(element));
            *out = Value(value);
            return Outcome::Stored;
        }
        if (strcmp(name, "real") == 0) {
            double value = 0;
            if (!parseReal(trimmed(element->GetText()), &value))
                return fail("bad real on line %d", line(element));
            *out = Value(value);
            return Outcome::Stored;
        }
        // The element name alone carries the value; any content inside <true> or <false> is
        // ignored.
        if (strcmp(name, "true") == 0 || strcmp(name, "false") == 0) {
            *out = Value(name[0] == 't');
            return Outcome::Stored;
        }
        // As the top element, a skipped <date> or <data> makes the whole document read as an empty
        // Value.
        if (strcmp(name, "date") == 0 || strcmp(name, "data") == 0) return Outcome::Skipped;
        return fail("unknown element <%s> on line %d", name, line(element));
    }

  private:
    // Children must alternate <key> and value: the loop reads a key, converts the element after
    // it, then sets key to that value so the loop's increment lands on the next key. A key with no
    // text is stored as the empty key, a repeated key keeps the last value assigned, and a skipped
    // value drops its key too.
    Outcome convertDict(const tinyxml2::XMLElement* element, int depth, Value* out) {
        Value result{ValueMap()};
        ValueMap& map = result.asValueMap();
        for (auto* key = element->FirstChildElement(); key; key = key->NextSiblingElement()) {
            if (strcmp(key->Name(), "key") != 0)
                return fail("<%s> where a key belongs on line %d", key->Name(), line(key));
            auto* valueElement = key->NextSiblingElement();
            if (!valueElement) return fail("key without a value on line %d", line(key));
            const char* keyText = key->GetText();
            Value value;
            Outcome outcome = convert(valueElement, depth + 1, &value);
            if (outcome == Outcome::Invalid) return outcome;
            if (outcome == Outcome::Stored) map[keyText ? keyText : ""] = std::move(value);
            key = valueElement;
        }
        *out = std::move(result);
        return Outcome::Stored;
    }

    // Keeps item order; skipped items leave no gap, so <array><date/><integer>1</integer></array>
    // yields a one-element vector.
    Outcome convertArray(const tinyxml2::XMLElement* element, int depth, Value* out) {
        Value result{ValueVector()};
        ValueVector& vector = result.asValueVector();
        for (auto* item = element->FirstChildElement(); item; item = item->NextSiblingElement()) {
            Value value;
            Outcome outcome = convert(item, depth + 1, &value);
            if (outcome == Outcome::Invalid) return outcome;
            if (outcome == Outcome::Stored) vector.push_back(std::move(value));
        }
        *out = std::move(result);
        return Outcome::Stored;
    }

    static int line(const tinyxml2::XMLElement* element) { return element->GetLineNum(); }

    // Formats the reason into 256 bytes, truncating longer messages, logs it and returns Invalid
    // so callers can write return fail(...).
    template <typename... Args>
    Outcome fail(const char* format, Args... args) {
        char reason[256];
        snprintf(reason, sizeof(reason), format, args...);
        log("Property list rejected: %s", reason);
        return Outcome::Invalid;
    }
};

// ---------------------------------------------------------------------------------------------
// Writing

bool isWellFormedUtf8(const std::string& text) {
    // Rejects NUL, which XML cannot carry, lead bytes outside C2..F4 (so C0 and C1 two-byte
    // overlongs never start), bad continuation bytes and truncated sequences, then decodes each
    // code point to catch the rest.
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length;
        uint32_t codePoint;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            codePoint = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            codePoint = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            codePoint = c & 0x07;
        } else {
            return false;
        }
        if (i + static_cast<size_t>(length) > n) return false;
        for (int k = 1; k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Examples: E0 80 80 decodes to 0, below 0x800, so it is overlong; ED A0 80 is the
        // surrogate D800; F4 90 80 80 is 0x110000, past the last code point.
        const bool overlong =
            (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
        const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
        if (overlong || surrogate || codePoint > 0x10FFFF) return false;
        i += static_cast<size_t>(length);
    }
    return true;
}

// Strings need well-formed UTF-8 and the other kinds listed pass; every other type is left out by
// the writer. A map or vector passes even when none of its contents do, and is then written as an
// empty element.
bool isWritable(const Value& value) {
    switch (value.getType()) {
        case Value::Type::STRING:
            return isWellFormedUtf8(value.asString());
        case Value::Type::INTEGER:
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
        case Value::Type::BOOLEAN:
        case Value::Type::MAP:
        case Value::Type::VECTOR:
            return true;
        default:
            return false;
    }
}

// Non-finite values are spelled nan, +infinity and -infinity; finite ones use to_chars' shortest
// form that reads back to the same double, which fits the 64-byte buffer.
void appendReal(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "nan";
    } else if (std::isinf(value)) {
        out += value > 0 ? "+infinity" : "-infinity";
    } else {
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
        out.append(buffer, result.ptr);
    }
}

void appendIndent(std::string& out, int depth) { out.append(static_cast<size_t>(depth), '\t'); }

// Writes one value indented by depth tabs and ended by a newline; containers recurse at depth + 1
// and skip children that isWritable rejects, so only well-formed UTF-8 strings reach
// appendXmlEscaped.
void appendValue(std::string& out, const Value& value, int depth) {
    appendIndent(out, depth);
    switch (value.getType()) {
        case Value::Type::STRING:
            out += "<string>";
            appendXmlEscaped(out, value.asString());
            out += "</string>\n";
            break;
        case Value::Type::INTEGER:
            out += "<integer>" + std::to_string(value.asInt()) + "</integer>\n";
            break;
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
            out += "<real>";
            appendReal(out, value.asDouble());
            out += "</real>\n";
            break;
        case Value::Type::BOOLEAN:
            out += value.asBool() ? "<true/>\n" : "<false/>\n";
            break;
        case Value::Type::MAP: {
            const ValueMap& map = value.asValueMap();
            // Entries whose key is not well-formed UTF-8 or whose value is unwritable are left
            // out, key and value together.
            std::vector<const ValueMap::value_type*> entries;
            for (const auto& entry : map) {
                if (isWellFormedUtf8(entry.first) && isWritable(entry.second))
                    entries.push_back(&entry);
            }
            if (entries.empty()) {
                out += "<dict/>\n";
                break;
            }
            // Sorting by key bytes makes the output independent of the map's iteration order.
            std::sort(entries.begin(), entries.end(),
                      [](auto* a, auto* b) { return a->first < b->first; });
            out += "<dict>\n";
            for (const auto* entry : entries) {
                appendIndent(out, depth + 1);
                out += "<key>";
                appendXmlEscaped(out, entry->first);
                out += "</key>\n";
                appendValue(out, entry->second, depth + 1);
            }
            appendIndent(out, depth);
            out += "</dict>\n";
            break;
        }
        case Value::Type::VECTOR: {
            const ValueVector& vector = value.asValueVector();
            bool any = std::any_of(vector.begin(), vector.end(), isWritable);
            if (!any) {
                out += "<array/>\n";
                break;
            }
            out += "<array>\n";
            for (const auto& item : vector) {
                if (isWritable(item)) appendValue(out, item, depth + 1);
            }
            appendIndent(out, depth);
            out += "</array>\n";
            break;
        }
        default:
            break;
    }
}

}  // namespace

// Dispatches on the first six bytes: the binary signature goes to parseBinary, anything else,
// including input shorter than the signature, to parseXml. Null or empty input yields an empty
// Value.
Value parse(const void* bytes, size_t size) {
    if (!bytes || size == 0) {
        log("Property list rejected: no bytes");
        return Value();
    }
    const size_t signatureLength = sizeof(kBinarySignature) - 1;
    if (size >= signatureLength && memcmp(bytes, kBinarySignature, signatureLength) == 0) {
        return parseBinary(static_cast<const unsigned char*>(bytes), size);
    }
    return parseXml(static_cast<const char*>(bytes), size);
}

namespace {

Value readXmlDocument(const char* text, size_t size) {
    // true turns on entity processing in text; PRESERVE_WHITESPACE keeps spaces inside <string>
    // exactly as written.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!text || document.Parse(text, size) != tinyxml2::XML_SUCCESS) {
        log("Property list rejected: not well-formed XML (%s)",
            text ? document.ErrorStr() : "no text");
        return Value();
    }
    const tinyxml2::XMLElement* top = document.RootElement();
    // A <plist> wrapper is stepped over and only its first child element is read; a document
    // without the wrapper is read from its root element itself.
    if (top && strcmp(top->Name(), "plist") == 0) top = top->FirstChildElement();
    if (!top) {
        log("Property list rejected: the document holds no element");
        return Value();
    }
    Value result;
    XmlReader reader;
    // Anything but Stored gives an empty Value, so callers never see a partly built tree.
    return reader.convert(top, 0, &result) == Outcome::Stored ? std::move(result) : Value();
}

}  // namespace

Value parseXml(const char* text, size_t size) {
    // Unlike the binary form, a document cannot share elements and tinyxml2 expands only the
    // predefined entities, so the tree grows in step with the text; memory can still run
    // out on a large file, and nothing thrown may leave the reader.
    try {
        return readXmlDocument(text, size);
    } catch (const std::bad_alloc&) {
        log("Property list rejected: out of memory while reading %zu bytes", size);
        return Value();
    }
}

// Writes the XML header and the <plist> wrapper; an unwritable root leaves the wrapper empty,
// which parseXml then rejects as holding no element.
std::string toXml(const Value& root) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    if (isWritable(root)) appendValue(out, root, 0);
    out += "</plist>\n";
    return out;
}

}  // namespace plist
}  // namespace engine
