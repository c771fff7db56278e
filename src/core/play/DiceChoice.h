#pragma once

// What the dice roller rolls for, and as which token. The dice pages change
// it; the map page and the placed tokens go through the same operations.

#include <QString>
#include <cstdint>
#include <optional>

namespace vellane::core {

// The roller's sub-page: its defaults, the user's characters, or a game,
// whose tokens, host and chat the rolls are for.
class RollerGame {
public:
    RollerGame() = default;
    static RollerGame defaults() { return RollerGame(kDefaults); }
    static RollerGame characters() { return RollerGame(kCharacters); }
    static RollerGame game(std::int64_t id) { return RollerGame(id); }

    bool isDefaults() const { return key_ == kDefaults; }
    bool isCharacters() const { return key_ == kCharacters; }
    std::optional<std::int64_t> gameId() const { return key_ >= 0 ? std::optional(key_) : std::nullopt; }
    // The number a roll and the chat's newest room carry: -2 for the
    // defaults, -1 for the characters, which name no room.
    std::int64_t key() const { return key_; }
    bool operator==(const RollerGame&) const = default;

private:
    static constexpr std::int64_t kDefaults = -2, kCharacters = -1;
    explicit RollerGame(std::int64_t key) : key_(key) {}
    std::int64_t key_ = kDefaults;
};

class DiceChoice {
public:
    // The tray's entry of a design chosen on the characters' sub-page,
    // which lies on no map.
    static constexpr std::int64_t kCharacterEntry = -98;
    // What a roll and the stored dice sets carry for no token.
    static constexpr std::int64_t kNoToken = -1;

    const RollerGame& rollerGame() const { return rollerGame_; }
    // The host of the roller's game, to whom hidden rolls go.
    std::optional<std::int64_t> host() const { return host_; }
    // The token as which the user rolls: its tray entry (the placement row
    // in a game), its design and its label; none rolls as the user.
    std::optional<std::int64_t> entry() const { return entry_; }
    std::optional<std::int64_t> design() const { return design_; }
    const QString& tokenName() const { return tokenName_; }
    // The design's key for its dice sets and for a roll.
    std::int64_t designKey() const { return design_.value_or(kNoToken); }
    std::int64_t entryKey() const { return entry_.value_or(kNoToken); }
    bool isChosen(std::int64_t entry, std::int64_t design) const {
        return entry_ == entry && design_ == design;
    }

    void showSubPage(RollerGame game) { rollerGame_ = game; }
    void hostNamed(std::optional<std::int64_t> host) { host_ = host; }
    // A game's map page was set up: the roller rolls for that game, and no
    // design is chosen for it yet.
    void enteredGame(std::int64_t gameId, std::optional<std::int64_t> host) {
        rollerGame_ = RollerGame::game(gameId);
        host_ = host;
        design_.reset();
    }
    // A token tapped on the map; true when its design differs from the one
    // chosen before.
    bool rollAs(std::optional<std::int64_t> entry, std::optional<std::int64_t> design, const QString& name) {
        const bool changed = design_ != design;
        choose(entry, design, name);
        return changed;
    }
    // Chosen in the roller's tray.
    void choose(std::optional<std::int64_t> entry, std::optional<std::int64_t> design, const QString& name) {
        entry_ = entry;
        design_ = design;
        tokenName_ = name;
    }
    void rename(const QString& name) { tokenName_ = name; }
    void rollAsUser() { choose(std::nullopt, std::nullopt, QString()); }
    // Signed out: the roller starts on its defaults again.
    void reset() { *this = DiceChoice(); }

private:
    RollerGame rollerGame_;
    std::optional<std::int64_t> host_;
    std::optional<std::int64_t> entry_;
    std::optional<std::int64_t> design_;
    QString tokenName_;
};

}  // namespace vellane::core
