#pragma once

// One page of the chat overlay: a room's header, its bubbles and its
// composer. Each opening and each change of room builds a new one over the
// old; the store stays.

#include "chat/pages/ChatContext.h"
#include "chat/rules/Wording.h"

#include <memory>
#include <vector>

namespace vellane::chat {

class BubbleList;
class Composer;

// The games row of the room shown.
struct RoomInfo {
    QString gameName;  // stored form
    QString ownerName;
    int currentMapCategory = 0;
};

class ChatRoom : public std::enable_shared_from_this<ChatRoom> {
public:
    ChatRoom(ChatContext& context, stage::ClipPtr page, std::function<void()> addChatAgain,
             std::function<void()> goBack);
    ~ChatRoom();

    // Fetches the chatters and the records, chooses the room, draws the
    // header, then the bubbles and the composer.
    void setUpChat(bool gamesChat);
    // The same from the records the store holds, without asking the service.
    void showHeld(bool gamesChat);

    const stage::ClipPtr& page() const { return page_; }
    stage::ClipPtr content() const;
    BubbleList* list() const { return list_.get(); }
    Composer* composer() const { return composer_.get(); }
    bool populated() const { return composer_ != nullptr; }

    // The shown room's key, none while no room is known.
    std::optional<RoomKey> roomKey() const;
    const RoomInfo& info() const { return info_; }
    const std::vector<std::int64_t>& chattableTokens() const { return chattableTokens_; }
    bool ownsGame() const;

    // The merge appended records to the room shown.
    void moreToShow();

    // Builds the bubble of record `index` (0 the greeting) into `dest`.
    stage::ClipPtr buildAChat(int index, const stage::ClipPtr& dest, int zPos, double yPos, bool animate,
                              bool initBuild);
    // The record of index `index` of the list: 0 is the greeting.
    const ChatRecord* recordAt(int index) const;
    int recordCount() const;  // the greeting included
    // The record index a bubble shows, -1 for none.
    static int bubbleIndex(const stage::DisplayObject& bubble);

private:
    void prepare(bool gamesChat);
    void gotChats();
    void chooseRoom(bool gamesChat);
    void drawHeader();
    void populateChats();
    void changeChatRoom(int dir);
    void releaseSetUp();
    QStringList speakNames() const;
    Viewer viewer() const;
    void buildGreeting(const stage::ClipPtr& bubble);
    void placeRollSigns(const stage::ClipPtr& bubble, const ChatRecord& r);

    ChatContext& ctx_;
    stage::ClipPtr page_;
    std::function<void()> addChatAgain_;
    std::function<void()> goBack_;
    std::unique_ptr<BubbleList> list_;
    std::unique_ptr<Composer> composer_;
    std::shared_ptr<bool> setUpHold_;
    RoomInfo info_;
    std::vector<std::int64_t> chattableTokens_;
    bool gamesChat_ = true;
};

}  // namespace vellane::chat
