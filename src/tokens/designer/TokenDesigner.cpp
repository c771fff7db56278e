/*
 * Runs the token designer page: it sets the page up, keeps one token as the design, switches the
 * sub-pages and hands the finished design to the saver. The design's data lives in the TokenInfo
 * of the token on the page; the page's text fields and the Done button are brought in line with
 * it. setUpTokenPg comes first, because most other methods fetch the page through content() and
 * the token through designerToken() and return quietly when either is absent. Dragging is a small
 * state in drag_, started by moveTokenOn, advanced on each frame and ended by a release or an
 * edge.
 */
#include "tokens/designer/TokenDesigner.h"

#include "FWS/FwsMath.h"
#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayState.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "platform/stage/Tween.h"
#include "shell/InputBox.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"
#include "storage/Text.h"
#include "tokens/list/TokenList.h"

#include <algorithm>
#include <array>

namespace vellane::tokens {

using stage::Clip;
using stage::ClipPtr;
using stage::EventType;
using stage::Handler;

namespace {
constexpr double kInactiveAlpha = 0.35;
constexpr double kPlaceholderAlpha = 0.45;
constexpr double kLoadedAlpha = 0.65;
// In seconds, about 0.17. The old and the new sub-page share it, so both fades end together.
constexpr double kSubPageFade = 8.0 / 48;
// How wide the designer shows a token of each size: larger tokens grow a
// little, so that they stay clear of the name and the carousel.
constexpr std::array<double, 4> kShownWidth{100, 120, 130, 140};
}  // namespace

// Must follow every change of size: it sets the shown width and from it baseSize and pressSize,
// between which the drag switches.
void TokenDesigner::fitDesignerToken() {
    auto token = designerToken();
    if (!token) return;
    TokenInfo& info = tokenInfo(*token);
    // Clamped so that the index stays inside kShownWidth: size number 3 reads index 2 and gives a
    // width of 130, and a number above 4 is treated as 4.
    const int n = std::clamp(sizeNumber(info.look.tSize), 1, 4);
    const double turn = token->rotation();
    // The width is set with the token upright and the tilt put back afterwards, so that a tilted
    // token keeps its angle.
    token->setRotation(0);
    setTokenWidth(*token, kShownWidth[static_cast<std::size_t>(n - 1)]);
    token->setRotation(turn);
    info.baseSize = tokenWidth(*token);
    info.pressSize = info.baseSize * (1 + sizeIncrease);
}

TokenDesigner::TokenDesigner(shell::Shell& shell, TokenBuilder& builder, TokenSaver& saver, TokenList& list,
                             TokenExporter& exporter, DesignerHooks hooks)
    : shell_(shell),
      builder_(builder),
      saver_(saver),
      list_(list),
      exporter_(exporter),
      hooks_(std::move(hooks)) {
    // Both listeners stay for the life of the designer. They cost little when idle, as each
    // returns at once unless drag_.on is set.
    auto& stage = shell_.context().stage;
    stage.addEventListener(EventType::EnterFrame, Handler(this, &TokenDesigner::moveToken));
    stage.addEventListener(EventType::MouseUp, Handler(this, &TokenDesigner::moveTokenOffHandler));
}

TokenDesigner::~TokenDesigner() {
    auto& stage = shell_.context().stage;
    // The handlers point at this object, so they have to leave the stage before it is gone. Each
    // must name the same object and method as in the constructor.
    stage.removeEventListener(EventType::EnterFrame, Handler(this, &TokenDesigner::moveToken));
    stage.removeEventListener(EventType::MouseUp, Handler(this, &TokenDesigner::moveTokenOffHandler));
}

// Builds the page for a kind from scratch. The order matters: state from an earlier visit is
// cleared first, then the page is stored, then the sub-page, the token and last the name field,
// which needs both page and token.
void TokenDesigner::setUpTokenPg(TokenKind kind) {
    kind_ = kind;
    ind_ = 1;
    trimNames_ = false;
    disarmGuard();
    pushBottomBarHistory(kind);
    auto page = shell_.pages().getTheContent("setUpTokenPg");
    if (!page) return;
    // Stored before the rest, because setTokenNameField and showDone reach the page through
    // content().
    content_ = page;
    auto& registry = shell_.context().registry;

    // A touch on the page above Done is a change that has not been saved.
    registry.addEL(page, EventType::MouseDown, Handler([this](stage::Event& e) {
                       auto c = content();
                       if (!c) return;
                       // The pointer is converted to the page's own coordinates, in which
                       // done_btn's y is given. With Done at 900, a touch at 500 arms the guard,
                       // while one at 920, on Done itself, does not.
                       if (c->globalToLocal(e.pointer.stage).y() < c->child("done_btn")->y()) armGuard();
                   }),
                   "makeAreYouSure");
    registry.addEL(page->child("randomizeToken_btn"), EventType::Click,
                   Handler([this] { builder_.randomizeToken(); }), "randomizeToken");
    registry.addEL(page->child("returnTokenHere"), EventType::Click, Handler([this] { returnTokenHome(); }),
                   "returnTokenHome");
    registry.addEL(page->child("done_btn"), EventType::Click, Handler([this] { doneTokenPg(); }),
                   "doneTokenPg");

    // The first sub-page, without a fade.
    auto holder = page->child("subPage");
    const SubPageEntry& first = subPageEntry(1);
    auto sub = stage::ClipLibrary::make(first.page);
    shell_.context().fixTextFields(sub);
    const QString title = QString::fromLatin1(first.iD);
    shell_.context().formatTxt(page->child("pgID")->child("idLine")->field("txt"), &title);
    // shownSubPage's callers recognise a sub-page by this name, which is the title and not the
    // library class.
    sub->setName(first.iD);
    holder->addChild(sub);
    setUpSubPage(first.which, sub);
    // Removes what the holder came with. The new sub-page was added on top, so index 0 is the old
    // content; the holder must therefore start with a child, or the new sub-page would be the one
    // removed.
    registry.killChild(holder->childAt(0));

    // The carousel's arrows light up under the pointer.
    auto pgID = page->child("pgID");
    auto picker = pgID->child("sectionPicker");
    for (const auto& [arrow, light, step] :
         {std::tuple{"pgBck", "overLeft", -1}, std::tuple{"pgFwd", "overRight", +1}}) {
        auto glow = picker->find(light);
        glow->setAlpha(0);
        auto button = pgID->child(arrow);
        registry.addEL(button, EventType::RollOver, Handler([glow] { glow->setAlpha(1); }), "arrowOver");
        registry.addEL(button, EventType::RollOut, Handler([glow] { glow->setAlpha(0); }), "arrowOut");
        // Ends the glow at the release as well, even while the pointer rests on the arrow.
        registry.addEL(button, EventType::MouseUp, Handler([glow] { glow->setAlpha(0); }), "arrowOut");
        // The step is copied into the handler; ind_ is read at the tap, so the arrows go on from
        // whichever sub-page is then current.
        registry.addEL(button, EventType::Click, Handler([this, step = step] {
                           const int previous = ind_;
                           changeSubPage(stepCarousel(ind_, step), previous);
                       }),
                       "changeSubPage");
    }

    // Reset before designAToken, which takes size and style from these two.
    selectedTokenSize = 0;
    currentRingStyle = 0;
    designAToken(page);
    // A supplied name starts the visit with a random design under that name. It counts as unsaved
    // work from the outset, so the guard is armed without waiting for a touch.
    if (auto name = core::callHook(hooks_.generatedName)) {
        tokenInfo(*designerToken()).tokenName = *name;
        builder_.randomizeToken();
        armGuard();
    }

    auto box = page->child("tokenName");
    const QString placeholder = namePlaceholder(kind);
    // Puts the placeholder in first; a name other than the placeholder then replaces it at full
    // strength.
    shell::setTextField(registry, box, placeholder, kPlaceholderAlpha);
    const QString name = tokenInfo(*designerToken()).tokenName;
    if (name != placeholder) {
        box->field("txt")->setText(name);
        box->field("txt")->setAlpha(1);
    }
    // Brings Done in line with the name: inactive for the placeholder, active for a generated
    // name.
    setTokenNameField();
    auto field = box->field("txt");
    registry.addEL(field, EventType::FocusOut, Handler([this] { upOutTokenNameField(); }),
                   "upOutTokenNameField");
    // Key strokes skip the trimming done on leaving the field, so a space typed between two words
    // is not taken away while the user is still writing.
    registry.addEL(field, EventType::KeyUp, Handler([this] { setTokenNameField(); }), "upOutTokenNameField");

    if (hooks_.tutorials) hooks_.tutorials->showFirstTime("token page");
}

// Opened from an open map or game, the page becomes the bar's mode there, so
// that the map shows this kind's list when it comes back.
void TokenDesigner::pushBottomBarHistory(TokenKind kind) {
    if (!hooks_.playState) return;
    const auto& state = *hooks_.playState;
    auto& modes = shell_.pages().mapModes();
    const core::PageKey key = kindPageKey(kind);
    const auto& rightBar = shell_.rightBar();
    // The two tests are separate, so both modes can be pushed. If neither ftcRB check holds, a PC
    // page opened in a game pushes Game alone, an NPC page opened there by a player pushes Map
    // alone, and one opened by somebody else in the game pushes both.
    if (!rightBar.ftcRB_map() && (kind != TokenKind::PC || !state.open.inGame()))
        modes.push(net::MapUse::Map, key);
    if (!rightBar.ftcRB_game() && state.open.inGame() && (kind == TokenKind::PC || !state.open.isPlayer()))
        modes.push(net::MapUse::Game, key);
}

// Makes the blank design. The name starts as the placeholder, which setTokenNameField treats as no
// name; newToken with an empty dbID marks a design that has no record yet.
void TokenDesigner::designAToken(const ClipPtr& page) {
    const QString size = QString::fromLatin1(tokenSizes[static_cast<std::size_t>(selectedTokenSize)]);
    const QStringList styles = ringStyles(size);
    auto spot = page->child("returnTokenHere");
    // A style index past the end of the size's list falls back to "Circle".
    builder_.makeToken({.look = {.tSize = size, .rStyle = styles.value(currentRingStyle, "Circle")},
                        .tokenName = namePlaceholder(kind_),
                        .tokenDesc = {},
                        .status = TokenStatus::Designing,
                        .dest = page,
                        .x = spot->x() + 50,
                        .y = spot->y() + 50,
                        .newToken = true,
                        .displayOrder = 0,
                        .dbID = std::nullopt,
                        .where = "designAToken"});
    fitDesignerToken();
}

// Done stays clickable when dimmed; what holds a save back is doneActive_, which doneTokenPg
// tests. Button, hint and flag are set together here so that they agree.
void TokenDesigner::showDone(bool active) {
    auto page = content();
    if (!page) return;
    doneActive_ = active;
    page->child("done_btn")->setAlpha(active ? 1 : kInactiveAlpha);
    auto hint = page->field("doneDim");
    if (active) {
        hint->setAlpha(0);
    } else {
        const QString text = unnamedHint(kind_);
        shell_.context().formatTxt(hint, &text);
        hint->setAlpha(kLoadedAlpha);
    }
}

// Copies the field into the design and decides whether Done is active. Code that writes to the
// name field calls this afterwards, or the token would keep the earlier name.
void TokenDesigner::setTokenNameField() {
    auto page = content();
    auto token = designerToken();
    if (!page || !token) return;
    const QString text = page->child("tokenName")->field("txt")->text();
    showDone(!text.isEmpty() && text != namePlaceholder(kind_));
    tokenInfo(*token).tokenName = text;
}

void TokenDesigner::upOutTokenNameField() {
    auto page = content();
    if (!page) return;
    auto field = page->child("tokenName")->field("txt");
    // Off on a newly opened page and on once createNewToken has run. A name of blanks alone then
    // turns back into the placeholder, which makes Done inactive through the call below.
    if (trimNames_) {
        const QString trimmed = field->text().trimmed();
        if (trimmed != field->text()) field->setText(trimmed);
        if (trimmed.isEmpty()) {
            field->setText(namePlaceholder(kind_));
            field->setAlpha(kPlaceholderAlpha);
        }
    }
    setTokenNameField();
}

// The flag makes the hook run once per unsaved spell: ten touches on the page call makeAreYouSure
// a single time, until disarmGuard clears the flag.
void TokenDesigner::armGuard() {
    if (guardArmed_) return;
    guardArmed_ = true;
    if (hooks_.makeAreYouSure) hooks_.makeAreYouSure();
}

// Calls the removal hook only if the guard was armed, so the two hooks stay paired.
void TokenDesigner::disarmGuard() {
    if (!guardArmed_) return;
    guardArmed_ = false;
    if (hooks_.removeAreYouSure) hooks_.removeAreYouSure();
}

void TokenDesigner::returnTokenHome() {
    auto page = content();
    auto token = designerToken();
    if (!page || !token) return;
    // Ended first, or moveToken would pull the token back under the pointer on the next frame.
    drag_.on = false;
    auto spot = page->child("returnTokenHere");
    // The same offset of 50 as in designAToken, so home is where the token first appeared.
    token->setPosition(spot->x() + 50, spot->y() + 50);
    token->setRotation(0);
}

// Turns the current design back into a blank one without rebuilding the page. Look, record data,
// name field and sub-page are reset in turn, and the list loses its selection.
void TokenDesigner::createNewToken() {
    auto page = content();
    auto token = designerToken();
    if (!page || !token) return;
    disarmGuard();
    selectedTokenSize = 0;
    currentRingStyle = 0;
    list_.removeTMovers();
    list_.setClickedBBToken(0);
    // A default-constructed look supplies the starting values for the calls below.
    const TokenLook fresh;
    // The call hands back the token to go on with, so the steps after it must use the returned
    // pointer and not the earlier one.
    token = builder_.changeTokenSizeStyle(fresh.tSize, token, fresh.rStyle);
    fitDesignerToken();
    builder_.changeTokenIconColor(fresh.iColor, *token);
    builder_.changeTokenParchment(fresh.pColor, *token);
    builder_.changeTokenIcon(fresh.tIcon, *token);
    builder_.changeTokenRing(fresh.rStyle, fresh.rColor, fresh.rTexture, fresh.rRotation, *token);
    TokenInfo& info = tokenInfo(*token);
    info.tokenName = namePlaceholder(kind_);
    info.tokenDesc.clear();
    info.newToken = true;
    info.displayOrder = 0;
    // Without an id, the next save carries no record to overwrite.
    info.dbID.reset();

    auto field = page->child("tokenName")->field("txt");
    const QString placeholder = namePlaceholder(kind_);
    // Writing the field from code does not update the design by itself; setTokenNameField below
    // does that and dims Done.
    shell_.context().formatTxt(field, &placeholder);
    field->setAlpha(kPlaceholderAlpha);
    trimNames_ = true;
    setTokenNameField();
    if (auto sub = shownSubPage(); sub && sub->name() == "Description") setUpTknDesc(sub);
    // Goes to the icon sub-page even when it is already shown; a new copy then fades in over the
    // old one.
    changeSubPage(1, ind_);
    returnTokenHome();
}

// Loads a token from the list into the designer for editing. Its look is applied to the design
// token step by step, and the list token itself only gains the mover.
void TokenDesigner::clickBBToken(const ClipPtr& listToken) {
    auto page = content();
    auto token = designerToken();
    // The chosen token carries the mover; another tap on it changes nothing.
    if (!page || !token || listToken->find("tMover")) return;
    disarmGuard();
    // A copy, so the values stay as they were at the tap through the list and builder calls that
    // follow.
    const TokenInfo chosen = tokenInfo(*listToken);
    list_.setClickedBBToken(chosen.dbID.value_or(0));
    // The old mover goes before the new one is added, so that a single token in the list is marked
    // as chosen.
    list_.removeTMovers();
    list_.addTMover(listToken);

    token = builder_.changeTokenSizeStyle(chosen.look.tSize, token, chosen.look.rStyle);
    fitDesignerToken();
    builder_.changeTokenIconColor(chosen.look.iColor, *token);
    builder_.changeTokenParchment(chosen.look.pColor, *token);
    builder_.changeTokenIcon(chosen.look.tIcon, *token);
    builder_.changeTokenRing(chosen.look.rStyle, chosen.look.rColor, chosen.look.rTexture,
                             chosen.look.rRotation, *token);
    TokenInfo& info = tokenInfo(*token);
    info.tokenName = chosen.tokenName;
    info.tokenDesc = chosen.tokenDesc;
    // Together with dbID this makes the next save an update of the chosen record, sent with its
    // present displayOrder.
    info.newToken = false;
    info.dbID = chosen.dbID;
    info.displayOrder = chosen.displayOrder;

    auto field = page->child("tokenName")->field("txt");
    shell_.context().formatTxt(field, &chosen.tokenName);
    // A loaded name or description is shown at 0.65, between the placeholder's 0.45 and the full
    // strength of text being written.
    field->setAlpha(kLoadedAlpha);
    setTokenNameField();
    if (auto sub = shownSubPage(); sub && sub->name() == "Description") {
        setUpTknDesc(sub);
        // setUpTknDesc has just shown a stored description at full alpha, so the dimming has to
        // come after it.
        if (!chosen.tokenDesc.isEmpty()) sub->child("desc")->field("txt")->setAlpha(kLoadedAlpha);
    }
    returnTokenHome();
}

// Saves the design if it has a name. The guard goes first, since the work is now being handed
// over.
void TokenDesigner::doneTokenPg() {
    auto token = designerToken();
    if (!doneActive_ || !token || !content()) return;
    disarmGuard();
    // A copy, so that the notice below reports the same values that went to the saver, whatever
    // happens to the design in between.
    const TokenInfo info = tokenInfo(*token);
    const QString stored = storage::dBizeText(info.tokenName);
    saver_.saveToken({.kind = kindText(kind_),
                      .look = info.look,
                      .tokenName = stored,
                      .tokenDesc = info.tokenDesc,
                      .displayOrder = info.newToken ? 0 : info.displayOrder,
                      .newToken = info.newToken,
                      .dbID = info.dbID,
                      .startOver = true,
                      .childOrder = 0});
    // Listeners hear only of a token that already had a record, and get the name in its stored
    // form, as the saver did.
    if (!info.newToken && info.dbID) resaved.notify(*info.dbID, info.look, stored, info.tokenDesc);
}

// Keeps the design in step when its token is moved in the list; otherwise the next save would send
// the place it had when it was loaded.
void TokenDesigner::designSelectedMoved(int displayOrder) {
    if (auto token = designerToken(); token && content()) tokenInfo(*token).displayOrder = displayOrder;
}

// During a fade the holder has two children, the old sub-page below and the new one on top, so the
// last child is the current one. Gives null without a page, with an empty holder or if that child
// is no Clip.
ClipPtr TokenDesigner::shownSubPage() const {
    auto page = content();
    if (!page) return nullptr;
    auto holder = page->child("subPage");
    if (holder->numChildren() == 0) return nullptr;
    return std::dynamic_pointer_cast<Clip>(holder->childAt(holder->numChildren() - 1));
}

void TokenDesigner::changeSubPage(int n, int previous) {
    static_cast<void>(previous);  // namesakes keep their listeners in the registry
    auto page = content();
    if (!page) return;
    ind_ = n;
    // Throws for a number outside 1 to 6; stepCarousel keeps the arrows within that range.
    const SubPageEntry& entry = subPageEntry(n);
    const QString title = QString::fromLatin1(entry.iD);
    shell_.context().formatTxt(page->child("pgID")->child("idLine")->field("txt"), &title);
    auto sub = stage::ClipLibrary::make(entry.page);
    shell_.context().fixTextFields(sub);
    auto holder = page->child("subPage");
    holder->addChild(sub);
    sub->setName(entry.iD);
    setUpSubPage(entry.which, sub);
    // Made invisible after its set-up, so the fade starts from 0 whatever the set-up did.
    sub->setAlpha(0);

    auto& blockers = shell_.blockers();
    // On for the length of the fade. Another change in the middle of it would find the same
    // outgoing sub-page at index 0 and fade it a second time.
    blockers.hitBlockersOn("changeSubPage");
    auto old = holder->childAt(0);
    stage::tween(old, {{stage::TweenProperty::Alpha, 0}},
                 {.seconds = kSubPageFade, .ease = stage::Ease::SineIn});
    auto& registry = shell_.context().registry;
    stage::tween(
        sub, {{stage::TweenProperty::Alpha, 1}},
        {.seconds = kSubPageFade, .ease = stage::Ease::SineIn, .onComplete = [old, &registry, &blockers] {
             // The old sub-page may have lost its parent by the time the fade ends, so it is
             // killed only while still attached. The blockers are released in either case.
             if (old->parentPtr()) registry.killChild(old);
             blockers.hitBlockersOff("changeSubPage");
         }});
}

// The designer's own drag: the token grows a little, may tilt, follows the
// pointer and is dropped at the release or at the edge of the page.
void TokenDesigner::moveTokenOn(const ClipPtr& token) {
    auto parent = token->parentPtr();
    if (!parent) return;
    const TokenInfo& info = tokenInfo(*token);
    token->setRotation(0);
    setTokenWidth(*token, info.pressSize);
    const QPointF pointer = parent->globalToLocal(shell_.context().stage.mousePosition());
    // The grab is the distance from the token's position to the pointer, so the token does not
    // jump to the pointer. Pressed at (210, 320) with the token at (200, 300), it is (10, 20); a
    // pointer at (260, 350) then puts the token at (250, 330).
    drag_ = {.token = token, .grab = pointer - QPointF(token->x(), token->y()), .on = true};
    if (core::callHook(hooks_.tokenWobbleOn)) {
        // The flag cancels a single tilt and is cleared by doing so; the next drag may tilt again,
        // by a random angle up to tokenRotation either way.
        if (builder_.doNotWobble)
            builder_.doNotWobble = false;
        else
            token->setRotation(fws::fwsMath::getRand(shell_.context().random, tokenRotation, -tokenRotation));
    }
}

// Runs on every frame and moves the token only during a drag. The position is worked out afresh
// from the pointer and the grab, so no error adds up.
void TokenDesigner::moveToken() {
    if (!drag_.on) return;
    auto token = drag_.token.lock();
    auto parent = token ? token->parentPtr() : nullptr;
    // The token is held weakly and can vanish or leave the display during a drag; the drag then
    // ends without a drop.
    if (!parent) {
        drag_.on = false;
        return;
    }
    const QPointF mouse = shell_.context().stage.mousePosition();
    const QPointF to = parent->globalToLocal(mouse) - drag_.grab;
    token->setPosition(to.x(), to.y());
    // The drag ends at the bars and the page's edges.
    const auto& layers = shell_.context().layers;
    const auto& layout = shell_.context().layout;
    const QPointF at = layers.app->globalToLocal(mouse);
    // The limits apply to the pointer, not to the token, in the app layer's coordinates. With the
    // bottom bar at 1000, the drag ends once the pointer reaches 830.
    const double barTop = layers.bottomBar->y() - 170;
    if (at.y() >= barTop || at.y() <= layout.topAlign() + 10 || at.x() >= layers.rightBar->x() - 86 ||
        at.x() <= layout.leftAlign() + 10)
        moveTokenOffHandler();
}

void TokenDesigner::moveTokenOffHandler() {
    if (!drag_.on) return;
    // Cleared first. After a drop at an edge the user still has to let go, and that later release
    // then finds no drag and does nothing.
    drag_.on = false;
    auto token = drag_.token.lock();
    if (!token) return;
    const double turn = token->rotation();
    token->setRotation(0);
    // Back from pressSize to the width set by fitDesignerToken; the tilt from the drag is kept.
    setTokenWidth(*token, tokenInfo(*token).baseSize);
    token->setRotation(turn);
    auto& random = shell_.context().random;
    // The token lands up to 4 units off on each axis, drawn separately for x and y.
    token->setPosition(token->x() + fws::fwsMath::getRand(random, 4, -4),
                       token->y() + fws::fwsMath::getRand(random, 4, -4));
}

}  // namespace vellane::tokens
