#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace vellane::account {

class Accounts;

// The options page's account actions beyond the switches: sign-out with its
// question, deletion of the account after two, a mail to support, the
// upload of the local database for support, and the patch notes.
class AccountActions {
public:
    explicit AccountActions(Accounts& accounts);
    ~AccountActions();

    void clickSignOut();
    void clickDeleteAcct();
    void clickContactUs();
    void clickUploadLocal();
    void viewPatchNotes();

    static QString contactMailLink(const QString& address);

private:
    void ask(const QString& button, const QString& text, std::function<void()> action);
    void deleteAccount();
    void accountDeleted();

    Accounts& accounts_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::account
