/*
 * Ties a token's scale to the width of its disc, taken as 100 units per step of builtSize: a frame
 * of builtSize 2 at scale 0.4 is 80 wide, and a clip without info counts as size 1.
 */
#include "tokens/TokenClip.h"

#include <cmath>
#include <stdexcept>

namespace vellane::tokens {

TokenInfo& tokenInfo(stage::Clip& clip) {
    if (!clip.findData<TokenInfo>()) throw std::logic_error("not a token: " + clip.path());
    return clip.data<TokenInfo>();
}

const TokenInfo* findTokenInfo(const stage::DisplayObject& object) {
    return object.findData<TokenInfo>();
}

double tokenWidth(const stage::Clip& clip) {
    const TokenInfo* info = findTokenInfo(clip);
    const int n = info ? info->builtSize : 1;
    return std::abs(clip.scaleX()) * 100.0 * n;
}

void setTokenWidth(stage::Clip& clip, double width) {
    const TokenInfo* info = findTokenInfo(clip);
    const int n = info ? info->builtSize : 1;
    clip.setScale(width / (100.0 * n));
}

}  // namespace vellane::tokens
