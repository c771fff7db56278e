#include "account/RestWiring.h"

#include "account/Accounts.h"
#include "account/RuneLock.h"
#include "core/Intro.h"
#include "net/Retry.h"
#include "shell/Random.h"
#include "shell/ServiceTexts.h"
#include "shell/Shell.h"

namespace vellane::account {

namespace {

using namespace std::chrono_literals;

// A start-up request told on the intro goes out again by itself this soon.
constexpr net::RetryPolicy kOverIntro{.attempts = 1, .delay = 5000ms};

// The start-up's first requests go out while the intro still covers the
// whole window, bars included: their trouble is told on the intro itself,
// and the request is tried again by itself until the service answers.
bool sayOverIntro(core::Intro& intro, shell::Shell& shell, const std::function<void()>& retry) {
    if (!intro.showNotice(shell.context().words(shell::kCannotReachOverIntro))) return false;
    struct Pending {
        net::Retry later{kOverIntro, io::applicationClock()};
        core::Connection tap;
        bool done = false;
    };
    auto pending = std::make_shared<Pending>();
    std::weak_ptr<Pending> weak = pending;
    auto again = [&intro, weak, retry] {
        const auto p = weak.lock();
        if (!p || p->done) return;
        p->done = true;
        p->later.cancel();
        p->tap.disconnect();
        intro.endNotice();
        retry();
    };
    // The tap's listener holds the pending retry until one of the two runs it.
    pending->tap = intro.noticeTapped().connect([pending, again] { again(); });
    pending->later.later(again);
    return true;
}

}  // namespace

net::LoadingTiming restLoadingTiming() {
    return {.slowAfter = 2500ms, .gateLooksBeforeSlow = 100, .progressAfter = 2000ms, .progressStep = 250ms};
}

QString loadingText(net::LoadingCause cause, fws::RandomSource& random) {
    if (cause == net::LoadingCause::TryingAgain) return {};
    return shell::pickOne(random, shell::connectErrorTexts());
}

void wireRestHooks(net::RestHooks& hooks, shell::Shell& shell, Accounts& accounts, core::Intro& intro) {
    hooks.loadingOn = [&shell](net::LoadingCause cause) {
        shell.loading().loadingOn({.where = "restAPI", .msg = loadingText(cause, shell.context().random)});
    };
    hooks.loadingOff = [&shell] { shell.loading().loadingOff("restAPI"); };
    hooks.loadingIsOn = [&shell] { return shell.loading().loadingIsOn(); };
    hooks.loadingProgress = [&shell](double fraction) { shell.loading().setProgress(fraction); };
    hooks.lockApp = [&accounts] { accounts.lock().lockTheApp({.fromWhere = "restAPI"}); };
    hooks.appLocked = [&accounts] { return accounts.session.appLocked; };
    hooks.weakConnection = [&shell, &accounts, &intro](std::function<void()> retry) {
        // The request is given up for now: nothing may stay blocked over the offer.
        shell.blockers().releaseHolds();
        shell.loading().loadingOff("weakConnection");
        // Failures that come fast show no overlay whose end would lower the catcher.
        shell.loading().lowerCatcher();
        if (sayOverIntro(intro, shell, retry)) return;
        const QString& message = shell::weakConnectionText(accounts.session.loggingInNow);
        shell.setUpBB("BB", "message", shell.context().words(message), std::move(retry), false, true);
    };
    hooks.errorOverlay = [&shell] {
        shell.overlay().makeCancelOverlay({.txt = shell::kServerError, .btnTxt = "", .openbb = false});
    };
    hooks.credentials = [&accounts] {
        return std::pair{accounts.session.unvalUser, accounts.session.passCode};
    };
    hooks.loadingTiming = restLoadingTiming();
}

}  // namespace vellane::account
