#pragma once

#include <QString>
#include <memory>

namespace vellane::account {

class Accounts;

// The forgotten sign-in ("forgot login"): a name or an address, and a
// request that the service mail the account's sign-in and a new passcode.
class ForgotLoginPage {
public:
    explicit ForgotLoginPage(Accounts& accounts);
    ~ForgotLoginPage();

    void setUpForgotLogin();
    bool ready() const { return ready_; }

    // The refusal's wording: an e-mail address is one with "@" and ".".
    static QString notFoundMessage(const QString& typed);

private:
    void validateEmailFL();
    void flEnter();

    Accounts& accounts_;
    bool ready_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::account
