/*
 * Plays named WAV files through Qt and keeps track of what is playing. Sounds::makeSound checks
 * the name and the user's option, asks the output for a play at the scaled volume, and records the
 * returned channel so that adjustAll can reach it later. The end of a play comes back through the
 * `done` callback, which clears the playing flag and so lets the next request through.
 */
#include "platform/device/Sound.h"

#include <vellane/BuildConfig.h>

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>
#include <stdexcept>
#include "platform/stage/UncaughtErrors.h"

namespace vellane::device {

namespace {

// Lets a caller change a play's volume without owning the effect, which deletes itself when the
// play ends.
class EffectChannel final : public SoundChannel {
public:
    explicit EffectChannel(QSoundEffect* effect) : effect_(effect) {}
    void setVolume(double volume) override {
        volume_ = volume;
        if (effect_) effect_->setVolume(static_cast<float>(volume));
    }
    double volume() const override { return volume_; }

private:
    // Turns null once the effect is deleted, so a channel kept in a record after its play only
    // stores the new volume.
    QPointer<QSoundEffect> effect_;
    double volume_ = 0;
};

}  // namespace

QString QtSoundOutput::defaultFolder() {
    const QString beside = QCoreApplication::applicationDirPath() + "/../sounds";
    if (QFileInfo(beside).isDir()) return QFileInfo(beside).canonicalFilePath();
    return QString::fromUtf8(build::binaryDir) + "/sounds";
}

QtSoundOutput::QtSoundOutput(QString folder) : folder_(std::move(folder)) {}

bool QtSoundOutput::has(const QString& name) const {
    return QFileInfo(folder_ + '/' + name + ".wav").isFile();
}

SoundChannelPtr QtSoundOutput::play(const QString& name, double volume, std::function<void()> done) {
    // With no audio device `done` is dropped uncalled; the caller learns of it from the null
    // channel.
    if (QMediaDevices::audioOutputs().isEmpty()) return nullptr;
    auto* effect = new QSoundEffect(QMediaDevices::defaultAudioOutput());
    auto channel = std::make_shared<EffectChannel>(effect);
    // Shared by both handlers below, so whichever runs first takes the callback out and a second
    // end finds it empty. `done` thus runs at most once per play.
    auto finished = std::make_shared<std::function<void()>>(std::move(done));
    auto end = [effect, finished]() {
        if (auto callback = std::exchange(*finished, nullptr)) stage::guarded("sound completion", callback);
        effect->deleteLater();
    };
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect, end] {
        // The signal also fires when the play starts, hence the test.
        if (!effect->isPlaying()) end();
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect, end] {
        // A file that fails to load may never start playing, so its end is taken from the status
        // instead.
        if (effect->status() == QSoundEffect::Error) end();
    });
    effect->setSource(QUrl::fromLocalFile(folder_ + '/' + name + ".wav"));
    // Set through the channel, before the play starts, so that volume() agrees with the effect
    // from the beginning.
    channel->setVolume(volume);
    effect->play();
    return channel;
}

Sounds::Sounds(SoundOutput& output, SoundOptions options) : output_(output), options_(std::move(options)) {}

double Sounds::volumeFor(double inputVolume) const {
    // Both volumes run from 0 to 10 and the result from 0 to 1: a user volume of 5 and an input of
    // 8 give 0.5 * 0.8 = 0.4.
    return (options_.currentVolume() / 10.0) * (inputVolume / 10.0);
}

void Sounds::makeSound(const QString& name, double inputVolume, bool playAgain) {
    if (!output_.has(name)) throw std::invalid_argument("no sound named " + name.toStdString());
    if (!options_.soundsOn()) return;
    // The first request for each sound in a run always plays.
    auto [record, first] = records_.try_emplace(name);
    // Lets a sound not requested before start over one that is still playing.
    if (first) playing_ = false;
    if (playing_ && !playAgain) return;
    // The callback can come after this object is gone; the weak pointer then fails to lock and the
    // flag is not touched.
    std::weak_ptr<bool> alive = alive_;
    // Any play's end clears the flag, so with two running the first to end does.
    SoundChannelPtr channel = output_.play(name, volumeFor(inputVolume), [this, alive] {
        if (alive.lock()) playing_ = false;
    });
    // A play that cannot start leaves the flag alone, so the next request may try.
    if (!channel) return;
    playing_ = true;
    // Replaces the sound's earlier record: after playAgain the older play goes on, but adjustAll
    // reaches only the newer one.
    record->second = {.channel = channel, .inputVolume = inputVolume};
}

void Sounds::adjustVolume(const SoundChannelPtr& channel, double inputVolume) {
    if (channel) channel->setVolume(volumeFor(inputVolume));
}

void Sounds::adjustAll() {
    for (const auto& [name, record] : records_) adjustVolume(record.channel, record.inputVolume);
}

}  // namespace vellane::device
