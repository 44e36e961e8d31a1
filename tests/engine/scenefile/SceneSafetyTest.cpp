// Damaged documents: each yields no node with one log line, reads nothing outside the data
// and ends at once (the sanitizer build checks the memory side).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/scene/Node.h"
#include "engine/scenefile/SceneReader.h"
#include "tests/engine/scenefile/SceneFileTestSupport.h"
#include "tests/support/ScratchDirectory.h"
#include "tools/scenefile/SceneFuzzSeeds.h"

namespace scenefile {
namespace {

using scenetool::Item;

class SceneSafetyTest : public testing_support::SceneFileTest {};

// The whole document must read first, so each failure in the loop comes from the cut and not from
// a document that never reads; a 120-byte encoding, for example, gives 120 further reads of
// lengths 0 to 119.
TEST_F(SceneSafetyTest, EveryPrefixOfARichDocumentYieldsNoNode) {
    const std::string whole = scenetool::encode(scenetool::richDocument());
    ASSERT_NE(read(whole), nullptr) << log;
    for (size_t length = 0; length < whole.size(); ++length) {
        // Failures then report the cut length that produced them.
        SCOPED_TRACE(length);
        EXPECT_EQ(read(whole.substr(0, length)), nullptr);
    }
}

// One damaged document: `what` names it in failure traces, `document` is encoded and read, and
// `logged` is the entire log text the read must leave, trailing newlines included.
struct DamageCase {
    const char* what;
    scenetool::Document document;
    const char* logged;
};

// The cases share one fixture and each compares the whole log, so each read must start from an
// empty log; any second line makes a case fail.
TEST_F(SceneSafetyTest, DamagedDocumentsYieldNoNodeWithOneLogLine) {
    std::vector<DamageCase> cases;

    scenetool::Document longCode = documentWithRoot("Node");
    // The tag's value is a bare run of 64 zero bits, so the reader has to give up on the code's
    // length alone.
    longCode.root.properties = {
        scenetool::property(scenetool::PropertyType::Integer, "tag", {Item::gammaPrefix(64)})};
    cases.push_back(
        {"a 64-zero-bit integer code", longCode, "Damaged scene file: integer code too long\n"});

    // The table holds "Node" only: index 1 is its size.
    scenetool::Document indexAtSize = documentWithRoot("Node");
    // The one-entry table makes 0 the only valid index, so this case checks that the bound is
    // exclusive.
    indexAtSize.root.classIndex = 1;
    cases.push_back({"a string index equal to the table size", indexAtSize,
                     "Damaged scene file: string index out of range\n"});

    scenetool::Document unknownType = documentWithRoot("Node");
    // Type 28 is one the reader does not know; the valid check property after it must add nothing
    // to the log, so the read ends at the first bad property.
    unknownType.root.properties = {
        scenetool::property(static_cast<scenetool::PropertyType>(28), "odd", {}),
        scenetool::checkProperty("visible", false)};
    cases.push_back(
        {"an unknown property type", unknownType, "Unexpected property type: '28'!\n\n"});

    scenetool::Document noLoader = documentWithRoot("Node");
    scenetool::NodeRecord unknownClass;
    unknownClass.className = "Gizmo";
    // Two children of the same unknown class, yet one expected line, so the read stops at the
    // first and never reaches the second.
    noLoader.root.children = {unknownClass, unknownClass};
    cases.push_back(
        {"a class without a loader", noLoader, "no corresponding node loader for Gizmo\n"});

    scenetool::Document hugeChildren = documentWithRoot("Node");
    // A count of 2^31 with no child records behind it; the case expects the end-of-data message
    // rather than any sign of the count itself.
    hugeChildren.root.childCount = 0x80000000u;
    cases.push_back({"a child count of 2^31", hugeChildren,
                     "Damaged scene file: read past the end of the data\n"});

    scenetool::Document hugeStrings = documentWithRoot("Node");
    // The same count in the string table's header, with only "Node" actually present.
    hugeStrings.stringCount = 0x80000000u;
    cases.push_back({"a string count of 2^31", hugeStrings,
                     "Damaged scene file: read past the end of the data\n"});

    scenetool::Document hugeSequences = documentWithRoot("Node");
    // The same count for the sequence list, which in this document is empty.
    hugeSequences.sequenceCount = 0x80000000u;
    cases.push_back({"a sequence count of 2^31", hugeSequences,
                     "Damaged scene file: read past the end of the data\n"});

    scenetool::Document deep = documentWithRoot("Node");
    scenetool::NodeRecord* level = &deep.root;
    // Each pass adds one "Node" level below the last, giving a chain of kMaxNodeDepth + 1 records
    // counting the root.
    for (int i = 0; i < SceneReader::kMaxNodeDepth; ++i) {
        level->children.resize(1);
        level = &level->children[0];
        level->className = "Node";
    }
    cases.push_back({"nodes nested deeper than the limit", deep,
                     "Damaged scene file: nodes nested too deeply\n"});

    // "SceneFile" is the placeholder class the other tests use for nested files; as the root it
    // must be refused outright.
    scenetool::Document rootPlaceholder = documentWithRoot("SceneFile");
    cases.push_back({"a root record that is a nested-file placeholder", rootPlaceholder,
                     "Damaged scene file: the root node is a nested scene file\n"});

    // Cases run in list order against the same fixture state.
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read(c.document), nullptr);
        EXPECT_EQ(log, c.logged);
    }
}

// A ten-byte file that claims 2^31 strings, checked for the end-of-data message after a single
// read.
TEST_F(SceneSafetyTest, AHugeCountInATenByteFileEndsAtOnce) {
    // The header, then the first bits of a string count of 2^31, cut off.
    std::string bytes = scenetool::encode(documentWithRoot("Node")).substr(0, 6) +
                        scenetool::encodeUnsigned(0x80000000u);
    // Fixes the file at ten bytes, cutting the count's encoding short as the comment above says.
    bytes.resize(10);
    EXPECT_EQ(read(bytes), nullptr);
    EXPECT_EQ(log, "Damaged scene file: read past the end of the data\n");
}

// The document's only child is a placeholder naming the very file it sits in, so each nested read
// finds the same placeholder again.
TEST_F(SceneSafetyTest, AFileThatIncludesItselfStopsAtTheNestingLimit) {
    test_support::ScratchDirectory scratch;
    const std::string path = scratch.path("/self.scnb");
    scenetool::Document document = documentWithRoot("Node");
    scenetool::NodeRecord placeholder;
    placeholder.className = "SceneFile";
    placeholder.properties = {scenetool::sceneFileProperty("sceneFile", path)};
    document.root.children = {placeholder};
    scratch.write("/self.scnb", scenetool::encode(document));

    test_support::StandardOutputCapture capture;
    // A fresh reader for a file read; `adopt` takes over the reference from `new` instead of
    // adding one. The message is taken from standard output here, not from the fixture's log.
    reader = engine::RefPtr<SceneReader>::adopt(
        new SceneReader(library.get(), nullptr, nullptr, nullptr));
    // The expected message carries the path, so the nesting limit is reported for the file that
    // crosses it.
    EXPECT_EQ(reader->readNodeGraphFromFile(path.c_str(), nullptr), nullptr);
    EXPECT_EQ(capture.text(), "Damaged scene file: scene files nested too deeply (" + path + ")\n");
}

// A chain of nodes `depth` records deep whose last record is `last`.
scenetool::Document chain(int depth, scenetool::NodeRecord last) {
    // The root is the first of the `depth` records, so the loop adds only `depth - 1` more;
    // chain(3, x) is Node, Node, Node, then x, four records in all.
    scenetool::Document document;
    document.root.className = "Node";
    scenetool::NodeRecord* level = &document.root;
    for (int i = 1; i < depth; ++i) {
        level->children.resize(1);
        level = &level->children[0];
        level->className = "Node";
    }
    // `last` goes under the deepest Node, one level below the chain.
    level->children = {std::move(last)};
    return document;
}

// The inner file holds a 150-record chain plus the leaf, 151 records; the outer documents put 100
// or 110 levels above the placeholder.
TEST_F(SceneSafetyTest, IncludedFilesCountTowardsTheNodeDepth) {
    test_support::ScratchDirectory scratch;
    scenetool::NodeRecord leaf;
    leaf.className = "Node";
    scratch.write("/inner.scnb", scenetool::encode(chain(150, leaf)));
    scenetool::NodeRecord placeholder;
    placeholder.className = "SceneFile";
    placeholder.properties = {
        scenetool::sceneFileProperty("sceneFile", scratch.path("/inner.scnb"))};

    // The shorter total must read with no failure, while ten more outer levels must end on the
    // node-depth message.
    EXPECT_NE(read(chain(100, placeholder)), nullptr) << log;
    EXPECT_EQ(read(chain(110, placeholder)), nullptr);
    EXPECT_EQ(log, "Damaged scene file: nodes nested too deeply\n");
}

// A document of a root with `children` plain children, each standing for `file` when given.
scenetool::Document fan(int children, const std::string& file = std::string()) {
    // With an empty `file`, every child is a plain Node; otherwise every child is a placeholder
    // for `file`. Either way the document holds `children + 1` records.
    scenetool::Document document;
    document.root.className = "Node";
    scenetool::NodeRecord child;
    child.className = "Node";
    if (!file.empty()) {
        child.className = "SceneFile";
        child.properties = {scenetool::sceneFileProperty("sceneFile", file)};
    }
    // Copies the one prepared record `children` times.
    document.root.children.assign(static_cast<size_t>(children), child);
    return document;
}

// Small files that include each other four times over, ten files deep, would make over a
// million nodes: a read stops once it has read more files than any real document has.
TEST_F(SceneSafetyTest, AReadOfTooManyIncludedFilesStopsAtTheLimit) {
    test_support::ScratchDirectory scratch;
    // level10 is a lone Node; each lower level is a root with four placeholders for the next
    // level's file.
    constexpr int kLevels = 10;
    scratch.write("/level10.scnb", scenetool::encode(documentWithRoot("Node")));
    // Writes level9 down to level0, each naming the file one level below it.
    for (int level = kLevels - 1; level >= 0; --level) {
        const std::string below = scratch.path("/level" + std::to_string(level + 1) + ".scnb");
        scratch.write("/level" + std::to_string(level) + ".scnb", scenetool::encode(fan(4, below)));
    }
    struct Case {
        int level;  // where the read starts
        bool reads;
    };
    // From level 7: 1 + 4 + 16 + 64 = 85 files. From level 6 on: 341 files and more.
    for (const Case& c : {Case{7, true}, Case{6, false}, Case{0, false}}) {
        SCOPED_TRACE(c.level);
        const std::string path = scratch.path("/level" + std::to_string(c.level) + ".scnb");
        // Each case builds its own reader and output capture, so each read and its messages stand
        // on their own.
        test_support::StandardOutputCapture capture;
        reader = engine::RefPtr<SceneReader>::adopt(
            new SceneReader(library.get(), nullptr, nullptr, nullptr));
        engine::Node* root = reader->readNodeGraphFromFile(path.c_str(), nullptr);
        if (c.reads) {
            ASSERT_NE(root, nullptr) << capture.text();
            EXPECT_EQ(capture.text(), "");
            // Reading from level 7 keeps the root's four children.
            EXPECT_EQ(root->getChildrenCount(), 4);
        } else {
            EXPECT_EQ(root, nullptr);
            const std::string text = capture.text();
            // `rfind(prefix, 0) == 0` only checks that the text starts with the prefix; the rest
            // of the line is left open.
            EXPECT_EQ(text.rfind("Damaged scene file: more than 256 scene files in one read (", 0),
                      0u)
                << text;
            // Exactly one newline, so the read stops with a single message.
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        }
    }
}

TEST_F(SceneSafetyTest, AReadStopsPastTheNodeLimitCountingIncludedFiles) {
    // The case sizes below are counted against this exact limit; fan(99999) is 100,000 nodes, so
    // the limit itself is allowed and one more node is not.
    static_assert(SceneReader::kMaxNodesPerRead == 100000, "the cases count to this limit");
    test_support::ScratchDirectory scratch;
    // `write` returns the file's full path, which `fan` puts into every placeholder.
    const std::string half = scratch.write("/half.scnb", scenetool::encode(fan(49999)));
    struct Case {
        const char* name;
        scenetool::Document document;
        bool reads;
    };
    const Case cases[] = {
        {"a root and 99,999 children", fan(99999), true},
        {"a root and 100,000 children", fan(100000), false},
        // The root, two placeholders and two included files of 50,000 nodes each.
        {"two includes of half the limit", fan(2, half), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Node* root = read(c.document);
        if (c.reads) {
            ASSERT_NE(root, nullptr) << log;
            EXPECT_EQ(root->getChildrenCount(), 99999);
        } else {
            EXPECT_EQ(root, nullptr);
            EXPECT_EQ(log, "Damaged scene file: more than 100000 nodes in one read\n");
        }
        // Drops the roots the fixture kept from this case's read before the next, larger case.
        readRoots.clear();
    }
}

// A placeholder whose file does not exist stays in the graph as a child and keeps the properties
// written on it, here tag 12.
TEST_F(SceneSafetyTest, AMissingNestedFileLeavesThePlaceholder) {
    scenetool::Document document = documentWithRoot("Node");
    scenetool::NodeRecord placeholder;
    placeholder.className = "SceneFile";
    placeholder.properties = {scenetool::sceneFileProperty("sceneFile", "no/such/file.scnb"),
                              scenetool::integerProperty("tag", 12)};
    document.root.children = {placeholder};
    engine::Node* root = read(document);
    ASSERT_NE(root, nullptr) << log;
    ASSERT_EQ(root->getChildrenCount(), 1);
    EXPECT_EQ(root->getChildren().at(0)->getTag(), 12);
}

}  // namespace
}  // namespace scenefile
