/*
 * Keeps each room's records together with the ids already taken, so that a record arriving twice
 * is stored once. Both firstLoad and merge register the room with meet and pass records through
 * hold. Because firstLoad clears the records but not the ids, forgetRecords has to come before a
 * repeated load.
 */
#include "chat/rules/ChatRooms.h"

#include <algorithm>

namespace vellane::chat {

void ChatRooms::meet(RoomKey game) {
    ids.try_emplace(game);
    rooms.try_emplace(game);
    if (std::find(keys.begin(), keys.end(), game) == keys.end()) keys.push_back(game);
}

bool ChatRooms::hold(RoomKey game, const ChatRecord& record) {
    auto& held = ids[game];
    if (std::find(held.begin(), held.end(), record.id) != held.end()) return false;
    held.push_back(record.id);
    lastChatToDB = std::max(lastChatToDB, record.addedToDB);
    return true;
}

void ChatRooms::firstLoad(const ChatAnswer& answer) {
    rooms.clear();
    newestTS = 0;
    newestChatRoom = 0;
    for (const auto& [game, records] : answer) {
        meet(game);
        auto& room = rooms[game];
        for (const auto& record : records) {
            // Compared before the sender check, so a record that is not stored can still decide
            // the newest room. On equal timestamps the room met first stays.
            if (record.timestamp > newestTS) {
                newestTS = record.timestamp;
                newestChatRoom = game;
            }
            if (record.fromId && hold(game, record)) room.push_back(record);
        }
    }
    loaded = true;
}

std::size_t ChatRooms::merge(const ChatAnswer& answer) {
    std::size_t added = 0;
    for (const auto& [game, records] : answer) {
        meet(game);
        auto& room = rooms[game];
        for (const auto& record : records) {
            if (!hold(game, record)) continue;
            room.push_back(record);
            ++added;
        }
    }
    return added;
}

void ChatRooms::forgetRecords() {
    rooms.clear();
    ids.clear();
    lastChatToDB = 0;
    loaded = false;
}

void ChatRooms::emptyRoom(RoomKey game) {
    // The ids stay held, so a later merge does not bring the same records back.
    if (auto it = rooms.find(game); it != rooms.end()) it->second.clear();
}

void ChatRooms::removeRoom(RoomKey game) {
    std::erase(keys, game);
    forgetRecords();
}

}  // namespace vellane::chat
