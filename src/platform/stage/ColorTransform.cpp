/*
 * Builds, chains and applies colour transforms channel by channel. Values are rounded and clamped
 * only in apply(), so a chain of transforms may pass outside 0..255 on the way without losing
 * anything.
 */
#include "ColorTransform.h"

#include <algorithm>
#include <cmath>

namespace vellane::stage {

ColorTransform ColorTransform::tint(QColor colour, double amount) {
    // The old colour is scaled down and the new one added as an offset: a red of 100 tinted a
    // quarter towards 200 becomes 100 × 0.75 + 50 = 125.
    const double keep = 1 - amount;
    return {.redMultiplier = keep,
            .greenMultiplier = keep,
            .blueMultiplier = keep,
            .alphaMultiplier = 1,
            .redOffset = colour.red() * amount,
            .greenOffset = colour.green() * amount,
            .blueOffset = colour.blue() * amount,
            .alphaOffset = 0};
}

bool ColorTransform::isIdentity() const {
    return *this == ColorTransform{};
}

// The outer multiplier scales the inner offset too: an inner offset of 40 under a multiplier of
// 0.5 and an offset of 10 comes out as 30.
ColorTransform ColorTransform::after(const ColorTransform& inner) const {
    // (v × mi + oi) × mo + oo
    return {.redMultiplier = inner.redMultiplier * redMultiplier,
            .greenMultiplier = inner.greenMultiplier * greenMultiplier,
            .blueMultiplier = inner.blueMultiplier * blueMultiplier,
            .alphaMultiplier = inner.alphaMultiplier * alphaMultiplier,
            .redOffset = inner.redOffset * redMultiplier + redOffset,
            .greenOffset = inner.greenOffset * greenMultiplier + greenOffset,
            .blueOffset = inner.blueOffset * blueMultiplier + blueOffset,
            .alphaOffset = inner.alphaOffset * alphaMultiplier + alphaOffset};
}

QColor ColorTransform::apply(QColor c) const {
    auto ch = [](int v, double m, double o) {
        return std::clamp(static_cast<int>(std::lround(v * m + o)), 0, 255);
    };
    return QColor(ch(c.red(), redMultiplier, redOffset), ch(c.green(), greenMultiplier, greenOffset),
                  ch(c.blue(), blueMultiplier, blueOffset), ch(c.alpha(), alphaMultiplier, alphaOffset));
}

}  // namespace vellane::stage
