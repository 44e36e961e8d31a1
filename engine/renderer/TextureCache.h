#pragma once
// Makes each image file into one shared Texture2D, kept under the file's full path, so that
// everything naming the same file draws from the same GL texture.
//
// Loading is synchronous (addImage) or asynchronous (addImageAsync): one loader thread decodes
// the files into images, and a main-thread step run by the scheduler every frame while
// requests are pending turns the decoded images into textures and calls the requesters back,
// in the order they asked. Nine-patch files (".9.png") get their cap insets recorded on their
// textures either way.
//
// Threads: everything public runs on the main thread, as do texture creation and all GL work.
// The loader thread (started by the first asynchronous request, ended by waitForQuit or the
// destructor) only decodes: it takes requests from `_requestQueue` under `_requestMutex` and
// hands them back through `_responseQueue` under `_responseMutex`; the two locks are never
// held together, nor while decoding or calling back. `_asyncStructQueue`, `_asyncRefCount`,
// the texture map and the callbacks belong to the main thread.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/ThreadSafety.h"
#include "engine/renderer/Image.h"

namespace engine {

class Scheduler;
class Texture2D;

class TextureCache : public Ref {
  public:
    using Callback = std::function<void(Texture2D*)>;

    // Asynchronous loads are collected by `scheduler`'s ticks; by default the director's
    // (DirectorServices). While no director runs such a cache refuses them with a log line.
    explicit TextureCache(Scheduler* scheduler = nullptr);
    // Ends the loader thread (waitForQuit) and releases every cached texture.
    ~TextureCache() override;
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // "<TextureCache | Number of textures = %d>"
    virtual std::string getDescription() const;

    // The texture of the file (cached under its full path), loaded now when not cached yet;
    // null when the file cannot be found or decoded. The cache owns the texture.
    Texture2D* addImage(const std::string& path);
    // The texture cached under `key` itself, else a new one made from the image and cached
    // under the key; null when it cannot be made.
    Texture2D* addImage(Image* image, const std::string& key);

    // Loads the file on the loader thread; `callback` (may be empty) later gets the texture,
    // or null, on the main thread. A cached file, or one that does not exist, is answered at
    // once, before this returns.
    virtual void addImageAsync(const std::string& path, const Callback& callback);
    // Pending loads of the file go on and are cached, but call nobody back.
    virtual void unbindImageAsync(const std::string& path);
    // The same for every pending load.
    virtual void unbindAllImageAsync();

    // The texture cached under the key itself, else under its full path, else null.
    Texture2D* getTextureForKey(const std::string& key) const;
    // Releases the texture cached under the key itself, else under its full path.
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // The key the texture is cached under, or "".
    std::string getTextureFilePath(Texture2D* texture) const;

    // Makes the loader thread quit and waits for it; no thread is started after this.
    void waitForQuit();

    // One line per cached texture (key, references, GL name, size, memory) and a total line.
    std::string dumpDebugInfo() const;

    // Number of asynchronous requests between asking and callback.
    int getPendingAsyncCount() const { return _asyncRefCount; }

  private:
    struct AsyncStruct {
        AsyncStruct(std::string path, Callback cb)
            : filename(std::move(path)), callback(std::move(cb)) {}
        std::string filename;  // full path
        Callback callback;     // main thread only
        Image image;           // filled by the loader thread
        bool loadSuccess = false;
    };

    // The loader thread's body.
    void loadImage() EXCLUDES(_requestMutex, _responseMutex);
    // The per-frame main-thread step that finishes decoded requests.
    void addImageAsyncCallBack(float dt) EXCLUDES(_requestMutex, _responseMutex);
    // Records a nine-patch file's cap insets on its texture.
    void parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path);
    Scheduler* scheduler() const;

    Scheduler* _scheduler;  // not retained
    std::unique_ptr<std::thread> _loadingThread;
    bool _threadEnded = false;

    std::deque<std::unique_ptr<AsyncStruct>> _asyncStructQueue;  // main thread; owns requests
    Mutex _requestMutex;
    Mutex _responseMutex;
    std::deque<AsyncStruct*> _requestQueue GUARDED_BY(_requestMutex);
    std::deque<AsyncStruct*> _responseQueue GUARDED_BY(_responseMutex);
    std::condition_variable _sleepCondition;
    std::atomic<bool> _needQuit{false};

    int _asyncRefCount = 0;
    std::unordered_map<std::string, RefPtr<Texture2D>> _textures;
};

}  // namespace engine
