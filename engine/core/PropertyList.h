#pragma once
// Property lists: the XML form (read and written) and the binary "bplist00" form (read).
//
// Reading maps each element to an engine::Value:
//   string -> STRING (UTF-8)          true, false -> BOOLEAN
//   integer -> INTEGER, values outside the signed 32-bit range saturate to its ends
//   real -> DOUBLE; a real stored in 4 bytes (binary form only) -> FLOAT
//   dict -> MAP                       array -> VECTOR
//   date, data and the binary form's null, uid and set -> left out of their container
// Writing maps STRING, INTEGER, FLOAT, DOUBLE (both as real), BOOLEAN, MAP and VECTOR back;
// NONE, BYTE and INT_KEY_MAP values, and texts an XML document cannot carry (not UTF-8, or
// holding a NUL), are left out. Dictionary keys are written in sorted order.
//
// Input that is not a property list gives a NONE value and one log line saying why;
// nothing here throws. Pure functions: any thread.

#include <cstddef>
#include <string>

#include "engine/core/Value.h"

namespace engine {
namespace plist {

// The top-level element of a property list in either form (told apart by the "bplist"
// signature).
Value parse(const void* bytes, size_t size);

// The top-level element of an XML property list ("<plist>" around one element, or the
// element alone).
Value parseXml(const char* text, size_t size);

// The top-level element of a binary property list.
Value parseBinary(const unsigned char* bytes, size_t size);

// The XML document of a property list whose top level is the given value.
std::string toXml(const Value& root);

}  // namespace plist
}  // namespace engine
