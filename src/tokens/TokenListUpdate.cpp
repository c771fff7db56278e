/*
 * Brings the list of copies in line with a completed save, along two separate paths chosen by
 * `wasNew`. An edited design is found by its displayOrder and restyled in place. For a new design
 * the copies at or behind its place move first, and then its own copy is built if it lies near
 * enough to the bar.
 */
#include "tokens/TokenListUpdate.h"

#include "storage/Text.h"

namespace vellane::tokens {

using stage::Clip;
using stage::ClipPtr;

namespace {
// Holds shared pointers in a vector of its own, so the callers' loops stay valid if the
// container's children change meanwhile. The cast is unchecked: a child with token info is taken
// to be a Clip.
std::vector<ClipPtr> copiesIn(const Clip& container) {
    std::vector<ClipPtr> out;
    for (const auto& child : container.children())
        if (findTokenInfo(*child)) out.push_back(std::static_pointer_cast<Clip>(child));
    return out;
}
}  // namespace

ClipPtr applySavedDesign(TokenBuilder& builder, const ListPlace& list, const SavedDesign& saved) {
    const storage::TokenRecord& r = saved.record;
    const int order = static_cast<int>(r.displayOrder);
    const QString name = storage::unDBizeText(r.tokenName), desc = storage::unDBizeText(r.tokenDesc);
    if (!saved.wasNew) {
        for (const ClipPtr& copy : copiesIn(*list.copies)) {
            if (tokenInfo(*copy).displayOrder != order) continue;
            // All later steps work on the clip returned here, not on `copy`.
            const ClipPtr now = builder.changeTokenSizeStyle(saved.look.tSize, copy, saved.look.rStyle);
            TokenInfo& info = tokenInfo(*now);
            info.tokenName = name;
            info.tokenDesc = desc;
            builder.addListName(now, name);
            builder.changeTokenIconColor(saved.look.iColor, *now);
            builder.changeTokenParchment(saved.look.pColor, *now);
            builder.changeTokenIcon(saved.look.tIcon, *now);
            builder.changeTokenRing(saved.look.rStyle, saved.look.rColor, saved.look.rTexture,
                                    saved.look.rRotation, *now);
            return nullptr;
        }
        return nullptr;
    }
    for (const ClipPtr& copy : copiesIn(*list.copies)) {
        TokenInfo& info = tokenInfo(*copy);
        if (info.displayOrder < order) continue;
        // Position and displayOrder must move together, since a later edit finds its copy by
        // displayOrder.
        copy->setX(copy->x() + bbTknW);
        ++info.displayOrder;
    }
    // With leftAlign 0 and holderX -1500, place 5 lies at -1075 and is not built, while place 6 at
    // -990 is. The copies behind have moved either way.
    if (list.holderX + order * bbTknW <= list.leftAlign - bbEdgeBuffer) return nullptr;
    return builder.makeToken({.look = saved.look,
                              .tokenName = name,
                              .tokenDesc = desc,
                              .status = TokenStatus::BB,
                              .dest = list.copies,
                              .x = bbTknW * order,
                              .y = 60,
                              .newToken = false,
                              .displayOrder = order,
                              .zInd = saved.childOrder,
                              .dbID = r.id});
}

}  // namespace vellane::tokens
