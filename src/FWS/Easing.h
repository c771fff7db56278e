#pragma once

#include <functional>

namespace vellane::fws {

// The value at elapsed time t of a change from b by c over duration d.
using EasingFunction = std::function<double(double t, double b, double c, double d)>;

// The classic easing equations by family: In eases in, Out eases out, InOut
// does both. easeIn, easeOut and easeInOut are the quadratic ones.
namespace easing {

double easeNone(double t, double b, double c, double d);

double quadIn(double t, double b, double c, double d);
double quadOut(double t, double b, double c, double d);
double quadInOut(double t, double b, double c, double d);
inline double easeIn(double t, double b, double c, double d) {
    return quadIn(t, b, c, d);
}
inline double easeOut(double t, double b, double c, double d) {
    return quadOut(t, b, c, d);
}
inline double easeInOut(double t, double b, double c, double d) {
    return quadInOut(t, b, c, d);
}

// Quintic.
double strongIn(double t, double b, double c, double d);
double strongOut(double t, double b, double c, double d);
double strongInOut(double t, double b, double c, double d);

// Exponential; exactly b at t = 0 and b + c at t = d.
double expIn(double t, double b, double c, double d);
double expOut(double t, double b, double c, double d);
double expInOut(double t, double b, double c, double d);

// Amplitude a (c when 0 or below |c|) and period p (0: 0.3 × d, for
// elasticInOut 0.45 × d).
double elasticIn(double t, double b, double c, double d, double a = 0, double p = 0);
double elasticOut(double t, double b, double c, double d, double a = 0, double p = 0);
double elasticInOut(double t, double b, double c, double d, double a = 0, double p = 0);

double bounceIn(double t, double b, double c, double d);
double bounceOut(double t, double b, double c, double d);
double bounceInOut(double t, double b, double c, double d);

// Overshoot s; backInOut multiplies it by 1.525.
inline constexpr double kBackOvershoot = 1.70158;
double backIn(double t, double b, double c, double d, double s = kBackOvershoot);
double backOut(double t, double b, double c, double d, double s = kBackOvershoot);
double backInOut(double t, double b, double c, double d, double s = kBackOvershoot);

}  // namespace easing

}  // namespace vellane::fws
