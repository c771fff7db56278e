/*
 * Runs one room's page: it picks the room, fills the header, and builds the bubbles that
 * BubbleList places. setUpChat and showHeld both start with prepare and end in gotChats, the first
 * after the store has answered, the second at once. From there chooseRoom settles the shared
 * chatKeysIndex, drawHeader reads the game into info_, and populateChats creates the list and the
 * composer. A change of room does not reuse this object: it moves the index and asks for a new
 * page. Handlers keep weak pointers, so the room must be owned by a shared_ptr before set-up.
 */
#include "chat/pages/ChatRoom.h"

#include "FWS/FwsMath.h"
#include "chat/ChatStore.h"
#include "chat/pages/BubbleList.h"
#include "chat/pages/Composer.h"
#include "chat/rules/BubbleWords.h"
#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayState.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "platform/stage/TextField.h"
#include "platform/stage/Tween.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"
#include "storage/Database.h"
#include "storage/Text.h"

#include <algorithm>
#include <array>

namespace vellane::chat {

using stage::ClipLibrary;
using stage::ClipPtr;
using stage::TweenProperty;

namespace {
constexpr double kInactiveAlpha = 0.35;
// How far the texts move left when no token face stands beside them.
constexpr double kShift = 25;
// The bubble papers' art: 140 high, its sheet from 0 to 98 below the clip's
// origin, the torn edge and the tail under it.
constexpr double kPaperArtHeight = 140;
constexpr double kPaperSheetBottom = 98;

// The paper's height for a bubble: its usual proportion, but never so short
// that the sheet ends above the message's last lines (the stretch is about
// the sheet's top, so a tall bubble's sheet falls short in proportion).
double paperHeight(double bubbleHeight) {
    // The two heights meet at a bubble of 84, where both give 100. A bubble of 50 takes the usual
    // 66, since the other gives about 51. One of 100 takes 86 * 140 / 98, about 122.9, instead of
    // 116, and its sheet then ends at 86, 14 short of the bubble's height.
    const double usual = bubbleHeight + 16;
    const double sheetReachesEnd = (bubbleHeight - 14) * kPaperArtHeight / kPaperSheetBottom;
    return std::max(usual, sheetReachesEnd);
}
// The position in the array is the category number stored with the game, so the order must not
// change.
constexpr std::array<const char*, 11> kMapCategories{
    "generic", "dungeon", "castle", "town", "wilds", "arena", "ship", "peaks", "holy", "labyrinth", "tome"};

// The index a bubble carries.
struct BubbleIndex {
    int ind = 0;
};

// Falls back twice: a number outside the array becomes "generic", and a word without a clip in the
// library takes Icon_generic. So 3 gives Icon_town if the library has it, and 11 or -1 gives
// Icon_generic.
ClipPtr iconFor(int category) {
    const QString word = category >= 0 && category < static_cast<int>(kMapCategories.size())
                             ? QString::fromLatin1(kMapCategories[static_cast<std::size_t>(category)])
                             : QStringLiteral("generic");
    const std::string name = ("Icon_" + word).toStdString();
    return ClipLibrary::make(ClipLibrary::shared().has(name) ? name : "Icon_generic");
}

// The right bar's dice icon as the dice sign of a roll: without its words.
ClipPtr diceSign() {
    auto sign = ClipLibrary::make("RB_diceSets");
    // A word field the art lacks is passed over.
    for (const char* words : {"rbTxt", "caption"})
        if (auto field = std::dynamic_pointer_cast<stage::TextField>(sign->find(words))) field->setText({});
    return sign;
}

// Replaces the first child of a holder, or adds one to an empty holder.
void replaceFirstChild(const ClipPtr& holder, const stage::DisplayObjectPtr& with) {
    if (holder->numChildren() > 0) holder->removeChildAt(0);
    holder->addChildAt(with, 0);
}
}  // namespace

// Only stores what it is given. Handlers cannot be registered here, because weak_from_this yields
// nothing until a shared_ptr owns the room.
ChatRoom::ChatRoom(ChatContext& context, ClipPtr page, std::function<void()> addChatAgain,
                   std::function<void()> goBack)
    : ctx_(context),
      page_(std::move(page)),
      addChatAgain_(std::move(addChatAgain)),
      goBack_(std::move(goBack)) {}

ChatRoom::~ChatRoom() {
    // A room dropped before its bubbles have faded in still has its hold, which would otherwise
    // keep the blockers on.
    releaseSetUp();
}

ClipPtr ChatRoom::content() const {
    return page_->child("Chat_pgCNT");
}

// Can be called more than once: the reset makes later calls do nothing, so the end of the fade and
// the destructor may both come here.
void ChatRoom::releaseSetUp() {
    if (setUpHold_) ctx_.shell.blockers().release(setUpHold_);
    setUpHold_.reset();
}

// The index outlives a room and the keys can shrink meanwhile, so it is clamped: index 5 among
// three keys gives the third. Without keys there is no room.
std::optional<RoomKey> ChatRoom::roomKey() const {
    const auto& keys = ctx_.store.rooms().keys;
    if (keys.empty()) return std::nullopt;
    return keys[static_cast<std::size_t>(
        std::clamp<int>(ctx_.chatKeysIndex, 0, static_cast<int>(keys.size()) - 1))];
}

// Compares names as stored, before unDBizeText. An empty owner, as in a room without a game row,
// is nobody's, even if the user's name is empty too.
bool ChatRoom::ownsGame() const {
    return !info_.ownerName.isEmpty() && info_.ownerName == ctx_.services.currentUserName();
}

Viewer ChatRoom::viewer() const {
    return {.account = ctx_.services.currentUser(), .userName = ctx_.services.currentUserName()};
}

// A chatter goes by the token's name and falls back to the account's only when there is no token
// name; an empty one is kept.
QStringList ChatRoom::speakNames() const {
    QStringList names;
    const auto key = roomKey();
    const auto& from = ctx_.store.chatters().from;
    if (!key || !from.count(*key)) return names;
    for (const Chatter& c : from.at(*key)) names << storage::unDBizeText(c.tokenName.value_or(c.accountName));
    return names;
}

void ChatRoom::setUpChat(bool gamesChat) {
    prepare(gamesChat);
    std::weak_ptr<ChatRoom> weak = weak_from_this();
    // The answer can come after the room was replaced or closed; the weak pointer then drops it.
    ctx_.store.openChat([weak] {
        if (auto self = weak.lock()) self->gotChats();
    });
}

void ChatRoom::showHeld(bool gamesChat) {
    prepare(gamesChat);
    gotChats();
}

void ChatRoom::prepare(bool gamesChat) {
    gamesChat_ = gamesChat;
    auto& shell = ctx_.shell;
    // Held until the first bubbles have faded in, across the wait for the store.
    setUpHold_ = shell.blockers().hold("setupchat");
    auto cnt = content();
    // Hidden until the room is known; drawHeader fades it in.
    cnt->child("pgID")->setAlpha(0);
    auto& registry = shell.context().registry;
    std::weak_ptr<ChatRoom> weak = weak_from_this();
    registry.addEL(cnt->child("chatgoback"), stage::EventType::Click, stage::Handler([weak] {
                       if (auto self = weak.lock()) self->goBack_();
                   }),
                   "chatgobackClick");
    // Nothing is drawn into this clip. It exists to be clicked: moreToShow finds it by name and
    // clicks it through the stage, and the handler passes the news to the list. Until the list
    // exists a click does nothing.
    auto addChatBtn = stage::Clip::make("addChatBtn");
    cnt->addChild(addChatBtn);
    registry.addEL(addChatBtn, stage::EventType::Click, stage::Handler([weak] {
                       if (auto self = weak.lock(); self && self->list_) self->list_->addAnotherChat();
                   }),
                   "addAnotherChat");

    shell.context().layers.chatHolder->setAlpha(1);
    chattableTokens_.clear();
    // With no user database open the set stays empty.
    if (ctx_.services.db->userOpen())
        for (const auto& row : ctx_.services.db->callDB(storage::Db::User, "Tokens", "id"))
            chattableTokens_.push_back(row["id"].toInt());
    shell.bottomBarMotion().bottomBarOpen();
    if (shell.overlay().cancelOverlayOn()) shell.overlay().removeCancelOverlay();
}

// The order is fixed: the header needs the chosen room, and the bubbles need info_, from which the
// greeting takes the game's name.
void ChatRoom::gotChats() {
    chooseRoom(gamesChat_);
    drawHeader();
    populateChats();
}

// Later choices override earlier ones: the room with the newest record first, then the game that
// is open. With keys 0, 7, 9, newest room 9 and open game 7, the index goes to 2 and then to 1. A
// room not among the keys leaves the index as it was, and gamesChat false skips both, which keeps
// the room the arrows chose.
void ChatRoom::chooseRoom(bool gamesChat) {
    const auto& rooms = ctx_.store.rooms();
    const auto& keys = rooms.keys;
    auto positionOf = [&keys](RoomKey key) -> std::optional<int> {
        const auto at = std::find(keys.begin(), keys.end(), key);
        if (at == keys.end()) return std::nullopt;
        return static_cast<int>(at - keys.begin());
    };
    auto& index = ctx_.chatKeysIndex;
    const auto& play = *ctx_.services.play;
    if (gamesChat && rooms.newestChatRoom != 0)
        if (auto at = positionOf(rooms.newestChatRoom)) index = *at;
    if (gamesChat && play.open.gameId() != 0)
        if (auto at = positionOf(play.open.gameId())) index = *at;
    // Also brings a kept index back to 0 when no keys are left.
    if (index >= static_cast<int>(keys.size())) index = 0;
    const auto key = roomKey();
    // Without an open game, the selected game follows the room shown.
    if (play.open.gameId() == 0 && key) ctx_.services.play->selectedGame.chatShows(*key);
    ctx_.store.setShown(true, key);
}

void ChatRoom::drawHeader() {
    auto header = content()->child("pgID");
    const auto& keys = ctx_.store.rooms().keys;
    header->setVisible(!keys.empty());
    const bool one = keys.size() == 1;
    for (const char* hit : {"pgBck", "pgFwd"}) header->find(hit)->setVisible(!one);
    for (const char* arrow : {"bckArrow", "fwdArrow"})
        header->find(arrow)->setAlpha(one ? kInactiveAlpha : 1);

    // Cleared first, so a room without a row in games shows no name and no owner, and the
    // category's default.
    info_ = {};
    const auto key = roomKey();
    if (key && ctx_.services.db->userOpen()) {
        const auto rows =
            ctx_.services.db->callDB(storage::Db::User, "games", "gameName, ownerName, currentMapCategory",
                                     {.clause = "WHERE id = ?", .values = {*key}});
        if (!rows.empty()) {
            info_.gameName = rows.front()["gameName"].toText();
            info_.ownerName = rows.front()["ownerName"].toText();
            info_.currentMapCategory = static_cast<int>(rows.front()["currentMapCategory"].toInt());
        }
    }
    // The names are the users' own words: shown as they wrote them.
    const bool general = key && *key == 0;
    header->field("idLine")->setText(general ? QStringLiteral("Your General Chat")
                                             : storage::unDBizeText(info_.gameName));
    header->field("ownerLine")
        ->setText(general      ? QString()
                  : ownsGame() ? QStringLiteral("YOU")
                               : storage::unDBizeText(info_.ownerName));
    auto logo = header->child("gameLogo");
    if (logo->numChildren() > 0) ctx_.shell.context().registry.killChild(logo->childAt(0));
    logo->addChildAt(iconFor(info_.currentMapCategory), 0);
    logo->setAlpha(0.5);

    auto& registry = ctx_.shell.context().registry;
    std::weak_ptr<ChatRoom> weak = weak_from_this();
    for (const auto& [hit, dir] : {std::pair{"pgBck", -1}, std::pair{"pgFwd", 1}}) {
        const int step = dir;
        registry.addEL(header->find(hit), stage::EventType::Click, stage::Handler([weak, step] {
                           if (auto self = weak.lock()) self->changeChatRoom(step);
                       }),
                       "changeChatRoom");
    }
    if (header->alpha() < 1)
        stage::tween(header, {{TweenProperty::Alpha, 1}},
                     {.seconds = shell::Pages::pageFadeInTime / 24, .ease = stage::Ease::SineIn});
}

// Wraps around at both ends: of three rooms, one step on from index 2 gives 3 and so 0, and one
// step back from 0 gives -1 and so 2.
void ChatRoom::changeChatRoom(int dir) {
    const int count = static_cast<int>(ctx_.store.rooms().keys.size());
    if (count == 0) return;
    int& index = ctx_.chatKeysIndex;
    index += dir;
    if (index < 0) index = count - 1;
    if (index >= count) index = 0;
    // Must stay the last step: the call puts a new ChatRoom in this one's place, and only the
    // pointer locked by the click handler still keeps this one alive. The new room reads the index
    // set above.
    addChatAgain_();
}

void ChatRoom::populateChats() {
    auto cnt = content();
    list_ = std::make_unique<BubbleList>(ctx_, *this);
    list_->prepare(cnt);
    composer_ = std::make_unique<Composer>(ctx_, *this, cnt->child("chatMaker"));
    composer_->setUpChatMaker();
    std::weak_ptr<ChatRoom> weak = weak_from_this();
    // The fade's end lifts the hold taken in prepare; from then on the page can be used.
    list_->buildInitialChats([weak] {
        if (auto self = weak.lock()) self->releaseSetUp();
    });
    if (auto* tutorials = ctx_.services.tutorials) tutorials->showFirstTime("chat");
}

void ChatRoom::moreToShow() {
    if (auto btn = content()->find("addChatBtn")) ctx_.shell.context().stage.click(btn);
}

// Index 0 is the greeting, so record n lies at n - 1: with three records, index 3 gives the last
// and 4 gives null. The pointer leads into the store's own vector and is good only until those
// records change; use it at once and do not keep it.
const ChatRecord* ChatRoom::recordAt(int index) const {
    const auto key = roomKey();
    if (index <= 0 || !key) return nullptr;
    const auto& rooms = ctx_.store.rooms().rooms;
    const auto at = rooms.find(*key);
    if (at == rooms.end() || index > static_cast<int>(at->second.size())) return nullptr;
    return &at->second[static_cast<std::size_t>(index - 1)];
}

// Counts the greeting too, so it is at least 1, and the newest bubble's index is one less than the
// count.
int ChatRoom::recordCount() const {
    const auto key = roomKey();
    const auto& rooms = ctx_.store.rooms().rooms;
    const auto at = key ? rooms.find(*key) : rooms.end();
    return 1 + (at == rooms.end() ? 0 : static_cast<int>(at->second.size()));
}

// A clip that buildAChat did not mark gives -1, which is no valid index.
int ChatRoom::bubbleIndex(const stage::DisplayObject& bubble) {
    const auto* i = bubble.findData<BubbleIndex>();
    return i ? i->ind : -1;
}

// Builds the bubble from the inside out: the face and signs move the text fields, the texts then
// give the height, and the height gives the paper and the place in the list. Steps moved out of
// this order measure the wrong thing.
ClipPtr ChatRoom::buildAChat(int index, const ClipPtr& dest, int zPos, double yPos, bool animate,
                             bool initBuild) {
    auto& shell = ctx_.shell;
    const ChatRecord* record = recordAt(index);
    // An index without a record is drawn as the greeting too, so record is null only where
    // greeting is true.
    const bool greeting = index == 0 || !record;
    ClipPtr bubble = ClipLibrary::make("PlayerChatMsg");
    bubble->setName("chatMsg" + std::to_string(index));
    shell.pages().formatPgTxt(bubble);
    bubble->setBlendMode(stage::BlendMode::Layer);
    bubble->data<BubbleIndex>().ind = index;
    dest->addChildAt(bubble, std::clamp(zPos, 0, dest->numChildren()));

    // The paper: one of ten, mirrored by a coin, the greeting's always the second.
    const int drawn = static_cast<int>(fws::fwsMath::getRand(ctx_.random, 9));
    // Both draws are made for the greeting as well, so its fixed paper does not change how many
    // numbers a bubble takes from the random source.
    const bool coin = fws::fwsMath::getRand(ctx_.random, 1) >= 1;
    const std::string edgeName = greeting ? "ChatEdge_2" : "ChatEdge_" + std::to_string(drawn + 1);
    ClipPtr edge = ClipLibrary::make(edgeName);
    const bool spokenAsAccount = !greeting && !record->tType;
    // The first paper is never mirrored for a sender without a token.
    if (coin && !(edgeName == "ChatEdge_1" && spokenAsAccount)) {
        // Mirrored in place: the paper keeps the bounds it had.
        const QRectF art = edge->localBounds();
        edge->setScaleX(-1);
        // Flipping about the origin turns bounds of -10 to 300 into -300 to 10; moving the clip by
        // their sum, 290, brings it back to -10 to 300.
        edge->setX(art.left() + art.right());
    }

    auto icon = bubble->child("playerIcon");
    if (icon->numChildren() > 0) icon->removeChildAt(0);
    auto info = bubble->field("infoLine");
    auto msg = bubble->field("msg");

    QString infoText;
    if (greeting) {
        buildGreeting(bubble);
        infoText = QStringLiteral("The Vellane  ");
        msg->setText(greetingText(roomKey().value_or(0), info_.gameName));
    } else {
        const ChatRecord& r = *record;
        // When no maker is wired, a token's bubble keeps the empty place of its face: only a
        // sender without a token gets the texts moved left.
        if (r.tType && ctx_.services.makeToken) {
            ctx_.services.makeToken({.tSize = "X1",
                                     .pColor = r.pColor,
                                     .iColor = r.iColor,
                                     .rStyle = r.rStyle,
                                     .rColor = r.rColor,
                                     .rTexture = r.rTexture,
                                     .rRotation = r.rRotation,
                                     .tIcon = r.tIcon},
                                    icon, 45, 45);
        } else if (!r.tType) {
            info->setX(info->x() - kShift);
            msg->setX(msg->x() - kShift);
        }
        infoText = bubbleInfoLine(r, viewer(), speakNames());
        // Must follow the shift above, which placeRollSigns takes back to make room for its small
        // sign.
        if (r.verb.startsWith(QLatin1String(kRollVerb))) placeRollSigns(bubble, r);
        msg->setText(r.text);
        auto lock = bubble->child("lockIcon");
        // The lock's place depends on what stands beside the text: a token face, a dice sign, or
        // nothing.
        lock->setVisible(r.secret);
        if (r.secret) {
            lock->child("rb_lock")->field("rbTxt")->setText({});
            if (r.tType)
                lock->setPosition(65, 61);
            else if (r.verb == QLatin1String(kRollVerb))
                lock->setPosition(65, 50);
            else
                lock->setPosition(48, 30);
        }
    }
    info->setText(infoText);
    // A long line of names takes a second line; the box grows with it.
    info->setHeight(std::max(info->height(), info->textHeight()));
    // The message hangs from the lines the names really take: with the info line at 10 and 40
    // high, it starts at 52. Both texts must be set before this.
    msg->setY(info->y() + info->textHeight() + 2);
    msg->setHeight(msg->textHeight() + 30);

    const double height = BubbleList::heightOf(*bubble);
    edge->setHeight(paperHeight(height));
    replaceFirstChild(bubble->child("chatEdge"), edge);

    bubble->setY(yPos);
    // In the first build the list grows upwards, so yPos is the bubble's bottom line there: 500
    // with a height of 80 puts its top at 420. Otherwise yPos is already the top.
    if (initBuild && dest->name() == "scrollChats") bubble->setY(yPos - height);
    // The bubble starts 100 lower and slides up, so until the tween ends its y is not yet its
    // place in the list.
    if (animate) {
        const double target = bubble->y();
        bubble->setY(target + 100);
        stage::tween(bubble, {{TweenProperty::Y, target}}, {.seconds = 0.25, .ease = stage::Ease::SineOut});
    }
    bubble->setCacheAsBitmap(true);
    return bubble;
}

// Dresses the bubble as the greeting: a bar, no face, paler texts moved left as for a sender
// without a token, and a faint mark.
void ChatRoom::buildGreeting(const ClipPtr& bubble) {
    const auto& layout = ctx_.shell.context().layout;
    auto bar = ClipLibrary::make("ChatBar");
    bar->setPosition(-60, -20);
    bubble->addChild(bar);
    bubble->child("playerIcon")->setVisible(false);
    for (const char* name : {"infoLine", "msg"}) {
        auto field = bubble->field(name);
        field->setX(field->x() - kShift);
        field->setAlpha(0.75);
    }
    auto mark = ClipLibrary::make("Icon_generic");
    mark->setScale(0.5);
    mark->setAlpha(0.2);
    mark->setRotation(-4);
    const double holderX = ctx_.shell.context().layers.chatHolder->x();
    mark->setX(layout.rightAlign() / core::Layout::appResizer + holderX / core::Layout::appResizer + 50 -
               1.1 * mark->width());
    mark->setY(0);
    // A low index keeps the mark behind the children that follow it.
    bubble->addChildAt(mark, std::min(2, bubble->numChildren()));
}

// A roll gets a large faint sign behind its text and, when no token face fills the icon's place, a
// small one there.
void ChatRoom::placeRollSigns(const ClipPtr& bubble, const ChatRecord& r) {
    const auto& layout = ctx_.shell.context().layout;
    if (!r.tType) {
        auto small = diceSign();
        small->setPosition(-4, -12);
        bubble->child("playerIcon")->addChild(small);
        for (const char* name : {"infoLine", "msg"}) {
            auto field = bubble->field(name);
            // Undoes the shift made in buildAChat: a field at 100 went to 75 and returns to 100,
            // clear of the small sign.
            field->setX(field->x() + kShift);
        }
    }
    auto big = diceSign();
    big->setScale(2.5);
    big->setAlpha(0.15);
    big->setRotation(-4);
    const double holderX = ctx_.shell.context().layers.chatHolder->x();
    big->setX(layout.rightAlign() / core::Layout::appResizer + holderX / core::Layout::appResizer + 50 -
              0.9 * big->width());
    // Lifts the sign by a sixth of its height, so one 120 high starts 20 above the bubble's
    // origin.
    big->setY(-big->height() / 6);
    bubble->addChildAt(big, std::min(2, bubble->numChildren()));
}

}  // namespace vellane::chat
