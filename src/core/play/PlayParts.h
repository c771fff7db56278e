#pragma once

// The parts of the application that live around the maps: the map room and
// page, the tile tools, the tokens, the games, chat and dice, and what the
// shell adds to them. Each is built by its own step of the start-up and kept
// here; the others reach it through its typed pointer, which stays null
// until that step has run.

#include "core/play/PlayState.h"

#include <memory>
#include <utility>
#include <vector>

namespace vellane::net {
class OutgoingQueue;
}
namespace vellane::maps {
class MapPage;
class MapRoom;
}  // namespace vellane::maps
namespace vellane::tiles {
class RowWriter;
class TileEditing;
}  // namespace vellane::tiles
namespace vellane::tokens {
class TokenPages;
class TokenPlacing;
}  // namespace vellane::tokens
namespace vellane::games {
class GamePages;
class InGame;
}  // namespace vellane::games
namespace vellane::chat {
class ChatPages;
}
namespace vellane::dice {
class DicePages;
}
namespace vellane::shell {
class Tutorials;
class AboutPage;
}  // namespace vellane::shell
namespace vellane::account {
class AccountPages;
}

namespace vellane::core {

class PlayParts {
public:
    PlayParts() = default;
    PlayParts(const PlayParts&) = delete;
    PlayParts& operator=(const PlayParts&) = delete;
    // Later parts hold references into earlier ones: they go first.
    ~PlayParts() {
        while (!owned_.empty()) owned_.pop_back();
    }

    // Builds a part and keeps it for the run.
    template <class T, class... Args>
    T& make(Args&&... args) {
        auto part = std::make_shared<T>(std::forward<Args>(args)...);
        owned_.push_back(part);
        return *part;
    }

    PlayState state;

    shell::Tutorials* tutorials = nullptr;
    account::AccountPages* accountPages = nullptr;
    shell::AboutPage* about = nullptr;
    net::OutgoingQueue* queue = nullptr;
    // Every changed row of the open map or game leaves by it.
    tiles::RowWriter* rows = nullptr;
    maps::MapPage* mapPage = nullptr;
    maps::MapRoom* mapRoom = nullptr;
    tiles::TileEditing* tiles = nullptr;
    tokens::TokenPages* tokenPages = nullptr;
    tokens::TokenPlacing* tokenPlacing = nullptr;
    games::GamePages* gamePages = nullptr;
    games::InGame* inGame = nullptr;
    chat::ChatPages* chat = nullptr;
    dice::DicePages* dice = nullptr;

private:
    std::vector<std::shared_ptr<void>> owned_;
};

}  // namespace vellane::core
