#pragma once

#include <cstdint>
#include <random>

namespace vellane::fws {

// Uniform reals in [0, 1): the one kind of draw that every random helper and
// every generator is built on. Rules take a source by reference, so that
// tests can seed it or script it.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double next() = 0;
};

// A reproducible source: the same seed gives the same draws on every platform.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
    double next() override;

private:
    std::mt19937_64 engine_;
};

// floor(r × n) + 1: a die of n sides.
int rollDie(RandomSource& random, int sides);
// round(r): a fair coin.
bool flipCoin(RandomSource& random);
// floor(r × n): an index into n things.
int pickIndex(RandomSource& random, int count);

}  // namespace vellane::fws
