#pragma once
// Finding a known sound in a mix: normalised cross-correlation, searched coarsely on loudness envelopes and
// then sample by sample near the best coarse place, so a long recording is searched in moments.
#include <cstddef>
#include <cstdint>
#include <vector>

// The channel (0 left, 1 right) of interleaved stereo samples.
std::vector<float> channelOf(const std::vector<float>& interleaved, int channel);
// 16-bit samples as -1 ... 1, mono: stereo frames are averaged.
std::vector<float> monoFrom(const std::vector<int16_t>& samples, int channels);

// Root mean square of samples [begin, end); 0 for an empty range.
double rootMeanSquare(const std::vector<float>& samples, std::size_t begin = 0, std::size_t end = SIZE_MAX);

// The normalised correlation (-1 ... 1) of clip with mix at offset; 0 where either part is silent.
double correlationAt(const std::vector<float>& mix, const std::vector<float>& clip, std::size_t offset);

struct SoundMatch {
    std::size_t offset = 0;  // where in mix the clip's first sample lies
    double correlation = 0.0;
};

// The offset at which the first matchLength samples of clip correlate best with mix, searched from
// searchFrom on; correlation 0 when the mix is shorter than that part of the clip.
SoundMatch findSound(const std::vector<float>& mix, const std::vector<float>& clip, std::size_t matchLength,
                     std::size_t searchFrom = 0);
