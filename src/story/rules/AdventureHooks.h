#pragma once

#include <QString>

#include "FWS/Random.h"
#include "FWS/StoryIdeaLists.h"

namespace vellane::story {

// The hook page's locks, the parts they keep and the adjective odds.
struct HookState {
    QString cSubjAH;  // as shown: article, adjective, number
    QString cVerbAH;  // in list form, the one that agrees with a plural subject
    QString cObjAH;   // as shown, without the closing period
    bool cPlural = false;
    int subjAdjPercent = 25;
    int objAdjPercent = 60;
    bool subjLocked = false;
    bool verbLocked = false;
    bool objLocked = false;

    // Sign-out opens the locks; the current parts stay until the next hook.
    void signOut() { subjLocked = verbLocked = objLocked = false; }
};

// The parts of a stored hook entry, as a tap on it hands them back.
struct HookParts {
    QString s;
    QString v;
    QString o;
    bool pl = false;

    static HookParts fromEntry(const QString& entry);
};

// A new hook entry: subject " ++" verb " ++" object ".++" and "1" for a
// plural subject or "0" for a singular one. The subject agrees with its
// article, the verb with the subject, and no marker of the word lists shows.
// With `lockable` the locks are honoured and the parts become the current
// ones; without, every part is drawn and the state is left alone.
QString runAdventureHook(HookState& state, const fws::PluralTables& tables, fws::RandomSource& random,
                         bool lockable = true);

// A tapped hook made again: its own text and number come back, and its
// parts become the current ones, the verb in list form. Nothing is drawn.
QString runAdventureHook(HookState& state, const fws::PluralTables& tables, const HookParts& parts);

}  // namespace vellane::story
