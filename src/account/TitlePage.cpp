#include "account/TitlePage.h"

#include "account/Accounts.h"
#include "account/RuneLock.h"
#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "net/RestClient.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "platform/stage/Timer.h"
#include "shell/InputBox.h"
#include "shell/Random.h"
#include "shell/Shell.h"
#include "storage/Database.h"
#include "storage/PasscodeCipher.h"
#include "storage/Text.h"
#include "storage/UserDatabase.h"

#include <QFileInfo>
#include <QJsonObject>

namespace vellane::account {

using stage::EventType;
using stage::Handler;

namespace {
const QString kExitMsg = QStringLiteral("If your adventures have truly come to an end for now, so be it.");

AccountRecord firstRecord(const net::RestReply& reply) {
    const auto list = net::parseJSON(reply);
    if (list.empty() || !list.front().isObject()) return {};
    return AccountRecord::fromJson(list.front().toObject());
}
}  // namespace

stage::ClipPtr TitlePage::content() const {
    return accounts_.shell().pages().getTheContent("title page");
}

QString TitlePage::unknownAccountMessage(const QString& typed) {
    if (typed.contains('@') && typed.contains('.'))
        return "We don't recognize the email address " + typed +
               ". Check your spelling or try signing in with your user name.";
    return "We don't recognize anyone by the name " + typed +
           ". Check your spelling or try signing in with your email address.";
}

void TitlePage::setUpTitlePg() {
    auto& shell = accounts_.shell();
    auto& ctx = shell.context();
    auto& reg = ctx.registry;
    auto& s = accounts_.session;
    auto page = content();
    auto box = page->child("userName");
    shell::setTextField(reg, box, storage::unDBizeText(s.pastUser));
    auto field = box->field("txt");
    field->setMaxChars(60);
    reg.addEL(page->child("login_btn"), EventType::Click, Handler(this, &TitlePage::checkCreds),
              "checkCreds");
    reg.addEL(page->child("createAcct_btn"), EventType::Click,
              Handler([&shell] { shell.setUpPage(core::PageKey::createAcct); }), "createAnAcct");
    reg.addEL(page->child("forgotLogin_btn"), EventType::Click,
              Handler([&shell] { shell.setUpPage(core::PageKey::forgotLogin); }), "forgotLogin");
    std::weak_ptr<stage::TextField> weak = field;
    reg.addEL(field, EventType::FocusOut, Handler([weak] {
                  if (auto f = weak.lock()) f->setText(core::removeSpaces(f->text()));
              }),
              "cleanUpExtraSpaces");
    reg.addEL(page->child("clearLocalData"), EventType::Click, Handler([this] { accounts_.clickResetApp(); }),
              "clickResetApp");
    reg.addEL(page->child("changeFont_btn"), EventType::Click, Handler(this, &TitlePage::clickChangeFont),
              "clickChangeFont");
    auto exit = page->child("exitApp");
    exit->setVisible(!accounts_.services().isIOS);
    reg.addEL(exit, EventType::Click, Handler(this, &TitlePage::clickExitApp), "clickExitApp");

    auto rip = page->child("pageRip");
    rip->field("versionNumber")->setText(accounts_.services().versionT + accounts_.services().versionN);
    rip->setScale(1 / core::Layout::appResizer);
    rip->setPosition(ctx.layout.rightAlign() / core::Layout::appResizer,
                     ctx.layout.bottomAlign() / core::Layout::appResizer);

    fontSwitch_ = ctx.readabilityMode ? 1 : 0;
    page->child("changeFont_btn")->gotoAndStop(fontSwitch_ + 1);

    if (!s.pastUser.isEmpty() && s.rememberMe == RememberMe::NotSureYet) {
        accounts_.send({.method = net::Get,
                        .page = net::RestPath("accounts") / storage::unDBizeText(s.pastUser),
                        .success = [this](const net::RestReply& reply) { checkPastUser(firstRecord(reply)); },
                        .turnLoadingOff = false,
                        .tag = "checkPastUser"});
    } else {
        if (accounts_.services().introOut) accounts_.services().introOut();
    }
}

void TitlePage::checkPastUser(const AccountRecord& record) {
    auto& shell = accounts_.shell();
    auto& s = accounts_.session;
    shell.loading().loadingOff("checkPastUser");
    s.options.rememberMeOn = record.options.rememberMeOn;
    if (s.options.rememberMeOn && s.rememberMe == RememberMe::NotSureYet) s.rememberMe = RememberMe::Yes;
    if (s.rememberMe == RememberMe::Yes && !s.outdatedBuild) {
        checkCreds();
        return;
    }
    if (accounts_.services().introOut) accounts_.services().introOut();
    if (s.outdatedBuild) showUpdateNotice();
}

void TitlePage::showUpdateNotice() {
    auto& shell = accounts_.shell();
    auto& ctx = shell.context();
    const auto& l = ctx.layout;
    auto notice = stage::ClipLibrary::make(l.widescreenAspect ? "UpdateApp_ws" : "UpdateApp_pg");
    notice->setName("updateNotice");
    notice->setScale(core::Layout::appResizer);
    notice->setBlendMode(stage::BlendMode::Layer);
    if (l.widescreenAspect) {
        notice->setPosition(l.leftAlign(), l.topAlign());
        const double w = notice->width(), h = notice->height();
        if (w < l.appWidth || h < l.appHeight) {
            notice->setScale(notice->scaleX() * std::max(l.appWidth / w, l.appHeight / h));
            notice->setPosition(l.leftAlign() - (notice->width() - l.appWidth) / 2,
                                l.topAlign() - (notice->height() - l.appHeight) / 2);
        }
    } else {
        notice->setPosition(l.leftAlign(), l.topAlign());
    }
    notice->field("versionNumber")->setText(accounts_.services().versionT + accounts_.services().versionN);
    auto msg = notice->field("msg");
    const QString text = msg->text();
    ctx.formatTxt(msg, &text);
    auto& app = *ctx.layers.app;
    app.addChildAt(notice, app.childIndex(*ctx.layers.rightBar));
    ctx.registry.addEL(notice, EventType::Click, Handler([this] {
                           const auto& url = accounts_.session.downloadNewAppURL;
                           if (!url.isEmpty() && accounts_.services().openUrl)
                               accounts_.services().openUrl(url);
                       }),
                       "clickUpdateApp");
    auto timer = std::make_shared<stage::Timer>(1000, 1);
    timer->addEventListener(EventType::TimerComplete, [timer, &shell]() mutable {
        shell.bottomBarMotion().bottomBarClose();
        timer.reset();
    });
    timer->start();
}

void TitlePage::clickExitApp() {
    accounts_.shell().dialog("BB", kExitMsg, {.btnTxt = "Exit", .aboveBlockers = true},
                             [this] { accounts_.exitConfirmed.notify(); });
}

void TitlePage::clickChangeFont() {
    auto& shell = accounts_.shell();
    auto& ctx = shell.context();
    fontSwitch_ = 1 - fontSwitch_;
    ctx.readabilityMode = fontSwitch_ == 1;
    if (auto page = content()) page->child("changeFont_btn")->gotoAndStop(fontSwitch_ + 1);
    ctx.fixTextFields(shell.bottomBar().clip());
    ctx.fixTextFields(ctx.layers.rightBar);
    ctx.fixTextFields(content());
    if (ctx.readabilityMode)
        shell.dialog(
            "BB",
            "You have turned on a more readable font for the app. To continue using this font after making "
            "an account, you need to turn on readability mode in the options in the right bar.");
}

void TitlePage::checkCreds() {
    auto& shell = accounts_.shell();
    auto page = content();
    if (!page) return;
    const QString typed = shell::boxText(page->child("userName"));
    if (typed.isEmpty()) {
        shell.bottomBar().makeBBMessage("I mean...\rYou have to write something.", true);
    } else {
        auto hold = shell.blockers().hold("checkCreds");
        accounts_.send({.method = net::Get,
                        .page = net::RestPath("accounts") / typed,
                        .success =
                            [this, typed, hold](const net::RestReply& reply) {
                                accounts_.shell().loading().loadingOff("checkCreds");
                                accounts_.shell().blockers().release(hold);
                                checkTheCreds(typed, firstRecord(reply));
                            },
                        .turnLoadingOff = false,
                        .tag = "checkCreds"});
    }
    shell.bottomBarMotion().bottomBarOpen();
}

void TitlePage::checkTheCreds(const QString& typed, const AccountRecord& record) {
    auto& s = accounts_.session;
    if (!record.exists) return;
    if (!*record.exists) {
        accounts_.shell().dialog("BB", unknownAccountMessage(typed), {.btnTxt = ""});
        return;
    }
    s.unvalUser = typed;
    s.currentUser = record.id;
    s.currentUserName = record.userName;
    s.options.alwaysLockOn = record.options.alwaysLockOn;
    s.firstTimeUnlocking = true;
    // The stored name is compared in its readable form, so that ' and & match.
    if (record.options.alwaysLockOn || typed != storage::unDBizeText(s.pastUser)) {
        accounts_.setUserStats(record);
        // A remembered account that locks on sign-in still shows its lock:
        // the intro that covered the look-up goes first.
        if (accounts_.services().introOut) accounts_.services().introOut();
        accounts_.lock().lockTheApp({.mode = LockMode::SignIn});
        return;
    }
    enterRemembered(typed, record);
}

// The previous user with the lock on sign-in off: the saved passcode is
// posted without the lock.
void TitlePage::enterRemembered(const QString& typed, const AccountRecord& record) {
    auto& s = accounts_.session;
    auto& db = accounts_.services().database;
    const QString path = accounts_.userDbPath();
    if (!QFileInfo::exists(path)) {
        // Nothing saved on this device: the lock asks for the passcode.
        passcodeRefused(record);
        return;
    }
    if (!db.userOpen() || db.userPath() != path) db.openUser(path);
    std::optional<QString> saved;
    try {
        const auto rows =
            db.callDB(storage::Db::User, "savedPC", "PC", {.clause = "WHERE id = ?", .values = {1}});
        if (!rows.empty()) saved = accounts_.services().cipher.decrypt(rows.front()["PC"].toText());
    } catch (const std::exception&) {
    }
    if (!saved) {
        // The device forgets its previous user; the lock asks for the passcode.
        storage::setPreviousUser(db, {});
        s.pastUser.clear();
        passcodeRefused(record);
        return;
    }
    s.passCode = *saved;
    accounts_.send({.method = net::Post,
                    .page = net::RestPath("accounts") / typed,
                    .success =
                        [this, record](const net::RestReply& reply) {
                            accounts_.setUserStats(record);
                            if (reply.status >= 400) return passcodeRefused(record);
                            const auto list = net::parseJSON(reply);
                            const QJsonObject answer = list.empty() ? QJsonObject() : list.front().toObject();
                            accounts_.services().rest.setAuthToken(answer.value("auth_token").toString());
                            // The options and the address come with the accepted passcode, as on the lock.
                            accounts_.applyAccepted(answer, true);
                            if (accounts_.session.acctFWSLocked) {
                                // As the lock page treats an account that its maker locked.
                                if (accounts_.services().introOut) accounts_.services().introOut();
                                accounts_.lock().lockTheApp({.mode = LockMode::SignIn});
                                accounts_.lock().showAccountLocked();
                                return;
                            }
                            accounts_.enterApp();
                        },
                    .body = QJsonObject{{"password", s.passCode}},
                    .fail = [this, record](const net::RestFailure&) { passcodeRefused(record); },
                    .withResponse = true,
                    .tag = "credsSuccess"});
}

void TitlePage::passcodeRefused(const AccountRecord& record) {
    accounts_.setUserStats(record);
    if (accounts_.services().introOut) accounts_.services().introOut();
    accounts_.lock().lockTheApp({.mode = LockMode::SignIn});
}

}  // namespace vellane::account
