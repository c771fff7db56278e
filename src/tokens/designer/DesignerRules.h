#pragma once

// The rules of the token designer that need no screen: the three kinds and
// their words, the carousel of sub-pages, the paging of the icon picker and
// the texts the designer picks from.

#include "core/pages/PageKey.h"
#include "tokens/TokenKind.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace vellane::tokens {

inline constexpr std::array<TokenKind, 3> kTokenKinds{TokenKind::PC, TokenKind::NPC, TokenKind::FOE};

// "pc", "npc", "foe": the kind as stored, sent and named in page keys.
QString kindText(TokenKind kind);
std::optional<TokenKind> kindFromText(const QString& text);
// "PC", "NPC", "FOE": the kind in the list buttons' class names.
QString kindCaps(TokenKind kind);
// The designer page of the kind.
core::PageKey kindPageKey(TokenKind kind);
// The name field's placeholder, and the hint while the design is unnamed.
QString namePlaceholder(TokenKind kind);
QString unnamedHint(TokenKind kind);

// The designer's six sub-pages, in carousel order.
enum class SubPage { Icon, SizeStyle, ParchmentColour, RingColour, Description, Download };
struct SubPageEntry {
    SubPage which;
    const char* page;  // the library class
    const char* iD;    // the title over it
};
inline constexpr std::array<SubPageEntry, 6> kTokenSubPages{{
    {SubPage::Icon, "TknPg_icon", "Token Icon"},
    {SubPage::SizeStyle, "TknPg_tokenSizeStyle", "Size & Style"},
    {SubPage::ParchmentColour, "TknPg_parchmentColor", "Parchment Colour"},
    {SubPage::RingColour, "TknPg_ringColor", "Ring Colour"},
    {SubPage::Description, "TknPg_description", "Description"},
    {SubPage::Download, "DownloadUploadToken_sPage", "Token Download"},
}};
// The entry of sub-page number `ind` (1 to 6).
const SubPageEntry& subPageEntry(int ind);
// One step of the carousel from sub-page `ind`, wrapping past either end.
int stepCarousel(int ind, int step, int max = static_cast<int>(kTokenSubPages.size()));

// The icon picker pages through the offered icons, numbered 1 to tilMax,
// in a circle. Page p of size s begins at number p * s + 1.
struct IconSlot {
    int holder;  // the holder tIcon_<holder>
    int number;  // the icon's display order
};
// Wraps any number into 1..tilMax.
int wrapIcon(int number, int tilMax);
// The icons of the page shown and the holders they go to: each icon once,
// so that with fewer icons than holders the rest keep their placeholders.
std::vector<IconSlot> iconPage(int pageInd, int pageSize, int tilMax);
// The icons of the pages before and after the shown one, to bring into memory.
std::vector<int> iconNeighbours(int pageInd, int pageSize, int tilMax);
// After a step to `pageInd`, the icons of the page two behind it, which may go.
std::vector<int> iconsToDrop(int pageInd, int step, int pageSize, int tilMax);

// The description's placeholders, and the unsaved-design question.
const QStringList& defaultCharDescription();
const QStringList& haventSavedTokenMsg();

}  // namespace vellane::tokens
