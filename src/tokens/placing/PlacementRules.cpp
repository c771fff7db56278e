#include "tokens/placing/PlacementRules.h"

#include <cmath>
#include <cstdlib>

namespace vellane::tokens {

namespace {

// The multiple of 100 nearest to v; half-way goes to the larger.
int nearestCentre(double v) {
    return int(std::floor(v / 100.0 + 0.5)) * 100;
}

bool mayStand(const games::Visibility& fog, const PlacementFacts& facts, MapPoint stored, int size) {
    if (games::mayStandThere(fog, facts.role, stored, size)) return true;
    if (!facts.justTaken) return false;
    for (MapPoint sq : games::squaresUnder(stored, size))
        if (facts.justTaken->contains(sq)) return true;
    return false;
}

}  // namespace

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

int overlapReach(int otherSize, std::optional<int> testedSize) {
    if (!testedSize) return 50 * otherSize;
    return 50 * otherSize + 50 * (*testedSize - 2);
}

PlacementVerdict checkCoordsGood(TokenSpot tested, std::optional<int> testedSize,
                                 const std::vector<StandingToken>& others, const PlacementFacts& facts) {
    if (facts.fog && !mayStand(*facts.fog, facts, tested.stored, testedSize.value_or(1)))
        return {.good = false};
    for (const StandingToken& other : others) {
        const int r = overlapReach(other.sizeNumber, testedSize);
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

QString sentKind(const QString& kind) {
    if (kind == QLatin1String("opc") || kind == QLatin1String("onpc") || kind == QLatin1String("ofoe"))
        return kind.mid(1);
    return kind;
}

QString limitMessage(int count, const QString& kind) {
    return QStringLiteral("You currently have %1 %2 %3 on this map.")
        .arg(count)
        .arg(sentKind(kind).toUpper(), count > 1 ? QStringLiteral("Tokens") : QStringLiteral("Token"));
}

GameTokenPush GameTokenPush::removal(std::int64_t gameId, std::int64_t mapId, std::int64_t owner,
                                     std::int64_t id, std::int64_t at) {
    return {.gameId = gameId,
            .mapId = mapId,
            .tokenId = 0,
            .lastModified = at,
            .stored = {0, 0},
            .kind = QStringLiteral("foe"),
            .zOrder = 0,
            .owner = owner,
            .id = id,
            .whichTile = 0,
            .deleted = true};
}

QJsonObject GameTokenPush::toJson() const {
    QJsonObject o{{"gameId", qint64(gameId)},
                  {"rotationInt", 0},
                  {"tokenId", qint64(tokenId)},
                  {"lastModified", qint64(lastModified)},
                  {"mapId", qint64(mapId)},
                  {"tileName", "token"},
                  {"YY", stored.y},
                  {"mapObjectType", sentKind(kind)},
                  {"zOrder", qint64(zOrder)},
                  {"blob", 999},
                  {"tokenOwner", qint64(owner)},
                  {"tType", "NULL"},
                  {"XX", stored.x},
                  {"id", qint64(id)},
                  {"whichTile", whichTile}};
    if (deleted) o.insert("deleted", 1);
    return o;
}

QString diceTitle(const QString& displayName) {
    const bool endsInS = displayName.endsWith('s') || displayName.endsWith('S');
    return displayName + (endsInS ? QStringLiteral("' Dice") : QStringLiteral("'s Dice"));
}

}  // namespace vellane::tokens
