// The insides of area tiles: a few stones, planks or tufts a square, kept
// off the square's border so that any two squares, turned any way, meet.
#pragma once

#include <string>

#include "Draw.h"

namespace vellane::catalogue {

enum class FillStyle {
    None,
    Flagstones,
    Planks,
    DeckPlanks,
    Cobbles,
    Grass,
    Carpet,
    CounterTop,
    Garden,
    Grate,
    Dirt,
    DarkDirt,
    Path,
    CartTrail,
    DarkParchment,
    Water,
    Forest,
    AutumnForest,
    Ice,
    Lava,
    Chasm,
};

// Terrain has a ragged, inked outline of its own instead of a rim.
bool isTerrain(FillStyle f);
// The fill of the square (0,0)-(100,100); `open` holds, for north, east,
// south and west, whether the neighbour there holds the same tile (cart
// ruts run only towards neighbours).
std::string drawFill(FillStyle f, Rng& r, const bool open[4]);
// Base colour and outline colour of a terrain's shape.
std::string terrainBase(FillStyle f);
std::string terrainEdge(FillStyle f);

}  // namespace vellane::catalogue
