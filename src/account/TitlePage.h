#pragma once

#include "account/AccountRecord.h"

#include "platform/stage/Clip.h"

#include <QString>

namespace vellane::account {

class Accounts;

// The title page: sign-in by name or address, the ways to a new account, a
// forgotten sign-in and the reset, the exit question, the readable face, and
// the remembered sign-in of the device's previous user.
class TitlePage {
public:
    explicit TitlePage(Accounts& accounts) : accounts_(accounts) {}

    void setUpTitlePg();
    void checkCreds();
    void checkTheCreds(const QString& typed, const AccountRecord& record);
    void checkPastUser(const AccountRecord& record);
    void clickExitApp();
    void clickChangeFont();
    void showUpdateNotice();

    static QString unknownAccountMessage(const QString& typed);

private:
    stage::ClipPtr content() const;
    void enterRemembered(const QString& typed, const AccountRecord& record);
    void passcodeRefused(const AccountRecord& record);

    Accounts& accounts_;
    int fontSwitch_ = 0;
};

}  // namespace vellane::account
