/*
 * Runs download tasks through one CurlMulti that the scheduler advances every frame from update.
 * Tasks queue in _waiting and start while fewer than countOfMaxProcessingTasks (at least one) are
 * running. Each running task is its own transfer's sink: data tasks are kept in memory, and file
 * tasks are written to a partial file. That file is resumed with a Range request when one exists
 * and renamed onto the storage path on success. A task's result goes once through onTaskCompleted,
 * from complete after its transfer ends or from start when it cannot begin; onTaskProgress hears
 * of body bytes as they arrive. _performing keeps enqueue from starting transfers while the multi
 * handle runs callbacks.
 */
#include "engine/network/Downloader.h"

#include "engine/core/DirectorServices.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Scheduler.h"
#include "engine/log/Log.h"
#include "engine/network/CurlSession.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {
namespace network {

namespace {

// The bound of a whole transfer when the hints give none.
constexpr long kDefaultTransferTimeoutSeconds = 3600;

// Example: code 404 gives " with status code (404)" after the URL; 64 bytes hold any 64-bit code.
std::string formatStatusFailure(const std::string& url, int64_t code) {
    char text[64];
    std::snprintf(text, sizeof text, " with status code (%lld)", static_cast<long long>(code));
    return "Downloader: Failed to download " + url + text;
}

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
// An open file with one owner, closed when the owner lets go.
using FileHandle = std::unique_ptr<std::FILE, CloseFile>;

// Zero for a missing path or for anything but a regular file, so no Range is asked for then.
int64_t fileSize(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return 0;
    }
    return static_cast<int64_t>(info.st_size);
}

// "bytes <first>-<last>/<total>" names a range that begins at `offset`.
bool rangeStartsAt(const std::string& contentRange, int64_t offset) {
    // Only the start is checked: for offset 500, "bytes 500-999/1000" matches and "bytes
    // 0-999/1000" does not.
    const std::string prefix = "bytes " + std::to_string(offset) + "-";
    return contentRange.compare(0, prefix.size(), prefix) == 0;
}

int64_t contentLength(const ResponseHead& head) {
    std::string value = headerValue(head, "Content-Length");
    // Digits only and at most 18 of them, so stoll cannot overflow int64_t; a malformed, huge or
    // missing length gives 0, which is treated as unknown.
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos ||
        value.size() > 18) {
        return 0;
    }
    return std::stoll(value);
}

}  // namespace

// A task under way: its transfer and where its bytes go.
struct Downloader::Running : TransferSink {
    Downloader* owner = nullptr;
    std::shared_ptr<const DownloadTask> task;
    std::unique_ptr<CurlTransfer> transfer;
    // Data tasks.
    std::vector<unsigned char> data;
    // File tasks.
    std::string partialPath;
    FileHandle file;
    // Size of the partial file when the task started; 0 when there was none.
    int64_t resumeFrom = 0;
    // Set when the first body bytes of a non-error response open the file; restart clears it so
    // the next response reopens the file.
    bool startedWriting = false;
    std::string refusal;
    int64_t totalReceived = 0;
    // Bytes of an error page received so far (not kept).
    size_t errorBytes = 0;

    // A storage path makes a file task; an empty one makes a data task.
    bool isFileTask() const { return !task->storagePath.empty(); }

    // False when the last writes could not be flushed.
    bool closeFile() { return !file || std::fclose(file.release()) == 0; }

    // After a redirect, say, the previous response's bytes and counts no longer apply; the file is
    // reopened by the next write.
    void restart() override {
        data.clear();
        totalReceived = 0;
        errorBytes = 0;
        startedWriting = false;
    }

    bool write(const ResponseHead& head, const char* bytes, size_t size) override {
        // An error page is not the file: it is not kept and reports no progress, but it counts
        // against the cap, so an endless one cannot hold the task's slot for ever.
        if (head.code >= 400) {
            // The check against kMaxDataBytes cannot overflow; the refusal text names the status,
            // matching what complete reports for an error code.
            if (size > kMaxDataBytes || errorBytes > kMaxDataBytes - size) {
                refusal = formatStatusFailure(task->requestURL, head.code);
                return false;
            }
            errorBytes += size;
            return true;
        }
        if (!isFileTask()) {
            if (size > kMaxDataBytes || data.size() > kMaxDataBytes - size) {
                refusal = "Downloader: the data of " + task->requestURL + " exceeds " +
                          std::to_string(kMaxDataBytes) + " bytes";
                return false;
            }
            data.insert(data.end(), bytes, bytes + size);
        } else {
            if (!startedWriting && !beginFile(head)) {
                return false;
            }
            if (std::fwrite(bytes, 1, size, file.get()) != size) {
                refusal = "Downloader: cannot write " + partialPath + ": " + std::strerror(errno);
                return false;
            }
        }
        totalReceived += static_cast<int64_t>(size);
        if (owner->onTaskProgress) {
            int64_t expected = contentLength(head);
            // A 206 reply continues the partial file, so progress counts from resumeFrom: resuming
            // at 1000 with 200 bytes received and a length of 500 reports 1200 of 1500.
            int64_t base = isFileTask() && head.code == 206 ? resumeFrom : 0;
            owner->onTaskProgress(*task, static_cast<int64_t>(size), base + totalReceived,
                                  expected > 0 ? base + expected : 0);
        }
        return true;
    }

    // Opens the partial file for the reply: appended to when the reply is the range asked
    // for, started over otherwise.
    bool beginFile(const ResponseHead& head) {
        startedWriting = true;
        // Drops any file left open by a previous response before opening again.
        closeFile();
        bool append = false;
        if (head.code == 206) {
            // A 206 is accepted only when a resume was asked for and the Content-Range starts at
            // that byte.
            if (resumeFrom <= 0 || !rangeStartsAt(headerValue(head, "Content-Range"), resumeFrom)) {
                // A piece we did not ask for: the partial file can no longer be trusted.
                std::remove(partialPath.c_str());
                refusal = "Downloader: " + task->requestURL + " answered with another range";
                return false;
            }
            append = true;
        }
        // "wb" truncates, so a full 200 reply after a resume request replaces the partial bytes
        // rather than being appended to them.
        file.reset(std::fopen(partialPath.c_str(), append ? "ab" : "wb"));
        if (!file) {
            refusal = "Downloader: cannot write " + partialPath + ": " + std::strerror(errno);
            return false;
        }
        return true;
    }

    std::string errorText() const override { return refusal; }
};

Downloader::Downloader(const DownloaderHints& hints) : _hints(hints) {
    initCurlOnce();
    _multi = std::make_unique<CurlMulti>();
    _scheduler = DirectorServices::get().getScheduler();
    if (_scheduler) {
        _scheduler->schedulePerFrame([this](float) { update(); }, this, 0, false);
    }
}

Downloader::~Downloader() {
    if (_scheduler) {
        _scheduler->unscheduleUpdate(this);
    }
    for (auto& running : _running) {
        _multi->remove(*running->transfer);
    }
    _running.clear();
}

std::shared_ptr<const DownloadTask> Downloader::createDownloadDataTask(
    const std::string& url, const std::string& identifier) {
    auto task = std::make_shared<DownloadTask>();
    task->identifier = identifier;
    task->requestURL = url;
    enqueue(task);
    return task;
}

std::shared_ptr<const DownloadTask> Downloader::createDownloadFileTask(
    const std::string& url, const std::string& storagePath, const std::string& identifier) {
    auto task = std::make_shared<DownloadTask>();
    task->identifier = identifier;
    task->requestURL = url;
    task->storagePath = storagePath;
    if (!storagePath.empty() && storagePath.front() != '/' &&
        storagePath.compare(0, 7, "file://") != 0) {
        task->storagePath = FileUtils::getInstance()->getWritablePath() + storagePath;
    }
    enqueue(task);
    return task;
}

void Downloader::enqueue(std::shared_ptr<DownloadTask> task) {
    _waiting.push_back(std::move(task));
    // While update has the multi handle performing, a task enqueued from a callback waits; update
    // starts it afterwards.
    if (!_performing) {
        startWaiting();
    }
}

void Downloader::startWaiting() {
    // A limit of 0 in the hints still lets one task run.
    const size_t limit = std::max<uint32_t>(_hints.countOfMaxProcessingTasks, 1);
    while (_running.size() < limit && !_waiting.empty()) {
        auto task = std::move(_waiting.front());
        _waiting.pop_front();
        start(task);
    }
}

void Downloader::start(const std::shared_ptr<const DownloadTask>& task) {
    auto running = std::make_unique<Running>();
    running->owner = this;
    running->task = task;

    TransferOptions options;
    options.url = task->requestURL;
    // Non-positive hints fall back to 30 seconds for connecting and for the low-speed check, and
    // to 3600 seconds (3,600,000 ms) for the whole transfer.
    const long timeout = _hints.timeoutInSeconds > 0 ? _hints.timeoutInSeconds : 30;
    options.connectTimeoutSeconds = timeout;
    options.lowSpeedSeconds = timeout;
    const long whole = _hints.transferTimeoutInSeconds > 0 ? _hints.transferTimeoutInSeconds
                                                           : kDefaultTransferTimeoutSeconds;
    options.totalTimeoutMilliseconds = whole * 1000;
    options.pinnedCertificateFile = _hints.pinnedCertificateFile;

    if (running->isFileTask()) {
        if (task->storagePath.compare(0, 7, "file://") == 0) {
            report(*task, kErrorStoreFile, 0,
                   "Downloader: invalid storage path " + task->storagePath, {});
            // The task is reported and dropped without ever entering _running.
            return;
        }
        running->partialPath = task->storagePath + _hints.tempFileNameSuffix;
        // With an empty suffix the partial path would be the destination itself, so .tmp is added.
        if (running->partialPath == task->storagePath) {
            running->partialPath += ".tmp";
        }
        std::error_code error;
        // Errors are ignored here; a missing directory shows up later as an open or rename
        // failure.
        std::filesystem::create_directories(std::filesystem::path(task->storagePath).parent_path(),
                                            error);
        running->resumeFrom = fileSize(running->partialPath);
        options.resumeFrom = running->resumeFrom;
    }
    // The Running object is the sink; it lives on the heap, so the pointer stays valid while it
    // moves into _running.
    running->transfer = std::make_unique<CurlTransfer>(options, running.get());
    if (!_multi->add(*running->transfer)) {
        std::string text = running->transfer->setupError();
        report(*task, kErrorTransfer, 0,
               text.empty() ? "Downloader: cannot start " + task->requestURL : text, {});
        return;
    }
    _running.push_back(std::move(running));
}

void Downloader::update() {
    // Set only around perform, the span in which transfer callbacks run.
    _performing = true;
    std::vector<CurlTransfer*> finished = _multi->perform();
    _performing = false;
    for (CurlTransfer* transfer : finished) {
        auto it = std::find_if(_running.begin(), _running.end(), [&](const auto& running) {
            return running->transfer.get() == transfer;
        });
        if (it == _running.end()) {
            continue;
        }
        // Out of the running set before the report, so a callback that makes a new task sees
        // the room this one leaves.
        std::unique_ptr<Running> running = std::move(*it);
        _running.erase(it);
        complete(*running);
    }
    startWaiting();
}

void Downloader::waitAndUpdate(int milliseconds) {
    // With nothing running, waiting would only sleep.
    if (!_running.empty()) {
        _multi->wait(milliseconds);
    }
    update();
}

void Downloader::complete(Running& running) {
    const DownloadTask& task = *running.task;
    CurlTransfer& transfer = *running.transfer;
    // Closing first flushes the file; a failed flush is kept in closed and decides the store error
    // below.
    const bool closed = running.closeFile();
    // An error status ends the task with that status, however its page ended (whole, cut, or
    // stopped at the cap).
    const int64_t code = transfer.head().code;
    if (code >= 400) {
        report(task, kErrorTransfer, 0, formatStatusFailure(task.requestURL, code), {});
        return;
    }
    // A transfer failure (time-out, cancellation, cap or write refusal) comes next, with libcurl's
    // code as the internal error.
    if (!transfer.errorText().empty()) {
        report(task, kErrorTransfer, transfer.errorCode(), transfer.errorText(), {});
        return;
    }
    if (!running.isFileTask()) {
        report(task, kErrorNone, 0, "", running.data);
        return;
    }
    if (!running.startedWriting) {
        // An empty body: the file is empty too.
        FileHandle empty(std::fopen(running.partialPath.c_str(), "wb"));
    }
    std::error_code error;
    // Any earlier file at the destination is cleared first; a missing one is no error.
    std::filesystem::remove(task.storagePath, error);
    if (!closed || std::rename(running.partialPath.c_str(), task.storagePath.c_str()) != 0) {
        // A failed close leaves no errno of its own here, so EIO is reported for it.
        const int number = closed ? errno : EIO;
        report(task, kErrorStoreFile, number,
               "Downloader: cannot move the file to " + task.storagePath + ": " +
                   std::strerror(number),
               {});
        return;
    }
    report(task, kErrorNone, 0, "", {});
}

void Downloader::report(const DownloadTask& task, int code, int internal, const std::string& text,
                        const std::vector<unsigned char>& data) {
    // Without a completion callback, results are dropped.
    if (onTaskCompleted) {
        onTaskCompleted(task, code, internal, text, data);
    }
}

}  // namespace network
}  // namespace engine
