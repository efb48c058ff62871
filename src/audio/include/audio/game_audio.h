#pragma once
// What the player hears: one-shot sounds for the rules' events, the crowd all along, and the footsteps of
// the nearest tacklers placed around a listener that is the camera. Sound is optional: with sound off,
// without a device, or after the device is lost, every call does nothing and the game plays on silently.
#include "audio/nearest_tacklers.h"
#include "audio/sound_bank.h"
#include "audio/sound_device.h"
#include "game/game_events.h"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Whether and how loud to play, from the audio settings and the command line.
struct AudioRequest {
    bool enabled = true;       // [audio] enabled
    bool muted = false;        // --mute
    float volume = 0.8f;       // [audio] volume, 0 ... 1
    std::string settingsPath;  // the audio settings file, named when it turned sound off
};

// The camera, as the listener: where it is and where it looks.
struct Listener {
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f, 0.0f, -1.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
};

// What one frame gives the sound.
struct HeardFrame {
    const GameEventList* events = nullptr;  // this frame's events, in order
    bool paused = false;                    // the play's pause
    Listener listener;
    std::vector<glm::vec3> tacklerPositions;
    float deltaSeconds = 0.0f;  // the game time since the previous frame, which tells running tacklers from still ones
};

// The one-shot sounds, one source each, so a repeat restarts its own sound and cuts no other.
inline constexpr std::size_t kOneShotCount = 5;
static_assert(static_cast<std::size_t>(SoundId::NewPlay) + 1 == kOneShotCount, "one-shot sounds come first in SoundId");

// Footsteps fall off with distance from the reference on (exponent 1.5), so 3 units away is about half as
// loud as 2 and 60 units is 30^-1.5, under 1 % of full: near silent.
inline constexpr float kFootstepReferenceDistance = 2.0f;
inline constexpr float kFootstepRolloff = 1.5f;
inline constexpr float kCrowdGain = 0.35f;
// Eight tacklers around the runner step at once: each must stay well under an event's sound.
inline constexpr float kFootstepGain = 0.4f;
// Slower than this a tackler stands (or leans on the tackled runner) and makes no footsteps.
inline constexpr float kRunningSpeed = 0.5f;  // units per second

// The run's sound. Move-only; destroying it stops everything, then frees sources, buffers and the device.
class GameAudio {
public:
    GameAudio() = default;
    GameAudio(GameAudio&& other) noexcept { *this = std::move(other); }
    GameAudio& operator=(GameAudio&& other) noexcept;
    GameAudio(const GameAudio&) = delete;
    GameAudio& operator=(const GameAudio&) = delete;
    ~GameAudio();

    bool playing() const { return device_.has_value(); }

    // Takes an open device (made current), loads the sounds (WARNING and silence for a bad file) and makes
    // the sources; the crowd starts with the first frame heard.
    static GameAudio onDevice(SoundDevice device, float volume);

    // Plays the frame's events once each (a new play first stops what plays, then whistles), follows the
    // pause, moves the listener and gives the nearest tacklers their footsteps, heard while they run; a
    // device found lost ends sound with one WARNING.
    void hearFrame(const HeardFrame& frame);
    // Stops every source, as before shutdown.
    void stopAll();
    // The device, for rendering a loopback device's mix; null when sound is off.
    const SoundDevice* device() const { return device_ ? &*device_ : nullptr; }

private:
    void release();
    void playOneShot(SoundId sound);
    void followPause(bool paused);
    void placeFootsteps(const HeardFrame& frame);

    std::optional<SoundDevice> device_;  // first, so that it closes last
    SoundBank bank_;
    std::array<uint32_t, kOneShotCount> oneShots_{};
    uint32_t crowd_ = 0;
    std::array<uint32_t, kMaxHeardTacklers> footsteps_{};
    std::vector<uint32_t> pausedSources_;      // what was playing when the pause began
    std::vector<glm::vec3> previousTacklers_;  // the positions of the last frame that moved
    bool paused_ = false;
    bool crowdStarted_ = false;
};

// Starts the run's sound: off ("Sound is off: " and the reason, one LOG line) when the request or the device
// says so, otherwise playing at the requested volume.
GameAudio startGameAudio(const AudioRequest& request);
// The same on a device the caller opened (a loopback device in tests); the device's failure is the reason.
GameAudio startGameAudio(const AudioRequest& request, SoundDeviceOpening opening);
