/*
 * Builds the options page and runs its carousel of sections. The constructor registers setUpConfig
 * with the shell's pages; each run of it lists the sections anew, wires the header and arrows and
 * has addSP put up the section at configInd. The arrows move configInd through changeSPage, which
 * calls addSP again, this time with a fade. addSP makes the section's clip by class name and hands
 * it to that section's set-up function, whose switches report their changes through putOption. The
 * section on top of the holder counts as the one shown, and sectionShown and toggleIn rely on
 * that.
 */
#include "account/options/OptionsPage.h"

#include "account/Accounts.h"
#include "account/options/AccountActions.h"
#include "account/options/ShortcutEditor.h"
#include "core/events/ListenerRegistry.h"
#include "net/RestClient.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Tween.h"
#include "shell/Shell.h"

namespace vellane::account {

using stage::EventType;
using stage::Handler;
using stage::TweenProperty;

// The services are moved into services_ first, so the shortcut editor must read
// services_.shortcuts and not the parameter. That holds because services_ is declared before
// shortcuts_ in the class.
OptionsPage::OptionsPage(Accounts& accounts, OptionsServices services)
    : accounts_(accounts),
      services_(std::move(services)),
      toggles_(accounts.shell().context()),
      shortcuts_(std::make_unique<ShortcutEditor>(accounts.shell(), services_.shortcuts)),
      actions_(std::make_unique<AccountActions>(accounts)) {
    accounts_.shell().pages().registerSetUp(core::PageSetUp::setUpConfig, [this] { setUpConfig(); });
    // The next account starts on the first section.
    accounts_.signingOut().connect([this] { configInd = 0; });
}

OptionsPage::~OptionsPage() = default;

void OptionsPage::setUpConfig() {
    auto& shell = accounts_.shell();
    auto& ctx = shell.context();
    sections_ = {
        {"Lock_sPage", [this](const stage::ClipPtr& s) { setUpLockOptions(s); }, "Sign In and Lock"},
        {"Sounds_sPage", [this](const stage::ClipPtr& s) { setUpSoundsOptions(s); }, "Sound"},
        {"Map_sPage", [this](const stage::ClipPtr& s) { setUpMapOptions(s); }, "Map Functionality"},
        {"Tokens_sPage", [this](const stage::ClipPtr& s) { setUpTokensOptions(s); }, "Token Behavior"},
    };
    // These two sit before "Issues", so the positions depend on the device: "Issues" is at 6 of
    // seven sections on a desktop and at 4 of five elsewhere.
    if (services_.desktop) {
        sections_.push_back({"Shortcuts_sPage",
                             [this](const stage::ClipPtr& s) { shortcuts_->setShortcutOptions(s); },
                             "Keyboard Shortcuts"});
        sections_.push_back(
            {"Cursor_sPage", [this](const stage::ClipPtr& s) { setUpCursorOptions(s); }, "Cursor"});
    }
    sections_.push_back(
        {"Issues_sPage", [this](const stage::ClipPtr& s) { setUpIssuesOptions(s); }, "Issues"});
    // The index outlives a single visit to the page while the list is rebuilt, so it is brought
    // back into range: 6 with five sections becomes 4.
    configInd = std::clamp(configInd, 0, configIndMax());

    auto page = shell.pages().getTheContent("setUpConfig");
    const QString name = accounts_.session.currentUserName;
    ctx.formatTxt(page->field("signedInAs"), &name);
    auto& reg = ctx.registry;
    reg.addEL(page->child("signOut_btn"), EventType::Click, Handler([this] { actions_->clickSignOut(); }),
              "clickSignOut");
    reg.addEL(page->child("viewPatchNotes_btn"), EventType::Click,
              Handler([this] { actions_->viewPatchNotes(); }), "viewPatchNotes");
    auto pgID = page->child("pgID");
    reg.addEL(pgID->child("pgFwd"), EventType::Click, Handler([this] { changeSPage(+1); }), "changeSPage");
    reg.addEL(pgID->child("pgBck"), EventType::Click, Handler([this] { changeSPage(-1); }), "changeSPage");
    auto picker = pgID->child("sectionPicker");
    wireHighlight(pgID->child("pgBck"), picker->child("overLeft"));
    wireHighlight(pgID->child("pgFwd"), picker->child("overRight"));
    addSP(false);
}

void OptionsPage::wireHighlight(const stage::ClipPtr& arrow, const stage::ClipPtr& highlight) {
    highlight->setAlpha(0);
    auto& reg = accounts_.shell().context().registry;
    // Held weakly, so that the arrow's listeners do not keep the highlight alive once the page is
    // gone.
    std::weak_ptr<stage::Clip> weak = highlight;
    const auto set = [weak](double alpha) {
        return Handler([weak, alpha] {
            if (auto h = weak.lock()) h->setAlpha(alpha);
        });
    };
    reg.addEL(arrow, EventType::MouseOver, set(1), "overHighlight");
    // A click also puts the highlight out, not only leaving the arrow, so it does not stay lit
    // after a change of section.
    for (auto type : {EventType::MouseUp, EventType::MouseOut, EventType::Click})
        reg.addEL(arrow, type, set(0), "outHighlight");
}

stage::ClipPtr OptionsPage::sectionShown() const {
    auto page = accounts_.shell().pages().getTheContent("sectionShown");
    // A switch's turn may end after the page changed: another page has no section.
    auto holder = page ? std::dynamic_pointer_cast<stage::Clip>(page->find("sPage")) : nullptr;
    if (!holder || holder->numChildren() == 0) return nullptr;
    // During a fade the holder has two sections; the newer was added last and is the one that
    // counts.
    return std::static_pointer_cast<stage::Clip>(holder->childAt(holder->numChildren() - 1));
}

// Wraps at both ends. With seven sections, forward from 6 gives 7 and then 0, and back from 0
// gives -1 and then 6.
void OptionsPage::changeSPage(int by) {
    configInd += by;
    if (configInd > configIndMax()) configInd = 0;
    if (configInd < 0) configInd = configIndMax();
    addSP(true);
}

void OptionsPage::addSP(bool sPageChange) {
    auto& shell = accounts_.shell();
    auto& ctx = shell.context();
    auto page = shell.pages().getTheContent("addSP");
    if (!page || sections_.empty()) return;
    // A reference into sections_, used again after the set-up has run, so a set-up function must
    // not rebuild the list.
    const OptionSection& entry = sections_.at(static_cast<std::size_t>(configInd));
    auto section = stage::ClipLibrary::make(entry.page.toStdString());
    section->setName(entry.page.toStdString());
    ctx.fixTextFields(section);
    auto holder = page->child("sPage");
    // Looked up before the new section is added, as afterwards the last child would be the new
    // one.
    stage::ClipPtr old =
        holder->numChildren() > 0
            ? std::static_pointer_cast<stage::Clip>(holder->childAt(holder->numChildren() - 1))
            : nullptr;
    holder->addChild(section);
    // Runs only once the section is in the holder, since set-up code such as setVolumeBtns finds
    // it through sectionShown.
    entry.setUp(section);
    ctx.formatTxt(page->child("pgID")->child("idLine")->field("txt"), &entry.iD);
    if (!sPageChange) {
        // A page built afresh shows one section only.
        while (holder->numChildren() > 1) ctx.registry.killChild(holder->childAt(0));
        return;
    }
    section->setAlpha(0);
    // Held for the length of the fade and released when the new section's fade completes.
    auto hold = shell.blockers().hold("addSP");
    const stage::TweenOptions fade{.seconds = shell::Pages::pageFadeInTime / 48, .ease = stage::Ease::SineIn};
    if (old) stage::tween(old, {{TweenProperty::Alpha, 0}}, fade);
    auto done = fade;
    // Only this copy carries the completion, so the clean-up runs once although two fades may
    // play. It removes the old section through the registry.
    done.onComplete = [&shell, old, hold] {
        if (old) shell.context().registry.killChild(old);
        shell.blockers().release(hold);
    };
    stage::tween(section, {{TweenProperty::Alpha, 1}}, done);
}

// Null if there is no section or it has no such switch, so callers test the result before using
// it.
stage::ClipPtr OptionsPage::toggleIn(const char* name) const {
    auto section = sectionShown();
    if (!section) return nullptr;
    auto found = section->find(name);
    return std::static_pointer_cast<stage::Clip>(found);
}

// Sends just the keys that changed. The caller has already set the option locally and the reply is
// not used, so the switch does not wait for the network. Account 0 means nobody is signed in: the
// change then stays local.
void OptionsPage::putOption(const QJsonObject& body) {
    const auto account = accounts_.session.currentUser;
    if (account == 0) return;
    accounts_.send({.method = net::Put,
                    .page = net::RestPath("accounts") / QString::number(account),
                    .success = [](const net::RestReply&) {},
                    .body = body,
                    .loadingOverlay = false,
                    .turnLoadingOff = false,
                    .tag = "option"});
}

void OptionsPage::modal(const QString& text) {
    accounts_.shell().dialog("Options", text, {.btnTxt = "Okay"});
}

}  // namespace vellane::account
