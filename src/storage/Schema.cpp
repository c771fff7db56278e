/*
 * Keeps the tables, indexes and column migrations of the storage layer as constant data and hands
 * out views of it; no SQL is run here. The user lists are walked in a fixed order when an
 * account's file is entered: the tables of a new file, the added tables, the migrations from a
 * stored step number, then the indexes. Some tables have two forms, a current one and an older one
 * that the migrations bring forward. The constants are built from top to bottom, so each must
 * stand below whatever it copies, which puts the lists after their tables.
 */
#include "storage/Schema.h"

#include <algorithm>

namespace vellane::storage {

// Goes through the columns in order and gives a copy of the first match in the definition's
// spelling: asked for "MAPID", mapData gives "mapId". A name that the table lacks gives nullopt.
std::optional<QString> TableDef::findColumn(const QString& column) const {
    for (const ColumnDef& c : columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0) return c.name;
    return std::nullopt;
}

namespace schema {
namespace {

// The tables below copy these two strings while they are being built. A table defined above them
// would read strings that are not constructed yet.
const QString kInt = QStringLiteral("INTEGER");
const QString kText = QStringLiteral("TEXT");

// Columns that earlier files declared STRING are declared TEXT here: STRING
// has numeric affinity and would turn a name such as "007" into 7.

std::vector<ColumnDef> tileRowColumns(bool withGame) {
    // mapData and gameData share this list, so their current forms differ in columns only by
    // gameId, which comes third: 16 columns without it, 17 with it. The last three entries must
    // stay shiftX, shiftY, lastModified, because oldGameDataColumns counts back from the end.
    std::vector<ColumnDef> c{{"id", kInt}, {"mapId", kInt}};
    if (withGame) c.push_back({"gameId", kInt});
    c.insert(c.end(), {{"XX", kInt},
                       {"YY", kInt},
                       {"tileName", kText},
                       {"zOrder", kInt},
                       {"blob", kInt},
                       {"rotationInt", kInt},
                       {"whichTile", kInt},
                       {"tType", kText},
                       {"mapObjectType", kText},
                       {"tokenId", kInt},
                       {"tokenOwner", kInt},
                       {"shiftX", "INTEGER DEFAULT 0"},
                       {"shiftY", "INTEGER DEFAULT 0"},
                       {"lastModified", kInt}});
    return c;
}

// The presence of this table is what userDbLacksSchema tests, so under another name every existing
// file would look new. A new file gets one row here, with mapSort "chrono".
const TableDef kUserData{"userData", {{"mapSort", kText}, {"cursor", kText}, {"lastModified", kInt}}, {}};

const TableDef kTokens{"Tokens",
                       {{"id", "INTEGER PRIMARY KEY"},
                        {"tokenName", kText},
                        {"typeId", kText},
                        {"tSize", kInt},
                        {"pColor", kInt},
                        {"iColor", kInt},
                        {"rStyle", kInt},
                        {"rColor", kInt},
                        {"rTexture", kInt},
                        {"rRotation", kInt},
                        {"tIcon", kText},
                        {"tokenDesc", kText},
                        {"deleted", "INTEGER DEFAULT 0"},
                        {"displayOrder", kInt},
                        {"lastModified", kInt}},
                       {}};

// AUTOINCREMENT keeps SQLite from giving the id of a deleted map to a later one. Tokens, with a
// plain INTEGER PRIMARY KEY, has no such rule, and a freed number can come back.
const TableDef kMaps{"maps",
                     {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                      {"mapName", kText},
                      {"tableName", kText},
                      {"category", kInt},
                      {"mapDescription", kText},
                      {"mapPanX", "INTEGER DEFAULT 0"},
                      {"mapPanY", "INTEGER DEFAULT 0"},
                      {"lastZoom", "INTEGER DEFAULT 1"},
                      {"lastModified", "NUMERIC"},
                      {"backgroundColor", "INTEGER DEFAULT 1"}},
                     {}};

// A tile id is unique only within its map: id 5 may stand in map 1 and in map 2, but not twice in
// map 1.
const TableDef kMapData{"mapData", tileRowColumns(false), "PRIMARY KEY (id, mapId)"};

std::vector<ColumnDef> gameColumns(bool withBackground) {
    std::vector<ColumnDef> c{{"id", kInt},
                             {"ownerId", kInt},
                             {"ownerName", kText},
                             {"gameName", kText},
                             {"currentMap", kInt},
                             {"gameDescription", kText},
                             {"mapPanX", "INTEGER DEFAULT 0"},
                             {"mapPanY", "INTEGER DEFAULT 0"},
                             {"lastZoom", "INTEGER DEFAULT 1"},
                             {"lastModified", kInt}};
    // The older form leaves this column out, and the migration step for
    // games.currentBackgroundColor adds it. SQLite appends added columns at the end, so its
    // position differs between files, and rows are better read by column name than by position.
    if (withBackground) c.push_back({"currentBackgroundColor", "INTEGER DEFAULT 1"});
    c.push_back({"currentMapCategory", kInt});
    c.push_back({"updateToDB", "INTEGER DEFAULT 0"});
    return c;
}

const TableDef kGames{"games", gameColumns(true), {}};

// The owner is part of the key, so two owners can each have a row with the same id on the same map
// of one game.
const TableDef kGameData{"gameData", tileRowColumns(true), "PRIMARY KEY (id, gameId, mapId, tokenOwner)"};

// The service's storage time of the newest row of a map's last whole answer,
// sent back as the mark of the next sync of that map.
const TableDef kMapRowMarks{"mapRowMarks", {{"mapId", "INTEGER PRIMARY KEY"}, {"updatedToDB", kInt}}, {}};
// A new file starts with rows 1 and 2, both with lastModified 0. No key guards id, so the table
// itself does not stop a second row with the same id.
const TableDef kMapDataQueue{"mapDataQueue", {{"id", kInt}, {"lastModified", kInt}, {"jSON", kText}}, {}};
const TableDef kTutors{"tutors", {{"page", kText}, {"lastModified", kInt}}, {}};
const TableDef kFavoriteTiles{
    "favoriteTiles", {{"tilePaintbrush", kText}, {"id", kInt}, {"lastModified", kInt}}, {}};
const TableDef kCommonFriends{
    "commonFriends",
    {{"friendName", kText}, {"inviteCount", "INTEGER DEFAULT 1"}, {"lastModified", "INTEGER DEFAULT 1"}},
    {}};
const TableDef kLastModifieds{"lastModifieds", {{"tableName", kText}, {"lastModified", kInt}}, {}};
const TableDef kMapObjectType{
    "mapObjectType", {{"id", "INTEGER PRIMARY KEY"}, {"typeName", kText}, {"lastModified", kInt}}, {}};
const TableDef kAnnouncements{"announcements", {{"lastModified", kInt}}, {}};
// storePasscode writes row 1 and no other, so the table holds at most one passcode from that path.
const TableDef kSavedPC{"savedPC", {{"id", "INTEGER PRIMARY KEY"}, {"PC", kText}}, {}};
const TableDef kDiceSets{"diceSets",
                         {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                          {"dsName", kText},
                          {"amt", "INTEGER DEFAULT 1"},
                          {"dieValue", kInt},
                          {"bonus", "INTEGER DEFAULT 0"},
                          {"dieVisible", "INTEGER DEFAULT 1"},
                          {"tokenId", kInt},
                          {"color", kInt},
                          {"displayOrder", kInt},
                          {"lastModified", kInt}},
                         {}};
const TableDef kLogins{"logins", {{"cnt", "INTEGER DEFAULT 0"}, {"clicked", "INTEGER DEFAULT 0"}}, {}};

// col holds the number of migration steps already applied to the file. The columns pc, npc and foe
// are not listed because three of those steps add them, in new files too.
const TableDef kColumnsAdded{"columnsAdded", {{"col", "INTEGER DEFAULT 0"}}, {}};
// Unlike kCommonFriends, lastModified has no default here: a row inserted without it holds null in
// this form and 1 in the current one.
const TableDef kOldCommonFriends{
    "commonFriends",
    {{"friendName", kText}, {"inviteCount", "INTEGER DEFAULT 1"}, {"lastModified", kInt}},
    {}};

std::vector<ColumnDef> oldGameDataColumns() {
    // The rotation brings the last entry in front of the two before it: shiftX, shiftY,
    // lastModified becomes lastModified, shiftX, shiftY. A column appended to tileRowColumns would
    // change which three entries are moved.
    auto c = tileRowColumns(true);
    // Older files had lastModified before the two shifts.
    std::rotate(c.end() - 3, c.end() - 1, c.end());
    return c;
}

// This form has no primary key, so a file that has it accepts rows which the key of kGameData
// would refuse as duplicates.
const TableDef kOldGameData{"gameData", oldGameDataColumns(), {}};
const TableDef kOldGames{"games", gameColumns(false), {}};

std::vector<ColumnDef> configColumns() {
    std::vector<ColumnDef> c;
    // All 15 settings are plain integers without a default, so a setting left out of an insert is
    // null rather than 0.
    for (const char* name :
         {"alwaysLockOn", "autoLockOn", "tokenWobbleOn", "playerTokenIndicatorOn", "foeTokenRingRandomOn",
          "dragMomentumOn", "mapLockDeviceOn", "soundsOn", "currentVolume", "mapZoomedInOn", "rememberMeOn",
          "useMaskingOn", "readabilityMode", "realisticFOW", "mapCenterPinOn"})
        c.push_back({name, kInt});
    return c;
}

const TableDef kConfigOptions{"configOptions", configColumns(), {}};
const TableDef kPlayerData{
    "playerData", {{"playerId", kInt}, {"playerName", kText}, {"gameCode", kText}}, {}};
// lastModified is missing here because the migration step for tutors adds it. That is why the
// added tables are created before the steps run.
const TableDef kOldTutors{"tutors", {{"page", kText}}, {}};

// The order is the order of creation. These are copies of the definitions above, made once, so
// this list must stay below them. In a new file this list runs before kAddedUserTables, so
// commonFriends, games, gameData and tutors get their current form.
const std::vector<TableDef> kNewUserTables{
    kUserData,      kTokens,  kMaps,          kMapData,       kGames,         kGameData,
    kMapDataQueue,  kTutors,  kFavoriteTiles, kCommonFriends, kLastModifieds, kMapObjectType,
    kAnnouncements, kSavedPC, kDiceSets,      kLogins,        kMapRowMarks};

// An update goes through this list at every entry, for new files as well, which get columnsAdded,
// configOptions and playerData from here alone. Tables found only in kNewUserTables, such as maps,
// are not made by an update.
const std::vector<TableDef> kAddedUserTables{
    kColumnsAdded, kOldCommonFriends, kOldGameData, kOldGames,  kAnnouncements, kSavedPC,    kDiceSets,
    kLogins,       kConfigOptions,    kPlayerData,  kOldTutors, kFavoriteTiles, kMapRowMarks};

// Tile rows are looked up by square: by map (and game) and position. A press
// also asks for the map's highest id and lowest zOrder; their indexes answer
// that from one end of the map's range rather than from every row.
const std::vector<IndexDef> kUserIndexes{{"IX_mapData_square", "mapData", "mapId, XX, YY"},
                                         {"IX_gameData_square", "gameData", "gameId, mapId, XX, YY"},
                                         {"IX_mapData_id", "mapData", "mapId, id"},
                                         {"IX_mapData_zOrder", "mapData", "mapId, zOrder"},
                                         {"IX_gameData_id", "gameData", "gameId, mapId, id"},
                                         {"IX_gameData_zOrder", "gameData", "gameId, mapId, zOrder"}};

// The position in this list is the step number that a file remembers, so new steps go at the end,
// and existing ones must not be moved or removed. A file with col 14 resumes at index 14 and gets
// the four shift columns. kMigrationCount bounds the loop and must equal the length: too low
// leaves the last steps out, too high reads past the end. In a new file most steps name a column
// that is already there.
const std::vector<MigrationStep> kMigrations{
    {"maps", "mapPanY", kInt, 0},
    {"maps", "mapPanX", kInt, 0},
    {"maps", "lastZoom", kInt, 1},
    {"maps", "lastModified", "NUMERIC", std::nullopt},
    {"columnsAdded", "pc", kInt, 0},
    {"columnsAdded", "npc", kInt, 0},
    {"columnsAdded", "foe", kInt, 0},
    {"userData", "lastModified", kInt, std::nullopt},
    {"tutors", "lastModified", kInt, std::nullopt},
    {"maps", "backgroundColor", kInt, 1},
    {"games", "currentBackgroundColor", kInt, 1},
    {"games", "ownerName", kText, std::nullopt},
    {"games", "currentMapCategory", kInt, std::nullopt},
    {"games", "updateToDB", kInt, 0},
    {"mapData", "shiftX", kInt, 0},
    {"mapData", "shiftY", kInt, 0},
    {"gameData", "shiftX", kInt, 0},
    {"gameData", "shiftY", kInt, 0},
};

// Application database.
const std::vector<TableDef> kStartUpAppTables{
    {"previousUser", {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"}, {"userName", kText}}, {}},
    {"uncaughtErrors",
     {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"}, {"errorString", kText}, {"stackTrace", kText}},
     {}},
    {"landscapemode", {{"id", "INTEGER DEFAULT 0 PRIMARY KEY"}, {"lsOn", "INTEGER DEFAULT 0"}}, {}},
    {"cursor", {{"graphic", "TEXT DEFAULT GAUNTLET"}}, {}},
};

// The order is that of TileEntry::columns(). blobZ is a double in TileEntry: under INTEGER
// affinity 0.5 stays a real number, while 2.0 is stored as the integer 2. "set" is an SQL keyword,
// so a statement must quote it.
const TableDef kTileList{"tileList",
                         {{"id", kInt},
                          {"name", kText},
                          {"ver", kInt},
                          {"type", kInt},
                          {"rNumber", kInt},
                          {"set", kText},
                          {"rotatable", kInt},
                          {"displayOrder", kInt},
                          {"hasDoor", kInt},
                          {"displayName", kText},
                          {"descrip", kText},
                          {"randomRotate", kInt},
                          {"blobZ", kInt},
                          {"diagonal", "INTEGER DEFAULT 0"},
                          {"path", "INTEGER DEFAULT 0"},
                          {"hasWindow", kInt}},
                         {}};

// All seven are in kTileList too, but hasDoor and hasWindow have a default only here. With it,
// rows that exist when the column is added read 0 instead of null.
const std::vector<ColumnDef> kTileListAdded{{"descrip", kText},
                                            {"randomRotate", kInt},
                                            {"blobZ", kInt},
                                            {"diagonal", "INTEGER DEFAULT 0"},
                                            {"path", "INTEGER DEFAULT 0"},
                                            {"hasDoor", "INTEGER DEFAULT 0"},
                                            {"hasWindow", "INTEGER DEFAULT 0"}};

// The name column takes the icon's file name, not its bare name: TokenIconEntry::values() writes
// "orc.png" for "orc".
const TableDef kTokenIconList{"tokenIconList",
                              {{"id", kInt},
                               {"name", kText},
                               {"displayOrder", kInt},
                               {"ver", "INTEGER DEFAULT 1"},
                               {"pc", kInt},
                               {"npc", kInt},
                               {"foe", kInt}},
                              {}};

}  // namespace

// The span points into a constant that lives as long as the program, so callers may keep it.
// Another source file must not ask for it while its own globals are being built, since the list
// may not be filled by then.
std::span<const TableDef> newUserTables() {
    return kNewUserTables;
}
std::span<const TableDef> addedUserTables() {
    return kAddedUserTables;
}
std::span<const IndexDef> userIndexes() {
    return kUserIndexes;
}
std::span<const MigrationStep> userMigrations() {
    return kMigrations;
}

// The current forms are searched first, so "GAMES" finds the definition with
// currentBackgroundColor and not the older one. The pointer belongs to the static list and must
// not be deleted; an unknown name gives null.
const TableDef* findUserTable(const QString& name) {
    for (const TableDef& t : kNewUserTables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    // Only columnsAdded, configOptions and playerData are found here, since the other names of
    // this list also stand in the first. The definition of columnsAdded lists col alone, even when
    // the file has pc, npc and foe.
    for (const TableDef& t : kAddedUserTables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

std::span<const TableDef> startUpAppTables() {
    return kStartUpAppTables;
}
const TableDef& tileListTable() {
    return kTileList;
}
std::span<const ColumnDef> tileListAddedColumns() {
    return kTileListAdded;
}
const TableDef& tokenIconListTable() {
    return kTokenIconList;
}

}  // namespace schema
}  // namespace vellane::storage
