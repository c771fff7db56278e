#pragma once

#include <QString>
#include <vector>

namespace vellane::shell {

// The bottom bar's greetings on the title page and the home page.
const std::vector<QString>& weKnowYouMsg();       // "<YOU>": the previous user
const std::vector<QString>& oldUserMsg();         // "<USER>": back within a week
const std::vector<QString>& awayMoreThanSeven();  // back after a week or more
const std::vector<QString>& newUserMsg();         // a new account
inline const QString kNobodyYet =
    QStringLiteral("A world of possibility awaits...\r But first, we must know your name.");

}  // namespace vellane::shell
