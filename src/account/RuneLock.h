#pragma once

#include "platform/stage/Clip.h"

#include <QString>
#include <array>
#include <memory>

namespace vellane::stage {
class Event;
}

namespace vellane::account {

class Accounts;

enum class LockMode {
    Locked,  // the running application, by the user, the idle timer or a refused change
    SignIn,  // an account found on the title page
    Set,     // the passcode of a new account
    Change,  // a new passcode from the options page
};

struct LockOptions {
    LockMode mode = LockMode::Locked;
    QString fromWhere = "dunno";
};

// The passcode entry: eight runes on a page, swiped in one press; rune n is
// the digit n. It checks a swipe at the service, sets a new account's
// passcode or changes the passcode, and covers the application while locked.
class RuneLock {
public:
    explicit RuneLock(Accounts& accounts);
    ~RuneLock();

    void lockTheApp(const LockOptions& options = {});
    void confirmPC();
    void confirmNewPC();
    void doneChangingPC();
    // The account was locked by its maker: only sign-out leads on.
    void showAccountLocked();
    // Takes the page away (the end of leaving the lock).
    void removePage();

    bool open() const { return page_ != nullptr; }
    LockMode mode() const { return mode_; }
    const QString& enteredPC() const { return enteredPC_; }
    void clearEnteredPC() { enteredPC_.clear(); }
    int runesCurrentlyGlowing() const { return runesCurrentlyGlowing_; }
    const stage::ClipPtr& page() const { return page_; }

    static constexpr int kMaxRunes = 12;
    static constexpr int kMinRunes = 3;

private:
    struct Gear;
    void setUpBar(const QString& fromWhere);
    void installSwipe();
    void press(stage::Event& event);
    void release();
    void enterRune(int n);
    void countRune(int n);
    void firstRuneOfSwipe();
    void takeRune(int n);
    void moveGears();
    void endSwipe();
    void postCheck();
    void checkReply(int status, const QByteArray& body, const QString& sent);
    void confirmedPC();
    void incorrectPC();
    void glowDemonstration();
    void makeBBCodeReadout(const QString& text);
    void catcher(bool up);
    void reviewerAdmission();
    stage::ClipPtr rune(int n) const;
    stage::ClipPtr glow(int n) const;
    QString randomPcMsg() const;

    Accounts& accounts_;
    stage::ClipPtr page_;
    LockMode mode_ = LockMode::Locked;
    QString enteredPC_;
    int runesCurrentlyGlowing_ = 0;
    std::array<bool, 8> glowing_{};
    bool swipingOn_ = false;
    int tryCount_ = 0;
    bool changeCodePCConfirmed_ = false;
    bool didyouhittherunes_ = false;
    bool mousePressed_ = false;
    bool gearsMoving_ = false;
    int gearsFlipFlop_ = 0;
    bool confirming_ = false;
    QString codeReadoutMsg_;
    std::uint64_t opening_ = 0;  // counts openings, so that late timers of an old one do nothing
};

}  // namespace vellane::account
