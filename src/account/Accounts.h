#pragma once

#include "account/Session.h"
#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace vellane::net {
class RestClient;
struct RestCall;
}  // namespace vellane::net

namespace vellane::io {
class HttpClient;
}

namespace vellane::storage {
class Database;
class PasscodeCipher;
}  // namespace vellane::storage

namespace vellane::shell {
class Shell;
}

namespace vellane::account {

class TitlePage;
class CreateAccountPage;
class RuneLock;

// What the accounts reach outside the shell. Hooks left empty do nothing.
struct AccountServices {
    net::RestClient& rest;
    storage::Database& database;
    storage::PasscodeCipher& cipher;
    QString dbFolder;  // ends in "/"
    QString versionN;
    QString versionT;
    std::function<std::int64_t()> now;
    std::function<void()> introOut;  // ends the intro; harmless once it is gone
    std::function<void(const QString& url)> openUrl;
    QString storageRoot;  // ends in "/"
    // The download sync of an entry; `done` runs at its end.
    std::function<void(bool firstTime, std::function<void()> done)> syncServer;
    std::function<void(std::int64_t account)> openStream;
    std::function<void()> closeStream;
    std::function<void(const std::vector<QJsonValue>& answer)> setAnnc;
    std::function<void()> sendQueues;  // the upload queues, before a lock
    bool isIOS = false;
    QString termsUrl;
    QString reviewerName;  // the app-store reviewer; none when empty
    QString reviewerPasscode;
    // The options page's account actions.
    io::HttpClient* http = nullptr;  // the upload of the user database
    QString serviceBase;             // ends in "/"
    QString contactMail;
    QString patchNotesUrl;

    // The start-up wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "AccountServices", now, introOut, openUrl, syncServer, openStream,
                           closeStream, setAnnc, sendQueues);
    }
};

// Sign-in, account creation, the rune lock and entry into the application:
// the account half of the application object.
class Accounts {
public:
    Accounts(shell::Shell& shell, AccountServices services);
    ~Accounts();

    Session session;

    shell::Shell& shell() { return shell_; }
    AccountServices& services() { return services_; }
    CreateAccountPage& createAccount() { return *create_; }
    RuneLock& lock() { return *lock_; }

    // Applies an account record to the signed-in state, then fetches the
    // announcements and opens the stream.
    void setUserStats(const AccountRecord& record);
    // The answer to an accepted passcode: the maker's lock always, and when
    // signing in also the options and state that the look-up does not show.
    void applyAccepted(const QJsonObject& answer, bool signingIn);
    // Opens the account's database, writes the passcode and starts the sync.
    void enterApp();
    // The one way the lock page goes away.
    void backOutOfLockHandler(bool loggingIn = false, bool uNfail = false);
    // The lock's return to the title page: closes the stream, then leaves.
    void backOutOfLock();
    // The "Enter Vellane" button after account creation.
    void doneMakingAcct();
    // The recovery of a forgotten passcode from the lock.
    void recoverPC();
    // The one sign-out: every part's signed-in state back to its start-up
    // value, the user database and the stream closed, the title page shown.
    void signOutUser();
    // Emitted at a sign-out, before the user database and the stream close:
    // every part that keeps signed-in state connects here and puts it back
    // to its start-up value.
    core::Signal<>& signingOut() { return signingOut_; }
    // The account's options are in force (at sign-in).
    core::Signal<> optionsApplied;
    // The title page's exit was confirmed.
    core::Signal<> exitConfirmed;
    // The reset has deleted every local file: the start-up chain runs again
    // under a new intro.
    core::Signal<> resetDone;
    // The reset: asks, signs out, deletes every local file, starts afresh.
    void clickResetApp();
    void resetTheApp();
    // A new account's database: made, migrated, its passcode stored; no sync.
    void makeNewUserDB(bool rememberPasscode = true);

    // The user database file of the signed-in account.
    QString userDbPath() const;
    void send(net::RestCall call);

private:
    void takeOptions(const AccountRecord& record);
    void syncEnded();
    void deleteStep(const std::shared_ptr<std::vector<QStringList>>& folders, std::size_t folder, int file,
                    const std::shared_ptr<bool>& hold);

    shell::Shell& shell_;
    AccountServices services_;
    std::unique_ptr<TitlePage> title_;
    std::unique_ptr<CreateAccountPage> create_;
    std::unique_ptr<RuneLock> lock_;
    core::Signal<> signingOut_;
};

}  // namespace vellane::account
