/*
 * Runs the panel in which a chat message is written: who speaks, with which verb, to whom, openly
 * or in secret, and the text itself. setUpChatMaker must run first, since it makes the preview
 * timer, measures the drawn layout and wires the clicks that drive the rest. A change of mode
 * flows down through setUpWhichBtn, setUpWhos, clickTheGroup and setUpRecipients, and ends, like
 * the other choices, in restartPreview, which redraws the sentence above the field after a pause.
 * Sending gathers the same state into a Composed and hands its body to the store. Tween and post
 * callbacks may run after the composer is gone, so those that touch it test alive_ first.
 */
#include "chat/pages/Composer.h"

#include "FWS/FwsMath.h"
#include "chat/ChatStore.h"
#include "chat/pages/BubbleList.h"
#include "chat/pages/ChatContext.h"
#include "chat/pages/ChatRoom.h"
#include "chat/rules/PostBody.h"
#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "platform/stage/TextField.h"
#include "platform/stage/Timer.h"
#include "platform/stage/Tween.h"
#include "shell/Shell.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace vellane::chat {

using stage::ClipPtr;
using stage::EventType;
using stage::Handler;
using stage::TweenProperty;

namespace {
constexpr double kInactiveAlpha = 0.35;
// Gives 0.525, so an unchosen slot is dim yet brighter than an inactive control at 0.35.
constexpr double kOffSlot = kInactiveAlpha * 1.5;
constexpr double kPlaceholderAlpha = 0.45;
constexpr double kTypingAlpha = 0.65;
constexpr double kPrivateSeconds = 0.35;
constexpr double kPanelSeconds = 1;
// 8/36 is about 0.22 seconds, the length of the label slides and the preview's fade.
constexpr double kFi = 8.0 / 36;
constexpr double kSlide = 14;
const QString kChatTitle = QStringLiteral("Chat");

// The id a speaking-name label carries.
struct LabelToken {
    // Stays 0 when there is no speaker to take an id from.
    std::int64_t tokenId = 0;
};
}  // namespace

// Stores its arguments and touches no clip; the timer stays null until setUpChatMaker, which is
// why several methods test it before use.
Composer::Composer(ChatContext& context, ChatRoom& room, ClipPtr maker)
    : ctx_(context), room_(room), maker_(std::move(maker)) {}

// Undoes what reaches beyond the composer: the input block of a switch still sliding, the timer,
// and the listeners that call into this object. The weak pointers held by running tweens expire
// once alive_ is destroyed with the other members.
Composer::~Composer() {
    *alive_ = false;
    if (switchHold_) ctx_.shell.blockers().release(switchHold_);
    if (updateInfoLineTimer_) updateInfoLineTimer_->stop();
    // The stage is shared with the rest of the shell, so its key listeners would go on calling a
    // destroyed composer if they stayed.
    ctx_.shell.context().registry.removeEL(ctx_.shell.context().stage, EventType::KeyUp,
                                           Handler(this, &Composer::checkSendBtn));
    ctx_.shell.context().registry.removeEL(ctx_.shell.context().stage, EventType::KeyUp,
                                           Handler(this, &Composer::fitField));
    // The panel may outlive the composer while its page fades.
    if (auto box = std::dynamic_pointer_cast<stage::Clip>(maker_->find("descriptionTxt")))
        if (auto field = box->find("txt"))
            ctx_.shell.context().registry.removeEL(field, EventType::Change,
                                                   Handler(this, &Composer::fitField));
}

void Composer::wire(const ClipPtr& target, std::function<void()> action, const char* name) {
    ctx_.shell.context().registry.addEL(target, EventType::Click, Handler(std::move(action)), name);
}

void Composer::modal(const QString& message) {
    auto& shell = ctx_.shell;
    shell.overlay().makeCancelOverlay({.btnTxt = ""});
    shell.setUpBB(
        kChatTitle, "message", shell.context().words(message),
        [&shell] { shell.overlay().clickCancelOverlay(); }, true, true);
}

// The number of slots drawn in the recipients clip is the page size, so the artwork decides how
// many names a page holds.
int Composer::recipientMax() const {
    return maker_->child("recipients")->numChildren();
}

QString Composer::fieldText() const {
    return maker_->child("descriptionTxt")->field("txt")->text();
}

QString Composer::verb() const {
    return chatVerbs().at(verbInd_);
}

// Empty when nobody can speak. Otherwise whoFromInd_ must lie within whoFrom_, which setUpFromName
// and clickVarArrow see to.
QString Composer::speaker() const {
    return whoFrom_.empty() ? QString() : whoFrom_[static_cast<std::size_t>(whoFromInd_)].name;
}

// A text equal to the current placeholder counts as nothing typed, so placeholder_ and the field
// have to be changed together.
bool Composer::canSend() const {
    const QString text = fieldText();
    return !text.isEmpty() && text != placeholder_;
}

// The order matters: the timer must exist before the first preview is asked for, privateX_ must be
// read before the switch is moved, and cmy_ and drawn_ must be set before newPlaceholder, which
// lays out the field from them.
void Composer::setUpChatMaker() {
    auto& shell = ctx_.shell;
    auto& registry = shell.context().registry;
    const auto& layout = shell.context().layout;
    // The owner of the game starts in account mode, others in token mode; setUpWhos falls back to
    // accounts when the user has no token to speak with.
    showWhich_ = room_.ownsGame() ? ShowWhich::Accounts : ShowWhich::Tokens;
    // One shot of 500 ms, so the preview follows half a second after the last change.
    updateInfoLineTimer_ = std::make_unique<stage::Timer>(500, 1);
    registry.addEL(*updateInfoLineTimer_, EventType::TimerComplete,
                   Handler(this, &Composer::updateChatInfoLine), "updateChatInfoLineTimerHandler");
    recipientIndex_ = 1;

    auto secret = maker_->child("secretMsg");
    secret->child("lockIcon")->child("rb_lock")->field("rbTxt")->setText({});
    wire(
        secret, [this] { clickSecretMsg(); }, "clickSecretMsg");
    // The resting place has to be taken before resetPrivateBtn, which slides the switch to
    // privateX_.
    privateX_ = secret->x();
    resetPrivateBtn();

    wire(
        maker_->child("showTokens_btn"), [this] { clickShowWhich(ShowWhich::Tokens); }, "clickShowWhich");
    wire(
        maker_->child("showAccounts_btn"), [this] { clickShowWhich(ShowWhich::Accounts); }, "clickShowWhich");
    // Fills the speaker and recipient lists, draws the first page and starts the preview timer.
    setUpWhichBtn();

    maker_->child("infoLine")->setMouseEnabled(false);
    auto pages = maker_->child("pgID");
    wire(
        pages->child("pgBck"), [this] { scrollRecipients(-1); }, "scrollRecipients");
    wire(
        pages->child("pgFwd"), [this] { scrollRecipients(1); }, "scrollRecipients");

    auto values = maker_->child("chatVariables");
    // The verb is written here because the rebuild of the lists refreshes the speaker's label but
    // not this one.
    values->child("verb_chatVar")->field("txt")->setText(verb());
    wire(
        maker_->child("verbUp"), [this] { clickVarArrow(false, -1); }, "clickVarArrow");
    wire(
        maker_->child("verbDown"), [this] { clickVarArrow(false, 1); }, "clickVarArrow");
    wire(
        maker_->child("fromWhoUp"), [this] { clickVarArrow(true, -1); }, "clickVarArrow");
    wire(
        maker_->child("fromWhoDown"), [this] { clickVarArrow(true, 1); }, "clickVarArrow");

    wire(
        maker_->child("back_btn"), [this] { closeChatMaker(); }, "closeChatMaker");
    auto content = room_.content();
    // Stacks the panel beneath chatRB, so that clip covers it where they overlap.
    content->setChildIndex(*maker_, content->childIndex(*content->child("chatRB")) - 1);
    // The resting y, 152 above the bottom edge before the division by appResizer. With a bottom of
    // 952 and a resizer of 2 it is (952 - 152) / 2 = 400.
    cmy_ = (layout.bottomAlign() - 152) / core::Layout::appResizer;
    maker_->setY(cmy_);
    wire(
        maker_->child("hit"), [this] { openChatMaker(); }, "openChatMaker");

    auto box = maker_->child("descriptionTxt");
    auto field = box->field("txt");
    auto send = maker_->child("send_btn");
    auto sheet = maker_->child("paper");
    // Measured once, before fitField first stretches anything; later layouts are worked out from
    // these values and not from the current sizes, so repeated calls do not add up.
    drawn_ = {.top = box->y(),
              .restingHeight = field->height(),
              .wellExtra = box->child("well")->height() - field->height(),
              .sendY = send->y(),
              .sendGap = send->y() - (box->y() + box->child("well")->y() + box->child("well")->height()),
              .sheetScaleY = sheet->scaleY(),
              .sheetHeight = sheet->height()};
    registry.addEL(field, EventType::Change, Handler(this, &Composer::fitField), "fitChatMsg");
    registry.addEL(shell.context().stage, EventType::KeyUp, Handler(this, &Composer::fitField), "fitChatMsg");
    newPlaceholder();
    // Clears the field only when it still shows the placeholder, so a message begun earlier
    // survives a new focus.
    registry.addEL(field, EventType::FocusIn, Handler([this, box] {
                       auto f = box->field("txt");
                       if (f->text() == placeholder_) f->setText({});
                       box->setAlpha(kTypingAlpha);
                   }),
                   "descriptionFocusIn");
    // Trims the text on leaving, so one of blanks alone becomes empty and gives way to the
    // placeholder. The button is checked last, against the final text.
    registry.addEL(field, EventType::FocusOut, Handler([this, box] {
                       auto f = box->field("txt");
                       f->setText(f->text().trimmed());
                       if (f->text().isEmpty()) {
                           f->setText(placeholder_);
                           box->setAlpha(kPlaceholderAlpha);
                       }
                       checkSendBtn();
                   }),
                   "outChatMsg");
    registry.addEL(shell.context().stage, EventType::KeyUp, Handler(this, &Composer::checkSendBtn),
                   "upChatMsg");
    wire(
        maker_->child("theGroup"), [this] { clickTheGroup(); }, "clickTheGroup");
    wire(
        maker_->child("send_btn"),
        [this] {
            // Needed here as well because checkSendBtn merely dims the button, which still takes
            // clicks.
            if (canSend())
                sendTheChat();
            else
                modal(
                    "While the default chat message is rather well written, you should probably send your "
                    "own "
                    "message\rto your fellows.");
        },
        "sendBtn");
    checkSendBtn();
}

// Overwrites whatever the field held, a draft included, and refits it to the new text. It needs at
// least one default message to choose from.
void Composer::newPlaceholder() {
    const auto& texts = defaultChatMsg();
    placeholder_ = ctx_.shell.context().words(
        texts.at(static_cast<qsizetype>(fws::fwsMath::getRand(ctx_.random, texts.size() - 1))));
    auto box = maker_->child("descriptionTxt");
    box->field("txt")->setText(placeholder_);
    box->setAlpha(kPlaceholderAlpha);
    fitField();
}

double Composer::lowestSendY() const {
    // The panel is raised to raisedY and rests at cmy_, with only its strip
    // showing above the bottom bar; the button stays clear of the bar and
    // of the title ribbon that stands on its edge.
    constexpr double kStrip = 56, kClear = 24;
    // The bar's top edge in the panel's own coordinates once raised. With cmy_ 500 and raisedY 100
    // it is 500 + 56 - 100 = 456; a button 40 high may then go down to 456 - 40 - 24 = 392, but is
    // never held above its drawn place.
    const double barTop = cmy_ + kStrip - raisedY;
    return std::max(drawn_.sendY, barTop - maker_->child("send_btn")->height() - kClear);
}

// Grows the field with its text, then moves the well's edge, the send button and the paper to
// match. It uses drawn_.top rather than the box's y, which may be in the middle of a tween.
void Composer::fitField() {
    auto box = maker_->child("descriptionTxt");
    auto field = box->field("txt");
    auto well = box->child("well");
    auto send = maker_->child("send_btn");
    // How far the well reaches below the text's box.
    const double wellBelow = well->y() + drawn_.wellExtra - field->y();
    // The field height at which the button lands exactly on lowestSendY. With button limit 290,
    // gap 20, wellBelow 5, top 100 and field y 5 it is 160.
    const double most = lowestSendY() - drawn_.sendGap - wellBelow - drawn_.top - field->y();
    const double wanted = field->textHeight() + 6;
    double height = std::max(drawn_.restingHeight, std::min(wanted, most));
    if (wanted > height && field->numLines() > 0) {
        // A text longer than the room scrolls by whole lines, none cut in half.
        const double line = field->textHeight() / field->numLines();
        // Keeps a margin of 4 plus whole lines, and at least one line. At a height of 160 and
        // lines of 20, floor(156 / 20) = 7 lines give 144. This can fall below restingHeight.
        height = std::max(line + 4, 4 + std::floor((height - 4) / line) * line);
    }
    field->setHeight(height);
    well->setHeight(height + drawn_.wellExtra);
    // The lower bound keeps the button from rising above its drawn place when rounding to whole
    // lines has made the field shorter.
    const double sendY =
        std::max(drawn_.sendY, drawn_.top + field->y() + height + wellBelow + drawn_.sendGap);
    send->setY(sendY);
    auto sheet = maker_->child("paper");
    const double grown = sendY - drawn_.sendY;
    // Stretches the paper by as much as the button went down: a drawn height of 300 and 84 of
    // growth give 384 / 300, or 1.28 times the drawn scale.
    sheet->setScaleY(drawn_.sheetScaleY * (drawn_.sheetHeight + grown) / drawn_.sheetHeight);
}

void Composer::checkSendBtn() {
    maker_->child("send_btn")->setAlpha(canSend() ? 1 : kInactiveAlpha);
}

// Lights the button of the current mode and rebuilds the lists for it, which drops the recipients
// chosen so far.
void Composer::setUpWhichBtn() {
    maker_->child("showTokens_btn")
        ->setAlpha(showWhich_ == ShowWhich::Tokens && tokensOffered_ ? 1 : kInactiveAlpha);
    maker_->child("showAccounts_btn")->setAlpha(showWhich_ == ShowWhich::Accounts ? 1 : kInactiveAlpha);
    setUpWhos();
}

// Rebuilds both lists for the current mode from the store's chatters; an unknown room, or one
// without an entry, counts as having none.
void Composer::setUpWhos() {
    recipientIndex_ = 1;
    const auto key = room_.roomKey();
    const auto& chatters = ctx_.store.chatters();
    // Static so that the pointers placed in the input stay valid for the calls below.
    static const std::vector<Chatter> none;
    const ComposerInput in{.to = key && chatters.to.count(*key) ? &chatters.to.at(*key) : &none,
                           .from = key && chatters.from.count(*key) ? &chatters.from.at(*key) : &none,
                           .ownTokens = room_.chattableTokens(),
                           .ownsGame = room_.ownsGame(),
                           .account = ctx_.services.currentUser(),
                           .userName = ctx_.services.currentUserName()};
    recipientList_ = recipientsFor(showWhich_, in);
    whoFrom_ = speakersFor(showWhich_, in);
    if (showWhich_ == ShowWhich::Tokens && whoFrom_.empty()) {
        // No token of the user in the game: he speaks as his account.
        tokensOffered_ = false;
        showWhich_ = ShowWhich::Accounts;
        setUpWhichBtn();
        // The nested setUpWhichBtn has already run this method in account mode, so going on would
        // repeat the work. It cannot recurse again, since the mode is no longer Tokens.
        return;
    }
    setUpFromName();
    // The chosen names came from the list just replaced, so the choice goes back to the whole
    // group.
    clickTheGroup();
}

void Composer::clickShowWhich(ShowWhich mode) {
    if (mode == ShowWhich::Tokens && !tokensOffered_) {
        modal("To be able to chat using a token name,\ryou must place a character token in the game.");
        return;
    }
    // Clicking the current mode again must not rebuild, or the chosen recipients would be lost.
    if (mode == showWhich_) return;
    showWhich_ = mode;
    setUpWhichBtn();
}

void Composer::setUpFromName() {
    whoFromInd_ = 0;
    auto label = maker_->child("chatVariables")->child("fromWho_chatVar");
    label->field("txt")->setText(speaker());
    label->data<LabelToken>().tokenId = whoFrom_.empty() ? 0 : whoFrom_.front().chatter.tokenId;
    // With fewer than two speakers the arrows have nothing to step through; clickVarArrow ignores
    // them in the same case.
    const double alpha = whoFrom_.size() < 2 ? kInactiveAlpha : 1;
    for (const char* arrow : {"fromWhoUp", "fromWhoDown"}) maker_->child(arrow)->setAlpha(alpha);
}

// Draws the current page in a fresh clip that takes the old one's name, place and depth, so the
// slots start without earlier click handlers. Input is held until the page is complete.
void Composer::setUpRecipients() {
    auto& shell = ctx_.shell;
    auto hold = shell.blockers().hold("setuprecipients");
    if (updateInfoLineTimer_) updateInfoLineTimer_->reset();
    auto old = maker_->child("recipients");
    auto fresh = stage::ClipLibrary::make("Recipients");
    fresh->setName("recipients");
    fresh->setPosition(old->x(), old->y());
    const int at = maker_->childIndex(*old);
    shell.context().registry.killChild(old);
    maker_->addChildAt(fresh, at);
    shell.pages().formatPgTxt(fresh);
    auto secret = maker_->child("secretMsg");
    // The new clip must not end up covering the secret switch, so the switch is brought to the top
    // again.
    maker_->setChildIndex(*secret, maker_->numChildren() - 1);

    const int max = fresh->numChildren();
    for (int i = 0; i < max; ++i) {
        auto slot = std::dynamic_pointer_cast<stage::Clip>(fresh->childAt(i));
        // Pages count from 1: with 8 slots, slot 0 of page 2 is entry 0 + (2 - 1) * 8 = 8.
        const std::size_t index = static_cast<std::size_t>(i + (recipientIndex_ - 1) * max);
        if (index >= recipientList_.size()) {
            slot->field("txt")->setText({});
            slot->setVisible(false);
            continue;
        }
        const QString& name = recipientList_[index].name;
        slot->field("txt")->setText(name);
        // Chosen recipients are matched by name against chosen_, not by slot, so they stay chosen
        // while other pages are shown.
        const bool on =
            std::any_of(chosen_.begin(), chosen_.end(), [&](const Offered& o) { return o.name == name; });
        slot->setAlpha(on ? 1 : kOffSlot);
        wire(
            slot, [this, i] { clickRecipient(i); }, "clickRecipient");
    }
    const int pages = pageCount(recipientList_.size(), max);
    auto line = maker_->child("pgID");
    line->field("idLine")->setText(pages == 1 ? QStringLiteral("Page 1 of 1")
                                              : QString("Page %1 of %2").arg(recipientIndex_).arg(pages));
    line->setAlpha(pages == 1 ? kInactiveAlpha : 1);
    // The group button is lit exactly when no one is chosen, which is also when sendTheChat
    // addresses the whole group.
    maker_->child("theGroup")->setAlpha(chosen_.empty() ? 1 : kOffSlot);
    restartPreview();
    shell.blockers().release(hold);
}

void Composer::scrollRecipients(int dir) {
    recipientIndex_ = stepPage(recipientIndex_, dir, pageCount(recipientList_.size(), recipientMax()));
    setUpRecipients();
}

// Toggles one recipient. The slot is turned into a list index with the same sum setUpRecipients
// used to draw it.
void Composer::clickRecipient(int slot) {
    const std::size_t index = static_cast<std::size_t>(slot + (recipientIndex_ - 1) * recipientMax());
    if (index >= recipientList_.size()) return;
    const Offered picked = recipientList_[index];
    const auto at =
        std::find_if(chosen_.begin(), chosen_.end(), [&](const Offered& o) { return o.name == picked.name; });
    if (at == chosen_.end())
        chosen_.push_back(picked);
    else
        chosen_.erase(at);
    // Removing the last name goes through clickTheGroup, which also makes the message public; a
    // secret message thus keeps at least one chosen recipient.
    if (chosen_.empty()) {
        clickTheGroup();
        return;
    }
    setUpRecipients();
}

void Composer::clickTheGroup() {
    chosen_.clear();
    resetPrivateBtn();
    setUpRecipients();
}

// Also runs the slide when the message is public already, so each call blocks input for
// kPrivateSeconds.
void Composer::resetPrivateBtn() {
    currentChatPrivate_ = false;
    maker_->child("secretMsg")->field("secretMsg")->setText(QStringLiteral("Public\rMessage"));
    moveSwitch(privateX_, kInactiveAlpha, 90);
}

// The switch slides with input blocked; a new move takes over the block of
// the one it interrupts.
void Composer::moveSwitch(double x, double alpha, double lockRotation) {
    auto& blockers = ctx_.shell.blockers();
    if (switchHold_) blockers.release(switchHold_);
    auto hold = blockers.hold("removeHB");
    switchHold_ = hold;
    auto secret = maker_->child("secretMsg");
    // The blockers are captured by reference beside the weak pointer, so the block is lifted even
    // when the composer has gone.
    std::weak_ptr<bool> alive = alive_;
    stage::tween(secret, {{TweenProperty::X, x}, {TweenProperty::Alpha, alpha}},
                 {.seconds = kPrivateSeconds,
                  .ease = stage::Ease::SineIn,
                  .onComplete = [this, alive, hold, &blockers] {
                      blockers.release(hold);
                      // Compared first, so that the end of an older move does not forget the hold
                      // of a newer one.
                      if (!alive.expired() && switchHold_ == hold) switchHold_.reset();
                  }});
    stage::tween(secret->child("lockIcon"), {{TweenProperty::Rotation, lockRotation}},
                 {.seconds = kPrivateSeconds, .ease = stage::Ease::SineIn});
}

// Turns secrecy on only when someone is chosen; otherwise it explains why and changes nothing.
void Composer::clickSecretMsg() {
    if (currentChatPrivate_) {
        resetPrivateBtn();
    } else if (chosen_.empty()) {
        modal(
            "Sending a secret message to the whole group sort of defeats the purpose, doesn't it? Select one "
            "or more individuals to whisper to.");
        return;
    } else {
        currentChatPrivate_ = true;
        maker_->child("secretMsg")->field("secretMsg")->setText(QStringLiteral("Secret\rMessage"));
        moveSwitch(privateX_ + 15, 0.75, 0);
    }
    restartPreview();
}

// Steps through the speakers or the verbs and wraps at both ends.
void Composer::clickVarArrow(bool speaking, int dir) {
    const int count = speaking ? static_cast<int>(whoFrom_.size()) : static_cast<int>(chatVerbs().size());
    if (speaking && count < 2) return;
    int& ind = speaking ? whoFromInd_ : verbInd_;
    // C++ gives a negative remainder for a negative value, hence the second step: from 0 back by 1
    // among 5, -1 % 5 is -1, and (-1 + 5) % 5 is 4.
    ind = ((ind + dir) % count + count) % count;
    auto label = maker_->child("chatVariables")->child(speaking ? "fromWho_chatVar" : "verb_chatVar");
    slideValue(label, speaking ? speaker() : verb(), dir);
}

// Replaces a label with a new one that slides in by kSlide while the old one slides out the same
// way. A positive dir moves both upwards, a negative one downwards.
void Composer::slideValue(const ClipPtr& label, const QString& text, int dir) {
    auto& shell = ctx_.shell;
    auto holder = label->parentPtr();
    auto fresh = stage::ClipLibrary::make("ChatVariable");
    fresh->setName(label->name());
    shell.pages().formatPgTxt(fresh);
    fresh->field("txt")->setText(text);
    // The id is kept on the label clip, so a new speaker label needs its own copy.
    if (label->name() == "fromWho_chatVar" && !whoFrom_.empty())
        fresh->data<LabelToken>().tokenId = whoFrom_[static_cast<std::size_t>(whoFromInd_)].chatter.tokenId;
    const double home = label->y();
    fresh->setPosition(label->x(), home + (dir > 0 ? kSlide : -kSlide));
    fresh->setAlpha(0);
    holder->addChildAt(fresh, holder->childIndex(*label));
    // The new label is found by its name from now on; the old one leaves.
    label->setName(label->name() + "_leaving");
    // Stops a pending preview from appearing in the middle of the slide; the wait starts again
    // when the slide ends.
    if (updateInfoLineTimer_) updateInfoLineTimer_->reset();
    shell.blockers().hitBlockersOn("clickVarArrow");
    stage::tween(fresh, {{TweenProperty::Y, home}, {TweenProperty::Alpha, 1}},
                 {.seconds = kFi, .ease = stage::Ease::SineIn});
    std::weak_ptr<bool> alive = alive_;
    auto& registry = shell.context().registry;
    auto& blockers = shell.blockers();
    stage::tween(label, {{TweenProperty::Y, home - (dir > 0 ? kSlide : -kSlide)}, {TweenProperty::Alpha, 0}},
                 {.seconds = kFi,
                  .ease = stage::Ease::SineIn,
                  .onComplete = [this, alive, label, &registry, &blockers] {
                      // Removing the old label and lifting the block do not need the composer, so
                      // they come before the test of alive.
                      registry.killChild(label);
                      blockers.hitBlockersOff("clickVarArrow");
                      if (!alive.expired()) restartPreview();
                  }});
}

// Each call begins the wait anew, so a quick run of clicks leads to one redraw.
void Composer::restartPreview() {
    if (!updateInfoLineTimer_) return;
    updateInfoLineTimer_->reset();
    updateInfoLineTimer_->start();
}

// Fades in a new preview over the old one, then shifts the message field to stand below it, as the
// sentence may take more or fewer lines than before.
void Composer::updateChatInfoLine() {
    QStringList names;
    for (const auto& o : chosen_) names << o.name;
    const QString text = previewLine(speaker(), verb(), names, currentChatPrivate_);
    auto old = maker_->child("infoLine");
    if (old->field("txt")->text() == text) return;
    auto fresh = stage::ClipLibrary::make("InfoLine");
    fresh->setName("infoLine");
    fresh->setMouseEnabled(false);
    fresh->setMouseChildren(false);
    fresh->setPosition(old->x(), old->y());
    ctx_.shell.pages().formatPgTxt(fresh);
    fresh->field("txt")->setText(text);
    fresh->setAlpha(0);
    maker_->addChildAt(fresh, maker_->childIndex(*old) + 1);
    // Renamed so that looking up "infoLine" finds the new clip while the old one is still fading.
    old->setName("infoLine_leaving");
    stage::tween(fresh, {{TweenProperty::Alpha, 0.65}}, {.seconds = kFi});
    auto& registry = ctx_.shell.context().registry;
    stage::tween(old, {{TweenProperty::Alpha, 0}},
                 {.seconds = kFi, .onComplete = [old, &registry] { registry.killChild(old); }});
    // The field stands 5 below the preview's text and takes the height the
    // preview leaves, its bottom staying where it was drawn.
    auto box = maker_->child("descriptionTxt");
    const double below = fresh->y() + fresh->field("txt")->y() + fresh->field("txt")->textHeight() + 5;
    // Top and height change by opposite amounts. With a top of 100, a height of 60 and a new top
    // of 120, the height becomes 40 and the bottom stays at 160.
    drawn_.restingHeight += drawn_.top - below;
    drawn_.top = below;
    stage::tween(box, {{TweenProperty::Y, below}}, {.seconds = kFi});
    fitField();
}

// Raises the panel with a new placeholder; a panel already standing at raisedY is left as it is,
// with its text.
void Composer::openChatMaker() {
    auto& shell = ctx_.shell;
    if (!shell.context().layout.widescreenAspect) shell.rightBar().rightBarClose();
    if (maker_->y() == raisedY) return;
    newPlaceholder();
    checkSendBtn();
    auto& blockers = shell.blockers();
    // While raised, the strip does not raise it again.
    maker_->child("hit")->setMouseEnabled(false);
    maker_->child("hit")->setMouseChildren(false);
    blockers.hitBlockersOn("openChatMaker");
    std::weak_ptr<bool> alive = alive_;
    stage::tween(
        maker_, {{TweenProperty::Y, raisedY}},
        {.seconds = kPanelSeconds, .ease = stage::Ease::SineIn, .onComplete = [this, alive, &blockers] {
             // Input is given back before the test of alive, or it would stay blocked when the
             // page is replaced during the rise.
             blockers.hitBlockersOff("chatOpened");
             if (alive.expired()) return;
             chatMakerOn_ = true;
             // The bubbles are hidden only once the panel is fully up, so they remain visible
             // during the rise.
             if (room_.list()) room_.list()->chats()->setVisible(false);
         }});
}

// Shows the bubbles before the panel moves, so they are there as it uncovers them. The completion
// uses the blockers alone and needs no test of alive_.
void Composer::closeChatMaker() {
    auto& blockers = ctx_.shell.blockers();
    chatMakerOn_ = false;
    if (room_.list()) room_.list()->chats()->setVisible(true);
    stage::tween(maker_, {{TweenProperty::Y, cmy_}},
                 {.seconds = kPanelSeconds, .ease = stage::Ease::SineIn, .onComplete = [&blockers] {
                      blockers.hitBlockersOff("chatClosed");
                  }});
    maker_->child("hit")->setMouseEnabled(true);
    maker_->child("hit")->setMouseChildren(true);
    blockers.hitBlockersOn("closeChatMaker");
}

// Collects the message from the panel's state and posts it, with input held until the store
// answers.
void Composer::sendTheChat() {
    auto hold = ctx_.shell.blockers().hold("send the chat");
    const auto key = room_.roomKey();
    std::vector<Chatter> picked;
    for (const auto& o : chosen_) picked.push_back(o.chatter);
    // Takes the entire recipient list, not just the page shown, because this is what the whole
    // group means when no one is chosen.
    std::vector<Chatter> offered;
    for (const auto& o : recipientList_) offered.push_back(o.chatter);
    const std::int64_t fromToken =
        whoFrom_.empty() ? 0 : whoFrom_[static_cast<std::size_t>(whoFromInd_)].chatter.tokenId;
    // With no room key the room is 0, and with no speaker the token is 0.
    const Composed composed{.fromId = ctx_.services.currentUser(),
                            .fromTokenId = fromToken,
                            .to = chosen_.empty() ? std::variant<WholeGroup, Chosen>(WholeGroup{offered})
                                                  : std::variant<WholeGroup, Chosen>(Chosen{picked}),
                            .room = key.value_or(0),
                            .secret = currentChatPrivate_,
                            .verb = verb(),
                            .text = fieldText(),
                            .ts = QDateTime::currentMSecsSinceEpoch()};
    std::weak_ptr<bool> alive = alive_;
    auto& blockers = ctx_.shell.blockers();
    ctx_.store.post(chatPostBody(composed), [this, alive, hold, &blockers](bool taken) {
        // Released for either answer and whether or not the composer still exists.
        blockers.release(hold);
        if (!alive.expired()) chatSent(taken);
    });
}

// On success the field gets a new placeholder before the button is checked, so the button dims.
// Recipients, verb and secrecy are not reset here.
void Composer::chatSent(bool taken) {
    if (!taken) return;  // the text stays, to be sent again
    newPlaceholder();
    checkSendBtn();
    closeChatMaker();
}

}  // namespace vellane::chat
