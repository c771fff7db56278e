/*
 * Holds the tables of irregular plurals against the word lists they serve. One half looks from the
 * table to the lists: keys must exist, values must lead back to one key, and markers must be kept.
 * The other half looks from the lists to the table: an entry whose ending or shape a plain "s"
 * would spoil needs a row. The helpers split the trailing markers from an entry so that its words
 * can be judged alone.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "FWS/StoryIdeaLists.h"

using namespace vellane::fws;

namespace {

const PluralTables& tables() {
    return storyPluralTables();
}

QSet<QString> entrySet(StoryList list) {
    const QStringList& entries = storyIdeaLists::entries(list);
    return QSet<QString>(entries.begin(), entries.end());
}

QString markersOf(const QString& entry) {
    // Takes a whole run of markers at the end, with the blank before each: "gold (no article)"
    // gives " (no article)". A "(proper)" is not among them and stays part of the entry.
    static const QRegularExpression markers(QStringLiteral("( \\((the|no article|no adj)\\))+$"));
    const auto m = markers.match(entry);
    return m.hasMatch() ? m.captured(0) : QString();
}

QString lastWord(QString entry) {
    // The markers have to go first, or the last word of "change of heart (no adj)" would be "adj)"
    // and not "heart".
    entry.chop(markersOf(entry).size());
    return entry.section(u' ', -1);
}

// Where an "s" at the end of the whole entry is not the plural: endings
// that take -es, -ies, -ves or -men, and phrases whose first noun takes it.
bool plainSGoesWrong(const QString& entry) {
    // The y counts just after a letter other than a, e, i, o or u: "spy" matches and "boy" does
    // not.
    static const QRegularExpression ending(QStringLiteral("(s|sh|ch|x|z|o|[^aeiou]y|f|fe|man|child)$"));
    // Catches phrases where the first noun changes: "band of thieves" becomes "bands of thieves",
    // and "mother-in-law" becomes "mothers-in-law".
    static const QRegularExpression inner(QStringLiteral(" (of|in|and) |-in-"));
    QString bare = entry;
    bare.chop(markersOf(entry).size());
    return ending.match(lastWord(entry)).hasMatch() || inner.match(bare).hasMatch();
}

// Words of those endings whose plural is a plain "s" after all.
const QSet<QString> kRegularAfterAll{"sheriff", "staff",    "chief",
                                     "shaman",  "talisman", "king's ransom (no adj)"};

}  // namespace

TEST(PluralTables, EveryKeyIsAnEntry) {
    // A key that matches no entry would never apply, silently.
    const QSet<QString> nouns = entrySet(StoryList::SubjAH) + entrySet(StoryList::ObjAH);
    for (auto it = tables().nounPluralExceptions.cbegin(); it != tables().nounPluralExceptions.cend(); ++it)
        EXPECT_TRUE(nouns.contains(it.key())) << it.key().toStdString();
    const QSet<QString> verbs = entrySet(StoryList::VerbAH);
    for (auto it = tables().verbPluralExceptions.cbegin(); it != tables().verbPluralExceptions.cend(); ++it)
        EXPECT_TRUE(verbs.contains(it.key())) << it.key().toStdString();
}

TEST(PluralTables, ValuesLeadBackToOneKey) {
    // The hook generator turns a verb that equals a value back into its key,
    // so a value may be no other key and no other verb of the list.
    const QSet<QString> verbs = entrySet(StoryList::VerbAH);
    for (const QHash<QString, QString>* table :
         {&tables().nounPluralExceptions, &tables().verbPluralExceptions}) {
        // Starts empty for each table, so a noun and a verb may share a value without counting as
        // a repeat.
        QSet<QString> values;
        for (auto it = table->cbegin(); it != table->cend(); ++it) {
            EXPECT_FALSE(values.contains(it.value())) << "twice: " << it.value().toStdString();
            values.insert(it.value());
            // A word with one form for both, such as "sheep", maps to itself. Its value is then a
            // key by design, so the checks for clashes leave it out.
            if (it.value() != it.key()) {
                EXPECT_FALSE(table->contains(it.value())) << it.value().toStdString();
                if (table == &tables().verbPluralExceptions) {
                    // If "spies on" stood in the verb list itself, turning values back into keys
                    // would change that entry into "spy on".
                    EXPECT_FALSE(verbs.contains(it.value())) << it.value().toStdString();
                }
            }
        }
    }
}

TEST(PluralTables, MarkersSurviveThePlural) {
    // A noun that lost its marker on the way to the plural would no longer be treated as one
    // without an article or adjective.
    for (auto it = tables().nounPluralExceptions.cbegin(); it != tables().nounPluralExceptions.cend(); ++it)
        EXPECT_EQ(markersOf(it.value()), markersOf(it.key())) << it.key().toStdString();
}

TEST(PluralTables, EveryNounThatAPlainSGetsWrongHasARow) {
    for (StoryList list : {StoryList::SubjAH, StoryList::ObjAH})
        for (const QString& entry : storyIdeaLists::entries(list)) {
            // The exceptions are looked up both as a whole entry and by the last word, so
            // "sheriff" also covers a longer entry that ends in it.
            if (entry.endsWith(QLatin1String(" (proper)")) || kRegularAfterAll.contains(entry) ||
                kRegularAfterAll.contains(lastWord(entry)))
                continue;
            if (plainSGoesWrong(entry)) {
                EXPECT_TRUE(tables().nounPluralExceptions.contains(entry))
                    << '"' << entry.toStdString() << '"';
            }
        }
}

TEST(PluralTables, NounsWithoutAnArticleStayAsTheyAreInThePlural) {
    // "gold" and "everything" have no plural; with no row they would gain an "s".
    for (const QString& entry : storyIdeaLists::entries(StoryList::ObjAH))
        if (entry.contains(QLatin1String("(no article)"))) {
            // These rows usually map a word to itself, as "gold (no article)" does in the samples
            // below; the row is there to stop the "s".
            EXPECT_TRUE(tables().nounPluralExceptions.contains(entry)) << entry.toStdString();
        }
}

TEST(PluralTables, EveryVerbThatAPlainSGetsWrongHasARow) {
    // Shorter than the list for nouns: a verb in f, fe or man simply takes an "s", so those
    // endings are left out.
    static const QRegularExpression ending(QStringLiteral("(s|sh|ch|x|z|o|[^aeiou]y)$"));
    static const QSet<QString> notPresent{"are", "have", "were", "once", "never"};
    for (const QString& verb : storyIdeaLists::entries(StoryList::VerbAH)) {
        // In a phrase the first word is the one that changes, as "search for" becomes "searches
        // for", so the ending is tested there and not at the end of the entry.
        const QString first = verb.section(u' ', 0, 0);
        if (ending.match(first).hasMatch() || notPresent.contains(first)) {
            EXPECT_TRUE(tables().verbPluralExceptions.contains(verb)) << verb.toStdString();
        }
    }
}

TEST(PluralTables, SampleRows) {
    struct Case {
        const char* key;
        const char* value;
    };
    // One sample for each kind of row: a changed ending, a first noun that takes the "s", a word
    // that stays the same, and entries with markers.
    const Case nouns[] = {{"thief", "thieves"},
                          {"band of thieves", "bands of thieves"},
                          {"mother-in-law", "mothers-in-law"},
                          {"sheep", "sheep"},
                          {"gold (no article)", "gold (no article)"},
                          {"change of heart (no adj)", "changes of heart (no adj)"}};
    for (const Case& c : nouns)
        EXPECT_EQ(tables().nounPluralExceptions.value(QString::fromUtf8(c.key)), QString::fromUtf8(c.value));
    // The verb table runs the other way round from the nouns: the key goes with a plural subject
    // and the value with a singular one, so "are hunted by" leads to "is hunted by".
    const Case verbs[] = {{"are hunted by", "is hunted by"},
                          {"have stolen", "has stolen"},
                          {"search for", "searches for"},
                          {"spy on", "spies on"},
                          {"once betrayed", "once betrayed"}};
    for (const Case& c : verbs)
        EXPECT_EQ(tables().verbPluralExceptions.value(QString::fromUtf8(c.key)), QString::fromUtf8(c.value));
}
