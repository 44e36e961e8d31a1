/*
 * Gives the table demo its frame clock and art: countFrame counts the frames Runner runs, and
 * measureSilenceInFrames points the socket's default clock at that count, while loadTableArt puts
 * the resources directory and its ui folder on the search path and loads the preloaded sheets.
 */
#include "tools/table_demo/DemoRunner.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/core/FileUtils.h"
#include "engine/platform/linux/RunLoop.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/Net/NetSocket.h"

namespace tabledemo {

namespace {

// The sheets the application preloads at start-up, which the tables draw from.
constexpr const char* kSheets[] = {"ui/card.plist", "ui/clock.plist", "ui/light.plist"};

// Frames run by Runner; read on the socket's receive thread too.
std::atomic<std::uint64_t> framesRun{0};

}  // namespace

void measureSilenceInFrames() {
    NetSocket::setDefaultClock([] {
        // Milliseconds from frames, multiplied before dividing so truncation drops only a
        // fraction; at a rate of 60, 90 frames read as 1500 ms.
        return static_cast<std::int64_t>(framesRun.load() * 1000 / engine::RunLoop::kRefreshRate);
    });
}

void countFrame() { framesRun.fetch_add(1); }

std::string resourcesDirectory() {
    const char* set = std::getenv("DDZ_RESOURCES");
    // An empty DDZ_RESOURCES counts as unset.
    if (set && *set) return set;
    return DDZ_DEMO_RESOURCES;
}

bool loadTableArt() {
    const std::string resources = resourcesDirectory();
    engine::FileUtils::getInstance()->setSearchPaths({resources, resources + "/ui"});
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (const char* sheet : kSheets) frames->addSpriteFramesWithFile(sheet);
    // The card front stands for all the art: found means true.
    if (frames->getSpriteFrameByName("cardfront.png")) return true;
    std::fprintf(stderr, "%s: no card art in %s\n", kProgram, resources.c_str());
    return false;
}

}  // namespace tabledemo
