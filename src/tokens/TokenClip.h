#pragma once

// A token on screen: one clip built by the TokenBuilder, carrying its look
// and the design and placement it stands for.

#include "platform/stage/Clip.h"
#include "tokens/TokenLook.h"

#include <cstdint>
#include <optional>

namespace vellane::tokens {

// What a token is built for; each finishes differently.
enum class TokenStatus { Designing, BB, OnMap, MapDrag, Chat, DiceSets };

// The properties of a token clip. `look.tSize` is the size asked for, also
// when a smaller frame was built and scaled up; `builtSize` is the digit of
// the frame that was built.
struct TokenInfo {
    TokenLook look;
    QString tokenName;
    QString tokenDesc;
    TokenStatus tStatus = TokenStatus::Designing;
    bool newToken = false;
    int displayOrder = 0;
    std::optional<std::int64_t> dbID;
    QString which;  // "pc", "npc", "foe", "opc", "onpc", "ofoe"; empty on the designer
    std::int64_t tokenOwner = 0;
    std::int64_t id = 0;  // the placement row, 0 when not placed
    double baseSize = 0;
    double pressSize = 0;
    int builtSize = 1;
    // Set on placed tokens by the map code.
    int tokenCount = 0;
    std::int64_t zOrder = 0;
};

// The info of a token clip; throws std::logic_error for any other clip.
TokenInfo& tokenInfo(stage::Clip& clip);
const TokenInfo* findTokenInfo(const stage::DisplayObject& object);

// The width of the token's disc (not its shadow) in its parent's units, and
// a scale that gives it that width.
double tokenWidth(const stage::Clip& clip);
void setTokenWidth(stage::Clip& clip, double width);

}  // namespace vellane::tokens
