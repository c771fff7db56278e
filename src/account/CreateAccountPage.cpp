/*
 * Runs the form for a new account: it checks the name and the twice-typed email as they are
 * entered, then asks the service whether either is taken. The listeners set by setUpCreateAccount
 * feed validate, which keeps the outcome in state_ and shows it through the button's strength. A
 * click acts on that stored state. When it is ready, naEnterClick looks up the name and then the
 * email, one after the other. Free ones lead to the lock page in its Set mode with both kept in
 * the session, while a taken name brings up suggestions in place of the length note.
 */
#include "account/CreateAccountPage.h"

#include "account/Accounts.h"
#include "account/RuneLock.h"
#include "core/events/ListenerRegistry.h"
#include "net/RestClient.h"
#include "platform/stage/TextField.h"
#include "shell/After.h"
#include "shell/InputBox.h"
#include "shell/Random.h"
#include "shell/Shell.h"

#include <QJsonObject>

namespace vellane::account {

using stage::EventType;
using stage::Handler;

namespace {
// Shown in the field and also refused as a name by validateTexts, so both uses have to share this
// constant.
const QString kNamePlaceholder = "Your user name";
const QString kEmailDef = "Your email address";
const QString kEmailAgain = "Confirm email address";
constexpr double kInactiveAlpha = 0.35;
// The note under the name: faint ink at rest, the wax red once the name is full.
const QColor kRestColour(0x7a, 0x64, 0x44);
const QColor kFullColour(0x8c, 0x2a, 0x1e);

// Has three outcomes: true for taken, false for free, and nothing when the reply has no first
// object or its "Exists" is not a boolean. Callers must not read nothing as free.
std::optional<bool> existsIn(const net::RestReply& reply) {
    const auto list = net::parseJSON(reply);
    if (list.empty() || !list.front().isObject()) return std::nullopt;
    const auto v = list.front().toObject().value("Exists");
    if (!v.isBool()) return std::nullopt;
    return v.toBool();
}
}  // namespace

bool emailLooksValid(const QString& address) {
    const int at = address.indexOf('@');
    if (at < 0) return false;
    const int second = address.indexOf('@', at + 1);
    // The domain ends at a second @ if there is one; otherwise the length -1 makes mid take the
    // rest of the text.
    const QString domain = address.mid(at + 1, second < 0 ? -1 : second - at - 1);
    if (!domain.contains('.')) return false;
    return domain.split('.').value(1).size() >= 2;
}

SubmitState validateTexts(const QString& name, const QString& email, const QString& emailAgain) {
    if (email.compare(emailAgain, Qt::CaseInsensitive) != 0) return SubmitState::Mismatch;
    if (!emailLooksValid(email)) return SubmitState::Inactive;
    if (core::removeSpaces(name).isEmpty() || name == kNamePlaceholder) return SubmitState::Inactive;
    return SubmitState::Ready;
}

// Joins the parts without adding anything between them: "Bran" with "Ser ", "son" and "_1" gives
// "Ser Bran", "Branson" and "Bran_1", each followed by a line break.
QString nameSuggestions(const QString& name, const QString& prefix, const QString& suffix,
                        const QString& number) {
    // The same limit as the name field, so each suggestion can be typed in whole.
    const int n = CreateAccountPage::maximumUNCharacters;
    return (prefix + name).left(n) + "\r" + (name + suffix).left(n) + "\r" + (name + number).left(n) + "\r";
}

const std::vector<QString>& CreateAccountPage::suggestPrefix() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Each entry brings its own trailing space, because nameSuggestions adds none.
    static const std::vector<QString> list = {
        "Ser ",        "Archmagus ",  "Pious ",     "Master ",    "Evil ",    "Robin the ", "Squire ",
        "HighKnight ", "Oathkeeper ", "Princess ",  "Sellsword ", "Seeker ",  "Captain ",   "Sinister ",
        "Swab ",       "Skullface ",  "Blackfish ", "Sire ",      "Brother ", "Scribe ",    "Wraith "};
    return list;
}

const std::vector<QString>& CreateAccountPage::suggestSuffix() {
    // Each entry brings its own comma or space. Those without one, such as "son", are meant to run
    // on from the name.
    static const std::vector<QString> list = {
        ", the Bad",     ", the Pure",    "son",         ", the Brave", ", the Yellow", ", son of Fred",
        ", Destroyer",   ", the Butcher", " the Red",    " the Black",  ", the Bold",   ", Oathkeeper",
        " the Small",    " Halfhand",     " the Shadow", " the Elf",    " B'lon",       " of Tarth",
        " of Underhill", " Majhere",      " the Silent", "ficient",     " of the Shire"};
    return list;
}

const std::vector<QString>& CreateAccountPage::suggestNumber() {
    static const std::vector<QString> list = {
        "_1",    "_2",    "_3", "_4", "_5",  "_6", "-1981", "-1987", "-2001", "-2002", "-2000", "-2003",
        "-2004", "-2005", "55", "18", "-98", "01", "02",    "03",    "04",    "05",    "06",    "07"};
    return list;
}

// Looked up anew at each call instead of being stored, so callers that can run late test the
// result before using it.
stage::ClipPtr CreateAccountPage::content() const {
    return accounts_.shell().pages().getTheContent("create acct");
}

void CreateAccountPage::setUpCreateAccount() {
    auto& shell = accounts_.shell();
    auto& reg = shell.context().registry;
    auto page = content();
    shell::setTextField(reg, page->child("userName"), kNamePlaceholder);
    shell::setTextField(reg, page->child("email"), kEmailDef);
    shell::setTextField(reg, page->child("emailAgain"), kEmailAgain);
    // The button's look and state_ have to change together. Both are reset here because the page
    // can be set up again after an earlier visit.
    page->child("enter_btn")->setAlpha(kInactiveAlpha);
    state_ = SubmitState::Inactive;
    page->child("nameSuggestions")->setVisible(false);
    auto name = page->child("userName")->field("txt");
    name->setMaxChars(maximumUNCharacters);
    page->field("nameLimit")->setVisible(true);
    showNameLimit();

    reg.addEL(page->child("back_btn"), EventType::Click, Handler([this] { accounts_.shell().appGoBack(); }),
              "hitTheBackButton");
    // The click relies on the state left by the last validate. A mismatch keeps the button at full
    // strength so that a click can explain the trouble, while an inactive state makes the click do
    // nothing.
    reg.addEL(page->child("enter_btn"), EventType::Click, Handler([this] {
                  if (state_ == SubmitState::Ready) naEnterClick();
                  if (state_ == SubmitState::Mismatch)
                      accounts_.shell().dialog(
                          "BB",
                          "The two email addresses provided do not seem to match. Please check "
                          "them and try again.",
                          {.aboveBlockers = true});
              }),
              "naEnterClick");
    for (const char* box : {"userName", "email", "emailAgain"}) {
        auto field = page->child(box)->field("txt");
        const bool isName = std::string_view(box) == "userName";
        // Held weakly, so the listener does not keep alive the very field it is attached to.
        std::weak_ptr<stage::TextField> weak = field;
        reg.addEL(field, EventType::KeyUp, Handler([this] { validate(); }), "validateTexts");
        if (isName) {
            reg.addEL(field, EventType::KeyUp, Handler([this] { showNameLimit(); }), "showNameLimit");
            reg.addEL(field, EventType::Change, Handler([this] { showNameLimit(); }), "showNameLimit");
        }
        reg.addEL(
            field, EventType::FocusOut, Handler([this, weak, isName] {
                // A field that shows its placeholder again keeps it as it is.
                auto f = weak.lock();
                if (f && !shell::showsPlaceholder(std::dynamic_pointer_cast<stage::Clip>(f->parentPtr()))) {
                    QString text = f->text();
                    // An email loses every space, while a name goes through removeSpaces instead.
                    f->setText(isName ? core::removeSpaces(text) : text.remove(' '));
                }
                validate();
                if (isName) showNameLimit();
            }),
            isName ? "cleanUpExtraSpaces" : "removeAllExtraSpaces");
    }
    reg.addEL(page->child("lines")->child("whyEmail"), EventType::Click, Handler([this] {
                  auto& shell = accounts_.shell();
                  shell.dialog(
                      "BB",
                      shell.context().words(
                          "We humbly request your email for the purposes of contacting you incase you forget "
                          "your passcode or other issues and for the rare important message. It will not be "
                          "sold, traded, or shared."),
                      {.btnTxt = "View Terms",
                       .btnDoWhat =
                           [this] {
                               // With no hook or no address for the terms, the button does
                               // nothing.
                               const auto& s = accounts_.services();
                               if (s.openUrl && !s.termsUrl.isEmpty()) s.openUrl(s.termsUrl);
                           },
                       .aboveBlockers = true});
              }),
              "whyEmail");
    shell::after(100, [this] {
        auto& shell = accounts_.shell();
        shell.dialog(
            "BB", shell.context().words("You need an account to allow you to log in from any device and to "
                                        "host or join games with other users.\r\rThis requires a username, "
                                        "email address, and passcode."));
    });
}

// The field takes no more than the limit: what is typed past it is told, not
// dropped in silence.
void CreateAccountPage::showNameLimit() {
    auto& ctx = accounts_.shell().context();
    auto page = content();
    // Events can arrive when the page or its note is not there; the call then ends without
    // touching anything.
    if (!page || !page->find("nameLimit")) return;
    auto box = page->child("userName");
    // The placeholder is not typed text and so never counts as a full name. The field itself stops
    // at the limit, which makes reaching it the sign that more may have been typed.
    const bool full =
        !shell::showsPlaceholder(box) && box->field("txt")->text().size() >= maximumUNCharacters;
    const QString text =
        full ? QStringLiteral("A name holds %1 characters at most.").arg(maximumUNCharacters)
             : QStringLiteral(
                   "Up to %1 characters. Should the name be taken, other names will be offered here.")
                   .arg(maximumUNCharacters);
    auto note = page->field("nameLimit");
    auto format = note->format();
    // Only the colour changes. The format is read, altered and set back so that the rest of the
    // note's style stays as it is.
    format.colour = full ? kFullColour : kRestColour;
    note->setFormat(format);
    ctx.formatTxt(note, &text);
}

// The one place that renews state_ after the set-up, so any code that changes a field's text has
// to call it afterwards.
void CreateAccountPage::validate() {
    auto page = content();
    if (!page || !page->find("emailAgain")) return;
    state_ = validateTexts(shell::boxText(page->child("userName")), shell::boxText(page->child("email")),
                           shell::boxText(page->child("emailAgain")));
    // Mismatch is drawn like Ready; only Inactive dims the button.
    page->child("enter_btn")->setAlpha(state_ == SubmitState::Inactive ? kInactiveAlpha : 1);
}

void CreateAccountPage::naEnterClick() {
    auto& shell = accounts_.shell();
    auto page = content();
    accounts_.session.firstTimeUnlocking = true;
    // Both texts are copied into the replies, so the email look-up and the session get exactly the
    // values submitted, even if the fields are edited in the meantime.
    const QString name = shell::boxText(page->child("userName"));
    const QString email = shell::boxText(page->child("email"));
    // The hold spans both look-ups. It is handed on to the second reply when the name is free and
    // released in the first one otherwise, so a new path through these replies has to release it
    // as well.
    auto hold = shell.blockers().hold("naEnterClick");
    accounts_.send(
        {.method = net::Get,
         .page = net::RestPath("accounts") / name,
         .success =
             [this, name, email, hold](const net::RestReply& reply) {
                 auto& shell = accounts_.shell();
                 const auto list = net::parseJSON(reply);
                 // The session id is kept whether the name turns out to be free or taken.
                 if (!list.empty() && list.front().isObject())
                     accounts_.session.sessionID = list.front().toObject().value("SessID").toString();
                 const auto exists = existsIn(reply);
                 // Only a clear "does not exist" goes on to the email.
                 if (exists && !*exists) {
                     accounts_.send({.method = net::Get,
                                     .page = net::RestPath("accounts") / name / "email" / email,
                                     .success =
                                         [this, name, email, hold](const net::RestReply& answer) {
                                             accounts_.shell().blockers().release(hold);
                                             // A reply without the flag leaves the page as it is,
                                             // and the button can be pressed again.
                                             if (auto taken = existsIn(answer))
                                                 emailAnswer(name, email, *taken);
                                         },
                                     .tag = "checkEmail"});
                     return;
                 }
                 shell.blockers().release(hold);
                 // No flag means no verdict: the name is not called taken and no suggestions
                 // appear.
                 if (!exists) return;
                 shell.dialog("BB",
                              "Hmmm.. It seems someone beat you to this particular name. Try a different "
                              "spelling or try one of the suggestions on the page.");
                 showSuggestions(name);
             },
         .tag = "checkName"});
}

void CreateAccountPage::emailAnswer(const QString& name, const QString& email, bool taken) {
    if (taken) {
        accounts_.shell().dialog(
            "BB",
            "This email address is already in use by another account. Go back to the main page "
            "and try clicking on Forgot Log In Name or use a different address.");
        return;
    }
    // No account is made here and no request is sent. The name and address are left in the session
    // for the steps that follow the lock page.
    accounts_.lock().lockTheApp({.mode = LockMode::Set});
    accounts_.session.createUN = name;
    accounts_.session.createEM = email;
}

// Swaps the length note for the suggestions; setUpCreateAccount swaps them back. One entry is
// drawn from each list. The results are not looked up, so a suggested name may be taken too and
// has to go through naEnterClick like any other.
void CreateAccountPage::showSuggestions(const QString& name) {
    auto& ctx = accounts_.shell().context();
    auto box = content()->child("nameSuggestions");
    box->setVisible(true);
    content()->field("nameLimit")->setVisible(false);
    const QString text = nameSuggestions(name, shell::pickOne(ctx.random, suggestPrefix()),
                                         shell::pickOne(ctx.random, suggestSuffix()),
                                         shell::pickOne(ctx.random, suggestNumber()));
    ctx.formatTxt(box->field("txt"), &text);
}

}  // namespace vellane::account
