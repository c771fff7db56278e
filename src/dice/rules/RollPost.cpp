/*
 * Builds the recipient list and the JSON body that carry a roll to a game's chat. The caller puts
 * the list into RollPost::to, and the body uses it only for a visible roll.
 */
#include "dice/rules/RollPost.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace vellane::dice {

QString everyoneIn(const chat::Chatters& chatters, chat::RoomKey game) {
    const auto it = chatters.to.find(game);
    // A game without an entry gives an empty string.
    if (it == chatters.to.end()) return {};
    std::vector<std::int64_t> seen;
    QStringList out;
    for (const auto& c : it->second) {
        if (std::find(seen.begin(), seen.end(), c.accountId) != seen.end()) continue;
        seen.push_back(c.accountId);
        out << QString::number(c.accountId) + ":";
    }
    return out.join(',');
}

QJsonObject rollPostBody(const Roll& roll, const RollPost& post) {
    // This one flag sets three fields that must agree: a hidden roll with host 17 has "to" as
    // "17:", toAll false and private true.
    const bool visible = roll.set.visible;
    return {
        {"fromId", static_cast<qint64>(post.fromId)},
        {"fromTokenId", post.fromTokenId ? QJsonValue(static_cast<qint64>(*post.fromTokenId)) : QJsonValue()},
        {"to", visible ? post.to : QString::number(post.hostId) + ":"},
        {"toAll", visible},
        {"gameId", static_cast<qint64>(post.gameId)},
        {"private", !visible},
        {"verb", chat::kRollVerb},
        {"text", chatText(roll)},
        {"whichToken", static_cast<qint64>(post.whichToken)},
        {"ts", static_cast<qint64>(post.ts)}};
}

}  // namespace vellane::dice
