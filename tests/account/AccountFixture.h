#pragma once

// The shell and the accounts over the real service and real SQLite in a
// temporary folder, driven through the stage.

#include "shell/ShellFixture.h"

#include "account/Accounts.h"
#include "account/RestWiring.h"
#include "account/RuneLock.h"
#include "net/RestClient.h"
#include "platform/io/Scheduler.h"
#include "storage/AppDatabase.h"
#include "storage/Database.h"
#include "storage/PasscodeCipher.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

namespace shelltest {

// The built service on a free port with its own data folder.
class LiveService {
public:
    LiveService() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
        probe.close();
        const QByteArray build = qgetenv("VELLANE_BUILD_DIR");
        const QString program =
            (build.isEmpty() ? QCoreApplication::applicationDirPath() + "/.." : QString(build)) +
            "/bin/vellane-service";
        process_.start(program, {"--data", data_.path(), "--port", QString::number(port_)});
        if (!process_.waitForStarted(5000)) throw std::runtime_error("the service did not start");
        for (int i = 0; i < 200; ++i) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port_);
            if (socket.waitForConnected(50)) return;
            QThread::msleep(20);
        }
        throw std::runtime_error("the service does not listen");
    }
    ~LiveService() {
        process_.terminate();
        process_.waitForFinished(3000);
    }
    QByteArray apiBase() const { return "http://127.0.0.1:" + QByteArray::number(port_) + "/api/"; }

private:
    QTemporaryDir data_;
    QProcess process_;
    quint16 port_ = 0;
};

class AccountFixture : public ShellFixture {
protected:
    AccountFixture() {
        QDir().mkpath(folder.path() + "/db");
        QDir().mkpath(folder.path() + "/cnfg");
        storage::startUpAppDatabase(database, folder.path() + "/cnfg/vlne.db");
        account::wireRestHooks(rest.hooks(), shell, accounts);
        for (const char* name : {"setUpHomePg"}) shell.pages().registerSetUp(name, [] {});
    }

    // A press on the first rune, moves over the others in turn, a release.
    void swipe(const std::vector<int>& runes) {
        auto& lock = accounts.lock();
        auto centre = [&](int n) {
            auto hit = lock.page()->child("runeHits")->child("rune_" + std::to_string(n));
            return hit->localToGlobal(QPointF(0, 0));
        };
        QPointF at = centre(runes.front());
        world.stage.pointerDown(at);
        for (std::size_t i = 1; i < runes.size(); ++i) {
            const QPointF to = centre(runes[i]);
            for (int step = 1; step <= 8; ++step) {
                world.stage.pointerMove(at + (to - at) * (step / 8.0));
                world.driver.advance(5);
            }
            at = to;
        }
        world.stage.pointerUp(at);
    }
    void swipeCode(const QString& code) {
        std::vector<int> runes;
        for (QChar c : code) runes.push_back(c.digitValue());
        swipe(runes);
    }
    void typeInto(const char* box, const QString& text) {
        auto field = shell.pages().getTheContent()->child(box)->field("txt");
        world.driver.tap(field);
        field->setText(text);
        world.stage.setFocus(nullptr);
    }
    bool onPage(const QString& key) {
        return until([&] { return shell.pages().currentPg() == key && shell.blockers().depth() == 0; });
    }
    void openCreatePage() {
        world.driver.tap("createAcct_btn");
        ASSERT_TRUE(onPage("create acct"));
        settle();
        world.driver.tap("coBtn");  // the page's word on accounts
        settle();
    }
    // Fills the form and swipes the passcode; the service answers last.
    void createUpToTheAnswer(const QString& name, const QString& email, const QString& code) {
        shell.setUpPage("title page");
        settle();
        openCreatePage();
        typeInto("userName", name);
        typeInto("email", email);
        typeInto("emailAgain", email);
        world.driver.tap("enter_btn");
        ASSERT_TRUE(until([&] { return accounts.lock().open(); }));
        settle();
        world.driver.tap("coBtn");  // "Got It!"
        settle(2000);
        swipeCode(code);
        settle(1500);
        world.driver.tap("coBtn");  // "Set Code"
    }
    // The account's road from the title page into the application.
    void createAccount(const QString& name, const QString& email, const QString& code) {
        createUpToTheAnswer(name, email, code);
        ASSERT_TRUE(until([&] { return overlayShown() && overlayMessage().contains("welcome email"); }));
        settle();
        world.driver.tap("coBtn");  // "Enter Vellane"
        ASSERT_TRUE(onPage("home page"));
        settle();
    }

    QTemporaryDir folder;
    LiveService service;
    io::HttpClient http;
    net::RestClient rest{{.apiBase = service.apiBase(), .http = &http, .scheduler = &io::realTime()}};
    storage::Database database;
    storage::PasscodeCipher cipher{folder.path() + "/cnfg/pc.key"};
    account::Accounts accounts{shell, account::AccountServices{
                                          .rest = rest,
                                          .database = database,
                                          .cipher = cipher,
                                          .dbFolder = folder.path() + "/db/",
                                          .versionN = "1.0",
                                          .versionT = "Version ",
                                          .now = [] { return QDateTime::currentMSecsSinceEpoch(); },
                                      }};
};

}  // namespace shelltest
