#include "account/RestWiring.h"

#include "FWS/Random.h"
#include "account/Accounts.h"
#include "account/RuneLock.h"
#include "net/RestClient.h"
#include "shell/Shell.h"
#include "storage/Text.h"

namespace vellane::account {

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
