#include "tokens/TokenClip.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace vellane::tokens {

namespace {
constexpr std::array<std::pair<TokenStatus, const char*>, 6> kStatusNames{{
    {TokenStatus::Designing, "designing"},
    {TokenStatus::BB, "bb"},
    {TokenStatus::OnMap, "onMap"},
    {TokenStatus::MapDrag, "mapDrag"},
    {TokenStatus::Chat, "chat"},
    {TokenStatus::DiceSets, "diceSets"},
}};
}  // namespace

QString statusName(TokenStatus status) {
    for (const auto& [s, name] : kStatusNames)
        if (s == status) return QString::fromLatin1(name);
    return {};
}

std::optional<TokenStatus> statusFromName(std::string_view name) {
    for (const auto& [s, text] : kStatusNames)
        if (name == text) return s;
    return std::nullopt;
}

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
