/*
 * Carries an account from sign-in through the lock and the first sync to the home page, and back
 * out through sign-out or a full reset. The session member is the shared state: the title,
 * creation and lock pages get a reference to this object, and the steps here read and change its
 * flags. Entry goes through enterApp or doneMakingAcct, and both end in syncEnded, which leaves
 * the lock or lays the home page. Sign-out tells the listeners first, then closes the database and
 * stream, and only then replaces the session. The reset signs out before it deletes files one
 * timed step at a time.
 */
#include "account/Accounts.h"

#include "account/CreateAccountPage.h"
#include "account/LockTexts.h"
#include "account/RuneLock.h"
#include "account/TitlePage.h"
#include "net/RestClient.h"
#include "shell/After.h"
#include "shell/Shell.h"
#include "storage/Database.h"
#include "storage/StartUp.h"
#include "storage/Text.h"
#include "storage/UserDatabase.h"

#include <QDir>
#include <QFile>

namespace vellane::account {

Accounts::Accounts(shell::Shell& shell, AccountServices services)
    : shell_(shell),
      services_(std::move(services)),
      title_(std::make_unique<TitlePage>(*this)),
      create_(std::make_unique<CreateAccountPage>(*this)),
      lock_(std::make_unique<RuneLock>(*this)) {
    // The handlers registered from here on hold this, so the object has to live as long as the
    // shell can call them.
    auto& pages = shell_.pages();
    pages.registerSetUp(core::PageSetUp::setUpTitlePg, [this] { title_->setUpTitlePg(); });
    pages.registerSetUp(core::PageSetUp::setUpCreateAccount, [this] { create_->setUpCreateAccount(); });
    // The right bar stays put under the lock, whatever overlay closes meanwhile.
    shell_.loading().rbOnYet = [this] { return session.rbOnYet && !session.appLocked; };
    // Nobody is signed in on the title page; a user remembered from the last
    // run is remembered no longer once home, and the intro goes.
    pages.toTitlePage.connect([this] { session.currentUser = 0; });
    // The flag is cleared before the hook runs, so a remembered start ends the intro once and
    // later visits to the home page do nothing here.
    pages.homePageLaid.connect([this] {
        if (session.rememberMe == RememberMe::No) return;
        session.rememberMe = RememberMe::No;
        core::callHook(services_.introOut);
    });
}

// Defined here because the header only declares the page types, and unique_ptr needs them complete
// to delete them.
Accounts::~Accounts() = default;

void Accounts::send(net::RestCall call) {
    services_.rest.restAPI(std::move(call));
}

// Follows session.currentUser at the moment of the call, so the path has to be taken before a
// sign-out sets the user back.
QString Accounts::userDbPath() const {
    return services_.dbFolder + storage::userDbFileName(QString::number(session.currentUser));
}

void Accounts::setUserStats(const AccountRecord& r) {
    auto& s = session;
    s.currentUser = r.id;
    s.currentUserName = r.userName;
    s.unvalUser = r.userName;
    s.currentEmail = r.email;
    s.acctFWSLocked = r.locked;
    takeOptions(r);
    // Copied because the reply comes later, when the session may have changed.
    const auto account = r.id;
    send({.method = net::Get,
          .page = net::RestPath("accounts") / QString::number(account) / "announcements",
          .success =
              [this, account](const net::RestReply& reply) {
                  // The announcements are handed over first; the stream is opened from the same
                  // reply, not alongside the request.
                  if (services_.setAnnc) services_.setAnnc(net::parseJSON(reply));
                  if (services_.openStream) services_.openStream(account);
              },
          .loadingOverlay = false,
          .turnLoadingOff = false,
          .tag = "gotAnnc",
          .query = "version=" + services_.versionN});
}

void Accounts::applyAccepted(const QJsonObject& answer, bool signingIn) {
    const AccountRecord r = AccountRecord::fromJson(answer);
    auto& s = session;
    // fromJson cannot show that a key was missing, as it reads it as false or empty. The contains
    // tests keep the session's present values in that case, for example the email when the answer
    // carries only "locked".
    if (answer.contains("locked")) s.acctFWSLocked = r.locked;
    if (answer.contains("EmailAddress")) s.currentEmail = r.email;
    // Options are taken over as a whole, so an answer without an ID, or one to a plain unlock,
    // must not reach takeOptions: its missing keys would switch options off.
    if (!signingIn || !answer.contains("ID")) return;
    takeOptions(r);
}

// The account's options and what the service knows of its visits.
void Accounts::takeOptions(const AccountRecord& r) {
    auto& s = session;
    s.newUser = r.newUser;
    s.mapSort = r.mapSort;
    s.lastLoginDays = r.lastLoginDays;
    s.options = r.options;
    // The shell has its own copy of this one option. It is set before the signal, so listeners
    // find session and shell in agreement.
    shell_.context().readabilityMode = r.options.readabilityMode;
    optionsApplied.notify();
}

void Accounts::makeNewUserDB(bool rememberPasscode) {
    // Everything comes out of the session, so the user's id, name, passcode and options have to be
    // in place before the call.
    storage::enterUserDatabase(services_.database, services_.cipher, services_.dbFolder,
                               QString::number(session.currentUser),
                               {.userName = storage::dBizeText(session.currentUserName),
                                .passcode = session.passCode,
                                .alwaysLockOn = session.options.alwaysLockOn,
                                .now = services_.now(),
                                .rememberPasscode = rememberPasscode});
}

void Accounts::enterApp() {
    lock_->clearEnteredPC();
    session.rbOnYet = true;
    // Opens or makes the file and brings it to the schema.
    makeNewUserDB(false);
    shell_.loading().loadingOn({.where = "enterApp"});
    const bool firstTime = session.firstTimeUnlocking;
    if (services_.syncServer)
        services_.syncServer(firstTime, [this] { syncEnded(); });
    else
        syncEnded();
    // Only once the sync has taken the oldest table time: the passcode's
    // stamp of this entry must not hide a time older than the last sync.
    if (services_.database.userOpen())
        storage::storePasscode(services_.database, services_.cipher, session.passCode, services_.now());
}

// Runs once the sync is over, or at once when no sync hook is set. Under a lock, leaving the lock
// page does the rest, and firstTimeUnlocking decides between a fresh home page and the view from
// before the lock. With no lock, the home page is laid here and the flag is cleared here too.
void Accounts::syncEnded() {
    // The column is built for the account, and its tab answers again.
    shell_.rightBar().setUpRbIcons();
    shell_.rightBar().setGrab(true);
    if (session.appLocked) {
        backOutOfLockHandler(session.firstTimeUnlocking);
    } else {
        shell_.pages().setUpPage(core::PageKey::homePage, 1);
        shell_.bottomBar().clearPreviousHistory();
        session.firstTimeUnlocking = false;
    }
    shell_.loading().loadingOff("syncEnded");
}

// Unlike enterApp, this opens no database and stores no passcode. The sync is told it is the first
// one whatever the flag said before.
void Accounts::doneMakingAcct() {
    session.rbOnYet = true;
    session.firstTimeUnlocking = true;
    if (services_.syncServer)
        services_.syncServer(true, [this] { syncEnded(); });
    else
        syncEnded();
}

void Accounts::backOutOfLock() {
    if (services_.closeStream) services_.closeStream();
    // Has to be tested before backOutOfLockHandler, which clears the flag. Setting currentUser to
    // 0 first also keeps that function from opening the right bar for someone who never got in. A
    // lock over a running session skips this block and keeps its user and token.
    if (session.loggingInNow) {
        // Nobody has proven who they are: nobody is signed in.
        session.currentUser = 0;
        session.currentUserName.clear();
        services_.rest.setAuthToken({});
    }
    backOutOfLockHandler();
}

void Accounts::backOutOfLockHandler(bool loggingIn, bool uNfail) {
    shell_.loading().loadingOff("backOutOfLockHandler");
    session.loggingInNow = false;
    // The right bar comes back only for a signed-in user who is not on the title page, and opens
    // by itself only in the widescreen layout.
    if (session.currentUser != 0 && shell_.pages().currentPg() != core::PageKey::titlePage) {
        shell_.rightBar().setGrab(true);
        if (shell_.context().layout.widescreenAspect) shell_.rightBar().rightBarOpen();
    }
    session.appLocked = false;
    lock_->removePage();
    // An ordinary unlock puts the bottom bar back as it was before the lock. An entry lays the
    // home page instead and drops the history, so going back does not lead to pages from before
    // the sign-in.
    if (!loggingIn) {
        shell_.bottomBar().restoreAppLock();
    } else {
        shell_.pages().setUpPage(core::PageKey::homePage, 1);
        shell_.bottomBar().clearPreviousHistory();
    }
    session.firstTimeUnlocking = false;
    if (uNfail) shell_.bottomBar().makeBBMessage(shell_.context().words(texts::uNfailMsg), true);
}

void Accounts::recoverPC() {
    // The answer is not awaited: a slow mail server keeps the service busy,
    // and the REST client speaks for itself when the request cannot go.
    send({.method = net::Post,
          .page = net::RestPath("accounts") / QString::number(session.currentUser) / "forgot",
          .success = [](const net::RestReply&) {},
          .loadingOverlay = false,
          .tag = "recoverPC"});
    // The message's action is the sign-out, which sets currentUser back; the request above has by
    // then been built with the right id.
    shell_.bottomBar().setUpBB(
        "BB", "message", shell_.context().words(texts::recoverPCMsg), [this] { signOutUser(); }, false, true);
}

void Accounts::clickResetApp() {
    shell_.dialog(
        "Options",
        "Resetting the app will delete all local data and exit the Vellane. Data will be downloaded again on "
        "your next sign in.",
        {.btnTxt = "Reset App"}, [this] { resetTheApp(); });
}

void Accounts::resetTheApp() {
    auto& loading = shell_.loading();
    loading.loadingOn({.where = "resetTheApp", .loadingBarOn = true});
    loading.setProgress(0);
    auto hold = shell_.blockers().hold("resetTheApp");
    // signOutUser copies this name into pastUser, so it is emptied first to keep the old user from
    // being carried over.
    session.currentUserName.clear();
    signOutUser();
    session.pastUser.clear();
    shell::after(10, [this, hold] {
        auto& db = services_.database;
        // The path is read while the database is still open. Both databases are closed before any
        // file is removed, since some platforms refuse to delete an open file.
        const QString appDb = db.appPath();
        db.closeUser();
        db.closeApp();
        for (const QString& file : {appDb, appDb + "-journal"})
            if (!file.isEmpty()) QFile::remove(file);
        // The files as they are now, folder by folder; sub-folders stay.
        auto folders = std::make_shared<std::vector<QStringList>>();
        for (const char* folder : {"db", "bbicons", "x1icons", "x2icons", "x3icons", "x4icons", "tilesets"}) {
            QDir dir(services_.storageRoot + folder);
            QStringList files;
            // With an empty root the folder names would be relative to the working directory, so
            // nothing is listed then. A missing folder adds an empty list, which deleteStep passes
            // over.
            if (!services_.storageRoot.isEmpty() && dir.exists())
                for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
                    files << dir.filePath(name);
            folders->push_back(files);
        }
        deleteStep(folders, 0, 0, hold);
    });
}

// Removes one file per timed step, so the window can redraw between them. With three files in a
// folder the progress goes 1/3, 2/3, 1; the step with file 3 then moves on to the next folder. The
// lists and the hold are shared by the whole chain, and the last step releases the hold before it
// announces resetDone.
void Accounts::deleteStep(const std::shared_ptr<std::vector<QStringList>>& folders, std::size_t folder,
                          int file, const std::shared_ptr<bool>& hold) {
    if (folder >= folders->size()) {
        session.pastUser.clear();
        shell_.blockers().release(hold);
        resetDone.notify();
        // A restart that skips the catalogue closes nothing: the title page shows anyway.
        shell_.loading().loadingOff("restartApp");
        return;
    }
    if (file == 0) shell_.loading().setProgress(0);
    shell::after(1, [this, folders, folder, file, hold] {
        const QStringList& list = folders->at(folder);
        // Also catches an empty folder, so the division by the list's size below never meets a
        // zero.
        if (file >= list.size()) {
            deleteStep(folders, folder + 1, 0, hold);
            return;
        }
        // Repeated for each file because other code can run between the steps.
        services_.database.closeUser();
        QFile::remove(list.at(file));  // one that cannot go is skipped
        shell_.loading().setProgress(static_cast<double>(file + 1) / list.size());
        deleteStep(folders, folder, file + 1, hold);
    });
}

void Accounts::signOutUser() {
    auto& s = session;
    // Read before the listeners run, as they can reach the session too.
    const bool wasLocked = s.appLocked;
    // The parts' own state first, then the user database and the stream.
    signingOut_.notify();
    services_.database.closeUser();
    if (services_.closeStream) services_.closeStream();
    storage::setPreviousUser(services_.database, {});
    const QString previous = storage::dBizeText(s.currentUserName);
    // Whatever is not copied below falls back to its start-up value. A new Session field that has
    // to survive a sign-out must be added to this list.
    Session fresh;
    fresh.pastUser = previous;
    fresh.rememberMe = RememberMe::No;
    fresh.options = s.options;
    // These two options return to their defaults; the others stay as the last user had them.
    fresh.options.alwaysLockOn = true;
    fresh.options.mapLockDeviceOn = false;
    fresh.outdatedBuild = s.outdatedBuild;
    fresh.downloadNewAppURL = s.downloadNewAppURL;
    // The lock still stands at this point. backOutOfLockHandler takes it down at the end, when
    // currentUser is already 0 and the right bar therefore stays closed.
    fresh.appLocked = s.appLocked;
    s = fresh;
    // Nothing of the account stays in memory: no token, no passcode.
    services_.rest.setAuthToken({});
    shell_.bottomBar().clearPreviousHistory(true);
    shell_.setUpPage(core::PageKey::titlePage, 1);
    s.firstTimeUnlocking = true;
    auto& bar = shell_.rightBar();
    bar.rbFlashing = false;
    bar.setUpRbIcons();
    bar.setGrab(false);
    bar.rightBarClose();
    if (wasLocked) backOutOfLockHandler();
}

}  // namespace vellane::account
