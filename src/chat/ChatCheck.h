#pragma once

// While the chat overlay is closed: whether the chat can be opened at all,
// how many records are new, and on a game's map the newest message of that
// game as a popup.

#include "chat/rules/Badge.h"
#include "chat/rules/Wording.h"
#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "net/Retry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vellane::net {
class RestClient;
}
namespace vellane::storage {
class Database;
}

namespace vellane::chat {

class ChatStore;

struct ChatCheckHooks {
    std::function<std::int64_t()> currentUser;
    std::function<QString()> currentUserName;
    // Whether the right bar's chat button exists yet.
    std::function<bool()> buttonReady;
    std::function<bool()> onMap;
    std::function<std::int64_t()> currentGameId;
    std::function<bool()> chatOn;

    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "ChatCheckHooks", currentUser, currentUserName, buttonReady, onMap,
                           currentGameId, chatOn);
    }
};

class ChatCheck {
public:
    // `scheduler` unset: the application's clock.
    ChatCheck(net::RestClient& rest, storage::Database& db, const ChatStore& store, ChatCheckHooks hooks,
              io::Scheduler* scheduler = nullptr);

    // `count`, when given, is shown instead of the service's count.
    void checkChat(std::optional<std::int64_t> count = std::nullopt);
    const ChatCheckHooks& hooks() const { return hooks_; }

    // Whether the chat can be opened: the user has games to chat in.
    core::Signal<bool> usable;
    // The new records counted, or the count given instead.
    core::Signal<const Badge&> counted;
    // On a game's map with the chat closed: the game's newest message.
    core::Signal<const PopupLines&> newestOnMap;

private:
    void gotCount(std::int64_t count, std::optional<std::int64_t> shown);
    void gotChats(const QByteArray& body);
    std::optional<std::int64_t> gameRows() const;

    net::RestClient& rest_;
    storage::Database& db_;
    const ChatStore& store_;
    ChatCheckHooks hooks_;
    // Asked before the sign-in is complete, the check looks again shortly.
    net::Retry notReady_;
};

}  // namespace vellane::chat
