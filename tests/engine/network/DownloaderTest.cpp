/*
 * Exercises the downloader against a local HTTP test server: each test routes canned replies,
 * creates data or file tasks on a Downloader built by the fixture, and drives it from the test
 * thread until enough completion callbacks have arrived. The fixture's callbacks record every
 * completion by task identifier and the last progress report per task, so tests assert on outcomes
 * rather than on timing. File tasks are checked both at their target path and at the target's
 * ".tmp" sibling, which is renamed on success, kept after a cut or timed-out transfer for a later
 * range request, or removed when it can no longer be resumed.
 */
#include "engine/network/Downloader.h"

#include "tests/support/EngineContext.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/StateWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

using engine::network::Downloader;
using engine::network::DownloaderHints;
using engine::network::DownloadTask;
using test_support::HttpReply;
using test_support::HttpTestServer;

namespace {

// One ended task as reported to onTaskCompleted; the received bytes are copied into a string so
// tests can compare them with text, and code 0 marks success.
struct Completion {
    int code = 0;
    int internal = 0;
    std::string text;
    std::string data;
};

// Reads the whole file in binary; a missing file yields an empty string, because the failed stream
// gives the iterators nothing to read.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Owns a scratch directory, a test server and the callback records that every test reads after
// driving its downloaders.
class DownloaderTest : public test_support::EngineTest {
  protected:
    // Both hooks write into the fixture, so a test that replaces onTaskProgress afterwards leaves
    // the progress map empty for its tasks.
    std::unique_ptr<Downloader> make(const DownloaderHints& hints = DownloaderHints()) {
        auto downloader = std::make_unique<Downloader>(hints);
        downloader->onTaskCompleted = [this](const DownloadTask& task, int code, int internal,
                                             const std::string& text,
                                             const std::vector<unsigned char>& data) {
            // Appended in the order tasks end, so in a single-task test completions[0] is that
            // task, and a task reported twice would appear twice.
            completions.emplace_back(
                task.identifier,
                Completion{code, internal, text, std::string(data.begin(), data.end())});
        };
        downloader->onTaskProgress = [this](const DownloadTask& task, int64_t, int64_t total,
                                            int64_t expected) {
            // Keeps only the latest report per task, as received total and expected size; a
            // missing key means no progress was ever reported for that task.
            progress[task.identifier] = {total, expected};
        };
        return downloader;
    }

    // Runs the downloaders until `completed` tasks have ended in all; only the watchdog ends
    // the wait.
    ::testing::AssertionResult runUntil(const std::vector<Downloader*>& downloaders,
                                        size_t completed) {
        return test_support::waitFor(
            std::to_string(completed) + " downloads to end",
            [&] { return completions.size() >= completed; },
            [&] {
                // Each downloader gets a turn per round; maxRunning is sampled after each turn, so
                // it is the highest count seen at those points only.
                for (Downloader* downloader : downloaders) {
                    downloader->waitAndUpdate(20);
                    maxRunning = std::max(maxRunning, downloader->runningTaskCount());
                }
            });
    }
    ::testing::AssertionResult runUntil(Downloader& downloader, size_t completed) {
        return runUntil(std::vector<Downloader*>{&downloader}, completed);
    }

    // Linear search for the first completion with this identifier, or null; the pointer is valid
    // only until completions grows again.
    const Completion* completionOf(const std::string& id) const {
        for (const auto& entry : completions) {
            if (entry.first == id) return &entry.second;
        }
        return nullptr;
    }

    test_support::ScratchDirectory scratch;
    HttpTestServer server;
    std::vector<std::pair<std::string, Completion>> completions;
    std::map<std::string, std::pair<int64_t, int64_t>> progress;
    // Updated only by runUntil, so it stays 0 in tests that never call it.
    size_t maxRunning = 0;
};

HttpReply body(const std::string& text, int status = 200) {
    HttpReply reply;
    reply.status = status;
    reply.body = text;
    return reply;
}

}  // namespace

// Five 150 ms requests under a limit of two: two run at once and three queue.
TEST_F(DownloaderTest, RunningTaskLimitHoldsAndEveryTaskCompletesOnce) {
    HttpReply slow = body("payload");
    slow.delay = std::chrono::milliseconds(150);
    server.route("/slow", slow);
    DownloaderHints hints;
    hints.countOfMaxProcessingTasks = 2;
    auto downloader = make(hints);
    for (int i = 0; i < 5; ++i) {
        downloader->createDownloadDataTask(server.url("/slow?n=" + std::to_string(i)),
                                           "t" + std::to_string(i));
    }
    // Checked before any update turn, so creating a task must start it at once when a slot is
    // free.
    EXPECT_EQ(downloader->runningTaskCount(), 2u);
    EXPECT_EQ(downloader->waitingTaskCount(), 3u);
    ASSERT_TRUE(runUntil(*downloader, 5));
    // Extra turns after the fifth completion give a duplicate callback or a leftover running task
    // the chance to show up before the counts are checked.
    for (int i = 0; i < 20; ++i) downloader->waitAndUpdate(5);

    EXPECT_EQ(completions.size(), 5u);
    EXPECT_LE(server.maxConcurrentConnections(), 2);
    EXPECT_LE(maxRunning, 2u);
    EXPECT_EQ(downloader->runningTaskCount(), 0u);
    for (int i = 0; i < 5; ++i) {
        const Completion* done = completionOf("t" + std::to_string(i));
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->code, 0) << done->text;
        EXPECT_EQ(done->data, "payload");
    }
    // "payload" is seven bytes, so the last progress report is seven received of seven expected.
    EXPECT_EQ(progress["t0"].first, 7);
    EXPECT_EQ(progress["t0"].second, 7);
}

TEST_F(DownloaderTest, ErrorStatusFailsDataAndFileTasksWithTheSameText) {
    server.route("/gone", body("error page", 404));
    auto downloader = make();
    const std::string url = server.url("/gone");
    const std::string target = scratch.path("out/file.bin");
    downloader->createDownloadDataTask(url, "data");
    downloader->createDownloadFileTask(url, target, "file");
    ASSERT_TRUE(runUntil(*downloader, 2));
    const std::string expected =
        "Downloader: Failed to download " + url + " with status code (404)";
    for (const char* id : {"data", "file"}) {
        SCOPED_TRACE(id);
        const Completion* done = completionOf(id);
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->code, Downloader::kErrorTransfer);
        EXPECT_EQ(done->text, expected);
        // A failed task delivers none of the error page's body.
        EXPECT_EQ(done->data, "");
    }
    EXPECT_FALSE(std::filesystem::exists(target));
    // An error status ends the task without a single progress report.
    EXPECT_EQ(progress.count("data"), 0u);
}

TEST_F(DownloaderTest, AnEndlessErrorBodyEndsAtTheCapWithTheStatusError) {
    // A 64 KiB error body that the server repeats without end, so only the downloader's own cap
    // can end the transfer.
    HttpReply endless = body(std::string(64 * 1024, 'e'), 404);
    endless.endless = true;
    server.route("/endless", endless);
    server.route("/after", body("after"));
    DownloaderHints hints;
    hints.countOfMaxProcessingTasks = 2;
    auto downloader = make(hints);
    const std::string url = server.url("/endless");
    const std::string target = scratch.path("endless.bin");
    downloader->createDownloadDataTask(url, "data");
    downloader->createDownloadFileTask(url, target, "file");
    // Waits for a slot the endless bodies held for ever.
    downloader->createDownloadDataTask(server.url("/after"), "after");
    // "after" can only start once a slot frees, so its completion shows that both endless
    // transfers released theirs.
    ASSERT_TRUE(runUntil(*downloader, 3));

    const std::string expected =
        "Downloader: Failed to download " + url + " with status code (404)";
    for (const char* id : {"data", "file"}) {
        SCOPED_TRACE(id);
        const Completion* done = completionOf(id);
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->code, Downloader::kErrorTransfer);
        // Zero here, unlike the time-out case, where internal is nonzero.
        EXPECT_EQ(done->internal, 0);
        EXPECT_EQ(done->text, expected);
        EXPECT_EQ(done->data, "");
        EXPECT_EQ(progress.count(id), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(target));
    // Unlike a time-out, an error status leaves no partial file to resume.
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
    ASSERT_NE(completionOf("after"), nullptr);
    EXPECT_EQ(completionOf("after")->data, "after");
}

TEST_F(DownloaderTest, ATransferThatTricklesPastItsWholeBoundEndsWithATimeOut) {
    // Two trickles fast enough never to count as stalled (the no-data bound stays at its
    // default) that end by themselves after 3 s, beyond the 2 s bound however fast the machine:
    // fifteen bytes at one per 0.2 s, and a body of unannounced length, which only the server's
    // close ends, at two bytes per 0.3 s.
    const std::string trickled = "0123456789abcde";
    HttpReply trickle = body(trickled);
    trickle.tricklePause = std::chrono::milliseconds(200);
    server.route("/trickle", trickle);
    const std::string unannounced = "abababababababababab";
    HttpReply open = body(unannounced);
    open.tricklePause = std::chrono::milliseconds(300);
    open.trickleBytes = 2;
    open.announceLength = false;
    server.route("/unannounced", open);

    DownloaderHints hints;
    hints.countOfMaxProcessingTasks = 3;
    // Bounds the whole transfer, not only a stall.
    hints.transferTimeoutInSeconds = 2;
    auto bounded = make(hints);
    const std::string target = scratch.path("bounded.bin");
    bounded->createDownloadDataTask(server.url("/trickle"), "trickle");
    bounded->createDownloadDataTask(server.url("/unannounced"), "unannounced data");
    bounded->createDownloadFileTask(server.url("/unannounced"), target, "unannounced file");
    // The same transfers under the default bound of an hour, which no load reaches (the
    // watchdog ends the test long before): they end whole, so the bound alone ends the others.
    auto unbounded = make();
    const std::string wholeTarget = scratch.path("whole.bin");
    unbounded->createDownloadDataTask(server.url("/trickle"), "whole trickle");
    unbounded->createDownloadFileTask(server.url("/unannounced"), wholeTarget, "whole file");
    // Three bounded tasks that must time out plus two unbounded ones that must end whole make
    // five.
    ASSERT_TRUE(runUntil({bounded.get(), unbounded.get()}, 5));

    for (const char* id : {"trickle", "unannounced data", "unannounced file"}) {
        SCOPED_TRACE(id);
        const Completion* done = completionOf(id);
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->code, Downloader::kErrorTransfer)
            << "a transfer that outlasts its 2 s bound ends with the time-out, not whole";
        EXPECT_NE(done->text.find("timed out"), std::string::npos) << done->text;
        EXPECT_NE(done->internal, 0);
        EXPECT_EQ(done->data, "");
    }
    // The file stays partial, for a later task to resume: what it holds (if anything came in
    // time) is the start of the body.
    EXPECT_FALSE(std::filesystem::exists(target));
    const std::string partial = readFile(target + ".tmp");
    // The partial file must be a prefix of the body; an empty or missing file passes too, since
    // readFile then returns "" and substr(0, 0) is empty.
    EXPECT_EQ(unannounced.substr(0, partial.size()), partial);
    // The slots the trickles held are free.
    EXPECT_EQ(bounded->runningTaskCount(), 0u);

    const Completion* whole = completionOf("whole trickle");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->code, 0) << whole->text;
    EXPECT_EQ(whole->data, trickled);
    ASSERT_NE(completionOf("whole file"), nullptr);
    EXPECT_EQ(completionOf("whole file")->code, 0) << completionOf("whole file")->text;
    EXPECT_EQ(readFile(wholeTarget), unannounced);
}

TEST_F(DownloaderTest, FileTaskLandsAtItsStoragePath) {
    server.route("/f", body("file contents"));
    auto downloader = make();
    // The two missing directories above the target must be created by the download.
    const std::string target = scratch.path("deep/dir/file.bin");
    downloader->createDownloadFileTask(server.url("/f"), target, "f");
    ASSERT_TRUE(runUntil(*downloader, 1));
    EXPECT_EQ(completions[0].second.code, 0) << completions[0].second.text;
    EXPECT_EQ(readFile(target), "file contents");
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
}

TEST_F(DownloaderTest, UnreachableServerFailsWithTransferError) {
    auto downloader = make();
    // Neither a loopback port with no listener nor a file URL yields data; both must end as
    // transfer errors with a message.
    downloader->createDownloadDataTask("http://127.0.0.1:1/", "x");
    downloader->createDownloadDataTask("file:///etc/passwd", "file-scheme");
    ASSERT_TRUE(runUntil(*downloader, 2));
    for (const auto& entry : completions) {
        EXPECT_EQ(entry.second.code, Downloader::kErrorTransfer) << entry.first;
        EXPECT_FALSE(entry.second.text.empty());
    }
}

TEST_F(DownloaderTest, ResumesAPartialFileWithARangeRequest) {
    const std::string whole = "0123456789abcdefghijklmnopqrstuvwxyz";
    HttpReply ranged = body(whole);
    // The server answers a Range header with only the bytes from the asked offset on.
    ranged.honourRanges = true;
    server.route("/r", ranged);
    const std::string target = scratch.path("r.bin");
    {
        std::ofstream partial(target + ".tmp", std::ios::binary);
        // Ten bytes already on disk, so the downloader must ask for bytes=10-.
        partial << whole.substr(0, 10);
    }
    auto downloader = make();
    downloader->createDownloadFileTask(server.url("/r"), target, "r");
    ASSERT_TRUE(runUntil(*downloader, 1));
    EXPECT_EQ(completions[0].second.code, 0) << completions[0].second.text;
    EXPECT_EQ(server.requests().back().header("Range"), "bytes=10-");
    EXPECT_EQ(readFile(target), whole);
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
    // Progress counts the bytes already on disk: the last total is 36, the whole length, not the
    // 26 that were sent.
    EXPECT_EQ(progress["r"].first, static_cast<int64_t>(whole.size()));
}

TEST_F(DownloaderTest, AServerThatIgnoresTheRangeStartsTheFileOver) {
    const std::string whole = "the whole file";
    // Without honourRanges the server answers 200 with the whole body, so the stale bytes must be
    // dropped rather than prefixed to it.
    server.route("/r", body(whole));
    const std::string target = scratch.path("r.bin");
    {
        std::ofstream partial(target + ".tmp", std::ios::binary);
        partial << "stale bytes";
    }
    auto downloader = make();
    downloader->createDownloadFileTask(server.url("/r"), target, "r");
    ASSERT_TRUE(runUntil(*downloader, 1));
    EXPECT_EQ(completions[0].second.code, 0) << completions[0].second.text;
    EXPECT_EQ(readFile(target), whole);
}

TEST_F(DownloaderTest, ARangeOtherThanTheOneAskedForIsRefused) {
    HttpReply wrong = body("xyz", 206);
    // The partial file holds five bytes, so the request asks for bytes=5-, but the reply claims
    // bytes 0-2.
    wrong.headers = {{"Content-Range", "bytes 0-2/3"}};
    server.route("/r", wrong);
    const std::string target = scratch.path("r.bin");
    {
        std::ofstream partial(target + ".tmp", std::ios::binary);
        partial << "abcde";
    }
    auto downloader = make();
    downloader->createDownloadFileTask(server.url("/r"), target, "r");
    ASSERT_TRUE(runUntil(*downloader, 1));
    EXPECT_EQ(completions[0].second.code, Downloader::kErrorTransfer);
    EXPECT_FALSE(std::filesystem::exists(target));
    // The partial file no longer matches anything: the next attempt starts over.
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
}

TEST_F(DownloaderTest, ACutTransferLeavesThePartialFileAndTheNextTaskResumes) {
    const std::string whole(4000, 'a');
    HttpReply cut = body(whole);
    // The server drops the connection after 1000 of 4000 bytes, so the first task fails with a
    // 1000-byte partial file.
    cut.cutAfterBytes = 1000;
    server.route("/c", cut);
    const std::string target = scratch.path("c.bin");
    auto downloader = make();
    downloader->createDownloadFileTask(server.url("/c"), target, "first");
    ASSERT_TRUE(runUntil(*downloader, 1));
    EXPECT_EQ(completions[0].second.code, Downloader::kErrorTransfer);
    EXPECT_EQ(readFile(target + ".tmp").size(), 1000u);

    HttpReply ranged = body(whole);
    ranged.honourRanges = true;
    // Rerouting the same path to a range-honouring reply lets the second task resume from byte
    // 1000.
    server.route("/c", ranged);
    downloader->createDownloadFileTask(server.url("/c"), target, "second");
    ASSERT_TRUE(runUntil(*downloader, 2));
    EXPECT_EQ(completions[1].second.code, 0) << completions[1].second.text;
    EXPECT_EQ(server.requests().back().header("Range"), "bytes=1000-");
    EXPECT_EQ(readFile(target), whole);
}

TEST_F(DownloaderTest, ATaskMadeFromAProgressCallbackStartsAfterThatStep) {
    server.route("/a", body("first"));
    server.route("/b", body("second"));
    auto downloader = make();
    bool made = false;
    // Replaces the fixture's progress hook; the flag keeps later progress reports from creating
    // more tasks.
    downloader->onTaskProgress = [&](const DownloadTask&, int64_t, int64_t, int64_t) {
        if (!made) {
            made = true;
            downloader->createDownloadDataTask(server.url("/b"), "b");
        }
    };
    downloader->createDownloadDataTask(server.url("/a"), "a");
    // Two completions: the task made inside the callback must also run to its end.
    ASSERT_TRUE(runUntil(*downloader, 2));
    for (const char* id : {"a", "b"}) {
        const Completion* done = completionOf(id);
        ASSERT_NE(done, nullptr) << id;
        EXPECT_EQ(done->code, 0) << done->text;
    }
    EXPECT_EQ(completionOf("b")->data, "second");
}
