#pragma once
// The RIFF WAVE reader for the game's sounds: 16-bit PCM, mono or stereo. It reads only from memory and
// checks every size against the bytes it has, so a damaged file gives a reason, never a read past its end.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct SoundClip {
    int sampleRate = 0;            // frames per second
    int channels = 0;              // 1 or 2
    std::vector<int16_t> samples;  // interleaved, channels per frame
};

struct WavReadResult {
    std::optional<SoundClip> clip;
    std::string error;  // why there is no clip; empty when there is one
};

// Parses a whole file's bytes: the RIFF and WAVE tags, then chunks in any order, of which "fmt " (PCM, plain
// or in the extensible layout, 16 bits, 1 or 2 channels) and a non-empty "data" whose size is whole frames are needed;
// others are skipped.
WavReadResult readWavBytes(std::span<const uint8_t> bytes);

// Reads the file at path (as given) and parses it; a file that cannot be read is an error like a bad one.
WavReadResult readWavFile(const std::string& path);
