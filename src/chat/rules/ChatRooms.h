#pragma once

// The chat store's rooms in memory: loaded whole after a reset, then fed
// only with what the service added since the newest record held.

#include "chat/rules/ChatRecords.h"

#include <cstdint>
#include <map>
#include <vector>

namespace vellane::chat {

struct ChatRooms {
    bool loaded = false;                               // the first load has been applied
    std::map<RoomKey, std::vector<ChatRecord>> rooms;  // oldest first
    std::map<RoomKey, std::vector<std::int64_t>> ids;  // the record ids held per room
    std::vector<RoomKey> keys;                         // rooms in the order first met
    std::int64_t lastChatToDB = 0;                     // newest addedToDB held; 0: nothing loaded
    std::int64_t newestTS = 0;
    RoomKey newestChatRoom = 0;

    // Replaces the rooms with a whole answer and finds the newest record.
    void firstLoad(const ChatAnswer& answer);
    // Appends the records not held yet, new rooms last. Gives the number of
    // records appended.
    std::size_t merge(const ChatAnswer& answer);

    // A game joined or created: everything is fetched again; the order of
    // the rooms met before stays.
    void forgetRecords();
    // The game's room without its records (leaving or deleting it).
    void emptyRoom(RoomKey game);
    // The game is gone for good.
    void removeRoom(RoomKey game);
    // Sign-out.
    void clear() { *this = {}; }

private:
    bool hold(RoomKey game, const ChatRecord& record);
    void meet(RoomKey game);
};

}  // namespace vellane::chat
