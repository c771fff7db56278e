/*
 * Covers a Signal that calls its listeners in the order they connected, and the Connection handle
 * that takes one off again. The handle may be used twice, during a notification, or after the
 * signal is gone.
 */
#include "core/hooks/Signal.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>

using vellane::core::Connection;
using vellane::core::Signal;

TEST(Signal, EveryListenerHearsTheArgumentsInTheOrderItConnected) {
    Signal<QString, int> said;
    QStringList heard;
    said.connect([&](const QString& word, int n) { heard << "a:" + word + QString::number(n); });
    said.connect([&](const QString& word, int n) { heard << "b:" + word + QString::number(n); });
    said.notify("x", 1);
    said.notify("y", 2);
    EXPECT_EQ(heard, (QStringList{"a:x1", "b:x1", "a:y2", "b:y2"}));
}

TEST(Signal, ADisconnectedListenerHearsNothingMoreAndTheOthersStay) {
    Signal<> rang;
    int first = 0, second = 0;
    Connection one = rang.connect([&] { ++first; });
    rang.connect([&] { ++second; });
    rang.notify();
    one.disconnect();
    EXPECT_FALSE(one.connected());
    one.disconnect();  // a second time changes nothing
    rang.notify();
    rang.connect([] {});  // a connect after a disconnect keeps the living listener
    rang.notify();
    EXPECT_EQ(first, 1);
    // The second listener heard all three calls. The count of two is made up of it and the empty
    // one connected last.
    EXPECT_EQ(second, 3);
    EXPECT_EQ(rang.listenerCount(), 2u);
}

TEST(Signal, ChangesWhileItNotifiesTakeEffectAsTheyAreMade) {
    Signal<> rang;
    QStringList heard;
    // Declared before the first listener because that closure refers to it; it is filled in only
    // when the second one connects.
    Connection later;
    rang.connect([&] {
        heard << "first";
        later.disconnect();  // not called after, in this very call
        // A listener added during a notification waits for the next one. Each call of the first
        // adds another, so a third notify would say added twice.
        rang.connect([&] { heard << "added"; });
    });
    later = rang.connect([&] { heard << "later"; });
    rang.notify();
    EXPECT_EQ(heard, (QStringList{"first"}));
    heard.clear();
    rang.notify();
    EXPECT_EQ(heard, (QStringList{"first", "added"}));
}

TEST(Signal, AHandleThatOutlivesItsSignalIsHarmless) {
    Connection handle;
    {
        Signal<int> gone;
        handle = gone.connect([](int) {});
        EXPECT_TRUE(handle.connected());
    }
    // The handle has to notice by itself that the signal has ended; disconnecting then does
    // nothing.
    EXPECT_FALSE(handle.connected());
    handle.disconnect();
}
