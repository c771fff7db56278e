/*
 * Keeps chat rooms and chatters in memory and feeds them from the service. Requests for records
 * send lastChatToDB as their condition, so an answer brings what is newer than the records held.
 * openChat loads the records and then the chatters; later answers, from an update or a post, pass
 * through updateChatRS, which merges them and raises moreToShow if the open room grew. For that,
 * setShown has to tell the store which room is on screen.
 */
#include "chat/ChatStore.h"

#include "net/RestClient.h"

namespace vellane::chat {

namespace {
// A 304, the reply when nothing is newer, does not count as an answer, so the rooms stay as they
// are.
bool isAnswer(int status) {
    return status >= 200 && status < 300;
}
}  // namespace

ChatStore::ChatStore(net::RestClient& rest, ChatStoreHooks hooks) : rest_(rest), hooks_(std::move(hooks)) {}

QString ChatStore::path(const QString& below) const {
    return "accounts/" + QString::number(hooks_.currentUser()) + "/" + below;
}

void ChatStore::setShown(bool chatOn, std::optional<RoomKey> room) {
    chatOn_ = chatOn;
    shown_ = room;
    // Takes the room's records as already on screen: with 12 held, the 13th raises moreToShow. A
    // room not held yet gives 0, and the test before at() keeps that from throwing.
    shownCount_ = room && rooms_.rooms.count(*room) ? rooms_.rooms.at(*room).size() : 0;
}

void ChatStore::fetchChatters(const std::function<void()>& then, bool evenAfterFailure) {
    rest_.restAPI({.page = path("chatters"),
                   .success =
                       [this, then](const net::RestReply& reply) {
                           // An error body leaves the chatters known before.
                           if (auto read = readChatters(reply.body)) chatters_ = std::move(*read);
                           // Runs after an unreadable body too; `evenAfterFailure` matters just
                           // for a failed request.
                           if (then) then();
                       },
                   .fail =
                       [this, then, evenAfterFailure](const net::RestFailure&) {
                           settled.notify();
                           if (then && evenAfterFailure) then();
                       },
                   .loadingOverlay = false,
                   .turnLoadingOff = false,
                   .tag = "chatters"});
}

void ChatStore::openChat(const std::function<void()>& ready) {
    // The chat first; the chatters follow on its answer, and the room is
    // drawn once both are in.
    auto chattersThenReady = [this, ready] {
        fetchChatters(
            [this, ready] {
                settled.notify();
                if (ready) ready();
            },
            true);
    };
    rest_.restAPI({.page = path("chat"),
                   .success =
                       [this, chattersThenReady](const net::RestReply& reply) {
                           const auto answer =
                               isAnswer(reply.status) ? readChatAnswer(reply.body) : std::nullopt;
                           if (answer) {
                               // Merging needs records to merge into. If nothing is loaded, or
                               // lastChatToDB is still 0, the request had no lower limit and its
                               // answer is taken as the first load.
                               if (rooms_.loaded && rooms_.lastChatToDB != 0)
                                   rooms_.merge(*answer);
                               else
                                   rooms_.firstLoad(*answer);
                           }
                           // Reached after an error status as well: the rooms are left alone, but
                           // the chatters are still fetched and `ready` still runs.
                           chattersThenReady();
                       },
                   .fail =
                       [this, ready](const net::RestFailure&) {
                           // A failed request skips the chatters, and `ready` runs with what the
                           // store already held.
                           settled.notify();
                           if (ready) ready();
                       },
                   .conditional = {{"If-Modified-Since", rooms_.lastChatToDB}},
                   .tag = "chat"});
}

void ChatStore::askServerForChatUpdate() {
    rest_.restAPI({.page = path("chat"),
                   .success = [this](const net::RestReply& reply) { updateChatRS(reply.body); },
                   .fail = [](const net::RestFailure&) {},
                   .loadingOverlay = false,
                   .conditional = {{"If-Modified-Since", rooms_.lastChatToDB}},
                   .turnLoadingOff = false,
                   .tag = "chat update"});
}

void ChatStore::updateChatRS(const QByteArray& body) {
    // Before a room has been shown the first load brings the same records.
    if (!rooms_.loaded || !shown_) return;
    const auto answer = readChatAnswer(body);
    if (!answer) return;
    rooms_.merge(*answer);
    // operator[] adds an empty room if the shown one has no records yet, so the size below is then
    // 0.
    const auto& room = rooms_.rooms[*shown_];
    // One signal covers however many records came: from 12 to 15 the count moves to 15 and
    // moreToShow fires once. While the chat is closed the count stands still, and setShown takes
    // it anew.
    if (chatOn_ && shownCount_ < room.size()) {
        shownCount_ = room.size();
        moreToShow.notify();
    }
}

void ChatStore::post(const QJsonObject& chatPostBody, const std::function<void(bool)>& done) {
    rest_.restAPI({.method = net::Post,
                   .page = path("chat"),
                   .success =
                       [this, done](const net::RestReply& reply) {
                           // A refusal comes with its status; it is no answer to merge.
                           const bool taken = isAnswer(reply.status);
                           // Merged before settled and `done`, so whoever reacts to the sent
                           // message finds the rooms up to date.
                           if (taken) updateChatRS(reply.body);
                           settled.notify();
                           if (done) done(taken);
                       },
                   .body = chatPostBody,
                   .fail =
                       [this, done](const net::RestFailure&) {
                           settled.notify();
                           if (done) done(false);
                       },
                   // A slow answer shows the loading overlay while the composer waits.
                   .withResponse = true,
                   .conditional = {{"If-Modified-Since", rooms_.lastChatToDB}},
                   .tag = "chat post"});
}

// Does not touch lastChatToDB, so the next conditional fetch still covers the roll.
void ChatStore::postRoll(const QJsonObject& chatPostBody) {
    rest_.restAPI({.method = net::Post,
                   .page = path("chat"),
                   .success = [](const net::RestReply&) {},
                   .body = chatPostBody,
                   .fail = [](const net::RestFailure&) {},
                   .loadingOverlay = false,
                   .withResponse = true,
                   .conditional = {{"If-Modified-Since", rooms_.lastChatToDB}},
                   .turnLoadingOff = false,
                   .tag = "roll post"});
}

void ChatStore::clear() {
    rooms_.clear();
    chatters_ = {};
    chatOn_ = false;
    // Without a shown room, updateChatRS drops an update that arrives after sign-out.
    shown_.reset();
    shownCount_ = 0;
}

}  // namespace vellane::chat
