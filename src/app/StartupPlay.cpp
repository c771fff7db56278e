#include "app/Startup.h"
#include "core/play/PlayParts.h"

namespace vellane {

core::PlayState& Startup::playState() {
    return play_->state;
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
