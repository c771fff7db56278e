#pragma once

#include "story/rules/AdventureHooks.h"
#include "story/rules/CharacterNames.h"
#include "story/rules/StatRolls.h"
#include "story/rules/StoryMail.h"
#include "story/rules/TownNames.h"

#include "core/hooks/RequiredHooks.h"
#include "platform/stage/Clip.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace vellane::io {
class HttpClient;
}

namespace vellane::shell {
class Shell;
class Tutorials;
}  // namespace vellane::shell

namespace vellane::story {

class StoryMailer;

// What the story tools reach outside the shell. Hooks left empty do nothing.
struct StoryServices {
    std::function<QString()> currentEmail;
    std::function<QString()> currentUserName;
    // The pages' first visits' tutorials; none shows none.
    shell::Tutorials* tutorials = nullptr;
    io::HttpClient* http = nullptr;  // the relay's client; none: every mail takes the mail link
    QString relayBase;               // the relay's base address
    QString relayCode;               // its access code
    QString productUrl;              // named in the sender lines
    std::function<bool(const QString& link)> openLink;

    // The start-up wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "StoryServices", currentEmail, currentUserName, tutorials, openLink);
    }
};

// The story tools: the hub, the name, town and hook generators with their
// locks and running lists, the stat roller and the e-mail page. The running
// lists live from start-up to sign-out, in memory only.
class StoryTools {
public:
    StoryTools(shell::Shell& shell, StoryServices services, fws::RandomSource& random);
    ~StoryTools();

    // The set-ups that the page table names.
    void setUpStoryTools();
    void setUpST_name();
    void setUpST_town();
    void setUpST_hook();
    void setUpST_stats();
    void setUpStoryToolsEmail();

    // Sign-out: the running lists empty, the locks open, the roll count 0.
    void signOut();

    QStringList namesList;
    QStringList townsList;
    QStringList hooksList;
    std::vector<StatBlock> statsList;
    int numberOfStatsRolled = 0;
    QString whatStory;
    QString currentTokenName;          // the newest name shown
    bool useCurrentTokenName = false;  // while a token page is built from a name
    NameState names;
    TownState towns;
    HookState hooks;

    StoryServices& services() { return services_; }

    // Rolls a new block onto the stat page; quick shortens the tumble.
    void rollthestats(bool instaRoll = false);

private:
    // One visit of the e-mail page.
    struct Visit {
        StoryTool tool = StoryTool::Names;
        bool doRandom = false;
        MailPlan plan;
        std::vector<StatBlock> stats;  // the stat roller's running list, as it stood
    };

    stage::ClipPtr content() const;
    void firstVisitTutorial(const QString& page);
    void wire(const stage::ClipPtr& page, const char* child, std::function<void()> action, const char* name);
    void clickSTBack();
    // The relay refused a mail and its mail link would not open either.
    void mailUndelivered();
    void openEmailPage(StoryTool tool);

    // The running display of names, towns and hooks.
    QStringList& listOf(StoryTool tool);
    QString generate(StoryTool tool, bool lockable);
    void getRanTxt(StoryTool tool, const QString& entry);
    void setEstablished(StoryTool tool);
    stage::ClipPtr makeEntry(StoryTool tool, const QString& text, int age);
    void setUpEntry(StoryTool tool, const stage::ClipPtr& entry, bool makeCurrentTokenName);
    void clicktxtmc(StoryTool tool, const QString& entry);

    // The name page.
    void showNameLocks(const stage::ClipPtr& page);
    void askMakeToken(const QString& button, const QString& message, core::PageKey tokenPage);

    // The stat page.
    void setthestats();
    void rollRow(std::uint64_t roll, int row, bool quick);
    void tumble(std::uint64_t roll, int row, int col, int flips, int flip, int previousFrame, bool quick);

    // The e-mail page.
    void setInstr();
    void pressEmailBtn();
    void makeStoryEmail(StoryTool tool, const QString& opening, int num, const QString& recipient);

    shell::Shell& shell_;
    StoryServices services_;
    fws::RandomSource& random_;
    std::unique_ptr<StoryMailer> mailer_;
    std::unique_ptr<Visit> visit_;
    StatBlock rolling_{};
    std::weak_ptr<stage::Clip> statsPage_;
    std::uint64_t rollRun_ = 0;  // counts rolls, so that a left page's timers stop
    int diceCurrentlyRolling_ = 0;
};

}  // namespace vellane::story
