/*
 * Keeps the bottom-bar strip of one kind's saved designs, each token standing at its displayOrder
 * times the item width. getTokenList() counts the designs, builds the strip and loads those near
 * the visible bar; a LazyStrip loads and removes the others as the strip shifts. The mover buttons
 * on a token duplicate, delete or shift it: the saver and the order keeper do the storing, while
 * tokenAmt_, the child order and each displayOrder are kept in step here. A place that has no row
 * in the database starts a repair, after which the strip is built again.
 */
#include "tokens/list/TokenList.h"

#include "core/events/ListenerRegistry.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "shell/Shell.h"
#include "storage/Text.h"

namespace vellane::tokens {

using stage::Clip;
using stage::ClipPtr;
using stage::EventType;
using stage::Handler;
using storage::Db;

namespace {
constexpr double kStripSlack = 15;  // a strip drags once wider than the bar less this

// The clip is held weakly, because a handler registered on the clip or on its child could
// otherwise keep it alive in a ring. Once the clip is gone the event does nothing.
template <class F>
Handler onClip(const ClipPtr& clip, F f) {
    return Handler([weak = std::weak_ptr<Clip>(clip), f] {
        if (auto c = weak.lock()) f(c);
    });
}
}  // namespace

TokenList::TokenList(shell::Shell& shell, storage::Database& db, TokenBuilder& builder, TokenSaver& saver,
                     TokenOrder& order, TokenListHooks hooks)
    : shell_(shell), db_(db), builder_(builder), saver_(saver), order_(order), hooks_(std::move(hooks)) {
    // Both listeners sit on the stage and not on the strip, so a drag goes on, and ends, when the
    // pointer has left the strip. They point at this object, hence their removal in the
    // destructor.
    shell_.context().stage.addEventListener(EventType::MouseMove, Handler(this, &TokenList::stageMove));
    shell_.context().stage.addEventListener(EventType::MouseUp, Handler(this, &TokenList::stageUp));
}

TokenList::~TokenList() {
    shell_.context().stage.removeEventListener(EventType::MouseMove, Handler(this, &TokenList::stageMove));
    shell_.context().stage.removeEventListener(EventType::MouseUp, Handler(this, &TokenList::stageUp));
}

ClipPtr TokenList::strip() const {
    auto l = list();
    return l ? l->child("tokenListHolder") : nullptr;
}

ClipPtr TokenList::items() const {
    auto s = strip();
    return s ? s->child("addedContent") : nullptr;
}

// Searches the loaded tokens only. A design that is scrolled far out of view gives null although
// it is in the database.
ClipPtr TokenList::tokenOf(std::int64_t designId) const {
    auto holder = items();
    if (!holder) return nullptr;
    for (const auto& child : holder->children())
        if (const TokenInfo* info = findTokenInfo(*child); info && info->dbID == designId)
            return std::static_pointer_cast<Clip>(child);
    return nullptr;
}

// Builds everything anew and clears the chosen design. The count has to come before the rest,
// since the loading loop, stretchStrip() and the arrows all work from tokenAmt_.
void TokenList::getTokenList(TokenKind which) {
    // A list built afresh may start a repair again; one built by a repair may not.
    if (!rebuildingAfterRepair_) repairing_ = false;
    which_ = which;
    builder_.clickedBBToken = 0;
    // A failed query is treated like a kind without designs: the strip then shows just the button.
    const storage::Rows count =
        db_.queryDB(Db::User, "SELECT count(*) AS n FROM Tokens WHERE typeId = ?", {kindText(which)})
            .value_or(storage::Rows{});
    tokenAmt_ = count.empty() ? 0 : static_cast<int>(count.front()["n"].toInt());

    const auto& layout = shell_.context().layout;
    auto list = stage::ClipLibrary::make("TokenList");
    list->setName("tokenList");
    auto holder = list->child("tokenListHolder");
    // Taken from the fresh clip before stretchStrip() widens this same background; read later, it
    // would give the length of the whole strip instead of the gap before the first token.
    lgap_ = holder->child("tknListBG")->width();
    list->setX(layout.leftAlign());
    list->child("tknListBG")->setWidth(layout.appWidth);
    list_ = list;
    // The old LazyStrip works on the items of the former strip; stretchStrip() makes the new one.
    lazy_.reset();

    const QString kind = (shell_.pages().onMap() ? "Edit" : "Create") + kindCaps(which) + "token_btn";
    auto button = stage::ClipLibrary::make(kind.toStdString());
    auto buttonHolder = holder->child("createNewToken_btn");
    shell_.context().registry.killChild(buttonHolder->childAt(0));
    button->setPosition(-9, -10);
    // Index 0 puts the button beneath whatever else the holder contains, in the place of the child
    // just removed.
    buttonHolder->addChildAt(button, 0);
    shell_.context().registry.addEL(button, EventType::Click, Handler([this, which] {
                                        if (!shell_.pages().onMap()) {
                                            createTapped.notify();
                                        } else {
                                            openKindPage(which);
                                        }
                                    }),
                                    "createNewToken");
    shell_.bottomBar().addContent(list);

    // Loads a token when its left edge lies before the bar's end plus the buffer. Were lgap_ 100,
    // bbTknW 120, bbEdgeBuffer 50 and the bar 1000 wide, the limit would be 1035: index 7 at 940
    // is loaded, index 8 at 1060 waits for the LazyStrip.
    for (int i = 0; i < tokenAmt_; ++i)
        if (lgap_ + i * bbTknW < layout.appWidth - kStripSlack + bbEdgeBuffer) loadBBToken(which, i);
    stretchStrip();
    wireStripDrag(holder);
}

void TokenList::stretchStrip() {
    auto holder = strip();
    if (!holder) return;
    auto bg = holder->child("tknListBG");
    bg->setAlpha(0);
    // The background is invisible, but its width is the strip length that the drag, duplicate()
    // and move() measure by. With lgap_ 100 and bbTknW 120, five tokens give 685; with none the
    // sum would be 85, so the maximum keeps it at 100.
    bg->setWidth(std::max(lgap_, lgap_ + tokenAmt_ * bbTknW - kStripSlack));
    holder->child("addedContent")->setX(lgap_);
    // The options carry the count as a plain number, so the LazyStrip is made again whenever
    // tokenAmt_ changes.
    lazy_ = std::make_unique<shell::LazyStrip>(
        items(),
        shell::LazyStripOptions{
            .itemWidth = bbTknW,
            .edgeBuffer = bbEdgeBuffer,
            .count = tokenAmt_,
            .load =
                [this](int index, bool front) {
                    // A token loaded at the left goes to the front of the children and one at the
                    // right to the end. This keeps child order equal to displayOrder, which move()
                    // relies on to find the neighbour.
                    loadBBToken(which_, index, front ? std::optional(0) : std::optional(kLast));
                },
            .indexOf =
                [](const stage::DisplayObject& item) {
                    const TokenInfo* info = findTokenInfo(item);
                    return info ? info->displayOrder : 0;
                },
            .remove =
                [this](const stage::DisplayObjectPtr& item) { shell_.context().registry.killChild(item); }});
}

// The x of place 0, summed over the three nested clips; without a strip it falls back to the left
// edge of the layout.
double TokenList::itemsX() const {
    auto l = list();
    auto s = strip();
    if (!l || !s) return shell_.context().layout.leftAlign();
    return l->x() + s->x() + s->child("addedContent")->x();
}

void TokenList::loadBBToken(TokenKind which, int filesInd, std::optional<int> zInd) {
    const storage::Rows rows =
        db_.callDB(Db::User, "Tokens", "*",
                   {"WHERE displayOrder = ? AND typeId = ? LIMIT 1", {filesInd, kindText(which)}});
    if (!rows.empty()) {
        buildFromRow(which, storage::TokenRecord::fromRow(rows.front()), zInd);
        return;
    }
    missingPlace(which, filesInd);
}

void TokenList::buildFromRow(TokenKind which, const storage::TokenRecord& row, std::optional<int> zInd) {
    auto holder = items();
    // A row is dropped when there is no strip or when the strip now shows another kind, so a token
    // cannot land among designs of the wrong kind.
    if (!holder || which != which_) return;
    const int order = static_cast<int>(row.displayOrder);
    // The position comes from the stored displayOrder, so place 3 stands at three item widths
    // whichever order the tokens are loaded in. The names and descriptions are turned back from
    // their stored form here.
    builder_.makeToken({.look = TokenLook::fromStored(row),
                        .tokenName = storage::unDBizeText(row.tokenName),
                        .tokenDesc = storage::unDBizeText(row.tokenDesc),
                        .status = TokenStatus::BB,
                        .dest = holder,
                        .x = order * bbTknW,
                        .y = kTokenY,
                        .newToken = false,
                        .displayOrder = order,
                        .zInd = zInd,
                        .dbID = row.id,
                        .which = kindText(which),
                        .where = "finishTkn"});
}

// A place of the order is missing: the download sync may bring it; when it
// does not, the kind is numbered afresh, once for this miss.
void TokenList::missingPlace(TokenKind which, int filesInd) {
    // One repair covers all gaps: if places 3 and 5 are missing, 3 sets the flag and 5 returns
    // here.
    if (repairing_) return;
    repairing_ = true;
    auto lookAgain = [this, which, filesInd] {
        const storage::Rows rows =
            db_.callDB(Db::User, "Tokens", "id",
                       {"WHERE displayOrder = ? AND typeId = ? LIMIT 1", {filesInd, kindText(which)}});
        // The sync brought the row, so the stored order holds and the strip needs only rebuilding,
        // without a renumbering.
        if (!rows.empty()) return rebuildAfterRepair(which);
        shell_.loading().loadingOn({.where = "tokenOrder"});
        order_.repairOrder(kindText(which), [this, which] {
            shell_.loading().loadingOff("tokenOrder");
            rebuildAfterRepair(which);
        });
    };
    if (hooks_.syncServer)
        hooks_.syncServer(lookAgain);
    else
        lookAgain();
}

void TokenList::rebuildAfterRepair(TokenKind which) {
    // The flag makes getTokenList() leave repairing_ set, so a place that is still missing during
    // this rebuild stops in missingPlace() instead of starting sync and repair again without end.
    // Both flags are cleared afterwards, and a later miss may start a new repair.
    rebuildingAfterRepair_ = true;
    getTokenList(which);
    rebuildingAfterRepair_ = false;
    repairing_ = false;
}

void TokenList::checkBBChildren() {
    if (!lazy_ || !items()) return;
    const auto& layout = shell_.context().layout;
    // The LazyStrip compares the x of place 0 with the visible edges, so this has to be called
    // after each change of the strip's position.
    lazy_->step(itemsX(), layout.leftAlign(), layout.rightAlign());
}

// The strip follows the pointer while it is wider than the bar.
void TokenList::wireStripDrag(const ClipPtr& holder) {
    auto& stage = shell_.context().stage;
    shell_.context().registry.addEL(
        holder, EventType::MouseDown,
        onClip(holder,
               [this, &stage](const ClipPtr& s) {
                   const double width = s->child("tknListBG")->width();
                   // Only the part of the bar that the right bar leaves free counts. With 1000
                   // less 300 covered, a strip of 685 or shorter stays put and a longer one can be
                   // dragged.
                   const double shown = shell_.context().layout.appWidth - shell_.rightBar().coveredWidth();
                   if (width <= shown - kStripSlack) return;
                   // Both starting points are kept, so the strip moves by the pointer's distance
                   // from the press and does not jump to the pointer.
                   drag_ = {.on = true, .startPointer = stage.mousePosition().x(), .startX = s->x()};
                   if (lazy_) lazy_->begin();
               }),
        "downBB");
}

void TokenList::stageMove(stage::Event& e) {
    if (drag_.on) dragStrip(e.pointer.stage.x());
}

void TokenList::stageUp() {
    drag_.on = false;
}

void TokenList::dragStrip(double pointerX) {
    auto s = strip();
    // The strip may have been taken down while the button was held; the drag then ends here.
    if (!s) {
        drag_.on = false;
        return;
    }
    const double width = s->child("tknListBG")->width();
    const double shown = shell_.context().layout.appWidth - shell_.rightBar().coveredWidth();
    // The leftmost position leaves the slack free at the right end: with 700 shown and a width of
    // 1300 it is -615, which puts the strip's end at 685. If the right bar closes during a drag
    // this can turn positive, and the min with 0 below keeps the clamp's lower bound from passing
    // its upper one.
    const double minX = shown - width - kStripSlack;
    s->setX(std::clamp(drag_.startX + pointerX - drag_.startPointer, std::min(0.0, minX), 0.0));
    checkBBChildren();
}

void TokenList::addTMover(const ClipPtr& token) {
    const TokenInfo& info = tokenInfo(*token);
    auto mover = stage::ClipLibrary::make("TokenMover");
    const double n = info.builtSize;
    mover->setScale(n);
    // The offset shrinks with the scale, so the mover's own point (55, 55) falls on the token's
    // origin at each size: at 0.5 it sits at -27.5 and that point is 27.5 further on.
    mover->setPosition(-55 * n, -55 * n);
    mover->setName("tMover");
    mover->child("tMoverBase")->setAlpha(0.35);
    mover->child("tMoverBG")->setAlpha(0.35);
    token->addChild(mover);
    auto& registry = shell_.context().registry;
    // The four handlers are bound to the token and not to the button, as the actions need the
    // token's info and its place among the children.
    registry.addEL(mover->child("tm_dup"), EventType::Click,
                   onClip(token, [this](const ClipPtr& t) { duplicate(t); }), "tmDuplicate");
    registry.addEL(mover->child("tm_del"), EventType::Click,
                   onClip(token, [this](const ClipPtr& t) { askDelete(t); }), "tmDelete");
    registry.addEL(mover->child("tm_left"), EventType::Click,
                   onClip(token, [this](const ClipPtr& t) { move(t, -1); }), "tmMove");
    registry.addEL(mover->child("tm_right"), EventType::Click,
                   onClip(token, [this](const ClipPtr& t) { move(t, +1); }), "tmMove");
    showArrows(token);
}

// The token must already wear a mover. tokenAmt_ has to be current too, since the last place is
// tokenAmt_ - 1; a lone design gets neither arrow.
void TokenList::showArrows(const ClipPtr& token) {
    auto mover = token->child("tMover");
    const int order = tokenInfo(*token).displayOrder;
    const bool left = order != 0, right = order != tokenAmt_ - 1;
    mover->child("tm_left")->setVisible(left);
    mover->find("tokenMoverLeft")->setVisible(left);
    mover->child("tm_right")->setVisible(right);
    mover->find("tokenMoverRight")->setVisible(right);
}

void TokenList::removeTMovers() {
    auto holder = items();
    if (!holder) return;
    for (const auto& child : holder->children()) {
        auto token = std::dynamic_pointer_cast<Clip>(child);
        if (!token) continue;
        // The mover is a child of the token, so removing it does not disturb the loop over the
        // holder's children.
        if (auto mover = token->find("tMover")) shell_.context().registry.killChild(mover);
    }
}

void TokenList::duplicate(const ClipPtr& token) {
    // A copy, so the values handed to the saver do not depend on later changes to the token.
    const TokenInfo info = tokenInfo(*token);
    auto mover = token->child("tMover");
    // The copy will stand to the right, so even a token that was last gets a right neighbour.
    mover->child("tm_right")->setVisible(true);
    mover->find("tokenMoverRight")->setVisible(true);
    const auto& layout = shell_.context().layout;
    auto s = strip();
    const double width = s->child("tknListBG")->width();
    // A strip narrower than the bar goes back to its start. For the last token the strip makes
    // room for one more: with a bar of 1000, a width of 1300 and items of 120 it moves to -420, so
    // that the strip of 1420 after the save ends at the bar's edge.
    if (width < layout.appWidth)
        s->setX(0);
    else if (info.displayOrder == tokenAmt_ - 1)
        s->setX(layout.appWidth - width - bbTknW);
    // Saved as a new design without an id, directly after the original both in displayOrder and
    // among the children. tokenAmt_ is left alone here; it grows in savedDesign() once the save
    // has come through.
    saver_.saveToken({.kind = kindText(which_),
                      .look = info.look,
                      .tokenName = storage::dBizeText(info.tokenName),
                      .tokenDesc = info.tokenDesc,
                      .displayOrder = info.displayOrder + 1,
                      .newToken = true,
                      .dbID = std::nullopt,
                      .startOver = false,
                      .childOrder = items()->childIndex(*token) + 1});
}

void TokenList::savedDesign(const SavedDesign& saved) {
    // A save may finish after the list has changed kind or gone; its design then has no place in
    // this strip.
    if (!items() || saved.record.typeId != kindText(which_)) return;
    // Counted before stretchStrip() and showArrows(), which both read tokenAmt_. An edited design
    // leaves the count as it was.
    if (saved.wasNew) ++tokenAmt_;
    applySavedDesign(
        builder_, {.copies = items(), .holderX = itemsX(), .leftAlign = shell_.context().layout.leftAlign()},
        saved);
    stretchStrip();
    checkBBChildren();
    for (const auto& child : items()->children())
        if (auto token = std::dynamic_pointer_cast<Clip>(child); token && token->find("tMover"))
            showArrows(token);
}

void TokenList::askDelete(const ClipPtr& token) {
    const TokenInfo info = tokenInfo(*token);
    if (!info.dbID) return;
    // The id, place and kind are copied for the dialog, because the strip may be rebuilt, even for
    // another kind, before the user answers.
    const Placed design{*info.dbID, info.displayOrder};
    const TokenKind kind = which_;
    shell_.dialog(
        "BB",
        shell_.context().words("Are you sure you want to delete this token? It will be removed from "
                               "any games or maps it has been added to."),
        {.btnTxt = "Delete Token"}, [this, design, kind] {
            order_.deleteDesign(
                kindText(kind), design, [this, design] { designDeleted.notify(design.id); },
                [this, kind] { openKindPage(kind); });
        });
}

void TokenList::move(const ClipPtr& token, int d) {
    auto holder = items();
    const int p = holder->childIndex(*token);
    // The bounds are those of the loaded children, not of the whole kind; without the check,
    // childAt() would be asked for a neighbour that is not there.
    if (p < 0 || (d > 0 && p >= holder->numChildren() - 1) || (d < 0 && p <= 0)) return;
    auto neighbour = std::static_pointer_cast<Clip>(holder->childAt(p + d));
    token->setX(token->x() + bbTknW * d);
    holder->setChildIndex(*token, p + d);
    neighbour->setX(neighbour->x() - bbTknW * d);
    auto s = strip();
    const auto& layout = shell_.context().layout;
    const double width = s->child("tknListBG")->width();
    // The strip shifts against the token, so the token and its arrow stay under the pointer for
    // the next tap: the token goes one item right, the strip one item left. The width test keeps
    // the lower bound negative, as the clamp needs.
    if (width > layout.appWidth) s->setX(std::clamp(s->x() - bbTknW * d, layout.appWidth - width, 0.0));

    TokenInfo& mine = tokenInfo(*token);
    TokenInfo& theirs = tokenInfo(*neighbour);
    // This is a true swap only because neighbouring children hold consecutive places: moving 3 to
    // the right turns 3 and 4 into 4 and 3.
    mine.displayOrder += d;
    theirs.displayOrder -= d;
    selectedMoved.notify(mine.displayOrder);
    checkBBChildren();
    showArrows(token);
    // The swap is shown at once and stored afterwards, and only when both tokens have a database
    // id.
    if (mine.dbID && theirs.dbID)
        order_.storeSwap(kindText(which_), {*mine.dbID, mine.displayOrder},
                         {*theirs.dbID, theirs.displayOrder});
}

// The kind's page, built again: over a map it is the designer's; after a
// deletion it shows the list without the design.
void TokenList::openKindPage(TokenKind kind) {
    shell_.pages().setUpPage(kindPageKey(kind), 0, false, false);
}

}  // namespace vellane::tokens
