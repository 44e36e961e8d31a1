// Sound file decoding over arbitrary bytes. The first byte chooses the decoder (raw WAV
// through libsndfile, MP3 through libmpg123, anything else converted by libsndfile); the rest
// is the file, handed over through an in-memory file since the decoders read by path.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/audio/SoundFileDecoder.h"

// Every refused input logs a line; keep the fuzzer's own output readable.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return std::freopen("/dev/null", "w", stdout) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int fd = memfd_create("sound", 0);
    if (fd < 0) return 0;
    size_t written = 0;
    while (written < size - 1) {
        const ssize_t n = write(fd, data + 1 + written, size - 1 - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    engine::DecodedSound sound;
    switch (data[0] % 3) {
        case 0:
            sound = engine::ReadWaveFileData(path);
            break;
        case 1:
            sound = engine::ReadMp3FileData(path);
            break;
        default:
            sound = engine::ReadCompressedFileData(path);
            break;
    }
    // What a decode answers must be whole frames inside its block.
    if (sound && (sound.size < 0 || sound.size > engine::kMaxDecodedSoundBytes)) __builtin_trap();
    if (sound && sound.size > 0) {
        volatile unsigned char last = sound.data.get()[sound.size - 1];
        (void)last;
    }
    close(fd);
    return 0;
}
