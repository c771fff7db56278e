#pragma once

// The chat overlay over whatever page is shown: opened and closed from the
// right bar's chat button and the controls that close it, one room at a
// time, with the badge and the new-message popup while it is closed.

#include "chat/ChatCheck.h"
#include "chat/ChatStore.h"
#include "chat/pages/ChatContext.h"
#include "core/hooks/Signal.h"

#include <memory>
#include <optional>

namespace vellane::chat {

class ChatRoom;

class ChatPages {
public:
    ChatPages(shell::Shell& shell, ChatServices services, fws::RandomSource& random);
    ~ChatPages();

    // The right bar's chat button.
    void clickRB_chat();
    // Opens the overlay, or (while open) builds another room's page over the
    // one shown; `gamesChat` false keeps the room that the arrows chose.
    void addChat(bool gamesChat = true);
    // The same from the records held, without asking the service (the
    // benchmark's way in).
    void addHeldChat();
    void removeChat(bool tweenIt = true, bool closeIt = true);
    // A room's page is about to be built over what is shown (the map's
    // overview closes under it).
    core::Signal<> roomOpening;
    // Closes the overlay and brings back the bottom bar of before it.
    void closeAndRestoreBar();

    bool chatOn() const { return chatOn_; }
    bool chatMakerOn() const;
    // The composer of the room shown, raised or lowered.
    void openChatMaker();
    void closeChatMaker();
    // The back key: lowers the composer, else closes the chat; false when
    // the chat is closed.
    bool pressBack();

    // While the overlay is closed: whether the chat can be used and how
    // many records are new. `count` replaces the service's count.
    void checkChat(std::optional<std::int64_t> count = std::nullopt);
    // The stream said "Chat".
    void streamSaidChat();
    // The badge on the chat button: 0 hides it.
    void newChatsShowOnBtn(std::int64_t count);
    bool rbFlashing() const { return rbFlashing_; }
    // The popup's "View All".
    void clickSeeAll();

    // What the games do to the store.
    void gameJoinedOrCreated();      // everything is fetched again
    void gameDeleted(RoomKey game);  // left or deleted for good: its room is gone
    void gamesListed(const std::vector<RoomKey>& games);

    // Sign-out: the store, the badge and the overlay go.
    void signOut();

    ChatStore& store() { return store_; }
    ChatServices& services() { return services_; }
    // The start-up wires the services; the store and the check are wired here.
    void listUnset(core::UnsetHooks& unset) const;
    ChatContext& context() { return context_; }
    const std::shared_ptr<ChatRoom>& room() const { return room_; }

private:
    void openRoom(bool gamesChat, bool fetch);
    void showMapCorner(bool shown);
    void showPopup(const PopupLines& lines);
    void showBadge(const Badge& badge);
    void doneChatOn(const stage::ClipPtr& page);

    shell::Shell& shell_;
    ChatServices services_;
    fws::RandomSource& random_;
    ChatStore store_;
    ChatCheck check_;
    ChatContext context_;
    std::shared_ptr<ChatRoom> room_;
    bool chatOn_ = false;
    bool rbFlashing_ = false;
    core::Connection pageChange_;  // the chat leaves at every change of page
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::chat
