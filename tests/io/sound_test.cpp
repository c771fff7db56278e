/*
 * Drives Sounds against a fake output whose plays end only when a test calls end(), so overlapping
 * plays can be stepped by hand. Fixture joins the two and hands Sounds its settings as callbacks
 * that read the fixture's fields, so a test changes a setting by assigning a field. The last test
 * uses the real Qt output instead and inspects the sound files on disk.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "platform/device/Sound.h"
#include "support/ScriptedHttpServer.h"

namespace vellane::device {
namespace {

// Plays nothing aloud; each play runs until the test ends it.
class FakeOutput final : public SoundOutput {
public:
    struct Channel final : SoundChannel {
        double level = 0;
        void setVolume(double v) override { level = v; }
        double volume() const override { return level; }
    };
    struct Play {
        QString name;
        std::shared_ptr<Channel> channel;
        std::function<void()> done;
    };

    // "Thunder" fits neither pattern, which lets the no-device test use it as an unknown name.
    bool has(const QString& name) const override { return name.endsWith("_snd") || name.startsWith("Snd_"); }
    SoundChannelPtr play(const QString& name, double volume, std::function<void()> done) override {
        // Returns before anything is stored, so a missing device leaves no entry in plays and done
        // is never called.
        if (!deviceThere) return nullptr;
        auto channel = std::make_shared<Channel>();
        channel->level = volume;
        // The list shares the channel with the caller, so a test sees volume changes made after
        // the play began.
        plays.push_back({name, channel, std::move(done)});
        return channel;
    }
    void end(std::size_t i) { plays.at(i).done(); }

    bool deviceThere = true;
    std::vector<Play> plays;
};

struct Fixture {
    FakeOutput output;
    bool on = true;
    int volume = 8;
    // Declared last, so the output and settings exist before it and outlive it. The callbacks
    // capture this, so a Fixture must stay where it was built.
    Sounds sounds{output, {.soundsOn = [this] { return on; }, .currentVolume = [this] { return volume; }}};
};

TEST(Sounds, WithSoundOffNothingPlaysAndNothingIsRecorded) {
    Fixture f;
    f.on = false;
    f.sounds.makeSound("Gears_snd");
    EXPECT_TRUE(f.output.plays.empty());
    EXPECT_TRUE(f.sounds.records().empty());
    f.on = true;
    f.sounds.makeSound("Runes_snd");
    // Runes_snd is still running, so this plays only if the request made with sound off left no
    // record.
    f.sounds.makeSound("Gears_snd");
    EXPECT_EQ(f.output.plays.size(), 2u) << "the first request after switching on counts as a first";
}

TEST(Sounds, OnePlayAtATimeUnlessAskedToPlayAgain) {
    Fixture f;
    f.sounds.makeSound("Runes_snd");
    f.sounds.makeSound("Gears_snd");  // a first request plays even now
    f.sounds.makeSound("Runes_snd");  // recorded and a play runs: nothing
    ASSERT_EQ(f.output.plays.size(), 2u);
    f.sounds.makeSound("Runes_snd", 10, true);
    EXPECT_EQ(f.output.plays.size(), 3u) << "play again plays exactly once";
    f.output.end(0);  // the first to end clears the shared flag
    EXPECT_FALSE(f.sounds.playing());
    // Plays 1 and 2 have not ended, but the cleared flag is enough to let a recorded sound start
    // again.
    f.sounds.makeSound("Runes_snd");
    EXPECT_EQ(f.output.plays.size(), 4u);
}

TEST(Sounds, VolumesFollowTheUserAndReachAPlayingSound) {
    Fixture f;
    f.sounds.makeSound("Snd_PageTurn", 8);
    // Requested and user volume are both out of ten: 8 * 8 / 100 = 0.64. With the user at 5 it
    // becomes 8 * 5 / 100 = 0.4.
    EXPECT_DOUBLE_EQ(f.output.plays[0].channel->level, 0.64);
    f.sounds.makeSound("Gears_snd", 0);
    EXPECT_DOUBLE_EQ(f.output.plays[1].channel->level, 0.0);
    f.output.end(0);
    f.sounds.makeSound("Gears_snd", 0);
    EXPECT_TRUE(f.sounds.playing()) << "a silent play keeps the flag until it ends";
    f.volume = 5;
    f.sounds.adjustAll();
    EXPECT_DOUBLE_EQ(f.output.plays[0].channel->level, 0.4);
    f.sounds.adjustVolume(nullptr, 10);  // a missing channel is ignored
}

TEST(Sounds, NoAudioDeviceMeansSilenceNotAnError) {
    Fixture f;
    f.output.deviceThere = false;
    f.sounds.makeSound("Gears_snd");
    EXPECT_FALSE(f.sounds.playing());
    EXPECT_THROW(f.sounds.makeSound("Thunder"), std::invalid_argument);
}

TEST(Sounds, TheBuiltSoundsAreThereAndPlayWithOrWithoutADevice) {
    QtSoundOutput output;
    for (const char* name : {"Gears_snd", "Runes_snd", "Snd_PageTurn"}) {
        ASSERT_TRUE(output.has(name)) << name;
        QFile file(QtSoundOutput::defaultFolder() + "/" + name + ".wav");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray wav = file.readAll();
        ASSERT_GT(wav.size(), 44);
        EXPECT_TRUE(wav.startsWith("RIFF") && wav.mid(8, 8) == "WAVEfmt ") << name;
        // Counts two bytes a sample after a 44-byte header. At 44100 samples a second the bounds
        // are 8820 and 88200.
        const auto samples = (wav.size() - 44) / 2;
        EXPECT_GT(samples, 44100 / 5) << name << " lasts at least a fifth of a second";
        EXPECT_LT(samples, 44100 * 2) << name << " is short";
    }
    bool done = false;
    Sounds sounds(output, {.soundsOn = [] { return true; }, .currentVolume = [] { return 8; }});
    EXPECT_NO_THROW(sounds.makeSound("Snd_PageTurn", 0));
    // A null channel skips the wait, since no play exists that could call back.
    if (auto channel = output.play("Snd_PageTurn", 0, [&] { done = true; })) {
        EXPECT_TRUE(testing::waitUntil([&] { return done; })) << "a play ends";
    }
}

}  // namespace
}  // namespace vellane::device
