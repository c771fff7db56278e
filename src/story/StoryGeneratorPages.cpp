// The name, town and hook pages: a generate button, the locks and the
// running display.

#include "story/StoryTools.h"

#include "core/events/ListenerRegistry.h"
#include "platform/stage/TextField.h"
#include "shell/After.h"
#include "shell/Shell.h"

#include <QScopeGuard>

namespace vellane::story {

using stage::EventType;
using stage::Handler;

namespace {

constexpr double inactiveAlpha = 0.35;

// A lock shows at full alpha when on and dimmed when off; the flag itself lives in the tool's
// state, not in the button.
void showLock(const stage::ClipPtr& button, bool locked) {
    button->setAlpha(locked ? 1 : inactiveAlpha);
}

}  // namespace

// Wires the name page, then brings its fresh clips in line with names, which outlives the page:
// locks and surname kinds chosen on an earlier visit still hold. The buttons only change that
// state or ask for a name, and showNameLocks does the drawing.
void StoryTools::setUpST_name() {
    auto page = content();
    // The e-mail page turns this word back into the tool it mails for.
    whatStory = toolInfo(StoryTool::Names).whatStory;
    page->child("back_btn")->setVisible(false);
    wire(
        page, "name_btn", [this] { getRanTxt(StoryTool::Names, getTheName(names, random_)); }, "getTheName");
    wire(
        page, "email_btn", [this] { openEmailPage(StoryTool::Names); }, "clickEmailBtn");

    // Handlers hold the page weakly; a strong pointer would keep it alive for as long as the
    // handler exists.
    std::weak_ptr<stage::Clip> weak = page;
    for (const auto& child : page->children()) {
        auto toggle = std::dynamic_pointer_cast<stage::Clip>(child);
        if (!toggle || !QString::fromStdString(toggle->name()).contains("_toggle")) continue;
        // Takes the part before the first underscore, so "Word_toggle" gives "Word". A word that
        // names no surname kind leaves its clip unwired.
        const QString word = QString::fromStdString(toggle->name()).section('_', 0, 0);
        const auto kind = surnameKindFromWord(word);
        if (!kind) continue;
        toggle->setBlendMode(stage::BlendMode::Layer);
        toggle->field("txt")->setText(word.toLower());
        shell_.context().registry.addEL(toggle, EventType::Click, Handler([this, weak, kind] {
                                            // With the surname locked the kinds have no say, so
                                            // clicks on them are ignored and the choice is kept
                                            // for later.
                                            if (names.lnLocked) return;
                                            names.setOn(*kind, !names.isOn(*kind));
                                            if (auto p = weak.lock()) showNameLocks(p);
                                        }),
                                        "toggleSurnameKind");
    }
    page->child("lockFN_btn")->field("txt")->setText("First Name");
    page->child("lockLN_btn")->field("txt")->setText("Last Name");
    wire(
        page, "lockFN_btn",
        [this, weak] {
            names.fnLocked = !names.fnLocked;
            if (auto p = weak.lock()) showNameLocks(p);
        },
        "lockFirstName");
    wire(
        page, "lockLN_btn",
        [this, weak] {
            names.lnLocked = !names.lnLocked;
            if (auto p = weak.lock()) showNameLocks(p);
        },
        "lockLastName");
    // The handlers redraw only after a click, so the first drawing has to be done here, once the
    // captions and wiring are in place.
    showNameLocks(page);

    struct MakeToken {
        const char* button;
        const char* caption;
        const char* message;
        core::PageKey page;
    };
    // <NAME> stays a placeholder here and is filled in by askMakeToken at the click, so the
    // question shows the name current at that time.
    static constexpr MakeToken makers[] = {
        {"makePC", "Make a PC", "Do you want to make\ra PC Token named\r<NAME>?", core::PageKey::pcTokenPage},
        {"makeNPC", "Make an NPC", "Do you want to make\ran NPC Token named\r<NAME>?",
         core::PageKey::npcTokenPage},
        {"makeFOE", "Make a FOE", "Do you want to make\ra FOE Token named\r<NAME>?",
         core::PageKey::foeTokenPage},
    };
    for (const auto& maker : makers) {
        page->child(maker.button)->field("rbTxt")->setText(QString());
        wire(
            page, maker.button, [this, maker] { askMakeToken(maker.caption, maker.message, maker.page); },
            "makeTokenFromName");
    }

    // Only an empty list calls for a new name at once; a return visit shows what is already there.
    if (namesList.isEmpty())
        getRanTxt(StoryTool::Names, getTheName(names, random_));
    else
        setEstablished(StoryTool::Names);
    firstVisitTutorial("st-name");
}

// Draws the locks and surname kinds from names alone, so it can follow any change. A surname lock
// dims the options and every kind without touching their settings: a kind that is on goes from 1
// to 0.35, and returns to 1 when the lock is lifted.
void StoryTools::showNameLocks(const stage::ClipPtr& page) {
    showLock(page->child("lockFN_btn"), names.fnLocked);
    showLock(page->child("lockLN_btn"), names.lnLocked);
    auto options = page->child("surnameOptions");
    options->field("txt")->setText(names.lnLocked ? "Surname Locked" : "Surname Options");
    options->setAlpha(names.lnLocked ? inactiveAlpha : 1);
    for (const SurnameKind kind : kSurnameKinds) {
        // Builds the clip name that setUpST_name takes apart, so the page needs one such clip for
        // each entry of kSurnameKinds.
        auto toggle = page->child((surnameKindWord(kind) + "_toggle").toStdString());
        toggle->setAlpha(names.lnLocked || !names.isOn(kind) ? inactiveAlpha : 1);
    }
}

// Asks before leaving for a token page. The name is put into the text when the dialog opens, and
// the page key is captured by value because the callback runs after this call has returned.
void StoryTools::askMakeToken(const QString& button, const QString& message, core::PageKey tokenPage) {
    QString text = message;
    text.replace("<NAME>", currentTokenName);
    shell_.dialog("BB", text, {.btnTxt = button}, [this, tokenPage] {
        // Only the token page built in this call takes the name, even when it fails.
        useCurrentTokenName = true;
        const auto reset = qScopeGuard([this] { useCurrentTokenName = false; });
        shell_.setUpPage(tokenPage);
    });
}

// Follows the pattern of the name page with two locks, prefix and suffix, kept in towns so that
// they outlast the page.
void StoryTools::setUpST_town() {
    auto page = content();
    whatStory = toolInfo(StoryTool::Towns).whatStory;
    wire(
        page, "back_btn", [this] { clickSTBack(); }, "clickSTBack");
    wire(
        page, "town_btn", [this] { getRanTxt(StoryTool::Towns, getTownName(towns, random_)); },
        "getTownName");
    page->child("lockTS_btn")->field("txt")->setText("Prefix");
    page->child("lockTE_btn")->field("txt")->setText("Suffix");
    std::weak_ptr<stage::Clip> weak = page;
    // Copied into both lock handlers; it does nothing if the page has gone by then.
    const auto showLocks = [this, weak] {
        if (auto p = weak.lock()) {
            showLock(p->child("lockTS_btn"), towns.tsLocked);
            showLock(p->child("lockTE_btn"), towns.teLocked);
        }
    };
    wire(
        page, "lockTS_btn",
        [this, showLocks] {
            towns.tsLocked = !towns.tsLocked;
            showLocks();
        },
        "lockPrefix");
    wire(
        page, "lockTE_btn",
        [this, showLocks] {
            towns.teLocked = !towns.teLocked;
            showLocks();
        },
        "lockSuffix");
    wire(
        page, "email_btn", [this] { openEmailPage(StoryTool::Towns); }, "clickEmailBtn");
    // Makes a first town only when there is none, so coming back to the page does not add one.
    if (townsList.isEmpty())
        getRanTxt(StoryTool::Towns, getTownName(towns, random_));
    else
        setEstablished(StoryTool::Towns);
    // Shows locks left on from an earlier visit, which the new buttons know nothing of.
    showLocks();
    firstVisitTutorial("st-town");
}

// Unlike the name and town pages, this one delays its first result when the list is empty; with
// hooks already made it shows them straight away.
void StoryTools::setUpST_hook() {
    auto page = content();
    whatStory = toolInfo(StoryTool::Hooks).whatStory;
    std::weak_ptr<stage::Clip> weak = page;
    // Shared by the button and the delayed first hook, so both produce a hook in the same way.
    const auto getHook = [this] {
        getRanTxt(StoryTool::Hooks, runAdventureHook(hooks, fws::storyPluralTables(), random_));
    };
    const auto doLOCKSAlpha = [this, weak] {
        if (auto p = weak.lock()) {
            showLock(p->child("lockSUBJ_btn"), hooks.subjLocked);
            showLock(p->child("lockVERB_btn"), hooks.verbLocked);
            showLock(p->child("lockOBJ_btn"), hooks.objLocked);
        }
    };
    wire(page, "hook_btn", getHook, "getHook");
    page->child("lockSUBJ_btn")->field("txt")->setText("Subject");
    page->child("lockVERB_btn")->field("txt")->setText("Verb");
    page->child("lockOBJ_btn")->field("txt")->setText("Object");
    // Pointers to members let one handler body serve all three locks. A further lock needs an
    // entry here, a caption and a line in doLOCKSAlpha.
    const std::pair<const char*, bool HookState::*> locks[] = {{"lockSUBJ_btn", &HookState::subjLocked},
                                                               {"lockVERB_btn", &HookState::verbLocked},
                                                               {"lockOBJ_btn", &HookState::objLocked}};
    for (const auto& [button, flag] : locks)
        wire(
            page, button,
            [this, flag = flag, doLOCKSAlpha] {
                // The parentheses are needed: ! binds tighter than .* and would otherwise apply to
                // hooks itself.
                hooks.*flag = !(hooks.*flag);
                doLOCKSAlpha();
            },
            "toggleHookLock");
    wire(
        page, "email_btn", [this] { openEmailPage(StoryTool::Hooks); }, "clickEmailBtn");
    wire(
        page, "back_btn", [this] { clickSTBack(); }, "clickSTBack");
    doLOCKSAlpha();
    if (hooksList.isEmpty()) {
        // The first hook comes a moment after the page, once it stands.
        shell::after(250, [this, weak, getHook] {
            // Much can change during the wait. The page must still exist, have a parent and be the
            // current content, and the list must still be empty, so a hook made meanwhile is not
            // followed by a second. The page is tested first, so nothing is reached through this
            // once the page is gone.
            auto p = weak.lock();
            if (p && p->parentPtr() && content() == p && hooksList.isEmpty()) getHook();
        });
    } else {
        setEstablished(StoryTool::Hooks);
    }
    firstVisitTutorial("st-hook");
}

}  // namespace vellane::story
