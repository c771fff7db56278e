#pragma once

#include <memory>
#include <string>

#include "Credentials.h"
#include "Database.h"
#include "MailQueue.h"
#include "Options.h"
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

    Throttle signInByAccount{8, std::chrono::minutes(15)};
    Throttle signInByPeer{40, std::chrono::minutes(15)};
    Throttle recoveryByAccount{3, std::chrono::hours(1)};
    Throttle recoveryByPeer{10, std::chrono::hours(1)};
    Throttle importByAccount{10, std::chrono::minutes(10)};
    Throttle relayByPeer{20, std::chrono::hours(1)};
    Throttle createByPeer{20, std::chrono::hours(1)};
    Throttle inviteByAccount{30, std::chrono::hours(1)};
};

}  // namespace vellane::service
