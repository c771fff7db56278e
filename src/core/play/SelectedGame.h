#pragma once

// The game chosen last: opened, joined or created in the game room, or the
// room that the chat shows while no game is open. The dice roller opens on
// it. Only the operations below change it; nobody acts on a change as it
// happens, so it announces none.

#include <cstdint>
#include <optional>

namespace vellane::core {

class SelectedGame {
public:
    // None, or the game's id (or the chat room's).
    std::optional<std::int64_t> id() const { return id_; }

    // A game opened, joined or created; 0 (no game) chooses none.
    void choose(std::int64_t id) { id_ = id == 0 ? std::nullopt : std::optional(id); }
    // The room the chat shows while no game is open; its general room, 0,
    // names no game.
    void chatShows(std::int64_t room) { choose(room); }
    // The game was left: it is chosen no longer.
    void left(std::int64_t id) {
        if (id_ == id) id_.reset();
    }
    // Signed out.
    void forget() { id_.reset(); }

private:
    std::optional<std::int64_t> id_;
};

}  // namespace vellane::core
