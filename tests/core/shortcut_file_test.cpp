/*
 * Checks how a ShortcutFile loads, stores and falls back on its table of keys. checkLocalJSONPrefs
 * reads the file, or writes the defaults if there is none, and then fills the list of codes in
 * force. It returns true when there is a problem to tell the user, and the shortcuts work either
 * way. Each test has its own temporary folder, so the file on disk can be compared with the table
 * in memory.
 */
#include "core/shortcuts/ShortcutFile.h"
#include "core/shortcuts/ShortcutTable.h"
#include "tiles/edit/ToolModes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <set>

#include <gtest/gtest.h>

using vellane::core::ShortcutFile;

namespace {

class Shortcuts : public ::testing::Test {
protected:
    QString path() const { return dir.path() + "/cnfg/shortcuts.json"; }
    void write(const QByteArray& text) {
        QDir().mkpath(dir.path() + "/cnfg");
        QFile f(path());
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray read() const {
        QFile f(path());
        // A missing file and an empty one both read as empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

// Comparing as sets leaves the order of the codes and any repeats out of the result.
std::set<int> asSet(const std::vector<int>& v) {
    return {v.begin(), v.end()};
}

}  // namespace

TEST_F(Shortcuts, AFirstStartWritesTheDefaultsCompactly) {
    ShortcutFile file(path(), vellane::tiles::defaultKeyCodeDict());
    EXPECT_TRUE(file.shortCutList.empty()) << "no key is a shortcut before the file is read";
    // False here means no problem: a missing file is the normal first start.
    EXPECT_FALSE(file.checkLocalJSONPrefs());
    EXPECT_EQ(asSet(file.shortCutList), (std::set<int>{68, 87, 90, 81, 65, 82, 67, 88, 83, 77}));
    const QByteArray text = read();
    EXPECT_FALSE(text.contains(": ") || text.contains(", ")) << text.toStdString();
    EXPECT_FALSE(text.contains('\n'));
    const auto door = QJsonDocument::fromJson(text).object()["onMap"].toObject()["doormaker"].toObject();
    EXPECT_EQ(door["default"].toArray(), (QJsonArray{68, 68}));
    EXPECT_EQ(door["keyCode"].toArray(), (QJsonArray{68, 68}));
    EXPECT_EQ(door["reads"].toString(), "Make Door");
    EXPECT_EQ(door["btn"].toString(), "doormaker_btn");
}

TEST_F(Shortcuts, AStoredTableReplacesTheDefaultsWhole) {
    // Numbers, or texts of digits as a swap on the options page leaves them.
    for (const QByteArray& code : {QByteArray("[75,107]"), QByteArray("[\"75\",\"107\"]")}) {
        write(
            R"({"onMap":{"doormaker":{"default":[68,68],"keyCode":)" + code +
            R"(,"reads":"Make Door","btn":"doormaker_btn"},"eraser":{"default":[88,88],"keyCode":[88,88],"reads":"Erase","btn":"eraseTile_btn"}}})");
        ShortcutFile file(path(), vellane::tiles::defaultKeyCodeDict());
        EXPECT_FALSE(file.checkLocalJSONPrefs());
        // Only the first code of each pair is listed, so 75 and 88 appear but 107 does not. Texts
        // of digits must give the same numbers as real ones.
        EXPECT_EQ(asSet(file.shortCutList), (std::set<int>{75, 88})) << code.toStdString();
        EXPECT_FALSE(file.isShortcut(68)) << "D no longer makes doors";
        EXPECT_FALSE(file.keyCodeDict["onMap"].toObject().contains("windowmaker"))
            << "a tool the file lacks has no shortcut";
    }
}

TEST_F(Shortcuts, ADamagedFileIsKeptAndTheDefaultsServe) {
    // Three kinds of damage: text cut off in the middle, valid JSON that is not an object, and an
    // object without the expected group.
    for (const QByteArray& text :
         {QByteArray("{\"onMap\":"), QByteArray("[1,2]"), QByteArray("{\"other\":{}}")}) {
        write(text);
        ShortcutFile file(path(), vellane::tiles::defaultKeyCodeDict());
        EXPECT_TRUE(file.checkLocalJSONPrefs()) << "the problem is told";
        EXPECT_TRUE(file.isShortcut(68));
        EXPECT_EQ(read(), text) << "the file is left for the user to see";
    }
}

TEST_F(Shortcuts, SavingWritesTheTableAndListsTheCodesInForce) {
    ShortcutFile file(path(), vellane::tiles::defaultKeyCodeDict());
    // Qt's JSON objects are values, so each level taken out is a copy. The changed door has to be
    // put back into its group, the group into the table and the table into the file object, or the
    // edit is lost.
    auto table = file.keyCodeDict;
    auto onMap = table["onMap"].toObject();
    auto door = onMap["doormaker"].toObject();
    door["keyCode"] = QJsonArray{75, 107};
    onMap["doormaker"] = door;
    table["onMap"] = onMap;
    file.keyCodeDict = table;
    EXPECT_FALSE(file.savePrefs(file.keyCodeDict, "editor"));
    EXPECT_TRUE(file.isShortcut(75));

    // A second object has only the file to go by, so it proves that the new code was written and
    // not just kept in memory.
    ShortcutFile again(path(), vellane::tiles::defaultKeyCodeDict());
    again.checkLocalJSONPrefs();
    EXPECT_TRUE(again.isShortcut(75));
    EXPECT_FALSE(again.isShortcut(68));
}

TEST_F(Shortcuts, AFolderThatCannotBeMadeIsToldAndTheDefaultsStillServe) {
    // A plain file by the folder's name makes creating the folder fail on any platform, without
    // touching permissions.
    QFile blocker(dir.path() + "/cnfg");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    ShortcutFile file(path(), vellane::tiles::defaultKeyCodeDict());
    EXPECT_TRUE(file.checkLocalJSONPrefs());
    EXPECT_TRUE(file.isShortcut(68));
}

TEST(ShortcutTable, ListWalksEveryGroupAndTakesTheFirstCode) {
    const auto table =
        QJsonDocument::fromJson(
            R"({"onMap":{"a":{"keyCode":[70,1],"default":[9,9]}},"elsewhere":{"b":{"keyCode":["71"]}},"keyCode":"x"})")
            .object();
    // From a, only 70 is taken: 1 is its second code and 9 a default. The text 71 in the other
    // group counts as a number, and the top-level keyCode is passed over because it is not a
    // group.
    EXPECT_EQ(asSet(vellane::core::populateShortCutList(table)), (std::set<int>{70, 71}));
    EXPECT_EQ(vellane::tiles::toolbarButtonOf("move tile"), "tb_movetile");
    EXPECT_EQ(vellane::tiles::toolbarButtonOf("nothing"), std::nullopt);
}
