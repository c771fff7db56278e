#pragma once

#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

// A benchmark prints lines of "key value". Each file registers its own with a
// static Bench::Register, so that the runner needs no list of them.
namespace bench {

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
