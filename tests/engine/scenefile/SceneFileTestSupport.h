#pragma once
// What the scene-file tests share: a fixture that reads bytes written by our writer through a
// reader with the default loaders (plus any the test registers), and the log of the read.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Data.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/scenefile/NodeLoaderLibrary.h"
#include "engine/scenefile/SceneReader.h"
#include "tests/support/EngineContext.h"
#include "tests/support/StandardOutputCapture.h"
#include "tools/scenefile/SceneWriter.h"

namespace scenefile {
namespace testing_support {

inline std::shared_ptr<engine::Data> dataOf(const std::string& bytes) {
    auto data = std::make_shared<engine::Data>();
    data->copy(reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<ssize_t>(bytes.size()));
    return data;
}

// A reader over bytes, for the decoding primitives.
inline engine::RefPtr<SceneReader> readerOver(const std::string& bytes) {
    auto reader = engine::RefPtr<SceneReader>::adopt(
        new SceneReader(NodeLoaderLibrary::create(), nullptr, nullptr, nullptr));
    reader->beginReading(dataOf(bytes), nullptr);
    return reader;
}

class SceneFileTest : public test_support::EngineTest {
  protected:
    static constexpr float kWidth = 480.0f;
    static constexpr float kHeight = 320.0f;

    void SetUp() override {
        EngineTest::SetUp();
        library = NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    }

    void TearDown() override {
        // An auto-playing document keeps actions on its nodes, and the action manager holds
        // the nodes it steps: documents leave for good the way a scene's nodes do.
        for (auto& root : readRoots) root->cleanup();
        readRoots.clear();
        reader = nullptr;
        library = nullptr;
        EngineTest::TearDown();
    }

    // Reads the bytes with a new reader; `log` holds what the read logged.
    engine::Node* read(const std::string& bytes, engine::Ref* owner = nullptr) {
        test_support::StandardOutputCapture capture;
        reader = engine::RefPtr<SceneReader>::adopt(
            new SceneReader(library.get(), assigner, resolver, listener));
        engine::Node* node =
            reader->readNodeGraphFromData(dataOf(bytes), owner, engine::Size(kWidth, kHeight));
        log = capture.text();
        if (node) readRoots.emplace_back(node);
        return node;
    }
    engine::Node* read(const scenetool::Document& document, engine::Ref* owner = nullptr) {
        return read(scenetool::encode(document), owner);
    }

    static scenetool::Document documentWithRoot(const std::string& className) {
        scenetool::Document document;
        document.root.className = className;
        return document;
    }

    std::vector<engine::RefPtr<engine::Node>> readRoots;
    engine::RefPtr<NodeLoaderLibrary> library;
    engine::RefPtr<SceneReader> reader;
    SceneMemberVariableAssigner* assigner = nullptr;
    SceneSelectorResolver* resolver = nullptr;
    NodeLoaderListener* listener = nullptr;
    std::string log;
};

}  // namespace testing_support
}  // namespace scenefile
