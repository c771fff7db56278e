/*
 * Computes eased values from elapsed time t, start b, change c and duration d, without any shared
 * state. The curves first turn t into a share of d, so d must not be zero. Several InOut forms
 * divide by d / 2 instead: below 1 they are in the first half, from there to 2 in the second, and
 * each half covers c / 2.
 */
#include "FWS/Easing.h"

#include <cmath>
#include <numbers>

namespace vellane::fws::easing {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The amplitude and phase of an elastic ease.
struct Spring {
    double a;
    double s;
};

// An amplitude smaller than the change could not reach it, so c takes its place with a shift of a
// quarter period, where the sine peaks. Otherwise the arcsine finds the shift at which the wave
// still meets the end value: a = 2c gives p / 12. The test also keeps c / a within the arcsine's
// range.
Spring spring(double c, double a, double p) {
    if (a == 0 || a < std::abs(c)) return {c, p / 4};
    return {a, p / kTwoPi * std::asin(c / a)};
}

}  // namespace

double easeNone(double t, double b, double c, double d) {
    return c * t / d + b;
}

double quadIn(double t, double b, double c, double d) {
    t /= d;
    return c * t * t + b;
}

double quadOut(double t, double b, double c, double d) {
    t /= d;
    return -c * t * (t - 2) + b;
}

double quadInOut(double t, double b, double c, double d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t + b;
    t -= 1;
    // Now t runs from 0 to 1: at 0 this gives c / 2, joining the first half, and at 1 it gives c.
    return -c / 2 * (t * (t - 2) - 1) + b;
}

double strongIn(double t, double b, double c, double d) {
    t /= d;
    return c * std::pow(t, 5) + b;
}

double strongOut(double t, double b, double c, double d) {
    t = t / d - 1;
    return c * (std::pow(t, 5) + 1) + b;
}

double strongInOut(double t, double b, double c, double d) {
    t /= d / 2;
    if (t < 1) return c / 2 * std::pow(t, 5) + b;
    t -= 2;
    return c / 2 * (std::pow(t, 5) + 2) + b;
}

double expIn(double t, double b, double c, double d) {
    // The power never reaches zero: at t = 0 it would still add c / 1024, so the start is answered
    // directly.
    return t == 0 ? b : c * std::pow(2, 10 * (t / d - 1)) + b;
}

double expOut(double t, double b, double c, double d) {
    return t == d ? b + c : c * (1 - std::pow(2, -10 * t / d)) + b;
}

double expInOut(double t, double b, double c, double d) {
    if (t == 0) return b;
    if (t == d) return b + c;
    t /= d / 2;
    if (t < 1) return c / 2 * std::pow(2, 10 * (t - 1)) + b;
    return c / 2 * (2 - std::pow(2, -10 * (t - 1))) + b;
}

double elasticIn(double t, double b, double c, double d, double a, double p) {
    if (t == 0) return b;
    t /= d;
    if (t == 1) return b + c;
    if (p == 0) p = d * 0.3;
    const Spring sp = spring(c, a, p);
    t -= 1;
    // Here t runs from -1 to 0, so the swing grows from about a thousandth of the amplitude to all
    // of it.
    return -(sp.a * std::pow(2, 10 * t) * std::sin((t * d - sp.s) * kTwoPi / p)) + b;
}

double elasticOut(double t, double b, double c, double d, double a, double p) {
    if (t == 0) return b;
    t /= d;
    if (t == 1) return b + c;
    if (p == 0) p = d * 0.3;
    const Spring sp = spring(c, a, p);
    return sp.a * std::pow(2, -10 * t) * std::sin((t * d - sp.s) * kTwoPi / p) + c + b;
}

double elasticInOut(double t, double b, double c, double d, double a, double p) {
    if (t == 0) return b;
    t /= d / 2;
    if (t == 2) return b + c;
    if (p == 0) p = d * (0.3 * 1.5);
    const Spring sp = spring(c, a, p);
    t -= 1;
    const double wave = std::sin((t * d - sp.s) * kTwoPi / p);
    // The first half swings with growing strength around b, the second with fading strength around
    // b + c.
    if (t < 0) return -0.5 * (sp.a * std::pow(2, 10 * t) * wave) + b;
    return sp.a * std::pow(2, -10 * t) * wave * 0.5 + c + b;
}

double bounceOut(double t, double b, double c, double d) {
    t /= d;
    // 7.5625 is 2.75 squared, so the first arc arrives at exactly c when t is 1 / 2.75. Each later
    // arc is the same parabola moved to its own middle and lifted: the second dips to 0.75 of c,
    // and at its edges 0.25 + 0.75 makes c again.
    if (t < 1 / 2.75) return c * (7.5625 * t * t) + b;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return c * (7.5625 * t * t + 0.75) + b;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return c * (7.5625 * t * t + 0.9375) + b;
    }
    t -= 2.625 / 2.75;
    return c * (7.5625 * t * t + 0.984375) + b;
}

double bounceIn(double t, double b, double c, double d) {
    // The outward bounce played backwards in time and taken from the full change.
    return c - bounceOut(d - t, 0, c, d) + b;
}

double bounceInOut(double t, double b, double c, double d) {
    // Each half runs at double speed and half height; the second starts from c / 2.
    if (t < d / 2) return bounceIn(t * 2, 0, c, d) * 0.5 + b;
    return bounceOut(t * 2 - d, 0, c, d) * 0.5 + c * 0.5 + b;
}

double backIn(double t, double b, double c, double d, double s) {
    t /= d;
    // For positive s the bracket is negative until t passes s / (s + 1), so the value first moves
    // away from the target: with s = 1.70158 it stands about 0.088 of c behind b at half time.
    return c * t * t * ((s + 1) * t - s) + b;
}

double backOut(double t, double b, double c, double d, double s) {
    t = t / d - 1;
    return c * (t * t * ((s + 1) * t + s) + 1) + b;
}

double backInOut(double t, double b, double c, double d, double s) {
    s *= 1.525;
    t /= d / 2;
    if (t < 1) return c / 2 * (t * t * ((s + 1) * t - s)) + b;
    t -= 2;
    return c / 2 * (t * t * ((s + 1) * t + s) + 2) + b;
}

}  // namespace vellane::fws::easing
