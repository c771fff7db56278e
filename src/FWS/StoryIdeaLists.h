#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "FWS/FwsMath.h"

namespace vellane::fws {

// The built-in word lists of the story tools. An entry may stand more than
// once, and then is drawn that much more often; entries come back exactly as
// stored, leading blanks and markers such as " (proper)" included.
enum class StoryList {
    FantasyFN,  // one lower-case syllable; two make a fantasy first name
    CommonFN,   // an ordinary first name
    NounLN,     // first word of a joined surname, or its second after an adjective
    AdjPrefLN,  // adjective that begins a joined surname
    Noun2LN,    // second word of a joined surname
    AdjSuffLN,  // word that follows a noun directly in a joined surname
    AdjLN,      // epithet shown after ", the "
    CommonLN,   // an ordinary surname
    TownStart,  // first part of a town name
    TownEnd,    // written directly after the first part; may begin with a blank
    SubjAH,     // subject of a hook, singular
    VerbAH,     // verb of a hook, in the form that agrees with a plural subject
    ObjAH,      // object of a hook, singular, with its markers
    AdjAH,      // adjective of a hook's subject or object
};

inline constexpr StoryList kAllStoryLists[] = {
    StoryList::FantasyFN, StoryList::CommonFN, StoryList::NounLN,   StoryList::AdjPrefLN, StoryList::Noun2LN,
    StoryList::AdjSuffLN, StoryList::AdjLN,    StoryList::CommonLN, StoryList::TownStart, StoryList::TownEnd,
    StoryList::SubjAH,    StoryList::VerbAH,   StoryList::ObjAH,    StoryList::AdjAH};

// The name of the list's data file, for messages.
QString storyListName(StoryList list);

class storyIdeaLists {
public:
    storyIdeaLists() = delete;

    static const QStringList& entries(StoryList list);

    // The entry at floor(r × n): every position equally likely.
    static const QString& getWord(const QStringList& list, RandomSource& random);
    static const QString& draw(StoryList list, RandomSource& random) {
        return getWord(entries(list), random);
    }

    static const QString& getFantasyFN(RandomSource& r) { return draw(StoryList::FantasyFN, r); }
    static const QString& getCommonFN(RandomSource& r) { return draw(StoryList::CommonFN, r); }
    static const QString& getNounLN(RandomSource& r) { return draw(StoryList::NounLN, r); }
    static const QString& getAdjPrefLN(RandomSource& r) { return draw(StoryList::AdjPrefLN, r); }
    static const QString& getNoun2LN(RandomSource& r) { return draw(StoryList::Noun2LN, r); }
    static const QString& getAdjSuffLN(RandomSource& r) { return draw(StoryList::AdjSuffLN, r); }
    static const QString& getAdjLN(RandomSource& r) { return draw(StoryList::AdjLN, r); }
    static const QString& getCommonLN(RandomSource& r) { return draw(StoryList::CommonLN, r); }
    static const QString& getTownStart(RandomSource& r) { return draw(StoryList::TownStart, r); }
    static const QString& getTownEnd(RandomSource& r) { return draw(StoryList::TownEnd, r); }
    static const QString& getSubjAH(RandomSource& r) { return draw(StoryList::SubjAH, r); }
    static const QString& getVerbAH(RandomSource& r) { return draw(StoryList::VerbAH, r); }
    static const QString& getObjAH(RandomSource& r) { return draw(StoryList::ObjAH, r); }
    static const QString& getAdjAH(RandomSource& r) { return draw(StoryList::AdjAH, r); }
};

// Irregular forms for the hook generator's grammatical number, looked up by
// exact comparison of whole texts.
struct PluralTables {
    // Subject or object entry, markers included → the plural written instead
    // of the entry with "s" appended.
    QHash<QString, QString> nounPluralExceptions;
    // Verb in its list form → its form after a singular subject, written
    // instead of "s" on the first word.
    QHash<QString, QString> verbPluralExceptions;
};

// The built-in tables, built once.
const PluralTables& storyPluralTables();

}  // namespace vellane::fws
