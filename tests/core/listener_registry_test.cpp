/*
 * Exercises a ListenerRegistry that attaches handlers to clips and timers and keeps an entry for
 * each. Clip entries are filed under the clip's path at the time of registration, other
 * dispatchers under their identity. The tests compare two views: the entry count shows what the
 * registry remembers, and a dispatched event shows what is really attached. The two can differ,
 * for instance after a clip has moved.
 */
#include "core/events/ListenerRegistry.h"

#include "platform/stage/Clip.h"
#include "platform/stage/Stage.h"
#include "platform/stage/Timer.h"

#include <gtest/gtest.h>

using namespace vellane;
using stage::Clip;
using stage::ClipPtr;
using stage::EventType;

namespace {

struct Counter {
    int clicks = 0;
    void onClick() { ++clicks; }
};

// a > b > c, and a sibling of b whose name begins with b's.
struct Tree {
    ClipPtr a = Clip::make("a"), b = Clip::make("b"), c = Clip::make("c"), bc = Clip::make("bc");
    Tree() {
        a->addChild(b);
        b->addChild(c);
        a->addChild(bc);
    }
};

// Dispatches straight to the clip, so a clip that has left its parent, or never had one, can still
// be checked for attached handlers.
void click(const ClipPtr& clip) {
    stage::Event e(EventType::Click);
    clip->dispatchEvent(e);
}

}  // namespace

TEST(ListenerRegistry, RefusesTheSameMethodTwiceButNotANewClosure) {
    core::ListenerRegistry reg;
    Counter counter;
    auto clip = Clip::make("button");
    reg.addEL(clip, EventType::Click, {&counter, &Counter::onClick}, "onClick");
    reg.addEL(clip, EventType::Click, {&counter, &Counter::onClick}, "onClick");
    reg.addEL(clip, EventType::MouseDown, {&counter, &Counter::onClick}, "onClick");
    // The repeated Click is refused, while the same method for MouseDown is an entry of its own.
    EXPECT_EQ(reg.entryCount("button"), 2u);
    click(clip);
    EXPECT_EQ(counter.clicks, 1);

    // Two closures from the same line cannot be recognised as equal, so both are attached. The
    // next click adds one for the method and two for the closures: 1 + 3 = 4.
    for (int i = 0; i < 2; ++i) reg.addEL(clip, EventType::Click, [&] { ++counter.clicks; });
    click(clip);
    EXPECT_EQ(counter.clicks, 4);
}

TEST(ListenerRegistry, KeyIsThePathAtRegistration) {
    core::ListenerRegistry reg;
    Counter counter;
    Tree t;
    auto late = Clip::make("late");
    reg.addEL(late, EventType::Click, {&counter, &Counter::onClick});
    // Gaining a parent changes the clip's path, so the removal below looks under a key that has no
    // entry.
    t.a->addChild(late);
    reg.removeEL(late, EventType::Click, {&counter, &Counter::onClick});
    click(late);
    EXPECT_EQ(counter.clicks, 0) << "the handler is detached even though no entry was found";
    EXPECT_EQ(reg.entryCount("late"), 1u) << "the entry stays under the old key";
}

TEST(ListenerRegistry, KillChildClearsItsSubtreeOnly) {
    core::ListenerRegistry reg;
    Counter inB, inC, inBc;
    Tree t;
    reg.addEL(t.b, EventType::Click, {&inB, &Counter::onClick});
    reg.addEL(t.c, EventType::Click, {&inC, &Counter::onClick});
    reg.addEL(t.bc, EventType::Click, {&inBc, &Counter::onClick});
    const ClipPtr c = t.c;
    reg.killChild(t.b);
    EXPECT_EQ(t.a->find("b"), nullptr);
    // The click goes to the grandchild itself, which shows that its handler was detached and not
    // merely that its parent left the tree.
    click(c);
    EXPECT_EQ(inC.clicks, 0);
    click(t.bc);
    EXPECT_EQ(inBc.clicks, 1) << "a sibling whose name extends the killed one keeps its listeners";
    // The entry left is bc's. Matching paths by their bare beginning would have taken it as well,
    // since bc starts with b.
    EXPECT_EQ(reg.entryCount(), 1u);
}

TEST(ListenerRegistry, KillChildSparesANamesakeStillOnDisplay) {
    core::ListenerRegistry reg;
    stage::Stage stageHost;
    Counter oldOne, newOne;
    Tree t;
    stageHost.root()->addChild(t.a);
    auto older = t.b;
    reg.addEL(older, EventType::Click, {&oldOne, &Counter::onClick});
    older->removeFromParent();  // taken off without the registry
    auto namesake = Clip::make("b");
    t.a->addChild(namesake);
    reg.addEL(namesake, EventType::Click, {&newOne, &Counter::onClick});
    // Two clips named b now share one path, and the registry holds entries for both under that
    // key. Killing the older must therefore tell entries by clip and not by path alone.
    t.a->addChild(older);  // back again, under the same path
    reg.killChild(older);
    click(namesake);
    EXPECT_EQ(newOne.clicks, 1);
    EXPECT_EQ(reg.entryCount(namesake->path()), 1u);
}

TEST(ListenerRegistry, KillChildWithoutListenerRemovalKeepsEntries) {
    core::ListenerRegistry reg;
    Counter counter;
    Tree t;
    reg.addEL(t.c, EventType::Click, {&counter, &Counter::onClick});
    // Passing false takes the clip away but leaves the listeners below it registered. The tree
    // still holds c, so its entry belongs to a living clip and goes on counting.
    reg.killChild(t.b, false);
    EXPECT_EQ(reg.entryCount(), 1u);
}

TEST(ListenerRegistry, DispatchersAreKeyedByIdentity) {
    core::ListenerRegistry reg;
    Counter counter;
    stage::Timer timer(1000);
    reg.addEL(timer, EventType::Timer, {&counter, &Counter::onClick}, "tick");
    // The second call is refused as it is for clips, so one removal is enough to leave the timer
    // with no listener. Removal needs no method name.
    reg.addEL(timer, EventType::Timer, {&counter, &Counter::onClick}, "tick");
    EXPECT_EQ(timer.listenerCount(EventType::Timer), 1u);
    reg.removeEL(timer, EventType::Timer, {&counter, &Counter::onClick});
    EXPECT_EQ(timer.listenerCount(EventType::Timer), 0u);
    EXPECT_EQ(reg.entryCount(), 0u);
}

TEST(ListenerRegistry, RegisteringOnNoTargetFails) {
    core::ListenerRegistry reg;
    // An empty pointer is reported with an exception, not ignored.
    EXPECT_THROW(reg.addEL(stage::DisplayObjectPtr{}, EventType::Click, [] {}), std::invalid_argument);
}

// Pages that drop their clips without killChild, visit after visit: the
// entries of clips that no longer exist neither count nor pile up.
TEST(ListenerRegistry, EntriesOfClipsThatAreGoneAreSwept) {
    core::ListenerRegistry reg;
    Counter counter;
    const ClipPtr root = Clip::make("root");
    std::string firstKey;
    for (int visit = 0; visit < 40; ++visit) {
        auto page = Clip::make("page" + std::to_string(visit));
        root->addChild(page);
        for (int i = 0; i < 20; ++i) {
            auto button = Clip::make("b" + std::to_string(i));
            page->addChild(button);
            reg.addEL(button, EventType::Click, {&counter, &Counter::onClick});
            // Page names differ from visit to visit, so no later page files its entries under this
            // key again.
            if (firstKey.empty()) firstKey = button->path();
        }
        // The root gives up its hold here, and the local pointers go at the end of the pass, so
        // the page and its twenty buttons die. This works only as long as the registry does not
        // keep clips alive itself. Forty visits make 800 registrations in all.
        root->removeChild(*page);  // taken away, not killed
    }
    EXPECT_EQ(reg.entryCount(), 0u);
    EXPECT_EQ(reg.entryCount(firstKey), 0u) << "the first page's entries were never swept";

    auto kept = Clip::make("kept");
    root->addChild(kept);
    // A clip still held must survive the sweeping, both as an entry and as an attached handler.
    reg.addEL(kept, EventType::Click, {&counter, &Counter::onClick});
    EXPECT_EQ(reg.entryCount(), 1u);
    click(kept);
    EXPECT_EQ(counter.clicks, 1);
}
