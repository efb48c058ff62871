/*
 * Converts sample buffers to mono floats and locates a known clip inside a recording. The search
 * reduces both signals to one loudness value per 64 samples, compares those envelopes to pick a
 * few candidate places, and then scores the raw samples around each candidate. The coarse score
 * removes the means and the fine one does not. The functions share no state, and offsets and
 * lengths count samples.
 */
#include "support/sound_signals.h"

#include <algorithm>
#include <cmath>

std::vector<float> channelOf(const std::vector<float>& interleaved, int channel) {
    std::vector<float> samples;
    samples.reserve(interleaved.size() / 2);
    // Starts at the channel's own sample and steps over the other one: channel 1 of {1, 2, 3, 4}
    // gives {2, 4}.
    for (std::size_t i = static_cast<std::size_t>(channel); i < interleaved.size(); i += 2) {
        samples.push_back(interleaved[i]);
    }
    return samples;
}

std::vector<float> monoFrom(const std::vector<int16_t>& samples, int channels) {
    std::vector<float> mono;
    // channels must be at least 1, since it is both a divisor and the stride of the loop.
    const auto step = static_cast<std::size_t>(channels);
    mono.reserve(samples.size() / step);
    // An incomplete last frame is dropped: five samples in two channels give two values.
    for (std::size_t i = 0; i + step <= samples.size(); i += step) {
        float sum = 0.0f;
        for (std::size_t c = 0; c < step; ++c) {
            // Dividing by 32768 maps the lowest sample to exactly -1 and the highest, 32767, to
            // just under 1.
            sum += static_cast<float>(samples[i + c]) / 32768.0f;
        }
        mono.push_back(sum / static_cast<float>(step));
    }
    return mono;
}

double rootMeanSquare(const std::vector<float>& samples, std::size_t begin, std::size_t end) {
    // Clamping lets the default end of SIZE_MAX mean the end of the samples.
    end = std::min(end, samples.size());
    if (begin >= end) {
        return 0.0;
    }
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return std::sqrt(sum / static_cast<double>(end - begin));
}

namespace {
double correlationOfPart(const std::vector<float>& mix, const std::vector<float>& clip, std::size_t offset,
                         std::size_t length) {
    // A part that does not fit wholly inside both signals scores 0, which lets findSound run past
    // the end of the mix.
    if (offset + length > mix.size() || length > clip.size()) {
        return 0.0;
    }
    double product = 0.0;
    double mixEnergy = 0.0;
    double clipEnergy = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        product += static_cast<double>(mix[offset + i]) * clip[i];
        mixEnergy += static_cast<double>(mix[offset + i]) * mix[offset + i];
        clipEnergy += static_cast<double>(clip[i]) * clip[i];
    }
    if (mixEnergy <= 0.0 || clipEnergy <= 0.0) {
        return 0.0;
    }
    // Dividing by both energies makes the score independent of volume: {1, 2} against {2, 4} has
    // product 10 and energies 5 and 20, so 10 / sqrt(100) = 1.
    return product / std::sqrt(mixEnergy * clipEnergy);
}

// Pearson's correlation of clip with mix at offset: loudness envelopes ride on the crowd's level, which
// the means take out.
double pearsonAt(const std::vector<float>& mix, const std::vector<float>& clip, std::size_t offset) {
    // There is no range check here: the caller must keep offset + n within mix, as the block loop
    // in findSound does.
    const std::size_t n = clip.size();
    double mixMean = 0.0;
    double clipMean = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        mixMean += mix[offset + i];
        clipMean += clip[i];
    }
    mixMean /= static_cast<double>(n);
    clipMean /= static_cast<double>(n);
    double product = 0.0;
    double mixEnergy = 0.0;
    double clipEnergy = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double m = mix[offset + i] - mixMean;
        const double c = clip[i] - clipMean;
        product += m * c;
        mixEnergy += m * m;
        clipEnergy += c * c;
    }
    // A flat envelope has no energy once its mean is gone, so it scores 0 instead of dividing by
    // zero.
    return mixEnergy > 0.0 && clipEnergy > 0.0 ? product / std::sqrt(mixEnergy * clipEnergy) : 0.0;
}

constexpr std::size_t kBlock = 64;

// Loudness per block of kBlock samples, starting at start.
std::vector<float> envelopeOf(const std::vector<float>& samples, std::size_t start, std::size_t length) {
    std::vector<float> envelope;
    // Only whole blocks count: a length of 200 gives three values and ignores the last 8 samples.
    for (std::size_t block = start; block + kBlock <= std::min(samples.size(), start + length); block += kBlock) {
        envelope.push_back(static_cast<float>(rootMeanSquare(samples, block, block + kBlock)));
    }
    return envelope;
}
}  // namespace

double correlationAt(const std::vector<float>& mix, const std::vector<float>& clip, std::size_t offset) {
    return correlationOfPart(mix, clip, offset, clip.size());
}

SoundMatch findSound(const std::vector<float>& mix, const std::vector<float>& clip, std::size_t matchLength,
                     std::size_t searchFrom) {
    matchLength = std::min(matchLength, clip.size());
    SoundMatch best;
    if (mix.size() < searchFrom + matchLength) {
        return best;
    }
    // Coarse: at every block offset (of each of kBlock phases), the clip's envelope against the mix's.
    const std::vector<float> clipEnvelope = envelopeOf(clip, 0, matchLength);
    std::vector<std::size_t> candidates;
    // The phases are 0, 16, 32 and 48, so some coarse position lies within 8 samples of a sound
    // that starts anywhere between block boundaries.
    for (std::size_t phase = 0; phase < kBlock; phase += kBlock / 4) {
        const std::vector<float> mixEnvelope = envelopeOf(mix, searchFrom + phase, mix.size());
        double bestCoarse = -1.0;
        std::size_t bestBlock = 0;
        for (std::size_t block = 0; block + clipEnvelope.size() <= mixEnvelope.size(); ++block) {
            const double value = pearsonAt(mixEnvelope, clipEnvelope, block);
            // The strict comparison keeps the earliest of equally good blocks.
            if (value > bestCoarse) {
                bestCoarse = value;
                bestBlock = block;
            }
        }
        // Turns the block index back into a sample offset: searchFrom 1000, phase 16 and block 5
        // give 1000 + 16 + 320 = 1336.
        candidates.push_back(searchFrom + phase + bestBlock * kBlock);
    }
    // Fine: every sample offset around each coarse candidate.
    for (const std::size_t candidate : candidates) {
        // The window reaches 128 samples to each side, so candidate 1336 is tried from 1208 to
        // 1464. The comparison stops the unsigned subtraction from wrapping and keeps the window
        // from starting before searchFrom.
        const std::size_t from = candidate > searchFrom + 2 * kBlock ? candidate - 2 * kBlock : searchFrom;
        for (std::size_t offset = from; offset <= candidate + 2 * kBlock; ++offset) {
            const double value = correlationOfPart(mix, clip, offset, matchLength);
            // best starts at correlation 0, so only a positive match replaces it.
            if (value > best.correlation) {
                best = SoundMatch{offset, value};
            }
        }
    }
    return best;
}
