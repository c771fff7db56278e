#pragma once

#include <QString>
#include <optional>

namespace vellane::core {

// The pages of the page table. Each keeps the text of its key, which the
// console, the error reports and the help table read (pageText).
enum class PageKey {
    titlePage,
    homePage,
    createAcct,
    forgotLogin,
    config,
    about,
    patchNotesPage,
    pcTokenPage,
    npcTokenPage,
    foeTokenPage,
    mapRoom,
    mapRoom2,
    getSharedMap,
    mapActual,
    gameActual,
    tilesetsPage,
    mapTools,
    tileFiltering,
    roommaker,
    diceSetsBB,
    gameRoom,
    gameOptionsPage,
    gameTitlePage,
    dicesets,
    chat,
    storytools,
    stName,
    stTown,
    stHook,
    stStats,
    storyToolsEmail,
};

// "title page" for PageKey::titlePage; the empty text for no page.
QString pageText(PageKey key);
QString pageText(std::optional<PageKey> key);

// The set-up operation that a page's entry names; the part that owns the
// page registers it. The bar's modes over a map have none of their own.
enum class PageSetUp {
    none,
    setUpTitlePg,
    setUpHomePg,
    setUpCreateAccount,
    setUpForgotLogin,
    setUpConfig,
    setUpAbout,
    setUpPatchNotesPage,
    setUpPCTokenPg,
    setUpNPCTokenPg,
    setUpFOETokenPg,
    setUpMapRoom,
    setUpMapRoom2,
    setUpGetSharedMap,
    setUpMapActual,
    setUpTilesetsPg,
    setUpGameRoom,
    setUpGameOptions,
    setUpGameTitlePage,
    setUpDiceRoller,
    setUpChat,
    setUpStoryTools,
    setUpST_name,
    setUpST_town,
    setUpST_hook,
    setUpST_stats,
    setUpStoryToolsEmail,
};

inline bool isMapPage(PageKey key) {
    return key == PageKey::mapActual || key == PageKey::gameActual;
}
inline bool isMapPage(std::optional<PageKey> key) {
    return key && isMapPage(*key);
}
// The pages on which a tile picture on its way shows a placeholder in its
// place, and no loading overlay: the map, the game and the tilesets page.
inline bool takesTilePlaceholders(std::optional<PageKey> key) {
    return isMapPage(key) || key == PageKey::tilesetsPage;
}
// The designer pages of the three kinds of token.
inline bool isTokenPage(PageKey key) {
    return key == PageKey::pcTokenPage || key == PageKey::npcTokenPage || key == PageKey::foeTokenPage;
}
// The keys that, while a map is open, only switch the bar over the map.
inline bool isMapVersion(PageKey key) {
    return isTokenPage(key) || key == PageKey::tilesetsPage || key == PageKey::mapTools;
}

}  // namespace vellane::core
