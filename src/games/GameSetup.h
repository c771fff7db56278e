#pragma once

// What Enter on the game options page does: creates the game at the service,
// or sends the changed settings of one the user hosts; handles the invitees
// that the service does not know, inviting unknown addresses by mail once;
// and on success writes the game's local row and keeps the common friends.

#include "core/hooks/Signal.h"
#include "games/rules/FogModes.h"
#include "net/ServiceCall.h"
#include "storage/Database.h"

#include <QStringList>

#include <optional>

namespace vellane::games {

// The fields of the game set-up that go into the request.
struct GameSetupBody {
    QString gameName;  // plain text, as typed
    std::int64_t mapId = 0;
    QString gameDesc;  // plain text
    QStringList invitedPlayers;
    std::int64_t backgroundColor = 1;
    FogSettings fog = kNewGameFog;

    QJsonObject toJson() const;  // texts in their stored form
    // The order in which the service reads the keys.
    static const QStringList& keyOrder();
};

// The game is ready to be downloaded and opened.
struct EnteredGame {
    std::int64_t gameId = 0;
    std::int64_t mapId = 0;
    std::int64_t mapPanX = 0;
    std::int64_t mapPanY = 0;
    std::int64_t lastZoom = 1;
    std::int64_t backgroundColor = 1;
    bool created = false;
};

struct SetupContext {
    std::function<std::int64_t()> now;
    net::ServiceSend send;
    std::function<std::int64_t()> currentUser;
    std::function<QString()> currentUserName;
};

inline const QString kNoInviteesText =
    QStringLiteral("There are no active player invitations for this game.");
inline const QString kUnknownInviteesText = QStringLiteral("Some of your invitees do not exist.");
inline const QString kUnknownEmailsText =
    QStringLiteral("Some of the emails in your invite list are not ones we are familiar with.");
inline const QString kAllMailedText = QStringLiteral(
    "You have already sent invitations to all the unknown addresses. Remove them for now to enter the game.");

class GameSetup {
public:
    enum class Mode { Create, Update };

    GameSetup(storage::Database& db, SetupContext context);

    // Opening the options page: a new game, or one the user hosts.
    void startCreate();
    void startUpdate(std::int64_t gameId, const QStringList& invitedBefore);

    // Enter. `alreadyInvited` is the list as the page was set up.
    void enter(const GameSetupBody& body);

    Mode mode() const { return mode_; }
    std::int64_t gameId() const { return gameId_; }
    const QStringList& badNames() const { return badNames_; }
    const QStringList& mailed() const { return sentAnEmailInvite_; }
    void setAlreadyInvited(const QStringList& names) { alreadyInvited_ = names; }

    // The names invited, or the host of a game entered, become or stay
    // common friends; one's own name and addresses never do.
    void setCommonFriends(const QStringList& names);

    // Sign-out: addresses mailed are forgotten.
    void reset();

    // Enter with nobody invited: `go` sends the game all the same.
    core::Signal<const std::function<void()>&> noInvitees;
    // The set-up went to the service; its answer, or its failure, came back.
    core::Signal<> sending;
    core::Signal<> settled;
    // The answer leaves the user on the page.
    core::Signal<> stayed;
    // Some invitees are unknown: the names to mark red.
    core::Signal<const QStringList&> unknownInvitees;
    // "Some of the emails ...": `invite` mails the addresses not yet mailed.
    core::Signal<const std::function<void()>&> unmailedAddresses;
    // "You have already sent invitations to all the unknown addresses. ..."
    core::Signal<> allAddressesMailed;
    // The service took the game; its local row is written next.
    core::Signal<> accepted;
    // The local row is written: the caller becomes the cartographer and the
    // full download opens the game.
    core::Signal<const EnteredGame&> entered;

private:
    void send(const GameSetupBody& body);
    void answered(const GameSetupBody& body, Mode mode, int status, const QByteArray& answer);
    void badNameHandler(const QJsonObject& answer);
    void written(const GameSetupBody& body, EnteredGame game);

    storage::Database& db_;
    SetupContext ctx_;
    Mode mode_ = Mode::Create;
    std::int64_t gameId_ = 0;
    QStringList badNames_;
    QStringList alreadyInvited_;
    QStringList sentAnEmailInvite_;
};

}  // namespace vellane::games
