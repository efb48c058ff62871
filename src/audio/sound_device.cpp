/*
 * Opens an OpenAL device, either real output or loopback, and ties it to one context under a
 * single owner. Both opening functions end in withContext, which returns a SoundDevice or closes
 * what was opened and gives a reason. The AL calls elsewhere name no device: they act on the
 * context made current here, so this object must outlive every source and buffer.
 */
#include "audio/sound_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdlib>
#include <utility>

SoundDevice::SoundDevice(SoundDevice&& other) noexcept
    : device_(std::exchange(other.device_, nullptr)), context_(std::exchange(other.context_, nullptr)) {}

SoundDevice& SoundDevice::operator=(SoundDevice&& other) noexcept {
    if (this != &other) {
        // Closes the device held so far before its handles are overwritten; nothing else could
        // close it afterwards.
        close();
        device_ = std::exchange(other.device_, nullptr);
        context_ = std::exchange(other.context_, nullptr);
    }
    return *this;
}

SoundDevice::~SoundDevice() { close(); }

// The order is fixed: a context should not be current when it is destroyed, and a device cannot be
// closed while it still has contexts. The current context is cleared only if it is this one.
// Nulling the handles makes a second call harmless.
void SoundDevice::close() {
    if (context_ != nullptr) {
        if (alcGetCurrentContext() == context_) {
            alcMakeContextCurrent(nullptr);
        }
        alcDestroyContext(context_);
        context_ = nullptr;
    }
    if (device_ != nullptr) {
        alcCloseDevice(device_);
        device_ = nullptr;
    }
}

namespace {
// OpenAL Soft writes its own error lines to standard error; the game reports sound problems itself, in its
// own words, so the library stays quiet unless the player asked it for its log.
void quietenLibraryLog() { setenv("ALSOFT_LOGLEVEL", "0", 0); }

// Takes over the device: on failure it is closed here, so callers must not use or close it
// afterwards.
SoundDeviceOpening withContext(ALCdevice* device, const ALCint* attributes) {
    ALCcontext* context = alcCreateContext(device, attributes);
    // The second test can fail with a context already made, which then has to be destroyed before
    // the device is closed.
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        if (context != nullptr) {
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        return {std::nullopt, "the sound device opened, but no mixing context could be made on it"};
    }
    return {SoundDevice(device, context), {}};
}
}  // namespace

SoundDeviceOpening openSoundDevice() {
    quietenLibraryLog();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        return {std::nullopt, "no sound device could be opened"};
    }
    return withContext(device, nullptr);
}

SoundDeviceOpening openLoopbackSoundDevice(int sampleRate) {
    quietenLibraryLog();
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE) {
        return {std::nullopt, "OpenAL Soft offers no loopback device"};
    }
    // Extension functions are looked up by name at run time, so the extension is checked before
    // the pointer is called.
    auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ALCdevice* device = openLoopback(nullptr);
    if (device == nullptr) {
        return {std::nullopt, "the loopback device could not be opened"};
    }
    // Pairs of attribute and value, ended by a 0. A loopback device has no hardware format to fall
    // back on, so channels, sample type and rate are all given.
    const ALCint attributes[] = {
        ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, sampleRate, 0};
    return withContext(device, attributes);
}

std::vector<float> renderLoopbackSamples(const SoundDevice& device, std::size_t frameCount) {
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device.device(), "alcRenderSamplesSOFT"));
    // Two floats per frame, matching the stereo float format the loopback context was made with:
    // 480 frames need 960 values.
    std::vector<float> samples(frameCount * 2, 0.0f);
    render(device.device(), samples.data(), static_cast<ALCsizei>(frameCount));
    return samples;
}

bool soundDeviceConnected(const SoundDevice& device) {
    if (!device.isOpen() || alcIsExtensionPresent(device.device(), "ALC_EXT_disconnect") == ALC_FALSE) {
        // Reached for a closed device, which gives false, and for an open one without the
        // extension, which gives true.
        return device.isOpen();
    }
    // Starts as true, so a query that writes nothing does not pass for a lost device.
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(device.device(), ALC_CONNECTED, 1, &connected);
    return connected != ALC_FALSE;
}
