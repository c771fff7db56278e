/*
 * Builds the table that tells, for a page key, which background and content clips to make, which
 * set-up to run and what the bottom bar shows, and renames the backgrounds when the layout changes
 * shape. makePageDict fills the table with portrait names, and checkWidescreenAspect then rewrites
 * them in place. Pages::setUpPage looks a key up in it and writes back into the entries of the
 * title, home and map pages, so the table is working state and not a constant.
 */
#include "shell/PageTable.h"

namespace vellane::shell {

// Returns a fresh table by value. The background names are in their "_pg" form, so a widescreen
// layout needs checkWidescreenAspect run on the result before a page is built.
PageDict makePageDict() {
    // For a bar that shows a sentence: bbContent is not named here, so it keeps its default
    // "message". bbUp stays true and rbUp false in the same way.
    const auto msg = [](const char* page, const char* content, PageSetUp setUp, const char* title,
                        const char* message) {
        return PageEntry{
            .page = page, .content = content, .setUp = setUp, .bbTitle = title, .bbMessage = message};
    };
    // For a bar that shows something other than a sentence: the kind goes into bbContent and
    // bbMessage stays empty. Designated initialisers must follow the order in which PageEntry
    // declares its fields.
    const auto strip = [](const char* page, const char* content, PageSetUp setUp, const char* title,
                          const char* kind) {
        return PageEntry{
            .page = page, .content = content, .setUp = setUp, .bbTitle = title, .bbContent = kind};
    };
    PageDict d;
    // The title and home messages start empty because setUpPage overwrites them from its hooks at
    // each visit.
    d[PageKey::titlePage] = msg("Home_pg", "Title_pgCNT", PageSetUp::setUpTitlePg, "The Vellane", "");
    d[PageKey::homePage] = msg("Home_pg", "Home_pgCNT", PageSetUp::setUpHomePg, "The Vellane", "");
    // Set after the assignment above, since assigning a whole PageEntry would put rbUp back to
    // false.
    d[PageKey::homePage].rbUp = true;
    d[PageKey::createAcct] =
        msg("Maintenance_pg", "CreateAccount_pgCNT", PageSetUp::setUpCreateAccount, "Create An Account",
            "Let us know the name you'd like to associate with the account, as well as an email "
            "address by which we can reach you incase anything goes awry.");
    d[PageKey::forgotLogin] =
        msg("Maintenance_pg", "ForgotLogin_pgCNT", PageSetUp::setUpForgotLogin, "Forgotten Sign In",
            "Enter the address to which you receive email\rand we will send one forthwith, "
            "containing your forgotten information.");
    d[PageKey::config] =
        msg("Maintenance_pg", "Config_pgCNT", PageSetUp::setUpConfig, "Options",
            "Here are the many aspects of the Vellane\ryou may change to best suit your liking.");
    d[PageKey::about] =
        msg("Home_pg", "About_pgCNT", PageSetUp::setUpAbout, "About the Vellane",
            "Here are just a few words for those instrumental\rin the creation of the Vellane.");
    d[PageKey::patchNotesPage] =
        msg("Maintenance_pg", "PatchNotes_pgCNT", PageSetUp::setUpPatchNotesPage, "Patch Notes",
            "Wonder what's changed in the latest version of the Vellane? Here you go.");
    // The three token pages share one content class; the background, the set-up and the kind of
    // strip tell them apart.
    d[PageKey::pcTokenPage] =
        strip("PcToken_pg", "Token_pgCNT", PageSetUp::setUpPCTokenPg, "PC Tokens", "tokenList-pc");
    d[PageKey::npcTokenPage] =
        strip("NpcToken_pg", "Token_pgCNT", PageSetUp::setUpNPCTokenPg, "NPC Tokens", "tokenList-npc");
    d[PageKey::foeTokenPage] =
        strip("FoeToken_pg", "Token_pgCNT", PageSetUp::setUpFOETokenPg, "FOE Tokens", "tokenList-foe");
    d[PageKey::mapRoom] =
        msg("MapRoom_pg", "MapRoom_pgCNT", PageSetUp::setUpMapRoom, "The Map Room",
            "Choose a map and very soon you shall see paths, walls, and foliage spring up from beneath "
            "your fingertips.");
    d[PageKey::mapRoom2] =
        msg("MapRoom_pg", "MapRoom2_pgCNT", PageSetUp::setUpMapRoom2, "The Map Room",
            "Name your map and choose a category and\rbackground color. You can even write a "
            "description\rif you're feeling so inclined.");
    d[PageKey::getSharedMap] =
        msg("MapRoom_pg", "GetSharedMap_pgCNT", PageSetUp::setUpGetSharedMap, "Get Shared Map",
            "Enter the 5-digit code you received to import a shared map to your account.");
    // The map and the game share background, content and set-up, and addPage names the clip by the
    // key. "tileList" is only a starting value: once a mode is shown on the map, setUpPage copies
    // that mode's bar content and message over it.
    d[PageKey::mapActual] =
        strip("Blank_pgNoVignette_1", "MapActual_pg", PageSetUp::setUpMapActual, "Map", "tileList");
    d[PageKey::gameActual] =
        strip("Blank_pgNoVignette_1", "MapActual_pg", PageSetUp::setUpMapActual, "Game", "tileList");
    d[PageKey::tilesetsPage] =
        strip("Tilesets_pg", "Tilesets_pgCNT", PageSetUp::setUpTilesetsPg, "Tile Filter", "tileList");
    // Four keys share setUpTilesetsPg, which is registered as one function without arguments, so
    // the strip named here is what differs in the bar.
    d[PageKey::mapTools] =
        strip("Tilesets_pg", "Tilesets_pgCNT", PageSetUp::setUpTilesetsPg, "Map Tools", "mapTools");
    d[PageKey::tileFiltering] = strip("TileFiltering_pg", "TileFiltering_pgCNT", PageSetUp::setUpTilesetsPg,
                                      "Tile Filtering", "tileFiltering");
    d[PageKey::roommaker] =
        strip("Tilesets_pg", "Tilesets_pgCNT", PageSetUp::setUpTilesetsPg, "Roommaker", "roommaker");
    // With no content and no set-up, this entry passes both tests of Pages::pageReady without
    // anything registered for it.
    d[PageKey::diceSetsBB] = strip("diceSetsBB", "", PageSetUp::none, "TKNNAME's Dice", "diceSetsBB");
    d[PageKey::gameRoom] =
        msg("GameRoom_pg", "GameRoom_pgCNT", PageSetUp::setUpGameRoom, "Game Room",
            "Ah, the game room.\rHere's where you can extend or receive\rinvitations to join games.");
    d[PageKey::gameOptionsPage] =
        msg("GameRoom_pg", "GameOptions_pgCNT", PageSetUp::setUpGameOptions, "Game Options",
            "Set the options for your game by choosing\ra map and inviting players.");
    // The match in checkWidescreenAspect is case-sensitive, so "PG_generic" keeps its name in both
    // layouts.
    d[PageKey::gameTitlePage] =
        msg("PG_generic", "GameDescription_pgCNT", PageSetUp::setUpGameTitlePage, "Game Options",
            "And then it was that the enemies all produced dice\rto see who would attack you "
            "first...");
    d[PageKey::dicesets] = msg("Dice_pg", "DiceSets_pgCNT", PageSetUp::setUpDiceRoller, "Dice Sets",
                               "Here you can set up your dice or roll a set to be displaying in game chat.");
    d[PageKey::chat] = msg("Chat_pg", "Chat_pgCNT", PageSetUp::setUpChat, "Chat",
                           "Tap here to send a message to your friends...\ror perhaps your foes.");
    d[PageKey::storytools] =
        msg("Story_pg", "StoryTools_pgCNT", PageSetUp::setUpStoryTools, "Story Tools",
            "Here you can find help with creative block when it comes to spinning a tale or making a "
            "character.");
    d[PageKey::stName] = msg("Story_pg", "StoryTools-name_pgCNT", PageSetUp::setUpST_name, "Name Generator",
                             "Generate random names for PCs and NPCs... or your firstborn child.");
    d[PageKey::stTown] =
        msg("Story_pg", "StoryTools-town_pgCNT", PageSetUp::setUpST_town, "Town Name Generator",
            "Produce random names for cities and hamlets alike.\rFill countries in minutes flat.");
    d[PageKey::stHook] = msg("Story_pg", "StoryTools-hook_pgCNT", PageSetUp::setUpST_hook, "Adventure Hooks",
                             "Generate random phrases to jog ideas for adventure hooks or backstories.");
    d[PageKey::stStats] = msg("Story_pg", "StoryTools-stats_pgCNT", PageSetUp::setUpST_stats, "Stat Roller",
                              "Roll all your stats at once!");
    d[PageKey::storyToolsEmail] =
        msg("Story_pg", "StoryTools-email_pgCNT", PageSetUp::setUpStoryToolsEmail, "Send <CONTENT>",
            "Email yourself (or someone else) a list of <ll> for later use.");
    return d;
}

// Repeating the call for the same layout changes nothing, as the text it looks for is already
// gone. Only the background is renamed: "Home_pg" becomes "Home_ws", while "Home_pgCNT" stays as
// it is.
void checkWidescreenAspect(PageDict& dict, bool widescreen) {
    for (auto& [key, entry] : dict) {
        // A match inside the name counts too: "Blank_pgNoVignette_1" becomes
        // "Blank_wsNoVignette_1".
        if (widescreen)
            entry.page.replace("_pg", "_ws");
        else
            entry.page.replace("_ws", "_pg");
    }
}

}  // namespace vellane::shell
