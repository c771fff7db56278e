/*
 * Makes adventure hooks out of a subject, a verb and an object, and restores the parts of an
 * earlier one. The drawing runAdventureHook fills a Draft with kept or new parts, then fixSubj,
 * fixVerb and fixObj dress them and join them with splitStr. fixSubj has to run first, as it may
 * change the number that the verb follows. HookState carries the parts from call to call: subject
 * and object already dressed, the verb in its list form so that it can be fitted to another
 * subject.
 */
#include "story/rules/AdventureHooks.h"

#include <optional>

#include "story/rules/StoryEntry.h"

namespace vellane::story {

using fws::flipCoin;
using fws::RandomSource;
using fws::rollDie;
using fws::storyIdeaLists;

namespace {

// Each marker includes its leading blank, so taking it out leaves no blank behind.
const QString kProper = QStringLiteral(" (proper)");
const QString kThe = QStringLiteral(" (the)");
const QString kNoArticle = QStringLiteral(" (no article)");
const QString kNoAdj = QStringLiteral(" (no adj)");

// Takes out the first occurrence of a marker; true when there was one.
bool removeMarker(QString& text, const QString& marker) {
    const qsizetype at = text.indexOf(marker);
    if (at < 0) return false;
    text.remove(at, marker.size());
    return true;
}

QString pluralOf(const QString& entry, const fws::PluralTables& tables) {
    return tables.nounPluralExceptions.value(entry, entry + u's');
}

// The list form of a verb written in the singular of an irregular row.
std::optional<QString> listFormOfIrregular(const QString& verb, const fws::PluralTables& tables) {
    // The table runs from list form to singular, so the way back has to walk it by value.
    for (auto it = tables.verbPluralExceptions.cbegin(); it != tables.verbPluralExceptions.cend(); ++it)
        if (it.value() == verb) return it.key();
    return std::nullopt;
}

QString withoutBreaks(QString verb) {
    verb.replace(u'\r', u' ');
    if (verb.endsWith(u' ')) verb.chop(1);
    return verb;
}

// A hook under construction: the parts as drawn or kept, and which of them
// may change.
struct Draft {
    QString subject;
    QString subjectAdjective;
    QString verb;
    QString object;
    bool plural = false;
    bool subjectFree = false;
    bool verbFree = false;
    bool objectFree = false;
};

QString fixSubj(Draft& d, HookState& state, const fws::PluralTables& tables, bool lockable) {
    if (d.subjectFree) {
        if (d.subject.contains(QLatin1String("(proper)"))) {
            // A proper name stays singular and takes neither article nor adjective.
            removeMarker(d.subject, kProper);
            // Overrides the coin toss, so that the verb and the stored state follow the singular
            // too.
            d.plural = false;
        } else if (d.plural) {
            d.subject = QStringLiteral("The ") + d.subjectAdjective + u' ' + pluralOf(d.subject, tables);
        } else {
            const QString text =
                d.subjectAdjective.isEmpty() ? d.subject : d.subjectAdjective + u' ' + d.subject;
            QString article = startsWithVowel(text) ? QStringLiteral("An ") : QStringLiteral("A ");
            // Words in "uni" start with a vowel but take "A": "unicorn" gets "An " above and ends
            // as "A unicorn".
            if (text.startsWith(QLatin1String("uni"))) article = QStringLiteral("A ");
            d.subject = article + text;
        }
    }
    // A plural without an adjective leaves two blanks after "The", as in "The  kings"; one of them
    // goes here.
    const qsizetype doubled = d.subject.indexOf(QLatin1String("  "));
    if (doubled >= 0) d.subject.remove(doubled, 1);
    if (lockable) {
        state.cPlural = d.plural;
        // Stored with its article and adjective, which is why a locked subject skips the dressing
        // above.
        state.cSubjAH = d.subject;
    }
    return d.subject + u' ' + splitStr;
}

// Brings the verb to its list form first, then to the singular if the subject needs it. "seek out"
// stays so for a plural subject and becomes "seeks out" for a singular one, the "s" going before
// the first blank. An irregular row must match the whole verb text, not just its first word.
QString fixVerb(const Draft& d, const fws::PluralTables& tables) {
    QString verb = withoutBreaks(d.verb);
    verb = listFormOfIrregular(verb, tables).value_or(verb);
    if (!d.plural) {
        const auto row = tables.verbPluralExceptions.constFind(verb);
        if (row != tables.verbPluralExceptions.cend()) {
            verb = *row;
        } else {
            const qsizetype firstBlank = verb.indexOf(u' ');
            verb.insert(firstBlank < 0 ? verb.size() : firstBlank, u's');
        }
    }
    return verb + u' ' + splitStr;
}

// Draws "a ", "the ", "your " or "their "; a plural object never takes "a ".
QString pickArticle(RandomSource& random, bool plural) {
    static const QString articles[] = {QStringLiteral("a "), QStringLiteral("the "), QStringLiteral("your "),
                                       QStringLiteral("their ")};
    // Redrawing, rather than moving on to the next article, keeps the chances of the other three
    // equal to each other.
    int pick = fws::pickIndex(random, 4);
    while (plural && pick == 0) pick = fws::pickIndex(random, 4);
    return articles[pick];
}

void dressObject(Draft& d, HookState& state, const fws::PluralTables& tables, RandomSource& random) {
    const bool objectPlural = flipCoin(random);
    // On one side of the coin the object is replaced by a draw from the subject list, so its
    // markers can be those of a subject.
    if (flipCoin(random)) d.object = storyIdeaLists::getSubjAH(random);
    // A proper name leaves before any plural, adjective or article is added.
    if (d.object.contains(QLatin1String("(proper)"))) {
        removeMarker(d.object, kProper);
        return;
    }
    const int roll = rollDie(random, 100);
    // The plural goes on before the markers come off, so that an "s" put
    // after a marker joins the word when the marker is removed.
    if (objectPlural) d.object = pluralOf(d.object, tables);
    QString adjective;
    if (roll <= state.objAdjPercent) adjective = storyIdeaLists::getAdjAH(random);
    // The adjective has been drawn by now and is thrown away if the marker forbids it.
    if (removeMarker(d.object, kNoAdj)) adjective.clear();
    if (!adjective.isEmpty()) d.object = adjective + u' ' + d.object;
    QString article = pickArticle(random, objectPlural);
    if (article == QLatin1String("a ") && startsWithVowel(d.object)) article = QStringLiteral("an ");
    // Overrides the drawn article. In the plural, "dragon (the)" has become "dragon (the)s" by now
    // and turns into "dragons" here.
    if (removeMarker(d.object, kThe)) article = QStringLiteral("the ");
    if (d.object.startsWith(QLatin1String("uni")) && article == QLatin1String("an "))
        article = QStringLiteral("a ");
    // Checked last, so this marker wins over every article chosen above.
    if (!removeMarker(d.object, kNoArticle)) d.object = article + d.object;
}

QString fixObj(Draft& d, HookState& state, const fws::PluralTables& tables, RandomSource& random,
               bool lockable) {
    if (d.objectFree) dressObject(d, state, tables, random);
    if (lockable) state.cObjAH = d.object;
    // The closing digit is the number of the subject, not of the object; fromEntry reads it back
    // as pl.
    return d.object + u'.' + splitStr + (d.plural ? u'1' : u'0');
}

// A part is free unless it is locked and the locks count. A lock put on
// before the first hook holds nothing; that part is drawn as if free.
bool isFree(bool locked, bool lockable, const QString& kept) {
    return !(locked && lockable) || kept.isEmpty();
}

}  // namespace

HookParts HookParts::fromEntry(const QString& entry) {
    // Parts missing from a short entry come out empty, and a missing number counts as singular.
    const QStringList parts = entryParts(entry);
    return {.s = parts.value(0), .v = parts.value(1), .o = parts.value(2), .pl = parts.value(3).toInt() != 0};
}

QString runAdventureHook(HookState& state, const fws::PluralTables& tables, RandomSource& random,
                         bool lockable) {
    // Copies the kept parts and settles what is free before anything is drawn, since the steps
    // below write to the state.
    Draft d{.subject = state.cSubjAH,
            .verb = state.cVerbAH,
            .object = state.cObjAH,
            .plural = state.cPlural,
            .subjectFree = isFree(state.subjLocked, lockable, state.cSubjAH),
            .verbFree = isFree(state.verbLocked, lockable, state.cVerbAH),
            .objectFree = isFree(state.objLocked, lockable, state.cObjAH)};
    if (d.subjectFree) {
        // The number is drawn only along with a new subject; a locked subject keeps its own, and a
        // new verb is fitted to it.
        d.plural = flipCoin(random);
        d.subject = storyIdeaLists::getSubjAH(random);
        if (rollDie(random, 100) <= state.subjAdjPercent)
            d.subjectAdjective = storyIdeaLists::getAdjAH(random);
    }
    if (d.verbFree) {
        d.verb = storyIdeaLists::getVerbAH(random);
        // Stored before fixVerb adds an ending, so a locked verb can still follow a subject of
        // either number.
        if (lockable) state.cVerbAH = d.verb;
    }
    if (d.objectFree) d.object = storyIdeaLists::getObjAH(random);

    QString entry = fixSubj(d, state, tables, lockable);
    entry += fixVerb(d, tables);
    entry += fixObj(d, state, tables, random, lockable);
    return entry;
}

// Gives back the same parts joined again and draws nothing; its work is to set the state so that
// locks can hold these parts in the next draw.
QString runAdventureHook(HookState& state, const fws::PluralTables& tables, const HookParts& parts) {
    state.cSubjAH = parts.s;
    QString verb = withoutBreaks(parts.v);
    if (const auto listForm = listFormOfIrregular(verb, tables)) {
        verb = *listForm;
    } else if (!parts.pl) {
        const qsizetype firstBlank = verb.indexOf(u' ');
        const qsizetype end = firstBlank < 0 ? verb.size() : firstBlank;
        // Undoes the ending that fixVerb puts on: "seeks out" goes back to "seek out". A plural
        // entry has no such ending, so it is not touched.
        if (end > 0 && verb.at(end - 1) == u's') verb.remove(end - 1, 1);
    }
    state.cVerbAH = verb;
    state.cObjAH = parts.o;
    // fixObj adds the period each time, so a kept object is stored without it.
    const qsizetype period = state.cObjAH.indexOf(u'.');
    if (period >= 0) state.cObjAH.remove(period, 1);
    state.cPlural = parts.pl;
    return parts.s + splitStr + parts.v + splitStr + parts.o + splitStr + (parts.pl ? u'1' : u'0');
}

}  // namespace vellane::story
