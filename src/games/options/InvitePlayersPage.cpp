// The invitations: four names to a page, typed, corrected and crossed out,
// the common friends below them (a tap adds one, a long press forgets one),
// and the names that the service did not know, marked in red.

#include "games/room/GamePages.h"

#include "core/events/ListenerRegistry.h"
#include "games/options/SheetWiring.h"
#include "games/rules/InviteList.h"
#include "platform/stage/ClipLibrary.h"
#include "shell/Shell.h"

namespace vellane::games {

using stage::EventType;
using storage::Db;

namespace {

// Draws the invited names from the list in the state and turns each edit back into a change of
// that list. Typing, crossing out and tapping a friend all follow one path: the list is changed,
// then redrawInvites clears the sheet's listeners and draws it again in place. Only the page
// arrows go through setSPage and a new sheet. Friends come from the local database, and forgetting
// one goes to the service first. A single timer, shared by all friend names, tells a long press
// from a tap.
constexpr double kLongPressMs = 1000;
const QColor kInk(0, 0, 0);
const QColor kUnknownName(0x99, 0x00, 0x00);
const QString kForgetFriendText = QStringLiteral(
    "You would like to delete this name from the annals of adventurers you commonly call upon?");

// Changes a copy of the field's format and sets it back whole, so the size and the other settings
// stay as they were.
void setColour(const stage::TextFieldPtr& field, const QColor& colour) {
    auto format = field->format();
    format.colour = colour;
    field->setFormat(format);
}

stage::ClipPtr slotOf(const stage::ClipPtr& sheet, int k) {
    return sheet->child("invitedPlayer_" + std::to_string(k));
}

}  // namespace

void GamePages::setUpInvitePlayers() {
    // Draws directly, because redrawInvites would refuse: goSubPage does not yet name this sheet.
    drawInvitePlayers(subPage());
}

void GamePages::redrawInvites(const stage::ClipPtr& sheet) {
    // Only the sheet shown is drawn again; one fading out keeps its last look.
    if (sheet && sheet == subPage() && state.goSubPage == QLatin1String("invitePlayers"))
        drawInvitePlayers(sheet);
}

void GamePages::drawInvitePlayers(const stage::ClipPtr& sheet) {
    state.goSubPage = QStringLiteral("invitePlayers");
    auto& registry = shell_.context().registry;
    // The same sheet is drawn many times, so the listeners of the last drawing go first; without
    // this, one tap on a cross would remove several names.
    unwire(registry, sheet);
    const InvitePage page =
        invitePage(static_cast<int>(state.invitedPlayers.size()), state.invitedPlayersIndex);
    sheet->child("pgID")->child("idLine")->field("txt")->setText(page.header());
    wirePageArrows(
        sheet, page.backActive, page.forwardActive,
        [this](int step) {
            state.invitedPlayersIndex += step;
            setSPage();
        },
        "moveInvitePg");

    std::weak_ptr<stage::Clip> weak = sheet;
    for (int k = 0; k < kInvitesPerPage; ++k) {
        auto slot = slotOf(sheet, k);
        auto field = slot->field("txt");
        // The page covers the list from lowInv up to but not including highInv. With lowInv 4 and
        // highInv 6, slots 0 and 1 show names 4 and 5, and slots 2 and 3 stay empty without a
        // cross.
        const int at = page.lowInv + k;
        const bool filled = at < page.highInv;
        field->setText(filled ? state.invitedPlayers[at] : QString());
        shell_.context().formatTxt(field);
        slot->child("xItOut")->setVisible(filled);
        slot->find("removeName_btn")->setVisible(filled);
        if (filled)
            wireOn(
                registry, sheet, slot->find("removeName_btn"), EventType::Click,
                [this, weak, k] {
                    auto s = weak.lock();
                    if (!s) return;
                    // The page is worked out again from the list at the time of the click, so the
                    // slot number is matched against the current names.
                    removeInviteSlot(
                        state.invitedPlayers,
                        invitePage(static_cast<int>(state.invitedPlayers.size()), state.invitedPlayersIndex),
                        k);
                    redrawInvites(s);
                },
                "xingInvitedPlayer");
        // Empty slots listen too, since typing into one is how a new name is added.
        wireOn(
            registry, sheet, field, EventType::FocusOut,
            [this, weak, k] {
                if (auto s = weak.lock()) outInvitePlayer(s, k);
            },
            "outInvitePlayer");
        std::weak_ptr<stage::TextField> weakField = field;
        wireOn(
            registry, sheet, field, EventType::FocusIn,
            [weakField] {
                // Entering a field takes off the red mark while the name is being corrected; the
                // redraw after leaving it checks the name again.
                if (auto f = weakField.lock()) setColour(f, kInk);
            },
            "inInvitePlayer");
    }
    buildFriendRows(sheet);
    // checkBadNames can only show the notice, so it is hidden first; otherwise it would stay up
    // after the last unknown name was corrected.
    shell_.pages().getTheContent("invitePlayers")->child("enterBP")->setVisible(false);
    checkBadNames();
}

// Hands the slot's text to editInviteSlot, which applies it to the list, and then redraws so that
// the fields show the list as it now stands.
void GamePages::outInvitePlayer(const stage::ClipPtr& sheet, int slot) {
    const QString text = slotOf(sheet, slot)->field("txt")->text();
    editInviteSlot(state.invitedPlayers,
                   invitePage(static_cast<int>(state.invitedPlayers.size()), state.invitedPlayersIndex), slot,
                   text);
    redrawInvites(sheet);
}

// Empties both rows and fills them again, most invited friends first and the latest changed first
// among equals. It also runs on its own after a friend is forgotten, so it must not depend on the
// rest of the sheet being redrawn.
void GamePages::buildFriendRows(const stage::ClipPtr& sheet) {
    QStringList names;
    for (const auto& row : services_.db.callDB(Db::User, "commonFriends", "friendName",
                                               {"ORDER BY inviteCount DESC, lastModified DESC", {}}))
        names << row["friendName"].toText();
    auto& registry = shell_.context().registry;
    std::vector<stage::ClipPtr> rows{sheet->child("cNL_1"), sheet->child("cNL_2")};
    for (const auto& row : rows)
        while (row->numChildren() > 0) registry.killChild(row->childAt(0));
    sheet->child("cNL_3")->setVisible(false);

    // This clip never goes on the sheet; it only measures each name's width for the layout.
    auto measure = stage::ClipLibrary::make("CommonFriend");
    const auto places = layOutFriends(names, [&](const QString& name) {
        measure->field("txt")->setText(name);
        return measure->field("txt")->textWidth();
    });
    std::weak_ptr<stage::Clip> weakSheet = sheet;
    for (const FriendPlace& place : places) {
        auto friendClip = stage::ClipLibrary::make("CommonFriend");
        friendClip->setName("friend");
        auto field = friendClip->field("txt");
        field->setText(place.name);
        shell_.context().formatTxt(field);
        field->setWidth(place.width);
        auto hit = friendClip->child("hit");
        // The hit area is cut to the width of its name, so that it does not reach over the
        // neighbour's place.
        hit->setWidth(place.width);
        friendClip->setX(place.x);
        // The layout's row number is used as an index here, so it must be 0 or 1.
        rows[static_cast<std::size_t>(place.row)]->addChild(friendClip);

        const QString name = place.name;
        // Cancels a pending press and clears its handle, so calling it with no press under way
        // does no harm.
        auto stopPress = [this] {
            if (friendPress_) stage::Clock::current().cancel(friendPress_);
            friendPress_ = 0;
        };
        std::weak_ptr<bool> alive = alive_;
        wireOn(
            registry, sheet, hit, EventType::MouseDown,
            [this, alive, name, stopPress] {
                stopPress();
                // A press held for 1000 ms asks to forget the friend. One released after 400 ms is
                // cancelled by the release, and the click then adds the name. Any earlier press
                // was stopped just before, so only one timer is pending.
                friendPress_ = stage::Clock::current().schedule(kLongPressMs, [this, alive, name] {
                    if (!alive.lock()) return;
                    // The timer has run out, so its handle is cleared and the release that follows
                    // has nothing to cancel.
                    friendPress_ = 0;
                    askToForgetFriend(name);
                });
            },
            "friendPress");
        wireOn(registry, sheet, hit, EventType::MouseUp, stopPress, "friendRelease");
        wireOn(registry, sheet, hit, EventType::MouseOut, stopPress, "friendLeave");
        wireOn(
            registry, sheet, hit, EventType::Click,
            [this, weakSheet, name] {
                auto s = weakSheet.lock();
                if (!s) return;
                addFriendToInvites(state.invitedPlayers, name);
                redrawInvites(s);
            },
            "friendTap");
    }
}

// Nothing is deleted until the user confirms and the service has answered with success; only then
// do the local row go and the dialog close.
void GamePages::askToForgetFriend(const QString& name) {
    std::weak_ptr<bool> alive = alive_;
    shell_.dialog("Game Options", kForgetFriendText, {.btnTxt = "Delete Name"}, [this, alive, name] {
        // One segment of the path, whatever the name holds.
        const net::RestPath path =
            net::RestPath("accounts") / QString::number(services_.currentUser()) / "friends" / name;
        services_.send({.method = net::Delete,
                        .page = path,
                        .success =
                            [this, alive, name](const net::RestReply&) {
                                if (!alive.lock()) return;
                                // The name is bound as a parameter, so quotes in it cannot change
                                // the statement.
                                services_.db.deleteFromDB(services_.now(), Db::User, "commonFriends",
                                                          {"WHERE friendName = ?", {name}});
                                // The sheet is looked up when the reply comes, since the one that
                                // was pressed may have been replaced by then.
                                if (auto sheet = subPage();
                                    sheet && state.goSubPage == QLatin1String("invitePlayers"))
                                    buildFriendRows(sheet);
                                shell_.overlay().removeCancelOverlay();
                            },
                        .withResponse = true,
                        .tag = QStringLiteral("forgetFriend")});
    });
}

// Colours each slot according to the names the setup object holds as unknown; an empty slot is
// never marked. The two checks at the start let it be called while another sheet, or none, is
// showing.
void GamePages::checkBadNames() {
    if (state.goSubPage != QLatin1String("invitePlayers")) return;
    auto sheet = subPage();
    if (!sheet) return;
    auto notice = shell_.pages().getTheContent("checkBadNames")->child("enterBP");
    for (int k = 0; k < kInvitesPerPage; ++k) {
        auto field = slotOf(sheet, k)->field("txt");
        const bool bad = !field->text().isEmpty() && isBadName(field->text(), setup_.badNames());
        setColour(field, bad ? kUnknownName : kInk);
        // The first unknown name shows the notice and fills its text; further ones only turn red.
        if (bad && !notice->visible()) {
            notice->setVisible(true);
            const QString text = kUnknownInviteesText;
            shell_.context().formatTxt(notice->field("txt"), &text);
        }
    }
}

}  // namespace vellane::games
