// The real game heard through OpenAL Soft's wave output, which writes what a player would hear into a
// WAV file as it plays: the sounds are found in it by cross-correlation with the shipped sound files.
#include "audio/sound_bank.h"
#include "audio/wav_file.h"
#include "e2e/game_session.h"
#include "support/log_lines.h"
#include "support/sound_signals.h"
#include "support/text_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace fs = std::filesystem;

constexpr int kSampleRate = 22050;                           // the sounds' own rate, so the mix is not resampled
constexpr std::uintmax_t kBytesPerSecond = kSampleRate * 4;  // 16-bit stereo

// The environment that sends the game's mix to wavePath (empty: a wave output without a file, which
// cannot open) through an alsoft.conf written beside it.
std::vector<std::string> waveOutput(const fs::path& folder, const std::string& wavePath) {
    const fs::path conf = folder / "alsoft.conf";
    std::string text =
        "[general]\nchannels = stereo\nsample-type = int16\nfrequency = " + std::to_string(kSampleRate) + "\n";
    if (!wavePath.empty()) {
        text += "[wave]\nfile = " + wavePath + "\n";
    }
    writeFile(conf, text);
    return {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + conf.string()};
}

std::vector<float> shippedSound(SoundId sound) {
    const WavReadResult read =
        readWavFile(std::string(FENNICK_SOURCE_DIR) + "/" + kSoundFiles[static_cast<std::size_t>(sound)]);
    return read.clip ? monoFrom(read.clip->samples, read.clip->channels) : std::vector<float>{};
}

// Whether the file holds any sound: a missing file, a bare header or only zero samples hold none.
bool holdsSound(const fs::path& path) {
    const WavReadResult read = readWavFile(path.string());
    if (!read.clip) {
        return false;
    }
    for (const int16_t sample : read.clip->samples) {
        if (sample != 0) {
            return true;
        }
    }
    return false;
}

std::uintmax_t sizeOf(const fs::path& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    return error ? 0 : size;
}

// Waits until the file has grown by bytes; false after the timeout.
bool waitForGrowth(const fs::path& path, std::uintmax_t bytes, Milliseconds timeout) {
    const std::uintmax_t target = sizeOf(path) + bytes;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (sizeOf(path) < target) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Waits until the file being written holds a sample that is not zero: the frames, and the crowd, have begun.
// Its header's sizes are written only when the device closes, so the samples are read past the header as
// the wave output lays it out (RIFF, WAVE, a 40-byte format chunk, the data chunk's header).
bool waitForSound(const fs::path& path, Milliseconds timeout) {
    constexpr std::size_t kHeaderBytes = 12 + 8 + 40 + 8;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string bytes = sizeOf(path) > kHeaderBytes ? readFile(path) : std::string();
        for (std::size_t i = kHeaderBytes; i + 1 < bytes.size(); i += 2) {
            if (bytes[i] != 0 || bytes[i + 1] != 0) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

int countLines(const std::string& text, const std::regex& pattern) {
    int count = 0;
    for (const std::string& line : linesOf(text)) {
        count += std::regex_search(line, pattern) ? 1 : 0;
    }
    return count;
}

TEST(GameSound, ATackleOfTheIdleRunnerIsHeardAfterTheCrowdBegan) {
    ProjectCopy tree;
    const TemporaryFolder output{"fennick-e2e-sound-"};
    const fs::path wave = output.path() / "heard.wav";
    GameProcess game(tree.executable(), {"--seed=3"}, waveOutput(output.path(), wave.string()));
    const std::regex gameOver("^" + literalLogLine("LOG", "GAME OVER", "Main") + "$");
    ASSERT_TRUE(game.waitForOutputLines(gameOver, 1, Milliseconds(300000 * kTimeScale)))
        << "the runner was never tackled\n"
        << game.standardError();
    // The tackle's whole sound, and the frames of a few seconds after it, must be in the file before the game is
    // left.
    ASSERT_TRUE(waitForGrowth(wave, 3 * kBytesPerSecond, kFrameTimeout));
    ASSERT_TRUE(game.focusWindow(kFrameTimeout));
    ASSERT_NO_FATAL_FAILURE(expectCleanEscape(game));

    const WavReadResult heard = readWavFile(wave.string());
    ASSERT_TRUE(heard.clip) << heard.error;
    ASSERT_EQ(heard.clip->sampleRate, kSampleRate);
    const std::vector<float> mix = monoFrom(heard.clip->samples, heard.clip->channels);
    const std::vector<float> tackle = shippedSound(SoundId::Tackle);
    const SoundMatch tackleMatch = findSound(mix, tackle, tackle.size());
    EXPECT_GT(tackleMatch.correlation, 0.5) << "no tackle sound in the mix";
    // The crowd loop's first half second, somewhere before the tackle.
    const std::vector<float> beforeTackle(mix.begin(), mix.begin() + static_cast<std::ptrdiff_t>(tackleMatch.offset));
    const SoundMatch crowdMatch = findSound(beforeTackle, shippedSound(SoundId::Crowd), kSampleRate / 2);
    EXPECT_GT(crowdMatch.correlation, 0.5) << "the crowd was not heard before the tackle";
    // The tackle is one event, heard once: its thud (the first quarter second) not again in the frames after it.
    const SoundMatch again = findSound(mix, tackle, kSampleRate / 4, tackleMatch.offset + tackle.size());
    EXPECT_LT(again.correlation, 0.3) << "the tackle sounded again at sample " << again.offset;
}

struct SilentStretch {
    std::size_t begin = 0;
    std::size_t length = 0;
};

// The longest run of silent samples after the first sound, ended by sound again.
SilentStretch longestSilenceBetweenSounds(const std::vector<float>& mix) {
    constexpr float kSilent = 2.0f / 32768.0f;
    const auto heard = [&](std::size_t i) { return std::fabs(mix[i]) > kSilent; };
    std::size_t i = 0;
    while (i < mix.size() && !heard(i)) {
        ++i;
    }
    SilentStretch longest;
    while (i < mix.size()) {
        const std::size_t begin = i;
        while (i < mix.size() && !heard(i)) {
            ++i;
        }
        if (i < mix.size() && i - begin > longest.length) {
            longest = SilentStretch{begin, i - begin};
        }
        ++i;
    }
    return longest;
}

// P silences everything (the crowd too) until P again, and then the crowd goes on.
TEST(GameSound, PSilencesEverySoundUntilItIsPressedAgain) {
    ProjectCopy tree;
    const TemporaryFolder output{"fennick-e2e-sound-"};
    const fs::path wave = output.path() / "heard.wav";
    GameProcess game(tree.executable(), {"--seed=3"}, waveOutput(output.path(), wave.string()));
    ASSERT_TRUE(waitForSound(wave, kStartTimeout)) << game.standardError();
    ASSERT_TRUE(game.focusWindow(kFrameTimeout));
    ASSERT_TRUE(waitForGrowth(wave, kBytesPerSecond / 2, kFrameTimeout));
    ASSERT_TRUE(game.tapKey("p"));
    ASSERT_TRUE(waitForGrowth(wave, 2 * kBytesPerSecond, kFrameTimeout));
    ASSERT_TRUE(game.tapKey("p"));
    ASSERT_TRUE(waitForGrowth(wave, kBytesPerSecond, kFrameTimeout));
    ASSERT_NO_FATAL_FAILURE(expectCleanEscape(game));

    const WavReadResult heard = readWavFile(wave.string());
    ASSERT_TRUE(heard.clip) << heard.error;
    const std::vector<float> mix = monoFrom(heard.clip->samples, heard.clip->channels);
    const SilentStretch silence = longestSilenceBetweenSounds(mix);
    // Two seconds of file were written while paused; the frames around the key presses take some of them.
    EXPECT_GT(silence.length, static_cast<std::size_t>(kSampleRate)) << "no silence while paused";
    const std::size_t after = silence.begin + silence.length;
    const std::size_t before = silence.begin > kSampleRate / 4 ? silence.begin - kSampleRate / 4 : 0;
    EXPECT_GT(rootMeanSquare(mix, before, silence.begin), 1e-3) << "silence before P";
    EXPECT_GT(rootMeanSquare(mix, after, after + kSampleRate / 4), 1e-3) << "no sound after P again";
}

// Sound off is one line and silence; the game itself plays as ever.
TEST(GameSound, WithSoundOffOneLineSaysWhyAndNothingIsHeard) {
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        bool waveFile;              // whether the wave output is given a file
        const char* audioSettings;  // replaces audio.ini when not null
        const char* reason;
    } cases[] = {
        {"--mute", {"--mute"}, true, nullptr, "--mute was given"},
        {"a device that cannot open", {}, false, nullptr, "no sound device could be opened"},
        {"disabled in the settings",
         {},
         true,
         "[audio]\nenabled = false\n",
         "it is disabled in assets/settings/audio.ini"},
    };
    for (const auto& c : cases) {
        ProjectCopy tree;
        if (c.audioSettings != nullptr) {
            tree.writeFile("assets/settings/audio.ini", c.audioSettings);
        }
        const TemporaryFolder output{"fennick-e2e-sound-"};
        const fs::path wave = output.path() / "heard.wav";
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("--frames=5");
        GameProcess game(tree.executable(), arguments, waveOutput(output.path(), c.waveFile ? wave.string() : ""));
        const std::optional<ExitStatus> status = game.waitForExit(kStartTimeout);
        ASSERT_TRUE(status.has_value()) << c.what;
        EXPECT_TRUE(status->exited && status->code == 0) << c.what << "\n" << game.standardError();
        EXPECT_EQ(game.standardError(), "") << c.what;
        const std::string out = game.standardOutput();
        EXPECT_EQ(
            countLines(out,
                       std::regex("^" + literalLogLine("LOG", std::string("Sound is off: ") + c.reason, "Main") + "$")),
            1)
            << c.what;
        EXPECT_EQ(countLines(out, std::regex("Sound is off")), 1) << c.what;
        EXPECT_THAT(out, testing::HasSubstr("Frames: 5, ")) << c.what;
        EXPECT_FALSE(holdsSound(wave)) << c.what;
        expectNoProblems(game);
    }
}

// A wave file that cannot take what is written to it loses the device mid-run: one warning, the game goes on.
TEST(GameSound, ADeviceLostMidRunEndsSoundWithOneWarning) {
    ProjectCopy tree;
    const TemporaryFolder output{"fennick-e2e-sound-"};
    GameProcess game(tree.executable(), {"--frames=40"}, waveOutput(output.path(), "/dev/full"));
    const std::optional<ExitStatus> status = game.waitForExit(kStartTimeout);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exited && status->code == 0) << game.standardError();
    EXPECT_EQ(game.standardError(), "");
    const std::string out = game.standardOutput();
    EXPECT_EQ(
        countLines(out, std::regex("^" +
                                   literalLogLine("WARNING",
                                                  "The sound device was lost; the game goes on without sound", "Main") +
                                   "$")),
        1);
    EXPECT_THAT(out, testing::HasSubstr("Frames: 40, "));
    expectNoProblems(game);
}
}  // namespace
