#pragma once

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

// A benchmark prints lines of "key value". Each file registers its own with a
// static Bench::Register, so that the runner needs no list of them.
namespace bench {

// The value below which the share `p` of the sample falls (0 for none).
inline double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[static_cast<std::size_t>(p * (static_cast<double>(v.size()) - 1))];
}

class Report {
public:
    explicit Report(std::string_view benchName) : prefix_(benchName) {}
    void put(std::string_view key, double value) const {
        std::cout << prefix_ << '.' << key << ' ' << value << '\n';
    }
    void put(std::string_view key, std::string_view value) const {
        std::cout << prefix_ << '.' << key << ' ' << value << '\n';
    }

private:
    std::string prefix_;
};

struct Entry {
    std::string name;
    std::string summary;
    std::function<int(const Report&)> run;  // returns 0 when the figures were measured
};

std::vector<Entry>& registry();

struct Register {
    Register(std::string name, std::string summary, std::function<int(const Report&)> run) {
        registry().push_back({std::move(name), std::move(summary), std::move(run)});
    }
};

}  // namespace bench
