// The writer's JSON side: a dump of a written file describes it well enough to write the same
// bytes again, and damaged files are refused by the dump with a reason.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/scenefile/SceneFuzzSeeds.h"
#include "tools/scenefile/SceneJson.h"
#include "tools/scenefile/SceneWriter.h"

namespace scenetool {
namespace {

// Each document goes through encode, dumpToJson, documentFromJson and encode again, so equal bytes
// show that the dump keeps everything the writer needs, the script-controlled flag and controller
// name included.
TEST(SceneWriterJson, ADumpWritesTheSameBytesAgain) {
    Document script = richDocument();
    script.scriptControlled = true;
    script.root.controllerName = "Controller";
    for (const Document& document : {richDocument(), script}) {
        const std::string bytes = encode(document);
        std::string json;
        std::string error;
        ASSERT_TRUE(dumpToJson(bytes, json, error)) << error;
        Document again;
        // The JSON is added to the failure message so that a field the dump lost can be seen.
        ASSERT_TRUE(documentFromJson(json, again, error)) << error << "\n" << json;
        EXPECT_EQ(encode(again), bytes) << json;
    }
}

// The description gives a property type as a number instead of a name, value pieces such as zeros
// and an index, and a damage block, and all of it is accepted as written.
TEST(SceneWriterJson, DescriptionsCanCarryDamage) {
    const std::string json = R"({
        "root": {"class": "Node", "childCount": 2147483648,
                 "properties": [{"type": 28, "name": "odd", "value": [{"zeros": 64}]},
                                {"type": "Integer", "name": "tag", "value": [{"index": 9}]}]},
        "damage": {"truncate": 30, "extraStrings": ["spare"]}})";
    Document document;
    std::string error;
    ASSERT_TRUE(documentFromJson(json, document, error)) << error;
    EXPECT_EQ(document.root.childCount, 2147483648u);
    ASSERT_EQ(document.root.properties.size(), 2u);
    EXPECT_EQ(document.root.properties[0].type, 28);
    // With "truncate" at 30 the encoded output is cut to exactly 30 bytes.
    EXPECT_EQ(encode(document).size(), 30u);
}

TEST(SceneWriterJson, BadDescriptionsAndDamagedFilesAreRefusedWithAReason) {
    Document document;
    std::string error;
    EXPECT_FALSE(documentFromJson("{", document, error));
    EXPECT_FALSE(documentFromJson(R"({"root": {"class": 3}})", document, error));
    // Only this case pins the exact wording of the error.
    EXPECT_EQ(error, "\"class\" is not a string");
    EXPECT_FALSE(documentFromJson(
        R"({"root": {"class": "Node", "properties": [{"type": "Nope", "name": "x"}]}})", document,
        error));

    std::string json;
    // Every fuzz seed is dumped: the five names listed must be refused and every other seed
    // accepted, so a new damaged seed needs its name added here.
    for (const NamedFile& seed : fuzzSeeds()) {
        SCOPED_TRACE(seed.name);
        const bool damaged = seed.name == "rich_truncated.scnb" || seed.name == "huge_count.scnb" ||
                             seed.name == "bad_index.scnb" || seed.name == "long_code.scnb" ||
                             seed.name == "unknown_type.scnb";
        EXPECT_EQ(dumpToJson(seed.bytes, json, error), !damaged) << error;
    }
}

// Nesting deeper than the stack would take: each is refused with a message.
TEST(SceneWriterJson, DescriptionsNestedTooDeeplyAreRefused) {
    // Each case nests 100000 levels deep.
    constexpr int depth = 100000;
    struct Case {
        const char* name;
        std::string json;
        const char* error;
    };
    auto repeat = [](const std::string& piece) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += piece;
        return text;
    };
    // The root key followed by 100000 node objects, each opening a children array, none of them
    // closed.
    const std::string opened = R"({"root": )" + repeat(R"({"class": "Node", "children": [)");
    const std::vector<Case> cases = {
        {"brackets, closed", repeat("[") + repeat("]"), "a node must be an object"},
        {"brackets, never closed", repeat("["), "JSON: "},
        {"nodes, closed", opened + repeat("]}") + "}", "nodes nested too deeply"},
        {"nodes, never closed", opened, "JSON: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document document;
        std::string error;
        EXPECT_FALSE(documentFromJson(c.json, document, error));
        // rfind starting at 0 can match only at position 0, so this checks that the message begins
        // with the expected text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

}  // namespace
}  // namespace scenetool
