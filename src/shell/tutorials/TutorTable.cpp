/*
 * Builds the table from help key to tutorial clip, with the pins, the place among the layers and
 * the sample texts. The table is made on first use and shared by reference from then on;
 * helpKeyForRecord() translates the keys of first visits into its keys. The roommaker tutorial
 * stands outside the table, so code that looks keys up has to treat it apart.
 */
#include "shell/tutorials/TutorTable.h"

namespace vellane::shell {

namespace {

// Sets the clip and the pins alone; place, tokenName and the flags keep their defaults until
// makeHelpDict() changes them.
TutorEntry entry(const char* clip, std::vector<TutorPin> pins = {}) {
    return TutorEntry{.clip = clip, .pins = std::move(pins)};
}

std::map<QString, TutorEntry> makeHelpDict() {
    const TutorPin rb{"handdrawn_rb", Edge::Right};
    const TutorPin bb{"handdrawn_bb", Edge::Bottom};
    std::map<QString, TutorEntry> d;
    d["home page"] = entry("Tutornew_homepage1", {rb, bb});
    d["home page"].homeTutor = true;
    auto token = entry("Tutornew_tokenpage1", {bb});
    token.tokenName = "Your Token's Name";
    // Each key gets its own copy, so the sample name has to be set before this loop.
    for (const char* key : {"pc token page", "npc token page", "foe token page"}) d[key] = token;
    d["map room"] = entry("Tutornew_maproom1");
    d["map room 2"] = entry("Tutornew_mapOptions");
    d["map room 2"].tokenName = "Name Your Map";
    // The sextant is pinned twice because a pin moves one axis: Left sets its x and Top its y,
    // which puts it near the top left corner.
    const std::vector<TutorPin> onMap = {
        {"handdrawn_sextant", Edge::Left}, {"handdrawn_sextant", Edge::Top}, rb, bb};
    d["map actual"] = entry("Tutornew_mapactual1new", onMap);
    d["map actual"].emptyRbSamples = true;
    d["game actual"] = entry("Tutornew_gameactual1new", onMap);
    d["game actual"].emptyRbSamples = true;
    d["tilesets page"] = entry("Tutornew_tilesets", {bb});
    d["game room"] = entry("Tutornew_gameroom1", {{"handdrawn_slider", Edge::Top}});
    d["game options page"] = entry("Tutornew_gameOptions");
    d["game options page"].tokenName = "Name Your Game";
    d["config"] = entry("Tutornew_config");
    d["about"] = entry("Tutornew_about");
    d["chat"] =
        entry("Tutornew_chat",
              {{"chatList", Edge::Left}, {"cycleChat", Edge::Left}, {"handdrawn_bb", Edge::Left}, bb});
    d["chat"].place = TutorPlace::AboveChat;
    d["dicesets"] = entry("Tutornew_diceSets");
    d["overview map"] = entry("Tutornew_overviewmap");
    d["overview map"].place = TutorPlace::AboveOverviewMap;
    d["storytools"] = entry("Tutornew_storyTools");
    d["st-name"] = entry("Tutornew_characterNames");
    d["st-town"] = entry("Tutornew_townNames");
    d["st-hook"] = entry("Tutornew_adventureHooks");
    d["st-stats"] = entry("Tutornew_statRoller");
    d["game title page"] = entry("Tutor_gametitle1");
    d["game title page"].place = TutorPlace::BelowRightBar;
    d["patch notes page"] = entry("Tutor_patch1");
    d["patch notes page"].place = TutorPlace::BelowRightBar;
    return d;
}

}  // namespace

const std::map<QString, TutorEntry>& helpDict() {
    static const auto table = makeHelpDict();
    return table;
}

const TutorEntry& roommakerTutor() {
    static const TutorEntry e = entry("Tutor_roommaker", {{"handdrawn_bb", Edge::Bottom}});
    return e;
}

QString helpKeyForRecord(const QString& recordKey) {
    static const std::map<QString, QString> differing = {{"token page", "pc token page"},
                                                         {"map options", "map room 2"},
                                                         {"game options", "game options page"},
                                                         {"diceSets", "dicesets"}};
    // For example, "diceSets" gives "dicesets", while "config" falls through to the table and
    // gives itself. "roommaker" is let through by name, as the table has no entry for it.
    if (auto it = differing.find(recordKey); it != differing.end()) return it->second;
    if (recordKey == "roommaker") return recordKey;
    return helpDict().count(recordKey) ? recordKey : QString();
}

}  // namespace vellane::shell
