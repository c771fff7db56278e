// The dice roller's token tray: every design on the characters sub-page,
// the user's own placed tokens on a game's; the chosen one rolls.

#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayState.h"
#include "dice/pages/DicePages.h"
#include "dice/rules/TrayLabels.h"
#include "net/RestClient.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/TextField.h"
#include "platform/stage/Tween.h"
#include "shell/Shell.h"
#include "storage/Database.h"
#include "storage/Text.h"

#include <QtCore/QJsonObject>

namespace vellane::dice {

using stage::ClipLibrary;
using stage::ClipPtr;
using stage::EventType;
using stage::Handler;

namespace {
constexpr int kSlots = 5;
// Equal to the width each tray token is given, so neighbours stand edge to edge.
constexpr double kSlotStep = 50;
constexpr double kInactiveAlpha = 0.35;
// Shared by both token queries, so it has to name every column that TokenRecord::fromRow reads.
constexpr const char* kTokenColumns =
    "id, tokenName, tokenDesc, tSize, pColor, iColor, rStyle, rColor, rTexture, rRotation, tIcon";

// What a tray token carries.
struct TrayToken {
    // The number shown on the token's badge; 0 means no badge.
    int copy = 0;
    QString displayName;
    std::int64_t designId = -1;
    std::int64_t entryId = -1;
};

// Stored sizes run from 0 to 3 and become X1 to X4. A value outside that range is clamped before
// it indexes the array, so 7 gives X4 and -1 gives X1.
chat::TokenFace faceOf(const storage::TokenRecord& d, const QString& label) {
    static const char* sizes[] = {"X1", "X2", "X3", "X4"};
    return {.tSize = sizes[std::clamp<std::int64_t>(d.tSize, 0, 3)],
            .pColor = d.pColor,
            .iColor = d.iColor,
            .rStyle = d.rStyle,
            .rColor = d.rColor,
            .rTexture = d.rTexture,
            .rRotation = d.rRotation,
            .tIcon = d.tIcon,
            .name = storage::unDBizeText(label),
            .description = storage::unDBizeText(d.tokenDesc),
            .chat = false};
}
}  // namespace

// Every entry here carries the same id, kCharacterEntry, so only the design's id tells one
// character from another when the chosen one is looked up. With no user database open the tray
// stays empty and the user rolls instead.
void DicePages::charactersTray() {
    tray_.clear();
    if (services_.db->userOpen())
        for (const auto& row : services_.db->callDB(storage::Db::User, "Tokens", kTokenColumns)) {
            auto design = storage::TokenRecord::fromRow(row);
            tray_[characterLabel(design.tokenName, design.id)] = {design, core::DiceChoice::kCharacterEntry};
        }
    doDiceSetsTokenArray();
}

void DicePages::requestGameTray(std::int64_t gameId) {
    tray_.clear();
    // The number of the sub-page that asks. Both answers compare it with the current one, because
    // an answer that comes after a change of sub-page would otherwise fill the wrong tray.
    const auto run = subPageRun_;
    std::weak_ptr<bool> alive = alive_;
    const QString base =
        "accounts/" + QString::number(services_.currentUser()) + "/games/" + QString::number(gameId);
    services_.rest->restAPI(
        {.page = base + "/tokens",
         .success =
             [this, alive, run, base](const net::RestReply& reply) {
                 // A sub-page that has gone leaves the screen as it is.
                 if (alive.expired() || run != subPageRun_) return;
                 // This second request only names the host. The tray below does not use its answer
                 // and is built without waiting for it.
                 services_.rest->restAPI(
                     {.page = base,
                      .success =
                          [this, alive, run](const net::RestReply& owner) {
                              if (alive.expired() || run != subPageRun_) return;
                              // An answer with no owner in it leaves the host as it was.
                              const auto list = net::parseJSON(owner);
                              if (!net::isNoUpdates(list) && !list.empty() && list.front().isObject() &&
                                  list.front().toObject().contains("ownerId"))
                                  services_.play->dice.hostNamed(
                                      list.front().toObject().value("ownerId").toInteger());
                          },
                      .conditional = {{"If-Modified-Since", std::int64_t{0}}},
                      .tag = "tray owner"});
                 const auto rows = net::parseJSON(reply);
                 if (!net::isNoUpdates(rows))
                     for (const QJsonValue& value : rows) {
                         const QJsonObject row = value.toObject();
                         const std::int64_t tokenId = row.value("tokenId").toInteger();
                         // Only the user's own tokens that are not deleted and have a design are
                         // kept. The deleted mark is read both ways because Qt gives 0 for
                         // toInteger on a JSON true, and false for toBool on a JSON 1.
                         if (tokenId == 0 || row.value("tokenOwner").toInteger() != services_.currentUser() ||
                             row.value("deleted").toInteger() != 0 || row.value("deleted").toBool())
                             continue;
                         const auto designs =
                             services_.db->callDB(storage::Db::User, "Tokens", kTokenColumns,
                                                  {.clause = "WHERE id = ?", .values = {tokenId}});
                         if (designs.empty()) continue;  // no design here to draw it from
                         auto design = storage::TokenRecord::fromRow(designs.front());
                         // The entry's id is that of the placed token, not of its design, so two
                         // placements of one design stay separate entries. The label takes in
                         // whichTile to tell them apart.
                         tray_[gameLabel(design.tokenName, row.value("whichTile").toInteger())] = {
                             design, row.value("id").toInteger()};
                     }
                 // Runs for an empty tray too, so that the page still gets its list, rolling as
                 // the user.
                 doDiceSetsTokenArray();
             },
         .conditional = {{"If-Modified-Since", std::int64_t{0}}},
         .tag = "tray tokens"});
}

// Puts the tray in order, settles who rolls, and only then builds the list, because
// addDiceSetLines loads the sets of the chosen token.
void DicePages::doDiceSetsTokenArray() {
    auto page = subPage();
    if (!page) return;
    auto l = page->child("diceSets");
    auto& play = *services_.play;
    trayStart_ = 0;
    QStringList labels;
    for (const auto& [label, entry] : tray_) labels << label;
    std::map<QString, TrayEntry> renamed;
    trayLabels_.clear();
    // orderTray gives pairs of new and old label. tray_ is replaced only after the loop, since
    // each entry is still fetched by its old label; the order itself lives in trayLabels_, as the
    // map sorts by key.
    for (const auto& [now, was] : orderTray(labels)) {
        renamed[now] = tray_.at(was);
        trayLabels_ << now;
    }
    tray_ = std::move(renamed);
    // With nobody to choose, the list is built for the user, and the tray's tokens and arrows are
    // left alone.
    if (trayLabels_.isEmpty()) {
        play.dice.rollAsUser();
        l->field("tknNameField")->setText({});
        page->field("instr")->setText("No characters placed in game.\rRolling as " +
                                      services_.currentUserName() + ".");
        addDiceSetLines(l);
        return;
    }
    int selected = -1;
    for (int i = 0; i < trayLabels_.size(); ++i) {
        const auto& entry = tray_.at(trayLabels_[i]);
        if (play.dice.isChosen(entry.id, entry.design.id)) selected = i;
    }
    // A token chosen earlier stays chosen, but its label may have changed with the ordering, so
    // its name is set again and the tray starts where it can be seen. Otherwise the first token
    // takes over.
    if (selected >= 0) {
        play.dice.rename(trayLabels_[selected]);
        trayStart_ = trayStartFor(selected, static_cast<int>(trayLabels_.size()));
    } else {
        const auto& first = tray_.at(trayLabels_.front());
        play.dice.choose(first.id, first.design.id, trayLabels_.front());
    }
    nameLine(l);
    addDiceSetLines(l);
    setTokenTrayTokens();
    auto& registry = shell_.context().registry;
    auto tray = page->child("dsTokenTray");
    // The arrows are wired here and not in setTokenTrayTokens, which runs again at every arrow
    // click.
    registry.addEL(tray->find("fwdArrowHit"), EventType::Click, Handler([this] { clickDSTTArrow(1); }),
                   "clickDSTTArrow");
    registry.addEL(tray->find("bckArrowHit"), EventType::Click, Handler([this] { clickDSTTArrow(-1); }),
                   "clickDSTTArrow");
}

// Reads the name from the current choice, so it must run after the token is chosen.
void DicePages::nameLine(const ClipPtr& l) {
    l->field("tknNameField")->setText(possessiveDice(displayName(services_.play->dice.tokenName())));
}

void DicePages::setTokenTrayTokens() {
    auto page = subPage();
    if (!page) return;
    auto& registry = shell_.context().registry;
    const auto& play = *services_.play;
    auto tray = page->child("dsTokenTray");
    tray->setVisible(true);
    page->field("instr")->setText({});
    auto holder = tray->child("dsTokenHolder");
    while (holder->numChildren() > 0) registry.killChild(holder->childAt(0));
    // The arrows appear from the sixth token on; up to five fit without scrolling.
    const int length = static_cast<int>(trayLabels_.size());
    const bool arrows = length > kSlots;
    for (const char* arrow : {"fwdArrow", "fwdArrowHit", "bckArrow", "bckArrowHit"})
        tray->find(arrow)->setVisible(arrows);
    const auto positions = trayPositions(trayStart_, length, kSlots);
    for (std::size_t s = 0; s < positions.size(); ++s) {
        const QString& label = trayLabels_[positions[s]];
        const TrayEntry& entry = tray_.at(label);
        if (!services_.makeToken) break;
        // Slot 0 is placed at x 25 and slot 2 at 125.
        auto token =
            services_.makeToken(faceOf(entry.design, displayName(label)), holder, kSlotStep * s + 25, 25);
        if (!token) continue;
        token->setName("trayToken" + std::to_string(s));
        // The badge is a child of the token and shrinks with it when the token is brought to 50
        // wide, so its size is multiplied up first. For tSize 2, k is 3: the badge is 120 wide
        // inside the token and shows at 40 once a token 150 wide is scaled to a third.
        const double k = static_cast<double>(std::clamp<std::int64_t>(entry.design.tSize, 0, 3) + 1);
        token->setWidth(50);
        token->setHeight(50);
        const bool chosen = play.dice.isChosen(entry.id, entry.design.id);
        token->setAlpha(chosen ? 1 : kInactiveAlpha);
        const int copy = labelCopy(label);
        token->data<TrayToken>() = {copy, displayName(label), entry.design.id, entry.id};
        if (copy != 0) {
            auto badge = ClipLibrary::make("NumberOf");
            badge->field("txt")->setText(QString::number(copy));
            badge->setAlpha(0.85);
            // Clicks on the badge go to the token beneath it.
            badge->setMouseEnabled(false);
            badge->setMouseChildren(false);
            badge->setWidth(40 * k);
            badge->setHeight(52.4 * k);
            badge->setPosition(50 * k - badge->width(), 50 * k - badge->width());
            token->addChild(badge);
        }
        const int slot = static_cast<int>(s);
        registry.addEL(token, EventType::Click, Handler([this, slot] { clickTkn(slot); }), "clickTkn");
    }
    // Centres a tray that is not full: three tokens leave 100 of the 250 free, so the holder moves
    // 50 to the right.
    holder->setX(holderX_ + (kSlots * kSlotStep - static_cast<double>(positions.size()) * kSlotStep) / 2);
}

void DicePages::clickDSTTArrow(int step) {
    // The start is not bounded here: a step back from 0 gives -1. trayPositions takes it as it is
    // and works out which labels are on show.
    trayStart_ += step;
    setTokenTrayTokens();
}

void DicePages::clickTkn(int slot) {
    // The same call as in setTokenTrayTokens, with the same start, so that a slot leads back to
    // the label drawn in it.
    const auto positions = trayPositions(trayStart_, static_cast<int>(trayLabels_.size()), kSlots);
    if (slot < 0 || slot >= static_cast<int>(positions.size())) return;
    syncContext();
    // The old token's edits are saved before the choice changes, because replaceList then loads
    // the new token's sets into the same store.
    sets_.saveDSValues(true);
    const QString label = trayLabels_[positions[static_cast<std::size_t>(slot)]];
    const TrayEntry& entry = tray_.at(label);
    auto& play = *services_.play;
    play.dice.choose(entry.id, entry.design.id, displayName(label));
    if (auto page = subPage()) {
        auto holder = page->child("dsTokenTray")->child("dsTokenHolder");
        for (int i = 0; i < holder->numChildren(); ++i)
            holder->childAt(i)->setAlpha(i == slot ? 1 : kInactiveAlpha);
    }
    replaceList();
}

// Swaps in a new list clip for the newly chosen token. Its listeners and lines do not carry over,
// so it is wired, named and filled from the start, and it begins at the top of its scroll.
void DicePages::replaceList() {
    auto page = subPage();
    if (!page) return;
    auto old = page->child("diceSets");
    auto fresh = ClipLibrary::make("DiceSets_scroll");
    shell_.pages().formatPgTxt(fresh);
    fresh->setPosition(old->x(), listTop);
    // The index and the mask are read while the old list is still on the page; the new one needs
    // both to sit at the same depth and be cut off at the same edges.
    const int at = page->childIndex(*old);
    auto mask = old->mask();
    shell_.context().registry.killChild(old);
    fresh->setName("diceSets");
    page->addChildAt(fresh, at);
    if (mask) fresh->setMask(mask);
    wireList(fresh);
    nameLine(fresh);
    addDiceSetLines(fresh);
}

}  // namespace vellane::dice
