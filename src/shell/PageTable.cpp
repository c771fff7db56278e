#include "shell/PageTable.h"

#include <algorithm>
#include <array>

namespace vellane::shell {

PageDict makePageDict() {
    const auto msg = [](const char* page, const char* content, const char* setUp, const char* title,
                        const char* message) {
        return PageEntry{
            .page = page, .content = content, .setUp = setUp, .bbTitle = title, .bbMessage = message};
    };
    const auto strip = [](const char* page, const char* content, const char* setUp, const char* title,
                          const char* kind) {
        return PageEntry{
            .page = page, .content = content, .setUp = setUp, .bbTitle = title, .bbContent = kind};
    };
    PageDict d;
    d["title page"] = msg("Home_pg", "Title_pgCNT", "setUpTitlePg", "The Vellane", "");
    d["home page"] = msg("Home_pg", "Home_pgCNT", "setUpHomePg", "The Vellane", "");
    d["home page"].rbUp = true;
    d["create acct"] =
        msg("Maintenance_pg", "CreateAccount_pgCNT", "setUpCreateAccount", "Create An Account",
            "Let us know the name you'd like to associate with the account, as well as an email "
            "address by which we can reach you incase anything goes awry.");
    d["forgot login"] = msg("Maintenance_pg", "ForgotLogin_pgCNT", "setUpForgotLogin", "Forgotten Sign In",
                            "Enter the address to which you receive email\rand we will send one forthwith, "
                            "containing your forgotten information.");
    d["config"] = msg("Maintenance_pg", "Config_pgCNT", "setUpConfig", "Options",
                      "Here are the many aspects of the Vellane\ryou may change to best suit your liking.");
    d["about"] = msg("Home_pg", "About_pgCNT", "setUpAbout", "About the Vellane",
                     "Here are just a few words for those instrumental\rin the creation of the Vellane.");
    d["patch notes page"] = msg("Maintenance_pg", "PatchNotes_pgCNT", "setUpPatchNotesPage", "Patch Notes",
                                "Wonder what's changed in the latest version of the Vellane? Here you go.");
    d["pc token page"] = strip("PcToken_pg", "Token_pgCNT", "setUpPCTokenPg", "PC Tokens", "tokenList-pc");
    d["npc token page"] =
        strip("NpcToken_pg", "Token_pgCNT", "setUpNPCTokenPg", "NPC Tokens", "tokenList-npc");
    d["foe token page"] =
        strip("FoeToken_pg", "Token_pgCNT", "setUpFOETokenPg", "FOE Tokens", "tokenList-foe");
    d["map room"] =
        msg("MapRoom_pg", "MapRoom_pgCNT", "setUpMapRoom", "The Map Room",
            "Choose a map and very soon you shall see paths, walls, and foliage spring up from beneath "
            "your fingertips.");
    d["map room 2"] = msg("MapRoom_pg", "MapRoom2_pgCNT", "setUpMapRoom2", "The Map Room",
                          "Name your map and choose a category and\rbackground color. You can even write a "
                          "description\rif you're feeling so inclined.");
    d["get shared map"] = msg("MapRoom_pg", "GetSharedMap_pgCNT", "setUpGetSharedMap", "Get Shared Map",
                              "Enter the 5-digit code you received to import a shared map to your account.");
    d["map actual"] = strip("Blank_pgNoVignette_1", "MapActual_pg", "setUpMapActual", "Map", "tileList");
    d["game actual"] = strip("Blank_pgNoVignette_1", "MapActual_pg", "setUpMapActual", "Game", "tileList");
    d["tilesets page"] = strip("Tilesets_pg", "Tilesets_pgCNT", "setUpTilesetsPg", "Tile Filter", "tileList");
    d["map tools"] = strip("Tilesets_pg", "Tilesets_pgCNT", "setUpTilesetsPg", "Map Tools", "mapTools");
    d["tile filtering"] = strip("TileFiltering_pg", "TileFiltering_pgCNT", "setUpTilesetsPg",
                                "Tile Filtering", "tileFiltering");
    d["roommaker"] = strip("Tilesets_pg", "Tilesets_pgCNT", "setUpTilesetsPg", "Roommaker", "roommaker");
    d["diceSetsBB"] = strip("diceSetsBB", "", "", "TKNNAME's Dice", "diceSetsBB");
    d["game room"] =
        msg("GameRoom_pg", "GameRoom_pgCNT", "setUpGameRoom", "Game Room",
            "Ah, the game room.\rHere's where you can extend or receive\rinvitations to join games.");
    d["game options page"] = msg("GameRoom_pg", "GameOptions_pgCNT", "setUpGameOptions", "Game Options",
                                 "Set the options for your game by choosing\ra map and inviting players.");
    d["game title page"] =
        msg("PG_generic", "GameDescription_pgCNT", "setUpGameTitlePage", "Game Options",
            "And then it was that the enemies all produced dice\rto see who would attack you "
            "first...");
    d["dicesets"] = msg("Dice_pg", "DiceSets_pgCNT", "setUpDiceRoller", "Dice Sets",
                        "Here you can set up your dice or roll a set to be displaying in game chat.");
    d["chat"] = msg("Chat_pg", "Chat_pgCNT", "setUpChat", "Chat",
                    "Tap here to send a message to your friends...\ror perhaps your foes.");
    d["storytools"] =
        msg("Story_pg", "StoryTools_pgCNT", "setUpStoryTools", "Story Tools",
            "Here you can find help with creative block when it comes to spinning a tale or making a "
            "character.");
    d["st-name"] = msg("Story_pg", "StoryTools-name_pgCNT", "setUpST_name", "Name Generator",
                       "Generate random names for PCs and NPCs... or your firstborn child.");
    d["st-town"] = msg("Story_pg", "StoryTools-town_pgCNT", "setUpST_town", "Town Name Generator",
                       "Produce random names for cities and hamlets alike.\rFill countries in minutes flat.");
    d["st-hook"] = msg("Story_pg", "StoryTools-hook_pgCNT", "setUpST_hook", "Adventure Hooks",
                       "Generate random phrases to jog ideas for adventure hooks or backstories.");
    d["st-stats"] = msg("Story_pg", "StoryTools-stats_pgCNT", "setUpST_stats", "Stat Roller",
                        "Roll all your stats at once!");
    d["story tools email"] =
        msg("Story_pg", "StoryTools-email_pgCNT", "setUpStoryToolsEmail", "Send <CONTENT>",
            "Email yourself (or someone else) a list of <ll> for later use.");
    return d;
}

bool isMapVersion(const QString& key) {
    static const std::array<QString, 5> keys = {"pc token page", "npc token page", "foe token page",
                                                "tilesets page", "map tools"};
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void checkWidescreenAspect(PageDict& dict, bool widescreen) {
    for (auto& [key, entry] : dict) {
        if (widescreen)
            entry.page.replace("_pg", "_ws");
        else
            entry.page.replace("_ws", "_pg");
    }
}

}  // namespace vellane::shell
