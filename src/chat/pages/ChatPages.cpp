/*
 * Opens and closes the chat overlay above the current page and keeps the chat button, its badge,
 * the new-message popup and the bottom bar in step with it. openRoom lays a new page over what the
 * chat holder has, fades it in and gives it to a fresh ChatRoom; when the fade ends, doneChatOn
 * drops the page underneath and hides the map. removeChat runs the other way. They share chatOn_,
 * which changes before a fade ends, so the callbacks of the fades test it before they act.
 */
#include "chat/pages/ChatPages.h"

#include "chat/pages/ChatRoom.h"
#include "chat/pages/Composer.h"
#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayState.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/TextField.h"
#include "platform/stage/Tween.h"
#include "shell/After.h"
#include "shell/Shell.h"

#include <algorithm>

namespace vellane::chat {

using stage::ClipPtr;
using stage::TweenProperty;

namespace {
// pageFadeInTime counts 24ths of a second; the tweens want seconds.
constexpr double kPageFade = shell::Pages::pageFadeInTime / 24;
const QString kChatTitle = QStringLiteral("Chat");
const QString kChatMessage =
    QStringLiteral("Tap here to send a message to your friends...\ror perhaps your foes.");
}  // namespace

// The order of the members matters: store_ and check_ are built from services_, so it must be
// filled first, with rest and db not null. The hooks capture this and context_ holds references to
// members, so the object must stay where it was built.
ChatPages::ChatPages(shell::Shell& shell, ChatServices services, fws::RandomSource& random)
    : shell_(shell),
      services_(std::move(services)),
      random_(random),
      store_(*services_.rest, {.currentUser = [this] { return services_.currentUser(); }}),
      check_(*services_.rest, *services_.db, store_,
             {.currentUser = [this] { return services_.currentUser(); },
              .currentUserName = [this] { return services_.currentUserName(); },
              .buttonReady = [this] { return services_.chatButton() != nullptr; },
              .onMap = [this] { return shell_.pages().onMap(); },
              .currentGameId = [this] { return services_.play->open.gameId(); },
              .chatOn = [this] { return chatOn_; }}),
      context_{shell_, services_, store_, random_} {
    store_.moreToShow.connect([this] {
        if (room_) room_->moreToShow();
    });
    // The button can open the chat (alpha 1) or not (alpha 0.5).
    check_.usable.connect([this](bool on) {
        // The flag stored on the button is what clickRB_chat reads later; the alpha only shows it.
        if (auto button = services_.chatButton()) {
            button->setAlpha(on ? 1 : 0.5);
            button->data<bool>() = on;
        }
    });
    check_.counted.connect([this](const Badge& badge) { showBadge(badge); });
    check_.newestOnMap.connect([this](const PopupLines& lines) { showPopup(lines); });
    // The page change has its own handling of the right bar, so the chat fades out without closing
    // that bar.
    pageChange_ = shell_.pages().changing.connect([this] {
        if (chatOn_) removeChat(true, false);
    });
}

void ChatPages::listUnset(core::UnsetHooks& unset) const {
    services_.listUnset(unset);
    store_.hooks().listUnset(unset);
    check_.hooks().listUnset(unset);
}

ChatPages::~ChatPages() {
    // Fades may outlive this object. Their callbacks hold weak pointers to alive_, which expire
    // with it, and return before touching any member.
    pageChange_.disconnect();
    *alive_ = false;
}

bool ChatPages::chatMakerOn() const {
    return room_ && room_->composer() && room_->composer()->chatMakerOn();
}

void ChatPages::clickRB_chat() {
    // Passes 0 in place of the service's count, before the button's flag is read.
    checkChat(0);
    auto button = services_.chatButton();
    // A button that never got the flag counts as one that cannot open the chat.
    const bool chatIsOn = button && button->findData<bool>() && *button->findData<bool>();
    if (chatIsOn) {
        // The holder's children decide between opening and closing, not chatOn_, so a page that is
        // still fading out counts as open.
        if (shell_.context().layers.chatHolder->numChildren() == 0) {
            // A popup of a new message may still be up: while it is, the bar's
            // texts would go into it and the bar would keep no way to write.
            if (shell_.overlay().cancelOverlayOn()) shell_.overlay().clickCancelOverlay();
            addChat();
        } else {
            closeAndRestoreBar();
        }
        return;
    }
    // The overlay comes first because the bar's texts go into an overlay that is up; closing it
    // then takes the message away too.
    shell_.overlay().makeCancelOverlay({.btnTxt = ""});
    shell_.setUpBB(
        kChatTitle, "message",
        shell_.context().words("To message other players, you must be in an active game with them."),
        [this] { shell_.overlay().clickCancelOverlay(); });
}

void ChatPages::closeAndRestoreBar() {
    removeChat();
    shell_.bottomBar().previous();
}

void ChatPages::addChat(bool gamesChat) {
    openRoom(gamesChat, true);
}

void ChatPages::addHeldChat() {
    openRoom(true, false);
}

// Serves both the first opening and a change of room. On a change the old page stays underneath
// until the new one is opaque, so the page below the chat does not show through in between.
void ChatPages::openRoom(bool gamesChat, bool fetch) {
    auto& layers = shell_.context().layers;
    const auto& layout = shell_.context().layout;
    roomOpening.notify();
    showMapCorner(false);
    ClipPtr page = stage::ClipLibrary::make("Chat_pg");
    ClipPtr content = stage::ClipLibrary::make("Chat_pgCNT");
    page->setName("Chat_pg");
    content->setName("Chat_pgCNT");
    shell_.pages().formatPgTxt(content);
    // Stays on until the fade in ends and doneChatOn switches it off.
    shell_.blockers().hitBlockersOn("addChat");
    // Index 1 puts the content just above the ground, which is child 0 and is fetched by that
    // index below.
    page->addChildAt(content, std::min(1, page->numChildren()));
    page->setScaleX(page->scaleX() * core::Layout::appResizer);
    page->setScaleY(page->scaleY() * core::Layout::appResizer);
    auto& holder = layers.chatHolder;
    // In widescreen the room stands at the left, clear of the page's middle.
    holder->setX(layout.widescreenAspect ? layout.leftAlign() + 60 / core::Layout::appResizer : 0);
    // The dimmed ground covers the whole app area, wherever the room stands.
    auto ground = page->childAt(0);
    // The ground lies inside a page that is scaled by appResizer and shifted by the holder, so
    // both are taken out again. With leftAlign -100, appResizer 0.5 and widescreen, the holder
    // stands at -100 + 120 = 20 and the ground at (-100 - 20) / 0.5 = -240; on the stage that is
    // 20 - 120 = -100, the left edge.
    ground->setX((layout.leftAlign() - holder->x()) / core::Layout::appResizer);
    ground->setY(layout.topAlign() / core::Layout::appResizer);
    ground->setWidth(layout.appWidth / core::Layout::appResizer);
    ground->setHeight(layout.appHeight / core::Layout::appResizer);
    page->setAlpha(0);

    holder->addChild(page);
    holder->setBlendMode(stage::BlendMode::Layer);
    holder->childAt(0)->setBlendMode(stage::BlendMode::Layer);
    // Lifts the room just over the toolbar. Child indices compare only under one parent, hence the
    // test.
    if (auto parent = holder->parentPtr();
        parent && layers.toolbar && layers.toolbar->parent() == parent.get())
        parent->setChildIndex(*holder, parent->childIndex(*layers.toolbar) + 1);

    std::weak_ptr<bool> alive = alive_;
    // The page can be killed before its fade ends, by a sign-out for instance; the callback then
    // finds nothing to finish.
    std::weak_ptr<stage::Clip> weakPage = page;
    stage::tween(page, {{TweenProperty::Alpha, 1}},
                 {.seconds = kPageFade, .ease = stage::Ease::SineIn, .onComplete = [this, alive, weakPage] {
                      if (alive.expired()) return;
                      if (auto p = weakPage.lock()) doneChatOn(p);
                  }});

    // Only a first opening sets the bar's texts. A change of room leaves them alone, so that one
    // step back in closeAndRestoreBar still reaches the bar of before the chat.
    if (!chatOn_)
        shell_.setUpBB(
            kChatTitle, "message", shell_.context().words(kChatMessage), [this] { openChatMaker(); }, true,
            true);
    if (!layout.widescreenAspect) shell_.rightBar().rightBarClose();

    // Replacing room_ drops the old room, often from inside its own click handler; that handler
    // holds a locked pointer, so the old room lives until the handler returns. The new room must
    // be owned by a shared_ptr before its set-up, which takes weak pointers to itself.
    room_ = std::make_shared<ChatRoom>(
        context_, page, [this] { addChat(false); }, [this] { closeAndRestoreBar(); });
    if (fetch)
        room_->setUpChat(gamesChat);
    else
        room_->showHeld(gamesChat);
    chatOn_ = true;
    newChatsShowOnBtn(0);
}

// The map is hidden only now that the page covers it, and only if the chat was not closed during
// the fade.
void ChatPages::doneChatOn(const ClipPtr& page) {
    auto& layers = shell_.context().layers;
    if (chatOn_ && core::isMapPage(shell_.pages().currentPg()) && layers.maps) layers.maps->setVisible(false);
    shell_.blockers().hitBlockersOff("doneChatOn");
    auto& holder = layers.chatHolder;
    // New pages are added on top, so a first child other than this page is the room that was shown
    // before.
    if (holder->numChildren() > 1 && holder->childAt(0) != page)
        shell_.context().registry.killChild(holder->childAt(0), true, true);
}

// The sextant and the glass ring serve the map: over the room they would
// cover its header, so they give way while the room is up and come back
// only where a map still lies beneath.
void ChatPages::showMapCorner(bool shown) {
    auto& layers = shell_.context().layers;
    const bool visible = shown && core::isMapPage(shell_.pages().currentPg());
    for (const auto& corner : {layers.sextant, layers.glassRingHit})
        if (corner) corner->setVisible(visible);
}

// The state, the store and the map are set back before the fade, so the map already shows through
// the page as it fades. With no tween, or nothing in the holder, the clean-up runs at once.
void ChatPages::removeChat(bool tweenIt, bool closeIt) {
    auto& layers = shell_.context().layers;
    shell_.blockers().hitBlockersOn("removeChat");
    chatOn_ = false;
    store_.setShown(false, std::nullopt);
    if (core::isMapPage(shell_.pages().currentPg()) && layers.maps) layers.maps->setVisible(true);
    showMapCorner(true);
    auto& holder = layers.chatHolder;
    std::weak_ptr<bool> alive = alive_;
    auto done = [this, alive, holder] {
        if (alive.expired()) return;
        shell_.blockers().hitBlockersOff("doneChatOff");
        // The lowest child is the page that faded, even if another was opened above it meanwhile.
        if (holder->numChildren() > 0) shell_.context().registry.killChild(holder->childAt(0), true, true);
        // If the chat was opened again during the fade, room_ is already the new room and must
        // stay.
        if (!chatOn_) room_.reset();
    };
    if (tweenIt && holder->numChildren() > 0) {
        holder->setCacheAsBitmap(true);
        stage::tween(holder->childAt(0), {{TweenProperty::Alpha, 0}},
                     {.seconds = kPageFade, .ease = stage::Ease::SineOut, .onComplete = done});
    } else {
        done();
    }
    if (closeIt && !shell_.context().layout.widescreenAspect) shell_.rightBar().rightBarClose();
}

bool ChatPages::pressBack() {
    if (!chatOn_) return false;
    if (chatMakerOn())
        closeChatMaker();
    else
        closeAndRestoreBar();
    return true;
}

void ChatPages::openChatMaker() {
    if (room_ && room_->composer()) room_->composer()->openChatMaker();
}

void ChatPages::closeChatMaker() {
    if (room_ && room_->composer()) room_->composer()->closeChatMaker();
}

void ChatPages::checkChat(std::optional<std::int64_t> count) {
    check_.checkChat(count);
}

// An open chat fetches the new records to show them; a closed one only checks for the badge and
// popup.
void ChatPages::streamSaidChat() {
    if (chatOn_)
        store_.askServerForChatUpdate();
    else
        checkChat();
}

void ChatPages::newChatsShowOnBtn(std::int64_t count) {
    showBadge(badgeFor(count));
}

void ChatPages::showBadge(const Badge& badge) {
    rbFlashing_ = badge.flashing;
    if (auto button = services_.chatButton()) {
        button->gotoAndStop(badge.frame);
        if (auto badgeClip = std::dynamic_pointer_cast<stage::Clip>(button->find("numberOf")))
            badgeClip->field("txt")->setText(badge.text);
    }
    // The old state is read before it is overwritten: the flash starts only on the change from
    // still to flashing, so a second badge does not start it twice.
    auto& bar = shell_.rightBar();
    const bool wasFlashing = bar.rbFlashing;
    bar.rbFlashing = rbFlashing_;
    if (rbFlashing_ && !wasFlashing) bar.rbIndicatorFlash();
}

void ChatPages::showPopup(const PopupLines& lines) {
    shell_.overlay().makeCancelOverlay(
        {.btnTxt = "View All",
         .openbb = false,
         .smbigtxt = std::array<QString, 3>{lines.first, lines.big, lines.second},
         .aRoll = lines.roll,
         .btnDoWhat = [this] { clickSeeAll(); },
         .sburst = lines.starburst});
}

void ChatPages::clickSeeAll() {
    // The chat's bar texts go into the bar, not into the overlay that closes.
    shell_.overlay().clickCancelOverlay();
    // Goes through the button's own path, so the test whether the chat can be used applies here
    // too.
    clickRB_chat();
}

void ChatPages::gameJoinedOrCreated() {
    store_.rooms().forgetRecords();
}

void ChatPages::gameDeleted(RoomKey game) {
    store_.rooms().removeRoom(game);
    // Positions among the keys may have shifted, so the kept index could now mean another room; it
    // starts again from the first.
    context_.chatKeysIndex = 0;
}

// Empties the rooms of games that are no longer listed. Key 0 is the general chat, which belongs
// to no game, and is spared: with keys 0, 7, 9 and only game 7 listed, room 9 is emptied. The loop
// walks the keys themselves, so emptyRoom must not add or remove any.
void ChatPages::gamesListed(const std::vector<RoomKey>& games) {
    for (RoomKey key : store_.rooms().keys)
        if (key != 0 && std::find(games.begin(), games.end(), key) == games.end())
            store_.rooms().emptyRoom(key);
}

void ChatPages::signOut() {
    if (chatOn_ || shell_.context().layers.chatHolder->numChildren() > 0) {
        // Secrets included, nothing of the chat stays on screen.
        chatOn_ = false;
        // Pages are killed outright instead of faded, and the loop also takes a second page left
        // from a change of room. A fade callback that still comes finds the holder empty.
        auto& holder = shell_.context().layers.chatHolder;
        while (holder->numChildren() > 0) shell_.context().registry.killChild(holder->childAt(0), true, true);
        if (shell_.context().layers.maps) shell_.context().layers.maps->setVisible(true);
    }
    // The room goes before the records it reads.
    room_.reset();
    store_.clear();
    context_.chatKeysIndex = 0;
    newChatsShowOnBtn(0);
}

}  // namespace vellane::chat
