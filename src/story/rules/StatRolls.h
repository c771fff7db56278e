#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "FWS/Random.h"

namespace vellane::story {

// Four six-sided dice with the lowest dropped: the first (leftmost) of the
// dice that show the lowest value.
struct StatRow {
    std::array<int, 4> dice{};
    int dropped = 0;  // index into dice

    static StatRow fromDice(const std::array<int, 4>& dice);

    // The sum of the three dice that were not dropped, 3 to 18.
    int total() const;
    // The stored form: the dice in the order rolled, the dropped one as
    // "low-" and its value, then the total.
    QStringList stored() const;
};

// Six rows, row 1 first; a block never changes once it is made.
using StatBlock = std::array<StatRow, 6>;

StatBlock rollStatBlock(fws::RandomSource& random);

// The mark of a total box: gold for the highest total, red for the lowest.
enum class TotalMark { Plain, Gold, Red };
TotalMark totalMark(int total);

// "You have rolled 2 times.", and "You have rolled 1 time." for one.
QString rolledTimesText(int count);

// How the dice tumble while a row is rolled.
namespace tumble {

inline constexpr int minFlips = 4;
inline constexpr int maxFlips = 8;
inline constexpr double ddTimerTime = 25;     // ms, the first hold
inline constexpr double dieTweenTime = 0.65;  // s, the fade of a row
inline constexpr double quickDieTweenTime = 0.25;
inline constexpr double inactiveAlpha = 0.35;  // the dropped die

// Flips of each die of a row. In a normal roll each die draws 4 to 8 and,
// when none drew 8, the fourth die makes 8, so that every row lasts as long
// as the longest tumble; in a quick roll every die flips once.
std::array<int, 4> flipCounts(fws::RandomSource& random, bool quick);

// How long flip k (from 0) holds its face: (1 + k / 2) × 25 ms.
double holdMs(int flip);

// A face from 1 to lastFrame, never the one the die showed before.
int nextFrame(fws::RandomSource& random, int lastFrame, int previousFrame);

// A turn of 1 to 360 degrees for a tumbling face.
int tumbleRotation(fws::RandomSource& random);

}  // namespace tumble

}  // namespace vellane::story
