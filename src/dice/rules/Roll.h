#pragma once

// One roll of a dice set: the draws, and the words that the page, the
// overlay and the chat show for it.

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace vellane::dice {

// The set as it was when rolled; later edits of its line leave it be.
struct RolledSet {
    std::int64_t amt = 1;
    std::int64_t dieValue = 20;
    std::int64_t bonus = 0;
    bool visible = true;
    QString dsName;
};

// A whole number from low to high, both included.
using RandomRange = std::function<std::int64_t(std::int64_t high, std::int64_t low)>;

struct Roll {
    RolledSet set;
    std::vector<std::int64_t> indivRolls;
    std::int64_t theRoll = 0;  // sum of the dice plus the bonus
    QString addedBonus;        // "+3.", "-2." or "."
    QString dieRollsList;      // " (4, 5)" with more than one die or a bonus
    QString lowHigh;           // the remark on a highest or lowest roll

    bool isMaximum() const { return theRoll == set.amt * set.dieValue + set.bonus; }
};

// The set's dice drawn in order, each from 1 to its faces.
Roll roll(const RolledSet& set, const RandomRange& random);
// The words of a roll whose dice are known.
Roll wordRoll(const RolledSet& set, std::vector<std::int64_t> dice);

// A name beginning with "Dice Set " is the generic name the sets start with.
bool hasGenericName(const RolledSet& set);

// "You" with no token; else the token's label without its copy marker.
QString rollerName(std::int64_t selectedToken, const QString& tokenLabel);
// The last word of the roller's name as a whole number, 0 when it is none.
std::int64_t copyNumber(const QString& rollerName);

// "<name> rolled 12 with 2d6+3. (4, 5)", the remark on a line of its own.
QString resultLine(const Roll& r, const QString& roller);
// The result line without its roller and " rolled ": what the chat carries.
QString chatText(const Roll& r);

// The overlay's texts.
struct OverlayWords {
    QString uRolled;
    QString theRoll;
    QString onWut;
    QString lowHigh;
    bool raised = false;  // the name field moves up for a second line
};
enum class Replay { No, Yes };
OverlayWords overlayWords(const Roll& r, const QString& roller, Replay replay);

// A die's alpha for its value.
double dieMark(std::int64_t value, std::int64_t faces);

}  // namespace vellane::dice
