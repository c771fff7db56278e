/*
 * Pages and edits a list of invited names, checks single texts, and lays out friends' names in two
 * centred rows. An InvitePage turns a page number into list indexes, and the slot edits add its
 * first index to a slot to find the entry. An InvitePage is a snapshot: after an edit the caller
 * needs a new one, as the count may have changed.
 */
#include "games/rules/InviteList.h"

#include <QRegularExpression>

namespace vellane::games {

namespace {

QString trimBlanks(QString text) {
    while (text.startsWith(' ')) text.remove(0, 1);
    while (text.endsWith(' ')) text.chop(1);
    return text;
}

}  // namespace

QString InvitePage::header() const {
    return QStringLiteral("Page %1 of %2").arg(lowInv / kInvitesPerPage + 1).arg(pages);
}

// With 4 names, page 1 covers indexes 0 up to 4 and pages grows from 1 to 2, so a fifth can be
// typed on an empty page. An index past the end raises pages to itself.
InvitePage invitePage(int count, int index) {
    InvitePage p;
    index = std::max(index, 1);
    p.lowInv = (index - 1) * kInvitesPerPage;
    p.highInv = p.lowInv + kInvitesPerPage;
    p.pages = std::max(1, (count + kInvitesPerPage - 1) / kInvitesPerPage);
    if (p.highInv == count) ++p.pages;
    p.highInv = std::min(p.highInv, count);
    if (index > p.pages) p.pages = index;
    p.backActive = index > 1;
    p.forwardActive = index != p.pages;
    return p;
}

void editInviteSlot(QStringList& invited, const InvitePage& page, int slot, const QString& text) {
    const QString name = trimBlanks(text);
    const int at = page.lowInv + slot;
    if (at < invited.size()) {
        if (name.isEmpty())
            invited.removeAt(at);
        else
            invited[at] = name;
    } else if (!name.isEmpty()) {
        invited.append(name);
    }
}

void removeInviteSlot(QStringList& invited, const InvitePage& page, int slot) {
    const int at = page.lowInv + slot;
    if (at >= 0 && at < invited.size()) invited.removeAt(at);
}

void addFriendToInvites(QStringList& invited, const QString& name) {
    if (!invited.contains(name, Qt::CaseSensitive)) invited.append(name);
}

bool isBadName(const QString& text, const QStringList& badNames) {
    return badNames.contains(text, Qt::CaseInsensitive);
}

bool isEmailAddress(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9_.+\\-]+@[A-Za-z0-9\\-]+.[A-Za-z0-9\\-.]+$"),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(text).hasMatch();
}

std::vector<FriendPlace> layOutFriends(const QStringList& names,
                                       const std::function<double(const QString&)>& textWidth) {
    std::vector<FriendPlace> out;
    double rowWidth[2] = {0, 0};
    int row = 0;
    for (const QString& name : names) {
        const double w = textWidth(name) + 15;
        // The test for a filled row lets a name wider than the limit stand alone instead of being
        // skipped.
        if (rowWidth[row] + w > kFriendRowMax && rowWidth[row] > 0) {
            if (++row > 1) break;
        }
        out.push_back({name, row, rowWidth[row], w});
        rowWidth[row] += w;
    }
    // Two names of width 100 start at 0 and 100; their row of 200 shifts by 240 - 100, to 140 and
    // 240.
    for (FriendPlace& f : out) f.x += 240 - rowWidth[f.row] / 2;
    return out;
}

}  // namespace vellane::games
