// Scene files from outside, read into node trees and their timelines stepped: whatever the
// bytes hold, the reader yields a tree or nothing, never reads outside the data, and leaves
// nothing behind once the pool is drained. Every file name in the document is put under a
// directory that does not exist, so the fuzzer never opens files (not even through "..",
// which needs the directory to exist).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Data.h"
#include "engine/core/PoolManager.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Node.h"
#include "engine/scenefile/NodeLoaderLibrary.h"
#include "engine/scenefile/SceneReader.h"

namespace {

engine::RefPtr<scenefile::NodeLoaderLibrary> library;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Rejections are logged to standard output; the fuzzer reports on standard error.
    if (!freopen("/dev/null", "w", stdout)) return 0;
    engine::Director::getInstance();
    library = scenefile::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = std::make_shared<engine::Data>();
    bytes->copy(data, static_cast<ssize_t>(size));
    {
        auto reader = engine::RefPtr<scenefile::SceneReader>::adopt(
            new scenefile::SceneReader(library.get(), nullptr, nullptr, nullptr));
        reader->setSceneRootPath("/nonexistent-scenefile-fuzz/");
        engine::RefPtr<engine::Node> node =
            reader->readNodeGraphFromData(bytes, nullptr, engine::Size(480, 320));
        if (node) {
            // An auto-playing document runs its timeline; step it a little, then let the tree
            // go the way a scene's nodes leave (the action manager holds what it steps).
            node->onEnter();
            for (float dt : {0.0f, 0.25f, 1.0f, 5.0f}) node->getActionManager()->update(dt);
            node->onExit();
            node->cleanup();
        }
    }
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
