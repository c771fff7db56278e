#pragma once

namespace vellane::net {
struct RestHooks;
}
namespace vellane::shell {
class Shell;
}

namespace vellane::account {

class Accounts;

// What the REST client does to the screen: the loading overlay, the lock on
// a refused change, its messages, and the credentials of a token renewal.
void wireRestHooks(net::RestHooks& hooks, shell::Shell& shell, Accounts& accounts);

}  // namespace vellane::account
