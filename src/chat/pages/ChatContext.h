#pragma once

// What the chat's screens share: the shell they lie on, the store they show,
// and what they reach of the rest of the application.

#include "chat/rules/ChatRecords.h"
#include "core/hooks/RequiredHooks.h"

#include "platform/stage/Clip.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace vellane::net {
class RestClient;
}
namespace vellane::storage {
class Database;
}
namespace vellane::core {
struct PlayState;
}
namespace vellane::fws {
class RandomSource;
}
namespace vellane::shell {
class Shell;
class Tutorials;
}  // namespace vellane::shell

namespace vellane::chat {

class ChatStore;

// A sender's token face, as the bubble and the dice tray draw it.
struct TokenFace {
    QString tSize = "X1";
    std::int64_t pColor = 0, iColor = 0, rStyle = 0, rColor = 0, rTexture = 1, rRotation = 0;
    QString tIcon;
    QString name, description;
    bool chat = true;  // the chat's tilt and cache; false: plain, for the dice tray
};

struct ChatServices {
    net::RestClient* rest = nullptr;
    storage::Database* db = nullptr;
    core::PlayState* play = nullptr;
    std::function<std::int64_t()> currentUser;
    std::function<QString()> currentUserName;
    // Builds a token face into `dest` at (x, y); none draws no faces.
    std::function<stage::ClipPtr(const TokenFace&, const stage::ClipPtr& dest, double x, double y)> makeToken;
    // The right bar's chat button, null while the right bar has none.
    std::function<stage::ClipPtr()> chatButton;
    // The first visit's tutorial of the chat; none shows none.
    shell::Tutorials* tutorials = nullptr;

    // The start-up wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "ChatServices", currentUser, currentUserName, makeToken, chatButton,
                           tutorials);
    }
};

struct ChatContext {
    shell::Shell& shell;
    ChatServices& services;
    ChatStore& store;
    fws::RandomSource& random;
    // The room shown among the store's rooms; kept from one opening to the next.
    int chatKeysIndex = 0;
};

}  // namespace vellane::chat
