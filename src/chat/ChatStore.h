#pragma once

// The chat records held in memory and the requests that feed them. Records
// are fetched only when the stream says "Chat", when the overlay opens,
// after a post and for the new-message popup, each time asking only for
// what the service added after the newest record held.

#include "chat/rules/ChatRooms.h"
#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"

#include <QtCore/QJsonObject>

#include <cstdint>
#include <functional>

namespace vellane::net {
class RestClient;
}

namespace vellane::chat {

struct ChatStoreHooks {
    std::function<std::int64_t()> currentUser;

    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "ChatStoreHooks", currentUser);
    }
};

class ChatStore {
public:
    ChatStore(net::RestClient& rest, ChatStoreHooks hooks);

    const ChatRooms& rooms() const { return rooms_; }
    ChatRooms& rooms() { return rooms_; }
    const Chatters& chatters() const { return chatters_; }

    // Whether the overlay is open and the room it shows.
    void setShown(bool chatOn, std::optional<RoomKey> room);

    // The overlay opens: who can talk, then the records (whole after a
    // reset, else only the new ones). `ready` runs once both have come,
    // also when an answer was an error: the store then keeps what it held.
    void openChat(const std::function<void()>& ready);

    // The stream said "Chat" while the overlay is open.
    void askServerForChatUpdate();

    // Merges a chat answer; an answer that is no chat answer changes nothing.
    void updateChatRS(const QByteArray& body);

    // Fetches who can talk, then runs `then`; after a failure only when
    // `evenAfterFailure`.
    void fetchChatters(const std::function<void()>& then, bool evenAfterFailure = false);

    // A message from the composer: its answer is merged; `done` hears
    // whether the service took it.
    void post(const QJsonObject& chatPostBody, const std::function<void(bool sent)>& done);
    // A roll's post: its answer is not used; the record comes with the next
    // fetch.
    void postRoll(const QJsonObject& chatPostBody);

    // Sign-out.
    void clear();

    const ChatStoreHooks& hooks() const { return hooks_; }

    // The overlay's room has records that its bubble list does not show yet.
    core::Signal<> moreToShow;
    // An answer came, good or not. Nobody listens in the application: each
    // caller releases its own hold, and the client lowers the loading overlay.
    core::Signal<> settled;

private:
    QString path(const QString& below) const;

    net::RestClient& rest_;
    ChatStoreHooks hooks_;
    ChatRooms rooms_;
    Chatters chatters_;
    bool chatOn_ = false;
    std::optional<RoomKey> shown_;
    std::size_t shownCount_ = 0;
};

}  // namespace vellane::chat
