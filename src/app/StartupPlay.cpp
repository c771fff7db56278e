#include "app/Startup.h"
#include "app/StartupShell.h"
#include "core/play/PlayParts.h"

namespace vellane {

core::PlayState& Startup::playState() {
    return play_->state;
}

shell::Shell& Startup::shell() {
    return *shellParts_->shell;
}

void Startup::buildPlay() {
    // In this order: each part may reach those built before it.
    buildAccountPages();
    buildMapPage();
    buildMapRoom();
    buildTileEditing();
    buildTokenPages();
    buildTokenPlacing();
    buildGamePages();
    buildInGame();
    buildChatAndDice();
}

}  // namespace vellane
