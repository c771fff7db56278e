#pragma once

#include "platform/stage/Clip.h"

#include <QString>
#include <vector>

namespace vellane::account {

class Accounts;

// What the form's button does after the texts were checked.
enum class SubmitState { Inactive, Mismatch, Ready };

// The address check of the form: both the same (ignoring case), an at
// sign, a dot in the domain, and a second part of two letters or more.
bool emailLooksValid(const QString& address);
SubmitState validateTexts(const QString& name, const QString& email, const QString& emailAgain);

// Three suggestions for a taken name, each cut to 25 characters.
QString nameSuggestions(const QString& name, const QString& prefix, const QString& suffix,
                        const QString& number);

// The account-creation page: a name and an address typed twice, checked as
// they are typed, asked of the service, then the lock sets the passcode.
class CreateAccountPage {
public:
    explicit CreateAccountPage(Accounts& accounts) : accounts_(accounts) {}

    void setUpCreateAccount();
    void validate();
    void naEnterClick();

    static constexpr int maximumUNCharacters = 25;
    static const std::vector<QString>& suggestPrefix();
    static const std::vector<QString>& suggestSuffix();
    static const std::vector<QString>& suggestNumber();

private:
    stage::ClipPtr content() const;
    void showSuggestions(const QString& name);
    void showNameLimit();
    void emailAnswer(const QString& name, const QString& email, bool exists);

    Accounts& accounts_;
    SubmitState state_ = SubmitState::Inactive;
};

}  // namespace vellane::account
