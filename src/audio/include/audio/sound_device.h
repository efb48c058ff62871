#pragma once
// An OpenAL Soft device with its one context, made current for the process while it lives: the game's
// sound calls go to whichever device is open, so there is never more than one.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// OpenAL's handle types, as alc.h declares them.
using ALCdevice = struct ALCdevice_struct;
using ALCcontext = struct ALCcontext_struct;

class SoundDevice {
public:
    SoundDevice() = default;
    SoundDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}
    SoundDevice(SoundDevice&& other) noexcept;
    SoundDevice& operator=(SoundDevice&& other) noexcept;
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;
    // Releases the context, then closes the device.
    ~SoundDevice();

    ALCdevice* device() const { return device_; }
    bool isOpen() const { return device_ != nullptr; }

private:
    void close();

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
};

struct SoundDeviceOpening {
    std::optional<SoundDevice> device;
    std::string error;  // why no device opened; empty when one did
};

// Opens the system's default output, as OpenAL Soft's configuration (ALSOFT_DRIVERS, ALSOFT_CONF,
// alsoft.conf) chooses it, and makes its context current.
SoundDeviceOpening openSoundDevice();

// A device that mixes only when asked (ALC_SOFT_loopback), in stereo 32-bit float at sampleRate; no mixer
// thread, so the same calls render the same samples. For tests and measurements.
SoundDeviceOpening openLoopbackSoundDevice(int sampleRate);

// The next frameCount stereo frames of a loopback device, interleaved left, right.
std::vector<float> renderLoopbackSamples(const SoundDevice& device, std::size_t frameCount);

// False once the device has reported itself disconnected (ALC_EXT_disconnect); true where it cannot tell.
bool soundDeviceConnected(const SoundDevice& device);
