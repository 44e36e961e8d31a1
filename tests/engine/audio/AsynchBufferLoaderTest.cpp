// Loading buffers on the engine's loader thread while the main thread keeps using the table.

#include <sndfile.h>

#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "engine/audio/SoundConstants.h"
#include "engine/audio/SoundEngine.h"
#include "engine/core/MainThread.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/NotificationCenter.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/StateWait.h"

namespace {

TEST(AsynchBufferLoader, LoadsOffTheMainThreadAndTellsTheMainThreadWhenDone) {
    test_support::ScratchDirectory dir;
    engine::SoundEngine engine(std::make_unique<audio_test::LoopbackAudioDevice>());
    // The main-thread file is mono, 8000 Hz and 800 frames long, a tenth of a second.
    ASSERT_TRUE(audio_test::writeTone(dir.path("main.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1,
                                      8000, 800));
    std::vector<engine::BufferLoadRequest> requests;
    // Ids past the table make the loader grow it while the main thread reads it.
    const int ids[] = {3, 70, 100, 140};
    for (int id : ids) {
        const std::string path = dir.path("tone" + std::to_string(id) + ".wav");
        // Stereo at 22050 Hz for 22050 frames is one second, which the duration check at the end
        // expects.
        ASSERT_TRUE(audio_test::writeTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 22050, 22050));
        requests.push_back({id, path});
    }
    // A path with no file behind it: its load fails, yet the batch still completes and id 5 stays
    // invalid.
    requests.push_back({5, dir.path("missing.wav")});

    bool complete = false;
    bool onMainThread = false;
    engine::NotificationCenter& center = engine::NotificationCenter::getInstance();
    // Completion arrives as a notification. The wait's step runs the main-thread queue, where it
    // can be delivered, and the handler records whether it ran on the main thread.
    const auto observer = center.addObserver(engine::kSoundAsynchLoadComplete, &complete,
                                             [&](const engine::Notification&) {
                                                 complete = true;
                                                 onMainThread = engine::isMainThread();
                                             });
    engine.loadBuffersAsynchronously(requests);
    int mainLoads = 0;
    const ::testing::AssertionResult loaded = test_support::waitFor(
        "the asynchronous buffer loads", [&] { return complete; },
        [&] {
            // The main thread loads and plays meanwhile.
            if (engine.loadBuffer(1, dir.path("main.wav"))) ++mainLoads;
            engine.playSound(1, 0, 1.0f, 0.0f, 1.0f, false);
            EXPECT_GE(engine.bufferTotal(), 64);
            const float progress = engine.asynchLoadProgress();
            EXPECT_GE(progress, 0.0f);
            EXPECT_LE(progress, 1.0f);
            engine::MainThreadQueue::getInstance().runPending();
        });
    // The observer is removed before any assertion can return, so the handler, which holds
    // references to locals, never outlives them.
    center.removeObserver(observer);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(onMainThread);
    EXPECT_GT(mainLoads, 0);
    EXPECT_FLOAT_EQ(engine.asynchLoadProgress(), 1.0f);
    // The table ends at 144, larger than the highest requested id, 140, so all four asynchronous
    // ids fit.
    EXPECT_EQ(engine.bufferTotal(), 144);
    for (int id : ids) EXPECT_FLOAT_EQ(engine.bufferDurationInSeconds(id), 1.0f) << id;
    EXPECT_FALSE(engine.validateBufferId(5));
}

}  // namespace
