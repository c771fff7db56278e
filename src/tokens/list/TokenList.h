#pragma once

// The strip of one kind's designs in the bottom bar, headed by its button.
// Off the map a tap on a token chooses it for the designer and puts the
// mover on it (copy, delete, a step left or right); over a map a tap or a
// press chooses it for placing. A long strip builds only the tokens near the
// bar. A place missing from the kind's order is repaired at the service and
// locally.

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "shell/LazyStrip.h"
#include "tokens/TokenBuilder.h"
#include "tokens/TokenListUpdate.h"
#include "tokens/TokenOrder.h"
#include "tokens/TokenSaving.h"
#include "tokens/designer/DesignerRules.h"

#include "storage/Database.h"

#include <functional>
#include <memory>

namespace vellane::shell {
class Shell;
}

namespace vellane::tokens {

struct TokenListHooks {
    // The download sync, then `done`.
    std::function<void(std::function<void()> done)> syncServer;

    // The token pages wire every one.
    void listUnset(core::UnsetHooks& unset) const { VELLANE_NEED_HOOKS(unset, "TokenListHooks", syncServer); }
};

class TokenList {
public:
    TokenList(shell::Shell& shell, storage::Database& db, TokenBuilder& builder, TokenSaver& saver,
              TokenOrder& order, TokenListHooks hooks);
    ~TokenList();
    TokenList(const TokenList&) = delete;
    TokenList& operator=(const TokenList&) = delete;
    const TokenListHooks& hooks() const { return hooks_; }

    // The create button off a map: a new design is begun.
    core::Signal<> createTapped;
    // A design was deleted: its placed tokens leave the open map.
    core::Signal<std::int64_t> designDeleted;
    // The chosen token moved to another place in the order.
    core::Signal<int> selectedMoved;

    // Builds the kind's list in the bottom bar ("tokenList-pc" and its kin).
    void getTokenList(TokenKind which);
    // Builds the token of `filesInd` in the kind's order: before the built ones
    // when `front`, else after them.
    void loadBBToken(TokenKind which, int filesInd, std::optional<int> zInd = std::nullopt);
    // One step of the lazy strip.
    void checkBBChildren();

    // The mover of the chosen token.
    void addTMover(const stage::ClipPtr& token);
    void removeTMovers();

    // A save has completed: the list follows it.
    void savedDesign(const SavedDesign& saved);

    TokenKind whichTokenPage() const { return which_; }
    int tokenAmt() const { return tokenAmt_; }
    // The list's clip while it is built; its strip and the strip's tokens.
    stage::ClipPtr list() const { return list_.lock(); }
    stage::ClipPtr strip() const;
    stage::ClipPtr items() const;
    // The design chosen in the list (the one the mover is on), 0 for none.
    std::int64_t clickedBBToken() const { return builder_.clickedBBToken; }
    void setClickedBBToken(std::int64_t id) { builder_.clickedBBToken = id; }
    // The list's token of a design, when it is built.
    stage::ClipPtr tokenOf(std::int64_t designId) const;

    static constexpr double kTokenY = 60;

private:
    void openKindPage(TokenKind kind);
    void buildFromRow(TokenKind which, const storage::TokenRecord& row, std::optional<int> zInd);
    void missingPlace(TokenKind which, int filesInd);
    void rebuildAfterRepair(TokenKind which);
    void stageMove(stage::Event& e);
    void stageUp();
    void stretchStrip();
    double itemsX() const;
    void wireStripDrag(const stage::ClipPtr& strip);
    void dragStrip(double pointerX);

    void duplicate(const stage::ClipPtr& token);
    void askDelete(const stage::ClipPtr& token);
    void move(const stage::ClipPtr& token, int d);
    void showArrows(const stage::ClipPtr& token);

    shell::Shell& shell_;
    storage::Database& db_;
    TokenBuilder& builder_;
    TokenSaver& saver_;
    TokenOrder& order_;
    TokenListHooks hooks_;
    TokenKind which_ = TokenKind::PC;
    int tokenAmt_ = 0;
    double lgap_ = 0;
    bool repairing_ = false;  // a sync or repair for a missing place is out
    bool rebuildingAfterRepair_ = false;
    std::weak_ptr<stage::Clip> list_;
    std::unique_ptr<shell::LazyStrip> lazy_;
    struct Drag {
        bool on = false;
        double startPointer = 0, startX = 0;
    } drag_;
};

}  // namespace vellane::tokens
