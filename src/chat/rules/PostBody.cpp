/*
 * Builds the JSON body of a chat post, with the recipients as comma-separated "account:token"
 * pairs.
 */
#include "chat/rules/PostBody.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace vellane::chat {

QString toList(const std::variant<WholeGroup, Chosen>& to) {
    QStringList out;
    if (const auto* group = std::get_if<WholeGroup>(&to)) {
        std::vector<std::int64_t> seen;
        for (const auto& c : group->offered) {
            // The whole group is addressed by account, each once with the token part empty:
            // accounts 7, 7 and 9 give "7:,9:".
            if (std::find(seen.begin(), seen.end(), c.accountId) != seen.end()) continue;
            seen.push_back(c.accountId);
            out << QString::number(c.accountId) + ":";
        }
    } else {
        // Chosen recipients are not merged: tokens 3 and 4 of account 7 give "7:3,7:4".
        for (const auto& c : std::get<Chosen>(to).recipients)
            out << QString::number(c.accountId) + ":" + QString::number(c.tokenId);
    }
    return out.join(',');
}

QJsonObject chatPostBody(const Composed& c) {
    // The ids and the time go out as numbers, the room as text.
    return {{"fromId", static_cast<qint64>(c.fromId)},
            {"fromTokenId", static_cast<qint64>(c.fromTokenId)},
            {"to", toList(c.to)},
            {"toAll", std::holds_alternative<WholeGroup>(c.to)},
            {"gameId", QString::number(c.room)},
            {"private", c.secret},
            {"verb", c.verb},
            {"text", c.text},
            {"ts", static_cast<qint64>(c.ts)}};
}

}  // namespace vellane::chat
