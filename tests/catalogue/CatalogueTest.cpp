// Holds the built catalogue against itself and against the tile names that
// the application refers to: every entry's files exist, every referenced tile
// is listed, and the lists keep the rules that their readers rely on.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <map>
#include <set>

namespace {

// CATALOGUE_BUILT must be defined by the build as a string literal, since it is joined to the
// slash at compile time. The result ends in a slash, so callers append relative paths directly.
QString catalogueDir() {
    return QStringLiteral(CATALOGUE_BUILT "/");
}

// A file that cannot be opened is recorded as a failure and read as an empty list; an ASSERT
// cannot stand here because the function returns a value. Text that is not a JSON array also comes
// back empty, but without a failure, so callers need a check on the size before they trust their
// loops.
QJsonArray readList(const QString& name) {
    QFile file(catalogueDir() + "lists/" + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << file.fileName().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).array();
}

// Sections of the shared file of referenced names: "[section]" then names.
std::map<QString, QStringList> referencedNames() {
    QFile file(QStringLiteral(CATALOGUE_SOURCES) + "/referenced-tiles.txt");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    std::map<QString, QStringList> sections;
    QString section;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (line.startsWith('[')) {
            // The line is already trimmed, so cutting one character from each end leaves the name:
            // "[blank-walls]" has 13 characters and mid(1, 11) gives "blank-walls".
            section = line.mid(1, line.size() - 2);
            continue;
        }
        // Names are parted by spaces and appended, so a section may run over several lines, but a
        // single name cannot contain a space.
        sections[section] += line.split(' ', Qt::SkipEmptyParts);
    }
    return sections;
}

// Gives the codes that occur in a tile's art file names, chosen by its type and flags. A flag
// missing from the entry reads as 0 and adds nothing. An entry of type 1 with diagonal and hasDoor
// set gets 6 + 2 + 2 = 10 codes; with rNumber 3 that makes 30 files.
QStringList codesOf(const QJsonObject& t) {
    switch (t["type"].toInt()) {
        case 0:
            return {"x"};
        case 2: {
            QStringList c{"0111"};
            if (t["hasDoor"].toInt()) c << "0111door";
            if (t["hasWindow"].toInt()) c << "0111window";
            return c;
        }
        default: {
            QStringList c{"0000", "0001", "0011", "0101", "0111", "1111"};
            if (t["diagonal"].toInt())
                c << "0001d"
                  << "0011d";
            if (t["hasDoor"].toInt())
                c << "0111door"
                  << "0101door";
            if (t["hasWindow"].toInt())
                c << "0111window"
                  << "0101window";
            return c;
        }
    }
}

// Keyed by the internal name, not the displayName. Of two entries with the same name the later
// replaces the earlier, so the map then holds fewer tiles than the list.
std::map<QString, QJsonObject> tilesByName() {
    std::map<QString, QJsonObject> tiles;
    for (const auto& v : readList("tiles.json")) tiles[v.toObject()["name"].toString()] = v.toObject();
    return tiles;
}

TEST(Catalogue, EveryTileHasEveryArtFileOfItsCodesAndVariants) {
    const auto tiles = tilesByName();
    // An unreadable list arrives here as an empty map, over which the loop below would pass
    // without checking a single file.
    ASSERT_GE(tiles.size(), 148u);
    for (const auto& [name, t] : tiles) {
        ASSERT_EQ(name, name.toLower());
        const int variants = t["rNumber"].toInt();
        // With 0 variants the inner loop would look for no art at all; a missing rNumber reads as
        // 0 and stops here.
        ASSERT_GE(variants, 1) << name.toStdString();
        for (const QString& code : codesOf(t))
            for (int v = 1; v <= variants; ++v) {
                // A tile "pit" with code 0111door and variant 2 needs tilesets/pit_0111door_2.png.
                // Variants count from 1.
                const QString file =
                    catalogueDir() + "tilesets/" + name + "_" + code + "_" + QString::number(v) + ".png";
                const QImage image(file);
                ASSERT_FALSE(image.isNull()) << file.toStdString();
                // Objects, type 0, may have art of differing sizes, so for them it is enough that
                // the image loads.
                if (t["type"].toInt() != 0) {
                    EXPECT_EQ(image.size(), QSize(124, 124)) << file.toStdString();
                }
            }
        // An image that cannot be loaded has the size 0 by 0, so the comparison also catches a
        // missing thumbnail.
        const QImage thumb(catalogueDir() + "tilesets/" + name + ".png");
        EXPECT_EQ(thumb.size(), QSize(85, 85)) << name.toStdString();
    }
}

TEST(Catalogue, EveryTileThatTheApplicationNamesIsListed) {
    const auto tiles = tilesByName();
    std::set<QString> displayNames;
    for (const auto& [name, t] : tiles) displayNames.insert(t["displayName"].toString());
    for (const auto& [section, names] : referencedNames()) {
        ASSERT_FALSE(names.isEmpty()) << section.toStdString();
        for (const QString& name : names) {
            // The names under "example-turns" are those shown to the player, so they are looked up
            // among the displayNames; other sections hold internal names.
            if (section == "example-turns") {
                EXPECT_TRUE(displayNames.count(name)) << "no tile is shown as " << name.toStdString();
            } else {
                EXPECT_TRUE(tiles.count(name))
                    << section.toStdString() << ": " << name.toStdString() << " is not listed";
            }
        }
    }
    // Legacy wall pieces are objects and their replacements edges.
    const QStringList pairs = referencedNames()["legacy-walls"];
    // The section is a flat list of pairs, the legacy piece at the even index and its replacement
    // after it. A name that is not listed makes at() throw, which ends the test as failed.
    for (int i = 0; i + 1 < pairs.size(); i += 2) {
        EXPECT_EQ(tiles.at(pairs[i])["type"].toInt(), 0) << pairs[i].toStdString();
        EXPECT_EQ(tiles.at(pairs[i + 1])["type"].toInt(), 2) << pairs[i + 1].toStdString();
    }
}

TEST(Catalogue, EntriesKeepThePaletteAndStackingRules) {
    const QStringList filterWords{"basic",     "castle",  "cave", "dungeon", "floor",
                                  "graveyard", "magical", "path", "ship",    "stairs",
                                  "outdoors",  "town",    "wall", "trap",    "new"};
    std::map<QString, int> perFilter;
    std::set<int> orders, ids;
    const auto tiles = tilesByName();
    for (const auto& [name, t] : tiles) {
        // insert() reports false in second when the value was there before, so this catches two
        // tiles with the same order, and the next line two with the same id.
        EXPECT_TRUE(orders.insert(t["displayOrder"].toInt()).second) << name.toStdString();
        EXPECT_TRUE(ids.insert(t["id"].toInt()).second) << name.toStdString();
        EXPECT_TRUE(QList<int>({1, 2, 4, 8}).contains(t["rotatable"].toInt())) << name.toStdString();
        EXPECT_FALSE(t["displayName"].toString().isEmpty());
        EXPECT_FALSE(t["descrip"].toString().isEmpty());
        // The separator is a comma with one space: "cave, dungeon" gives two words, while
        // "cave,dungeon" stays one word and fails the lookup below.
        const QStringList set = t["set"].toString().split(", ");
        for (const QString& word : set) {
            EXPECT_TRUE(filterWords.contains(word)) << name.toStdString() << ": " << word.toStdString();
            ++perFilter[word];
        }
    }
    // A filter word that no tile carries would leave the palette with an empty choice; operator[]
    // supplies 0 for a word never counted.
    for (const QString& word : filterWords)
        EXPECT_GT(perFilter[word], 0) << "no tile for " << word.toStdString();

    // Walls laid over rooms stack above every other area tile and clear their inside.
    const QStringList walls = referencedNames()["blank-walls"];
    // Only tiles of type 1 are compared. Starting from 0 means that a wall needs a blobZ of at
    // least 1 even if the others have none.
    int highestOther = 0;
    for (const auto& [name, t] : tiles)
        if (t["type"].toInt() == 1 && !walls.contains(name))
            highestOther = std::max(highestOther, t["blobZ"].toInt());
    for (const QString& wall : walls) {
        EXPECT_GT(tiles.at(wall)["blobZ"].toInt(), highestOther) << wall.toStdString();
        for (int v = 1; v <= tiles.at(wall)["rNumber"].toInt(); ++v) {
            const QImage inside(catalogueDir() + "tilesets/" + wall + "_1111_" + QString::number(v) + ".png");
            ASSERT_FALSE(inside.isNull());
            // Each pixel must be fully transparent. The ASSERT stops at the first that is not,
            // where an EXPECT could print up to 15376 messages for one image of 124 by 124.
            for (int y = 0; y < inside.height(); ++y)
                for (int x = 0; x < inside.width(); ++x)
                    ASSERT_EQ(qAlpha(inside.pixel(x, y)), 0) << wall.toStdString() << " at " << x << "," << y;
        }
    }
}

TEST(Catalogue, EveryTileHasAnOverviewColour) {
    const auto tiles = tilesByName();
    std::set<QString> coloured;
    for (const auto& v : readList("tile-colours.json")) {
        const QJsonObject c = v.toObject();
        EXPECT_TRUE(tiles.count(c["name"].toString())) << c["name"].toString().toStdString();
        // The id is stored in both lists and must agree. A name without a tile makes at() throw
        // here, after the line above has reported it.
        EXPECT_EQ(c["id"].toInt(), tiles.at(c["name"].toString())["id"].toInt());
        EXPECT_FALSE(c["deleted"].toBool());
        EXPECT_TRUE(c["alpha"].toDouble() > 0 && c["alpha"].toDouble() <= 1);
        EXPECT_TRUE(c["shape"].toInt() == 0 || c["shape"].toInt() == 1);
        coloured.insert(c["name"].toString());
    }
    // The loop has checked that each coloured name is a tile, so equal counts mean that no tile
    // lacks a colour. The set keeps a repeated name from making up for a missing one.
    EXPECT_EQ(coloured.size(), tiles.size());
}

TEST(Catalogue, IconsAreOrderedWithoutGapsAndHaveAllFiveSizes) {
    const QJsonArray icons = readList("token-icons.json");
    ASSERT_GE(icons.size(), 400);
    EXPECT_EQ(icons.first().toObject()["name"].toString(), "question-mark");
    // The side in pixels for each folder: x1 to x4 are 72 times 1 to 4, and bbicons has the same
    // side as x1icons.
    const std::map<QString, int> sizes{
        {"bbicons", 72}, {"x1icons", 72}, {"x2icons", 144}, {"x3icons", 216}, {"x4icons", 288}};
    std::set<int> ids;
    for (int i = 0; i < icons.size(); ++i) {
        const QJsonObject icon = icons[i].toObject();
        const QString name = icon["name"].toString();
        // Comparing with the position proves order and absence of gaps at once: the icon at index
        // 0 must carry 1, the next 2, and so on.
        EXPECT_EQ(icon["displayOrder"].toInt(), i + 1) << name.toStdString();
        // The name is stored without its extension, because the paths below add ".png" themselves.
        EXPECT_FALSE(name.endsWith(".png"));
        EXPECT_TRUE(ids.insert(icon["id"].toInt()).second) << name.toStdString();
        // An icon must belong to at least one of the three groups; it may belong to several.
        EXPECT_TRUE(icon["pc"].toInt() || icon["npc"].toInt() || icon["foe"].toInt()) << name.toStdString();
        for (const auto& [folder, side] : sizes) {
            const QImage image(catalogueDir() + folder + "/" + name + ".png");
            ASSERT_EQ(image.size(), QSize(side, side)) << folder.toStdString() << "/" << name.toStdString();
        }
    }
}

}  // namespace
