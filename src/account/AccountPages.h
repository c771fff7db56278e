#pragma once

#include "account/ForgotLoginPage.h"
#include "account/options/AccountActions.h"
#include "account/options/OptionsPage.h"
#include "account/options/ShortcutEditor.h"

namespace vellane::account {

// The account's pages beyond the sign-in: the options with their shortcut
// editor and account actions, and the forgotten sign-in.
class AccountPages {
public:
    AccountPages(Accounts& accounts, OptionsServices services)
        : options_(accounts, std::move(services)), forgot_(accounts) {}

    OptionsPage& options() { return options_; }
    ForgotLoginPage& forgotLogin() { return forgot_; }

private:
    OptionsPage options_;
    ForgotLoginPage forgot_;
};

}  // namespace vellane::account
