// Sound end to end on the machine's default output (the null backend with
// ALSOFT_DRIVERS=null, audible where there is a device): MP3 voices and WAV effects through
// the facade, looping music on its own context with its own volume, and an audio-session
// interruption and its end. The tones are written here with libsndfile.
//
//   sound_demo [DIRECTORY]
// The tones are written into DIRECTORY (made when missing, inside a directory that exists), or
// else into a directory of its own under $TMPDIR that is removed at the end. Exits 0 when every
// step behaved, 1 otherwise (each failure printed), 2 for a mistake on the command line.

#include <sndfile.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioManager.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/audio/SoundConstants.h"
#include "engine/audio/SoundEngine.h"
#include "engine/core/MainThread.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/NotificationCenter.h"
#include "engine/platform/linux/SystemAudioDevice.h"
#include "tools/CommandLine.h"

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}

// A tone of `seconds`: a square wave of `hertz`, at a quarter of full scale.
bool writeTone(const std::string& path, int format, int channels, int rate, double seconds,
               int hertz) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        // sf_open's own words, which carry the system's reason.
        std::fprintf(stderr, "sound_demo: cannot write %s: %s\n", path.c_str(),
                     sf_strerror(nullptr));
        return false;
    }
    const sf_count_t frames = static_cast<sf_count_t>(seconds * rate);
    const int halfPeriod = rate / (2 * hertz);
    std::vector<double> samples(static_cast<size_t>(frames) * channels);
    for (sf_count_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            samples[i * channels + c] = (i / halfPeriod) % 2 == 0 ? 0.25 : -0.25;
        }
    }
    bool ok = sf_writef_double(file, samples.data(), frames) == frames;
    if (!ok) {
        std::fprintf(stderr, "sound_demo: cannot write %s: %s\n", path.c_str(), sf_strerror(file));
    }
    const int closed = sf_close(file);
    if (closed != 0 && ok) {
        std::fprintf(stderr, "sound_demo: cannot write %s: %s\n", path.c_str(),
                     sf_error_number(closed));
        ok = false;
    }
    return ok;
}

bool isSource(unsigned int answer) {
    return answer != engine::SoundResultMuted && answer != engine::SoundResultNoSource;
}

// Runs the main-thread queue for `seconds`, as the frame driver would.
void runFor(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        engine::MainThreadQueue::getInstance().runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Makes DIRECTORY when it is missing; false, after one line saying why, when it cannot be made
// or is no directory (each tone would otherwise fail alike).
bool makeDirectory(const std::string& dir) {
    if (::mkdir(dir.c_str(), 0755) == 0) return true;
    if (errno != EEXIST) {
        std::fprintf(stderr, "sound_demo: cannot make %s: %s\n", dir.c_str(), std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    std::fprintf(stderr, "sound_demo: cannot make %s: it is there and is no directory\n",
                 dir.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    engine::markMainThread();
    std::string dir;
    tools::CommandLine line("sound_demo", "[DIRECTORY]");
    line.operand("DIRECTORY", dir);
    if (!line.parse(argc, argv)) return line.exitStatus();
    const bool ownDirectory = dir.empty();
    if (ownDirectory) {
        std::error_code error;
        std::string pattern =
            (std::filesystem::temp_directory_path(error) / "ddz-sound-demo-XXXXXX").string();
        if (error || mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "sound_demo: cannot make a directory for the tones in %s: %s\n",
                         pattern.c_str(), error ? error.message().c_str() : std::strerror(errno));
            return 1;
        }
        dir = pattern;
    } else if (!makeDirectory(dir)) {
        return 1;
    }
    // The sound facade looks a relative name up among the resource paths, not in the current
    // directory: hand it the tones by their whole path.
    {
        std::error_code error;
        const std::filesystem::path whole = std::filesystem::absolute(dir, error);
        if (!error) dir = whole.lexically_normal().string();
    }
    const std::string voice = dir + "/voice.mp3";
    const std::string click = dir + "/click.wav";
    const std::string theme = dir + "/theme.wav";
    const std::string jingle = dir + "/jingle.mp3";
    // The tones in turn; the first that cannot be written ends the demo, as the others would
    // fail alike (a directory that takes no files, a full disk).
    const struct {
        const std::string& path;
        int format;
        int channels;
        int rate;
        double seconds;
        int hertz;
        const char* what;
    } tones[] = {
        {voice, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 22050, 0.4, 300, "MP3 voice written"},
        {click, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 0.05, 1000, "WAV effect written"},
        {theme, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 0.3, 220, "WAV music written"},
        {jingle, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 44100, 0.2, 440,
         "MP3 music written"},
    };
    for (const auto& tone : tones) {
        const bool written =
            writeTone(tone.path, tone.format, tone.channels, tone.rate, tone.seconds, tone.hertz);
        check(written, tone.what);
        if (!written) {
            // Nothing to play: the reason is on standard error.
            if (ownDirectory) std::filesystem::remove_all(dir);
            return 1;
        }
    }

    engine::AudioDevice::installFactory(&engine::SystemAudioDevice::create);
    sound::SimpleAudioEngine* audio = sound::SimpleAudioEngine::getInstance();
    audio->setEffectsVolume(1.0f);
    audio->setBackgroundMusicVolume(0.4f);
    engine::AudioManager* manager = engine::AudioManager::sharedManager();
    check(manager->soundEngine()->functioning(), "effects engine on the default device");

    for (int i = 0; i < 3; ++i) {
        check(isSource(audio->playEffect(voice.c_str())), "MP3 voice plays");
        check(isSource(audio->playEffect(click.c_str())), "WAV effect plays");
        runFor(0.05);
    }

    audio->playBackgroundMusic(theme.c_str(), true);
    check(audio->isBackgroundMusicPlaying(), "music plays");
    audio->setEffectsVolume(0.0f);
    check(audio->getBackgroundMusicVolume() == 0.4f, "music keeps its own volume");
    runFor(0.8);
    check(audio->isBackgroundMusicPlaying(), "music still plays after more than two loops");
    audio->setEffectsVolume(1.0f);

    engine::NotificationCenter& center = engine::NotificationCenter::getInstance();
    center.post(engine::kAudioSessionInterruption, engine::kAudioSessionInterruptionBegan);
    check(manager->interrupted() && alcGetCurrentContext() == nullptr,
          "interruption takes the effects context away");
    center.post(engine::kAudioSessionInterruption, engine::kAudioSessionInterruptionEnded);
    check(!manager->interrupted() &&
              alcGetCurrentContext() == manager->soundEngine()->openALContext(),
          "the interruption's end gives the context back");
    // A play that finds no context while interrupted brings the context back by itself.
    center.post(engine::kAudioSessionInterruption, engine::kAudioSessionInterruptionBegan);
    check(audio->playEffect(click.c_str()) == engine::SoundResultNoSource,
          "a play without context answers no source");
    check(!manager->interrupted() &&
              alcGetCurrentContext() == manager->soundEngine()->openALContext(),
          "and the context is back");
    check(isSource(audio->playEffect(voice.c_str())), "effects play after the interruption");
    check(audio->isBackgroundMusicPlaying(), "music plays through the interruption");

    bool finished = false;
    manager->setBackgroundMusicCompletionListener([&] { finished = engine::isMainThread(); });
    audio->playBackgroundMusic(jingle.c_str(), false);
    for (int i = 0; i < 200 && !finished; ++i) runFor(0.01);
    check(finished, "MP3 music ends and tells the main thread");

    audio->stopAllEffects();
    sound::SimpleAudioEngine::end();
    engine::MainThreadQueue::getInstance().clear();
    if (ownDirectory) std::filesystem::remove_all(dir);
    std::printf("%s\n", failures == 0 ? "sound demo: all steps ok" : "sound demo: failures");
    return failures == 0 ? 0 : 1;
}
