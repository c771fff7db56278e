#include "dice/rules/Tumble.h"

namespace vellane::dice {

namespace {
constexpr int kPerRow = 5;
constexpr double kRowGap = 64;
}  // namespace

std::vector<TumbleStep> tumble(int frameCount, const RandomRange& random) {
    const auto steps = random(12, 8);
    std::vector<TumbleStep> out;
    int previous = 1;  // the face the die starts from
    for (std::int64_t k = 0; k < steps; ++k) {
        int frame = previous;
        // A die with one view would never leave it; every die has at least two.
        while (frameCount > 1 && frame == previous) frame = static_cast<int>(random(frameCount, 1));
        out.push_back({.frame = frame,
                       .rotation = static_cast<double>(random(360, 1)),
                       .waitMs = (1 + static_cast<double>(k) / 2) * 25});
        previous = frame;
    }
    return out;
}

DiceLayout layDice(const DiceLayoutInput& in) {
    DiceLayout out;
    for (std::size_t i = 0; i < in.dice; ++i) {
        const int row = static_cast<int>(i / kPerRow);
        const auto place = i % kPerRow;
        if (place == 0) out.rows.emplace_back(0, in.firstRowY + row * kRowGap);
        out.rowOf.push_back(row);
        out.inRow.emplace_back(static_cast<double>(place) * in.dieWidth, in.dieHeight / 2);
        // The row as wide as its dice so far, centred under the message.
        const double rowWidth = static_cast<double>(place + 1) * in.dieWidth;
        out.rows.back().setX(in.msgX + (in.msgWidth - rowWidth) / 2 + in.dieWidth / 2);
    }
    if (in.bonusChip && !out.rows.empty()) {
        const auto inLast = in.dice - static_cast<std::size_t>(out.rowOf.back()) * kPerRow;
        out.chip = QPointF(static_cast<double>(inLast) * in.dieWidth - in.dieWidth / 2,
                           (in.dieHeight - in.chipHeight) / 2 + 3);
        out.rows.back().rx() -= in.chipTextWidth / 2;
    }
    return out;
}

}  // namespace vellane::dice
