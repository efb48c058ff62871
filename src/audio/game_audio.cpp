/*
 * Turns each frame's events, pause state and positions into calls on a fixed set of OpenAL
 * sources. startGameAudio settles whether there is a device, onDevice creates the sources on it,
 * and hearFrame then drives them once a frame. An empty device_ is the off switch that hearFrame,
 * stopAll and release test first; the private helpers rely on hearFrame having tested it. The
 * source names stay the same from onDevice until release.
 */
#include "audio/game_audio.h"

#include "core/log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <utility>

namespace {
// There is no default case, so a compiler that warns of unhandled enumerators can point out a new
// kind. The return after the switch only serves values outside those listed.
SoundId soundOf(GameEventKind kind) {
    switch (kind) {
        case GameEventKind::Touchdown: return SoundId::Touchdown;
        case GameEventKind::Tackle: return SoundId::Tackle;
        case GameEventKind::PowerUpPickedUp: return SoundId::PowerUpPickup;
        case GameEventKind::BurstStarted: return SoundId::TruckBurst;
        case GameEventKind::NewPlay: return SoundId::NewPlay;
    }
    return SoundId::NewPlay;
}

// The one-shot sounds are the first five of SoundId, so their source index is the sound's.
std::size_t oneShotIndex(SoundId sound) { return static_cast<std::size_t>(sound); }

// A source made with buffer 0 is valid but stops as soon as it is played, so a sound that failed
// to load needs no special case in the callers.
ALuint newSource(ALuint buffer, bool looping, bool positional) {
    ALuint source = 0;
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    // A source relative to the listener at its origin is heard the same wherever the camera is.
    alSourcei(source, AL_SOURCE_RELATIVE, positional ? AL_FALSE : AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    return source;
}

// True only for AL_PLAYING: a source that is paused, finished or not yet started gives false.
// followPause and placeFootsteps both depend on that distinction.
bool isPlaying(ALuint source) {
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// Zeroes the caller's name after deleting, so a second call on the same field does nothing.
void deleteSource(uint32_t& source) {
    if (source != 0) {
        alSourceStop(source);
        alDeleteSources(1, &source);
        source = 0;
    }
}
}  // namespace

GameAudio& GameAudio::operator=(GameAudio&& other) noexcept {
    if (this != &other) {
        // Must come before the moves, which overwrite the device and the source names that
        // release() needs.
        release();
        // Leaves other without a device, so its destructor returns at once and frees nothing that
        // now belongs here.
        device_ = std::exchange(other.device_, std::nullopt);
        bank_ = std::move(other.bank_);
        oneShots_ = std::exchange(other.oneShots_, {});
        crowd_ = std::exchange(other.crowd_, 0);
        footsteps_ = std::exchange(other.footsteps_, {});
        pausedSources_ = std::move(other.pausedSources_);
        previousTacklers_ = std::move(other.previousTacklers_);
        paused_ = std::exchange(other.paused_, false);
        crowdStarted_ = std::exchange(other.crowdStarted_, false);
    }
    return *this;
}

GameAudio::~GameAudio() { release(); }

void GameAudio::release() {
    if (!device_) {
        return;
    }
    stopAll();
    for (uint32_t& source : oneShots_) {
        deleteSource(source);
    }
    deleteSource(crowd_);
    for (uint32_t& source : footsteps_) {
        deleteSource(source);
    }
    // OpenAL refuses to delete a buffer that is still attached to a source, so the bank is emptied
    // after the sources. Both need the context, so the device goes last.
    bank_ = SoundBank{};
    device_.reset();
}

GameAudio GameAudio::onDevice(SoundDevice device, float volume) {
    GameAudio audio;
    // Stored before the bank is loaded: buffers and sources can only be made while a context is
    // current.
    audio.device_ = std::move(device);
    audio.bank_ = loadSoundBank();
    alListenerf(AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
    // The gain is (distance / reference) to the power of -rolloff, and the distance is never taken
    // as less than the reference. A tackler 8 units away gets 4^-1.5 = 0.125, one at 1 unit gets
    // 1. The listener-relative sources sit at distance 0 and so keep their full gain.
    alDistanceModel(AL_EXPONENT_DISTANCE_CLAMPED);
    for (std::size_t i = 0; i < kOneShotCount; ++i) {
        audio.oneShots_[i] = newSource(audio.bank_.buffer(static_cast<SoundId>(i)), false, false);
    }
    audio.crowd_ = newSource(audio.bank_.buffer(SoundId::Crowd), true, false);
    alSourcef(audio.crowd_, AL_GAIN, kCrowdGain);
    for (uint32_t& source : audio.footsteps_) {
        // OpenAL by default places only mono buffers in space, so the footsteps clip has to be
        // mono for position and distance to be heard.
        source = newSource(audio.bank_.buffer(SoundId::Footsteps), true, true);
        alSourcef(source, AL_REFERENCE_DISTANCE, kFootstepReferenceDistance);
        alSourcef(source, AL_ROLLOFF_FACTOR, kFootstepRolloff);
    }
    return audio;
}

void GameAudio::playOneShot(SoundId sound) {
    const ALuint source = oneShots_[oneShotIndex(sound)];
    // Playing a source that already plays starts it again from the beginning.
    alSourcePlay(source);
}

void GameAudio::stopAll() {
    if (!device_) {
        return;
    }
    for (const uint32_t source : oneShots_) {
        alSourceStop(source);
    }
    alSourceStop(crowd_);
    for (const uint32_t source : footsteps_) {
        alSourceStop(source);
    }
    // Without this, the end of a pause would start the stopped sources again. crowdStarted_ stays
    // set, so later frames do not bring the crowd back.
    pausedSources_.clear();
}

// Acts only when the pause state changes. It records what was playing, so that resuming leaves
// one-shots that had already ended silent. Footstep loops running at gain 0 count as playing and
// are recorded too.
void GameAudio::followPause(bool paused) {
    if (paused == paused_) {
        return;
    }
    paused_ = paused;
    if (paused) {
        pausedSources_.clear();
        for (const uint32_t source : oneShots_) {
            if (isPlaying(source)) {
                pausedSources_.push_back(source);
            }
        }
        for (const uint32_t source : footsteps_) {
            if (isPlaying(source)) {
                pausedSources_.push_back(source);
            }
        }
        if (isPlaying(crowd_)) {
            pausedSources_.push_back(crowd_);
        }
        if (!pausedSources_.empty()) {
            alSourcePausev(static_cast<ALsizei>(pausedSources_.size()), pausedSources_.data());
        }
    } else if (!pausedSources_.empty()) {
        // Played from where each one paused, all in one call so they stay in step.
        alSourcePlayv(static_cast<ALsizei>(pausedSources_.size()), pausedSources_.data());
        pausedSources_.clear();
    }
}

// Gives slot n the n-th nearest tackler, so a slot may pass to another tackler as the order
// changes while its loop runs on.
void GameAudio::placeFootsteps(const HeardFrame& frame) {
    const std::vector<glm::vec3>& positions = frame.tacklerPositions;
    const std::vector<std::size_t> heard = chooseNearestTacklers(positions, frame.listener.position);
    // Tacklers are matched to their previous positions by index, which means nothing once their
    // number changes. On such a frame, on the first one and when no time passed, they all count as
    // standing.
    const bool comparable = previousTacklers_.size() == positions.size() && frame.deltaSeconds > 0.0f;
    for (std::size_t slot = 0; slot < footsteps_.size(); ++slot) {
        const ALuint source = footsteps_[slot];
        // With three tacklers, slots 3 to 7 are stopped here.
        if (slot >= heard.size()) {
            alSourceStop(source);
            continue;
        }
        const std::size_t tackler = heard[slot];
        const glm::vec3 position = positions[tackler];
        // Compares distances rather than dividing by the time: at 1/60 s a tackler must have moved
        // more than 0.5 / 60, about 0.0083 units.
        const bool running =
            comparable && glm::distance(position, previousTacklers_[tackler]) > kRunningSpeed * frame.deltaSeconds;
        alSource3f(source, AL_POSITION, position.x, position.y, position.z);
        // The loop plays on at gain 0 while the tackler stands, so starting again does not click.
        alSourcef(source, AL_GAIN, running ? kFootstepGain : 0.0f);
        // Holds on a slot's first use and after it was stopped. The offset is set before playing
        // so that this start uses it: slot 3 begins 0.1875 s into the loop.
        if (!isPlaying(source)) {
            // Slots start at different points of the loop, so near tacklers do not step in unison.
            alSourcef(source, AL_SEC_OFFSET, 0.0625f * static_cast<float>(slot));
            alSourcePlay(source);
        }
    }
    // A frame without game time keeps the older positions, so the next timed frame still has a
    // movement to measure.
    if (frame.deltaSeconds > 0.0f) {
        previousTacklers_ = positions;
    }
}

void GameAudio::hearFrame(const HeardFrame& frame) {
    if (!device_) {
        return;
    }
    if (!soundDeviceConnected(*device_)) {
        LOG_WARNING(kSourceMain, "The sound device was lost; the game goes on without sound");
        // Empties device_, so later frames return at the top and the warning is not repeated.
        release();
        return;
    }
    const Listener& listener = frame.listener;
    alListener3f(AL_POSITION, listener.position.x, listener.position.y, listener.position.z);
    // AL_ORIENTATION takes six floats in one array, the forward vector first and then up.
    const ALfloat orientation[] = {listener.forward.x, listener.forward.y, listener.forward.z,
                                   listener.up.x,      listener.up.y,      listener.up.z};
    alListenerfv(AL_ORIENTATION, orientation);
    if (frame.events != nullptr) {
        for (const GameEvent& event : *frame.events) {
            // Order within the list matters: a tackle listed before the new play is started and
            // cut at once, one listed after it is heard. The crowd and the footsteps are left
            // alone.
            if (event.kind == GameEventKind::NewPlay) {
                for (const uint32_t source : oneShots_) {
                    alSourceStop(source);
                }
            }
            playOneShot(soundOf(event.kind));
        }
    }
    // Started before followPause, so if the very first frame is paused the crowd is paused and
    // recorded like the rest, and begins when play resumes.
    if (!crowdStarted_) {
        alSourcePlay(crowd_);
        crowdStarted_ = true;
    }
    // Pausing after this frame's events pauses them too, so the pause key never loses a sound.
    followPause(frame.paused);
    // placeFootsteps starts any slot that is not playing, so running it during a pause would set
    // the paused footsteps going again.
    if (!paused_) {
        placeFootsteps(frame);
    }
}

// Muting is tested before the setting, so it gives the logged reason when both apply. In either
// case no device is opened.
GameAudio startGameAudio(const AudioRequest& request) {
    if (request.muted) {
        return startGameAudio(request, SoundDeviceOpening{std::nullopt, "--mute was given"});
    }
    if (!request.enabled) {
        return startGameAudio(request, SoundDeviceOpening{std::nullopt, "it is disabled in " + request.settingsPath});
    }
    return startGameAudio(request, openSoundDevice());
}

GameAudio startGameAudio(const AudioRequest& request, SoundDeviceOpening opening) {
    if (!opening.device) {
        LOG_INFO(kSourceMain, "Sound is off: " + opening.error);
        return GameAudio{};
    }
    return GameAudio::onDevice(std::move(*opening.device), request.volume);
}
