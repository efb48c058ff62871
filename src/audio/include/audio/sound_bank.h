#pragma once
// The game's sounds as OpenAL buffers, loaded once at start-up from assets/sounds/.
#include <array>
#include <cstdint>

enum class SoundId { Tackle, PowerUpPickup, TruckBurst, Touchdown, NewPlay, Footsteps, Crowd };
inline constexpr std::size_t kSoundCount = 7;

// The project-relative file of each sound, in SoundId order.
inline constexpr std::array<const char*, kSoundCount> kSoundFiles = {
    "assets/sounds/tackle.wav",    "assets/sounds/power_up.wav", "assets/sounds/truck_burst.wav",
    "assets/sounds/touchdown.wav", "assets/sounds/new_play.wav", "assets/sounds/footsteps.wav",
    "assets/sounds/crowd.wav",
};

// One buffer per sound; 0 for a sound that could not be loaded, which a source then plays as silence.
// Needs a current context while it lives.
class SoundBank {
public:
    SoundBank() = default;
    SoundBank(SoundBank&& other) noexcept;
    SoundBank& operator=(SoundBank&& other) noexcept;
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;
    ~SoundBank();

    uint32_t buffer(SoundId sound) const { return buffers_[static_cast<std::size_t>(sound)]; }
    std::array<uint32_t, kSoundCount>& buffers() { return buffers_; }

private:
    void release();

    std::array<uint32_t, kSoundCount> buffers_{};
};

// Loads every sound through the asset search; a file that is missing or cannot be parsed gives
// "The sound file '<file>' cannot be played: <reason>; that sound stays silent" as a WARNING and buffer 0.
SoundBank loadSoundBank();
