/*
 * Snaps a pointer to the 100-unit grid and judges whether a token may stand on the result. A spot
 * carries two positions: the fog rule looks at the stored one, the overlap rule at the displayed
 * one, so both have to come from snapToken() or spotOfStored(). The functions keep no state.
 */
#include "tokens/placing/PlacementRules.h"

#include <cmath>
#include <cstdlib>

namespace vellane::tokens {

namespace {

// The multiple of 100 nearest to v; half-way goes to the larger.
int nearestCentre(double v) {
    // 149 gives 100, 150 gives 200 and -150 gives -100; plain rounding would send -150 away from
    // zero.
    return int(std::floor(v / 100.0 + 0.5)) * 100;
}

// Lifting a token darkens the squares that it alone lit. Without the second test a player could
// not put it back among them; one such square under the token is enough.
bool mayStand(const games::Visibility& fog, const PlacementFacts& facts, MapPoint stored, int size) {
    if (games::mayStandThere(fog, facts.role, stored, size)) return true;
    if (!facts.justTaken) return false;
    for (MapPoint sq : games::squaresUnder(stored, size))
        if (facts.justTaken->contains(sq)) return true;
    return false;
}

}  // namespace

// For a 2 × 2 token at pointer (130, 180) the nearest centre is (100, 200). The y centre lies past
// the pointer and steps back by 100, so the token is stored at (100, 100) and shown at (150, 150).
TokenSpot snapToken(QPointF pointer, int sizeNumber) {
    const int x = nearestCentre(pointer.x());
    const int y = nearestCentre(pointer.y());
    if (sizeNumber != 2) return {{x, y}, {x, y}};
    // On the corner nearest the pointer; stored at its upper-left square.
    const int sx = x - pointer.x() > 0 ? x - 100 : x;
    const int sy = y - pointer.y() > 0 ? y - 100 : y;
    return spotOfStored({sx, sy}, 2);
}

TokenSpot spotOfStored(MapPoint stored, int sizeNumber) {
    if (sizeNumber != 2) return {stored, stored};
    return {stored, {stored.x + 50, stored.y + 50}};
}

// Two single squares give 0, so they clash only on the same centre; a single and a 2 × 2 give 50
// either way round, and two 2 × 2 give 100.
int overlapReach(int otherSize, std::optional<int> testedSize) {
    if (!testedSize) return 50 * otherSize;
    return 50 * otherSize + 50 * (*testedSize - 2);
}

PlacementVerdict checkCoordsGood(TokenSpot tested, std::optional<int> testedSize,
                                 const std::vector<StandingToken>& others, const PlacementFacts& facts) {
    // A fog refusal returns before the overlap loop and leaves `blockedByToken` false. A token
    // without a size counts as one square here.
    if (facts.fog && !mayStand(*facts.fog, facts, tested.stored, testedSize.value_or(1)))
        return {.good = false};
    for (const StandingToken& other : others) {
        const int r = overlapReach(other.sizeNumber, testedSize);
        // Both axes must be within reach; tokens close in x but far apart in y do not overlap.
        if (std::abs(tested.display.x - other.display.x) <= r &&
            std::abs(tested.display.y - other.display.y) <= r)
            return {.good = false, .blockedByToken = true};
    }
    return {};
}

std::optional<TokenKind> kindOf(const QString& kind) {
    const QString k = kind.startsWith('o') ? kind.mid(1) : kind;
    if (k == QLatin1String("pc")) return TokenKind::PC;
    if (k == QLatin1String("npc")) return TokenKind::NPC;
    if (k == QLatin1String("foe")) return TokenKind::FOE;
    return std::nullopt;
}

QString limitMessage(int count, const QString& kind) {
    return QStringLiteral("You currently have %1 %2 %3 on this map.")
        .arg(count)
        .arg(sentKind(kind).toUpper(), count > 1 ? QStringLiteral("Tokens") : QStringLiteral("Token"));
}

QString diceTitle(const QString& displayName) {
    const bool endsInS = displayName.endsWith('s') || displayName.endsWith('S');
    return displayName + (endsInS ? QStringLiteral("' Dice") : QStringLiteral("'s Dice"));
}

}  // namespace vellane::tokens
