#pragma once

// The shell and the accounts over the real service and real SQLite in a
// temporary folder, driven through the stage.

#include "shell/ShellFixture.h"

#include "account/Accounts.h"
#include "account/RestWiring.h"
#include "account/RuneLock.h"
#include "core/Intro.h"
#include "net/RestClient.h"
#include "platform/io/Scheduler.h"
#include "storage/AppDatabase.h"
#include "storage/Database.h"
#include "storage/PasscodeCipher.h"

#include <QDateTime>
#include <QDir>
#include "support/RealService.h"

using vellane::core::PageKey;
using vellane::core::PageSetUp;

namespace shelltest {

// The built service on a free port with its own data folder; a fixture
// that cannot reach it fails at once.
class LiveService : public vellane::testing::RealService {
public:
    LiveService() {
        if (!ready()) throw std::runtime_error("the service did not start");
    }
};

class AccountFixture : public ShellFixture {
protected:
    AccountFixture() {
        QDir().mkpath(folder.path() + "/db");
        QDir().mkpath(folder.path() + "/cnfg");
        storage::startUpAppDatabase(database, folder.path() + "/cnfg/vlne.db");
        intro.setUpOurIntro(world.layers.app->child("ourIntroduction"), layout, false);
        account::wireRestHooks(rest.hooks(), shell, accounts, intro);
        shell.pages().registerSetUp(PageSetUp::setUpHomePg, [] {});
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
    bool onPage(PageKey key) {
        return until([&] { return shell.pages().currentPg() == key && shell.blockers().depth() == 0; });
    }
    void openCreatePage() {
        world.driver.tap("createAcct_btn");
        ASSERT_TRUE(onPage(PageKey::createAcct));
        settle();
        world.driver.tap("coBtn");  // the page's word on accounts
        settle();
    }
    // Fills the form and swipes the passcode; the service answers last.
    void createUpToTheAnswer(const QString& name, const QString& email, const QString& code) {
        shell.setUpPage(PageKey::titlePage);
        settle();
        openCreatePage();
        typeInto("userName", name);
        typeInto("email", email);
        typeInto("emailAgain", email);
        world.driver.tap("enter_btn");
        ASSERT_TRUE(until([&] { return accounts.lock().open(); }));
        settle();
        // A new account's lock shows its runes glowing and takes no tap until they fade.
        ASSERT_TRUE(until([&] { return !world.layers.invisilock->visible(); }));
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
        ASSERT_TRUE(onPage(PageKey::homePage));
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
    core::Intro intro{registry, {.formatText = [this](const stage::TextFieldPtr& field, const QString& text) {
                          shell.context().formatTxt(field, &text);
                      }}};
};

}  // namespace shelltest
