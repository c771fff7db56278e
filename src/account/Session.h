#pragma once

#include "account/AccountRecord.h"

#include <QString>
#include <cstdint>

namespace vellane::account {

// The remembered sign-in over one run: asked once, then settled.
enum class RememberMe { NotSureYet, Yes, No };

// Who is signed in and how far the sign-in has come. Everything here goes
// back to these values at sign-out.
struct Session {
    QString pastUser;  // the last account signed in on this device, stored form
    RememberMe rememberMe = RememberMe::NotSureYet;
    QString unvalUser;  // the text typed at sign-in, then the account's name
    std::int64_t currentUser = 0;
    QString currentUserName;
    QString currentEmail;
    bool firstTimeUnlocking = true;
    QString passCode;
    bool acctFWSLocked = false;
    bool newUser = false;
    std::int32_t lastLoginDays = 0;
    QString mapSort;
    UserOptions options;
    bool outdatedBuild = false;
    QString downloadNewAppURL;

    // Account creation, for the lock in set mode.
    QString createUN;
    QString createEM;
    QString sessionID;

    bool appLocked = false;
    bool loggingInNow = false;
    bool rbOnYet = false;
};

}  // namespace vellane::account
