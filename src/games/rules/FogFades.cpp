/*
 * Turns the squares noted as lit or darkened into a list of fades for their clips and for the
 * tokens on them. showNotes finds the tokens through the map built by tokensBySquare, then empties
 * the notes for the next round. The token numbers it returns are positions in the caller's list,
 * so they hold only while that list keeps its order.
 */
#include "games/rules/FogFades.h"

namespace vellane::games {

std::unordered_map<MapPoint, std::size_t, MapPointHash> tokensBySquare(const std::vector<TokenSpot>& tokens) {
    std::unordered_map<MapPoint, std::size_t, MapPointHash> out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const MapPoint p = tokens[i].position;
        if (tokens[i].sizeNumber == 1) {
            out[p] = i;
        } else if (tokens[i].sizeNumber == 2) {
            // The position is the centre, half a square from each square's own point: a token at
            // (100, 100) is entered at (50, 50), (150, 50), (50, 150) and (150, 150).
            for (MapPoint sq : {MapPoint{p.x - 50, p.y - 50}, MapPoint{p.x + 50, p.y - 50},
                                MapPoint{p.x - 50, p.y + 50}, MapPoint{p.x + 50, p.y + 50}})
                out[sq] = i;
        }
    }
    return out;
}

std::vector<SquareFade> showNotes(Visibility& fog, const std::vector<TokenSpot>& tokens, Role role,
                                  bool blockFog) {
    std::vector<SquareFade> out;
    if (blockFog) {
        const auto onSquare = tokensBySquare(tokens);
        auto tokenOn = [&](MapPoint sq) -> std::optional<std::size_t> {
            const auto it = onSquare.find(sq);
            return it == onSquare.end() ? std::nullopt : std::optional(it->second);
        };
        for (MapPoint sq : fog.added) {
            SquareFade f{sq, 1, 1, tokenOn(sq), std::nullopt};
            if (f.token) f.tokenLook = TokenLook{};
            out.push_back(f);
        }
        for (MapPoint sq : fog.removed) {
            SquareFade f{sq, parchmentAlpha(false, role), rowTileAlpha(false, role), tokenOn(sq),
                         std::nullopt};
            // A token still in sight keeps its number here but gets no look, which tells it apart
            // from one that must fade. A size-2 token can turn up in several fades, one for each
            // noted square it covers.
            if (f.token) {
                const TokenSpot& t = tokens[*f.token];
                // A size-2 token stays while any of its squares is in sight.
                const MapPoint row =
                    t.sizeNumber == 2 ? MapPoint{t.position.x - 50, t.position.y - 50} : t.position;
                if (!tokenInSight(fog, row, t.sizeNumber)) f.tokenLook = tokenLook(false, role);
            }
            out.push_back(f);
        }
    }
    fog.added.clear();
    fog.removed.clear();
    return out;
}

}  // namespace vellane::games
