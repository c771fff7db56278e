#pragma once

// The three kinds of token a user designs and places.

namespace vellane::tokens {

enum class TokenKind { PC, NPC, FOE };

}  // namespace vellane::tokens
