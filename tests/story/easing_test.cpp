/*
 * Checks the easing curves at their ends, for symmetry and at single points. Each function takes
 * the time, the start value, the change and the duration, and returns the value at that time. The
 * table of families puts each in, out and inOut form through the same checks, while the known
 * values catch a wrong power or constant that symmetry alone would let pass.
 */
#include <gtest/gtest.h>

#include "FWS/Easing.h"

using namespace vellane::fws;

namespace {

struct Family {
    const char* name;
    EasingFunction in, out, inOut;
};

// The elastic and back functions take further arguments with defaults. A function type doesn't
// carry defaults, so lambdas with four arguments wrap them.
const Family kFamilies[] = {
    {"quad", easing::quadIn, easing::quadOut, easing::quadInOut},
    {"ease", easing::easeIn, easing::easeOut, easing::easeInOut},
    {"strong", easing::strongIn, easing::strongOut, easing::strongInOut},
    {"exp", easing::expIn, easing::expOut, easing::expInOut},
    {"elastic", [](double t, double b, double c, double d) { return easing::elasticIn(t, b, c, d); },
     [](double t, double b, double c, double d) { return easing::elasticOut(t, b, c, d); },
     [](double t, double b, double c, double d) { return easing::elasticInOut(t, b, c, d); }},
    {"bounce", easing::bounceIn, easing::bounceOut, easing::bounceInOut},
    {"back", [](double t, double b, double c, double d) { return easing::backIn(t, b, c, d); },
     [](double t, double b, double c, double d) { return easing::backOut(t, b, c, d); },
     [](double t, double b, double c, double d) { return easing::backInOut(t, b, c, d); }},
};

}  // namespace

TEST(Easing, EveryEaseStartsAtBAndEndsAtBPlusC) {
    for (const Family& f : kFamilies)
        for (const EasingFunction& ease : {f.in, f.out, f.inOut}) {
            // A negative change runs from 10 down to 0, so the sign is tested too.
            EXPECT_NEAR(ease(0, 10, -10, 1000), 10, 1e-9) << f.name;
            EXPECT_NEAR(ease(1000, 10, -10, 1000), 0, 1e-9) << f.name;
        }
    // The bare power would miss the start by 4/1024, about 0.004, so the ends need an exact
    // answer.
    EXPECT_EQ(easing::expIn(0, 3, 4, 1), 3);  // exactly, not 2^-10 away
    EXPECT_EQ(easing::expOut(1, 3, 4, 1), 7);
}

TEST(Easing, OutMirrorsInAndInOutIsSymmetric) {
    for (const Family& f : kFamilies)
        for (double t : {0.1, 0.25, 0.4, 0.7, 0.9}) {
            // For quad at 0.25, in(0.75) is 0.5625 and out is 0.4375.
            EXPECT_NEAR(f.out(t, 0, 1, 1), 1 - f.in(1 - t, 0, 1, 1), 1e-9) << f.name << " at " << t;
            EXPECT_NEAR(f.inOut(t, 0, 1, 1) + f.inOut(1 - t, 0, 1, 1), 1, 1e-9) << f.name << " at " << t;
        }
}

TEST(Easing, KnownValues) {
    struct Case {
        const char* name;
        double value, expected;
    };
    // Two curves give 1/32 for different reasons: strong is 0.5 to the fifth power, exp is 2 to
    // the power -5. An elastic amplitude below the change is raised to it, so 0.5 gives the same
    // as the default.
    const Case cases[] = {
        {"easeNone", easing::easeNone(0.25, 0, 8, 1), 2},
        {"quadIn", easing::quadIn(0.5, 0, 1, 1), 0.25},
        {"quadOut", easing::quadOut(0.5, 0, 1, 1), 0.75},
        {"strongIn", easing::strongIn(0.5, 0, 1, 1), 1.0 / 32},
        {"expIn", easing::expIn(0.5, 0, 1, 1), 1.0 / 32},
        {"bounceOut", easing::bounceOut(0.5, 0, 1, 1), 0.765625},
        {"backIn", easing::backIn(0.5, 0, 1, 1), 0.25 * (2.70158 * 0.5 - 1.70158)},
        {"backIn s=0", easing::backIn(0.5, 0, 1, 1, 0), 0.125},
        {"elasticOut a<|c|", easing::elasticOut(0.3, 0, 1, 1, 0.5), easing::elasticOut(0.3, 0, 1, 1)},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.value, c.expected, 1e-9) << c.name;
    // At 0.2 the value is about -0.046.
    EXPECT_LT(easing::backIn(0.2, 0, 1, 1), 0) << "back overshoots below the start";
}
