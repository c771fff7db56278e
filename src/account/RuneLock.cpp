#include "account/RuneLock.h"

#include "account/Accounts.h"
#include "account/LockTexts.h"
#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "net/RestClient.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "platform/stage/Tween.h"
#include "shell/After.h"
#include "shell/Random.h"
#include "shell/Shell.h"
#include "storage/Database.h"
#include "storage/UserDatabase.h"

#include <QJsonObject>
#include <cmath>

namespace vellane::account {

using stage::EventType;
using stage::Handler;
using stage::TweenProperty;

namespace {
constexpr double kPageFade = 8.0 / 24;
constexpr double kGlowIn = 0.5;
constexpr double kGlowHoldMs = 100;
constexpr double kGlowOut = 0.5;
constexpr double kGearGuardMs = 5500;
constexpr double kReplyHoldMs = 500;

const QString kTooShortBar =
    "A passcode must be at least three runes long. You must hold and swipe across three runes.\rTapping will "
    "not "
    "suffice.";
const QString kTooShortOverlay =
    "Your passcode must be at least three runes long. You must hold and swipe across three runes. Tapping "
    "will not "
    "suffice.";
const QString kTooShortReadout = "Your passcode must be at least three runes long.";

QString tokenOf(const QByteArray& body) {
    const auto list = net::parseJSON(body);
    if (list.empty() || !list.front().isObject()) return {};
    return list.front().toObject().value("auth_token").toString();
}
}  // namespace

RuneLock::RuneLock(Accounts& accounts) : accounts_(accounts) {}
RuneLock::~RuneLock() = default;

QString RuneLock::randomPcMsg() const {
    auto& ctx = accounts_.shell().context();
    return ctx.words(shell::pickOne(ctx.random, texts::pcMsg()));
}

stage::ClipPtr RuneLock::rune(int n) const {
    return page_->child("runeHits")->child("rune_" + std::to_string(n));
}

stage::ClipPtr RuneLock::glow(int n) const {
    return page_->child("glows")->child("glow_" + std::to_string(n));
}

void RuneLock::catcher(bool up) {
    accounts_.shell().context().layers.invisilock->setVisible(up);
}

void RuneLock::lockTheApp(const LockOptions& options) {
    auto& shell = accounts_.shell();
    auto& ctx = shell.context();
    auto& s = accounts_.session;
    mode_ = options.mode;
    if ((mode_ == LockMode::Change || mode_ == LockMode::Locked) && accounts_.services().sendQueues)
        accounts_.services().sendQueues();
    s.loggingInNow = mode_ == LockMode::SignIn;
    s.appLocked = true;
    ++opening_;
    swipingOn_ = mousePressed_ = didyouhittherunes_ = changeCodePCConfirmed_ = confirming_ = false;
    tryCount_ = 0;
    codeReadoutMsg_ = randomPcMsg();
    if (page_) removePage();

    page_ = stage::ClipLibrary::make("LockPg");
    page_->setName("lockPage");
    const auto& l = ctx.layout;
    // A window wider than the portrait page (widescreen, or a square one) would
    // show the application beside the lock: the rune page then stands in the
    // middle of the area, at its height.
    const bool roomBeside = l.appWidth > core::Layout::baseAppWidth * core::Layout::appResizer + 0.5;
    const double r = l.widescreenAspect || roomBeside ? l.appHeight / page_->child("ground")->height()
                                                      : core::Layout::appResizer;
    const double pageLeft = l.widescreenAspect || roomBeside ? l.centerAlignH() - 240 * r : l.leftAlign();
    page_->setScale(r);
    page_->setPosition(pageLeft, l.topAlign());
    // The table covers the whole area in one piece, so that the ring's ground
    // meets the wood around it without a seam.
    auto back = stage::ClipLibrary::make("LockBack");
    back->setName("lockBack");
    page_->addChildAt(back, 0);
    back->setScale(1 / r);
    back->setWidth(l.appWidth / r);
    back->setHeight(l.appHeight / r);
    back->setPosition((l.leftAlign() - pageLeft) / r, 0);
    gearsFlipFlop_ = fws::pickIndex(ctx.random, 2) == 0 ? -1 : 0;
    // The lock lies above the page blockers, which guard the pages' fades and
    // must not cut a swipe short; dialogs stand over the lock.
    page_->setBlendMode(stage::BlendMode::Layer);
    page_->setAlpha(0);
    ctx.layers.lockPageHolder->addChild(page_);
    // A dialog of the page left open beneath the lock would take the lock's
    // words and, at the bar's next tap, give the page's bar back under it.
    if (mode_ == LockMode::Locked && shell.overlay().cancelOverlayOn()) shell.overlay().clickCancelOverlay();
    setUpBar(options.fromWhere);
    const auto opening = opening_;
    stage::tween(page_, {{TweenProperty::Alpha, 1}},
                 {.seconds = kPageFade, .ease = stage::Ease::SineIn, .onComplete = [this, opening] {
                      if (opening == opening_ && page_) installSwipe();
                  }});
    // Nothing of the right bar is to be reached while the lock is up.
    shell.rightBar().rightBarClose();
    shell.rightBar().setGrab(false);
}

void RuneLock::setUpBar(const QString& fromWhere) {
    auto& shell = accounts_.shell();
    auto& ctx = shell.context();
    auto& bar = shell.bottomBar();
    auto& s = accounts_.session;
    QString title = "Locked";
    QString text = ctx.words(texts::lockTheAppMsg).replace("--currentUserName--", s.currentUserName);
    switch (mode_) {
        case LockMode::SignIn:
            title = "Sign In";
            text = ctx.words(texts::lockTheAppMsgLI).replace("--unvalUser--", s.unvalUser);
            bar.setUpBB(
                "BB", "message", text, [this] { accounts_.backOutOfLock(); }, false, true);
            break;
        case LockMode::Set:
            title = "Your Passcode";
            bar.setUpBB(
                "BB", "message",
                "Swipe any combination of runes without lifting your finger. This passcode will be yours to "
                "sign "
                "into the Vellane. Tap here to go back.",
                [this] { accounts_.backOutOfLock(); }, false, true);
            codeReadoutMsg_ = "Swipe any combination of runes.";
            shell.overlay().makeCancelOverlay({.btnTxt = "Got It!", .bgAlpha = 0.9, .aboveBlockers = true});
            bar.setUpBB(
                "BB", "message",
                "This is the runic lock. Swipe any combination of runes without lifting your finger. This "
                "passcode will be yours to sign into the Vellane. The lock can be turned off in the options "
                "page "
                "after you log in.",
                {}, false);
            shell::after(250, [this, opening = opening_] {
                if (opening == opening_ && page_) glowDemonstration();
            });
            break;
        case LockMode::Change:
            title = "Change Your Passcode";
            bar.setUpBB("BB", "message", "Begin by entering your existing passcode.", {}, false, true);
            shell.overlay().makeCancelOverlay(
                {.btnTxt = "Go Back", .btnDoWhat = [this] { doneChangingPC(); }, .aboveBlockers = true});
            bar.setUpBB(
                "BB", "message",
                ctx.words(
                    "The ritual of changing your passcode is a simple one. Begin by entering your existing "
                    "passcode. If you find yourself here in error, tap Go Back to leave."),
                {}, false);
            break;
        case LockMode::Locked:
            // The idle lock writes its own bar text.
            if (fromWhere != "timeoutlockapp")
                bar.setUpBB(
                    "BB", "message", text, [this] { accounts_.recoverPC(); }, false, true);
            break;
    }
    bar.bbTitleSays(title);
}

void RuneLock::installSwipe() {
    auto& ctx = accounts_.shell().context();
    auto& reg = ctx.registry;
    reg.addEL(page_, EventType::MouseDown, Handler(this, &RuneLock::press), "lockPress");
    reg.addEL(ctx.stage, EventType::MouseUp, Handler(this, &RuneLock::release), "lockRelease");
    for (int n = 1; n <= 8; ++n) {
        reg.addEL(rune(n), EventType::MouseOver, Handler([this, n] { enterRune(n); }), "enterRune");
        glowing_[n - 1] = false;
    }
    runesCurrentlyGlowing_ = 0;
    reviewerAdmission();
}

void RuneLock::reviewerAdmission() {
    const auto& services = accounts_.services();
    if (mode_ != LockMode::SignIn || services.reviewerName.isEmpty()) return;
    if (accounts_.session.unvalUser.compare(services.reviewerName, Qt::CaseInsensitive) != 0) return;
    enteredPC_ = services.reviewerPasscode;
    mousePressed_ = true;
    didyouhittherunes_ = true;
    endSwipe();
}

void RuneLock::press(stage::Event& event) {
    // A page on its way out still takes presses until it is gone.
    if (!page_) return;
    mousePressed_ = true;
    didyouhittherunes_ = false;
    auto target = event.targetObject();
    for (int n = 1; n <= 8 && target; ++n) {
        auto hit = rune(n);
        for (auto at = target; at; at = at->parentPtr())
            if (at == hit) {
                countRune(n);
                return;
            }
    }
}

void RuneLock::enterRune(int n) {
    if (mousePressed_ && page_) countRune(n);
}

void RuneLock::countRune(int n) {
    didyouhittherunes_ = true;
    if (!swipingOn_) firstRuneOfSwipe();
    if (enteredPC_.size() < kMaxRunes && !glowing_[n - 1]) takeRune(n);
}

void RuneLock::firstRuneOfSwipe() {
    auto& shell = accounts_.shell();
    swipingOn_ = true;
    makeBBCodeReadout(codeReadoutMsg_);
    enteredPC_.clear();
    switch (mode_) {
        case LockMode::Locked:
            ++tryCount_;
            if (tryCount_ >= 2) {
                codeReadoutMsg_ = shell.context().words("Can't recall your passcode? Tap this bar.");
                shell.bottomBar().makeBBButton([this] { accounts_.recoverPC(); });
            }
            break;
        case LockMode::SignIn:
            ++tryCount_;
            break;
        case LockMode::Set:
            catcher(false);
            shell.bottomBar().makeBBButton([this] { confirmPC(); });
            break;
        case LockMode::Change:
            if (changeCodePCConfirmed_) {
                catcher(false);
                shell.bottomBar().makeBBButton([this] { confirmNewPC(); });
            }
            break;
    }
}

void RuneLock::makeBBCodeReadout(const QString& text) {
    auto& shell = accounts_.shell();
    auto& ctx = shell.context();
    const auto& l = ctx.layout;
    auto readout = stage::ClipLibrary::make("PasscodeReadout");
    readout->setName("readout");
    auto field = readout->field("txt");
    field->setWidth(l.appWidth - 80);
    field->setX(l.leftAlign() + 40);
    ctx.formatTxt(field, &text);
    readout->child("iconHolder")->setX(l.leftAlign() + l.appWidth / 2.0);
    shell.bottomBar().addContent(readout);
    shell.bottomBarMotion().bottomBarOpen();
}

void RuneLock::takeRune(int n) {
    auto& shell = accounts_.shell();
    auto& ctx = shell.context();
    glowing_[n - 1] = true;
    ++runesCurrentlyGlowing_;
    enteredPC_ += QString::number(n);
    // The rune's icon joins the read-out's row, which stays centred.
    auto parch = shell.bottomBar().parchment();
    auto readout = std::dynamic_pointer_cast<stage::Clip>(parch->childAt(parch->numChildren() - 1));
    if (readout && readout->name() == "readout") {
        auto row = readout->child("iconHolder");
        auto icon = stage::ClipLibrary::make("R" + std::to_string(n));
        icon->setX(row->numChildren() * 30.0);
        icon->setAlpha(0);
        row->addChild(icon);
        const auto& l = ctx.layout;
        row->setX(l.leftAlign() + l.appWidth / 2.0 - (row->numChildren() * 30.0) / 2);
        stage::tween(icon, {{TweenProperty::Alpha, 1}}, {.seconds = 0.25, .ease = stage::Ease::SineIn});
    }
    auto light = glow(n);
    const auto opening = opening_;
    stage::tween(light, {{TweenProperty::Alpha, 1}},
                 {.seconds = kGlowIn, .ease = stage::Ease::SineOut, .onComplete = [this, n, light, opening] {
                      stage::tween(light, {{TweenProperty::Alpha, 0}},
                                   {.seconds = kGlowOut,
                                    .ease = stage::Ease::SineIn,
                                    .delay = kGlowHoldMs / 1000,
                                    .onComplete = [this, n, opening] {
                                        if (opening != opening_) return;
                                        glowing_[n - 1] = false;
                                        --runesCurrentlyGlowing_;
                                    }});
                  }});
    moveGears();
}

void RuneLock::moveGears() {
    if (gearsMoving_) return;
    auto& ctx = accounts_.shell().context();
    gearsMoving_ = true;
    shell::after(kGearGuardMs, [this] { gearsMoving_ = false; });
    const double p = (fws::pickIndex(ctx.random, 3) + 4) / 10.0;
    const double d = gearsFlipFlop_ == 0 ? 1 : gearsFlipFlop_;
    const double a = d * 200 * p;
    auto gears = page_->child("gears");
    const std::array<std::pair<const char*, double>, 5> turns = {
        {{"g1", -a}, {"g2", a}, {"g3", -a}, {"g4", a / 2}, {"g5", 1.5 * a}}};
    for (const auto& [name, by] : turns) {
        auto gear = gears->child(name);
        const double seconds = (name[1] == '1' || name[1] == '2') ? 5 : 5.5;
        stage::tween(gear, {{TweenProperty::Rotation, std::round(gear->rotation() + by)}},
                     {.seconds = seconds, .ease = stage::Ease::BounceOut});
    }
    gearsFlipFlop_ = fws::pickIndex(ctx.random, 2) == 0 ? -1 : 0;
}

void RuneLock::release() {
    if (!mousePressed_ || !page_) return;
    endSwipe();
}

void RuneLock::endSwipe() {
    auto& shell = accounts_.shell();
    auto& ctx = shell.context();
    const auto& lines = texts::pcMsg();
    for (const auto& line : lines)
        if (ctx.words(line) == codeReadoutMsg_) {
            codeReadoutMsg_ = randomPcMsg();
            break;
        }
    mousePressed_ = false;
    swipingOn_ = false;
    if (mode_ == LockMode::SignIn || mode_ == LockMode::Locked) catcher(true);
    const bool setting = mode_ == LockMode::Set || (mode_ == LockMode::Change && changeCodePCConfirmed_);
    if (mode_ == LockMode::Set && enteredPC_.size() >= kMinRunes) {
        shell.dialog(
            "BB", ctx.words("Tap the button below to confirm your passcode or anywhere else to swipe again."),
            {.btnTxt = "Set Code", .btnDoWhat = [this] { confirmPC(); }, .aboveBlockers = true});
    }
    if (enteredPC_.size() < kMinRunes) {
        if (setting) {
            shell.dialog("BB", kTooShortOverlay, {.btnTxt = "", .aboveBlockers = true});
            makeBBCodeReadout(kTooShortReadout);
        } else {
            shell.bottomBar().setUpBB("BB", "message", kTooShortBar, {}, false);
        }
        catcher(false);
        return;
    }
    if (setting) return;
    postCheck();
}

void RuneLock::postCheck() {
    const QString sent = enteredPC_;
    const auto opening = opening_;
    auto answer = [this, sent, opening](int status, const QByteArray& body) {
        if (opening == opening_) checkReply(status, body, sent);
    };
    accounts_.send(
        {.method = net::Post,
         .page = net::RestPath("accounts") / accounts_.session.unvalUser,
         .success = [answer](const net::RestReply& r) { answer(r.status, r.body); },
         .body = QJsonObject{{"password", sent}},
         .fail = [answer](const net::RestFailure& f) { answer(f.status ? f.status : 400, f.body); },
         .withResponse = true,
         .tag = "checkPC"});
}

void RuneLock::checkReply(int status, const QByteArray& body, const QString& sent) {
    // The glows, the gears and the read-out finish before anything changes.
    if (runesCurrentlyGlowing_ > 0) {
        shell::after(kReplyHoldMs, [this, status, body, sent, opening = opening_] {
            if (opening == opening_ && page_) checkReply(status, body, sent);
        });
        return;
    }
    if (!didyouhittherunes_) {
        catcher(false);
        return;
    }
    if (status > 0 && status < 400) {
        accounts_.services().rest.setAuthToken(tokenOf(body));
        // The options and the address come with the accepted passcode, not with the look-up.
        const auto list = net::parseJSON(body);
        if (!list.empty()) accounts_.applyAccepted(list.front().toObject(), mode_ == LockMode::SignIn);
        // The digits that were checked, not those of a later swipe.
        accounts_.session.passCode = sent;
        confirmedPC();
    } else {
        incorrectPC();
    }
}

void RuneLock::confirmedPC() {
    auto& shell = accounts_.shell();
    auto& s = accounts_.session;
    catcher(false);
    if (s.acctFWSLocked) {
        showAccountLocked();
        return;
    }
    if (mode_ == LockMode::Change) {
        changeCodePCConfirmed_ = true;
        shell.dialog(
            "BB",
            "Good. Now, swipe any combination of runes to set your passcode. When satisfied with your new "
            "code, tap the bottom bar.",
            {.btnTxt = "", .aboveBlockers = true});
        codeReadoutMsg_ = shell.context().words("Tap this bar to confirm your code or swipe again.");
        return;
    }
    auto hold = shell.blockers().hold("confirmedPC");
    shell::after(100, [this, hold] {
        if (accounts_.services().openStream) accounts_.services().openStream(accounts_.session.currentUser);
        accounts_.shell().blockers().release(hold);
        accounts_.enterApp();
    });
}

void RuneLock::showAccountLocked() {
    accounts_.shell().dialog(
        "BB",
        "It seems as if your account has been locked by Fenwhistle Studios. If you believe this "
        "is in error, please contact them.",
        {.btnTxt = "Sign Out", .btnDoWhat = [this] { accounts_.signOutUser(); }, .aboveBlockers = true});
}

void RuneLock::incorrectPC() {
    auto& shell = accounts_.shell();
    auto& ctx = shell.context();
    auto& bar = shell.bottomBar();
    catcher(false);
    switch (mode_) {
        case LockMode::Change:
            // Leaving the change keeps the signed-in stream open.
            bar.setUpBB(
                "BB", "message", ctx.words(texts::incorrectPCccMsg), [this] { doneChangingPC(); }, false,
                true);
            break;
        case LockMode::SignIn:
            bar.setUpBB(
                "BB", "message",
                ctx.words(texts::incorrectPCliMsg).replace("--unvalUser--", accounts_.session.unvalUser),
                [this] { accounts_.backOutOfLock(); }, false, true);
            break;
        default:
            bar.setUpBB(
                "Locked", "message", ctx.words(texts::incorrectPCMsg), [this] { accounts_.recoverPC(); },
                false, true);
            break;
    }
}

void RuneLock::glowDemonstration() {
    catcher(true);
    const auto opening = opening_;
    for (int n = 1; n <= 8; ++n) {
        const double seconds = 0.4 + n * 0.1;
        auto light = glow(n);
        stage::tween(
            light, {{TweenProperty::Alpha, 1}},
            {.seconds = seconds,
             .ease = stage::Ease::SineIn,
             .onComplete = [this, n, light, seconds, opening] {
                 if (n != 8 || opening != opening_ || !page_) return;
                 for (int m = 1; m <= 8; ++m) {
                     const bool last = m == 8;
                     stage::tween(
                         glow(m), {{TweenProperty::Alpha, 0}},
                         {.seconds = 0.4 + m * 0.1, .ease = stage::Ease::SineIn, .onComplete = [this, last] {
                              if (last) catcher(false);
                          }});
                 }
                 (void)light;
                 (void)seconds;
             }});
    }
}

void RuneLock::confirmPC() {
    if (confirming_) return;
    confirming_ = true;
    auto& s = accounts_.session;
    s.passCode = enteredPC_;
    const QString code = enteredPC_;
    const auto opening = opening_;
    accounts_.send({.method = net::Post,
                    .page = net::RestPath("accounts") / s.createUN / "create",
                    .success =
                        [this, code, opening](const net::RestReply& reply) {
                            if (opening != opening_) return;
                            confirming_ = false;
                            if (reply.status < 200 || reply.status > 299) return;
                            auto& shell = accounts_.shell();
                            shell.dialog("BB", shell.context().words(texts::confirmPCMsg),
                                         {.addListener = false,
                                          .btnTxt = "Enter Vellane",
                                          .btnDoWhat = [this] { accounts_.doneMakingAcct(); },
                                          .aboveBlockers = true});
                            const auto list = net::parseJSON(reply);
                            const auto record = list.empty()
                                                    ? AccountRecord{}
                                                    : AccountRecord::fromJson(list.front().toObject());
                            accounts_.services().rest.setAuthToken(record.authToken);
                            accounts_.setUserStats(record);
                            accounts_.makeNewUserDB();
                        },
                    .body = QJsonObject{{"password", code}, {"email", s.createEM}, {"SessID", s.sessionID}},
                    .bodyKeyOrder = {"password", "email", "SessID"},
                    .fail =
                        [this, opening](const net::RestFailure&) {
                            if (opening != opening_) return;
                            confirming_ = false;
                            accounts_.backOutOfLockHandler(false, true);
                        },
                    .withResponse = true,
                    .tag = "confirmPC"});
}

void RuneLock::confirmNewPC() {
    auto& s = accounts_.session;
    const QString code = enteredPC_;
    accounts_.send(
        {.method = net::Put,
         .page = net::RestPath("accounts") / QString::number(s.currentUser),
         .success =
             [this, code](const net::RestReply& reply) {
                 auto& shell = accounts_.shell();
                 if (reply.status >= 400) {
                     shell.bottomBar().setUpBB(
                         "BB", "message", shell.context().words(texts::resetPCFail),
                         [this] { doneChangingPC(); }, false, true);
                     return;
                 }
                 shell.dialog(
                     "BB", texts::resetNewPassCodeMsg,
                     {.btnTxt = "Done", .btnDoWhat = [this] { doneChangingPC(); }, .aboveBlockers = true});
                 accounts_.session.passCode = code;
                 auto& services = accounts_.services();
                 storage::storePasscode(services.database, services.cipher, code, services.now());
                 services.rest.setAuthToken(tokenOf(reply.body));
             },
         .body = QJsonObject{{"password", code}},
         .fail =
             [this](const net::RestFailure&) {
                 auto& shell = accounts_.shell();
                 shell.bottomBar().setUpBB(
                     "BB", "message", shell.context().words(texts::resetPCFail), [this] { doneChangingPC(); },
                     false, true);
             },
         .withResponse = true,
         .tag = "confirmNewPC"});
}

void RuneLock::doneChangingPC() {
    accounts_.backOutOfLockHandler(false);
    shell::after(100, [this] {
        auto& shell = accounts_.shell();
        const auto& entry = shell.pages().pageDict.at(core::PageKey::config);
        shell.setUpBB(entry.bbTitle, "message", entry.bbMessage);
    });
}

void RuneLock::removePage() {
    if (!page_) return;
    auto& ctx = accounts_.shell().context();
    ctx.registry.removeEL(ctx.stage, EventType::MouseUp, Handler(this, &RuneLock::release));
    auto old = page_;
    page_ = nullptr;
    ++opening_;
    stage::tween(old, {{TweenProperty::Alpha, 0}},
                 {.seconds = 8.0 / 36, .ease = stage::Ease::SineIn, .onComplete = [&ctx, old] {
                      ctx.registry.killChild(old);
                  }});
}

}  // namespace vellane::account
