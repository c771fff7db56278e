/*
 * Turns a token kind into its stored text, labels and designer page, and does the arithmetic
 * behind the sub-page carousel and the icon picker. Nothing changes between calls: the designer
 * passes its own counters in and gets numbers back. Sub-pages and icons count from 1, icon pages
 * from 0. The three paging functions share wrapIcon and are called together for one page index, to
 * tell what to show, what to load and what to let go.
 */
#include "tokens/designer/DesignerRules.h"

#include <stdexcept>

namespace vellane::tokens {

namespace {
struct KindWords {
    TokenKind kind;
    const char* text;
    const char* caps;
    const char* character;  // "Player Character" ...
};
// Rows stand in the order of the enum's values, because wordsOf uses the value as the index.
constexpr std::array<KindWords, 3> kKindWords{{
    {TokenKind::PC, "pc", "PC", "Player Character"},
    {TokenKind::NPC, "npc", "NPC", "Non-Player Character"},
    {TokenKind::FOE, "foe", "FOE", "Foe Character"},
}};
const KindWords& wordsOf(TokenKind kind) {
    return kKindWords[static_cast<std::size_t>(kind)];
}
}  // namespace

QString kindText(TokenKind kind) {
    return QString::fromLatin1(wordsOf(kind).text);
}

// The match is exact: "npc" gives NPC, while "NPC" or an empty text gives nullopt.
std::optional<TokenKind> kindFromText(const QString& text) {
    for (const auto& w : kKindWords)
        if (text == QLatin1String(w.text)) return w.kind;
    return std::nullopt;
}

QString kindCaps(TokenKind kind) {
    return QString::fromLatin1(wordsOf(kind).caps);
}

core::PageKey kindPageKey(TokenKind kind) {
    switch (kind) {
        case TokenKind::PC:
            return core::PageKey::pcTokenPage;
        case TokenKind::NPC:
            return core::PageKey::npcTokenPage;
        case TokenKind::FOE:
            return core::PageKey::foeTokenPage;
    }
    // Reached only by a value outside the three kinds.
    return core::PageKey::pcTokenPage;
}

QString namePlaceholder(TokenKind kind) {
    return QString::fromLatin1(wordsOf(kind).character) + QStringLiteral(" Name");
}

QString unnamedHint(TokenKind kind) {
    const QString character = QString::fromLatin1(wordsOf(kind).character);
    return QStringLiteral("A %1 must be named to be saved.").arg(character);
}

const SubPageEntry& subPageEntry(int ind) {
    // 1 reads index 0 and 6 reads index 5; 0 and 7 throw.
    if (ind < 1 || ind > static_cast<int>(kTokenSubPages.size()))
        throw std::out_of_range("no token sub-page " + std::to_string(ind));
    return kTokenSubPages[static_cast<std::size_t>(ind - 1)];
}

// An overshoot lands on the opposite end, not on a remainder: with max 6, 6 + 1 gives 1, 1 - 1
// gives 6, and 5 + 3 gives 1 as well.
int stepCarousel(int ind, int step, int max) {
    int next = ind + step;
    if (next > max) next = 1;
    if (next < 1) next = max;
    return next;
}

int wrapIcon(int number, int tilMax) {
    if (tilMax <= 0) return 0;
    // C++ keeps the sign of the dividend, so a negative remainder is lifted by tilMax: with tilMax
    // 10, number 11 gives 1 and number 0 gives -1, then 9, then 10.
    const int r = (number - 1) % tilMax;
    return (r < 0 ? r + tilMax : r) + 1;
}

std::vector<IconSlot> iconPage(int pageInd, int pageSize, int tilMax) {
    std::vector<IconSlot> shown;
    if (tilMax <= 0 || pageSize <= 0) return shown;
    const int first = pageInd * pageSize + 1;
    const int wrappedFirst = wrapIcon(first, tilMax);
    const int count = std::min(pageSize, tilMax);
    for (int k = 0; k < count; ++k) {
        const int number = wrapIcon(first + k, tilMax);
        // The holder is the distance from the page's first icon, counted round the circle. Page 1
        // of size 4 with 6 icons starts at 5 and puts icons 5, 6, 1, 2 into holders 0 to 3.
        shown.push_back({wrapIcon(number - wrappedFirst + 1, tilMax) - 1, number});
    }
    return shown;
}

std::vector<int> iconNeighbours(int pageInd, int pageSize, int tilMax) {
    std::vector<int> numbers;
    if (tilMax <= 0 || pageSize <= 0) return numbers;
    const int first = pageInd * pageSize + 1;
    // Page 0 of size 4 with 20 icons gives 17 to 20 here and 5 to 8 below. With few icons, numbers
    // can repeat.
    for (int i = first - pageSize; i < first; ++i) numbers.push_back(wrapIcon(i, tilMax));
    for (int i = first + pageSize; i < first + 2 * pageSize; ++i) numbers.push_back(wrapIcon(i, tilMax));
    return numbers;
}

std::vector<int> iconsToDrop(int pageInd, int step, int pageSize, int tilMax) {
    std::vector<int> numbers;
    if (step == 0 || tilMax <= 0 || pageSize <= 0) return numbers;
    // A step forward to page 3 names page 1, since page 2 is still a neighbour.
    const int page = step > 0 ? pageInd - 2 : pageInd + 2;
    const int first = page * pageSize + 1;
    for (int k = 0; k < pageSize; ++k) numbers.push_back(wrapIcon(first + k, tilMax));
    return numbers;
}

const QStringList& defaultCharDescription() {
    static const QStringList texts{
        "Though a description is not required, it is customary to give some sort of backstory to your "
        "creation. Touch here to begin weaving your tale.",
        "Default descriptions are not befitting a creation of such grandeur. A simple tap here, and a few "
        "more taps on a futuristic looking keyboard will remedy the situation.",
        "You've put a lot of care into this creation. Finalize the process by tapping here and regailing us "
        "with its backstory.",
        "Colors and icons and stats are only half of the fun. Let your creativity truly flow. Tell us about "
        "what you've just made.",
        "A description is a vital part of any creation's makeup. Imagine Excalibur without the tales of "
        "legend surrounding it. Write here to create grandeur.",
        "No description? Does that make your creation mysterious? No. It makes it bland. Write here to spin "
        "a tale of mystery.",
        "Rarely does an adventure begin at a creation's birth. Write here to tell the tale of what happened "
        "before your fellows met this creation of yours.",
        "You're not really sure how this much text will get inscribed on the back of such a small ring, but "
        "here goes!",
        "All this crap is written in elvish anyway. You never learned to read elvish!",
    };
    return texts;
}

const QStringList& haventSavedTokenMsg() {
    static const QStringList texts{"You haven't yet saved your token. Are you sure you want to proceed?"};
    return texts;
}

}  // namespace vellane::tokens
