/*
 * Serves the chat of games and the dice sets of an account. Each chat row carries its readers as
 * text such as ",3,7,", left empty for the whole game; both the listings and the notices about a
 * new message are filtered by it. What getChatters offers as speakers and recipients is what
 * postChat accepts, since both rest on the game's members and their placed tokens. A post is
 * answered with the same listing that a read gives, and the writing routes commit only after their
 * last check.
 */
#include <algorithm>
#include <set>
#include <sstream>

#include "Accounts.h"
#include "Games.h"
#include "Handlers.h"

namespace vellane::service::handlers {

namespace {

// Travels in the token id field: getChatters offers it to the game's owner, and postChat refuses
// it from anyone but the host.
constexpr int kHostSelf = -99;  // the host speaking as himself

// Who may read a record: everyone in the game, or those listed.
bool mayRead(const std::string& readers, std::int64_t account) {
    if (readers.empty()) return true;
    // The commas on both sides keep account 7 from matching inside ",17,".
    std::string needle = ",";
    needle += std::to_string(account);
    needle += ',';
    return readers.find(needle) != std::string::npos;
}

// The sender stands beside the record so that getChatCount can skip the caller's own rows without
// looking into the JSON.
struct ChatRow {
    std::int64_t game;
    std::int64_t sender;
    QJsonObject record;
};

// Goes through the joined games one after another, so rows are in order of addedToDB within a game
// but not across games. The comparison is strict: a row stamped exactly `since` counts as already
// seen.
std::vector<ChatRow> visibleSince(Tx& tx, std::int64_t account, std::int64_t since) {
    std::vector<ChatRow> out;
    for (std::int64_t game : joinedGames(tx, account)) {
        auto s = tx.prepare(
            "SELECT sender, body, recipients FROM chat WHERE game = ? AND addedToDB > ? ORDER BY addedToDB");
        s.bindAll(game, since);
        while (s.step())
            if (mayRead(s.text(2), account)) out.push_back({game, s.integer(0), parseObject(s.text(1))});
    }
    return out;
}

QJsonObject chatAnswer(Tx& tx, std::int64_t account, std::int64_t since) {
    QJsonObject answer;
    // Every joined game has its key, so that a first message can be written.
    for (std::int64_t game : joinedGames(tx, account)) answer[QString::number(game)] = QJsonArray{};
    for (const ChatRow& row : visibleSince(tx, account, since)) {
        // toArray gives a copy, so the longer list has to be put back under its key.
        QJsonArray list = answer[QString::number(row.game)].toArray();
        list.append(row.record);
        answer[QString::number(row.game)] = list;
    }
    return answer;
}

// The tokens an account has placed in a game.
std::vector<QJsonObject> placedDesigns(Tx& tx, std::int64_t game, std::int64_t owner) {
    std::vector<QJsonObject> out;
    // DISTINCT yields a design once however many of its tokens stand in the game. A design that
    // getRecord does not find under the owner is left out.
    auto s = tx.prepare(
        "SELECT DISTINCT json_extract(body, '$.tokenId') FROM game_rows WHERE game = ? AND owner = ? AND "
        "token = 1 "
        "AND deleted = 0");
    s.bindAll(game, owner);
    while (s.step())
        if (auto d = getRecord(tx, owner, "Tokens", std::to_string(s.integer(0)))) out.push_back(*d);
    return out;
}

// Empty pieces are dropped: "a,,b," gives a and b, and an empty text gives an empty list.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string piece;
    while (std::getline(in, piece, ','))
        if (!piece.empty()) out.push_back(piece);
    return out;
}

}  // namespace

// The request's If-Modified-Since value is the lower bound for addedToDB, so a client gets only
// what came after it.
Reply getChat(Service& service, Request& r) {
    Tx tx(service.db);
    return Reply::json(chatAnswer(tx, r.caller, r.ifModifiedSince()));
}

Reply getChatCount(Service& service, Request& r) {
    Tx tx(service.db);
    const auto rows = visibleSince(tx, r.caller, r.ifModifiedSince());
    const auto count =
        std::count_if(rows.begin(), rows.end(), [&](const ChatRow& c) { return c.sender != r.caller; });
    return Reply::json(QJsonObject{{"newChats", static_cast<qint64>(count)}});
}

// Builds two lists per game: `to` holds whom the caller can address, `from` the names the caller
// can speak under. Each member gives one entry for the account itself, with a null token name,
// followed by one for each placed token. The caller's own entries go to `from`, those of the
// others to `to`.
Reply getChatters(Service& service, Request& r) {
    Tx tx(service.db);
    QJsonObject to;
    QJsonObject from;
    for (std::int64_t id : joinedGames(tx, r.caller)) {
        const auto game = gameById(tx, id);
        if (!game) continue;
        QJsonArray toList;
        QJsonArray fromList;
        for (std::int64_t member : gameMembers(tx, *game)) {
            const auto account = accountById(tx, member);
            if (!account) continue;
            const QString name = qs(account->name);
            const bool self = member == r.caller;
            if (!self)
                toList.append(QJsonObject{{"tokenName", QJsonValue()},
                                          {"tokenId", 0},
                                          {"accountId", static_cast<qint64>(member)},
                                          {"accountName", name}});
            else
                fromList.append(QJsonObject{{"tokenName", QJsonValue()},
                                            {"tokenId", member == game->owner ? kHostSelf : 0},
                                            {"accountName", name}});
            for (const QJsonObject& d : placedDesigns(tx, id, member)) {
                if (self)
                    fromList.append(QJsonObject{{"tokenName", d.value("tokenName")},
                                                {"tokenId", d.value("id")},
                                                {"accountName", name}});
                else
                    toList.append(QJsonObject{{"tokenName", d.value("tokenName")},
                                              {"tokenId", d.value("id")},
                                              {"accountId", static_cast<qint64>(member)},
                                              {"accountName", name}});
            }
        }
        to[QString::number(id)] = toList;
        from[QString::number(id)] = fromList;
    }
    return Reply::json(QJsonObject{{"to", to}, {"from", from}});
}

// Checks the sender, the role in the game, the speaking token and each recipient before the first
// write, so that a refused message leaves no row and sends no notice. Sender and ts together
// identify a message, which makes a repeated post harmless.
Reply postChat(Service& service, Request& r) {
    QJsonValue body;
    if (!parseBody(r.body, body) || !body.isObject()) return Reply::error(status::bad, "malformed body");
    const QJsonObject in = body.toObject();
    if (integer(in.value("fromId"), -1) != r.caller)
        return Reply::error(status::gone, "a message speaks for its sender only");
    // There is no default for the time, because a message is recognised as already stored by its
    // sender and ts.
    if (!isInteger(in.value("ts"))) return Reply::error(status::bad, "a time is needed");
    const std::int64_t ts = integer(in.value("ts"));
    Tx tx(service.db);
    const auto gameId = integer(in.value("gameId"), 0);
    auto game = gameId > 0 ? gameById(tx, gameId) : std::nullopt;
    // An unknown game and a game the caller has no part in end in the same answer, so the reply
    // does not tell which ids exist.
    const Role role = game ? roleIn(tx, *game, r.caller) : Role::None;
    if (role != Role::Host && role != Role::Player) return Reply::error(status::gone, "no such game");

    // The speaking name: the host as himself, the account, or one of the
    // sender's own tokens in this game.
    const std::int64_t fromToken = integer(in.value("fromTokenId"), 0);
    std::optional<QJsonObject> design;
    if (fromToken == kHostSelf) {
        if (role != Role::Host) return Reply::error(status::gone, "only the host speaks as the host");
    } else if (fromToken != 0) {
        // Searching only the caller's own placed tokens rules out speaking through another
        // member's token or through a design that is not in this game.
        const auto placed = placedDesigns(tx, game->id, r.caller);
        auto it = std::find_if(placed.begin(), placed.end(),
                               [&](const QJsonObject& d) { return integer(d.value("id")) == fromToken; });
        if (it == placed.end()) return Reply::error(status::gone, "not your token in this game");
        design = *it;
    }

    const auto members = gameMembers(tx, *game);
    std::vector<std::int64_t> recipients;
    QStringList toNames;
    QStringList toAccounts;
    bool namedTokens = false;
    for (const std::string& entry : splitList(str(in.value("to")))) {
        const size_t colon = entry.find(':');
        // An entry is an account id, or an account id and a token id joined by a colon: "12:34"
        // gives account 12 and token "34". Without a colon, find returns npos and substr takes the
        // whole entry.
        const std::int64_t account = integer(qs(entry.substr(0, colon)), -1);
        if (std::find(members.begin(), members.end(), account) == members.end())
            return Reply::error(status::gone, "a recipient is not in this game");
        recipients.push_back(account);
        const auto acct = accountById(tx, account);
        toAccounts << qs(acct ? acct->name : "");
        const std::string token = colon == std::string::npos ? "" : entry.substr(colon + 1);
        // An account entry of the chatters carries token id 0: the account itself.
        if (!token.empty() && token != "0") {
            // Only a token that stands in this game may be addressed: any
            // other would give away the name of an unplaced design.
            const auto placed = placedDesigns(tx, game->id, account);
            const auto d = std::find_if(placed.begin(), placed.end(), [&](const QJsonObject& p) {
                return std::to_string(integer(p.value("id"))) == token;
            });
            if (d == placed.end()) return Reply::error(status::gone, "no such token to address");
            toNames << d->value("tokenName").toString();
            namedTokens = true;
        }
    }

    const bool secret = in.value("private").toBool();
    const std::string verb = str(in.value("verb"));
    std::string readers;  // empty: the whole game
    if (secret) {
        // A hidden roll is for the host alone; a secret message for those named.
        std::set<std::int64_t> who{r.caller};
        if (verb == "rolled")
            who.insert(game->owner);
        else
            who.insert(recipients.begin(), recipients.end());
        readers = ",";
        // For accounts 3 and 7 this gives ",3,7,". With the leading comma the first id is enclosed
        // as well, as mayRead expects.
        for (std::int64_t a : who) readers += std::to_string(a) + ",";
    }

    Reply reply;
    // A repeated post with the same sender and ts skips the insert and the notices but still gets
    // the full answer, so a client can send again when an answer was lost. The check also keeps
    // the insert clear of the table's UNIQUE (sender, ts).
    if (!tx.integer("SELECT 1 FROM chat WHERE sender = ? AND ts = ?", r.caller, ts)) {
        const auto sender = accountById(tx, r.caller);
        // The same stamp goes into the column that listings filter by and into the record the
        // client receives.
        const std::int64_t added = nextStamp(tx, "chat");
        QJsonObject record{
            {"gameId", static_cast<qint64>(game->id)},
            {"fromId", static_cast<qint64>(r.caller)},
            {"fromTokenName", design ? design->value("tokenName") : QJsonValue(qs(sender->name))},
            {"fromTokenId", static_cast<qint64>(fromToken)},
            {"fromAccount", qs(sender->name)},
            {"fromDM", role == Role::Host},
            {"toTokenName", namedTokens ? QJsonValue(toNames.join(",")) : QJsonValue()},
            // Addressed to everyone, the record names the group rather than each member.
            {"toAccount", in.value("toAll").toBool() ? QStringLiteral("the group") : toAccounts.join(",")},
            {"toAll", in.value("toAll").toBool()},
            {"private", secret},
            {"verb", qs(verb)},
            {"text", qs(str(in.value("text")))},
            {"timestamp", static_cast<qint64>(ts)},
            {"addedToDB", static_cast<qint64>(added)},
            {"tType", design ? QJsonValue(qs(str(design->value("typeId")))) : QJsonValue()}};
        if (in.contains("whichToken")) record["whichToken"] = in.value("whichToken");
        // Copied from the design of the speaking token; when no token speaks, each of these fields
        // is still present, as null.
        for (const char* f : {"pColor", "iColor", "rColor", "rStyle", "rTexture", "rRotation", "tIcon"})
            record[f] = design ? design->value(f) : QJsonValue();
        // The record holds its own row id, which exists only after the insert. An empty body is
        // therefore stored first and replaced by the update below, before the commit.
        tx.exec("INSERT INTO chat(game, sender, ts, body, recipients, addedToDB) VALUES(?, ?, ?, '{}', ?, ?)",
                game->id, r.caller, ts, readers, added);
        record["id"] = static_cast<qint64>(tx.lastInsertId());
        tx.exec("UPDATE chat SET body = ? WHERE id = ?", toText(record), tx.lastInsertId());
        // Members outside the reader list get no notice, since even that would reveal that a
        // secret message was sent.
        for (std::int64_t a : members)
            if (a != r.caller && mayRead(readers, a)) reply.words.push_back({a, "Chat"});
    }
    // Read through the same transaction before it is committed, so the row just written is visible
    // to it.
    const QJsonObject answer = chatAnswer(tx, r.caller, r.ifModifiedSince());
    tx.commit();
    // The reply is replaced as a whole by the answer, so the notices collected above are lifted
    // out and put back.
    auto words = std::move(reply.words);
    reply = Reply::json(answer);
    reply.words = std::move(words);
    return reply;
}

// Takes one set or a list of them and commits once at the end. An entry without an integer id ends
// the request before that commit, and so affects the sets ahead of it too.
Reply putDiceSet(Service& service, Request& r) {
    QJsonValue body;
    if (!parseBody(r.body, body) || !(body.isArray() || body.isObject()))
        return Reply::error(status::bad, "a list of dice sets is needed");
    // Both verbs carry a list; each set is stored under its own id.
    const QJsonArray sets = body.isArray() ? body.toArray() : QJsonArray{body};
    const std::int64_t now = nowMs();
    Tx tx(service.db);
    for (const auto& value : sets) {
        const QJsonObject in = value.toObject();
        if (!isInteger(in.value("id"))) return Reply::error(status::bad, "a dice set id is needed");
        QJsonObject set;
        // Only these fields are taken over; whatever else the client sends is dropped.
        for (const char* f : {"id", "dsName", "amt", "dieValue", "bonus", "dieVisible", "tokenId", "color",
                              "displayOrder", "lastModified"})
            if (in.contains(f)) set[f] = in.value(f);
        if (set.contains("dieVisible")) set["dieVisible"] = integer(set.value("dieVisible")) != 0 ? 1 : 0;
        if (set.contains("dsName")) set["dsName"] = qs(str(set.value("dsName")));  // a name stays text
        if (!set.contains("lastModified")) set["lastModified"] = static_cast<qint64>(now);
        putRecord(tx, r.caller, "diceSets", str(in.value("id")), set, now);
    }
    tx.commit();
    return Reply::empty();
}

Reply deleteDiceSet(Service& service, Request& r) {
    Tx tx(service.db);
    // The caller's account is part of the key, just as when putDiceSet stores a set.
    deleteRecord(tx, r.caller, "diceSets", r.segment(4), nowMs());
    tx.commit();
    return Reply::empty();
}

}  // namespace vellane::service::handlers
