#pragma once

#include <QString>
#include <array>
#include <optional>

#include "FWS/Random.h"

namespace vellane::story {

// The four kinds of last name, in the order in which they are drawn.
enum class SurnameKind { Fantasy, Appellation, Historic, Birthplace };

inline constexpr std::array kSurnameKinds{SurnameKind::Fantasy, SurnameKind::Appellation,
                                          SurnameKind::Historic, SurnameKind::Birthplace};

// "fantasy", "appellation", "historic", "birthplace": the word of the kind's
// toggle on the name page.
QString surnameKindWord(SurnameKind kind);
std::optional<SurnameKind> surnameKindFromWord(const QString& word);

// The name page's locks, surname kinds and the parts the locks keep.
struct NameState {
    std::array<bool, 4> lnOn{true, true, true, true};  // by SurnameKind
    bool fnLocked = false;
    bool lnLocked = false;
    QString cFirstName;
    QString cLastName;  // with its "++" for a birthplace

    bool isOn(SurnameKind kind) const { return lnOn[static_cast<std::size_t>(kind)]; }
    void setOn(SurnameKind kind, bool on) { lnOn[static_cast<std::size_t>(kind)] = on; }

    // Sign-out opens the locks; the surname kinds and current parts stay.
    void signOut() { fnLocked = lnLocked = false; }
};

// The parts of a name entry: first name, connector, last name.
struct NameParts {
    QString fn;
    QString cn;
    QString ln;

    // `ln` takes the third part with the fourth appended (a birthplace's town).
    static NameParts fromEntry(const QString& entry);
};

// A new name entry, first name "++" connector "++" last name. With
// `lockable` the locks are honoured and the parts become the current ones;
// without, the locks are ignored, the state is left alone, and only the
// surname kinds that are on are used.
QString getTheName(NameState& state, fws::RandomSource& random, bool lockable = true);

// The name of a tapped entry, made again from its parts.
QString getTheName(NameState& state, const NameParts& parts, bool lockable = true);

// Two syllables with a drawn joiner, each word capitalised.
QString doFantasyFN(fws::RandomSource& random);
// A noun or adjective joined to a second word that it does not contain.
QString doJoinedLN(fws::RandomSource& random);

}  // namespace vellane::story
