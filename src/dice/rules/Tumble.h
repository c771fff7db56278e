#pragma once

// How a rolled die tumbles before it settles, and where the dice of a roll
// stand: plain numbers that the roll overlay plays and places.

#include "dice/rules/Roll.h"

#include <QtCore/QPointF>

#include <vector>

namespace vellane::dice {

struct TumbleStep {
    int frame = 2;        // a view of the die, never the one of the step before
    double rotation = 0;  // degrees
    double waitMs = 25;   // until the next step, or until the die settles
};

// 8 to 12 steps; step k waits (1 + k / 2) x 25 ms.
std::vector<TumbleStep> tumble(int frameCount, const RandomRange& random);

struct DiceLayout {
    std::vector<int> rowOf;       // the row of each die
    std::vector<QPointF> inRow;   // each die's place within its row
    std::vector<QPointF> rows;    // each row's place
    std::optional<QPointF> chip;  // the bonus chip within the last row
};

struct DiceLayoutInput {
    std::size_t dice = 0;
    double dieWidth = 40, dieHeight = 40;  // as scaled
    double msgX = 0, msgWidth = 400;
    double firstRowY = 0;
    bool bonusChip = false;
    double chipHeight = 0, chipTextWidth = 0;  // as scaled
};

// Rows of five, 64 apart, each centred under the message.
DiceLayout layDice(const DiceLayoutInput& in);

}  // namespace vellane::dice
