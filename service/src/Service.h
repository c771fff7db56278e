#pragma once

#include <memory>
#include <string>

#include "Credentials.h"
#include "Database.h"
#include "MailQueue.h"
#include "Options.h"
#include "StoredThrottle.h"
#include "StreamHub.h"

namespace vellane::service {

// Everything a handler may use. One per running service.
struct Service {
    explicit Service(const Options& options);

    Options options;
    std::string catalogueDir;
    Database db;
    StreamHub streams;
    MailQueue mail;

    // Sign-in attempts of an account from places it has never signed in from,
    // wherever they come from: trying all 336 three-rune passcodes takes 34 days.
    StoredThrottle signInByStranger{db, "sign-in stranger", {10, std::chrono::minutes(150)}};
    // The same allowance for each place it has signed in from, apart, so that
    // a stranger's guesses never lock its owner out.
    StoredThrottle signInByPlace{db, "sign-in place", {10, std::chrono::minutes(150)}};
    // One place guessing at many accounts.
    StoredThrottle signInByPeer{db, "sign-in peer", {40, std::chrono::minutes(5)}};
    StoredThrottle recoveryByAccount{db, "recovery account", {3, std::chrono::minutes(20)}};
    StoredThrottle recoveryByPeer{db, "recovery peer", {10, std::chrono::minutes(6)}};
    StoredThrottle createByPeer{db, "create peer", {20, std::chrono::minutes(3)}};
    // Error reports are for the operator's log, which no one may fill.
    StoredThrottle errorByPeer{db, "error peer", {5, std::chrono::minutes(12)}};
    StoredThrottle errorByAll{db, "error all", {200, std::chrono::seconds(18)}};
    Throttle importByAccount{10, std::chrono::minutes(10)};
    Throttle relayByPeer{20, std::chrono::hours(1)};
    Throttle inviteByAccount{30, std::chrono::hours(1)};
};

}  // namespace vellane::service
