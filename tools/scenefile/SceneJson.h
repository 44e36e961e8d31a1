#pragma once
// The JSON side of the scene-file writer: a JSON description becomes a Document, and the
// bytes of a ".scnb" file become JSON again (read by a decoder of the tool's own, without the
// engine).
//
// The description:
//   { "version": 5, "scriptControlled": false, "autoPlay": -1,
//     "sequences": [ { "name": "intro", "id": 0, "duration": 2, "chained": -1,
//                      "callbacks": [ { "time": 1, "name": "onDone", "target": 1 } ],
//                      "sounds": [ { "time": 0, "file": "a.wav", "pitch": 1, "pan": 0,
//                                    "gain": 1 } ] } ],
//     "root": NODE,
//     "damage": { "truncate": 40, "stringCount": 99, "sequenceCount": 99,
//                 "extraStrings": ["x"] } }
// NODE:
//   { "class": "Layer", "controller": "", "assign": "root" | "owner" | 0..,
//     "member": "mainPanel",
//     "timelines": [ { "sequence": 0, "tracks": [ { "name": "position", "type": "Position",
//          "keyframes": [ { "time": 0, "easing": 1, "option": 0, "value": [1, 2] } ] } ] } ],
//     "properties": [ PROPERTY ], "extras": [ PROPERTY ], "children": [ NODE ],
//     "classIndex": 999, "childCount": 2147483648 }
// PROPERTY: { "type": "Position" | 0..27 (or any code, for damage), "name": "position",
//             "platform": 0, "value": [ ... ] }
// A value lists its fields in file order; plain numbers, strings and booleans take the
// field's kind from the property type. An object gives a field of its own kind: {"f": 1.5},
// {"fraw": 1.5}, {"u": 7}, {"s": -7}, {"byte": 255}, {"bool": true}, {"str": "x"},
// {"index": 12}, {"raw": "00ff"} (hex bytes), {"zeros": 64} (a gamma prefix of 64 zero bits).

#include <string>

#include "tools/scenefile/SceneWriter.h"

namespace scenetool {

// False with a message when the text is not a description of a document.
bool documentFromJson(const std::string& json, Document& document, std::string& error);

// False with a message when the bytes are not a whole scene file this tool understands.
bool dumpToJson(const std::string& bytes, std::string& json, std::string& error);

}  // namespace scenetool
