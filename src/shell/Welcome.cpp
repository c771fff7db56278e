/*
 * Holds the greetings as lists by kind of visitor; each function hands out its whole list with the
 * placeholder, <YOU> or <USER>, still in the text. Choosing a line and putting the name in are
 * left to the caller.
 */
#include "shell/Welcome.h"

namespace vellane::shell {

// The first greeting holds <YOU> twice, so the name has to replace every occurrence. Neighbouring
// literals without a comma join into one greeting, which makes five entries here.
const std::vector<QString>& weKnowYouMsg() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // good.
    static const std::vector<QString> list = {
        "Welcome back, <YOU>. \rWait, you are <YOU>, aren't you?",
        "It's nice to see you again, Zapfingle Cogmaester... Wait, what do you mean that's not your name? "
        "Oh, <YOU>!",
        "Ready for yet another adventure,\r<YOU>?",
        "We've heard songs of praise and adoration sung\rby the local villagers. The refrain was <YOU>\rand "
        "it was "
        "beautiful.",
        "The infamous, <YOU>?! \rCan you hear our gasps?",
    };
    return list;
}

const std::vector<QString>& oldUserMsg() {
    static const std::vector<QString> list = {
        "Welcome back, <USER>.\rYou seem no worse for wear.",
        "Ready for another adventure, <USER>?\rYou've come to the right place!",
        "Did you have that scar last time you were here?\rNo matter. Welcome back, <USER>!",
        "Hail, the returning hero!\r<USER>!",
    };
    return list;
}

const std::vector<QString>& awayMoreThanSeven() {
    static const std::vector<QString> list = {
        "It has been a while, <USER>. We'd thought\ryou had died on an adventure.",
        "Welcome back, <USER>! It would be a lie\rto say you haven't been missed.",
        "Let us have a look at you, <USER>. Are all your limbs still intact? Who knows what could happen "
        "when one is "
        "gone for so long.",
    };
    return list;
}

const std::vector<QString>& newUserMsg() {
    static const std::vector<QString> list = {
        "Welcome to the Vellane, <USER>. Get started\rby tapping any of the icons located in the right bar.",
    };
    return list;
}

}  // namespace vellane::shell
