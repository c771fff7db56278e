/*
 * Works out the names the composer offers, the preview sentence and the paging of the recipients.
 * Both list builders walk the chatters once: tokens mode takes entries with a token name, accounts
 * mode those without. Names are decoded before they are compared or stored, and each keeps its
 * chatter entry for the later post.
 */
#include "chat/rules/ComposerLists.h"

#include "chat/rules/PostBody.h"
#include "chat/rules/Wording.h"
#include "storage/Text.h"

#include <algorithm>

namespace vellane::chat {

namespace {
bool listed(const std::vector<Offered>& list, const QString& name) {
    return std::any_of(list.begin(), list.end(), [&](const Offered& o) { return o.name == name; });
}
bool isOwn(const ComposerInput& in, std::int64_t tokenId) {
    return std::find(in.ownTokens.begin(), in.ownTokens.end(), tokenId) != in.ownTokens.end();
}
}  // namespace

std::vector<Offered> recipientsFor(ShowWhich mode, const ComposerInput& in) {
    std::vector<Offered> out;
    if (!in.to) return out;
    for (const Chatter& c : *in.to) {
        if (mode == ShowWhich::Tokens) {
            if (!c.tokenName) continue;
            const QString name = storage::unDBizeText(*c.tokenName);
            // A token of the user's own account counts only when it is his design.
            const bool others = c.accountId != in.account;
            // The first token of a name wins; a second one of the same name is dropped together
            // with its ids.
            if (listed(out, name) || !(others || isOwn(in, c.tokenId))) continue;
            out.push_back({name, c});
        } else if (!c.tokenName) {
            // Account entries are not checked for duplicates.
            out.push_back({storage::unDBizeText(c.accountName), c});
        }
    }
    return out;
}

std::vector<Offered> speakersFor(ShowWhich mode, const ComposerInput& in) {
    std::vector<Offered> out;
    // Comes before the null check, so an owner can speak as himself even without a list. Being
    // first, his name also keeps out a token of the same name.
    if (mode == ShowWhich::Tokens && in.ownsGame)
        out.push_back({in.userName, Chatter{.tokenId = kHostSelf, .accountName = in.userName}});
    if (!in.from) return out;
    for (const Chatter& c : *in.from) {
        if (mode == ShowWhich::Tokens) {
            if (!c.tokenName || !isOwn(in, c.tokenId)) continue;
            const QString name = storage::unDBizeText(*c.tokenName);
            if (!listed(out, name)) out.push_back({name, c});
        } else if (!c.tokenName) {
            out.push_back({storage::unDBizeText(c.accountName), c});
        }
    }
    return out;
}

QString previewLine(const QString& speaker, const QString& verb, const QStringList& chosen, bool secret) {
    QString words = (chosen.isEmpty() ? QStringLiteral("the Group") : joinNames(chosen)) + ",";
    // The words end in a comma, so size minus one inserts in front of it: "the Group," becomes
    // "the Group (secretly),".
    if (secret) words.insert(words.size() - 1, QStringLiteral(" (secretly)"));
    return speaker + " " + verb + " " + words;
}

const QStringList& chatVerbs() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const QStringList verbs{"says to",     "says (ooc) to", "flirts with", "threatens",
                                   "laughs at",   "shouts to",     "grunts at",   "responds to",
                                   "whispers to", "chuckles at",   "pleads with", "suggests to",
                                   "mutters to",  "asks"};
    return verbs;
}

const QStringList& defaultChatMsg() {
    static const QStringList texts{
        "Herein should go something wholly witty, incredibily inspiring, or absolutely alliterative.",
        "Speak your mind or say nothing at all.", "Nothing wise was ever said with a held tongue.",
        "Say or threaten, shout or whisper, insist or ask.",
        "Let your message be a clarion call to your fellows, a dark dirge to your foes."};
    return texts;
}

int pageCount(std::size_t recipients, int perPage) {
    // Guards the division below, and an empty list still has one page.
    if (perPage <= 0 || recipients == 0) return 1;
    // Rounds up: 7 recipients at 3 a page give 9 / 3 = 3 pages, 6 give 8 / 3 = 2.
    return static_cast<int>((recipients + perPage - 1) / perPage);
}

int stepPage(int page, int step, int pages) {
    page += step;
    // Pages count from 1. Stepping back from page 1 of 3 gives 3, stepping on from 3 gives 1.
    if (page < 1) return pages;
    if (page > pages) return 1;
    return page;
}

}  // namespace vellane::chat
