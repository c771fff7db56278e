#pragma once

// The shell and the accounts as the application object holds them, with the
// download sync that an entry starts.

#include <functional>
#include <memory>

namespace vellane::fws {
class RandomSource;
}
namespace vellane::shell {
class Shell;
class HomePage;
}  // namespace vellane::shell
namespace vellane::account {
class Accounts;
}
namespace vellane::net {
class DownloadSync;
}
namespace vellane::story {
class StoryTools;
}

namespace vellane::core {

struct ShellParts {
    ShellParts();
    ~ShellParts();
    std::unique_ptr<fws::RandomSource> random;
    std::unique_ptr<shell::Shell> shell;
    std::unique_ptr<account::Accounts> accounts;
    std::unique_ptr<net::DownloadSync> sync;
    std::unique_ptr<shell::HomePage> home;
    std::unique_ptr<story::StoryTools> story;
    std::function<void()> syncDone;  // what the running entry does at the sync's end
};

}  // namespace vellane::core
