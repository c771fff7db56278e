/*
 * Draws the dice of a set, words the result and builds the sentences shown for it. A roll passes
 * through wordRoll, which fills the total and the text pieces. chatText joins those pieces, and
 * resultLine puts the roller in front of them. overlayWords takes the same pieces apart for
 * separate fields, so the wording stays alike in both places.
 */
#include "dice/rules/Roll.h"

#include "storage/Text.h"

#include <QtCore/QStringList>

#include <numeric>

namespace vellane::dice {

Roll roll(const RolledSet& set, const RandomRange& random) {
    std::vector<std::int64_t> dice;
    // A negative amount must not reach the unsigned cast, where it would become a huge size; the
    // loop then draws nothing.
    dice.reserve(static_cast<std::size_t>(std::max<std::int64_t>(set.amt, 0)));
    for (std::int64_t i = 0; i < set.amt; ++i) dice.push_back(random(set.dieValue, 1));
    return wordRoll(set, std::move(dice));
}

Roll wordRoll(const RolledSet& set, std::vector<std::int64_t> dice) {
    Roll r{.set = set, .indivRolls = std::move(dice)};
    const std::int64_t sum = std::accumulate(r.indivRolls.begin(), r.indivRolls.end(), std::int64_t{0});
    // A negative number brings its own minus sign, so only a positive bonus needs one added; a
    // zero bonus leaves just the full stop.
    r.addedBonus = (set.bonus > 0   ? "+" + QString::number(set.bonus)
                    : set.bonus < 0 ? QString::number(set.bonus)
                                    : QString()) +
                   ".";
    if (set.amt > 1 || set.bonus != 0) {
        QStringList values;
        for (auto v : r.indivRolls) values << QString::number(v);
        r.dieRollsList = " (" + values.join(", ") + ")";
    }
    // The bare dice are compared, so the bonus plays no part: 2d6+3 showing 6 and 6 has the sum 12
    // = 2 x 6 and the remark, while theRoll is 15. For one-faced dice both tests hold and the
    // maximum wins.
    if (sum == set.amt * set.dieValue)
        r.lowHigh = QStringLiteral("That is the maximum roll!");
    else if (sum == set.amt)
        r.lowHigh = QStringLiteral("That is the lowest roll.");
    r.theRoll = sum + set.bonus;
    return r;
}

bool hasGenericName(const RolledSet& set) {
    return set.dsName.startsWith(QStringLiteral("Dice Set "));
}

QString rollerName(std::int64_t selectedToken, const QString& tokenLabel) {
    if (selectedToken == -1) return QStringLiteral("You");
    // Without "--||" indexOf gives -1, for which left returns the whole label.
    QString name = tokenLabel.left(tokenLabel.indexOf(QStringLiteral("--||")));
    // The longer marker goes first, so that the padding zero leaves with it: "Ogre ----->02"
    // becomes "Ogre 2", and "Ogre ----->12" becomes "Ogre 12".
    for (const QString& marker : {QStringLiteral("----->0"), QStringLiteral("----->")}) {
        const auto at = name.indexOf(marker);
        if (at >= 0) name.remove(at, marker.size());
    }
    return storage::unDBizeText(name);
}

std::int64_t copyNumber(const QString& rollerName) {
    bool ok = false;
    const auto n = rollerName.section(' ', -1).toLongLong(&ok);
    return ok ? n : 0;
}

namespace {
QString formula(const Roll& r) {
    return QString::number(r.set.amt) + "d" + QString::number(r.set.dieValue) + r.addedBonus;
}

QString withRemark(QString line, const Roll& r) {
    if (!r.lowHigh.isEmpty()) line += "\r" + r.lowHigh;
    return line;
}
}  // namespace

QString chatText(const Roll& r) {
    const QString what = hasGenericName(r.set) ? QString() : r.set.dsName + " on ";
    return withRemark(QString::number(r.theRoll) + " with " + what + formula(r) + r.dieRollsList, r);
}

QString resultLine(const Roll& r, const QString& roller) {
    // A named set reads as the user's own choice, whoever holds it.
    const QString who = hasGenericName(r.set) ? roller : QStringLiteral("You");
    return who + " rolled " + chatText(r);
}

OverlayWords overlayWords(const Roll& r, const QString& roller, Replay replay) {
    OverlayWords w{.theRoll = QString::number(r.theRoll), .onWut = "on " + formula(r), .lowHigh = r.lowHigh};
    const QString possessive = roller == QStringLiteral("You") ? QStringLiteral("Your") : roller + "'s";
    const bool generic = hasGenericName(r.set);
    if (replay == Replay::No)
        w.uRolled = generic ? roller + " rolled" : roller + " rolled\r" + r.set.dsName + " for";
    else
        w.uRolled = generic ? possessive + " previous roll was"
                            : possessive + " previous roll with\r" + r.set.dsName + " was";
    w.raised = !generic;
    // A hidden roll says so below the remark, or alone when there is none.
    if (!r.set.visible) w.lowHigh += (w.lowHigh.isEmpty() ? "" : "\r") + QStringLiteral("(Hidden Roll)");
    return w;
}

double dieMark(std::int64_t value, std::int64_t faces) {
    // The test for 1 comes first, so a one-faced die gets 0.35, not 1.0.
    if (value == 1) return 0.35;
    if (value == faces) return 1.0;
    return 0.6;
}

}  // namespace vellane::dice
