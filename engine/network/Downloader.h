#pragma once
// Downloads into memory (data tasks) or into files (file tasks), at most a given number at
// once, the rest waiting in the order they were made. Each task reports progress and then
// exactly one completion: 0 on success, -2 when the finished file could not be put at its
// storage path, -3 when the transfer failed, ran out of time or the server answered 400 or
// more.
//
// A file task writes into a partial file beside its storage path (the path plus the hints'
// suffix) and moves it into place when done. A partial file left by an earlier run (or by a
// downloader destroyed mid-way) is resumed with a Range request; the server's reply is
// appended only when it is a 206 for exactly that range, otherwise the file starts over.
//
// Main thread only: the transfers run on the main thread without blocking it, moved along by
// update() (once per frame through the scheduler, when there is one), and every callback runs
// from there.

#include "engine/core/RefPtr.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scheduler;

namespace network {

class CurlMulti;

struct DownloaderHints {
    // Tasks running at once (0 counts as 1).
    uint32_t countOfMaxProcessingTasks = 6;
    // Seconds to connect and to wait with no data arriving (0: 30).
    uint32_t timeoutInSeconds = 45;
    // Seconds a whole transfer may take, from connecting to its last byte (0: an hour, which a
    // download of some gigabytes at an ordinary speed fits in). A server that trickles just
    // fast enough never counts as stalled, so only this ends its task and frees the slot; a
    // file task ended by it keeps its partial file, and the next task for the same storage
    // path resumes from there.
    uint32_t transferTimeoutInSeconds = 3600;
    // Appended to a file task's storage path to name its partial file.
    std::string tempFileNameSuffix = ".tmp";
    // A DER certificate that becomes the only trust anchor for https, when set.
    std::string pinnedCertificateFile;
};

// The downloader's private part of a task.
class IDownloadTask {
  public:
    virtual ~IDownloadTask() = default;
};

struct DownloadTask {
    std::string identifier;
    std::string requestURL;
    // The target file of a file task; empty for a data task.
    std::string storagePath;
    std::unique_ptr<IDownloadTask> _coTask;
};

class Downloader {
  public:
    // Error codes of a completion.
    static constexpr int kErrorNone = 0;
    static constexpr int kErrorStoreFile = -2;
    static constexpr int kErrorTransfer = -3;
    // A data task's body, or any task's error page, beyond this many bytes fails it.
    static constexpr size_t kMaxDataBytes = 16u * 1024u * 1024u;

    // (task, bytes in this step, bytes in all, bytes expected in all or 0 when unknown)
    std::function<void(const DownloadTask&, int64_t, int64_t, int64_t)> onTaskProgress;
    // (task, error code, the transfer library's code or errno or 0, error text, a data task's
    // bytes)
    std::function<void(const DownloadTask&, int, int, const std::string&,
                       const std::vector<unsigned char>&)>
        onTaskCompleted;

    explicit Downloader(const DownloaderHints& hints = DownloaderHints());
    // Stops every task without reporting; partial files stay for a later resume.
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    std::shared_ptr<const DownloadTask> createDownloadDataTask(const std::string& url,
                                                               const std::string& identifier = "");
    std::shared_ptr<const DownloadTask> createDownloadFileTask(const std::string& url,
                                                               const std::string& storagePath,
                                                               const std::string& identifier = "");

    // Moves the running transfers along without blocking, reports what happened, and starts
    // waiting tasks in the room that completions made.
    void update();
    // Waits up to `milliseconds` for network activity, then update().
    void waitAndUpdate(int milliseconds);

    size_t runningTaskCount() const { return _running.size(); }
    size_t waitingTaskCount() const { return _waiting.size(); }
    const DownloaderHints& getHints() const { return _hints; }

  private:
    struct Running;

    void enqueue(std::shared_ptr<DownloadTask> task);
    void startWaiting();
    void start(const std::shared_ptr<const DownloadTask>& task);
    void complete(Running& running);
    void report(const DownloadTask& task, int code, int internal, const std::string& text,
                const std::vector<unsigned char>& data);

    DownloaderHints _hints;
    std::unique_ptr<CurlMulti> _multi;
    std::deque<std::shared_ptr<const DownloadTask>> _waiting;
    std::vector<std::unique_ptr<Running>> _running;
    RefPtr<Scheduler> _scheduler;  // retained
    // Set while the transfers are being moved along: a task made from a progress callback
    // then waits for the end of that step, since no transfer may start in the middle of it.
    bool _performing = false;
};

}  // namespace network
}  // namespace engine
