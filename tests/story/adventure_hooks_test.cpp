/*
 * Checks how a hook is built from drawn, locked or tapped parts, and how its stored entry differs
 * from the text shown. An entry holds subject, verb, object and plural flag, split by "++". Most
 * tests describe a hook as Draws, turn that into a script and compare what runAdventureHook
 * returns. The script has to keep the generator's order of draws, or a number meant for one choice
 * decides another. HookState carries the current parts and the locks from one call to the next.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <optional>
#include <vector>

#include "ScriptedRandom.h"
#include "story/rules/AdventureHooks.h"
#include "story/rules/StoryEntry.h"

using namespace vellane;
using namespace vellane::story;
using fws::StoryList;

namespace {

const fws::PluralTables& tables() {
    return fws::storyPluralTables();
}

// Every draw of one new hook, in the order the generator makes them.
struct Draws {
    bool plural = false;
    const char* subject = "elf";
    const char* subjectAdjective = nullptr;
    const char* verb = "steal";
    const char* object = "crown";
    bool objectPlural = false;
    // When this is set, the object comes from the subject list, but the draw for `object` is still
    // made before it.
    const char* objectFromSubjects = nullptr;
    const char* objectAdjective = nullptr;
    std::vector<int> articles{0};  // 0 "a", 1 "the", 2 "your", 3 "their"; plural objects draw again on 0
};

ScriptedRandom script(const Draws& d) {
    ScriptedRandom r;
    r.coin(d.plural).pick(StoryList::SubjAH, d.subject);
    // Face 1 is the draw 0.005 and brings an adjective, face 100 is 0.995 and brings none. These
    // are the two ends of the range, so the tests don't depend on the exact chance.
    r.die(d.subjectAdjective ? 1 : 100, 100);
    if (d.subjectAdjective) r.pick(StoryList::AdjAH, d.subjectAdjective);
    r.pick(StoryList::VerbAH, d.verb).pick(StoryList::ObjAH, d.object);
    r.coin(d.objectPlural).coin(d.objectFromSubjects != nullptr);
    if (d.objectFromSubjects) r.pick(StoryList::SubjAH, d.objectFromSubjects);
    // A proper name drawn as the object takes nothing more.
    if (d.objectFromSubjects && QString::fromUtf8(d.objectFromSubjects).contains(QLatin1String("(proper)")))
        return r;
    r.die(d.objectAdjective ? 1 : 100, 100);
    if (d.objectAdjective) r.pick(StoryList::AdjAH, d.objectAdjective);
    // Articles count from 0 and die faces from 1: article 3, "their", is face 4 of 4, the draw
    // 0.875.
    for (int a : d.articles) r.die(a + 1, 4);
    return r;
}

// Starts from an empty state, so nothing is locked. A script that is too short throws inside the
// generator, and one that is too long fails the check here, so the number of draws is tested along
// with the text.
QString hookFor(const Draws& d) {
    ScriptedRandom random = script(d);
    HookState state;
    const QString entry = runAdventureHook(state, tables(), random);
    EXPECT_TRUE(random.finished()) << "draws left over";
    return entry;
}

// The verb part ends in the blank, or the line break, that parts it from the object: "steals "
// gives "steals".
QString verbPart(const QString& entry) {
    return entryParts(entry).value(1).chopped(1);
}

}  // namespace

// The blanks belong to the parts, so the shown text needs only the separators and the flag taken
// out.
TEST(AdventureHooks, EntryHoldsTheThreePartsAndTheNumber) {
    const QString entry = hookFor({});
    EXPECT_EQ(entry, QStringLiteral("An elf ++steals ++a crown.++0"));
    EXPECT_EQ(shownHookText(entry), QStringLiteral("An elf steals a crown."));
}

TEST(AdventureHooks, SubjectsTakeTheirArticleAndNumber) {
    struct Case {
        Draws draws;
        const char* shown;
        const char* flag;
    };
    // The article follows the word next to it, so "elf" takes "An" but "cursed elf" takes "A", and
    // "unicorn" takes "A" in spite of its vowel. In "band of thieves" the first noun takes the
    // plural. A proper name drops the article, the adjective and the plural, so its flag is 0
    // although the coin said plural; the adjective is drawn all the same.
    const Case cases[] = {
        {{.subject = "unicorn"}, "A unicorn steals a crown.", "0"},
        {{.subject = "dragon", .subjectAdjective = "ancient"}, "An ancient dragon steals a crown.", "0"},
        {{.subject = "elf", .subjectAdjective = "cursed"}, "A cursed elf steals a crown.", "0"},
        {{.plural = true, .subject = "witch"}, "The witches steal a crown.", "1"},
        {{.plural = true, .subject = "dragon", .subjectAdjective = "cursed"},
         "The cursed dragons steal a crown.",
         "1"},
        {{.plural = true, .subject = "band of thieves"}, "The bands of thieves steal a crown.", "1"},
        {{.plural = true, .subject = "Widow Marsh (proper)", .subjectAdjective = "cursed"},
         "Widow Marsh steals a crown.",
         "0"},
    };
    for (const Case& c : cases) {
        const QString entry = hookFor(c.draws);
        EXPECT_EQ(shownHookText(entry), QString::fromUtf8(c.shown));
        EXPECT_EQ(entryParts(entry).value(3), QString::fromUtf8(c.flag)) << c.shown;
    }
}

TEST(AdventureHooks, VerbsAgreeWithTheSubject) {
    struct Case {
        const char* verb;
        const char* singular;
    };
    // The list holds the plural form, and only its first word changes for a single subject. "are"
    // becomes "is", while the past form "once betrayed" stays as it is.
    const Case cases[] = {{"fall in love with", "falls in love with"}, {"search for", "searches for"},
                          {"are hunted by", "is hunted by"},           {"spy on", "spies on"},
                          {"once betrayed", "once betrayed"},          {"kiss", "kisses"}};
    for (const Case& c : cases) {
        EXPECT_EQ(verbPart(hookFor({.verb = c.verb})), QString::fromUtf8(c.singular));
        // A plural subject takes the list form unchanged.
        EXPECT_EQ(verbPart(hookFor({.plural = true, .verb = c.verb})), QString::fromUtf8(c.verb));
    }
}

TEST(AdventureHooks, ObjectsTakeTheirArticleAdjectiveAndMarkers) {
    struct Case {
        Draws draws;
        const char* object;
    };
    // A marker overrules what was drawn, but the draws for adjective and article still take place,
    // so the script holds them. "(the)" fixes the article and still allows a plural, as in "the
    // moons". "(no article)" also keeps the word singular, as in "gold" with the plural coin up.
    // The first plural case draws article 0 twice before 3 gives "their". A proper name ends the
    // draws at once, and its plural coin has no effect.
    const Case cases[] = {
        {{.object = "egg"}, "an egg."},
        {{.object = "crown", .objectAdjective = "ugly"}, "an ugly crown."},
        {{.object = "crown", .objectPlural = true, .articles = {0, 0, 3}}, "their crowns."},  // never "a"
        {{.object = "moon (the)", .articles = {2}}, "the moon."},
        {{.object = "moon (the)", .objectPlural = true, .articles = {3}}, "the moons."},
        {{.object = "gold (no article)", .objectAdjective = "stolen", .articles = {1}}, "stolen gold."},
        {{.object = "gold (no article)", .objectPlural = true, .articles = {1}}, "gold."},
        {{.object = "king's ransom (no adj)", .objectAdjective = "cursed"}, "a king's ransom."},
        {{.object = "king's ransom (no adj)", .objectPlural = true, .articles = {2}}, "your king's ransoms."},
        {{.object = "everything (no article) (no adj)", .objectAdjective = "cursed"}, "everything."},
        {{.object = "whole town (no adj) (the)", .objectAdjective = "cursed", .articles = {2}},
         "the whole town."},
        {{.object = "everybody else (no adj) (no article)", .objectPlural = true, .articles = {1}},
         "everybody else."},
        {{.object = "end of the world (the) (no adj)", .objectPlural = true, .articles = {2}},
         "the ends of the world."},
        {{.objectPlural = true, .objectFromSubjects = "elf", .articles = {1}}, "the elves."},
        {{.objectPlural = true, .objectFromSubjects = "Baron Vane (proper)"}, "Baron Vane."},
    };
    for (const Case& c : cases) EXPECT_EQ(entryParts(hookFor(c.draws)).value(2), QString::fromUtf8(c.object));
}

TEST(AdventureHooks, ManyHooksReadAsSentences) {
    const QStringList& verbs = fws::storyIdeaLists::entries(StoryList::VerbAH);
    // The exceptions map a list form to its irregular singular; this set holds those singulars.
    QSet<QString> singulars;
    for (const QString& v : tables().verbPluralExceptions) singulars.insert(v);
    // Finds what should not reach the reader: marker brackets, separators and double blanks.
    static const QRegularExpression leak(QStringLiteral("[()+]|  "));
    static const QRegularExpression articleNoun(QStringLiteral("\\b(an?) (\\w+)"));

    // The fixed seed gives the same hooks on each run, so a failure can be repeated.
    fws::SeededRandom random(2024);
    HookState state;
    for (int i = 0; i < 20000; ++i) {
        const QString entry = runAdventureHook(state, tables(), random);
        const QStringList parts = entryParts(entry);
        // An assertion, because the code below indexes the parts and must not run on a short list.
        ASSERT_EQ(parts.size(), 4) << entry.toStdString();
        const QString shown = shownHookText(entry);
        SCOPED_TRACE(shown.toStdString());
        EXPECT_FALSE(leak.match(shown).hasMatch());
        EXPECT_TRUE(shown.front().isUpper() && shown.endsWith(u'.'));

        const bool plural = parts[3] == QLatin1String("1");
        EXPECT_TRUE(plural || parts[3] == QLatin1String("0"));
        // This holds because proper names, which have no article, are never flagged as plural.
        EXPECT_TRUE(!plural || parts[0].startsWith(QLatin1String("The ")));

        const QString verb = parts[1].chopped(1);
        if (plural) {
            EXPECT_TRUE(verbs.contains(verb));
        } else if (!singulars.contains(verb)) {
            // Undoes the regular ending by removing the last letter of the first word: "falls in
            // love with" has its first blank at 5, loses the letter at 4 and becomes "fall in love
            // with". A verb without a blank loses its very last letter.
            QString listForm = verb;
            const qsizetype firstBlank = listForm.indexOf(u' ');
            listForm.remove((firstBlank < 0 ? listForm.size() : firstBlank) - 1, 1);
            // The second half catches a verb that took a plain "s" although the exceptions give it
            // another singular.
            EXPECT_TRUE(verbs.contains(listForm) && !tables().verbPluralExceptions.contains(listForm));
        }

        for (const QString& part : {parts[0], parts[2]}) {
            auto it = articleNoun.globalMatch(part.toLower());
            if (!it.hasNext()) continue;
            const auto m = it.next();
            // Only an article at the start of the part counts; one further in belongs to the
            // entry's own words.
            if (m.capturedStart() != 0) continue;
            const QString word = m.captured(2);
            const bool an = m.captured(1) == QLatin1String("an");
            // Words in "uni" begin with a vowel but take "a". For "a unicorn" both sides are
            // false, for "an ancient dragon" both are true.
            EXPECT_EQ(an, startsWithVowel(word) && !word.startsWith(QLatin1String("uni")));
        }
    }
}

TEST(AdventureHooks, ALockedVerbAgreesAnewWithEachSubject) {
    // A locked verb is kept in list form, so each hook can fit it to its own subject. The scripts
    // hold no verb draw.
    HookState state{.cVerbAH = QStringLiteral("search for"), .verbLocked = true};
    ScriptedRandom random;
    random.coin(false).pick(StoryList::SubjAH, "elf").die(100, 100);
    random.pick(StoryList::ObjAH, "crown").coin(false).coin(false).die(100, 100).die(1, 4);
    EXPECT_EQ(verbPart(runAdventureHook(state, tables(), random)), QStringLiteral("searches for"));
    random.coin(true).pick(StoryList::SubjAH, "elf").die(100, 100);
    random.pick(StoryList::ObjAH, "crown").coin(false).coin(false).die(100, 100).die(1, 4);
    EXPECT_EQ(verbPart(runAdventureHook(state, tables(), random)), QStringLiteral("search for"));
    // Still the list form, although the first hook showed "searches for".
    EXPECT_EQ(state.cVerbAH, QStringLiteral("search for"));
}

TEST(AdventureHooks, AllPartsLockedRepeatsTheHook) {
    ScriptedRandom random = script({.subject = "dragon", .verb = "guard", .object = "egg"});
    HookState state;
    const QString first = runAdventureHook(state, tables(), random);
    state.subjLocked = state.verbLocked = state.objLocked = true;
    // The script is used up by now, so any further draw would throw. The second repeat shows that
    // rebuilding doesn't change the parts, for instance by giving the verb another "s".
    EXPECT_EQ(runAdventureHook(state, tables(), random), first);
    EXPECT_EQ(runAdventureHook(state, tables(), random), QStringLiteral("A dragon ++guards ++an egg.++0"));
}

TEST(AdventureHooks, UnlockableHooksLeaveTheCurrentParts) {
    HookState state{.cSubjAH = QStringLiteral("The goblins"),
                    .cVerbAH = QStringLiteral("guard"),
                    .cObjAH = QStringLiteral("the moon"),
                    .cPlural = true,
                    .subjLocked = true,
                    .verbLocked = true,
                    .objLocked = true};
    const HookState before = state;
    // A full script is needed in spite of the three locks, because the last argument, false, makes
    // the call ignore them.
    ScriptedRandom random = script({});
    EXPECT_EQ(runAdventureHook(state, tables(), random, false),
              QStringLiteral("An elf ++steals ++a crown.++0"));
    // The hook drawn above must not become current either, or it would replace the parts the user
    // locked.
    EXPECT_EQ(state.cSubjAH, before.cSubjAH);
    EXPECT_EQ(state.cVerbAH, before.cVerbAH);
    EXPECT_EQ(state.cObjAH, before.cObjAH);
    EXPECT_EQ(state.cPlural, before.cPlural);
}

// A lock holds only a part that exists. With empty parts all the draws are made, as without locks.
TEST(AdventureHooks, ALockOnAnEmptyPartDrawsIt) {
    HookState state{.subjLocked = true, .verbLocked = true, .objLocked = true};
    ScriptedRandom random = script({});
    EXPECT_EQ(runAdventureHook(state, tables(), random), QStringLiteral("An elf ++steals ++a crown.++0"));
    // The state keeps "steal", not the "steals" of the entry.
    EXPECT_EQ(state.cVerbAH, QStringLiteral("steal"));
}

TEST(AdventureHooks, ATappedHookComesBackWithItsVerbInListForm) {
    struct Case {
        const char* stored;
        const char* listForm;
    };
    // Stored entries can hold a line break where a blank was, inside the verb or at its end. The
    // entry has to come back with the break, while the state gets the verb without it and in list
    // form: "is hunted\rby" becomes "are hunted by".
    const Case cases[] = {
        {"An elf ++steals ++a crown.++0", "steal"},
        {"A thief ++searches\rfor ++your crown.++0", "search for"},
        {"A witch ++once betrayed\r++the king.++0", "once betrayed"},
        {"The witches ++once betrayed\r++the king.++1", "once betrayed"},
        {"The goblins ++fall in\rlove with ++your crown.++1", "fall in love with"},
        {"A witch ++is hunted\rby ++the moon.++0", "are hunted by"},
        {"A glass ++kisses ++the moon.++0", "kiss"},
    };
    for (const Case& c : cases) {
        const QString stored = QString::fromUtf8(c.stored);
        HookState state;
        EXPECT_EQ(runAdventureHook(state, tables(), HookParts::fromEntry(stored)), stored);
        EXPECT_EQ(state.cVerbAH, QString::fromUtf8(c.listForm));
        EXPECT_EQ(state.cSubjAH, entryParts(stored)[0]);
        // The current object is kept without the full stop that ends the entry's part.
        EXPECT_EQ(state.cObjAH + u'.', entryParts(stored)[2]);
        EXPECT_EQ(state.cPlural, stored.endsWith(u'1'));

        // With the verb locked, a plural subject has to show the list form. This fails if the
        // tapped singular was stored as it stood, since "The elves kisses" would come out.
        state.verbLocked = true;
        ScriptedRandom random;
        random.coin(true).pick(StoryList::SubjAH, "elf").die(100, 100);
        random.pick(StoryList::ObjAH, "crown").coin(false).coin(false).die(100, 100).die(2, 4);
        EXPECT_EQ(verbPart(runAdventureHook(state, tables(), random)), QString::fromUtf8(c.listForm));
    }
}

TEST(AdventureHooks, SameSeedSameHooks) {
    // Each source has its own state, so equal hooks can come only from equal draws.
    fws::SeededRandom a(77), b(77);
    HookState sa, sb;
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(runAdventureHook(sa, tables(), a), runAdventureHook(sb, tables(), b));
}
