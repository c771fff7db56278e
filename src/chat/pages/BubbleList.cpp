/*
 * Shows a room's records as a draggable list of bubbles, building just those near the visible
 * part. Bubbles sit in scrollChats_, whose y is the scroll position; those that pass the top edge
 * move to baseChats_, a small fading pile, and come back when the list is pulled down. prepare
 * comes first, then buildInitialChats; after that drag ticks, wheel turns and slides change the
 * position and checkChatPos brings the bubbles in step with it. addAnotherChat takes in new
 * records one at a time.
 */
#include "chat/pages/BubbleList.h"

#include "chat/pages/ChatContext.h"
#include "chat/pages/ChatRoom.h"
#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "platform/stage/Stage.h"
#include "platform/stage/TextField.h"
#include "platform/stage/Timer.h"
#include "platform/stage/Tween.h"
#include "shell/Shell.h"

#include <algorithm>

namespace vellane::chat {

using stage::ClipPtr;
using stage::EventType;
using stage::Handler;
using stage::TweenProperty;

namespace {
constexpr double kDragSampleMs = 5;
constexpr double kSnapSeconds = 0.25;
constexpr double kMoveUpSeconds = 0.5;
constexpr double kInitialFadeSeconds = 8.0 / 10;
// Serves wheel twice: as units scrolled per line and as the number of checkChatPos passes that
// follow.
constexpr int kWheelFactor = 5;
constexpr double kPaperOverhang = 16;  // a paper's tear above its bubble
constexpr double kViewMargin = 400;    // room beside the list for the bubbles' marks
constexpr double kViewDepth = 10'000;  // everything below the top edge
}  // namespace

BubbleList::BubbleList(ChatContext& context, ChatRoom& room) : ctx_(context), room_(room) {}

// A tween may outlive the list; its callbacks hold alive_ weakly and skip the list once it has
// expired. The MouseUp listener sits on the stage, not on a clip of the list, so during a drag it
// has to be taken off here or it would call a destroyed object.
BubbleList::~BubbleList() {
    *alive_ = false;
    if (moveHold_) ctx_.shell.blockers().release(moveHold_);
    if (dragChatTimer_) dragChatTimer_->stop();
    if (draggingChats_)
        ctx_.shell.context().registry.removeEL(ctx_.shell.context().stage, EventType::MouseUp,
                                               Handler(this, &BubbleList::upChats));
}

// Measures to the end of the msg field instead of the clip's whole height, so parts drawn beyond
// the text do not push the next bubble away. A clip passed in must have that field.
double BubbleList::heightOf(const stage::DisplayObject& bubble) {
    const auto* clip = dynamic_cast<const stage::Clip*>(&bubble);
    if (!clip) return bubble.height();
    auto msg = clip->field("msg");
    return msg->y() + msg->height();
}

// A bubble goes onto the pile once its top passes the top edge. One taller
// than the list could never show its last lines there: it scrolls through
// whole, until its bottom has passed the top edge too.
double BubbleList::pileLine(const stage::DisplayObject& bubble) const {
    // In a list 500 high, a bubble of 300 joins the pile at 0 and one of 700 at -700.
    const double height = heightOf(bubble);
    return height > bottomLine_ ? -height : 0.0;
}

// Expressed in the space that holds chats_, so a bubble's scrolled y needs listY added before it
// is compared with this.
double BubbleList::bottomEdge() const {
    return ctx_.shell.context().layout.bottomAlign() / core::Layout::appResizer;
}

// Null for an index outside the holder, so the first or last bubble of an empty layer may be asked
// for.
ClipPtr BubbleList::bubbleAt(const ClipPtr& holder, int i) const {
    if (i < 0 || i >= holder->numChildren()) return nullptr;
    return std::dynamic_pointer_cast<stage::Clip>(holder->childAt(i));
}

int BubbleList::indexOf(const ClipPtr& bubble) const {
    return bubble ? ChatRoom::bubbleIndex(*bubble) : -1;
}

void BubbleList::prepare(const ClipPtr& content) {
    hitTopEnd_ = hitBottomEnd_ = false;
    chats_ = stage::Clip::make("chats");
    baseChats_ = stage::Clip::make("baseChats");
    scrollChats_ = stage::Clip::make("scrollChats");
    scrollChatsMinY_ = 0;
    draggingChats_ = false;
    // One past the newest record the list has taken in; records from this index on wait for
    // addAnotherChat.
    topEnd_ = room_.recordCount();
    chats_->setPosition(16, listY);
    chats_->addChild(baseChats_);
    chats_->addChild(scrollChats_);
    for (const auto& layer : {content, chats_, baseChats_, scrollChats_})
        layer->setBlendMode(stage::BlendMode::Layer);
    // A bubble taller than the list scrolls on past its top edge, where the
    // others join the pile: it goes out of sight there, not over the room's
    // header. The mask leaves the torn top of a paper at the edge whole.
    auto inView = stage::Clip::make("scrollChatsView");
    inView->graphics().rect(QRectF(-kViewMargin, -kPaperOverhang, 2 * kViewMargin + 480, kViewDepth),
                            stage::Fill::solid(Qt::black));
    scrollChats_->setMask(inView);
    auto& registry = ctx_.shell.context().registry;
    registry.addEL(chats_, EventType::MouseDown, Handler(this, &BubbleList::downChats), "downChats");
    if (ctx_.shell.context().isDesktop())
        registry.addEL(chats_, EventType::MouseWheel,
                       Handler([this](stage::Event& e) { wheel(e.pointer.wheelLines); }), "chatwheelRB");
    auto chatRB = content->child("chatRB");
    // Taking chatRB's index pushes chatRB one up, so the bubbles lie directly beneath it.
    content->addChildAt(chats_, content->childIndex(*chatRB));
    addingChat_ = animatingIn_ = false;
    // The whole width of the list takes the presses, also between bubbles.
    chatRunningY_ =
        (ctx_.shell.context().layout.bottomAlign() - bottomGap) / core::Layout::appResizer - listY;
    // Keeps the list's height, since chatRunningY_ moves upwards while the first bubbles are
    // built.
    bottomLine_ = chatRunningY_;
    auto hit = stage::Clip::make("hit");
    // chats_ stands at x 16, so -16 begins the area at the content's left edge. The height is kept
    // from going negative on a very low screen.
    hit->graphics().rect(QRectF(-16, 0, 480, std::max(0.0, chatRunningY_)),
                         stage::Fill::solid(QColor(0x1c, 0x11, 0x08)));
    hit->setAlpha(0);
    chats_->addChildAt(hit, 0);
    // Fires once per start, and dragTimerTick starts it again after its work, so a slow tick does
    // not let others pile up.
    dragChatTimer_ = std::make_unique<stage::Timer>(kDragSampleMs, 1);
    registry.addEL(*dragChatTimer_, EventType::TimerComplete, Handler(this, &BubbleList::dragTimerTick),
                   "dragTimerTick");
}

void BubbleList::buildInitialChats(const std::function<void()>& shown) {
    chats_->setAlpha(0);
    const int count = room_.recordCount();
    // Builds from the newest record upwards, each bubble's top becoming the line for the next
    // older one. With a height of 500 and bubbles of 200, the tops are 300, 100 and -100: the
    // third goes onto the pile, and older ones follow until the pile is full.
    for (int chatInd = count - 1; chatInd >= 0; --chatInd) {
        auto bubble = room_.buildAChat(chatInd, scrollChats_, 0, chatRunningY_, false, true);
        chatRunningY_ = bubble->y();
        if (count == 1) break;
        if (bubble->y() < pileLine(*bubble)) {
            // Past the top edge: onto the pile, under the ones piled before.
            scrollChats_->removeChild(*bubble);
            bubble->setY(0);
            baseChats_->addChildAt(bubble, 0);
            checkBaseChatAlpha();
            if (baseChats_->numChildren() >= maxBaseChats) break;
        }
    }
    // The first bubbles are laid out for scroll position 0, so that is also where the list returns
    // to before any drag.
    chatDiffY_ = downScrollChatsY_ = 0;
    std::weak_ptr<bool> alive = alive_;
    stage::tween(chats_, {{TweenProperty::Alpha, 1}},
                 {.seconds = kInitialFadeSeconds, .ease = stage::Ease::SineOut, .onComplete = [alive, shown] {
                      if (!alive.expired() && shown) shown();
                  }});
}

void BubbleList::checkBaseChatAlpha() {
    const int n = baseChats_->numChildren();
    // The top of the pile is the last child: 1, 0.75, 0.5 downwards; the
    // bottom one keeps its own.
    for (int i = n - 1, k = maxBaseChats; i >= 1; --i, --k) baseChats_->childAt(i)->setAlpha(k / 4.0);
}

double BubbleList::pointerY() const {
    const auto& stage = ctx_.shell.context().stage;
    return chats_->globalToLocal(stage.mousePosition()).y();
}

// The chain below makes at most one change of bubbles per call, so a large move needs several
// calls to settle; the drag timer, the slides and wheel supply them. The end flags set here tell
// animPastDrag whether to slide back.
void BubbleList::checkChatPos() {
    const int shown = scrollChats_->numChildren();
    if (shown > 0) {
        hitTopEnd_ = hitBottomEnd_ = false;
        auto sc0 = bubbleAt(scrollChats_, 0);
        auto scZ = bubbleAt(scrollChats_, shown - 1);
        const int piled = baseChats_->numChildren();
        auto bc0 = bubbleAt(baseChats_, 0);
        auto bcZ = bubbleAt(baseChats_, piled - 1);
        const double top0 = sc0->y() + scrollY();
        const double topZ = scZ->y() + scrollY();
        const double bottomZ = topZ + heightOf(*scZ);
        const double edge = bottomEdge();
        if (scrollY() < scrollChatsMinY_ - pull) {
            // Past the newest end the list gives way by `pull` and then stops: with a minimum of
            // -300 and a pull of 40, -360 becomes -340. Taking chatDiffY_ anew lets the list
            // follow at once when the pointer turns back.
            setScrollY(scrollChatsMinY_ - pull);
            chatDiffY_ = scrollY() - pointerY();
            hitBottomEnd_ = true;
        } else if (scrollY() < scrollChatsMinY_) {
            hitBottomEnd_ = true;
        } else if (top0 <= pileLine(*sc0)) {
            if (shown > 1) {
                // The uppermost bubble has reached its pile line and becomes the top of the pile.
                // If that makes too many, the oldest one at the bottom is destroyed; it can be
                // built again from its record.
                scrollChats_->removeChild(*sc0);
                sc0->setY(0);
                baseChats_->addChild(sc0);
                if (baseChats_->numChildren() > maxBaseChats)
                    ctx_.shell.context().registry.killChild(baseChats_->childAt(0));
            } else {
                // The last remaining bubble must stay in the scrolling layer, so the list is held
                // where its top meets the pile line.
                setScrollY(pileLine(*sc0) - sc0->y());
            }
        } else if (piled > 0 && shown > 1 && topZ + listY > edge) {
            // The lowest bubble starts below the visible edge and is destroyed; the next branch
            // builds it again once there is room.
            ctx_.shell.context().registry.killChild(scZ);
        } else if (bottomZ + listY < edge && indexOf(scZ) < topEnd_ - 1) {
            // There is a gap under the lowest bubble and a newer record to fill it. The limit is
            // topEnd_, not the record count, because addAnotherChat has not yet made scroll room
            // for later ones.
            room_.buildAChat(indexOf(scZ) + 1, scrollChats_, scrollChats_->numChildren(),
                             scZ->y() + heightOf(*scZ), false, false);
        } else if (piled >= 2 && top0 - heightOf(*bcZ) >= pileLine(*bcZ)) {
            // There is room above the first bubble, so the top of the pile returns to the list: at
            // a height of 120 and a top0 of 130 it would stand at 10, past its line of 0. Two
            // piled bubbles are required, so one is left as the base.
            baseChats_->removeChild(*bcZ);
            bcZ->setY(sc0->y() - heightOf(*bcZ));
            scrollChats_->addChildAt(bcZ, 0);
            const int older = indexOf(bc0) - 1;
            // An older record refills the pile from below, so the pile does not shrink before
            // record 0 is in it.
            if (older >= 0) {
                auto again = room_.buildAChat(older, baseChats_, 0, 0, false, false);
                again->setY(0);
            }
        }
    }
    // The top end.
    const int piled = baseChats_->numChildren();
    // Counted and fetched again, since the branches above may have moved bubbles between the
    // layers.
    auto sc0 = bubbleAt(scrollChats_, 0);
    if (piled == 1 && sc0) {
        // The scroll position at which the first bubble touches the bottom of the last piled one:
        // a base 120 high and a first bubble at y -80 give 200. Beyond it the list gives way by
        // `pull`, as at the other end.
        const double meets = heightOf(*baseChats_->childAt(0)) - sc0->y();
        if (scrollY() > meets + pull) {
            setScrollY(meets + pull);
            chatDiffY_ = scrollY() - pointerY();
            hitTopEnd_ = true;
        }
        if (scrollY() > meets) hitTopEnd_ = true;
    } else if ((piled == 0 || !sc0) && !animatingIn_) {
        // With no pile, the position at the last press is the upper limit. A new bubble sliding in
        // is exempt, because its slide starts above the already lowered limit.
        if (scrollY() > downScrollChatsY_ + pull) {
            setScrollY(downScrollChatsY_ + pull);
            hitTopEnd_ = true;
        }
        if (scrollY() > downScrollChatsY_) hitTopEnd_ = true;
    }
    checkBaseChatAlpha();
}

void BubbleList::downChats() {
    auto& registry = ctx_.shell.context().registry;
    downScrollChatsY_ = scrollY();
    // The distance between scroll position and pointer, kept through the drag: with the list at
    // -100 and the pointer at 250 it is -350, so a pointer at 270 puts the list at -80.
    chatDiffY_ = scrollY() - pointerY();
    draggingChats_ = true;
    // Listens on the stage, so a release outside the list ends the drag too. MouseDown is taken
    // off until then, which keeps a second press from starting another drag.
    registry.addEL(ctx_.shell.context().stage, EventType::MouseUp, Handler(this, &BubbleList::upChats),
                   "upChats");
    registry.removeEL(chats_, EventType::MouseDown, Handler(this, &BubbleList::downChats));
    dragChatTimer_->reset();
    dragChatTimer_->start();
}

void BubbleList::dragTimerTick() {
    if (!draggingChats_) return;
    setScrollY(pointerY() + chatDiffY_);
    // Runs after the move, so a position beyond an end is pulled back within the same tick.
    checkChatPos();
    dragChatTimer_->reset();
    dragChatTimer_->start();
}

void BubbleList::upChats() {
    auto& registry = ctx_.shell.context().registry;
    dragChatTimer_->stop();
    registry.removeEL(ctx_.shell.context().stage, EventType::MouseUp, Handler(this, &BubbleList::upChats));
    registry.addEL(chats_, EventType::MouseDown, Handler(this, &BubbleList::downChats), "downChats");
    animPastDrag();
}

void BubbleList::animPastDrag() {
    if (!hitTopEnd_ && !hitBottomEnd_) {
        draggingChats_ = false;
        return;
    }
    // The newest end is the default target. At the other end the list returns to where the drag
    // began, or, with a pile, to where the first bubble meets its base.
    double target = scrollChatsMinY_;
    if (hitTopEnd_) {
        target = downScrollChatsY_;
        auto sc0 = bubbleAt(scrollChats_, 0);
        if (baseChats_->numChildren() > 0 && sc0) target = heightOf(*baseChats_->childAt(0)) - sc0->y();
    }
    // draggingChats_ stays set until the slide ends, so a record arriving meanwhile does not start
    // a slide of its own against this one.
    slideListTo(target, kSnapSeconds, "animPastDrag",
                [this] { hitTopEnd_ = hitBottomEnd_ = draggingChats_ = false; });
}

// Slides the list under a hold of the blockers, keeping the bubbles' pile in
// step; `then` runs at the end while the list still exists.
void BubbleList::slideListTo(double y, double seconds, const char* from, std::function<void()> then) {
    auto& blockers = ctx_.shell.blockers();
    // The end callback keeps this very hold, so an older move that finishes late does not release
    // the block of a newer one.
    auto hold = takeMoveHold(from);
    std::weak_ptr<bool> alive = alive_;
    stage::tween(scrollChats_, {{TweenProperty::Y, y}},
                 {.seconds = seconds,
                  .ease = stage::Ease::SineOut,
                  .onUpdate =
                      [this, alive] {
                          if (!alive.expired()) checkChatPos();
                      },
                  .onComplete =
                      [alive, hold, &blockers, then = std::move(then)] {
                          // Released even if the list is gone, or input could stay blocked; `then`
                          // needs the list and is skipped.
                          blockers.release(hold);
                          if (!alive.expired()) then();
                      }});
}

// A move of the list blocks input until it ends; a move that replaces it
// takes over its block.
std::shared_ptr<bool> BubbleList::takeMoveHold(const char* from) {
    auto& blockers = ctx_.shell.blockers();
    if (moveHold_) blockers.release(moveHold_);
    moveHold_ = blockers.hold(from);
    return moveHold_;
}

void BubbleList::wheel(int lines) {
    setScrollY(scrollY() + lines * kWheelFactor);
    animPastDrag();
    // Three lines move the list by 15 units, which may call for more than one bubble to be moved
    // or built, and a single pass changes just one.
    for (int i = 0; i < kWheelFactor; ++i) checkChatPos();
}

// Takes in one record and calls itself for the next until topEnd_ reaches the record count. While
// a bubble slides in, addingChat_ turns further calls away, and the end of the slide carries on.
void BubbleList::addAnotherChat() {
    if (addingChat_ || topEnd_ >= room_.recordCount()) return;
    const int k = topEnd_;
    const int shown = scrollChats_->numChildren();
    auto c0 = bubbleAt(scrollChats_, shown - 1);
    bool moving = false;
    if (!c0) {
        auto bubble = room_.buildAChat(k, scrollChats_, 0, chatRunningY_, true, true);
        scrollChatsMinY_ -= heightOf(*bubble);
        downScrollChatsY_ -= heightOf(*bubble);
    } else if (indexOf(c0) == k - 1) {
        auto bubble = room_.buildAChat(k, scrollChats_, shown, c0->y() + heightOf(*c0), true, false);
        const double h = heightOf(*bubble);
        // Lowered before the slide starts, or checkChatPos would treat the way down to the new
        // bubble as past the end. From a minimum and position of 0, a bubble of 80 makes both -80.
        scrollChatsMinY_ -= h;
        downScrollChatsY_ -= h;
        // During a drag the list is left under the pointer; the lowered minimum already lets the
        // user scroll to the new bubble.
        if (!draggingChats_) {
            moving = true;
            addingChat_ = animatingIn_ = true;
            slideListTo(scrollY() - h, kMoveUpSeconds, "addAnotherChat", [this] {
                // Cleared before the next call, which would otherwise return at its first test.
                addingChat_ = animatingIn_ = false;
                addAnotherChat();
            });
        }
    } else {
        // Scrolled back: the new record waits below, and the list can reach
        // all of it, however tall it is.
        auto probe = stage::Clip::make("measure");
        // Built into a loose clip just to learn its height. The visible bubble is made by
        // checkChatPos when the user scrolls down to it.
        auto bubble = room_.buildAChat(k, probe, 0, 0, false, false);
        const double h = heightOf(*bubble);
        scrollChatsMinY_ -= h;
        downScrollChatsY_ -= h;
    }
    // Raised before the next call, so that it takes the following record and not this one again.
    topEnd_ = k + 1;
    if (!moving) addAnotherChat();
}

}  // namespace vellane::chat
