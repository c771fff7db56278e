// The stat roller: six rows of four dice, the lowest dropped, each row
// tumbling in turn.

#include "story/StoryTools.h"

#include "platform/stage/TextField.h"
#include "platform/stage/Tween.h"
#include "shell/After.h"
#include "shell/Shell.h"

namespace vellane::story {

namespace {

// The clips count from 1 and the code from 0: row 0, column 3 is "dr1c4", and the total of row 0
// is "r1_t".
std::string dieName(int row, int col) {
    return "dr" + std::to_string(row + 1) + "c" + std::to_string(col + 1);
}
std::string totalName(int row) {
    return "r" + std::to_string(row + 1) + "_t";
}

// The total box: gold marks for 18, red for 3, the plain figure otherwise.
void showTotal(const stage::ClipPtr& box, int total) {
    const TotalMark mark = totalMark(total);
    const QString text = QString::number(total);
    box->setBlendMode(stage::BlendMode::Layer);
    // All three fields get the figure, and visibility then picks the one that shows, so a box can
    // change its mark from roll to roll without leftovers.
    box->field("txt")->setText(text);
    box->field("val_gold")->setText(text);
    box->field("val_red")->setText(text);
    box->field("txt")->setVisible(mark == TotalMark::Plain);
    for (const char* gold : {"bb_gold", "val_gold"}) box->find(gold)->setVisible(mark == TotalMark::Gold);
    for (const char* red : {"bb_red", "val_red"}) box->find(red)->setVisible(mark == TotalMark::Red);
}

// Brings a die to rest: undoes the frame, the tilt and the blank text that tumble gives it.
void showFace(const stage::ClipPtr& die, int value) {
    die->gotoAndStop(1);
    die->setRotation(0);
    die->field("txt")->setText(QString::number(value));
}

}  // namespace

void StoryTools::setUpST_stats() {
    auto page = content();
    whatStory = toolInfo(StoryTool::Stats).whatStory;
    wire(
        page, "rollAgain_btn", [this] { rollthestats(false); }, "clickRollAgain");
    wire(
        page, "quickRoll_btn", [this] { rollthestats(true); }, "clickQuickRoll");
    wire(
        page, "email_btn", [this] { openEmailPage(StoryTool::Stats); }, "clickEmailBtn");
    wire(
        page, "back_btn", [this] { clickSTBack(); }, "clickSTBack");
    page->field("rolledTimes")->setText(QString());
    // A return to the page shows the last block again without a roll or a higher count; only an
    // empty list, as on the first visit or after sign-out, starts a roll.
    if (statsList.empty())
        rollthestats(false);
    else
        setthestats();
    firstVisitTutorial("st-stats");
}

// Shows the newest block at once, without tumbling. statsList must not be empty, because back() on
// an empty vector is undefined; setUpST_stats checks this first.
void StoryTools::setthestats() {
    auto page = content();
    page->field("rolledTimes")->setText(rolledTimesText(numberOfStatsRolled));
    const StatBlock& block = statsList.back();
    for (int row = 0; row < 6; ++row) {
        const StatRow& stat = block[static_cast<std::size_t>(row)];
        for (int col = 0; col < 4; ++col) {
            auto die = page->child(dieName(row, col));
            die->setBlendMode(stage::BlendMode::Layer);
            showFace(die, stat.dice[static_cast<std::size_t>(col)]);
            die->setAlpha(col == stat.dropped ? tumble::inactiveAlpha : 1);
        }
        auto box = page->child(totalName(row));
        showTotal(box, stat.total());
        box->setAlpha(1);
    }
}

// Draws and records the whole block up front; the tumbling that follows only reveals it. Leaving
// the page halfway therefore loses no result, and setthestats can show it on return.
void StoryTools::rollthestats(bool instaRoll) {
    auto page = content();
    ++numberOfStatsRolled;
    page->field("rolledTimes")->setText(rolledTimesText(numberOfStatsRolled));
    shell_.blockers().hitBlockersOn("rollthestats");
    // Kept in a member because the delayed steps in rollRow and tumble read it long after this
    // method has returned.
    rolling_ = rollStatBlock(random_);
    for (int row = 0; row < 6; ++row) {
        const StatRow& stat = rolling_[static_cast<std::size_t>(row)];
        for (int col = 0; col < 4; ++col) {
            auto die = page->child(dieName(row, col));
            die->setBlendMode(stage::BlendMode::Layer);
            // Dice and totals stay hidden until rollRow fades in their row.
            die->setAlpha(0);
        }
        auto box = page->child(totalName(row));
        showTotal(box, stat.total());
        box->setAlpha(0);
    }
    statsList.push_back(rolling_);
    statsPage_ = page;
    // The new run number makes the timers of an earlier roll stop at their next check, so two
    // rolls cannot drive the same dice.
    rollRow(++rollRun_, 0, instaRoll);
}

// Reveals one row and starts its four dice. The last die to land calls this again for the next
// row, and the call with row 6 ends the chain.
void StoryTools::rollRow(std::uint64_t roll, int row, bool quick) {
    auto page = statsPage_.lock();
    if (roll != rollRun_ || row >= 6 || !page) return;
    const StatRow& stat = rolling_[static_cast<std::size_t>(row)];
    const auto flips = tumble::flipCounts(random_, quick);
    const double seconds = quick ? tumble::quickDieTweenTime : tumble::dieTweenTime;
    // Must be set before the first tumble call, since each die that lands takes one off and the
    // one that reaches 0 starts the next row.
    diceCurrentlyRolling_ = 4;
    for (int col = 0; col < 4; ++col) {
        auto die = page->child(dieName(row, col));
        // The dropped die fades in only as far as inactiveAlpha, so it is marked out while still
        // tumbling.
        stage::tween(die, {{stage::TweenProperty::Alpha, col == stat.dropped ? tumble::inactiveAlpha : 1.0}},
                     {.seconds = seconds, .ease = stage::Ease::SineIn});
    }
    stage::TweenOptions boxFade{.seconds = seconds, .ease = stage::Ease::SineIn};
    // Only the sixth row carries the release of the blocker, 250 ms after its total has faded in.
    if (row == 5)
        boxFade.onComplete = [this] {
            shell::after(250, [this] { shell_.blockers().hitBlockersOff("rollthestats"); });
        };
    stage::tween(page->child(totalName(row)), {{stage::TweenProperty::Alpha, 1}}, boxFade);
    for (int col = 0; col < 4; ++col)
        tumble(roll, row, col, flips[static_cast<std::size_t>(col)], 0,
               page->child(dieName(row, col))->currentFrame(), quick);
}

// One step of one die, which then schedules the next. With flips at 3, steps 0, 1 and 2 show
// random frames and step 3 shows the rolled value.
void StoryTools::tumble(std::uint64_t roll, int row, int col, int flips, int flip, int previousFrame,
                        bool quick) {
    auto page = statsPage_.lock();
    // Checked at every step, because a timer may wake after a new roll has begun or the page has
    // gone.
    if (roll != rollRun_ || !page) return;
    auto die = page->child(dieName(row, col));
    if (flip == flips) {
        showFace(die, rolling_[static_cast<std::size_t>(row)].dice[static_cast<std::size_t>(col)]);
        if (--diceCurrentlyRolling_ == 0) rollRow(roll, row + 1, quick);
        return;
    }
    const int frame = tumble::nextFrame(random_, die->totalFrames(), previousFrame);
    die->gotoAndStop(frame);
    die->field("txt")->setText(QString());
    die->setRotation(tumble::tumbleRotation(random_));
    shell::after(tumble::holdMs(flip), [this, roll, row, col, flips, flip, frame, quick] {
        tumble(roll, row, col, flips, flip + 1, frame, quick);
    });
}

}  // namespace vellane::story
