/*
 * Works out the tray's labels, order and visible positions, and the values its arrows and spinner
 * step to. Labels carry a copy number or a design id behind a marker; gameLabel and characterLabel
 * write these, orderTray adds the number of a first copy, and displayName and labelCopy read them
 * back. The markers must therefore stay the same on both sides.
 */
#include "dice/rules/TrayLabels.h"

#include "storage/Text.h"

#include <algorithm>

namespace vellane::dice {

namespace {
const QString kCopy = QStringLiteral("----->");
const QString kDesign = QStringLiteral("--||--");
}  // namespace

std::int64_t stepSubPage(std::int64_t index, int step, std::int64_t games) {
    index += step;
    // With three games, one step back from -2 leads to 2, and one step on from 2 leads to -2.
    // Without games a step back gives -1, the characters.
    if (index < kDefaultsSubPage) return games - 1;
    if (index >= games) return kDefaultsSubPage;
    return index;
}

QString characterLabel(const QString& tokenName, std::int64_t tokenId) {
    return tokenName + kDesign + QString::number(tokenId);
}

QString gameLabel(const QString& tokenName, std::int64_t whichTile) {
    if (whichTile <= 1) return tokenName;
    // Two digits at least, padded with a zero, keep copies 2 and 10 in numeric order when the
    // labels are sorted as text.
    return tokenName + " " + kCopy + QStringLiteral("%1").arg(whichTile, 2, 10, QLatin1Char('0'));
}

std::vector<std::pair<QString, QString>> orderTray(const QStringList& labels) {
    QStringList sorted = labels;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    std::vector<std::pair<QString, QString>> out;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const QString& label = sorted[i];
        // Only the label directly after this one in the sorted list is looked at.
        const bool numberedNext =
            !label.contains(kCopy) && i + 1 < sorted.size() && sorted[i + 1].startsWith(label + " " + kCopy);
        out.emplace_back(numberedNext ? label + " " + kCopy + "01" : label, label);
    }
    return out;
}

QString displayName(const QString& label) {
    QString name = label.section(QStringLiteral("--||"), 0, 0);
    // The marker goes together with one padding zero; the next line handles numbers of two digits
    // that have none.
    if (const auto at = name.indexOf(kCopy + "0"); at >= 0) name.remove(at, kCopy.size() + 1);
    if (const auto at = name.indexOf(kCopy); at >= 0) name.remove(at, kCopy.size());
    return storage::unDBizeText(name);
}

int labelCopy(const QString& label) {
    const auto at = label.indexOf(kCopy);
    return at < 0 ? 0 : label.mid(at + kCopy.size()).toInt();
}

QString possessiveDice(const QString& name) {
    return name +
           (name.endsWith('s', Qt::CaseInsensitive) ? QStringLiteral("' Dice") : QStringLiteral("'s Dice"));
}

std::vector<int> trayPositions(int start, int length, int slotCount) {
    std::vector<int> out;
    if (length <= 0) return out;
    const int count = std::min(slotCount, length);
    // The second modulo brings a negative start into range: start -1 with length 3 gives 2, 0, 1.
    for (int s = 0; s < count; ++s) out.push_back(((start + s) % length + length) % length);
    return out;
}

int trayStartFor(int selected, int length, int slotCount) {
    // The start may be negative, which trayPositions wraps: selection 0 of 7 starts at -2 and
    // shows 5, 6, 0, 1, 2.
    return length > slotCount ? selected - slotCount / 2 : 0;
}

QString newSetName(const std::vector<DiceSetEntry>& entries) {
    // Starting from the count, two entries named "Fireball" and "Dice Set 5" give "Dice Set 6"; a
    // third word that is no number counts as 0.
    std::int64_t highest = static_cast<std::int64_t>(entries.size());
    for (const auto& e : entries) {
        if (!e.dsName.startsWith(QLatin1String("Dice Set "))) continue;
        const QStringList words = e.dsName.split(' ');
        if (words.size() != 3) continue;
        highest = std::max(highest, static_cast<std::int64_t>(words[2].toDouble()));
    }
    return QStringLiteral("Dice Set ") + QString::number(highest + 1);
}

const std::vector<std::int64_t>& dieTypes() {
    static const std::vector<std::int64_t> types{2, 4, 6, 8, 10, 12, 20, 100};
    return types;
}

std::int64_t stepDie(std::int64_t sides, int step) {
    const auto& types = dieTypes();
    const auto at = std::find(types.begin(), types.end(), sides);
    const int n = static_cast<int>(types.size());
    // An unknown die counts as the first type, so a step up from it gives 4. From 2, a step down
    // wraps to 100.
    const int i = at == types.end() ? 0 : static_cast<int>(at - types.begin());
    return types[((i + step) % n + n) % n];
}

QString bonusText(std::int64_t bonus) {
    return (bonus >= 0 ? QStringLiteral("+") : QString()) + QString::number(bonus);
}

}  // namespace vellane::dice
