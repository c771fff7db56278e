/*
 * Builds the clip that announces a roll, fades it in and takes it away on a click. makeRollOverlay
 * puts a backdrop and the result of content() into container_; content() fills the texts, then
 * adds a starburst for a maximum roll, and last the dice. container_ is the overlay most recently
 * built, and shown_ follows it only when the fade has ended, so for a while the two can name
 * different clips. The callbacks of the fade and the starburst hold weak pointers and test them,
 * because the clip may have gone by the time they run.
 */
#include "dice/RollOverlay.h"

#include "dice/rules/Tumble.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/TextField.h"
#include "platform/stage/Tween.h"
#include "shell/After.h"

namespace vellane::dice {

using stage::ClipLibrary;
using stage::ClipPtr;
using stage::TweenProperty;

namespace {
// Used both for measuring and for drawing, so the layout fits the dice: art 100 wide takes up 40.
constexpr double kDieScale = 0.4;
// One sixth of a second.
constexpr double kFadeSeconds = 8.0 / 48;
constexpr double kStarburstSize = 180;
constexpr double kRaise = 25;

// Keeps turning while it is on screen.
void turnForever(const ClipPtr& burst) {
    burst->setRotation(0);
    // Weak, so the callback does not own the clip; the chain ends at the first turn that finds it
    // gone or without a parent.
    std::weak_ptr<stage::Clip> weak = burst;
    stage::tween(burst, {{TweenProperty::Rotation, 90}}, {.seconds = 1, .onComplete = [weak] {
                                                              if (auto b = weak.lock(); b && b->parent())
                                                                  turnForever(b);
                                                          }});
}

std::string dieClass(std::int64_t faces) {
    return "D" + std::to_string(faces);
}
}  // namespace

RollOverlay::RollOverlay(RandomRange random) : random_(std::move(random)) {}

RollOverlay::~RollOverlay() {
    *alive_ = false;
}

ClipPtr RollOverlay::content(const Roll& roll, const QString& roller, Replay replay) {
    ClipPtr cnt = ClipLibrary::make("YouRolled_pgCNT");
    cnt->setName("YouRolled_pgCNT");
    ClipPtr msg = cnt->child("msg");
    const OverlayWords words = overlayWords(roll, roller, replay);
    auto uRolled = msg->field("uRolled");
    uRolled->setText(words.uRolled);
    // Up is negative, so a field at 60 moves to 35.
    if (words.raised) uRolled->setY(uRolled->y() - kRaise);
    msg->field("theRoll")->setText(words.theRoll);
    msg->field("onWut")->setText(words.onWut);
    msg->field("lowHigh")->setText(words.lowHigh);
    if (roll.isMaximum()) addStarburst(*msg);
    // Comes last, because the first row of dice is placed below the height cnt has with the
    // message filled in.
    addDice(*cnt, roll, replay);
    return cnt;
}

void RollOverlay::addStarburst(stage::Clip& msg) {
    ClipPtr burst = ClipLibrary::make("Starburst");
    burst->setName("Starburst");
    burst->setAlpha(0.15);
    burst->setBlendMode(stage::BlendMode::Layer);
    burst->setWidth(kStarburstSize);
    burst->setHeight(kStarburstSize);
    // These bounds are in msg's coordinates, the same ones the burst uses as a child of msg.
    const QRectF total = msg.field("theRoll")->boundsInParent();
    burst->setX(total.center().x());
    burst->setY(total.center().y());
    // Index 0 puts the burst behind the texts.
    msg.addChildAt(burst, 0);
    turnForever(burst);
}

void RollOverlay::addDice(stage::Clip& cnt, const Roll& roll, Replay replay) {
    const std::int64_t faces = roll.set.dieValue;
    // Only measured, never added to the overlay. One die is enough, since the whole set has the
    // same number of faces.
    ClipPtr probe = ClipLibrary::make(dieClass(faces));
    const double dieW = probe->width() * kDieScale;
    const double dieH = probe->height() * kDieScale;
    ClipPtr msg = cnt.child("msg");
    ClipPtr chip;
    if (roll.set.bonus != 0) {
        chip = ClipLibrary::make("AmtBonus");
        chip->setName("AmtBonus");
        chip->setAlpha(0.5);
        // A negative number brings its own sign: 3 gives +3 and -2 gives -2. A bonus of 0 makes no
        // chip at all.
        chip->field("txt")->setText((roll.set.bonus > 0 ? "+" : "") + QString::number(roll.set.bonus));
        chip->setScale(1.5);
    }
    // The chip's text width is multiplied here by the 1.5 the chip was scaled with, so the two
    // factors must change together.
    const DiceLayout layout = layDice({.dice = roll.indivRolls.size(),
                                       .dieWidth = dieW,
                                       .dieHeight = dieH,
                                       .msgX = msg->x(),
                                       .msgWidth = msg->width(),
                                       .firstRowY = msg->y() + cnt.height(),
                                       .bonusChip = chip != nullptr,
                                       .chipHeight = chip ? chip->height() : 0,
                                       .chipTextWidth = chip ? chip->field("txt")->textWidth() * 1.5 : 0});
    // Each row is a clip of its own, so the positions of dice and chip count from their row and
    // not from cnt.
    std::vector<ClipPtr> rows;
    for (const QPointF& at : layout.rows) {
        ClipPtr row = stage::Clip::make("rDL");
        row->setX(at.x());
        row->setY(at.y());
        cnt.addChild(row);
        rows.push_back(row);
    }
    for (std::size_t i = 0; i < roll.indivRolls.size(); ++i) {
        const std::int64_t value = roll.indivRolls[i];
        ClipPtr die = ClipLibrary::make(dieClass(faces));
        die->setName(dieClass(faces));
        die->setScale(kDieScale);
        die->setBlendMode(stage::BlendMode::Layer);
        die->setX(layout.inRow[i].x());
        die->setY(layout.inRow[i].y());
        die->field("txt")->setText(QString::number(value));
        // rowOf holds row indexes: with 0, 0, 1 the third die goes into the second row.
        rows[static_cast<std::size_t>(layout.rowOf[i])]->addChild(die);
        // A replay gives the die its final alpha here; a fresh roll leaves that to the end of the
        // tumble.
        if (replay == Replay::Yes)
            die->setAlpha(dieMark(value, faces));
        else
            animDie(die, value, faces);
    }
    if (chip) {
        chip->setX(layout.chip->x());
        chip->setY(layout.chip->y());
        rows.back()->addChild(chip);
    }
}

void RollOverlay::animDie(const ClipPtr& die, std::int64_t value, std::int64_t faces) {
    die->setAlpha(0.6);
    // An empty list of steps would settle the die at once.
    auto steps = std::make_shared<std::vector<TumbleStep>>(tumble(die->totalFrames(), random_));
    // The function knows itself only weakly: a strong pointer stored inside it would form a cycle,
    // and neither it nor the die would ever be freed.
    auto next = std::make_shared<std::function<void(std::size_t)>>();
    // The chain holds the die, so a die whose overlay has gone finishes unseen.
    *next = [die, steps, value, faces, weakNext = std::weak_ptr(next)](std::size_t k) {
        // One past the last step: with three steps, calls 0 to 2 tumble the die and call 3 settles
        // it.
        if (k == steps->size()) {
            die->gotoAndStop(1);
            die->field("txt")->setText(QString::number(value));
            die->setRotation(0);
            die->setAlpha(dieMark(value, faces));
            return;
        }
        const TumbleStep& s = (*steps)[k];
        die->gotoAndStop(s.frame);
        die->field("txt")->setText({});
        die->setRotation(s.rotation);
        // This succeeds because the caller holds the function strongly: animDie's local variable
        // for the first step, the timer's closure for the later ones.
        auto again = weakNext.lock();
        shell::after(s.waitMs, [again, k] {
            if (again) (*again)(k + 1);
        });
    };
    // Each step's timer holds the chain until the die has settled.
    (*next)(0);
}

void RollOverlay::makeRollOverlay(const Roll& roll, const QString& roller, Replay replay,
                                  const OverlayPlace& place, std::function<void()> shown) {
    // The earlier overlay goes at once and without a fade, even if it was still fading in itself.
    if (container_ && container_->parent()) container_->parent()->removeChild(*container_);
    container_ = stage::Clip::make("rollOverlay");
    ClipPtr backdrop = ClipLibrary::make(place.widescreen ? "Blank_ws" : "Blank_pg");
    backdrop->setName("backdrop");
    backdrop->setAlpha(0.9);
    backdrop->setX(place.backdrop.x());
    backdrop->setY(place.backdrop.y());
    backdrop->setWidth(place.backdrop.width());
    backdrop->setHeight(place.backdrop.height());
    ClipPtr cnt = content(roll, roller, replay);
    cnt->setScale(place.contentScale);
    container_->addChild(backdrop);
    container_->addChild(cnt);
    container_->setAlpha(0);
    if (place.index < 0)
        place.parent->addChild(container_);
    else
        place.parent->addChildAt(container_, place.index);
    stage::tween(container_, {{TweenProperty::Alpha, 1}},
                 {.seconds = kFadeSeconds,
                  .ease = stage::Ease::SineIn,
                  .onComplete = [this, alive = std::weak_ptr(alive_), faded = std::weak_ptr(container_),
                                 shown = std::move(shown)] {
                      // alive_ is released together with this object, so lock() fails once the
                      // object has been destroyed.
                      if (!alive.lock()) return;
                      // A newer roll, or the close of this one, overtook the fade.
                      auto clip = faded.lock();
                      if (!clip || clip != container_) return;
                      // Until here a click on the overlay closes nothing: the listener is added
                      // below, and killRollOverlay acts only on shown_.
                      shown_ = clip;
                      shown_->addEventListener(stage::EventType::Click, [this] { killRollOverlay(); });
                      if (shown) shown();
                  }});
}

void RollOverlay::killRollOverlay() {
    // An overlay that is still fading in is not in shown_ yet and is left alone.
    if (!shown_) return;
    shown_->removeEventListeners(stage::EventType::Click);
    // There is no parent if makeRollOverlay has already taken this clip out for a newer roll.
    if (shown_->parent()) shown_->parent()->removeChild(*shown_);
    // A roll made by the same click keeps the overlay it is fading in.
    if (container_ == shown_) container_.reset();
    shown_.reset();
}

}  // namespace vellane::dice
