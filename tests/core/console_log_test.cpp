/*
 * Overfills and resets the console log to show that its two stores are separate: a short screen
 * text split by carriage returns, and a longer log of time-stamped entries.
 */
#include "core/diagnostics/ConsoleLog.h"

#include <gtest/gtest.h>

using vellane::core::ConsoleLog;

namespace {
const QDateTime when(QDate(2026, 12, 29), QTime(20, 15, 7), Qt::UTC);
}

TEST(ConsoleLog, ScreenKeepsTheNewest35Lines) {
    ConsoleLog log;
    for (int i = 1; i <= 40; ++i) log.append(QString::number(i), when);
    EXPECT_EQ(log.lineCount(), 35);
    // 40 lines less the 35 kept leaves 6 as the oldest.
    EXPECT_TRUE(log.screenText().startsWith("6\r7\r"));
    EXPECT_TRUE(log.screenText().endsWith("\r40"));
}

TEST(ConsoleLog, LogKeepsThe99NewestEntriesEachWithABlankLine) {
    ConsoleLog log;
    for (int i = 1; i <= 120; ++i) log.append("message " + QString::number(i), when);
    EXPECT_EQ(log.entryCount(), 99);
    const QString text = log.logText();
    // 120 entries less the 99 kept drop messages 1 to 21.
    EXPECT_FALSE(text.contains("message 21\r"));
    EXPECT_TRUE(text.contains("message 22\r\n\r\n"));
    EXPECT_TRUE(text.endsWith("message 120\r\n\r\n"));
}

TEST(ConsoleLog, ResetClearsTheScreenButNotTheLog) {
    ConsoleLog log;
    log.append("before", when);
    log.resetLines();
    EXPECT_EQ(log.screenText(), "");
    EXPECT_EQ(log.logText(), "Tue Dec 29 20:15:07 GMT+0000 2026\r\nbefore\r\n\r\n");
}
