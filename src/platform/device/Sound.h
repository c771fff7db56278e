#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>

namespace vellane::device {

// One play of a sound; its volume can change while it plays.
class SoundChannel {
public:
    virtual ~SoundChannel() = default;
    virtual void setVolume(double volume) = 0;
    virtual double volume() const = 0;
};
using SoundChannelPtr = std::shared_ptr<SoundChannel>;

// What makes the sounds heard.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    virtual bool has(const QString& name) const = 0;
    // Starts a play at a volume from 0 to 1; `done` runs when it ends. None
    // when nothing can play it (no audio device): silence, not an error.
    virtual SoundChannelPtr play(const QString& name, double volume, std::function<void()> done) = 0;
};

// The sounds of the asset library: WAV files named after their class, played
// through Qt Multimedia.
class QtSoundOutput final : public SoundOutput {
public:
    // The folder of the built sounds, beside the program's bin folder.
    static QString defaultFolder();
    explicit QtSoundOutput(QString folder = defaultFolder());
    bool has(const QString& name) const override;
    SoundChannelPtr play(const QString& name, double volume, std::function<void()> done) override;

private:
    QString folder_;
};

struct SoundOptions {
    // The user's Sound On option and volume (0 to 10, 10 full).
    std::function<bool()> soundsOn;
    std::function<int()> currentVolume;
};

// Plays a sound at the user's volume, one at a time unless asked to play
// again, and keeps each sound's latest play so that a change of the volume
// reaches a sound that is playing.
class Sounds {
public:
    Sounds(SoundOutput& output, SoundOptions options = {});

    // Throws std::invalid_argument naming a sound the library lacks.
    void makeSound(const QString& name, double inputVolume = 10, bool playAgain = false);
    // Sets the channel's volume for the user's volume; a missing channel is ignored.
    void adjustVolume(const SoundChannelPtr& channel, double inputVolume);
    // Every recorded sound again, after the user picked a volume.
    void adjustAll();

    bool playing() const { return playing_; }
    const SoundOptions& options() const { return options_; }
    struct Record {
        SoundChannelPtr channel;
        double inputVolume = 0;
    };
    const std::map<QString, Record>& records() const { return records_; }

private:
    double volumeFor(double inputVolume) const;

    SoundOutput& output_;
    SoundOptions options_;
    std::map<QString, Record> records_;
    bool playing_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::device
