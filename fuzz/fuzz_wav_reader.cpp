// Feeds arbitrary bytes to the WAV reader; whatever it accepts must be a clip the sound device can take.
#include "audio/wav_file.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const WavReadResult read = readWavBytes(std::span(data, size));
    if (!read.clip) {
        if (read.error.empty()) {
            __builtin_trap();  // a refusal always says why
        }
        return 0;
    }
    const SoundClip& clip = *read.clip;
    const bool usable = (clip.channels == 1 || clip.channels == 2) && clip.sampleRate > 0 && !clip.samples.empty() &&
                        clip.samples.size() % static_cast<size_t>(clip.channels) == 0 &&
                        clip.samples.size() * 2 <= size;
    if (!usable || !read.error.empty()) {
        __builtin_trap();
    }
    return 0;
}
