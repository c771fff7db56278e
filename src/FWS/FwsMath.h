#pragma once

#include <QString>

#include "FWS/Random.h"

namespace vellane::fws {

// The application's one source of random numbers: message picks, lock-page
// gears, token looks, tile art variants and dice all draw here.
class fwsMath {
public:
    fwsMath() = delete;

    // The shared source, seeded from the system once per run.
    static RandomSource& source();

    // floor(r × (high − low + 1)) + low. For whole numbers with high ≥ low a
    // whole number from low to high, each equally likely; other arguments are
    // used as they come. The upper bound comes first.
    static double getRand(RandomSource& random, double high, double low = 0);
    static double getRand(double high, double low = 0) { return getRand(source(), high, low); }

    // `length` random capital letters, A to Z.
    static QString fwsRandSTR(RandomSource& random, int length);
    static QString fwsRandSTR(int length) { return fwsRandSTR(source(), length); }
};

}  // namespace vellane::fws
