/*
 * Asks the service how many chat records are new and raises signals for the chat's availability,
 * its badge and the popup. checkChat waits until the button and the local games table are ready,
 * then requests the count. gotCount turns that into a badge and, on a game's map with the chat
 * closed, sends a second request, from which gotChats takes the popup's record. The store is read
 * for its lastChatToDB and not changed, so records fetched here are not merged.
 */
#include "chat/ChatCheck.h"

#include "chat/ChatStore.h"
#include "net/RestClient.h"
#include "storage/Database.h"

namespace vellane::chat {

namespace {
constexpr net::RetryPolicy kNotReady{.attempts = net::RetryPolicy::kUnlimited,
                                     .delay = std::chrono::milliseconds{100}};
}

ChatCheck::ChatCheck(net::RestClient& rest, storage::Database& db, const ChatStore& store,
                     ChatCheckHooks hooks, io::Scheduler* scheduler)
    : rest_(rest),
      db_(db),
      store_(store),
      hooks_(std::move(hooks)),
      notReady_(kNotReady, scheduler ? *scheduler : io::applicationClock()) {}

// nullopt means not known yet and makes checkChat wait; 0 is a real answer and reports the chat as
// not usable.
std::optional<std::int64_t> ChatCheck::gameRows() const {
    if (!db_.userOpen()) return std::nullopt;
    const auto rows = db_.callDB(storage::Db::User, "games", "count(*) [count]");
    if (rows.empty()) return std::nullopt;
    return rows.front()["count"].toInt();
}

void ChatCheck::checkChat(std::optional<std::int64_t> count) {
    const auto games = gameRows();
    if (!hooks_.buttonReady() || !games) {
        // Sign-in is not complete yet: the button and the games come soon.
        notReady_.later([this] { checkChat(); });
        return;
    }
    notReady_.succeeded();
    if (*games == 0) {
        usable.notify(false);
        return;
    }
    const QString base = "accounts/" + QString::number(hooks_.currentUser()) + "/chat";
    rest_.restAPI(
        {.page = base + "/ts",
         .success = [this, count](const net::RestReply& reply) { gotCount(newChatsIn(reply.body), count); },
         .loadingOverlay = false,
         .conditional = {{"If-Modified-Since", store_.rooms().lastChatToDB}},
         .turnLoadingOff = false,
         .tag = "chat/ts"});
    // Follows from having games alone; it does not depend on what the count request brings.
    usable.notify(true);
}

void ChatCheck::gotCount(std::int64_t count, std::optional<std::int64_t> shown) {
    // Tests the service's count, not the one to be shown: with count 3 and shown 0 the badge is
    // made for 0, yet the popup's records are still fetched.
    if (hooks_.onMap() && hooks_.currentGameId() != 0 && !hooks_.chatOn() && count > 0) {
        rest_.restAPI({.page = "accounts/" + QString::number(hooks_.currentUser()) + "/chat",
                       .success = [this](const net::RestReply& reply) { gotChats(reply.body); },
                       .conditional = {{"If-Modified-Since", store_.rooms().lastChatToDB}},
                       .tag = "chat popup"});
    }
    counted.notify(badgeFor(shown.value_or(count)));
}

void ChatCheck::gotChats(const QByteArray& body) {
    // The user may have opened the chat, or left the map, while the records
    // were on their way: the open chat shows the message itself, and a popup
    // would stand over it and over its first tutorial.
    if (!hooks_.onMap() || hooks_.chatOn()) return;
    const auto answer = readChatAnswer(body);
    if (!answer) return;
    const RoomKey game = hooks_.currentGameId();
    for (const auto& [key, records] : *answer) {
        // The answer can hold other rooms too. In the game's room the last record is taken as the
        // newest.
        if (key != game || records.empty()) continue;
        const auto lines = popupLines(
            records.back(), {.account = hooks_.currentUser(), .userName = hooks_.currentUserName()});
        if (lines) newestOnMap.notify(*lines);
        return;
    }
}

}  // namespace vellane::chat
