/*
 * Caches textures by full path or caller key, and loads images either at once or on one background
 * thread. An asynchronous request is owned by _asyncStructQueue on the main thread, while the
 * loader receives a raw pointer to it through _requestQueue under _requestMutex. The loader
 * decodes the image and hands the pointer back through _responseQueue under _responseMutex.
 * addImageAsyncCallBack stays scheduled every frame while _asyncRefCount is positive; on the main
 * thread it makes the textures and calls the callbacks. waitForQuit stops the loader, and after
 * that no new asynchronous load is accepted.
 */
#include "engine/renderer/TextureCache.h"

#include <cstdio>
#include <utility>

#include "engine/core/DirectorServices.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Scheduler.h"
#include "engine/core/StringUtils.h"
#include "engine/log/Log.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/NinePatchImageParser.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

namespace {
// Each debug line is formatted into a buffer of this size.
constexpr size_t kDebugLineSize = 4096;
}  // namespace

// With a null scheduler, the director's scheduler is looked up at each use.
TextureCache::TextureCache(Scheduler* scheduler) : _scheduler(scheduler) {}

// The loader is joined before anything else is torn down, then a pending per-frame callback is
// unscheduled and every texture is released.
TextureCache::~TextureCache() {
    waitForQuit();
    if (_asyncRefCount > 0 && scheduler() != nullptr) {
        scheduler()->unschedule(scheduleSelector(&TextureCache::addImageAsyncCallBack), this);
    }
    removeAllTextures();
}

Scheduler* TextureCache::scheduler() const {
    return _scheduler != nullptr ? _scheduler : DirectorServices::get().getScheduler();
}

std::string TextureCache::getDescription() const {
    return StringUtils::format("<TextureCache | Number of textures = %d>",
                               static_cast<int>(_textures.size()));
}

// ---- Synchronous ----------------------------------------------------------------------------

Texture2D* TextureCache::addImage(const std::string& path) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        return nullptr;
    }
    // A cached texture is returned as it is; its nine-patch insets are not parsed again.
    auto it = _textures.find(fullPath);
    if (it != _textures.end()) {
        return it->second.get();
    }

    // The image lives on the stack, and the texture is built from it before the image goes away.
    Image image;
    if (!image.initWithImageFileThreadSafe(fullPath)) {
        return nullptr;
    }
    Texture2D* texture = addImage(&image, fullPath);
    if (texture != nullptr) {
        // The parser decides from the path as given whether the image is a nine-patch.
        parseNinePatchImage(&image, texture, path);
    }
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    // The key is checked before the image, so a cached key returns its texture even for a null
    // image.
    auto it = _textures.find(key);
    if (it != _textures.end()) {
        return it->second.get();
    }
    if (image == nullptr) {
        return nullptr;
    }
    auto texture = RefPtr<Texture2D>::adopt(new Texture2D());
    if (!texture->initWithImage(image)) {
        // On failure the adopted reference releases the texture and nothing is cached.
        return nullptr;
    }
    return _textures.emplace(key, std::move(texture)).first->second.get();
}

void TextureCache::parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path) {
    if (!NinePatchImageParser::isNinePatchImage(path)) {
        return;
    }
    // The whole image is the frame, and its insets are stored for the texture itself (null frame).
    const Rect frame(0.0f, 0.0f, static_cast<float>(image->getWidth()),
                     static_cast<float>(image->getHeight()));
    NinePatchImageParser parser(image, frame, false);
    texture->addSpriteFrameCapInset(nullptr, parser.parseCapInset());
}

// ---- Asynchronous ---------------------------------------------------------------------------

void TextureCache::addImageAsync(const std::string& path, const Callback& callback) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(path);

    // A cached or impossible load answers synchronously, before this call returns.
    auto cached = _textures.find(fullPath);
    if (!fullPath.empty() && cached != _textures.end()) {
        if (callback) {
            callback(cached->second.get());
        }
        return;
    }
    // Once waitForQuit has stopped a loader, every later request fails at once.
    if (fullPath.empty() || !files->isFileExist(fullPath) || _threadEnded) {
        if (callback) {
            callback(nullptr);
        }
        return;
    }
    if (_asyncRefCount == 0 && scheduler() == nullptr) {
        // Only a cache made before the director, with no scheduler of its own, gets here.
        log("TextureCache: no scheduler to collect the asynchronous load of %s", path.c_str());
        if (callback) {
            callback(nullptr);
        }
        return;
    }

    // The loader starts on the first request and is reused afterwards.
    if (_loadingThread == nullptr) {
        _needQuit = false;
        _loadingThread = std::make_unique<std::thread>(&TextureCache::loadImage, this);
    }
    // Only the first pending request schedules the collector; later ones just raise the count.
    if (_asyncRefCount == 0) {
        scheduler()->schedule(scheduleSelector(&TextureCache::addImageAsyncCallBack), this, 0.0f,
                              false);
    }
    ++_asyncRefCount;

    // The owning queue keeps the request alive until its callback runs; the loader only borrows
    // the pointer.
    auto request = std::make_unique<AsyncStruct>(fullPath, callback);
    AsyncStruct* taken = request.get();
    _asyncStructQueue.push_back(std::move(request));
    {
        MutexLock lock(_requestMutex);
        _requestQueue.push_back(taken);
    }
    _sleepCondition.notify_one();
}

// Cleared callbacks still let the load finish and the texture be cached; the callback is simply
// not called.
void TextureCache::unbindImageAsync(const std::string& path) {
    if (_asyncStructQueue.empty()) {
        return;
    }
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    for (auto& request : _asyncStructQueue) {
        if (request->filename == fullPath) {
            request->callback = nullptr;
        }
    }
}

void TextureCache::unbindAllImageAsync() {
    for (auto& request : _asyncStructQueue) {
        request->callback = nullptr;
    }
}

void TextureCache::loadImage() {
    while (true) {
        AsyncStruct* request = nullptr;
        {
            MutexLock lock(_requestMutex);
            // The emptiness check and the wait share one lock, so a request queued in between
            // cannot be missed.
            while (!_needQuit && _requestQueue.empty()) {
                lock.wait(_sleepCondition);
            }
            // On quit, any requests still queued are left undone.
            if (_needQuit) {
                break;
            }
            request = _requestQueue.front();
            _requestQueue.pop_front();
        }

        // Decoding happens outside the lock. The main thread reads the result only after taking
        // the pointer from the response queue under the same mutex that guards its push.
        request->loadSuccess = request->image.initWithImageFileThreadSafe(request->filename);

        MutexLock lock(_responseMutex);
        _responseQueue.push_back(request);
    }
}

void TextureCache::addImageAsyncCallBack(float /*dt*/) {
    while (true) {
        {
            MutexLock lock(_responseMutex);
            if (_responseQueue.empty()) {
                break;
            }
            _responseQueue.pop_front();
        }
        // One loader thread answers in the order of asking: the response is the oldest
        // request, which owns it.
        std::unique_ptr<AsyncStruct> request = std::move(_asyncStructQueue.front());
        _asyncStructQueue.pop_front();

        Texture2D* texture = nullptr;
        // When another load already cached this path, the newly decoded image is discarded.
        auto cached = _textures.find(request->filename);
        if (cached != _textures.end()) {
            texture = cached->second.get();
        } else if (request->loadSuccess) {
            texture = addImage(&request->image, request->filename);
            if (texture != nullptr) {
                parseNinePatchImage(&request->image, texture, request->filename);
            }
        }

        if (request->callback) {
            request->callback(texture);
        }
        --_asyncRefCount;
    }

    // The collector stops once no request is pending and is scheduled again by the next one.
    if (_asyncRefCount == 0) {
        scheduler()->unschedule(scheduleSelector(&TextureCache::addImageAsyncCallBack), this);
    }
}

// The flag is set under the request lock, so a loader waiting on the condition sees it when woken.
void TextureCache::waitForQuit() {
    {
        MutexLock lock(_requestMutex);
        _needQuit = true;
    }
    _sleepCondition.notify_one();
    if (_loadingThread != nullptr && _loadingThread->joinable()) {
        _loadingThread->join();
    }
    // Only a loader that was actually started marks the cache as ended.
    _threadEnded = _loadingThread != nullptr;
}

// ---- Cache ----------------------------------------------------------------------------------

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    // The key as given is tried first, then its resolved full path.
    auto it = _textures.find(key);
    if (it == _textures.end()) {
        it = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    }
    return it != _textures.end() ? it->second.get() : nullptr;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = _textures.find(key);
    if (it == _textures.end()) {
        it = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    }
    if (it != _textures.end()) {
        // Released once the table is whole again.
        const RefPtr<Texture2D> leaving = std::move(it->second);
        _textures.erase(it);
    }
}

void TextureCache::removeAllTextures() {
    // Released once the table is empty.
    const auto leaving = std::move(_textures);
    _textures.clear();
}

// Linear scan that returns the first matching key, or an empty string.
std::string TextureCache::getTextureFilePath(Texture2D* texture) const {
    for (const auto& entry : _textures) {
        if (entry.second == texture) {
            return entry.first;
        }
    }
    return std::string();
}

std::string TextureCache::dumpDebugInfo() const {
    std::string info;
    char line[kDebugLineSize];
    unsigned long totalBytes = 0;
    for (const auto& entry : _textures) {
        const Texture2D* texture = entry.second.get();
        const unsigned long bpp = texture->getBitsPerPixelForFormat();
        const unsigned long wide = texture->getPixelsWide();
        const unsigned long high = texture->getPixelsHigh();
        // Example: 256 × 256 at 32 bpp gives 262144 bytes, printed as 256 KB; only w × h pixels
        // are counted.
        const unsigned long bytes = wide * high * bpp / 8;
        totalBytes += bytes;
        std::snprintf(line, sizeof(line), "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n",
                      entry.first.c_str(), static_cast<unsigned long>(texture->getReferenceCount()),
                      static_cast<unsigned long>(texture->getName()), wide, high,
                      static_cast<long>(bpp), bytes / 1024);
        info += line;
    }
    std::snprintf(line, sizeof(line),
                  "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                  static_cast<long>(_textures.size()), totalBytes / 1024,
                  static_cast<double>(totalBytes) / (1024.0 * 1024.0));
    info += line;
    return info;
}

}  // namespace engine
