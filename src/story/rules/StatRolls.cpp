/*
 * Rolls blocks of six rows of four dice and supplies the numbers for their tumbling. rollStatBlock
 * fills each row through StatRow::fromDice, which fixes the dropped index that total and stored
 * rely on. The tumble functions take no row, so they cannot alter a block already rolled.
 */
#include "story/rules/StatRolls.h"

#include <algorithm>
#include <numeric>

#include "FWS/FwsMath.h"

namespace vellane::story {

using fws::fwsMath;

StatRow StatRow::fromDice(const std::array<int, 4>& dice) {
    // min_element gives the first of equal values, the leftmost lowest die.
    const auto lowest = std::min_element(dice.begin(), dice.end());
    // Dice 3, 1, 4, 1 give dropped 1, and so a total of 8.
    return {.dice = dice, .dropped = static_cast<int>(lowest - dice.begin())};
}

int StatRow::total() const {
    return std::accumulate(dice.begin(), dice.end(), 0) - dice[dropped];
}

// Dice 3, 1, 4, 1 are stored as "3", "low-1", "4", "1", "8"; the index decides, so the second 1
// stays unmarked.
QStringList StatRow::stored() const {
    QStringList values;
    for (std::size_t i = 0; i < dice.size(); ++i)
        values << (static_cast<int>(i) == dropped ? QStringLiteral("low-%1").arg(dice[i])
                                                  : QString::number(dice[i]));
    values << QString::number(total());
    return values;
}

StatBlock rollStatBlock(fws::RandomSource& random) {
    StatBlock block;
    for (StatRow& row : block) {
        std::array<int, 4> dice{};
        for (int& die : dice) die = fws::rollDie(random, 6);
        row = StatRow::fromDice(dice);
    }
    return block;
}

TotalMark totalMark(int total) {
    if (total == 18) return TotalMark::Gold;
    if (total == 3) return TotalMark::Red;
    return TotalMark::Plain;
}

QString rolledTimesText(int count) {
    QString text =
        QStringLiteral("You have rolled -n- times.").replace(QLatin1String("-n-"), QString::number(count));
    // Replaces the two characters "s." with ".", turning "times." into "time.".
    if (count == 1) text.replace(text.indexOf(QLatin1String("s.")), 2, QStringLiteral("."));
    return text;
}

namespace tumble {

std::array<int, 4> flipCounts(fws::RandomSource& random, bool quick) {
    std::array<int, 4> flips{};
    if (quick) {
        flips.fill(1);
        return flips;
    }
    for (int& n : flips) n = static_cast<int>(fwsMath::getRand(random, maxFlips, minFlips));
    if (std::find(flips.begin(), flips.end(), maxFlips) == flips.end()) flips[3] = maxFlips;
    return flips;
}

double holdMs(int flip) {
    // Flip 0 holds for 25 ms and flip 3 for 62.5 ms; dividing by 2.0 keeps the half steps.
    return (1 + flip / 2.0) * ddTimerTime;
}

int nextFrame(fws::RandomSource& random, int lastFrame, int previousFrame) {
    int frame = 0;
    do {
        // With a single face a repeat is allowed, as the loop could not end otherwise.
        frame = static_cast<int>(fwsMath::getRand(random, lastFrame, 1));
    } while (frame == previousFrame && lastFrame > 1);
    return frame;
}

int tumbleRotation(fws::RandomSource& random) {
    return static_cast<int>(fwsMath::getRand(random, 360, 1));
}

}  // namespace tumble

}  // namespace vellane::story
