/*
 * Turns the manifest JSON into a Manifest: readManifest parses the whole file with rapidjson,
 * requires the lists "images", "sheets" and "charmaps", and converts each entry through drawingOf
 * (pictures and sheet frames) or through its own checks (character maps). Every key that
 * isEntryKey does not claim becomes a painter parameter through paramsOf, so painters can read new
 * keys without changes here. Reading stops at the first malformed entry with a message, and
 * entries already converted stay appended to the output.
 */
#include "tools/art/Manifest.h"

#include <rapidjson/document.h>

#include <fstream>
#include <sstream>

namespace art {
namespace {

// Keys that describe the entry itself rather than its drawing.
bool isEntryKey(const std::string& key) {
    // These keys fill the entry's own fields (name or file, size or cell, painter, first, count),
    // so paramsOf leaves them out of the painter's Params.
    return key == "name" || key == "file" || key == "size" || key == "paint" || key == "cell" ||
           key == "first" || key == "count";
}

// Numbers that fit an int come out as plain digits (3 gives "3"). Other numbers go through
// std::to_string of the double, so 1.5 gives "1.500000", which Params::integer reads as 1.
// Objects, arrays and null give an empty string.
std::string scalarText(const rapidjson::Value& v) {
    if (v.IsString()) return v.GetString();
    if (v.IsBool()) return v.GetBool() ? "true" : "false";
    if (v.IsInt()) return std::to_string(v.GetInt());
    if (v.IsNumber()) return std::to_string(v.GetDouble());
    return "";
}

Params paramsOf(const rapidjson::Value& entry) {
    Params params;
    for (auto it = entry.MemberBegin(); it != entry.MemberEnd(); ++it) {
        const std::string key = it->name.GetString();
        if (isEntryKey(key)) continue;
        // An array becomes one text with its items on separate lines, which Params::lines splits
        // again: ["A", 2] gives "A\n2".
        if (it->value.IsArray()) {
            std::string joined;
            for (const auto& item : it->value.GetArray()) {
                if (!joined.empty()) joined += "\n";
                joined += scalarText(item);
            }
            params.set(key, joined);
        } else {
            // A key given twice keeps its last value, since Params::set overwrites.
            params.set(key, scalarText(it->value));
        }
    }
    return params;
}

bool pairOf(const rapidjson::Value& entry, const char* key, int* a, int* b) {
    if (!entry.HasMember(key) || !entry[key].IsArray() || entry[key].Size() != 2 ||
        !entry[key][0].IsInt() || !entry[key][1].IsInt())
        return false;
    *a = entry[key][0].GetInt();
    *b = entry[key][1].GetInt();
    // Both numbers must be positive, so [0, 5] or [-1, 5] is rejected like a missing pair, even
    // though the out values are already written.
    return *a > 0 && *b > 0;
}

bool drawingOf(const rapidjson::Value& entry, const char* nameKey, Drawing* out,
               std::string* error) {
    // nameKey is "file" for pictures and "name" for sheet frames. One message covers a missing
    // name, size or paint.
    if (!entry.IsObject() || !entry.HasMember(nameKey) || !entry[nameKey].IsString() ||
        !entry.HasMember("paint") || !entry["paint"].IsString() ||
        !pairOf(entry, "size", &out->width, &out->height)) {
        *error = std::string("an entry without a ") + nameKey + ", a size or a paint";
        return false;
    }
    out->name = entry[nameKey].GetString();
    out->painter = entry["paint"].GetString();
    out->params = paramsOf(entry);
    return true;
}

}  // namespace

bool readManifest(const std::string& path, Manifest* out, std::string* error) {
    std::ifstream file(path);
    std::stringstream buffer;
    buffer << file.rdbuf();
    rapidjson::Document doc;
    doc.Parse(buffer.str().c_str());
    // The stream state is checked after the read, so a missing file and unparsable text give the
    // same message.
    if (!file || doc.HasParseError() || !doc.IsObject()) {
        *error = "cannot read the manifest " + path;
        return false;
    }
    // All three lists must be present, even when empty, before any entry is converted.
    for (const char* key : {"images", "sheets", "charmaps"}) {
        if (!doc.HasMember(key) || !doc[key].IsArray()) {
            *error = std::string("the manifest has no list \"") + key + "\"";
            return false;
        }
    }
    for (const auto& entry : doc["images"].GetArray()) {
        Drawing d;
        if (!drawingOf(entry, "file", &d, error)) return false;
        out->images.push_back(d);
    }
    for (const auto& sheet : doc["sheets"].GetArray()) {
        if (!sheet.IsObject() || !sheet.HasMember("plist") || !sheet["plist"].IsString() ||
            !sheet.HasMember("texture") || !sheet["texture"].IsString() ||
            !sheet.HasMember("frames") || !sheet["frames"].IsArray()) {
            *error = "a sheet without a plist, a texture or frames";
            return false;
        }
        SheetEntry s;
        s.plist = sheet["plist"].GetString();
        s.texture = sheet["texture"].GetString();
        for (const auto& frame : sheet["frames"].GetArray()) {
            Drawing d;
            if (!drawingOf(frame, "name", &d, error)) return false;
            s.frames.push_back(d);
        }
        out->sheets.push_back(s);
    }
    for (const auto& entry : doc["charmaps"].GetArray()) {
        CharMapEntry m;
        // "first" must be a one-byte string, so a multibyte UTF-8 character is rejected. count
        // must be an int, but its sign is not checked.
        if (!entry.IsObject() || !entry.HasMember("file") || !entry["file"].IsString() ||
            !pairOf(entry, "cell", &m.cellWidth, &m.cellHeight) || !entry.HasMember("first") ||
            !entry["first"].IsString() || entry["first"].GetStringLength() != 1 ||
            !entry.HasMember("count") || !entry["count"].IsInt() || !entry.HasMember("paint") ||
            !entry["paint"].IsString()) {
            *error = "a character map without a file, a cell, a first character or a count";
            return false;
        }
        m.file = entry["file"].GetString();
        m.first = entry["first"].GetString()[0];
        m.count = entry["count"].GetInt();
        m.painter = entry["paint"].GetString();
        m.params = paramsOf(entry);
        out->charmaps.push_back(m);
    }
    return true;
}

}  // namespace art
