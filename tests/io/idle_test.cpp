/*
 * Starts a private D-Bus daemon, registers a fake screen saver on it and checks which calls
 * DesktopIdleMode makes as keep-awake is switched on and off. The fake records its calls on a
 * thread of its own, and the list is read after that thread has been stopped and joined. The moc
 * include at the end is needed because the Q_OBJECT class is defined in a source file.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QProcess>
#include <QThread>

#include "platform/device/SystemServices.h"
#include "support/ScriptedHttpServer.h"

namespace vellane::device {
namespace {

// The session's screen saver, as the desktop offers it.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    std::vector<QString> calls;
public slots:
    unsigned Inhibit(const QString& application, const QString&) {
        calls.push_back("Inhibit " + application);
        // The caller must hand this cookie back, which is why the expected list has "UnInhibit
        // 77".
        return 77;
    }
    void UnInhibit(unsigned cookie) { calls.push_back("UnInhibit " + QString::number(cookie)); }
};

TEST(IdleMode, KeepsTheScreenAwakeThroughTheSessionsScreenSaver) {
    testing::qtApp();
    QProcess bus;
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    ASSERT_TRUE(bus.waitForStarted(3000) && bus.waitForReadyRead(3000)) << "dbus-daemon did not start";
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    QDBusConnection connection = QDBusConnection::connectToBus(address, "idle-test");
    ASSERT_TRUE(connection.isConnected());
    // A session bus that is opened after this point connects to the private daemon, so this has to
    // come before DesktopIdleMode is created.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

    // The screen saver answers from a thread of its own, as another program
    // would; a blocking call to this thread could never be answered.
    FakeScreenSaver saver;
    QThread thread;
    saver.moveToThread(&thread);
    thread.start();
    ASSERT_TRUE(connection.registerService("org.freedesktop.ScreenSaver"));
    ASSERT_TRUE(
        connection.registerObject("/org/freedesktop/ScreenSaver", &saver, QDBusConnection::ExportAllSlots));
    {
        // The second switch to true must add no call. The last UnInhibit comes from leaving this
        // block while keep-awake is still on, so the thread of the fake has to be running until
        // then.
        DesktopIdleMode idle;
        idle.setKeepAwake(true);
        idle.setKeepAwake(true);
        EXPECT_TRUE(idle.keepAwake());
        idle.setKeepAwake(false);
        idle.setKeepAwake(true);
    }
    thread.quit();
    thread.wait();
    EXPECT_EQ(saver.calls,
              (std::vector<QString>{"Inhibit Vellane", "UnInhibit 77", "Inhibit Vellane", "UnInhibit 77"}));
    QDBusConnection::disconnectFromBus("idle-test");
    bus.kill();
    bus.waitForFinished();
}

}  // namespace
}  // namespace vellane::device

#include "idle_test.moc"
