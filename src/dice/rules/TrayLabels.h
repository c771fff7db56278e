#pragma once

// The dice roller's sub-pages and token tray as plain numbers and words:
// which sub-page an arrow leads to, the labels of the tray tokens and the
// names they show, which five tokens the tray draws, and the name of a new
// dice set.

#include "dice/rules/DiceSets.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <vector>

namespace vellane::dice {

// -2 the defaults, -1 the characters, 0 .. games-1 a game; wraps both ways.
std::int64_t stepSubPage(std::int64_t index, int step, std::int64_t games);

// "Bob--||--7": a design on the characters sub-page.
QString characterLabel(const QString& tokenName, std::int64_t tokenId);
// "Ogre" for the first copy in a game, "Ogre ----->02" for the second.
QString gameLabel(const QString& tokenName, std::int64_t whichTile);

// Sorts the labels without regard to case and numbers a first copy that a
// numbered copy follows ("Ogre" becomes "Ogre ----->01"). Gives, for each
// label after sorting, the label it had before.
std::vector<std::pair<QString, QString>> orderTray(const QStringList& labels);

// "Ogre ----->02" shows as "Ogre 2", "Bob--||--7" as "Bob".
QString displayName(const QString& label);
// The number after "----->", 0 without one.
int labelCopy(const QString& label);
// "Boris' Dice", "Ogre 2's Dice".
QString possessiveDice(const QString& name);

// The tray positions shown in the slotCount, from `start`, modulo the length.
std::vector<int> trayPositions(int start, int length, int slotCount = 5);
// Where the tray starts so that the selection shows in the middle slot.
int trayStartFor(int selected, int length, int slotCount = 5);

// "Dice Set N": one past the entries held and every "Dice Set K" among them.
QString newSetName(const std::vector<DiceSetEntry>& entries);

// The eight die types in the order the spinner steps through them.
const std::vector<std::int64_t>& dieTypes();
std::int64_t stepDie(std::int64_t sides, int step);

// "+3", "+0", "-2".
QString bonusText(std::int64_t bonus);

}  // namespace vellane::dice
