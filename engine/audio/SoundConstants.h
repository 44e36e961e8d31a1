#pragma once
// Values the sound classes share with their callers: the two reserved answers of a play and
// the names of the notifications the sound classes post or observe.

#include <cstdint>

namespace engine {

// Nothing was played: no buffer, engine disabled or not working, group silenced.
constexpr uint32_t SoundResultMuted = 0x0FEEDBAB;
// No free source in the group, or OpenAL refused the play.
constexpr uint32_t SoundResultNoSource = 0x0FEEDFAC;

// Posted (no object) when a play fails because no OpenAL context is current.
constexpr const char* kSoundBadAlContext = "kSound_BadAlContext";
// Posted (no object) on the main thread when an asynchronous buffer load has finished.
constexpr const char* kSoundAsynchLoadComplete = "kSound_AsynchLoadComplete";
// Posted (no object) once the audio manager exists.
constexpr const char* kSoundAudioManagerInitialised = "kSound_AudioManagerInitialised";
// Posted by the platform's audio session when an interruption begins (object int 1) or ends
// (object int 0).
constexpr const char* kAudioSessionInterruption = "AVAudioSessionInterruptionNotification";
constexpr int kAudioSessionInterruptionBegan = 1;
constexpr int kAudioSessionInterruptionEnded = 0;

}  // namespace engine
