#pragma once
// The game's sounds, synthesised from tones, noise and envelopes: no recorded sample goes into them.
// Every sound is mono, 16-bit PCM at kSoundSampleRate; noise comes from integer hashes with fixed seeds,
// so every run writes the same bytes.
#include <cstdint>
#include <vector>

// Low enough to keep the folder small, high enough for a whistle's 3 kHz and its first overtones.
inline constexpr int kSoundSampleRate = 22050;

// A sound as samples in -1 ... 1.
using Waveform = std::vector<float>;

// A thud of bodies meeting, then the referee's whistle.
Waveform synthesiseTackle();
// Three rising chimes.
Waveform synthesisePowerUpPickup();
// A whoosh with a rising engine tone.
Waveform synthesiseTruckBurst();
// A stadium horn chord over a swelling cheer.
Waveform synthesiseTouchdown();
// The referee's whistle that starts a play.
Waveform synthesiseNewPlayWhistle();
// Two footfalls on turf, half a second in all; ends where it starts, so it loops.
Waveform synthesiseFootsteps();
// The murmur of a crowd, three seconds; its end runs into its start, so it loops without a click.
Waveform synthesiseCrowdLoop();

// The waveform, scaled so its loudest sample is at peak, as a RIFF WAVE file of 16-bit mono PCM.
std::vector<uint8_t> writeWavFile(const Waveform& samples, float peak = 0.8f);
