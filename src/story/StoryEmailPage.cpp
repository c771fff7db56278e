// The e-mail page: the running list or a random one, to the user's own
// address or another, through the relay or, failing that, a mail link.

#include "story/StoryTools.h"

#include "core/events/ListenerRegistry.h"
#include "platform/stage/TextField.h"
#include "shell/InputBox.h"
#include "shell/Shell.h"
#include "story/StoryMailer.h"

namespace vellane::story {

namespace {
constexpr double inactiveAlpha = 0.35;
}

// Starts a fresh Visit before anything else, because setInstr and the click handlers all work
// through visit_. The tool comes from whatStory, set by the page the user was on; a word that
// names no tool falls back to Names.
void StoryTools::setUpStoryToolsEmail() {
    auto page = content();
    visit_ = std::make_unique<Visit>();
    visit_->tool = toolFromWhatStory(whatStory).value_or(StoryTool::Names);
    const QString own = services_.currentEmail ? services_.currentEmail() : QString();
    shell::setTextField(shell_.context().registry, page->child("email"), own);
    if (visit_->tool == StoryTool::Stats) {
        // For the running choice only the last of these rolls is mailed, hence the changed
        // caption.
        visit_->stats = statsList;
        page->child("yourRunningList_btn")->field("txt")->setText("Your\rLast Roll");
    }
    wire(
        page, "back_btn", [this] { clickSTBack(); }, "clickSTBack");
    wire(
        page, "email_btn", [this] { pressEmailBtn(); }, "pressEmailBtn");
    for (const auto& [choice, random] :
         {std::pair{"yourRunningList_btn", false}, std::pair{"aRandomList_btn", true}}) {
        page->child(choice)->setBlendMode(stage::BlendMode::Layer);
        // Each handler keeps its own copy of the choice, as it runs long after the loop's pair is
        // gone.
        const bool doR = random;
        wire(
            page, choice,
            [this, doR] {
                visit_->doRandom = doR;
                setInstr();
            },
            "clickList");
    }
    // Must run before the first press of the e-mail button, which reads the plan made here.
    setInstr();
}

// Rebuilds the plan from the current choice, then shows it: the chosen button at full alpha, the
// other dimmed. It runs once at set-up and again after each choice, so the plan on screen is the
// one that is sent.
void StoryTools::setInstr() {
    auto page = content();
    const int running = static_cast<int>(listOf(visit_->tool).size());
    visit_->plan = planMail(visit_->tool, visit_->doRandom, running);
    // formatTxt takes a pointer to the text, so it gets a copy and the plan keeps its own wording.
    QString instruction = visit_->plan.instruction;
    shell_.context().formatTxt(page->field("instr"), &instruction);
    page->child("aRandomList_btn")->setAlpha(visit_->doRandom ? 1 : inactiveAlpha);
    page->child("yourRunningList_btn")->setAlpha(visit_->doRandom ? inactiveAlpha : 1);
}

void StoryTools::pressEmailBtn() {
    auto page = content();
    const QString recipient = shell::boxText(page->child("email"));
    // A bad address ends the press before anything is sent; page and choice stay, so the user can
    // correct it.
    if (!isEmailGood(recipient)) {
        shell_.dialog("BB", "There are few magicks that allow us to send messages to a flawed email address.",
                      {.btnTxt = QString()});
        return;
    }
    const QString own = services_.currentEmail ? services_.currentEmail() : QString();
    const QString user = services_.currentUserName ? services_.currentUserName() : QString();
    QString opening = visit_->plan.opening;
    // Mail to someone else opens with lines that tell who sent it; mail to oneself goes without
    // them.
    if (!isOwnAddress(recipient, own)) opening = senderLines(user, own, services_.productUrl) + opening;
    // The dialog below needs the tool and count after setUpPage, so they are copied first.
    // makeStoryEmail still reads visit_ itself and therefore has to come before the page change.
    const Visit visit = *visit_;
    makeStoryEmail(visit.tool, opening, visit.plan.count, recipient);
    shell_.setUpPage(toolInfo(visit.tool).page);
    const QString kind = kindWords(visit.tool);
    shell_.dialog("BB",
                  "You have sent\r" + QString::number(visit.plan.count) + " " +
                      (visit.plan.count == 1 ? singularKind(kind) : kind) + " to\r" + recipient + ".",
                  {.btnTxt = QString()});
}

void StoryTools::makeStoryEmail(StoryTool tool, const QString& opening, int num, const QString& recipient) {
    QString text;
    if (tool == StoryTool::Stats) {
        // A random mail rolls num new blocks; a running one holds at most one, the latest, and
        // none if nothing was rolled.
        std::vector<StatBlock> blocks;
        if (visit_->doRandom)
            for (int i = 0; i < num; ++i) blocks.push_back(rollStatBlock(random_));
        else if (!visit_->stats.empty())
            blocks.push_back(visit_->stats.back());
        text = statsMailText(opening, blocks, num);
    } else {
        QStringList entries;
        if (visit_->doRandom) {
            for (int i = 0; i < num; ++i) entries << mailedEntry(tool, generate(tool, false));
        } else {
            const QStringList& list = listOf(tool);
            // Walks from back to front, so a list of A, B, C is mailed as C, B, A.
            for (auto it = list.crbegin(); it != list.crend(); ++it) entries << mailedEntry(tool, *it);
        }
        text = storyMailText(opening, entries, num);
    }
    const QString own = services_.currentEmail ? services_.currentEmail() : QString();
    // Answers go to the user's own address, which is empty when no currentEmail is supplied.
    mailer_->send({.recipient = recipient,
                   .subject = mailSubject(toolInfo(tool).whatStory),
                   .text = text,
                   .replyTo = own});
}

}  // namespace vellane::story
