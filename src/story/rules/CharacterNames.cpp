/*
 * Builds character names as entries of first name, connector and last name joined by splitStr.
 * getTheName takes each half from the state when its lock is on and lockable is set, and otherwise
 * draws it, the last name through getTheLN and lastNameOf. Both overloads end in finish, which
 * stores the parts before joining them, so a lock keeps what the latest lockable call produced. A
 * tapped entry comes back through NameParts::fromEntry and the second overload, which draws
 * nothing.
 */
#include "story/rules/CharacterNames.h"

#include <algorithm>

#include "FWS/StoryIdeaLists.h"
#include "story/rules/StoryEntry.h"
#include "story/rules/TownNames.h"

namespace vellane::story {

using fws::flipCoin;
using fws::RandomSource;
using fws::storyIdeaLists;
using fws::StoryList;

namespace {

struct KindWord {
    SurnameKind kind;
    const char* word;
};
// Both conversions read this one table, so a kind and its word stay each other's inverse; a new
// kind needs a row here.
constexpr KindWord kKindWords[] = {{SurnameKind::Fantasy, "fantasy"},
                                   {SurnameKind::Appellation, "appellation"},
                                   {SurnameKind::Historic, "historic"},
                                   {SurnameKind::Birthplace, "birthplace"}};

// Syllables with any of these letters make names that are hard to say, so
// they are drawn again, up to three times.
bool checkStrange(const QString& syllable) {
    for (QChar c : syllable)
        if (QStringLiteral("jquvwxyz").contains(c)) return true;
    return false;
}

// The strange-letter test allows three redraws, so a fourth strange syllable is kept. Both front()
// here and back() in doFantasyFN need syllables that are not empty.
QString drawSyllable(RandomSource& random, std::optional<QChar> lastLetterBefore) {
    QString syllable = storyIdeaLists::getFantasyFN(random);
    for (int redraw = 0; redraw < 3 && checkStrange(syllable); ++redraw)
        syllable = storyIdeaLists::getFantasyFN(random);
    // checkLastLetter: no doubled letter where the syllables meet.
    while (lastLetterBefore && syllable.front() == *lastLetterBefore)
        syllable = storyIdeaLists::getFantasyFN(random);
    return syllable;
}

QString drawJoiner(RandomSource& random) {
    // Of the 18 values, 1 gives a hyphen, 2 a blank, 3 to 5 an apostrophe, and 6 to 18 join the
    // syllables directly.
    const int c = fws::rollDie(random, 18);
    if (c == 1) return QStringLiteral("-");
    if (c == 2) return QStringLiteral(" ");
    if (c <= 5) return QStringLiteral("'");
    return {};
}

// Words are split at blanks alone: "ka na" becomes "Ka Na", but "ka-na" becomes "Ka-na".
QString capitaliseWords(const QString& name) {
    QStringList words = name.split(u' ');
    for (QString& word : words) word = capitalised(word);
    return words.join(u' ');
}

// The second word of a joined surname: its list is drawn once, then words
// from it until one is not a piece of the first word.
QString chooseWord2(RandomSource& random, StoryList list, const QString& first) {
    // A first word "stone" rejects "ton" and "stone" itself. The loop ends only if the list holds
    // a word that is not inside the first.
    QString second = storyIdeaLists::draw(list, random);
    while (first.contains(second)) second = storyIdeaLists::draw(list, random);
    return second;
}

struct LastName {
    QString connector;
    QString name;
};

LastName lastNameOf(SurnameKind kind, RandomSource& random) {
    switch (kind) {
        case SurnameKind::Fantasy:
            return {QStringLiteral(" "), doJoinedLN(random)};
        case SurnameKind::Appellation:
            // The comma belongs to the name, not to the connector; getTheName recognises a locked
            // appellation by it.
            return {QString(), QStringLiteral(", the ") + storyIdeaLists::getAdjLN(random)};
        case SurnameKind::Historic:
            return {QStringLiteral(" "), storyIdeaLists::getCommonLN(random)};
        case SurnameKind::Birthplace:
            return {QStringLiteral(" "), QStringLiteral("of ") + freshTownName(random)};
    }
    return {};
}

// getTheLN: a kind drawn evenly from the four, again while it is off.
LastName getTheLN(const NameState& state, RandomSource& random) {
    // With every kind off the loop below would never end, so the name gets an empty last name
    // instead.
    const bool anyOn = std::any_of(state.lnOn.begin(), state.lnOn.end(), [](bool on) { return on; });
    if (!anyOn) return {QStringLiteral(" "), QString()};
    SurnameKind kind;
    do {
        // Drawing again on a kind that is off leaves the kinds that are on equally likely.
        kind = kSurnameKinds[static_cast<std::size_t>(fws::pickIndex(random, 4))];
    } while (!state.isOn(kind));
    return lastNameOf(kind, random);
}

QString finish(NameState& state, const NameParts& parts, bool lockable) {
    if (lockable) {
        state.cFirstName = parts.fn;
        state.cLastName = parts.ln;
    }
    return parts.fn + splitStr + parts.cn + splitStr + parts.ln;
}

}  // namespace

QString surnameKindWord(SurnameKind kind) {
    for (const KindWord& kw : kKindWords)
        if (kw.kind == kind) return QString::fromLatin1(kw.word);
    return {};
}

std::optional<SurnameKind> surnameKindFromWord(const QString& word) {
    for (const KindWord& kw : kKindWords)
        if (word == QLatin1String(kw.word)) return kw.kind;
    return std::nullopt;
}

NameParts NameParts::fromEntry(const QString& entry) {
    const QStringList parts = entryParts(entry);
    // A birthplace entry has four parts because the town brings its own separator: "of Mill" and
    // "ford" come back as "of Millford".
    return {.fn = parts.value(0), .cn = parts.value(1), .ln = parts.mid(2).join(QString())};
}

QString doFantasyFN(RandomSource& random) {
    // The joiner is drawn before the syllables; another order would give different names from the
    // same random sequence.
    const QString joiner = drawJoiner(random);
    const QString first = drawSyllable(random, std::nullopt);
    const QString second = drawSyllable(random, first.back());
    return capitaliseWords(first + joiner + second);
}

QString doJoinedLN(RandomSource& random) {
    const bool nounFirst = flipCoin(random);
    const QString first =
        nounFirst ? storyIdeaLists::getNounLN(random) : storyIdeaLists::getAdjPrefLN(random);
    const bool firstChoice = flipCoin(random);
    // A noun is followed by a Noun2LN or AdjSuffLN word, an adjective by a NounLN or Noun2LN word.
    const StoryList secondList = nounFirst ? (firstChoice ? StoryList::Noun2LN : StoryList::AdjSuffLN)
                                           : (firstChoice ? StoryList::NounLN : StoryList::Noun2LN);
    return capitalised(first + chooseWord2(random, secondList, first));
}

QString getTheName(NameState& state, RandomSource& random, bool lockable) {
    NameParts parts;
    if (state.fnLocked && lockable)
        parts.fn = state.cFirstName;
    else
        parts.fn = flipCoin(random) ? doFantasyFN(random) : storyIdeaLists::getCommonFN(random);

    if (state.lnLocked && lockable) {
        parts.ln = state.cLastName;
        // The state keeps no connector, so it is worked out again from the locked last name: none
        // before ", the ...", otherwise a blank.
        parts.cn = parts.ln.startsWith(u',') ? QString() : QStringLiteral(" ");
    } else {
        LastName last = getTheLN(state, random);
        parts.cn = last.connector;
        parts.ln = last.name;
    }
    return finish(state, parts, lockable);
}

QString getTheName(NameState& state, const NameParts& parts, bool lockable) {
    return finish(state, parts, lockable);
}

}  // namespace vellane::story
