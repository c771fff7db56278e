/*
 * Sets up the story tools as a whole: the constructor builds the mailer and registers one set-up
 * for each page, and the page table runs these as pages open. A set-up fetches its page through
 * content and ties buttons to actions through wire. The running lists and generator states are
 * members, so they outlast the pages until signOut clears them.
 */
#include "story/StoryTools.h"

#include "core/events/ListenerRegistry.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"
#include "story/StoryMailer.h"

namespace vellane::story {

using stage::EventType;
using stage::Handler;

// The parameter services has been moved from by the time the mailer is built, so the options read
// services_, which works because the class declares services_ before mailer_. The options are
// copies: a later change through services() does not reach the mailer.
StoryTools::StoryTools(shell::Shell& shell, StoryServices services, fws::RandomSource& random)
    : shell_(shell),
      services_(std::move(services)),
      random_(random),
      mailer_(
          std::make_unique<StoryMailer>(StoryMailer::Options{.http = services_.http,
                                                             .relayBase = services_.relayBase,
                                                             .relayCode = services_.relayCode,
                                                             .openLink = services_.openLink,
                                                             .undelivered = [this] { mailUndelivered(); }})) {
    auto& pages = shell_.pages();
    // These callbacks hold this, so the page table must not run them once this object is gone.
    pages.registerSetUp(core::PageSetUp::setUpStoryTools, [this] { setUpStoryTools(); });
    pages.registerSetUp(core::PageSetUp::setUpST_name, [this] { setUpST_name(); });
    pages.registerSetUp(core::PageSetUp::setUpST_town, [this] { setUpST_town(); });
    pages.registerSetUp(core::PageSetUp::setUpST_hook, [this] { setUpST_hook(); });
    pages.registerSetUp(core::PageSetUp::setUpST_stats, [this] { setUpST_stats(); });
    pages.registerSetUp(core::PageSetUp::setUpStoryToolsEmail, [this] { setUpStoryToolsEmail(); });
}

// Defined here and not in the header, where StoryMailer is only declared: unique_ptr needs the
// complete type to delete it.
StoryTools::~StoryTools() = default;

void StoryTools::signOut() {
    namesList.clear();
    townsList.clear();
    hooksList.clear();
    // With the list empty and the count at 0, the next visit to the stat page rolls a new block as
    // roll 1.
    statsList.clear();
    numberOfStatsRolled = 0;
    names.signOut();
    towns.signOut();
    hooks.signOut();
}

stage::ClipPtr StoryTools::content() const {
    return shell_.pages().getTheContent("story tools");
}

void StoryTools::wire(const stage::ClipPtr& page, const char* child, std::function<void()> action,
                      const char* name) {
    shell_.context().registry.addEL(page->child(child), EventType::Click, Handler(std::move(action)), name);
}

void StoryTools::firstVisitTutorial(const QString& page) {
    if (auto* tutorials = services_.tutorials) tutorials->showFirstTime(page);
}

void StoryTools::mailUndelivered() {
    shell_.dialog("BB",
                  "Alas, that mail never left: the Vellane could not send it, and no mail program "
                  "opened to take it.",
                  {.btnTxt = QString()});
}

void StoryTools::clickSTBack() {
    shell_.appGoBack();
}

void StoryTools::openEmailPage(StoryTool tool) {
    // The wording goes into the shared page entry before the page is set up; each tool overwrites
    // what the last one left there.
    auto& entry = shell_.pages().pageDict[core::PageKey::storyToolsEmail];
    entry.bbTitle = toolInfo(tool).mailTitle;
    entry.bbMessage = toolInfo(tool).mailMessage;
    shell_.setUpPage(core::PageKey::storyToolsEmail);
}

void StoryTools::setUpStoryTools() {
    auto page = content();
    const std::pair<const char*, core::PageKey> buttons[] = {{"characterNamer_btn", core::PageKey::stName},
                                                             {"townNamer_btn", core::PageKey::stTown},
                                                             {"statRoller_btn", core::PageKey::stStats},
                                                             {"adventureHook_btn", core::PageKey::stHook}};
    for (const auto& [button, key] : buttons) {
        // Copied by value for the handler, because key refers into the local array, which is gone
        // when a click comes.
        const core::PageKey target = key;
        wire(
            page, button, [this, target] { shell_.setUpPage(target); }, "storyToolsButton");
    }
    firstVisitTutorial("storytools");
}

}  // namespace vellane::story
