#pragma once

#include <QString>
#include <deque>
#include <stdexcept>

#include "FWS/StoryIdeaLists.h"

// A random source that hands out the draws a test writes down, so that a test
// can say which entry, coin or die comes up at each step.
class ScriptedRandom final : public vellane::fws::RandomSource {
public:
    double next() override {
        if (draws_.empty()) throw std::logic_error("the script ran out of draws");
        const double r = draws_.front();
        draws_.pop_front();
        return r;
    }

    ScriptedRandom& raw(double r) {
        draws_.push_back(r);
        return *this;
    }
    ScriptedRandom& coin(bool heads) { return raw(heads ? 0.75 : 0.25); }
    // The draw that gives `face` on a die of `sides`, or index `face` - 1.
    ScriptedRandom& die(int face, int sides) { return raw((face - 0.5) / sides); }
    ScriptedRandom& pick(vellane::fws::StoryList list, const QString& entry) {
        const auto& entries = vellane::fws::storyIdeaLists::entries(list);
        const qsizetype at = entries.indexOf(entry);
        if (at < 0) throw std::logic_error("no entry " + entry.toStdString());
        return raw((at + 0.5) / entries.size());
    }

    bool finished() const { return draws_.empty(); }

private:
    std::deque<double> draws_;
};
