// The run's sound mixed by OpenAL Soft's loopback device: every render is the same for the same calls, so
// a mix with an event minus the same mix without it is the event's sound alone.
#include "audio/game_audio.h"

#include "audio/wav_file.h"
#include "support/log_lines.h"
#include "support/output_capture.h"
#include "support/sound_signals.h"
#include "support/text_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {
constexpr int kSampleRate = 22050;  // the sounds' own rate, so nothing is resampled

// Gives the sound's file as one channel, or an empty vector if it can't be read, which the caller
// must check before using its length.
std::vector<float> shippedSound(SoundId sound) {
    const WavReadResult read =
        readWavFile(std::string(FENNICK_SOURCE_DIR) + "/" + kSoundFiles[static_cast<std::size_t>(sound)]);
    return read.clip ? monoFrom(read.clip->samples, read.clip->channels) : std::vector<float>{};
}

// A run's sound on a fresh loopback device.
struct LoopbackAudio {
    GameAudio audio;

    explicit LoopbackAudio(float volume = 0.8f)
        : audio(startGameAudio(AudioRequest{true, false, volume, ""}, openLoopbackSoundDevice(kSampleRate))) {}

    // Hands one frame to the audio. The frame holds only a pointer to the events; a temporary list
    // passed by a test still lives until this call has returned.
    void hear(const GameEventList& events, bool paused = false, std::vector<glm::vec3> tacklers = {},
              Listener listener = {}) {
        HeardFrame frame;
        frame.events = &events;
        frame.paused = paused;
        frame.listener = listener;
        frame.tacklerPositions = std::move(tacklers);
        frame.deltaSeconds = kFrameSeconds;
        audio.hearFrame(frame);
    }
    // Two frames in which one tackler (or none) runs at 1 unit a second along x to its place.
    void hearRunning(std::optional<glm::vec3> tackler, Listener listener = {}) {
        // At 1 unit a second a frame of 0.05 s covers 0.05 units, so a tackler bound for x = -3 is
        // first heard at -3.05. Two frames are needed because one position alone shows no
        // movement.
        const glm::vec3 step(kFrameSeconds, 0.0f, 0.0f);
        hear({}, false, tackler ? std::vector<glm::vec3>{*tackler - step} : std::vector<glm::vec3>{}, listener);
        hear({}, false, tackler ? std::vector<glm::vec3>{*tackler} : std::vector<glm::vec3>{}, listener);
    }
    // Used both as the frame's duration and to work out the running step, so the speed stays 1
    // unit a second if it changes.
    static constexpr float kFrameSeconds = 0.05f;
    // The next frames of the mix, interleaved left, right.
    std::vector<float> render(std::size_t frames) { return renderLoopbackSamples(*audio.device(), frames); }
};

GameEventList eventsOf(GameEventKind kind) { return {GameEvent{kind, glm::vec3(0.0f), 0}}; }

// Subtracts sample by sample up to the shorter length; interleaved input stays interleaved.
std::vector<float> difference(const std::vector<float>& a, const std::vector<float>& b) {
    std::vector<float> out(std::min(a.size(), b.size()));
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = a[i] - b[i];
    }
    return out;
}

std::vector<float> joined(std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The largest absolute sample over both channels, or 0 for no samples.
float loudest(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (const float sample : samples) {
        peak = std::max(peak, std::fabs(sample));
    }
    return peak;
}

TEST(GameAudio, EachEventPlaysItsOwnSoundOnceFromTheFrameThatHeardIt) {
    const struct {
        GameEventKind kind;
        SoundId sound;
    } cases[] = {
        {GameEventKind::Tackle, SoundId::Tackle},
        {GameEventKind::Touchdown, SoundId::Touchdown},
        {GameEventKind::PowerUpPickedUp, SoundId::PowerUpPickup},
        {GameEventKind::BurstStarted, SoundId::TruckBurst},
        {GameEventKind::NewPlay, SoundId::NewPlay},
    };
    // Frames rendered before the event, so the sound is expected to start at offset 1000 of the
    // mix.
    constexpr std::size_t kBefore = 1000;
    for (const auto& c : cases) {
        const std::vector<float> clip = shippedSound(c.sound);
        ASSERT_FALSE(clip.empty());
        // Half a second more than the clip, 11025 frames, leaves room for a wrongly repeated sound
        // to show up.
        const std::size_t after = clip.size() + kSampleRate / 2;
        // Index 0 is the mix with the event, index 1 the one without; the other tests order their
        // mixes the same way.
        std::vector<float> mixes[2];
        for (const bool withEvent : {true, false}) {
            LoopbackAudio run;
            ASSERT_NE(run.audio.device(), nullptr);
            run.hear({});
            const std::vector<float> before = run.render(kBefore);
            run.hear(withEvent ? eventsOf(c.kind) : GameEventList{});
            std::vector<float> rest = run.render(clip.size() / 2);
            run.hear({});  // a later frame without the event adds nothing
            // The two renders after the event add up to exactly that many frames, the second
            // taking what the first half clip left.
            rest = joined(rest, run.render(after - clip.size() / 2));
            mixes[withEvent ? 0 : 1] = joined(before, rest);
        }
        const std::vector<float> alone = channelOf(difference(mixes[0], mixes[1]), 0);
        EXPECT_LT(rootMeanSquare(alone, 0, kBefore), 1e-6) << static_cast<int>(c.kind) << ": sound before the event";
        const SoundMatch match = findSound(alone, clip, clip.size());
        EXPECT_GT(match.correlation, 0.99) << static_cast<int>(c.kind);
        // The start may be off by 64 frames, about 3 ms.
        EXPECT_NEAR(static_cast<double>(match.offset), kBefore, 64.0) << static_cast<int>(c.kind);
        // Skips 256 frames past the clip's end for its tail, then expects silence for the
        // remaining 10769.
        EXPECT_LT(rootMeanSquare(alone, kBefore + clip.size() + 256), 1e-5)
            << static_cast<int>(c.kind) << ": played more than once";
    }
}

// The paused run plays 4000 frames, is silent for 6000 and plays 8000 more. With the pause cut
// out, 4000 + 8000 frames must match 12000 frames of an uninterrupted run.
TEST(GameAudio, APausedMixIsSilentAndResumesWhereItStopped) {
    LoopbackAudio paused;
    paused.hear(eventsOf(GameEventKind::Touchdown), false, {{-3.0f, 0.0f, 0.0f}});
    const std::vector<float> first = paused.render(4000);
    paused.hear({}, true, {{-3.0f, 0.0f, 0.0f}});
    const std::vector<float> duringPause = paused.render(6000);
    paused.hear({}, false, {{-3.0f, 0.0f, 0.0f}});
    const std::vector<float> resumed = paused.render(8000);

    LoopbackAudio straight;
    straight.hear(eventsOf(GameEventKind::Touchdown), false, {{-3.0f, 0.0f, 0.0f}});
    const std::vector<float> reference = straight.render(12000);

    // Without audible sound before the pause, the silence check below would prove nothing.
    ASSERT_GT(loudest(first), 0.05f);
    // OpenAL Soft fades a pausing source out over a few samples rather than clicking.
    EXPECT_LT(loudest(std::vector<float>(duringPause.begin() + 2 * 128, duringPause.end())), 1e-6f);
    const std::vector<float> played = channelOf(joined(first, resumed), 0);
    const std::vector<float> expected = channelOf(reference, 0);
    // Correlation at offset 0 tolerates the few samples changed by the fade but drops if playback
    // resumed at another position.
    EXPECT_GT(correlationAt(played, expected, 0), 0.99);
}

TEST(GameAudio, TacklersAreHeardWhereTheyStandAroundTheCamera) {
    // Stands at x = 10, looks along +x and has +y up. Its right is forward cross up, which is +z,
    // so a tackler at z = -3 is on its left.
    const Listener turned{{10.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    const struct {
        const char* what;
        Listener listener;
        glm::vec3 tackler;
        bool louderOnTheLeft;
    } cases[] = {
        {"3 units to the left", Listener{}, {-3.0f, 0.0f, 0.0f}, true},
        {"3 units to the right", Listener{}, {3.0f, 0.0f, 0.0f}, false},
        {"to the left of a camera looking along +x", turned, {10.0f, 0.0f, -3.0f}, true},
    };
    for (const auto& c : cases) {
        std::vector<float> mixes[2];
        for (const bool withTackler : {true, false}) {
            LoopbackAudio run;
            run.hearRunning(withTackler ? std::optional<glm::vec3>(c.tackler) : std::nullopt, c.listener);
            mixes[withTackler ? 0 : 1] = run.render(kSampleRate / 2);
        }
        // Whatever both runs play cancels out, which leaves the footsteps alone.
        const std::vector<float> steps = difference(mixes[0], mixes[1]);
        const double left = rootMeanSquare(channelOf(steps, 0));
        const double right = rootMeanSquare(channelOf(steps, 1));
        // With next to no sound, comparing the two sides would be meaningless.
        ASSERT_GT(left + right, 1e-3) << c.what << ": no footsteps";
        if (c.louderOnTheLeft) {
            // Twice the level is about 6 dB, a clear lean to one side rather than a rounding
            // difference.
            EXPECT_GT(left, 2.0 * right) << c.what;
        } else {
            EXPECT_GT(right, 2.0 * left) << c.what;
        }
    }
}

TEST(GameAudio, AFarTacklerIsNearlySilent) {
    double loudness[2] = {};
    for (const float distance : {3.0f, 60.0f}) {
        std::vector<float> mixes[2];
        for (const bool withTackler : {true, false}) {
            LoopbackAudio run;
            run.hearRunning(withTackler ? std::optional<glm::vec3>(glm::vec3(0.0f, 0.0f, -distance)) : std::nullopt);
            mixes[withTackler ? 0 : 1] = run.render(kSampleRate / 2);
        }
        // The near tackler, at 3 units, fills index 0 and the far one, at 60, index 1. Both
        // channels are measured together since the tackler is straight ahead.
        loudness[distance < 10.0f ? 0 : 1] = rootMeanSquare(difference(mixes[0], mixes[1]));
    }
    ASSERT_GT(loudness[0], 1e-3);
    // At most 2% of the near level, about 34 dB quieter.
    EXPECT_LT(loudness[1], 0.02 * loudness[0]);
}

// Tacklers leaning on the tackled runner, or waiting for the snap, make no footsteps.
TEST(GameAudio, AStandingTacklerIsNotHeard) {
    std::vector<float> mixes[2];
    for (const bool withTackler : {true, false}) {
        LoopbackAudio run;
        const std::vector<glm::vec3> tacklers =
            withTackler ? std::vector<glm::vec3>{{-3.0f, 0.0f, 0.0f}} : std::vector<glm::vec3>{};
        // The same positions in both frames mean no movement. The tackler stands where a running
        // one is clearly heard in the left and right test, so distance can't explain the silence.
        run.hear({}, false, tacklers);
        run.hear({}, false, tacklers);
        mixes[withTackler ? 0 : 1] = run.render(kSampleRate / 2);
    }
    EXPECT_LT(rootMeanSquare(difference(mixes[0], mixes[1])), 1e-5);
}

TEST(GameAudio, ANewPlayStopsWhatPlaysBeforeItsWhistle) {
    std::vector<float> mixes[2];
    for (const bool touchdownFirst : {true, false}) {
        LoopbackAudio run;
        run.hear(touchdownFirst ? eventsOf(GameEventKind::Touchdown) : GameEventList{});
        const std::vector<float> before = run.render(4000);
        // Both runs hear the new play, so its whistle cancels in the difference and only the
        // touchdown sound remains.
        run.hear(eventsOf(GameEventKind::NewPlay));
        mixes[touchdownFirst ? 0 : 1] = joined(before, run.render(8000));
    }
    const std::vector<float> touchdownLeft = channelOf(difference(mixes[0], mixes[1]), 0);
    // Proves that the touchdown was sounding before the new play, so there was something to stop.
    ASSERT_GT(rootMeanSquare(touchdownLeft, 0, 4000), 1e-2);
    // Allows 512 frames, about 23 ms, for the stopped sound to fade out.
    EXPECT_LT(rootMeanSquare(touchdownLeft, 4000 + 512), 1e-5);
}

TEST(GameAudio, VolumeZeroIsSilence) {
    LoopbackAudio run(0.0f);
    run.hearRunning(glm::vec3(-3.0f, 0.0f, 0.0f));
    run.hear(eventsOf(GameEventKind::Tackle), false, {{-3.0f, 0.0f, 0.0f}});
    // One second with both footsteps and a tackle must be exactly zero, not merely quiet.
    EXPECT_EQ(loudest(run.render(kSampleRate)), 0.0f);
}

TEST(GameAudio, NoDeviceMeansOneLineAndSilence) {
    // Capturing starts before the audio does, so lines logged during the start are counted too.
    OutputCapture capture;
    GameAudio audio =
        startGameAudio(AudioRequest{}, SoundDeviceOpening{std::nullopt, "no sound device could be opened"});
    // A named list, because the frame keeps a pointer to it that is used in a later statement.
    GameEventList events = eventsOf(GameEventKind::Tackle);
    HeardFrame frame;
    frame.events = &events;
    audio.hearFrame(frame);
    audio.stopAll();
    // Read only after a frame and a stop, so a second line logged by either would break the
    // single-element match below.
    const std::string output = capture.finish();
    EXPECT_FALSE(audio.playing());
    EXPECT_THAT(linesOf(output), testing::ElementsAre(testing::MatchesRegex(
                                     literalLogLine("LOG", "Sound is off: no sound device could be opened", "Main"))));
}
}  // namespace
