#pragma once

// The chat button's badge: how a count of new records shows.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

namespace vellane::chat {

struct Badge {
    int frame = 1;  // 1 without badge, 2 with it
    QString text = QStringLiteral("0");
    bool flashing = false;
};

Badge badgeFor(std::int64_t count);

// The count of a chat/ts answer; 0 for an answer without one.
std::int64_t newChatsIn(const QByteArray& body);

}  // namespace vellane::chat
