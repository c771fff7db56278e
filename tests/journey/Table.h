#pragma once

// Three whole applications on one machine: a host and two players, each on
// a storage folder of their own, against one real service. Every
// application is the real start-up on a stage of its own; the test presses
// and types through the stage as its user would. The three stages share
// one virtual clock, which moves on while the event loop carries the
// service's answers.

#include "app/Startup.h"
#include "platform/stage/Clip.h"
#include "platform/stage/Clock.h"
#include "platform/stage/Stage.h"
#include "platform/stage/TextField.h"
#include "platform/stage/testing/Application.h"
#include "platform/stage/testing/StageDriver.h"
#include "storage/Database.h"
#include "support/RealService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace journey {

using namespace vellane;
using stage::testing::StageDriver;

// Someone at the table: who they are and the folder their application keeps.
struct Person {
    QString name;
    QString email;
    QString passcode;  // runes, as digits
    QTemporaryDir home;

    // Rows of this person's user database, read beside the running program.
    storage::Rows rows(const QString& table, const QString& columns = "*") const;

    void pointAt(const QByteArray& serviceBase) {
        QDir().mkpath(home.path() + "/vellane");
        QFile ini(home.path() + "/vellane/settings.ini");
        if (!ini.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the settings");
        ini.write("service = " + serviceBase + "\nfiles = " + serviceBase + "files\nrelay = " + serviceBase +
                  "api\n");
    }
};

// One running application: its window (a stage), the hands on it and the
// program itself. Destroying it is quitting.
class Seat {
public:
    Seat(Person& person, stage::VirtualClock& clock, QSize window)
        : person_(person), stage_(window), driver_(stage_, clock) {
        // The storage folder is read once, while the application starts.
        qputenv("XDG_DATA_HOME", person.home.path().toUtf8());
        app_ = std::make_unique<Startup>(stage_);
        app_->launchApp();
        qunsetenv("XDG_DATA_HOME");
    }

    Person& person() { return person_; }
    Startup& app() { return *app_; }
    StageDriver& driver() { return driver_; }
    stage::Stage& stage() { return stage_; }
    QString page() { return app_->neighbours.currentPg(); }

    // An object by a chain of names, each found below the one before it
    // ("subPage/pgFwd"), preferring one that shows; the first name as the
    // driver finds it. Throws the driver's error when there is none.
    stage::DisplayObjectPtr find(std::string_view chain) const;
    bool exists(std::string_view chain) const;
    // The object of that name nearest to the text shown: in the clip that
    // holds both (the button on the card that bears a title).
    stage::DisplayObjectPtr besideText(const QString& text, std::string_view name) const;

    // Every text that shows on screen, top first.
    QStringList texts() const;
    bool shows(const QString& text) const;
    // The text of a field by the name of the field or of its holder.
    QString textOf(std::string_view name) const;
    // Whether an object of that name shows (itself and every parent visible).
    bool showing(std::string_view name) const;

private:
    Person& person_;
    stage::Stage stage_;
    StageDriver driver_;
    std::unique_ptr<Startup> app_;
};

}  // namespace journey
