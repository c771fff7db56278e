#include "account/options/AccountActions.h"

#include "account/Accounts.h"
#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "net/RestClient.h"
#include "platform/io/Http.h"
#include "shell/After.h"
#include "shell/Shell.h"
#include "storage/Database.h"

namespace vellane::account {

using stage::EventType;
using stage::Handler;

AccountActions::AccountActions(Accounts& accounts) : accounts_(accounts) {}
AccountActions::~AccountActions() = default;

void AccountActions::ask(const QString& button, const QString& text, std::function<void()> action) {
    // Questions and notices of the account leave the bar's history as it is.
    auto& shell = accounts_.shell();
    shell.overlay().makeCancelOverlay({.btnTxt = button});
    shell.bottomBar().setUpBB("Options", "message", text, std::move(action), false, true);
}

void AccountActions::clickSignOut() {
    accounts_.shell().dialog(
        "Options", "Are you quite certain you wish to leave, possibly to return under a different name?",
        {.btnTxt = "Sign Out"}, [this] { accounts_.signOutUser(); });
}

void AccountActions::clickDeleteAcct() {
    ask("Delete It!",
        "Tapping the button below will delete your account and all data stored on our system. This cannot be "
        "undone.",
        [this] {
            std::weak_ptr<bool> alive = alive_;
            // The first question has faded out by then.
            shell::after(500, [this, alive] {
                if (alive.expired()) return;
                ask("Yes, Delete It!",
                    "Are you completely sure that you want to delete your account? If so, tap the button "
                    "below.",
                    [this] { deleteAccount(); });
            });
        });
}

void AccountActions::deleteAccount() {
    const auto account = accounts_.session.currentUser;
    if (account == 0) return;
    std::weak_ptr<bool> alive = alive_;
    accounts_.send({.method = net::Delete,
                    .page = net::RestPath("accounts") / QString::number(account),
                    .success =
                        [this, alive](const net::RestReply&) {
                            if (!alive.expired()) accountDeleted();
                        },
                    .tag = "clickDeleteAcct"});
}

void AccountActions::accountDeleted() {
    auto& shell = accounts_.shell();
    ask("", "Your account was successfully deleted.", {});
    auto lock = shell.context().layers.invisilock;
    lock->setVisible(true);
    // The next click signs out; the loading overlay's end leaves the catcher up.
    shell.loading().holdCatcher(true);
    auto handler = std::make_shared<std::optional<Handler>>();
    *handler = Handler([this, handler, lock] {
        auto& reg = accounts_.shell().context().registry;
        accounts_.shell().loading().holdCatcher(false);
        lock->setVisible(false);
        reg.removeEL(lock, EventType::Click, **handler);
        handler->reset();
        accounts_.session.pastUser.clear();
        accounts_.session.currentUserName.clear();
        accounts_.signOutUser();
        accounts_.session.pastUser.clear();
    });
    shell.context().registry.addEL(lock, EventType::Click, **handler, "acctDeleted");
}

QString AccountActions::contactMailLink(const QString& address) {
    return "mailto:" + address +
           "?subject=Vellane%20Issue%20(sadface)&body=Kindly%20fill%20out%20the%20information%20below.%0D"
           "___________%0D%0DYour%20Vellane%20account%20name:%0D%0DThe%20email%20address%20associated%20with%"
           "20your%20Vellane%20account:%0D%0DExplain%20your%20issue%20with%20as%20much%20detail%20as%"
           "20possible.%"
           "20Attach%20screenshots%20if%20applicable.%0D%0D%0D%0D";
}

void AccountActions::clickContactUs() {
    accounts_.shell().dialog(
        "Options",
        "Having an issue? We definitely want to help. Toss us an email and let us know what you've run into. "
        "Screenshots help!",
        {.btnTxt = "Email Now"}, [this] {
            const auto& s = accounts_.services();
            if (s.openUrl && !s.contactMail.isEmpty()) s.openUrl(contactMailLink(s.contactMail));
        });
}

void AccountActions::clickUploadLocal() {
    const auto& s = accounts_.services();
    auto& shell = accounts_.shell();
    if (!s.http || !s.database.userOpen()) return;
    const QString mail = s.contactMail.isEmpty() ? QStringLiteral("our support address") : s.contactMail;
    const auto report = [this, mail](bool uploaded) {
        auto& sh = accounts_.shell();
        sh.loading().loadingOff("clickUploadLocal");
        sh.overlay().makeCancelOverlay({.btnTxt = ""});
        sh.bottomBar().setUpBB(
            "BB", "message",
            uploaded ? "Your local database has been uploaded to our server. Please contact us at " + mail +
                           " to get the data issue resolved."
                     : "Your local database could not be uploaded to our server. Please contact us at " +
                           mail + " to help get the issue resolved.",
            {}, true, true);
    };
    io::HttpRequest request{
        .method = io::HttpMethod::Post,
        .url =
            (s.serviceBase + "upload?accountName=" + QString::number(accounts_.session.currentUser)).toUtf8(),
        .headers = {{"Authorization", "Bearer " + s.rest.authToken().toUtf8()}}};
    // The user database keeps a write-ahead log: until it is folded into the
    // file, the file alone may hold next to nothing of the account's data.
    try {
        s.database.connection(storage::Db::User).exec("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const std::exception&) {
        // A busy log still leaves the file consistent; what it holds goes.
    }
    shell.loading().loadingOn({.where = "clickUploadLocal"});
    std::weak_ptr<bool> alive = alive_;
    s.http->upload(std::move(request), {.field = "db", .filePath = s.database.userPath()},
                   {.finished =
                        [alive, report](int status, const QByteArray&) {
                            // An error status is no upload.
                            if (!alive.expired()) report(status > 0 && status < 400);
                        },
                    .failed =
                        [alive, report](const io::HttpFailure&) {
                            if (!alive.expired()) report(false);
                        }});
}

void AccountActions::viewPatchNotes() {
    const auto& s = accounts_.services();
    if (s.openUrl && !s.patchNotesUrl.isEmpty()) s.openUrl(s.patchNotesUrl);
}

}  // namespace vellane::account
