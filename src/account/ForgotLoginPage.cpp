#include "account/ForgotLoginPage.h"

#include "account/Accounts.h"
#include "core/events/ListenerRegistry.h"
#include "net/RestClient.h"
#include "shell/InputBox.h"
#include "shell/Shell.h"

namespace vellane::account {

using stage::EventType;
using stage::Handler;

namespace {
constexpr double kInactiveAlpha = 0.35;
// Without a contact address in the settings the sentence goes without one.
QString contactAt(const QString& mail) {
    return mail.isEmpty() ? QString() : " at " + mail;
}
}  // namespace

ForgotLoginPage::ForgotLoginPage(Accounts& accounts) : accounts_(accounts) {
    accounts_.shell().pages().registerSetUp(core::PageSetUp::setUpForgotLogin,
                                            [this] { setUpForgotLogin(); });
}

ForgotLoginPage::~ForgotLoginPage() = default;

QString ForgotLoginPage::notFoundMessage(const QString& typed) {
    return typed.contains('@') && typed.contains('.')
               ? "This email address is not associated with a Vellane account. Please check your spelling."
               : "This username is not associated with a Vellane account. Please check your spelling or try "
                 "an "
                 "email address.";
}

void ForgotLoginPage::setUpForgotLogin() {
    auto& shell = accounts_.shell();
    auto& reg = shell.context().registry;
    auto page = shell.pages().getTheContent("forgot login");
    auto box = page->child("email");
    shell::setTextField(reg, box, "Your username or email");
    ready_ = false;
    page->child("enter_btn")->setAlpha(kInactiveAlpha);
    auto field = box->field("txt");
    for (auto type : {EventType::KeyUp, EventType::FocusOut})
        reg.addEL(field, type, Handler([this] { validateEmailFL(); }), "validateEmailFL");
    reg.addEL(page->child("enter_btn"), EventType::Click, Handler([this] {
                  if (ready_) flEnter();
              }),
              "flEnter");
    reg.addEL(page->child("back_btn"), EventType::Click, Handler([this] { accounts_.shell().appGoBack(); }),
              "hitTheBackButton");
}

void ForgotLoginPage::validateEmailFL() {
    // Any text may go, the placeholder too: the service decides.
    ready_ = true;
    if (auto page = accounts_.shell().pages().getTheContent("forgot login"); page && page->find("enter_btn"))
        page->child("enter_btn")->setAlpha(1);
}

void ForgotLoginPage::flEnter() {
    auto page = accounts_.shell().pages().getTheContent("forgot login");
    const QString typed = shell::boxText(page->child("email"));
    std::weak_ptr<bool> alive = alive_;
    accounts_.send({.method = net::Post,
                    .page = net::RestPath("accounts") / typed / "forgot",
                    .success =
                        [this, alive](const net::RestReply&) {
                            if (alive.expired()) return;
                            auto& shell = accounts_.shell();
                            shell.dialog(
                                "BB",
                                "You should receive a message with a new passcode within an hour. Contact "
                                "us" +
                                    contactAt(accounts_.services().contactMail) +
                                    " if you do not receive an email.",
                                {.btnTxt = "Okay"}, [this] { accounts_.shell().appGoBack(); });
                        },
                    .fail =
                        [this, alive, typed](const net::RestFailure&) {
                            if (alive.expired()) return;
                            accounts_.shell().dialog("BB", notFoundMessage(typed), {.btnTxt = "Okay"});
                        },
                    .tag = "flEnter"});
}

}  // namespace vellane::account
