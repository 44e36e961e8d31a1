// Reading scene files: a hall-sized document of panels and nodes, each with the properties a
// scene editor writes (position, size, anchor, scale, visibility, tag), read into a tree.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Data.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/scenefile/NodeLoaderLibrary.h"
#include "engine/scenefile/SceneReader.h"
#include "tools/scenefile/SceneWriter.h"

namespace {

// Every record carries the same six properties; only the position's x (10.5 per index), the extra
// values taken from index % 5 and index % 3, and the tag vary with the index.
scenetool::NodeRecord editorNode(const std::string& className, int index) {
    scenetool::NodeRecord record;
    record.className = className;
    record.properties = {scenetool::positionProperty("position", 10.5 * index, 20, index % 5),
                         scenetool::sizeProperty("contentSize", 100, 40.25, index % 3),
                         scenetool::pointProperty("anchorPoint", 0.5, 0.5),
                         scenetool::scaleProperty("scale", 1, 1, 0),
                         scenetool::checkProperty("visible", true),
                         scenetool::integerProperty("tag", index)};
    return record;
}

// Panels of nodes: `panels` layers under a root layer, each holding `perPanel` nodes.
std::string hallDocument(int panels, int perPanel) {
    scenetool::Document document;
    document.root = editorNode("Layer", 0);
    for (int p = 0; p < panels; ++p) {
        scenetool::NodeRecord panel = editorNode("Layer", p);
        panel.assignment = 1;
        // Each panel gets its own member name, "panel0", "panel1" and so on.
        panel.memberName = "panel" + std::to_string(p);
        for (int n = 0; n < perPanel; ++n) panel.children.push_back(editorNode("Node", n));
        document.root.children.push_back(panel);
    }
    return scenetool::encode(document);
}

// The argument is the panel count; each panel holds 10 nodes.
void SceneFileRead(benchmark::State& state) {
    const int panels = static_cast<int>(state.range(0));
    engine::Director::getInstance();
    engine::AutoreleasePool pool("scene file bench");
    const std::string bytes = hallDocument(panels, 10);
    // The encoded document is copied into Data once, before the timed loop, so the loop times only
    // the reading.
    auto data = std::make_shared<engine::Data>();
    data->copy(reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<ssize_t>(bytes.size()));
    engine::RefPtr<scenefile::NodeLoaderLibrary> library =
        scenefile::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();

    for (auto _ : state) {
        // Each iteration builds its own reader, so every read starts from a fresh reader.
        auto reader = engine::RefPtr<scenefile::SceneReader>::adopt(
            new scenefile::SceneReader(library.get(), nullptr, nullptr, nullptr));
        engine::Node* root = reader->readNodeGraphFromData(data, nullptr, engine::Size(960, 640));
        benchmark::DoNotOptimize(root);
        // Emptying the pool every iteration keeps objects autoreleased by one read from piling up
        // across iterations.
        pool.clear();
    }
    // Per node record read.
    state.SetItemsProcessed(state.iterations() * (1 + panels * 11));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
    library = nullptr;
    pool.clear();
    engine::Director::destroyInstance();
}
// 20 and 200 panels, that is 221 and 2201 node records per read.
BENCHMARK(SceneFileRead)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
