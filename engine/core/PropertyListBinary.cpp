// The binary property-list form, "bplist00".
//
// Layout: the 8-byte signature, the objects, a table of object offsets, and a 32-byte trailer
// at the very end: 6 unused bytes, the width of an offset-table entry, the width of an
// object reference, then three big-endian 64-bit numbers: the object count, the top
// object's number and the offset table's position. Each object starts with a marker byte
// whose high nibble is the kind and whose low nibble is a size or a count (15: the count
// follows as an integer object). Every number in the file is big-endian.
//
// The file is outside input: every offset, count and reference is checked against the
// bytes before it is used, reference cycles are refused, and the work a file can cause is
// bounded by its size: objects may be shared, so a tiny file could otherwise describe an
// enormous tree, and every visit of a shared text copies it again.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "engine/core/ByteOrder.h"
#include "engine/core/PropertyList.h"
#include "engine/log/Log.h"

namespace engine {
namespace plist {

namespace {

constexpr char kSignature[] = "bplist00";
constexpr size_t kSignatureSize = sizeof(kSignature) - 1;
constexpr size_t kTrailerSize = 32;
constexpr int kMaxDepth = 128;
// The work a file may cause, in bytes of output charged per byte of input (plus a floor):
// generous for writers that share equal keys and texts, small enough that a crafted file
// cannot make the reader build an enormous tree. Every object visited costs kVisitCost on top
// of the text it produces, so objects that produce nothing (dates, data) still count.
constexpr uint64_t kWorkBytesPerInputByte = 256;
constexpr uint64_t kMinWorkBytes = uint64_t{1} << 20;
constexpr uint64_t kVisitCost = 16;
// The most UTF-8 bytes one character of each string kind becomes: a Latin-1 byte two, a
// UTF-16 unit three (a surrogate pair, two units, becomes four).
constexpr uint64_t kUtf8BytesPerAsciiByte = 2;
constexpr uint64_t kUtf8BytesPerUtf16Unit = 3;

enum Kind : unsigned char {
    kSingleton = 0x0,  // null, false, true, fill
    kInteger = 0x1,
    kReal = 0x2,
    kDate = 0x3,
    kData = 0x4,
    kAsciiString = 0x5,
    kUtf16String = 0x6,
    kUid = 0x8,
    kArray = 0xA,
    kOrderedSet = 0xB,
    kSet = 0xC,
    kDict = 0xD,
};

constexpr unsigned char kFalse = 0x08;
constexpr unsigned char kTrue = 0x09;
constexpr unsigned char kExtendedCount = 0x0F;

enum class Outcome { Stored, Skipped, Invalid };

void appendUtf8(std::string& out, uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

class BinaryReader {
  public:
    BinaryReader(const unsigned char* bytes, size_t size) : _bytes(bytes), _size(size) {}

    Value read() {
        if (!readTrailer()) return Value();
        _workLimit = std::max<uint64_t>(kMinWorkBytes,
                                        static_cast<uint64_t>(_size) * kWorkBytesPerInputByte);
        _inProgress.assign(static_cast<size_t>(_objectCount), false);
        Value top;
        if (readObject(_topObject, 0, &top) != Outcome::Stored) return Value();
        return top;
    }

  private:
    bool readTrailer() {
        if (_size < kSignatureSize + kTrailerSize ||
            memcmp(_bytes, kSignature, kSignatureSize) != 0) {
            return fail("not a bplist00 file");
        }
        const size_t trailer = _size - kTrailerSize;
        _offsetWidth = _bytes[trailer + 6];
        _referenceWidth = _bytes[trailer + 7];
        _objectCount = readUnsigned(trailer + 8, 8);
        _topObject = readUnsigned(trailer + 16, 8);
        _offsetTable = readUnsigned(trailer + 24, 8);
        if (_offsetWidth < 1 || _offsetWidth > 8 || _referenceWidth < 1 || _referenceWidth > 8) {
            return fail("bad offset or reference width");
        }
        if (_objectCount == 0 || _topObject >= _objectCount)
            return fail("bad object count or top object");
        if (_offsetTable < kSignatureSize || _offsetTable > trailer)
            return fail("offset table outside the file");
        if (_objectCount > (trailer - _offsetTable) / _offsetWidth)
            return fail("offset table outside the file");
        return true;
    }

    uint64_t readUnsigned(size_t position, unsigned width) const {
        return readBigEndian(_bytes + position, width);
    }

    // Whether [position, position + length) lies among the objects (before the offset table).
    bool inObjects(uint64_t position, uint64_t length) const {
        return position <= _offsetTable && length <= _offsetTable - position;
    }

    bool objectPosition(uint64_t reference, uint64_t* position) {
        if (reference >= _objectCount) return fail("reference to a missing object");
        *position = readUnsigned(static_cast<size_t>(_offsetTable + reference * _offsetWidth),
                                 _offsetWidth);
        if (*position < kSignatureSize || *position >= _offsetTable)
            return fail("object offset outside the objects");
        return true;
    }

    // The count in a marker's low nibble, or the integer object after the marker when the
    // nibble says so; *position moves past what was read.
    bool readCount(unsigned char marker, uint64_t* position, uint64_t* count) {
        unsigned char low = marker & 0x0F;
        if (low != kExtendedCount) {
            *count = low;
            return true;
        }
        if (!inObjects(*position, 1)) return fail("truncated count");
        unsigned char countMarker = _bytes[*position];
        unsigned width = 1u << (countMarker & 0x0F);
        if ((countMarker >> 4) != kInteger || width > 8) return fail("bad count");
        if (!inObjects(*position + 1, width)) return fail("truncated count");
        *count = readUnsigned(static_cast<size_t>(*position + 1), width);
        *position += 1 + width;
        return true;
    }

    Outcome readObject(uint64_t reference, int depth, Value* out) {
        if (depth > kMaxDepth) return failed("nesting deeper than 128 levels");
        if (!charge(kVisitCost)) return Outcome::Invalid;

        uint64_t position = 0;
        if (!objectPosition(reference, &position)) return Outcome::Invalid;
        const unsigned char marker = _bytes[position];
        const unsigned char kind = marker >> 4;
        ++position;

        switch (kind) {
            case kSingleton:
                if (marker == kFalse || marker == kTrue) {
                    *out = Value(marker == kTrue);
                    return Outcome::Stored;
                }
                return Outcome::Skipped;
            case kInteger:
                return readInteger(marker, position, out);
            case kReal:
                return readReal(marker, position, out);
            case kDate:
            case kData:
            case kUid:
            case kOrderedSet:
            case kSet:
                return Outcome::Skipped;
            case kAsciiString:
            case kUtf16String: {
                std::string text;
                if (!readString(marker, position, &text)) return Outcome::Invalid;
                *out = Value(text);
                return Outcome::Stored;
            }
            case kArray:
                return readArray(reference, marker, position, depth, out);
            case kDict:
                return readDict(reference, marker, position, depth, out);
            default:
                return failed("unknown object kind");
        }
    }

    Outcome readInteger(unsigned char marker, uint64_t position, Value* out) {
        const unsigned exponent = marker & 0x0F;
        if (exponent > 4) return failed("bad integer width");
        const unsigned width = 1u << exponent;
        if (!inObjects(position, width)) return failed("truncated integer");
        int64_t value;
        if (width < 8) {
            value = static_cast<int64_t>(readUnsigned(static_cast<size_t>(position), width));
        } else if (width == 8) {
            value = static_cast<int64_t>(readUnsigned(static_cast<size_t>(position), 8));
        } else {
            // 128-bit: the high half carries the sign; anything beyond 64 bits saturates.
            const uint64_t high = readUnsigned(static_cast<size_t>(position), 8);
            const uint64_t low = readUnsigned(static_cast<size_t>(position + 8), 8);
            if (high == 0) {
                value = low > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                            ? std::numeric_limits<int64_t>::max()
                            : static_cast<int64_t>(low);
            } else if (high == ~uint64_t{0}) {
                value = static_cast<int64_t>(low);
            } else {
                value = (high >> 63) ? std::numeric_limits<int64_t>::min()
                                     : std::numeric_limits<int64_t>::max();
            }
        }
        value = std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                    std::numeric_limits<int32_t>::max());
        *out = Value(static_cast<int>(value));
        return Outcome::Stored;
    }

    Outcome readReal(unsigned char marker, uint64_t position, Value* out) {
        const unsigned exponent = marker & 0x0F;
        if (exponent == 2) {
            if (!inObjects(position, 4)) return failed("truncated real");
            uint32_t bits = static_cast<uint32_t>(readUnsigned(static_cast<size_t>(position), 4));
            float value;
            memcpy(&value, &bits, sizeof(value));
            *out = Value(value);
            return Outcome::Stored;
        }
        if (exponent == 3) {
            if (!inObjects(position, 8)) return failed("truncated real");
            uint64_t bits = readUnsigned(static_cast<size_t>(position), 8);
            double value;
            memcpy(&value, &bits, sizeof(value));
            *out = Value(value);
            return Outcome::Stored;
        }
        return failed("bad real width");
    }

    bool readString(unsigned char marker, uint64_t position, std::string* text) {
        uint64_t count = 0;
        if (!readCount(marker, &position, &count)) return false;
        if ((marker >> 4) == kAsciiString) {
            if (!inObjects(position, count)) return fail("truncated string");
            if (!charge(count * kUtf8BytesPerAsciiByte)) return false;
            text->reserve(static_cast<size_t>(count));
            // Bytes above 0x7F are not ASCII; taken as Latin-1 so the text stays valid UTF-8.
            for (uint64_t i = 0; i < count; ++i) appendUtf8(*text, _bytes[position + i]);
            return true;
        }
        if (count > _offsetTable / 2 || !inObjects(position, count * 2))
            return fail("truncated string");
        if (!charge(count * kUtf8BytesPerUtf16Unit)) return false;
        text->reserve(static_cast<size_t>(count));
        for (uint64_t i = 0; i < count; ++i) {
            uint32_t unit =
                static_cast<uint32_t>(readUnsigned(static_cast<size_t>(position + 2 * i), 2));
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
                uint32_t next = static_cast<uint32_t>(
                    readUnsigned(static_cast<size_t>(position + 2 * (i + 1)), 2));
                if (next >= 0xDC00 && next <= 0xDFFF) {
                    appendUtf8(*text, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                    ++i;
                    continue;
                }
            }
            // A lone surrogate has no UTF-8 form: the replacement character stands in for it.
            appendUtf8(*text, (unit >= 0xD800 && unit <= 0xDFFF) ? 0xFFFD : unit);
        }
        return true;
    }

    // Where the count-th reference after position lies, checked against the objects.
    bool referencesInBounds(uint64_t position, uint64_t count) const {
        return count <= _offsetTable / _referenceWidth &&
               inObjects(position, count * _referenceWidth);
    }

    uint64_t referenceAt(uint64_t position, uint64_t index) const {
        return readUnsigned(static_cast<size_t>(position + index * _referenceWidth),
                            _referenceWidth);
    }

    Outcome readArray(uint64_t self, unsigned char marker, uint64_t position, int depth,
                      Value* out) {
        uint64_t count = 0;
        if (!readCount(marker, &position, &count)) return Outcome::Invalid;
        if (!referencesInBounds(position, count)) return failed("truncated array");
        if (_inProgress[self]) return failed("an array contains itself");
        _inProgress[self] = true;

        Value result{ValueVector()};
        ValueVector& vector = result.asValueVector();
        for (uint64_t i = 0; i < count; ++i) {
            Value item;
            Outcome outcome = readObject(referenceAt(position, i), depth + 1, &item);
            if (outcome == Outcome::Invalid) return Outcome::Invalid;
            if (outcome == Outcome::Stored) vector.push_back(std::move(item));
        }
        _inProgress[self] = false;
        *out = std::move(result);
        return Outcome::Stored;
    }

    Outcome readDict(uint64_t self, unsigned char marker, uint64_t position, int depth,
                     Value* out) {
        uint64_t count = 0;
        if (!readCount(marker, &position, &count)) return Outcome::Invalid;
        if (count > _offsetTable / 2 || !referencesInBounds(position, count * 2))
            return failed("truncated dict");
        if (_inProgress[self]) return failed("a dict contains itself");
        _inProgress[self] = true;

        Value result{ValueMap()};
        ValueMap& map = result.asValueMap();
        for (uint64_t i = 0; i < count; ++i) {
            Value key;
            Outcome keyOutcome = readObject(referenceAt(position, i), depth + 1, &key);
            if (keyOutcome == Outcome::Invalid) return Outcome::Invalid;
            Value value;
            Outcome valueOutcome = readObject(referenceAt(position, count + i), depth + 1, &value);
            if (valueOutcome == Outcome::Invalid) return Outcome::Invalid;
            // Only text keys can name a map entry; other keys leave their entry out.
            if (keyOutcome == Outcome::Stored && key.getType() == Value::Type::STRING &&
                valueOutcome == Outcome::Stored) {
                map[key.asString()] = std::move(value);
            }
        }
        _inProgress[self] = false;
        *out = std::move(result);
        return Outcome::Stored;
    }

    // Takes the bytes from the work budget before they are produced; false (with the log
    // line) once the file has asked for more than its size allows.
    bool charge(uint64_t bytes) {
        if (bytes > _workLimit - _workDone) {
            log("Binary property list rejected: a %zu-byte file would build more than %llu bytes",
                _size, static_cast<unsigned long long>(_workLimit));
            return false;
        }
        _workDone += bytes;
        return true;
    }

    bool fail(const char* reason) {
        log("Binary property list rejected: %s", reason);
        return false;
    }

    Outcome failed(const char* reason) {
        fail(reason);
        return Outcome::Invalid;
    }

    const unsigned char* _bytes;
    size_t _size;
    unsigned _offsetWidth = 0;
    unsigned _referenceWidth = 0;
    uint64_t _objectCount = 0;
    uint64_t _topObject = 0;
    uint64_t _offsetTable = 0;
    uint64_t _workLimit = 0;
    uint64_t _workDone = 0;
    // Containers being read, indexed by object number: meeting one again is a cycle.
    std::vector<bool> _inProgress;
};

}  // namespace

Value parseBinary(const unsigned char* bytes, size_t size) {
    if (!bytes) return Value();
    // The budget keeps a file's tree small; memory can still run out around it, and nothing
    // thrown may leave the reader.
    try {
        return BinaryReader(bytes, size).read();
    } catch (const std::bad_alloc&) {
        log("Binary property list rejected: out of memory while reading %zu bytes", size);
        return Value();
    }
}

}  // namespace plist
}  // namespace engine
