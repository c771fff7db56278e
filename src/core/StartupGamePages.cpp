/*
 * Builds the game pages and supplies them with the shell, the shared play state, the random source
 * and a set of service callbacks. The shell parts, services and play_ must exist before it runs.
 */
#include "account/Accounts.h"
#include "core/Startup.h"
#include "core/StartupShell.h"
#include "core/play/PlayParts.h"
#include "core/services/Services.h"
#include "games/room/GamePages.h"
#include "net/RestClient.h"
#include "shell/Shell.h"

#include <QDateTime>

namespace vellane {

void Startup::buildGamePages() {
    auto& session = shellParts_->accounts->session;
    // The session is read at each call, so a new user or a changed masking option takes effect
    // without rebuilding the pages.
    play_->gamePages = &play_->make<games::GamePages>(
        *shellParts_->shell, play_->state, *shellParts_->random,
        games::GamePagesServices{
            .db = services_->database,
            .send = [this](net::RestCall call) { services_->rest->restAPI(std::move(call)); },
            .now = [] { return QDateTime::currentMSecsSinceEpoch(); },
            .currentUser = [&session] { return session.currentUser; },
            .currentUserName = [&session] { return session.currentUserName; },
            .useMaskingOn = [&session] { return session.options.useMaskingOn; },
        });
}

}  // namespace vellane
