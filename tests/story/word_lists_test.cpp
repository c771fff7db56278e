/*
 * Holds the word lists to fixed sizes, spellings and markers, and checks that the getters draw
 * evenly and return entries unaltered. The bracketed markers at the end of an entry are grammar
 * notes rather than words, so the helpers strip them before lengths, forms and word counts are
 * taken. Other tests look at entries in combination, as when two surname parts or a town's two
 * halves meet. The totals are exact, so adding or removing a single entry means updating them
 * here.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <map>
#include <utility>

#include "FWS/StoryIdeaLists.h"
#include "ScriptedRandom.h"

using namespace vellane::fws;

namespace {

const QStringList& entries(StoryList list) {
    return storyIdeaLists::entries(list);
}

// Takes a whole run of markers off the end, with the blank before each, so "everything (no
// article) (no adj)" becomes "everything". A misspelt marker is left in place and then fails the
// form check, since no form allows a bracket. The entry is passed by value, so the list itself is
// not touched.
QString withoutMarkers(QString entry) {
    static const QRegularExpression markers(QStringLiteral("( \\((proper|the|no article|no adj)\\))+$"));
    return entry.remove(markers);
}

// Without stripping, "everything (no article) (no adj)" would count as five words instead of one.
// A hyphenated word counts as one.
int wordCount(const QString& entry) {
    return static_cast<int>(withoutMarkers(entry).split(u' ').size());
}

QSet<QString> distinct(const QStringList& list) {
    return QSet<QString>(list.begin(), list.end());
}

}  // namespace

TEST(WordLists, SizesAndShapes) {
    struct Case {
        StoryList list;
        qsizetype size;
        // Counts whole entries with their markers, so the same word under two different markers is
        // two distinct entries. Where this is below size, some entries stand more than once.
        qsizetype distinct;
        const char* form;  // every entry, markers taken off, matches this whole
        // Lengths in characters without the markers. The leading blank of an entry such as " Ford"
        // is included, which makes it 5.
        int shortest, longest;
    };
    const Case cases[] = {
        {StoryList::FantasyFN, 11793, 11793, "[a-z]+", 1, 5},
        {StoryList::CommonFN, 377, 376, "[A-Z][a-z]+", 2, 12},
        {StoryList::NounLN, 93, 93, "[a-z]+", 3, 7},
        {StoryList::AdjPrefLN, 52, 52, "[a-z]+", 3, 8},
        {StoryList::Noun2LN, 117, 117, "[a-z]+", 3, 8},
        {StoryList::AdjSuffLN, 55, 55, "[a-z]+", 3, 7},
        {StoryList::AdjLN, 176, 176, "[A-Z][a-z]+(-[A-Za-z][a-z]+)?", 3, 13},
        {StoryList::CommonLN, 223, 223, "[A-Z][a-z]+", 3, 12},
        {StoryList::TownStart, 71, 71, "[A-Z][a-z]+( [A-Z][a-z]+)?", 2, 8},
        {StoryList::TownEnd, 126, 126, "[a-z]{3,7}|( |'[a-z] )[A-Z][a-z]+", 3, 8},
        {StoryList::SubjAH, 277, 268, "[a-z][a-z' ]*[a-z]|[A-Z][a-z]+( [A-Z][a-z]+)*", 3, 19},
        {StoryList::VerbAH, 213, 207, "[a-z]+( [a-z]+)*", 3, 23},
        {StoryList::ObjAH, 385, 377, "[a-z][a-z' -]*[a-z']", 3, 22},
        {StoryList::AdjAH, 163, 161, "[a-z]+(-[a-z]+)?( [a-z]+)?", 3, 13},
    };
    for (const Case& c : cases) {
        const QStringList& list = entries(c.list);
        SCOPED_TRACE(storyListName(c.list).toStdString());
        EXPECT_EQ(list.size(), c.size);
        EXPECT_EQ(distinct(list).size(), c.distinct);
        // anchoredPattern puts the form in a group before anchoring it. Forms with a | need that,
        // or each anchor would bind to just one of the alternatives and partial matches would
        // pass.
        const QRegularExpression form(QRegularExpression::anchoredPattern(QString::fromLatin1(c.form)));
        for (const QString& entry : list) {
            const QString bare = withoutMarkers(entry);
            EXPECT_TRUE(form.match(bare).hasMatch()) << '"' << entry.toStdString() << '"';
            EXPECT_GE(bare.size(), c.shortest) << entry.toStdString();
            EXPECT_LE(bare.size(), c.longest) << entry.toStdString();
        }
    }
}

TEST(WordLists, NoEntryCanBreakAnEntryText) {
    // Entries are joined by "++" and split at it again; a "+" inside one, a
    // line break or a closing blank would show or shift the parts.
    for (StoryList list : kAllStoryLists)
        for (const QString& entry : entries(list)) {
            EXPECT_FALSE(entry.contains(u'+') || entry.contains(u'\r') || entry.contains(u'\n') ||
                         entry.endsWith(u' '))
                << storyListName(list).toStdString() << ": \"" << entry.toStdString() << '"';
            // Suffixes may begin with a blank, because that is how "Ash" and " Ford" become a
            // two-word name.
            if (list != StoryList::TownEnd) {
                EXPECT_FALSE(entry.startsWith(u' ')) << entry.toStdString();
            }
        }
}

TEST(WordLists, TownPartsNeverShortenAcrossABlank) {
    int twoWord = 0, possessive = 0;
    for (const QString& end : entries(StoryList::TownEnd)) {
        // The bool adds 0 or 1, so this counts the suffixes that begin with a blank.
        twoWord += end.startsWith(u' ');
        possessive += end.startsWith(u'\'');
    }
    EXPECT_EQ(twoWord, 14);
    EXPECT_EQ(possessive, 2);
    for (const QString& start : entries(StoryList::TownStart)) {
        // A suffix loses its first character when the prefix ends in the same one. A prefix ending
        // in a blank or an apostrophe would therefore eat the one that opens " Ford" or "'s Rest".
        EXPECT_FALSE(start.endsWith(u' ') || start.endsWith(u'\'')) << start.toStdString();
    }
}

TEST(WordLists, MarkersStandOnlyWhereTheyAct) {
    std::map<QString, int> objectMarkers;
    int proper = 0;
    for (const QString& s : entries(StoryList::SubjAH))
        if (s.contains(u'(')) {
            // A bracket in a subject has to belong to a closing "(proper)", and such a subject has
            // to start with a capital.
            EXPECT_TRUE(s.endsWith(QLatin1String(" (proper)")) && s.front().isUpper()) << s.toStdString();
            ++proper;
        }
    EXPECT_EQ(proper, 9);
    for (const QString& o : entries(StoryList::ObjAH)) {
        EXPECT_FALSE(o.contains(QLatin1String("(proper)")));
        // Cuts off the bare words and keeps the marker run with its leading blank, such as " (no
        // article) (no adj)". An unknown marker yields an empty string here and is caught by the
        // form check in SizesAndShapes instead.
        const QString markers = o.mid(withoutMarkers(o).size());
        if (!markers.isEmpty()) ++objectMarkers[markers];
    }
    // The keys keep the order of the markers, so "(the) (no adj)" and "(no adj) (the)" are
    // separate lines. Together they cover 41 marked objects.
    const std::map<QString, int> expected{{" (the)", 20},
                                          {" (no article)", 3},
                                          {" (no adj)", 3},
                                          {" (no article) (no adj)", 12},
                                          {" (the) (no adj)", 1},
                                          {" (no adj) (the)", 1},
                                          {" (no adj) (no article)", 1}};
    EXPECT_EQ(objectMarkers, expected);
    for (StoryList list : {StoryList::VerbAH, StoryList::AdjAH})
        for (const QString& entry : entries(list)) EXPECT_FALSE(entry.contains(u'(')) << entry.toStdString();
}

TEST(WordLists, JoinedSurnamesNeverTripleALetter) {
    // A first word that ends in a doubled letter would run into a second word
    // that begins with it ("moss" and "shadow"), which no one can read aloud.
    static const QRegularExpression tripled(QStringLiteral("(.)\\1\\1"));
    // These four pairings come to 26916 joined names. The lists are all lowercase, so the
    // case-sensitive pattern misses nothing, and a plain double letter where the words meet still
    // passes.
    const std::pair<StoryList, StoryList> pairs[] = {{StoryList::NounLN, StoryList::Noun2LN},
                                                     {StoryList::NounLN, StoryList::AdjSuffLN},
                                                     {StoryList::AdjPrefLN, StoryList::NounLN},
                                                     {StoryList::AdjPrefLN, StoryList::Noun2LN}};
    for (const auto& [firstList, secondList] : pairs)
        for (const QString& first : entries(firstList))
            for (const QString& second : entries(secondList)) {
                const QString joined = first + second;
                EXPECT_FALSE(tripled.match(joined).hasMatch()) << joined.toStdString();
            }
}

TEST(WordLists, ArticlesFollowTheFirstLetter) {
    // The hook generator writes "an" before a vowel letter and "a" before
    // "uni". Words whose sound goes against their first letter would read
    // wrongly, so the lists hold none but the one "unicorn".
    static const QRegularExpression misleading(
        QStringLiteral("^(uni|one|once|eu|ewe|use|usu|ure|uto|hour|honest|honou?r|heir|herb)"));
    for (StoryList list : {StoryList::SubjAH, StoryList::ObjAH, StoryList::AdjAH})
        for (const QString& entry : entries(list))
            if (entry != QLatin1String("unicorn")) {
                EXPECT_FALSE(misleading.match(entry).hasMatch()) << entry.toStdString();
            }
}

TEST(WordLists, WordCountsOfHookParts) {
    struct Case {
        StoryList list;
        std::map<int, int> byWords;
    };
    // Repeated entries count each time, so every row adds up to the list's full size: 227 + 44 + 6
    // = 277 subjects.
    const Case cases[] = {{StoryList::SubjAH, {{1, 227}, {2, 44}, {3, 6}}},
                          {StoryList::VerbAH, {{1, 154}, {2, 51}, {3, 6}, {4, 2}}},
                          {StoryList::ObjAH, {{1, 309}, {2, 63}, {3, 10}, {4, 3}}}};
    for (const Case& c : cases) {
        std::map<int, int> counted;
        for (const QString& entry : entries(c.list)) ++counted[wordCount(entry)];
        EXPECT_EQ(counted, c.byWords) << storyListName(c.list).toStdString();
    }
}

TEST(WordLists, SyllablesUseEveryLetterAndMarkTheStrangeOnes) {
    QSet<QChar> letters;
    int strange = 0;
    static const QRegularExpression odd(QStringLiteral("[jquvwxyz]"));
    for (const QString& syllable : entries(StoryList::FantasyFN)) {
        for (QChar c : syllable) letters.insert(c);
        // Adds one per syllable however many of these letters it holds, so the total counts
        // syllables and not letters.
        strange += odd.match(syllable).hasMatch();
    }
    EXPECT_EQ(letters.size(), 26);
    EXPECT_EQ(strange, 6929);
    // QStringList::contains compares whole entries, so a longer syllable with one of these words
    // inside it does not fail.
    for (const char* word : {"ass", "tit", "cum", "fag", "sex", "cunt", "fuck", "shit", "nigg", "twat"})
        EXPECT_FALSE(entries(StoryList::FantasyFN).contains(QLatin1String(word))) << word;
}

TEST(WordLists, EveryPositionIsDrawnEquallyOften) {
    // One draw in the middle of each of the n equal slices of [0, 1) reaches
    // each position once, so an entry that stands twice comes up twice.
    const QStringList& names = entries(StoryList::CommonFN);
    ScriptedRandom random;
    // The half step keeps each value clear of the slice borders, where rounding could tip it into
    // the neighbour. With 377 names the first value is 0.5 / 377, about 0.0013, and lands on
    // position 0.
    for (qsizetype i = 0; i < names.size(); ++i) random.raw((i + 0.5) / names.size());
    QHash<QString, int> drawn;
    for (qsizetype i = 0; i < names.size(); ++i) ++drawn[storyIdeaLists::getCommonFN(random)];
    int twice = 0;
    for (auto it = drawn.cbegin(); it != drawn.cend(); ++it) {
        // Looking at the drawn names alone is enough. There are as many draws as positions, so a
        // name that was never drawn would leave another with too many.
        EXPECT_EQ(it.value(), names.count(it.key())) << it.key().toStdString();
        twice += it.value() == 2;
    }
    EXPECT_EQ(twice, 1);
}

TEST(WordLists, EntriesComeBackExactlyAsStored) {
    ScriptedRandom random;
    // These three have parts that trimming or marker handling would damage. The getters must hand
    // on the leading blank and the markers for the caller to deal with.
    random.pick(StoryList::TownEnd, QStringLiteral(" Ford"))
        .pick(StoryList::SubjAH, QStringLiteral("Widow Marsh (proper)"))
        .pick(StoryList::ObjAH, QStringLiteral("everything (no article) (no adj)"));
    EXPECT_EQ(storyIdeaLists::getTownEnd(random), QStringLiteral(" Ford"));
    EXPECT_EQ(storyIdeaLists::getSubjAH(random), QStringLiteral("Widow Marsh (proper)"));
    EXPECT_EQ(storyIdeaLists::getObjAH(random), QStringLiteral("everything (no article) (no adj)"));
}
