/*
 * Turns the bytes of a WAV file into 16-bit samples or a reason for refusing them. readWavBytes
 * first walks the chunks, noting the format and where the data lies, and validates only after the
 * walk, because the two may come in either order. The small readers do no bounds checks of their
 * own; the size tests ahead of each call keep them inside the span.
 */
#include "audio/wav_file.h"

#include "core/file_reading.h"

namespace {
// Builds the value from the last byte down, whatever the host's byte order: 0x44 0xAC gives 172 *
// 256 + 68 = 44100. The caller must ensure that the bytes exist, and byteCount may be at most 4.
uint32_t littleEndian(std::span<const uint8_t> bytes, std::size_t offset, int byteCount) {
    uint32_t value = 0;
    for (int i = byteCount - 1; i >= 0; --i) {
        value = (value << 8) | bytes[offset + static_cast<std::size_t>(i)];
    }
    return value;
}

// The array of 5 is a four-letter literal with its closing zero, which is not compared. Four bytes
// must be readable from offset.
bool tagAt(std::span<const uint8_t> bytes, std::size_t offset, const char (&tag)[5]) {
    for (std::size_t i = 0; i < 4; ++i) {
        if (bytes[offset + i] != static_cast<uint8_t>(tag[i])) {
            return false;
        }
    }
    return true;
}

WavReadResult failure(std::string error) { return WavReadResult{std::nullopt, std::move(error)}; }

struct Format {
    uint32_t formatTag = 0;
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
    // Bytes per frame, that is, one sample for each channel.
    uint32_t blockAlign = 0;
    uint32_t bitsPerSample = 0;
};

constexpr uint32_t kPcmFormatTag = 1;
// WAVE_FORMAT_EXTENSIBLE: the real format is the first two bytes of a GUID at offset 24 of the chunk.
constexpr uint32_t kExtensibleFormatTag = 0xFFFE;
// A chunk at least this long surely contains the two bytes read at offset 24.
constexpr uint32_t kExtensibleFormatSize = 40;
// Far above any real sound card's rate, so only a damaged header is refused.
constexpr uint32_t kMaxSampleRate = 768000;
}  // namespace

WavReadResult readWavBytes(std::span<const uint8_t> bytes) {
    // The length test comes first, so the tags are read only when they are there. The size stored
    // in the RIFF header is not used; the span's length sets the limit.
    if (bytes.size() < 12 || !tagAt(bytes, 0, "RIFF") || !tagAt(bytes, 8, "WAVE")) {
        return failure("it is not a RIFF WAVE file");
    }
    // If a chunk type occurs twice, the later one replaces the earlier.
    std::optional<Format> format;
    std::optional<std::span<const uint8_t>> data;
    std::size_t offset = 12;
    // A chunk header needs 8 bytes; a few stray bytes at the end (common after editing) are ignored.
    while (bytes.size() - offset >= 8) {
        const uint32_t size = littleEndian(bytes, offset + 4, 4);
        const std::size_t bodyOffset = offset + 8;
        // Compared by subtraction, which cannot wrap because the loop condition puts bodyOffset
        // within the file.
        if (size > bytes.size() - bodyOffset) {
            return failure("a chunk runs past the end of the file");
        }
        const std::span<const uint8_t> body = bytes.subspan(bodyOffset, size);
        if (tagAt(bytes, offset, "fmt ")) {
            if (size < 16) {
                return failure("its format chunk is too short");
            }
            format = Format{littleEndian(body, 0, 2), littleEndian(body, 2, 2), littleEndian(body, 4, 4),
                            littleEndian(body, 12, 2), littleEndian(body, 14, 2)};
            // An extensible chunk that is too short keeps its own tag and is later refused as not
            // PCM.
            if (format->formatTag == kExtensibleFormatTag && size >= kExtensibleFormatSize) {
                format->formatTag = littleEndian(body, 24, 2);
            }
        } else if (tagAt(bytes, offset, "data")) {
            data = body;
        }
        // Chunks start on even offsets: an odd-sized body is followed by one pad byte.
        offset = bodyOffset + size + (size % 2);
        // An odd-sized last chunk may lack its pad byte. In a 45-byte file with a 1-byte body at
        // 44, offset becomes 46, and the unsigned subtraction in the loop condition would wrap.
        if (offset > bytes.size()) {
            break;
        }
    }
    if (!format) {
        return failure("it has no format chunk");
    }
    if (format->formatTag != kPcmFormatTag || format->bitsPerSample != 16) {
        return failure("it is not 16-bit PCM");
    }
    if (format->channels != 1 && format->channels != 2) {
        return failure("it has " + std::to_string(format->channels) + " channels, not 1 or 2");
    }
    if (format->sampleRate == 0 || format->sampleRate > kMaxSampleRate) {
        return failure("its sample rate " + std::to_string(format->sampleRate) + " is not usable");
    }
    // From here on blockAlign is 2 or 4, so the remainder taken below never divides by zero.
    if (format->blockAlign != format->channels * 2) {
        return failure("its frame size does not match its channels");
    }
    if (!data) {
        return failure("it has no data chunk");
    }
    if (data->empty()) {
        return failure("it holds no samples");
    }
    // Six bytes of stereo data are refused: 6 % 4 leaves half a frame.
    if (data->size() % format->blockAlign != 0) {
        return failure("its data is not a whole number of frames");
    }
    SoundClip clip;
    clip.sampleRate = static_cast<int>(format->sampleRate);
    clip.channels = static_cast<int>(format->channels);
    clip.samples.resize(data->size() / 2);
    for (std::size_t i = 0; i < clip.samples.size(); ++i) {
        // The cast restores the sign: the bytes 0xFF 0xFF read as 65535 and become -1.
        clip.samples[i] = static_cast<int16_t>(littleEndian(*data, 2 * i, 2));
    }
    return WavReadResult{std::move(clip), {}};
}

WavReadResult readWavFile(const std::string& path) {
    const FileContents contents = readFileContents(path, kAssetFileRules);
    if (contents.notOpened) {
        return failure("it cannot be opened");
    }
    if (!contents.ok()) {
        return failure(contents.failure);
    }
    // The span only borrows contents, which lives until the call returns; the clip holds its own
    // copy of the samples.
    return readWavBytes({reinterpret_cast<const uint8_t*>(contents.bytes.data()), contents.bytes.size()});
}
