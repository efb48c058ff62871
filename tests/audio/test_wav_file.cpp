/*
 * Builds WAV files in memory and checks what readWavBytes and readWavFile make of them. A test
 * starts from a WavParts that describes a valid file, changes the fields it cares about, and
 * wavBytes turns the result into bytes. A successful read gives a clip with its format and
 * samples; a refused one gives no clip and an error text, which is compared word for word. The
 * last test reads the sound files in the source tree instead, so it needs FENNICK_SOURCE_DIR to
 * hold them.
 */
#include "audio/wav_file.h"

#include "audio/sound_bank.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace {
// Writes the lowest byte first, as RIFF requires: 22050 is 0x5622, so four bytes come out as 0x22,
// 0x56, 0, 0.
void put(std::vector<uint8_t>& bytes, uint32_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void putTag(std::vector<uint8_t>& bytes, const std::string& tag) { bytes.insert(bytes.end(), tag.begin(), tag.end()); }

// The defaults must stay a readable file, because each damage case relies on its own change being
// the only reason for refusal.
struct WavParts {
    uint32_t formatTag = 1;
    uint32_t channels = 1;
    uint32_t sampleRate = 22050;
    uint32_t bitsPerSample = 16;
    std::vector<int16_t> samples = {0, 1000, -1000, 32767, -32768, 7};
    bool withFormat = true;
    bool withData = true;
    bool extensible = false;      // the 40-byte format chunk, its real format in a GUID
    std::string chunkBeforeData;  // an extra chunk's body, written before the data
};

std::vector<uint8_t> wavBytes(const WavParts& parts) {
    std::vector<uint8_t> body;
    putTag(body, "WAVE");
    if (parts.withFormat) {
        putTag(body, "fmt ");
        put(body, parts.extensible ? 40 : 16, 4);
        // 0xFFFE marks the extensible layout; the real format tag then goes into the first two
        // bytes of the GUID below.
        put(body, parts.extensible ? 0xFFFE : parts.formatTag, 2);
        put(body, parts.channels, 2);
        put(body, parts.sampleRate, 4);
        put(body, parts.sampleRate * parts.channels * 2, 4);
        put(body, parts.channels * 2, 2);
        put(body, parts.bitsPerSample, 2);
        if (parts.extensible) {
            // 22 counts the valid bits (2), the channel mask (4) and the GUID (16). With these two
            // size bytes and the 16 basic ones that makes the 40 announced above.
            put(body, 22, 2);                   // the size of what follows
            put(body, parts.bitsPerSample, 2);  // valid bits
            put(body, 3, 4);                    // front left and right
            const uint8_t guid[16] = {0, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
            put(body, parts.formatTag, 2);
            // Skips the first two bytes of the array, since the format tag just written stands in
            // their place.
            body.insert(body.end(), std::begin(guid) + 2, std::end(guid));
        }
    }
    if (!parts.chunkBeforeData.empty()) {
        putTag(body, "LIST");
        put(body, static_cast<uint32_t>(parts.chunkBeforeData.size()), 4);
        putTag(body, parts.chunkBeforeData);
        // RIFF chunks are padded to an even length, but the size field leaves the pad out: "odd"
        // has size 3 and takes four bytes.
        if (parts.chunkBeforeData.size() % 2 == 1) {
            body.push_back(0);
        }
    }
    if (parts.withData) {
        putTag(body, "data");
        put(body, static_cast<uint32_t>(parts.samples.size() * 2), 4);
        for (const int16_t sample : parts.samples) {
            // The cast to uint16_t keeps the bit pattern of negative samples: -1000 becomes
            // 0xFC18, written as 0x18, 0xFC.
            put(body, static_cast<uint16_t>(sample), 2);
        }
    }
    std::vector<uint8_t> bytes;
    putTag(bytes, "RIFF");
    // The size covers all that follows it, including the WAVE tag, so the body has to be complete
    // first.
    put(bytes, static_cast<uint32_t>(body.size()), 4);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

TEST(ReadWavBytes, ReadsSixteenBitPcmAfterAnOddSizedChunk) {
    WavParts parts;
    parts.chunkBeforeData = "odd";  // three bytes and a pad byte
    const WavReadResult read = readWavBytes(wavBytes(parts));
    ASSERT_TRUE(read.clip) << read.error;
    EXPECT_EQ(read.clip->sampleRate, 22050);
    EXPECT_EQ(read.clip->channels, 1);
    EXPECT_EQ(read.clip->samples, parts.samples);
}

TEST(ReadWavBytes, ReadsTheExtensibleLayoutThatOpenAlWrites) {
    WavParts parts;
    parts.channels = 2;
    parts.extensible = true;
    const WavReadResult read = readWavBytes(wavBytes(parts));
    ASSERT_TRUE(read.clip) << read.error;
    EXPECT_EQ(read.clip->channels, 2);
    EXPECT_EQ(read.clip->samples, parts.samples);
}

TEST(ReadWavBytes, RefusesADamagedFileWithItsReason) {
    const auto with = [](auto change) {
        WavParts parts;
        change(parts);
        return wavBytes(parts);
    };
    std::vector<uint8_t> truncated = wavBytes(WavParts{});
    // The data chunk still claims 12 bytes while only 9 are left.
    truncated.resize(truncated.size() - 3);
    std::vector<uint8_t> notRiff = wavBytes(WavParts{});
    notRiff[0] = 'X';
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "it is not a RIFF WAVE file"},
        {"another tag", notRiff, "it is not a RIFF WAVE file"},
        {"cut short in the data", truncated, "a chunk runs past the end of the file"},
        {"no format chunk", with([](WavParts& p) { p.withFormat = false; }), "it has no format chunk"},
        {"no data chunk", with([](WavParts& p) { p.withData = false; }), "it has no data chunk"},
        {"floating point", with([](WavParts& p) { p.formatTag = 3; }), "it is not 16-bit PCM"},
        {"8 bits", with([](WavParts& p) { p.bitsPerSample = 8; }), "it is not 16-bit PCM"},
        {"six channels", with([](WavParts& p) {
             p.channels = 6;
             // Twelve samples are two whole frames of six, so only the channel count is left to
             // refuse.
             p.samples.resize(12);
         }),
         "it has 6 channels, not 1 or 2"},
        {"rate 0", with([](WavParts& p) { p.sampleRate = 0; }), "its sample rate 0 is not usable"},
        {"no samples", with([](WavParts& p) { p.samples.clear(); }), "it holds no samples"},
        {"half a stereo frame", with([](WavParts& p) {
             p.channels = 2;
             // Five samples make two and a half stereo frames.
             p.samples.resize(5);
         }),
         "its data is not a whole number of frames"},
    };
    for (const auto& c : cases) {
        const WavReadResult read = readWavBytes(c.bytes);
        EXPECT_FALSE(read.clip) << c.what;
        EXPECT_EQ(read.error, c.reason) << c.what;
    }
}

TEST(ReadWavFile, AFileThatDoesNotExistIsAnError) {
    const WavReadResult read = readWavFile("/nonexistent-folder/sound.wav");
    EXPECT_FALSE(read.clip);
    EXPECT_EQ(read.error, "it cannot be opened");
}

// The generator's sounds are what the game loads: each must read back as mono 22.05 kHz and be short.
TEST(ReadWavFile, ReadsEveryShippedSound) {
    for (const char* file : kSoundFiles) {
        const WavReadResult read = readWavFile(std::string(FENNICK_SOURCE_DIR) + "/" + file);
        ASSERT_TRUE(read.clip) << file << ": " << read.error;
        EXPECT_EQ(read.clip->channels, 1) << file;
        EXPECT_EQ(read.clip->sampleRate, 22050) << file;
        // At 22050 mono samples a second this means less than four seconds.
        EXPECT_LT(read.clip->samples.size(), 22050u * 4) << file;
    }
}
}  // namespace
