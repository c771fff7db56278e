#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Store.h"

namespace vellane::service {

struct Account {
    std::int64_t id = 0;
    std::string name;
    std::string email;
    std::string passHash;
    QJsonObject options;
    bool locked = false;
    std::int64_t created = 0;
    std::int64_t lastLogon = 0;
};

// A user name, an e-mail address or an account id, without regard to case.
std::optional<Account> findAccount(Tx& tx, const std::string& nameAddressOrId);
std::optional<Account> accountById(Tx& tx, std::int64_t id);
// Digits alone: an account id, never a name.
bool isAccountNumber(const std::string& key);
bool validUserName(const std::string& name);
bool validEmail(const std::string& address);
bool validPasscode(const std::string& code);

// Removes an account and everything it owns; its id is never given again.
// Gives the accounts whose games it hosted, for their invitation word.
std::vector<std::int64_t> deleteAccount(Tx& tx, std::int64_t account);

// Places (see placeOf) that an account has signed in from, the latest kept.
bool knownPlace(Tx& tx, std::int64_t account, const std::string& place);
void rememberPlace(Tx& tx, std::int64_t account, const std::string& place, std::int64_t now);

}  // namespace vellane::service
