#pragma once

// The invite list of a game being set up: its pages of four, the edits of
// its slots, the rows of common friends below it, and which invitees are
// e-mail addresses.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vellane::games {

inline constexpr int kInvitesPerPage = 4;

struct InvitePage {
    int lowInv = 0;   // list index of the first slot
    int highInv = 0;  // one past the last entry shown
    int pages = 1;
    bool backActive = false;
    bool forwardActive = false;
    QString header() const;
};

// Page `index` (from 1) of a list of `count`. A page full to its last slot
// is followed by one more, for typing a further name.
InvitePage invitePage(int count, int index);

// Focus leaves slot `slot` of the page with its text: an empty text removes
// the entry there, another replaces it; an empty slot appends a non-empty
// text at the end. Blanks around the text go first.
void editInviteSlot(QStringList& invited, const InvitePage& page, int slot, const QString& text);
// The slot's remove button.
void removeInviteSlot(QStringList& invited, const InvitePage& page, int slot);
// A friend's tap adds the name unless it is there exactly.
void addFriendToInvites(QStringList& invited, const QString& name);

// Whether a slot's text shows as unknown: it equals a bad name, ignoring case.
bool isBadName(const QString& text, const QStringList& badNames);

// The whole text is an address: name characters, "@", a domain part, any one
// character, and more domain characters.
bool isEmailAddress(const QString& text);

// Common friends laid out in two rows at most, each at most 400 units wide
// and centred on the sub-page's 480.
struct FriendPlace {
    QString name;
    int row = 0;  // 0 or 1
    double x = 0;
    double width = 0;
};
inline constexpr double kFriendRowMax = 400;
std::vector<FriendPlace> layOutFriends(const QStringList& names,
                                       const std::function<double(const QString&)>& textWidth);

}  // namespace vellane::games
