#pragma once

// The bubbles of the room shown, stacked upwards from a bottom line, the
// newest at the bottom. Only the bubbles in view exist; those that scroll
// past the top lie on a pile of up to four that fade with depth. Dragged
// without momentum and, on desktop, wheeled; pulled 15 past either end it
// snaps back. Records that the merge appends slide in at the bottom.

#include "platform/stage/Clip.h"

#include <functional>
#include <memory>

namespace vellane::stage {
class Timer;
}

namespace vellane::chat {

class ChatRoom;
struct ChatContext;

class BubbleList {
public:
    static constexpr int maxBaseChats = 4;
    static constexpr double listY = 225;
    static constexpr double pull = 15;
    static constexpr double bottomGap = 152;  // stage units above the app area's bottom

    BubbleList(ChatContext& context, ChatRoom& room);
    ~BubbleList();

    // The containers, into the content under chatRB.
    void prepare(const stage::ClipPtr& content);
    // Fills the list from the newest record up and fades it in; `shown`
    // runs when the fade ends.
    void buildInitialChats(const std::function<void()>& shown);

    // The merge appended records to the room.
    void addAnotherChat();

    // The height a bubble takes in the list.
    static double heightOf(const stage::DisplayObject& bubble);

    const stage::ClipPtr& chats() const { return chats_; }
    const stage::ClipPtr& scrollChats() const { return scrollChats_; }
    const stage::ClipPtr& baseChats() const { return baseChats_; }
    double scrollChatsMinY() const { return scrollChatsMinY_; }
    int chatMsgsTopEnd() const { return topEnd_; }
    bool dragging() const { return draggingChats_; }

    // One step of the rules that keep the list within its ends, piling,
    // unpiling, building or removing one bubble.
    void checkChatPos();
    // The mouse wheel: `lines` away from the user scroll towards older records.
    void wheel(int lines);

private:
    void downChats();
    void dragTimerTick();
    void upChats();
    void animPastDrag();
    std::shared_ptr<bool> takeMoveHold(const char* from);
    void slideListTo(double y, double seconds, const char* from, std::function<void()> then);
    void checkBaseChatAlpha();
    void slideIn(int index);
    double pointerY() const;
    double pileLine(const stage::DisplayObject& bubble) const;  // the top at which it piles
    double bottomEdge() const;                                  // the app area's bottom, in page units
    double scrollY() const { return scrollChats_->y(); }
    void setScrollY(double y) { scrollChats_->setY(y); }
    stage::ClipPtr bubbleAt(const stage::ClipPtr& holder, int i) const;
    int indexOf(const stage::ClipPtr& bubble) const;

    ChatContext& ctx_;
    ChatRoom& room_;
    stage::ClipPtr chats_, scrollChats_, baseChats_;
    std::unique_ptr<stage::Timer> dragChatTimer_;
    double scrollChatsMinY_ = 0;
    double downScrollChatsY_ = 0;
    double chatDiffY_ = 0;
    double chatRunningY_ = 0;
    double bottomLine_ = 0;  // where the newest bubble stands
    bool hitTopEnd_ = false, hitBottomEnd_ = false;
    bool addingChat_ = false, animatingIn_ = false;
    bool draggingChats_ = false;
    int topEnd_ = 0;
    std::shared_ptr<bool> moveHold_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::chat
