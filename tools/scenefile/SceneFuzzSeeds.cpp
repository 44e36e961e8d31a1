/*
 * Builds sample scene documents in memory and encodes each into a named byte string. The two local
 * helpers fill Keyframe and Track records. everyType supplies the properties of one plain node,
 * and richDocument assembles a layered document from them. fuzzSeeds encodes that document plus
 * variants derived from it or from a one-node document, several of them altered so that their
 * encoded bytes are damaged or unusual.
 */
#include "tools/scenefile/SceneFuzzSeeds.h"

namespace scenetool {

namespace {

// The option defaults to 0.0; the dump in SceneJson.cpp reads an option back only for easings 2 to
// 7, so other easings can leave it at the default.
Keyframe keyframe(double time, uint32_t easing, std::vector<Item> value, double option = 0.0) {
    Keyframe made;
    made.time = time;
    made.easing = easing;
    made.easingOption = option;
    made.value = std::move(value);
    return made;
}

// Track stores its type as a plain int, the same as tracks built from JSON, so the enum is cast
// here.
Track track(const std::string& name, PropertyType type, std::vector<Keyframe> keyframes) {
    Track made;
    made.name = name;
    made.type = static_cast<int>(type);
    made.keyframes = std::move(keyframes);
    return made;
}

// One property of every type, under names no loader claims unless said.
std::vector<Property> everyType() {
    using T = PropertyType;
    // The same 1.25 value is reused for floatVar and for the first four color4 fields.
    const Item f1 = Item::real(1.25);
    return {
        positionProperty("position", 10, 20, 1),
        sizeProperty("contentSize", 50, 25, 1),
        pointProperty("anchorPoint", 0.5, 0.5),
        property(T::PointLock, "pointLock", {Item::real(1), Item::real(2)}),
        scaleProperty("scale", 2, 3, 1),
        degreesProperty("rotation", 45),
        integerProperty("tag", 7),
        floatProperty("customFloat", 2.5),
        property(T::FloatVar, "floatVar", {f1, Item::real(0.5)}),
        checkProperty("visible", true),
        spriteFrameProperty("spriteFrame", "", ""),
        property(T::Texture, "texture", {Item::string("")}),
        byteProperty("byte", 200),
        color3Property("color", 1, 2, 3),
        property(T::Color4FVar, "color4",
                 {f1, f1, f1, f1, Item::real(0), Item::real(0), Item::real(0), Item::real(0)}),
        property(T::Flip, "flip", {Item::flag(true), Item::flag(false)}),
        property(T::BlendFunc, "blendFunc", {Item::count(1), Item::count(771)}),
        property(T::FntFile, "fntFile", {Item::string("missing.fnt")}),
        property(T::Text, "text", {Item::string("hello")}),
        property(T::FontTTF, "fontName", {Item::string("Arial")}),
        property(T::IntegerLabeled, "labeled", {Item::integer(-3)}),
        blockProperty("block", "onPressed", 1),
        property(T::Animation, "animation", {Item::string(""), Item::string("")}),
        stringProperty("customString", "text"),
        property(T::BlockControl, "ccControl",
                 {Item::string("onControl"), Item::count(2), Item::count(32)}),
        property(T::FloatScale, "floatScale", {Item::real(3), Item::count(1)}),
        property(T::FloatXY, "skew", {Item::real(1), Item::real(-1)}),
    };
}

}  // namespace

Document richDocument() {
    Document document;
    Sequence intro;
    intro.name = "intro";
    intro.id = 0;
    intro.duration = 2.0;
    // Only intro sets chained, callbacks and sounds; idle keeps the defaults for them.
    intro.chained = 1;
    intro.callbacks = {{0.5, "onHalf", 1}, {2.0, "onEnd", 2}};
    intro.sounds = {{1.0, "click.wav", 1.0, 0.0, 0.75}};
    Sequence idle;
    idle.name = "idle";
    idle.id = 1;
    idle.duration = 1.0;
    document.sequences = {intro, idle};
    document.autoPlay = 0;

    // A reference, so every assignment below edits the document's own root rather than a copy.
    NodeRecord& root = document.root;
    root.className = "Layer";
    root.properties = {sizeProperty("contentSize", 100, 100, 0),
                       checkProperty("isTouchEnabled", true)};
    // The root also carries an extra, so the extras list, which the file stores after the regular
    // properties, is not empty.
    root.extras = {positionProperty("position", 1, 2, 0)};

    NodeRecord sprite;
    sprite.className = "Sprite";
    // Assignment 2 is what the JSON form names "owner"; the plain node below uses 1, named "root".
    sprite.assignment = 2;
    sprite.memberName = "sprite";
    Timeline timeline;
    timeline.sequenceId = 0;
    // Easings 4, 7 and 2 are given options, which the dump reads because they lie in 2 to 7. The
    // "plain" track's keyframe has an empty value whatever its type expects.
    timeline.tracks = {
        track("position", PropertyType::Position,
              {keyframe(0, 1, {Item::real(0), Item::real(0)}),
               keyframe(1, 4, {Item::real(10), Item::real(5)}, 2.0)}),
        track("rotation", PropertyType::Degrees, {keyframe(0, 7, {Item::real(90)}, 0.3)}),
        track("visible", PropertyType::Check, {keyframe(0, 0, {Item::flag(false)})}),
        track("opacity", PropertyType::Byte, {keyframe(0, 9, {Item::byte(128)})}),
        track("color", PropertyType::Color3,
              {keyframe(0, 13, {Item::byte(9), Item::byte(8), Item::byte(7)})}),
        track("displayFrame", PropertyType::SpriteFrame,
              {keyframe(0, 0, {Item::string(""), Item::string("")})}),
        track("scale", PropertyType::ScaleLock,
              {keyframe(0, 2, {Item::real(1), Item::real(2)}, 1.5)}),
        track("skew", PropertyType::FloatXY, {keyframe(0, 1, {Item::real(3), Item::real(4)})}),
        track("plain", PropertyType::Float, {keyframe(0.25, 1, {})}),
    };
    sprite.timelines = {timeline};
    sprite.properties = {
        positionProperty("position", 50, 50, 4), color3Property("color", 255, 0, 0),
        byteProperty("opacity", 200),
        property(PropertyType::Flip, "flip", {Item::flag(true), Item::flag(false)}),
        degreesProperty("rotation", 30)};
    NodeRecord node;
    node.className = "Node";
    node.assignment = 1;
    node.memberName = "plain";
    node.properties = everyType();
    // Both children are copied into the root here, so later changes to sprite or node would not
    // reach the document.
    root.children = {sprite, node};
    return document;
}

std::vector<NamedFile> fuzzSeeds() {
    std::vector<NamedFile> seeds;
    Document minimal;
    minimal.root.className = "Node";
    // Only the class name is set; every other field keeps its default.
    seeds.push_back({"minimal.scnb", encode(minimal)});

    const Document rich = richDocument();
    const std::string richBytes = encode(rich);
    seeds.push_back({"rich.scnb", richBytes});
    // Integer division rounds the cut down, e.g. a 101-byte encoding keeps its first 50 bytes.
    seeds.push_back({"rich_truncated.scnb", richBytes.substr(0, richBytes.size() / 2)});

    // A copy of the rich document, so the rich seeds above are unaffected by the changes below.
    Document script = rich;
    script.scriptControlled = true;
    // A controller name is stored for each node only when scriptControlled is set, as the dump's
    // node reader shows.
    script.root.controllerName = "Controller";
    seeds.push_back({"script_controlled.scnb", encode(script)});
    // The root names itself and carries a callback on itself.
    script.root.assignment = 1;
    script.root.memberName = "self";
    script.root.properties.push_back(blockProperty("block", "onRoot", 1));
    seeds.push_back({"script_self_bound.scnb", encode(script)});

    Document nested;
    nested.root.className = "Node";
    NodeRecord placeholder;
    // The referenced file other.scnb is not among these seeds.
    placeholder.className = "SceneFile";
    placeholder.properties = {sceneFileProperty("sceneFile", "other.scnb")};
    placeholder.extras = {positionProperty("position", 3, 4, 0)};
    nested.root.children = {placeholder};
    seeds.push_back({"nested.scnb", encode(nested)});

    // A button with every per-state name, and names that only look like one.
    Document button;
    // The last control property uses the largest 32-bit value, 0xffffffff, for its final count
    // field.
    button.root.className = "ControlButton";
    button.root.properties = {
        checkProperty("enabled", false),
        checkProperty("zoomOnTouchDown", true),
        stringProperty("title|1", "Play"),
        stringProperty("title|3", "Locked"),
        property(PropertyType::FontTTF, "titleTTF|2", {Item::string("Arial")}),
        property(PropertyType::FloatScale, "titleTTFSize|2", {Item::real(18), Item::count(1)}),
        color3Property("titleColor|3", 9, 8, 7),
        pointProperty("labelAnchorPoint", 0, 1),
        sizeProperty("preferedSize", 120, 40, 0),
        spriteFrameProperty("backgroundSpriteFrame|2", "sheet.plist", "pressed"),
        spriteFrameProperty("backgroundSpriteFrame|4", "", ""),
        property(PropertyType::FontTTF, "titleTTF|", {Item::string("Arial")}),
        property(PropertyType::BlockControl, "engControl",
                 {Item::string("onPlay"), Item::count(2), Item::count(0xffffffffu)})};
    seeds.push_back({"button.scnb", encode(button)});

    Document unknownType = minimal;
    // The type is cast from a raw code; the dump ends on any property type at or past
    // kPropertyTypeCount.
    unknownType.root.properties = {property(static_cast<PropertyType>(28), "odd", {})};
    seeds.push_back({"unknown_type.scnb", encode(unknownType)});

    Document hugeCount = minimal;
    // The dump's count check rejects any count larger than the bytes left in the file, so this
    // count stops it at once.
    hugeCount.root.childCount = 0x80000000u;
    seeds.push_back({"huge_count.scnb", encode(hugeCount)});

    Document badIndex = minimal;
    badIndex.root.classIndex = 1;
    seeds.push_back({"bad_index.scnb", encode(badIndex)});

    Document longCode = minimal;
    // A gamma prefix of 64 zero bits is exactly what the decoder's gamma reader refuses.
    longCode.root.properties = {property(PropertyType::Integer, "tag", {Item::gammaPrefix(64)})};
    seeds.push_back({"long_code.scnb", encode(longCode)});
    return seeds;
}

}  // namespace scenetool
