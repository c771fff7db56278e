#pragma once

#include <QColor>

namespace vellane::stage {

// A colour transform: each channel becomes value × multiplier + offset
// (offsets in 0..255), clamped. Concatenates down the display tree.
struct ColorTransform {
    double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
    double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;

    // Replaces the colour by `colour` to the given amount (0 none, 1 whole),
    // keeping each pixel's own transparency.
    static ColorTransform tint(QColor colour, double amount = 1);

    bool isIdentity() const;
    // This transform applied after `inner`.
    ColorTransform after(const ColorTransform& inner) const;
    QColor apply(QColor c) const;
    bool operator==(const ColorTransform&) const = default;
};

}  // namespace vellane::stage
