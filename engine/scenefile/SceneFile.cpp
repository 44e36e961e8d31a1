/*
 * Builds the nested-file placeholder node: it allocates without throwing, initialises,
 * autoreleases on success, and deletes the node when init fails.
 */
#include "engine/scenefile/SceneFile.h"

#include <new>

namespace scenefile {

SceneFile* SceneFile::create() {
    auto* placeholder = new (std::nothrow) SceneFile();
    if (placeholder && placeholder->init()) {
        placeholder->autorelease();
        return placeholder;
    }
    delete placeholder;
    return nullptr;
}

}  // namespace scenefile
