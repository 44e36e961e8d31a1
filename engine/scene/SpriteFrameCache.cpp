/*
 * Keeps the shared table of sprite frames by name, filled from sprite-sheet dictionaries.
 * addSpriteFramesWithFile resolves the sheet and its texture path. The path overload loads that
 * texture in the sheet's pixel format. The texture overload walks the "frames" map, building each
 * entry with makeFrame (and, for format 3, readPolygon) before storing it. Frames live in
 * _spriteFrames, and format-3 aliases map a second name to a frame name in _spriteFramesAliases.
 * _loadedFileNames records which sheet names were added, so a file loads once and
 * removeSpriteFramesFromFile can allow it again; it is made in init, which must succeed before any
 * other call.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <cstdlib>
#include <limits>
#include <new>
#include <unordered_map>
#include <vector>

#include "engine/core/DirectorServices.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Geometry.h"
#include "engine/log/Log.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/NinePatchImageParser.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/SceneServices.h"

namespace engine {

namespace {

// The one instance handed out by getInstance: null before the first call and after
// destroyInstance.
SpriteFrameCache* s_sharedCache = nullptr;

// Room reserved in each of the two maps up front: a typical sheet's worth.
constexpr std::ptrdiff_t kInitialFrames = 20;
// Highest layout number accepted. makeFrame's default branch handles this layout, and only this
// layout gets polygons, anchors and aliases.
constexpr int kLastFormat = 3;
constexpr const char* kDefaultTextureSuffix = ".png";

// Every key of a frame dictionary read as a number, flag or string, in any format.
constexpr const char* kScalarFrameKeys[] = {"x",
                                            "y",
                                            "width",
                                            "height",
                                            "offsetX",
                                            "offsetY",
                                            "originalWidth",
                                            "originalHeight",
                                            "frame",
                                            "offset",
                                            "sourceSize",
                                            "rotated",
                                            "spriteSize",
                                            "textureRect",
                                            "spriteOffset",
                                            "spriteSourceSize",
                                            "textureRotated",
                                            "vertices",
                                            "verticesUV",
                                            "triangles",
                                            "anchor"};

// Null when no scene services exist. Callers then add nothing, or skip the texture path lookup.
TextureCache* textureCache() {
    SceneServices* services = SceneServices::get();
    return services ? services->getSceneTextureCache() : nullptr;
}

// True only when the key is present and holds a map, so a following asValueMap reads a real map.
bool isMap(const ValueMap& dict, const char* key) {
    auto found = dict.find(key);
    return found != dict.end() && found->second.getType() == Value::Type::MAP;
}

// Returns the shared Null value for a missing key, so callers can test the type or read it without
// a second lookup.
const Value& valueOf(const ValueMap& dict, const char* key) {
    auto found = dict.find(key);
    return found == dict.end() ? Value::Null : found->second;
}

// A value read as a number, a flag or a string: anything but a container (absent is fine).
bool isScalar(const Value& value) {
    switch (value.getType()) {
        case Value::Type::VECTOR:
        case Value::Type::MAP:
        case Value::Type::INT_KEY_MAP:
            return false;
        default:
            return true;
    }
}

// The pixel formats a sheet may ask its texture to be decoded into.
const std::unordered_map<std::string, PixelFormat>& pixelFormatsByName() {
    // Several names share one format: "RGBA5551" and "RGB5A1" both give RGB5A1, and "ALPHA" and
    // "A8" both give A8. A name not in the table leaves the texture to the current default.
    static const std::unordered_map<std::string, PixelFormat> table = {
        {"RGBA8888", PixelFormat::RGBA8888}, {"RGBA4444", PixelFormat::RGBA4444},
        {"RGB5A1", PixelFormat::RGB5A1},     {"RGBA5551", PixelFormat::RGB5A1},
        {"RGB565", PixelFormat::RGB565},     {"A8", PixelFormat::A8},
        {"ALPHA", PixelFormat::A8},          {"I8", PixelFormat::I8},
        {"AI88", PixelFormat::AI88},         {"ALPHA_INTENSITY", PixelFormat::AI88},
        {"RGB888", PixelFormat::RGB888},
    };
    return table;
}

// The integers of a list cut at every single space (an empty piece reads as 0).
std::vector<int> integerList(const std::string& text) {
    std::vector<int> values;
    size_t start = 0;
    while (true) {
        const size_t space = text.find(' ', start);
        const std::string piece =
            text.substr(start, space == std::string::npos ? space : space - start);
        // atoi turns a non-numeric piece into 0, so "4 7  9" gives 4, 7, 0, 9.
        values.push_back(atoi(piece.c_str()));
        if (space == std::string::npos) break;
        start = space + 1;
    }
    return values;
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (s_sharedCache == nullptr) {
        // An allocation or init failure leaves the static null and returns null; the next call
        // tries again.
        s_sharedCache = new (std::nothrow) SpriteFrameCache();
        if (s_sharedCache && !s_sharedCache->init()) {
            delete s_sharedCache;
            s_sharedCache = nullptr;
        }
    }
    return s_sharedCache;
}

void SpriteFrameCache::destroyInstance() {
    if (s_sharedCache == nullptr) return;
    SpriteFrameCache* cache = s_sharedCache;
    // The static is cleared before release, so a getInstance call after this builds a fresh cache
    // instead of returning the one being released.
    s_sharedCache = nullptr;
    cache->release();
}

bool SpriteFrameCache::init() {
    _spriteFrames.reserve(kInitialFrames);
    _spriteFramesAliases.reserve(kInitialFrames);
    // isSpriteFramesWithFileLoaded and the file add and remove calls dereference this set without
    // a check, so a cache is usable only after init returned true.
    _loadedFileNames.reset(new (std::nothrow) std::set<std::string>());
    return _loadedFileNames != nullptr;
}

SpriteFrameCache::~SpriteFrameCache() = default;

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return _loadedFileNames->count(plist) != 0;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr) return;
    const std::string fullPath = files->fullPathForFilename(plist);
    if (fullPath.empty()) {
        log("SpriteFrameCache: no sprite sheet '%s'", plist.c_str());
        return;
    }
    // The loaded check uses the name as passed, not the resolved path. The same sheet under two
    // spellings is read twice, though frames already held by name are kept.
    if (isSpriteFramesWithFileLoaded(plist)) return;

    const ValueMap dictionary = files->getValueMapFromFile(fullPath);
    std::string texturePath;
    if (isMap(dictionary, "metadata")) {
        const Value& name =
            valueOf(valueOf(dictionary, "metadata").asValueMap(), "textureFileName");
        // The texture name is taken relative to the sheet's own file. An empty or container value
        // falls through to the derived name below.
        if (isScalar(name) && !name.asString().empty())
            texturePath = files->fullPathFromRelativeFile(name.asString(), plist);
    }
    if (texturePath.empty()) {
        // "ui/card.plist" draws from "ui/card.png"; a name without an extension gets one.
        const size_t dot = plist.find_last_of('.');
        const size_t slash = plist.find_last_of('/');
        const bool hasExtension =
            dot != std::string::npos && (slash == std::string::npos || dot > slash);
        // The extension counts only after the last slash: "dir.v2/sheet" has none, so it becomes
        // "dir.v2/sheet.png".
        texturePath = (hasExtension ? plist.substr(0, dot) : plist) + kDefaultTextureSuffix;
    }
    addSpriteFramesWithDictionary(dictionary, texturePath);
    // The name is recorded even when the texture failed to load or no frame was added, so repeat
    // calls do nothing until removeSpriteFramesFromFile.
    _loadedFileNames->insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary,
                                                     const std::string& texturePath) {
    std::string formatName;
    if (isMap(dictionary, "metadata")) {
        const Value& name = valueOf(valueOf(dictionary, "metadata").asValueMap(), "pixelFormat");
        // A missing or container pixelFormat leaves the name empty, and an empty name matches no
        // table entry.
        if (isScalar(name)) formatName = name.asString();
    }
    TextureCache* cache = textureCache();
    if (cache == nullptr) return;

    Texture2D* texture = nullptr;
    const auto& formats = pixelFormatsByName();
    auto format = formats.find(formatName);
    if (format != formats.end()) {
        // The default alpha format is global texture state, so it is set only around this one
        // addImage and restored right after. Otherwise every later texture load would decode in
        // the sheet's format.
        const PixelFormat previous = Texture2D::getDefaultAlphaPixelFormat();
        Texture2D::setDefaultAlphaPixelFormat(format->second);
        texture = cache->addImage(texturePath);
        Texture2D::setDefaultAlphaPixelFormat(previous);
    } else {
        texture = cache->addImage(texturePath);
    }
    if (texture == nullptr) {
        log("SpriteFrameCache: sprite sheet texture '%s' does not load", texturePath.c_str());
        return;
    }
    addSpriteFramesWithDictionary(dictionary, texture);
}

void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary,
                                                     Texture2D* texture) {
    // A dictionary without a "frames" map adds nothing and logs nothing.
    if (texture == nullptr || !isMap(dictionary, "frames")) return;
    const ValueMap& frames = valueOf(dictionary, "frames").asValueMap();

    int format = 0;
    Size textureSize;
    if (isMap(dictionary, "metadata")) {
        const ValueMap& metadata = valueOf(dictionary, "metadata").asValueMap();
        const Value& formatValue = valueOf(metadata, "format");
        const Value& sizeValue = valueOf(metadata, "size");
        // Absent keys pass, since Null counts as scalar; only a container value rejects the whole
        // sheet.
        if (!isScalar(formatValue) || !isScalar(sizeValue)) {
            log("SpriteFrameCache: sprite sheet metadata is malformed; sheet skipped");
            return;
        }
        format = formatValue.asInt();
        textureSize = SizeFromString(sizeValue.asString());
    }
    // Format 0 is assumed when metadata is absent. Any number outside 0 to 3 rejects the sheet
    // before a single frame is added.
    if (format < 0 || format > kLastFormat) {
        log("SpriteFrameCache: sprite sheet format %d is not supported; sheet skipped", format);
        return;
    }

    TextureCache* cache = textureCache();
    // The texture's file path is needed only to reread the sheet image for nine-patch insets.
    // Without a texture cache it stays empty and nine-patch parsing is skipped.
    const std::string textureKey = cache ? cache->getTextureFilePath(texture) : std::string();
    Image* ninePatchImage = nullptr;

    for (const auto& entry : frames) {
        const std::string& name = entry.first;
        // A name already held wins: the sheet's entry is skipped before makeFrame, so its aliases
        // are not recorded either.
        if (_spriteFrames.at(name)) continue;
        if (entry.second.getType() != Value::Type::MAP) {
            log("SpriteFrameCache: frame '%s' is not a dictionary; skipped", name.c_str());
            continue;
        }
        SpriteFrame* frame =
            makeFrame(name, entry.second.asValueMap(), format, texture, textureSize);
        if (frame == nullptr) continue;

        if (NinePatchImageParser::isNinePatchImage(name) && !textureKey.empty()) {
            // The sheet image is decoded at the first nine-patch frame and shared by the later
            // ones; it is released after the loop.
            if (ninePatchImage == nullptr) {
                ninePatchImage = new (std::nothrow) Image();
                if (ninePatchImage && !ninePatchImage->initWithImageFile(textureKey)) {
                    ninePatchImage->release();
                    ninePatchImage = nullptr;
                }
            }
            if (ninePatchImage) {
                // Insets are parsed from the frame's pixel rect within the full sheet image,
                // honouring rotation, and stored on the texture for that frame.
                NinePatchImageParser parser(ninePatchImage, frame->getRectInPixels(),
                                            frame->isRotated());
                texture->addSpriteFrameCapInset(frame, parser.parseCapInset());
            }
        }
        _spriteFrames.insert(name, frame);
    }
    if (ninePatchImage) ninePatchImage->release();
}

SpriteFrame* SpriteFrameCache::makeFrame(const std::string& name, const ValueMap& frameDict,
                                         int format, Texture2D* texture, const Size& textureSize) {
    // Every listed key is checked before any is read, so the asFloat, asString and asBool calls
    // below never meet a list or map. "aliases" is left out because layout 3 reads it as a list.
    for (const char* key : kScalarFrameKeys) {
        if (!isScalar(valueOf(frameDict, key))) {
            log("SpriteFrameCache: frame '%s' has a malformed \"%s\"; skipped", name.c_str(), key);
            return nullptr;
        }
    }
    auto get = [&](const char* key) -> const Value& { return valueOf(frameDict, key); };

    Rect rect;
    Vec2 offset;
    Size untrimmed;
    bool rotated = false;
    switch (format) {
        case 0: {
            rect = Rect(get("x").asFloat(), get("y").asFloat(), get("width").asFloat(),
                        get("height").asFloat());
            offset = Vec2(get("offsetX").asFloat(), get("offsetY").asFloat());
            const int width = get("originalWidth").asInt();
            const int height = get("originalHeight").asInt();
            // The one integer without a positive counterpart; the property-list reader also
            // gives it for numbers beyond the integer range.
            if (width == std::numeric_limits<int>::min() ||
                height == std::numeric_limits<int>::min()) {
                log("SpriteFrameCache: frame '%s' has an untrimmed size out of range; skipped",
                    name.c_str());
                return nullptr;
            }
            // Negative original sizes count by magnitude: originalWidth -64 gives an untrimmed
            // width of 64.
            untrimmed =
                Size(static_cast<float>(std::abs(width)), static_cast<float>(std::abs(height)));
            break;
        }
        case 1:
        case 2:
            // Layouts 1 and 2 read the rect, offset and source size from strings rather than
            // separate numbers.
            rect = RectFromString(get("frame").asString());
            offset = PointFromString(get("offset").asString());
            untrimmed = SizeFromString(get("sourceSize").asString());
            // Only layout 2 can mark a frame rotated; layout 1 ignores any "rotated" key.
            rotated = format == 2 && get("rotated").asBool();
            break;
        default: {
            const Size spriteSize = SizeFromString(get("spriteSize").asString());
            const Rect textureRect = RectFromString(get("textureRect").asString());
            // The origin comes from textureRect but the size from spriteSize, so textureRect's own
            // width and height are not used.
            rect = Rect(textureRect.origin.x, textureRect.origin.y, spriteSize.width,
                        spriteSize.height);
            offset = PointFromString(get("spriteOffset").asString());
            untrimmed = SizeFromString(get("spriteSourceSize").asString());
            rotated = get("textureRotated").asBool();

            const Value& aliases = get("aliases");
            if (aliases.getType() == Value::Type::VECTOR) {
                for (const Value& alias : aliases.asValueVector()) {
                    if (alias.getType() != Value::Type::STRING) {
                        log("SpriteFrameCache: frame '%s' has an alias that is not a string",
                            name.c_str());
                        continue;
                    }
                    // The alias maps to the frame's name, not to the frame itself. A later sheet
                    // using the same alias repoints it.
                    _spriteFramesAliases[alias.asString()] = Value(name);
                }
            } else if (!aliases.isNull()) {
                log("SpriteFrameCache: frame '%s' has aliases that are not a list", name.c_str());
            }
            break;
        }
    }

    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, untrimmed);
    // Layouts 0 to 2 end here; only layout 3 can add a polygon and an anchor.
    if (frame == nullptr || format != kLastFormat) return frame;

    if (frameDict.count("vertices")) {
        PolygonInfo polygon;
        // A polygon that readPolygon rejects leaves the frame as its plain rect quad.
        if (readPolygon(name, frameDict, textureSize, &polygon)) frame->setPolygonInfo(polygon);
    }
    if (frameDict.count("anchor")) frame->setAnchorPoint(PointFromString(get("anchor").asString()));
    return frame;
}

bool SpriteFrameCache::readPolygon(const std::string& name, const ValueMap& frameDict,
                                   const Size& textureSize, PolygonInfo* polygon) const {
    const std::vector<int> vertices = integerList(valueOf(frameDict, "vertices").asString());
    const std::vector<int> uvs = integerList(valueOf(frameDict, "verticesUV").asString());
    const std::vector<int> indices = integerList(valueOf(frameDict, "triangles").asString());
    const Size sourceSize = SizeFromString(valueOf(frameDict, "spriteSourceSize").asString());

    // Vertices come as x y pairs, so 7 numbers make 3 vertices and the odd one is ignored.
    const size_t count = vertices.size() / 2;
    const char* fault = nullptr;
    // Indices are stored as 16-bit values, so more than 65535 vertices could not all be addressed.
    if (count == 0 || count > std::numeric_limits<uint16_t>::max()) {
        fault = "no usable vertex count";
    } else if (uvs.size() < count * 2) {
        fault = "fewer texture coordinates than vertices";
    } else if (indices.empty() || indices.size() % 3 != 0 ||
               indices.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        fault = "a triangle list that is not whole triangles";
    } else if (!(textureSize.width > 0) || !(textureSize.height > 0)) {
        fault = "no texture size";
    } else {
        // Each index must name an existing vertex: -1, or an index equal to count, rejects the
        // polygon.
        for (int index : indices) {
            if (index < 0 || static_cast<size_t>(index) >= count) {
                fault = "a triangle index past the vertices";
                break;
            }
        }
    }
    if (fault) {
        log("SpriteFrameCache: polygon of frame '%s' dropped: %s", name.c_str(), fault);
        return false;
    }

    // Vertex positions are in texture pixels, and dividing by the content scale gives points: with
    // scale 2, x 40 becomes 20.
    const float scale = DirectorServices::get().getContentScaleFactor();
    TrianglesCommand::Triangles triangles;
    triangles.verts = new (std::nothrow) V3F_C4B_T2F[count];
    triangles.indices = new (std::nothrow) uint16_t[indices.size()];
    if (triangles.verts == nullptr || triangles.indices == nullptr) {
        delete[] triangles.verts;
        delete[] triangles.indices;
        log("SpriteFrameCache: polygon of frame '%s' dropped: out of memory", name.c_str());
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        V3F_C4B_T2F& vertex = triangles.verts[i];
        // Y is flipped against the untrimmed height: source height 100 and vertex y 30 give (100 -
        // 30) / 2 = 35 at scale 2.
        vertex.vertices =
            Vec3(vertices[2 * i] / scale, (sourceSize.height - vertices[2 * i + 1]) / scale, 0);
        vertex.colors = Color4B::WHITE;
        // UVs are normalised by the sheet size from the metadata: u 64 on a 256-wide sheet gives
        // 0.25.
        vertex.texCoords = {uvs[2 * i] / textureSize.width, uvs[2 * i + 1] / textureSize.height};
    }
    for (size_t i = 0; i < indices.size(); ++i)
        triangles.indices[i] = static_cast<uint16_t>(indices[i]);
    triangles.vertCount = static_cast<int>(count);
    triangles.indexCount = static_cast<int>(indices.size());

    // Arrays the polygon owned before are freed first. isVertsOwner then hands the new arrays to
    // it, so this function does not free them on success.
    polygon->releaseVertsAndIndices();
    polygon->triangles = triangles;
    polygon->isVertsOwner = true;
    // The polygon's rect spans the whole untrimmed sprite from the origin.
    polygon->rect = Rect(0, 0, sourceSize.width, sourceSize.height);
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& frameName) {
    if (frame == nullptr) return;
    // Stored as given, replacing any frame under the same name; aliases are not touched.
    _spriteFrames.insert(frameName, frame);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr) return;
    const ValueMap dictionary = files->getValueMapFromFile(files->fullPathForFilename(plist));
    // An unreadable or empty sheet removes nothing and leaves the file marked as loaded.
    if (dictionary.empty()) return;
    removeSpriteFramesFromDictionary(dictionary);
    _loadedFileNames->erase(plist);
}

void SpriteFrameCache::removeSpriteFramesFromDictionary(const ValueMap& dictionary) {
    if (!isMap(dictionary, "frames")) return;
    std::vector<std::string> held;
    for (const auto& entry : valueOf(dictionary, "frames").asValueMap()) {
        // Only names currently held are collected, then erased together.
        if (_spriteFrames.at(entry.first)) held.push_back(entry.first);
    }
    _spriteFrames.erase(held);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (name.empty()) return;
    // The name is tried as a frame name first. Only when no frame had it is it tried as an alias,
    // which removes both the target frame and the alias. Aliases of a frame removed by its own
    // name stay, and then look up as null.
    if (_spriteFrames.erase(name) == 0) {
        auto alias = _spriteFramesAliases.find(name);
        if (alias != _spriteFramesAliases.end()) {
            _spriteFrames.erase(alias->second.asString());
            _spriteFramesAliases.erase(alias);
        }
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    // Frame names take precedence over an alias spelled the same way.
    SpriteFrame* frame = _spriteFrames.at(name);
    if (frame) return frame;
    auto alias = _spriteFramesAliases.find(name);
    if (alias == _spriteFramesAliases.end()) return nullptr;
    const std::string target = alias->second.asString();
    return target.empty() ? nullptr : _spriteFrames.at(target);
}

}  // namespace engine
