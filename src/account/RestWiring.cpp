#include "account/RestWiring.h"

#include "FWS/Random.h"
#include "account/Accounts.h"
#include "account/RuneLock.h"
#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "net/RestClient.h"
#include "shell/After.h"
#include "shell/Shell.h"
#include "storage/Text.h"

namespace vellane::account {

namespace {

constexpr double kRetryMs = 5000;

// The start-up's first requests go out while the intro still covers the
// whole window, bars included: their trouble is told on the intro itself,
// and the request is tried again by itself until the service answers.
bool sayOverIntro(shell::Shell& shell, const std::function<void()>& retry) {
    auto& ctx = shell.context();
    auto intro = std::dynamic_pointer_cast<stage::Clip>(ctx.layers.app->find("ourIntroduction"));
    if (!intro || !intro->visible() || !intro->stage() || !intro->find("logoAnim")) return false;
    auto panel = intro->child("logoAnim")->child("firstTimeMsg");
    auto field = panel->field("txt");
    struct Before {
        bool kept = false;
        QString text;
        bool shown = false;
    };
    auto& before = panel->data<Before>();
    if (!before.kept) before = {true, field->text(), panel->visible()};
    const QString message = ctx.words(
        "The Vellane cannot reach its service just now.\rIt tries again by itself; tap to try at once.");
    ctx.formatTxt(field, &message);
    panel->setAlpha(1);
    // Without a first-run download under way, no empty progress bar shows.
    for (const char* part : {"progressBack", "progressBar"}) panel->child(part)->setVisible(before.shown);
    panel->setVisible(true);

    auto done = std::make_shared<bool>(false);
    auto tap = std::make_shared<std::optional<stage::Handler>>();
    std::weak_ptr<stage::Clip> weakIntro = intro, weakPanel = panel;
    auto again = [&shell, done, tap, weakIntro, weakPanel, retry] {
        if (*done) return;
        *done = true;
        if (auto i = weakIntro.lock(); i && *tap)
            shell.context().registry.removeEL(i, stage::EventType::Click, **tap);
        if (auto p = weakPanel.lock()) {
            // The first-run text comes back while the request is out again.
            auto& b = p->data<Before>();
            p->field("txt")->setText(b.text);
            p->setVisible(b.shown);
            for (const char* part : {"progressBack", "progressBar"}) p->child(part)->setVisible(true);
            b.kept = false;
        }
        retry();
    };
    *tap = stage::Handler(again);
    ctx.registry.addEL(intro, stage::EventType::Click, **tap, "retryOverIntro");
    shell::after(kRetryMs, again);
    return true;
}

}  // namespace

void wireRestHooks(net::RestHooks& hooks, shell::Shell& shell, Accounts& accounts) {
    hooks.loadingOn = [&shell](const QString& message) {
        shell.loading().loadingOn({.where = "restAPI", .msg = message});
    };
    hooks.loadingOff = [&shell] { shell.loading().loadingOff("restAPI"); };
    hooks.loadingIsOn = [&shell] { return shell.loading().loadingIsOn(); };
    hooks.loadingProgress = [&shell](double fraction) { shell.loading().setProgress(fraction); };
    hooks.lockApp = [&accounts] { accounts.lock().lockTheApp({.fromWhere = "restAPI"}); };
    hooks.appLocked = [&accounts] { return accounts.session.appLocked; };
    hooks.loggingInNow = [&accounts] { return accounts.session.loggingInNow; };
    hooks.weakConnection = [&shell](const QString& message, std::function<void()> retry) {
        // The request is given up for now: nothing may stay blocked over the offer.
        shell.blockers().releaseHolds();
        shell.loading().loadingOff("weakConnection");
        // Failures that come fast show no overlay whose end would lower the catcher.
        shell.loading().lowerCatcher();
        if (sayOverIntro(shell, retry)) return;
        shell.setUpBB("BB", "message", shell.context().words(message), std::move(retry), false, true);
    };
    hooks.errorOverlay = [&shell](const QString& text) {
        shell.overlay().makeCancelOverlay({.txt = text, .btnTxt = "", .openbb = false});
    };
    hooks.credentials = [&accounts] {
        return std::pair{accounts.session.unvalUser, accounts.session.passCode};
    };
    hooks.random = [&shell](int n) { return fws::pickIndex(shell.context().random, n); };
}

}  // namespace vellane::account
