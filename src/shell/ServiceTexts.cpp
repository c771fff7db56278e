/*
 * Supplies the wording shown around connecting and comparing records: two lists of alternatives
 * and one choice between two fixed messages. The functions return references, so calls after the
 * first build nothing new.
 */
#include "shell/ServiceTexts.h"

namespace vellane::shell {

const std::vector<QString>& connectErrorTexts() {
    // Built on the first call and kept until the program ends, so the reference stays valid. A
    // list used with pickOne() needs at least one entry, as its at() throws on an empty one.
    static const std::vector<QString> texts{
        QStringLiteral(
            "It seems as if the ley lines that connect this world to the next are weakened. Please "
            "wait while we make another attempt."),
        QStringLiteral("There are magical ways between worlds that are lost to most, but not us... Oh wait, "
                       "where'd they go? One moment please."),
        QStringLiteral("The mystical channels of communication employed in this archaic device are quite "
                       "mysterious, and apparently currently finnicky."),
        QStringLiteral("The glyphs read, \"Error connecting to the server. Trying again...\" Mayhaps these "
                       "strange words mean something to you?"),
    };
    return texts;
}

const std::vector<QString>& checkingAnnalsTexts() {
    static const std::vector<QString> texts{
        QStringLiteral("We're comparing our records to yours. \rIt will take but a moment."),
        QStringLiteral(
            "As each grain of sand falls, we are a moment closer\rto ensuring our records match yours."),
        QStringLiteral(
            "We are ensuring nothing is out of place between what we have recorded and what you have."),
        QStringLiteral("Our battlescribes are meticulous.\rWait but a moment more."),
        QStringLiteral(
            "We know you are anxious to sit down at your map or draw blood in battle, but we would be "
            "remiss were we not to compare our records."),
    };
    return texts;
}

const QString& weakConnectionText(bool signingIn) {
    // Both operands must stay QString objects: a plain literal in place of one would make a
    // temporary, and the returned reference would dangle.
    return signingIn ? kTooLongAtSignIn : kWeakConnection;
}

}  // namespace vellane::shell
