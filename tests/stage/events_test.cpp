/*
 * Checks how callbacks are told apart, in which order an event reaches them and what becomes of
 * their exceptions. Handlers are compared by identity, which decides whether adding one is a
 * duplicate and whether removing one finds it. A dispatch fixes its path of objects and, at an
 * object, its list of listeners before running them, so changes made by a listener count from the
 * next dispatch on. What a callback throws goes to the shared UncaughtErrors hook and does not
 * stop the rest.
 */
#include "Fixtures.h"

#include <platform/stage/Timer.h>
#include <platform/stage/Tween.h>
#include <platform/stage/UncaughtErrors.h>

namespace vellane::stage::test {
namespace {

using EventsTest = StageTest;

// One method takes the event and one does not, so both forms a Handler accepts are used on the
// same object.
struct Listener {
    int heard = 0;
    void onEvent(Event&) { ++heard; }
    void onOther() { ++heard; }
};

TEST_F(EventsTest, HandlersHaveIdentity) {
    Listener a, b;
    EXPECT_EQ(Handler(&a, &Listener::onEvent), Handler(&a, &Listener::onEvent));
    EXPECT_NE(Handler(&a, &Listener::onEvent), Handler(&b, &Listener::onEvent));
    EXPECT_NE(Handler(&a, &Listener::onEvent), Handler(&a, &Listener::onOther));
    auto lambda = [] {};
    Handler closure(lambda);
    EXPECT_EQ(closure, Handler(closure)) << "copies of one handler are the same";
    EXPECT_NE(Handler(lambda), Handler(lambda)) << "each closure made is new";

    auto clip = Clip::make();
    EXPECT_TRUE(clip->addEventListener(EventType::Click, Handler(&a, &Listener::onEvent)));
    // The same object and method are refused a second time for Click but accepted for MouseDown:
    // duplicates are judged per event type. Hence one click is heard once.
    EXPECT_FALSE(clip->addEventListener(EventType::Click, Handler(&a, &Listener::onEvent)));
    EXPECT_TRUE(clip->addEventListener(EventType::MouseDown, Handler(&a, &Listener::onEvent)));
    clip->dispatchEvent(EventType::Click);
    EXPECT_EQ(a.heard, 1);
    EXPECT_TRUE(clip->removeEventListener(EventType::Click, Handler(&a, &Listener::onEvent)));
    EXPECT_FALSE(clip->removeEventListener(EventType::Click, Handler(&a, &Listener::onEvent)));
    clip->dispatchEvent(EventType::Click);
    EXPECT_EQ(a.heard, 1);
}

TEST_F(EventsTest, WeakMethodHandlersDoNotKeepTheirObject) {
    auto owner = std::make_shared<Listener>();
    auto clip = Clip::make();
    // Given a shared_ptr, the handler holds its object only weakly; given a raw pointer, as in the
    // test above, the caller must keep the object alive.
    clip->addEventListener(EventType::Click, Handler(owner, &Listener::onEvent));
    clip->dispatchEvent(EventType::Click);
    EXPECT_EQ(owner->heard, 1);
    std::weak_ptr<Listener> weak = owner;
    owner.reset();
    EXPECT_TRUE(weak.expired());
    clip->dispatchEvent(EventType::Click);  // does nothing, and does not crash
}

TEST_F(EventsTest, ListenersRunInOrderOverACopyTakenAtTheStart) {
    auto clip = Clip::make();
    std::vector<std::string> heard;
    // Both are kept as named handlers because a fresh closure would have another identity, and
    // removeEventListener would not find it.
    Handler second([&] { heard.push_back("second"); });
    Handler late([&] { heard.push_back("late"); });
    clip->addEventListener(EventType::Click, Handler([&] {
                               heard.push_back("first");
                               clip->removeEventListener(EventType::Click, second);
                               clip->addEventListener(EventType::Click, late);
                           }));
    clip->addEventListener(EventType::Click, second);
    clip->dispatchEvent(EventType::Click);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
    heard.clear();
    clip->dispatchEvent(EventType::Click);
    // The first listener runs again and adds late again, but late is already there, so it is heard
    // once.
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "late"}));
}

TEST_F(EventsTest, EventsBubbleAlongAPathFixedBeforeDispatch) {
    auto page = Clip::make("page"), other = Clip::make("other"), btn = Clip::make("btn");
    page->addChild(btn);
    stage.root()->addChild(page);
    stage.root()->addChild(other);
    std::vector<std::string> heard;
    btn->addEventListener(EventType::Click, Handler([&](Event& e) {
                              heard.push_back("btn");
                              EXPECT_EQ(e.targetObject(), btn);
                              other->addChild(btn);  // moving the target changes nothing now
                          }));
    page->addEventListener(EventType::Click, Handler([&](Event& e) {
                               heard.push_back("page");
                               EXPECT_EQ(e.currentObject(), page);
                           }));
    other->addEventListener(EventType::Click, Handler([&] { heard.push_back("other"); }));
    stage.addEventListener(EventType::Click, Handler([&] { heard.push_back("stage"); }));
    btn->dispatchEvent(EventType::Click);
    // The button already sits in other when the event goes up, yet page hears it and other does
    // not.
    EXPECT_EQ(heard, (std::vector<std::string>{"btn", "page", "stage"}));

    heard.clear();
    other->addEventListener(EventType::Click, Handler([](Event& e) { e.stopPropagation(); }));
    btn->dispatchEvent(EventType::Click);
    // The path now leads through other. Its first listener logs, its second stops the event, and
    // the stage above hears nothing.
    EXPECT_EQ(heard, (std::vector<std::string>{"btn", "other"}));
}

TEST_F(EventsTest, EventWordsAreMappedInOnePlace) {
    for (auto type : {EventType::MouseDown, EventType::Click, EventType::KeyDown, EventType::EnterFrame,
                      EventType::TimerComplete, EventType::UncaughtError}) {
        auto name = eventTypeName(type);
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(eventTypeFromName(name), type);
    }
    EXPECT_EQ(eventTypeName(EventType::Click), "click");
    EXPECT_FALSE(eventTypeFromName("nonsense").has_value());
    EXPECT_EQ(blendModeFromName("multiply"), BlendMode::Multiply);
}

// Every kind of callback reports what it throws to the one hook, and the
// program goes on.
TEST_F(EventsTest, ExceptionsOfEveryCallbackReachTheUncaughtErrorHook) {
    std::vector<QString> reports;
    Handler hook([&](Event& e) { reports.push_back(e.text); });
    UncaughtErrors::instance().addEventListener(EventType::UncaughtError, hook);

    auto clip = Clip::make();
    int after = 0;
    clip->addEventListener(EventType::Click, Handler([] { throw std::runtime_error("listener broke"); }));
    clip->addEventListener(EventType::Click, Handler([&] { ++after; }));
    clip->dispatchEvent(EventType::Click);
    EXPECT_EQ(after, 1) << "the next listener still runs";

    Timer timer(10, 1);
    timer.addEventListener(EventType::Timer, Handler([] { throw std::runtime_error("timer broke"); }));
    timer.start();
    tween(clip, {{TweenProperty::X, 5}},
          {.seconds = 0, .onComplete = [] { throw std::logic_error("tween broke"); }});
    clock.advance(20);
    guarded("network answer", [] { throw std::runtime_error("answer broke"); });

    // The hook refers to a local vector and the error source outlives this test, so it must be
    // taken off before the vector goes.
    UncaughtErrors::instance().removeEventListener(EventType::UncaughtError, hook);
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_TRUE(reports[0].startsWith("listener broke"));
    // Timer and tween have both fired by the end of the advance, in an order left open here, so
    // the second report may come from either.
    EXPECT_TRUE(reports[1].contains("timer broke") || reports[1].contains("tween broke"));
    EXPECT_TRUE(reports[3].contains("answer broke") && reports[3].contains("network answer"));
}

}  // namespace
}  // namespace vellane::stage::test
