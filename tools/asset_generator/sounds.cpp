#include "sounds.h"

#include "procedural_noise.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {
constexpr float kTwoPi = 6.28318531f;
constexpr float kSecondsPerSample = 1.0f / static_cast<float>(kSoundSampleRate);

std::size_t sampleCount(float seconds) { return static_cast<std::size_t>(seconds * kSoundSampleRate); }

// White noise in -1 ... 1, one value per sample index.
float noiseAt(std::size_t index, uint32_t seed) { return hashUnit(static_cast<int32_t>(index), 0, seed) * 2.0f - 1.0f; }

// A one-pole low-pass: the state follows the input with the smoothing of a cut-off frequency.
struct LowPass {
    float state = 0.0f;
    float step(float input, float cutoffHertz) {
        const float alpha = 1.0f - std::exp(-kTwoPi * cutoffHertz * kSecondsPerSample);
        state += alpha * (input - state);
        return state;
    }
};

// Rises linearly over attack seconds, then decays exponentially with the time constant decay.
float attackDecay(float t, float attack, float decay) {
    return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

// Ramps up over fadeIn, holds, ramps down over the last fadeOut seconds of length.
float trapezoid(float t, float length, float fadeIn, float fadeOut) {
    return std::clamp(std::min(t / fadeIn, (length - t) / fadeOut), 0.0f, 1.0f);
}

void mixInto(Waveform& target, const Waveform& source, float startSeconds, float gain) {
    const std::size_t offset = sampleCount(startSeconds);
    target.resize(std::max(target.size(), offset + source.size()), 0.0f);
    for (std::size_t i = 0; i < source.size(); ++i) {
        target[offset + i] += gain * source[i];
    }
}

// seconds of samples, sample i at time t from voice(i, t); a voice keeps its own state (its phase, its
// filters) from one sample to the next, so it is called in order.
template <typename Voice>
Waveform synthesise(float seconds, Voice voice) {
    Waveform out(sampleCount(seconds));
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = voice(i, static_cast<float>(i) * kSecondsPerSample);
    }
    return out;
}

struct Layer {
    Waveform samples;
    float startSeconds = 0.0f;
    float gain = 1.0f;
};

// The layers mixed, each from its start; the result is at least minimumSeconds long.
Waveform layered(const std::vector<Layer>& layers, float minimumSeconds = 0.0f) {
    Waveform out(sampleCount(minimumSeconds), 0.0f);
    for (const Layer& layer : layers) {
        mixInto(out, layer.samples, layer.startSeconds, layer.gain);
    }
    return out;
}

// A pea whistle: a tone near 2.9 kHz warbled by the pea at ~28 Hz, with a little breath.
Waveform whistle(float seconds, uint32_t seed) {
    return synthesise(seconds, [seconds, seed, phase = 0.0f, breath = LowPass{}](std::size_t i, float t) mutable {
        const float frequency = 2900.0f + 180.0f * std::sin(kTwoPi * 28.0f * t);
        phase += kTwoPi * frequency * kSecondsPerSample;
        const float tone = std::sin(phase) + 0.2f * std::sin(2.0f * phase);
        const float air = breath.step(noiseAt(i, seed), 4000.0f);
        return (0.8f * tone + 0.5f * air) * trapezoid(t, seconds, 0.015f, 0.06f);
    });
}

// A body blow: a low tone falling from 90 to 45 Hz under a short burst of muffled noise.
Waveform thud(float seconds, uint32_t seed) {
    return synthesise(seconds, [seed, phase = 0.0f, muffle = LowPass{}](std::size_t i, float t) mutable {
        phase += kTwoPi * (45.0f + 45.0f * std::exp(-t / 0.05f)) * kSecondsPerSample;
        const float body = std::sin(phase) * attackDecay(t, 0.003f, 0.09f);
        const float impact = muffle.step(noiseAt(i, seed), 900.0f) * attackDecay(t, 0.002f, 0.03f);
        return body + 2.5f * impact;
    });
}

// One footfall on turf: a soft low knock with a brush of grass.
Waveform footfall(uint32_t seed) {
    return synthesise(0.12f, [seed, phase = 0.0f, grass = LowPass{}](std::size_t i, float t) mutable {
        phase += kTwoPi * 110.0f * kSecondsPerSample;
        const float knock = std::sin(phase) * attackDecay(t, 0.004f, 0.025f);
        const float brush = grass.step(noiseAt(i, seed), 1800.0f) * attackDecay(t, 0.006f, 0.035f);
        return knock + 1.5f * brush;
    });
}

// Crowd noise: bands of noise that swell and fade at their own slow rates, like many voices at once.
Waveform crowdNoise(float seconds, uint32_t seed, float brightness) {
    static constexpr float bandHertz[] = {350.0f, 700.0f, 1300.0f, 2400.0f};
    static constexpr float swellHertz[] = {0.7f, 1.1f, 1.7f, 2.3f};
    struct Filters {
        LowPass low[4];
        LowPass high[4];
        LowPass hush;  // takes the hiss off the top, which single-pole bands let through
    };
    return synthesise(seconds, [seed, brightness, filters = Filters{}](std::size_t i, float t) mutable {
        auto& [low, high, hush] = filters;
        float sum = 0.0f;
        for (int band = 0; band < 4; ++band) {
            const float noise = noiseAt(i, seed + static_cast<uint32_t>(band));
            // The difference of two low-passes keeps the band between half its frequency and the frequency.
            const float filtered =
                low[band].step(noise, bandHertz[band]) - high[band].step(noise, bandHertz[band] * 0.5f);
            const float swell = 0.6f + 0.4f * std::sin(kTwoPi * swellHertz[band] * t + static_cast<float>(band));
            sum += filtered * swell * (band < 2 ? 1.0f : brightness);
        }
        return hush.step(sum, 2500.0f * brightness);
    });
}

// The last overlap seconds are blended into the first ones and dropped, so playing the result again and
// again has no seam.
Waveform loopedWithCrossfade(Waveform samples, float overlapSeconds) {
    const std::size_t overlap = sampleCount(overlapSeconds);
    const std::size_t length = samples.size() - overlap;
    for (std::size_t i = 0; i < overlap; ++i) {
        const float weight = static_cast<float>(i) / static_cast<float>(overlap);
        samples[i] = samples[i] * weight + samples[length + i] * (1.0f - weight);
    }
    samples.resize(length);
    return samples;
}

void appendTag(std::vector<uint8_t>& bytes, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<uint8_t>(tag[i]));
    }
}

void appendLittleEndian(std::vector<uint8_t>& bytes, uint32_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}
}  // namespace

Waveform synthesiseTackle() { return layered({{thud(0.4f, 11), 0.0f, 1.0f}, {whistle(0.45f, 12), 0.25f, 0.5f}}); }

Waveform synthesisePowerUpPickup() {
    Waveform out;
    const float noteHertz[] = {988.0f, 1319.0f, 1760.0f};
    for (int note = 0; note < 3; ++note) {
        const Waveform chime = synthesise(0.2f, [hertz = noteHertz[note]](std::size_t, float t) {
            const float phase = kTwoPi * hertz * t;
            return (std::sin(phase) + 0.3f * std::sin(3.0f * phase)) * attackDecay(t, 0.004f, 0.06f);
        });
        mixInto(out, chime, 0.07f * static_cast<float>(note), 1.0f);
    }
    return out;
}

Waveform synthesiseTruckBurst() {
    constexpr float seconds = 0.5f;
    return synthesise(seconds, [low = LowPass{}, high = LowPass{}, phase = 0.0f](std::size_t i, float t) mutable {
        const float progress = t / seconds;
        // The whoosh's band sweeps up from 300 Hz to 3 kHz.
        const float cutoff = 300.0f * std::pow(10.0f, progress);
        const float noise = noiseAt(i, 21);
        const float whoosh = low.step(noise, cutoff) - high.step(noise, cutoff * 0.3f);
        phase += kTwoPi * (150.0f + 450.0f * progress) * kSecondsPerSample;
        const float engine = std::sin(phase) + 0.5f * std::sin(2.0f * phase) + 0.25f * std::sin(3.0f * phase);
        return (2.0f * whoosh + 0.35f * engine) * trapezoid(t, seconds, 0.03f, 0.15f);
    });
}

Waveform synthesiseTouchdown() {
    constexpr float hornSeconds = 1.2f;
    const Waveform horn = synthesise(hornSeconds, [](std::size_t, float t) {
        // A major chord on 220 Hz, each note a bright stack of harmonics like an air horn.
        constexpr float chordHertz[] = {220.0f, 277.2f, 329.6f};
        float sum = 0.0f;
        for (const float root : chordHertz) {
            for (int harmonic = 1; harmonic <= 6; ++harmonic) {
                sum += std::sin(kTwoPi * root * static_cast<float>(harmonic) * t) / static_cast<float>(harmonic);
            }
        }
        return sum * trapezoid(t, hornSeconds, 0.04f, 0.2f);
    });
    constexpr float cheerSeconds = 2.2f;
    const Waveform crowd = crowdNoise(cheerSeconds, 31, 1.6f);
    const Waveform cheer = synthesise(
        cheerSeconds, [&crowd](std::size_t i, float t) { return crowd[i] * trapezoid(t, cheerSeconds, 0.5f, 0.9f); });
    return layered({{horn, 0.0f, 0.3f}, {cheer, 0.3f, 1.0f}});
}

Waveform synthesiseNewPlayWhistle() {
    return layered({{whistle(0.18f, 41), 0.0f, 1.0f}, {whistle(0.45f, 42), 0.26f, 1.0f}});
}

Waveform synthesiseFootsteps() { return layered({{footfall(51), 0.0f, 1.0f}, {footfall(52), 0.25f, 0.85f}}, 0.5f); }

Waveform synthesiseCrowdLoop() { return loopedWithCrossfade(crowdNoise(3.25f, 61, 0.6f), 0.25f); }

std::vector<uint8_t> writeWavFile(const Waveform& samples, float peak) {
    float loudest = 0.0f;
    for (const float sample : samples) {
        loudest = std::max(loudest, std::fabs(sample));
    }
    const float scale = loudest > 0.0f ? peak / loudest : 0.0f;
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + dataBytes);
    appendTag(bytes, "RIFF");
    appendLittleEndian(bytes, 36 + dataBytes, 4);
    appendTag(bytes, "WAVE");
    appendTag(bytes, "fmt ");
    appendLittleEndian(bytes, 16, 4);  // format chunk size
    appendLittleEndian(bytes, 1, 2);   // PCM
    appendLittleEndian(bytes, 1, 2);   // mono
    appendLittleEndian(bytes, kSoundSampleRate, 4);
    appendLittleEndian(bytes, kSoundSampleRate * 2, 4);  // bytes per second
    appendLittleEndian(bytes, 2, 2);                     // bytes per frame
    appendLittleEndian(bytes, 16, 2);                    // bits per sample
    appendTag(bytes, "data");
    appendLittleEndian(bytes, dataBytes, 4);
    for (const float sample : samples) {
        const long value = std::lround(std::clamp(sample * scale, -1.0f, 1.0f) * 32767.0f);
        appendLittleEndian(bytes, static_cast<uint32_t>(static_cast<int16_t>(value)), 2);
    }
    return bytes;
}
