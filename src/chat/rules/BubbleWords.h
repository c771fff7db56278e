#pragma once

// The words of one chat bubble: who speaks how to whom, as the viewer reads
// it. Plain text in, plain text out; the bubble clip only shows it.

#include "chat/rules/ChatRecords.h"
#include "chat/rules/Wording.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace vellane::chat {

// The sender as the bubble names him: " (YOU)" follows the user's own name.
QString bubbleSender(const ChatRecord& record, const Viewer& viewer);

// The recipients as a bubble joins them: "A", "A and B", "A, B, and C";
// "the group" alone reads "the Group".
QString bubbleRecipients(const ChatRecord& record);

// "Ilsa threatens Brannoc, Corwin, and YOU,". `speakNames` are the names
// under which the user may speak in the room: any of them among the
// recipients reads "YOU". A roll names nobody; a secret says so before
// the last comma.
QString bubbleInfoLine(const ChatRecord& record, const Viewer& viewer, const QStringList& speakNames);

// The greeting of a room: the game's name put into the template, or the
// general chat's own line for room 0.
QString greetingText(RoomKey room, const QString& gameName);

}  // namespace vellane::chat
