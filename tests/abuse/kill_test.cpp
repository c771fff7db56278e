// The application killed outright at seeded moments while a user paints and
// erases on a map, with the service now and then out of reach: the next
// start finds every change that the map had shown, and once it has synced,
// the service holds exactly the same rows.
//
// The application runs as a child, vellane-kill-child, with the environment
// naming its storage folder and what to do there.

#include "../monkey/TroubledProxy.h"

#include "KillRows.h"
#include "support/RealService.h"
#include "support/WholeApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

#include <iostream>
#include <random>

namespace {

using killtest::Change;
using killtest::parseRows;
using killtest::RowSet;

class ChildRun {
public:
    ChildRun(const QString& home, quint16 port, const QString& mode, std::uint32_t seed) {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("VELLANE_KILL_HOME", home);
        env.insert("VELLANE_KILL_MODE", mode);
        env.insert("VELLANE_KILL_SEED", QString::number(seed));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        vellane::testing::pointSettingsAt(home, "http://127.0.0.1:" + QByteArray::number(port) + "/");
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QCoreApplication::applicationDirPath() + "/vellane-kill-child", QStringList{});
    }
    ~ChildRun() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // The next line of the child that starts with one of the words, or an
    // empty one when the child ended or the time ran out.
    QString next(const QStringList& words, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            while (process_.canReadLine()) {
                const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                for (const QString& w : words)
                    if (line.startsWith(w + " ") || line == w) return line;
            }
            if (process_.state() == QProcess::NotRunning && !process_.canReadLine()) return {};
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return {};
    }
    void kill() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished(5000);
    }
    void finish() { process_.waitForFinished(60'000); }
    // The lines left unread, once the child has ended.
    QStringList rest() {
        QStringList lines;
        for (const QByteArray& line : process_.readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty()) lines << QString::fromUtf8(line).trimmed();
        return lines;
    }

private:
    QProcess process_;
};

QString rest(const QString& line) {  // what follows the line's first word
    return line.section(' ', 1);
}

TEST(Killed, NoChangeThatTheMapShowedIsLostAndAllReachTheService) {
    vellane::testing::RealService service;
    ASSERT_TRUE(service.ready()) << "vellane-service did not start";
    const auto seed = static_cast<std::uint32_t>(qEnvironmentVariableIntValue("KILL_SEED") ?: 5);
    const int kills = qEnvironmentVariableIntValue("KILL_RUNS") ?: 4;
    monkey::TroubledProxy proxy(service.port(), seed);
    std::mt19937 random(seed);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    QTemporaryDir home;

    RowSet shown;
    for (int k = 0; k < kills; ++k) {
        proxy.setWeather(monkey::Weather::Fine);
        ChildRun child(home.path(), proxy.port(), k == 0 ? "first" : "edit", seed + k);
        const QString ready = child.next({"READY", "FAILED"}, 120'000);
        ASSERT_TRUE(ready.startsWith("READY")) << "run " << k << ": " << ready.toStdString();
        EXPECT_EQ(parseRows(rest(ready)), shown)
            << "run " << k << " opened the map with other rows than it had shown";

        // A few changes, the service now and then out of reach, then the kill
        // at a seeded moment: between changes, or in the middle of one.
        const int changes = 2 + pick(8);
        for (int c = 0; c < changes; ++c) {
            if (pick(3) == 0) proxy.setWeather(pick(2) ? monkey::Weather::Down : monkey::Weather::Slow);
            const QString line = child.next({"SHOWN", "FAILED"}, 60'000);
            ASSERT_TRUE(line.startsWith("SHOWN")) << line.toStdString();
            shown = parseRows(line.section(' ', 2));
        }
        const int delay = pick(400);
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < delay) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        child.kill();
        // What the child said before it died: the change under way at the
        // kill, if any, may or may not have been stored.
        std::optional<Change> underWay;
        QString begun;
        for (const QString& line : child.rest()) {
            if (line.startsWith("SHOWN")) {
                shown = parseRows(line.section(' ', 2));
                underWay.reset();
            } else if (line.startsWith("BEGIN")) {
                begun = line.section(' ', 2);
                underWay = Change::parse(begun);
            }
        }
        proxy.setWeather(monkey::Weather::Fine);
        ChildRun look(home.path(), proxy.port(), "look", 0);
        const QString reopened = look.next({"READY", "FAILED"}, 120'000);
        ASSERT_TRUE(reopened.startsWith("READY")) << reopened.toStdString();
        const RowSet found = parseRows(rest(reopened));
        const QString wrong = killtest::unexplained(shown, found, underWay);
        EXPECT_TRUE(wrong.isEmpty())
            << "run " << k << ", killed "
            << (underWay ? "during " + begun : QString("between changes")).toStdString() << ": "
            << wrong.toStdString();
        shown = found;
        look.kill();
    }

    proxy.setWeather(monkey::Weather::Fine);
    ChildRun verify(home.path(), proxy.port(), "verify", 0);
    const QString local = verify.next({"LOCAL", "FAILED"}, 180'000);
    ASSERT_TRUE(local.startsWith("LOCAL")) << local.toStdString();
    const QString held = verify.next({"SERVICE", "FAILED"}, 60'000);
    ASSERT_TRUE(held.startsWith("SERVICE")) << held.toStdString();
    verify.finish();
    EXPECT_EQ(parseRows(rest(local)), shown) << "the device lost rows when it synced";
    EXPECT_EQ(parseRows(rest(held)), shown) << "the service does not hold what the device showed";
    std::cout << kills << " kills, seed " << seed << ", " << shown.size() << " rows at the end" << std::endl;
}

}  // namespace
