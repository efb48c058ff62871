/*
 * Fills a table of OpenAL buffers, indexed by SoundId, from the WAV files. loadSoundBank finds,
 * parses and uploads each file in turn, and a failure at any step logs its reason and leaves that
 * entry 0. The bank owns the buffers and deletes them when it is destroyed or assigned over.
 */
#include "audio/sound_bank.h"

#include "audio/wav_file.h"
#include "core/asset_path.h"
#include "core/log.h"

#include <AL/al.h>

#include <string>
#include <utility>

// Zeroes the other bank's entries, so each buffer is deleted by one owner only.
SoundBank::SoundBank(SoundBank&& other) noexcept : buffers_(std::exchange(other.buffers_, {})) {}

SoundBank& SoundBank::operator=(SoundBank&& other) noexcept {
    if (this != &other) {
        release();
        buffers_ = std::exchange(other.buffers_, {});
    }
    return *this;
}

SoundBank::~SoundBank() { release(); }

void SoundBank::release() {
    for (uint32_t& buffer : buffers_) {
        if (buffer != 0) {
            alDeleteBuffers(1, &buffer);
            buffer = 0;
        }
    }
}

namespace {
void warnSilent(const std::string& file, const std::string& reason) {
    LOG_WARNING(kSourceMain, "The sound file '" + file + "' cannot be played: " + reason + "; that sound stays silent");
}

uint32_t bufferFrom(const SoundClip& clip) {
    // Clears any error left by an earlier call, which the check below would otherwise blame on
    // this clip.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.samples.data(),
                 static_cast<ALsizei>(clip.samples.size() * sizeof(int16_t)), clip.sampleRate);
    // One check covers both calls. If the buffer was made but its samples were refused, it is
    // deleted here because the caller only sees 0.
    if (alGetError() != AL_NO_ERROR) {
        if (buffer != 0) {
            alDeleteBuffers(1, &buffer);
        }
        return 0;
    }
    return buffer;
}
}  // namespace

SoundBank loadSoundBank() {
    SoundBank bank;
    for (std::size_t i = 0; i < kSoundCount; ++i) {
        const std::string file = kSoundFiles[i];
        const std::string path = findAssetPath(file);
        if (path.empty()) {
            warnSilent(file, "it was not found");
            // The entry keeps the 0 it was created with, and the remaining sounds still load.
            continue;
        }
        const WavReadResult read = readWavFile(path);
        if (!read.clip) {
            warnSilent(file, read.error);
            continue;
        }
        bank.buffers()[i] = bufferFrom(*read.clip);
        if (bank.buffers()[i] == 0) {
            warnSilent(file, "the sound device refused its samples");
        }
    }
    return bank;
}
