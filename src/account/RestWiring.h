#pragma once

#include "FWS/Random.h"
#include "net/RestClient.h"

namespace vellane::core {
class Intro;
}
namespace vellane::shell {
class Shell;
}

namespace vellane::account {

class Accounts;

// What the REST client does to the screen: the loading overlay with its words
// and timing, the lock on a refused change, its messages (told on the intro
// while it covers the window), and the credentials of a token renewal.
void wireRestHooks(net::RestHooks& hooks, shell::Shell& shell, Accounts& accounts, core::Intro& intro);

// When the loading overlay comes up for a slow answer, and how its bar moves.
net::LoadingTiming restLoadingTiming();
// The loading overlay's text for a cause: a connection message at random for
// a slow answer, none for a tap that tries again.
QString loadingText(net::LoadingCause cause, fws::RandomSource& random);

}  // namespace vellane::account
