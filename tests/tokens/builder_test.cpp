/*
 * Checks how tokens are built, changed, listed and named. A test passes a request to the fixture's
 * builder and then reads the outcome from the clip tree, from the TokenInfo kept on the clip and
 * from the icons and movers the hooks recorded. The scene and the settings are shared fixture
 * state, so a test sets them before the build they are meant to affect. The later tests turn
 * stored records into looks, bring the list copies in line with a saved design, and take a placed
 * token's name from the instances in a database.
 */
#include "TokenFixture.h"

#include "platform/stage/Render.h"
#include "storage/Schema.h"
#include "storage/records/TokenRecord.h"
#include "tokens/TokenListUpdate.h"
#include "tokens/TokenNames.h"

#include <QTemporaryDir>

namespace vellane::tokens::testing {
namespace {

using stage::Clip;
using stage::ClipPtr;

// A look made of names, not of stored indices. The rotation is 90 rather than 0 so that a style
// which drops the rotation can be told from one that keeps it.
TokenLook look(QString size = "X1", QString style = "Circle") {
    return {.tSize = size,
            .pColor = "Blue",
            .iColor = "Red",
            .rStyle = style,
            .rColor = "Gold",
            .rTexture = 3,
            .rRotation = 90,
            .tIcon = "bow.png"};
}

// The ring's art is the first child of the "ring" clip. The cast is unchecked, so the token must
// already have its ring built.
ClipPtr ringArt(const ClipPtr& token) {
    return std::static_pointer_cast<Clip>(token->child("ring")->childAt(0));
}

TEST_F(TokenFixture, BuildsEveryLayerFromTheLookNames) {
    auto t = make({.look = look(),
                   .tokenName = "Tom",
                   .status = TokenStatus::DiceSets,
                   .dest = holder,
                   .x = 5,
                   .y = 7});
    EXPECT_EQ(holder->childAt(holder->numChildren() - 1), t);
    EXPECT_EQ(t->child("parchment")->numChildren(), 1);
    EXPECT_EQ(t->child("ring")->numChildren(), 1);
    EXPECT_EQ(t->child("ring")->rotation(), 90);
    // The folder follows from the size and the file from the look: X1 and bow.png give
    // x1icons/bow.png.
    EXPECT_EQ(iconsAsked, QStringList{"x1icons/bow.png"});
    const TokenInfo& info = tokenInfo(*t);
    EXPECT_EQ(info.look, look());
    EXPECT_EQ(info.tokenOwner, 12) << "owner 0 means the signed-in account";
    EXPECT_DOUBLE_EQ(info.baseSize, 100);
    // A pressed token is five percent larger: 100 gives 105 here, and a list copy of 80 gives 84
    // further down.
    EXPECT_DOUBLE_EQ(info.pressSize, 105);
    EXPECT_EQ(QPointF(t->x(), t->y()), QPointF(5, 7));
}

TEST_F(TokenFixture, AMissingFrameFallsBackToTheCircleAndThenToSmallerSizes) {
    // Takes the X4 circle frame out of the library, leaving X3 as the next smaller size. The line
    // has to agree with the clip file character for character.
    useLibrary(libraryWithout(
        {"clip X4Token_Circle = TokenFrame size=X4 glyphAt=-115.2 hitAt=-200 hitW=400 hitR=200"}));
    auto big = make({.look = look("X4"), .dest = holder});
    // The look keeps the size that was asked for, while builtSize tells which art was used. The X3
    // art is scaled up to the full X4 width of 400, and the icon comes from the X3 folder to suit
    // that art.
    EXPECT_EQ(tokenInfo(*big).look.tSize, "X4");
    EXPECT_EQ(tokenInfo(*big).builtSize, 3);
    EXPECT_DOUBLE_EQ(tokenWidth(*big), 400);
    EXPECT_EQ(iconsAsked.last(), "x3icons/bow.png");

    // An X2 has no Runic frame, and a stored index passed unmapped names no style at all.
    for (QString style : {"Runic", "", "2"}) {
        auto t = make({.look = look("X2", style), .dest = holder});
        // Unlike the size, a style without a frame is replaced in the look itself, so the token
        // reports the circle it really shows.
        EXPECT_EQ(tokenInfo(*t).look.rStyle, "Circle") << style.toStdString();
        EXPECT_EQ(tokenInfo(*t).builtSize, 2);
    }
}

TEST_F(TokenFixture, OnlyTheCircleTurnsItsRing) {
    auto t = make({.look = look(), .dest = holder});
    // The 90 passed in is dropped, both in the look and on the clip, because the Runic ring does
    // not turn.
    builder->changeTokenRing("Runic", "Silver", 2, 90, *t);
    EXPECT_EQ(tokenInfo(*t).look.rRotation, 0);
    EXPECT_EQ(t->child("ring")->rotation(), 0);
    builder->changeTokenRing("Circle", "Silver", 2, 270, *t);
    // The clip reports its rotation between -180 and 180, so 270 reads back as -90. The look keeps
    // the 270, which is the form that gets stored.
    EXPECT_EQ(t->child("ring")->rotation(), -90);
    EXPECT_EQ(tokenInfo(*t).look.rRotation, 270);
    // The ring's art is centred on the token.
    const double w = ringArt(t)->width();
    EXPECT_DOUBLE_EQ(ringArt(t)->x(), -w / 2);
}

TEST_F(TokenFixture, ListCopiesTakeTheirPlaceAndTheChosenOneGetsTheMover) {
    for (int i = 0; i < 3; ++i) make({.look = look(), .status = TokenStatus::BB, .dest = holder});
    builder->clickedBBToken = 41;
    // The id equals clickedBBToken, so this copy is handed to the mover hook. Its zInd of 0 puts
    // it below the three copies already there.
    auto first = make({.look = look(), .status = TokenStatus::BB, .dest = holder, .zInd = 0, .dbID = 41});
    EXPECT_EQ(holder->childIndex(*first), 0);
    EXPECT_EQ(movers, std::vector<ClipPtr>{first});
    EXPECT_DOUBLE_EQ(tokenWidth(*first), 80);
    EXPECT_DOUBLE_EQ(tokenInfo(*first).pressSize, 84);

    // There are four children by now, so a zInd of 5 lies past the end and the copy goes on top.
    // Its id is not the chosen one, and the number of movers stays at one.
    auto top = make({.look = look(), .status = TokenStatus::BB, .dest = holder, .zInd = 5, .dbID = 42});
    EXPECT_EQ(holder->childIndex(*top), holder->numChildren() - 1);
    EXPECT_EQ(movers.size(), 1u);
    auto second = make({.look = look(), .status = TokenStatus::BB, .dest = holder, .zInd = 1});
    EXPECT_EQ(holder->childIndex(*second), 1);
}

TEST_F(TokenFixture, AFoeRingIsRerolledOnlyWhenPlacedWithTheOptionOn) {
    scene.onMap = true;
    useLibrary(library);
    TokenLook stored = look();
    stored.rTexture = 6;
    stored.rRotation = 0;
    bool changed = false;
    // One reroll may happen to land on the stored texture 6 and rotation 0 again, so a single
    // token proves nothing. The test asks that at least one of twelve differs.
    for (int i = 0; i < 12; ++i) {
        auto t = make({.look = stored,
                       .status = TokenStatus::OnMap,
                       .dest = holder,
                       .which = "foe",
                       .where = "grabToken"});
        changed = changed || tokenInfo(*t).look.rTexture != 6 || tokenInfo(*t).look.rRotation != 0;
    }
    EXPECT_TRUE(changed);
    // The builder is not made anew here: the changed setting applies to the next token it builds.
    settings.foeTokenRingRandomOn = false;
    for (int i = 0; i < 12; ++i) {
        auto t = make({.look = stored,
                       .status = TokenStatus::OnMap,
                       .dest = holder,
                       .which = "foe",
                       .where = "grabToken"});
        EXPECT_EQ(tokenInfo(*t).look.rTexture, 6);
        EXPECT_EQ(tokenInfo(*t).look.rRotation, 0);
    }
    settings.foeTokenRingRandomOn = true;
    // The option is back on, so it is the kind "pc" alone that keeps this ring as stored.
    auto pc = make(
        {.look = stored, .status = TokenStatus::OnMap, .dest = holder, .which = "pc", .where = "grabToken"});
    EXPECT_EQ(tokenInfo(*pc).look.rTexture, 6);
}

TEST_F(TokenFixture, PlacedTokensTiltUnlessTheNextIsToStandUpright) {
    scene.onMap = true;
    // The flag holds for one placed token. The builder clears it after use, so the tokens made
    // below may tilt again.
    builder->doNotWobble = true;
    auto upright = make({.look = look(), .status = TokenStatus::OnMap, .dest = holder});
    EXPECT_EQ(upright->rotation(), 0);
    EXPECT_FALSE(builder->doNotWobble);
    EXPECT_DOUBLE_EQ(tokenWidth(*upright), 85);
    bool tilted = false;
    // A tilt may come out as 0, so six tokens are tried and one tilted token is enough. The tilt
    // stays within 18 degrees to either side.
    for (int i = 0; i < 6; ++i) {
        auto t = make({.look = look(), .status = TokenStatus::OnMap, .dest = holder});
        EXPECT_LE(std::abs(t->rotation()), 18);
        tilted = tilted || t->rotation() != 0;
    }
    EXPECT_TRUE(tilted);
}

TEST_F(TokenFixture, FogShowsAPlayerOnlyTheTokensOnSeenSquares) {
    // This replaces the whole scene, squareSeen included, so the function has to be set
    // afterwards.
    scene = {.onMap = true, .inGame = true, .fogOn = true, .realisticFog = false, .currentUser = 12};
    scene.squareSeen = [](QPointF c) { return c == QPointF(550, 250); };
    // The one seen square has its centre at (550, 250), 50 across and 50 up from the token's
    // position. An X2 reaches it and is shown. The X1 built next at the same position does not,
    // and is hidden.
    auto x2 = make({.look = look("X2"), .status = TokenStatus::OnMap, .dest = holder, .x = 500, .y = 300});
    EXPECT_TRUE(x2->visible());
    EXPECT_EQ(x2->alpha(), 1);
    auto hidden = make({.look = look(), .status = TokenStatus::OnMap, .dest = holder, .x = 500, .y = 300});
    EXPECT_FALSE(hidden->visible());
    scene.cartographer = true;
    // The cartographer still has to find tokens in the fog, so the X1 that a player cannot see is
    // drawn at half strength.
    auto dim = make({.look = look(), .status = TokenStatus::OnMap, .dest = holder, .x = 500, .y = 300});
    EXPECT_TRUE(dim->visible());
    EXPECT_EQ(dim->alpha(), 0.5);
    scene.realisticFog = true;
    scene.cartographer = false;
    // With realistic fog the builder leaves the token visible to a player, though it does not
    // stand on the seen square.
    EXPECT_TRUE(make({.look = look(), .status = TokenStatus::OnMap, .dest = holder})->visible());
}

TEST_F(TokenFixture, WithoutMaskingTheIconIsTintedAndTheColourLayerHidden) {
    settings.useMaskingOn = false;
    auto t = make({.look = look(), .dest = holder});
    // With no mask to cut the colour layer to the picture's shape, that layer would show as a
    // plain patch. It is hidden, and the picture takes the colour by its tint.
    builder->changeTokenIconColor("Teal", *t);
    auto icon = t->child("tokenIcon");
    EXPECT_FALSE(icon->child("colour")->visible());
    EXPECT_EQ(icon->child("symbol")->colorTransform(), stage::ColorTransform::tint(QColor(0x2FBBA5)));
}

// The icon shows in the colour layer's colour exactly where the picture is
// opaque, and the parchment shows around it.
TEST_F(TokenFixture, TheIconIsTheColourLayerMaskedByThePicture) {
    TokenLook l = look();
    l.pColor = "White";
    l.iColor = "Black";
    auto t = make({.look = l, .status = TokenStatus::DiceSets, .dest = holder});
    // Moves the token's origin to the middle of the 120 x 120 image. Pixel (60, 60) then falls in
    // the opaque square of the drawn icon, and (60, 30) on the parchment above it. Black on white
    // should differ by far more than the margin of 60 in lightness.
    stage::DrawOptions options{.matrix = QTransform::fromTranslate(60, 60)};
    const QImage image = stage::drawToImage(*t, QSize(120, 120), options);
    const QColor glyph = image.pixelColor(60, 60), field = image.pixelColor(60, 30);
    EXPECT_LT(glyph.lightness() + 60, field.lightness())
        << glyph.name().toStdString() << " on " << field.name().toStdString();
}

TEST_F(TokenFixture, AnUnsafeIconNameLoadsTheDefaultIcon) {
    // Names with a folder in them, an absolute path and a name without an extension are refused
    // alike. The default goes into the look as well as to the loader, so a refused name is not
    // saved with the design later.
    for (QString bad : {"../../db/12.db", "x1icons/../bow.png", "/etc/passwd.png", "bow"}) {
        auto t = make({.look = look(), .dest = holder});
        builder->changeTokenIcon(bad, *t);
        EXPECT_EQ(tokenInfo(*t).look.tIcon, "question-mark.png") << bad.toStdString();
        EXPECT_EQ(iconsAsked.last(), "x1icons/question-mark.png");
    }
}

TEST_F(TokenFixture, ASizeOrStyleChangeRebuildsTheTokenInItsPlace) {
    // One token before and one after the tested one make its index 1 meaningful. A rebuilt token
    // that was simply added on top would land at 2.
    make({.look = look(), .dest = holder});
    auto t = make({.look = look(),
                   .tokenName = "Ann",
                   .status = TokenStatus::Designing,
                   .dest = holder,
                   .x = 9,
                   .displayOrder = 4,
                   .dbID = 3});
    make({.look = look(), .dest = holder});
    // With the same size and style there is nothing to rebuild, and the same clip comes back.
    EXPECT_EQ(builder->changeTokenSizeStyle("X1", t, "Circle"), t);
    // A new style needs new art, so the old clip leaves its parent and another takes its place.
    // Callers must go on with the returned pointer. The stored 90 becomes 0, as this ring does not
    // turn.
    auto rebuilt = builder->changeTokenSizeStyle("X1", t, "CompassRose");
    EXPECT_NE(rebuilt, t);
    EXPECT_EQ(t->parent(), nullptr);
    EXPECT_EQ(holder->childIndex(*rebuilt), 1);
    EXPECT_EQ(builder->buildingToken(), rebuilt);
    const TokenInfo& info = tokenInfo(*rebuilt);
    EXPECT_EQ(info.look.rStyle, "CompassRose");
    EXPECT_EQ(info.look.rRotation, 0);
    EXPECT_EQ(info.tokenName, "Ann");
    EXPECT_EQ(info.dbID, 3);
    EXPECT_EQ(info.displayOrder, 4);
    EXPECT_EQ(rebuilt->x(), 9);
}

TEST_F(TokenFixture, RandomLooksKeepSizeAndStyle) {
    hooks.randomIcon = [] { return std::optional<QString>("skull.png"); };
    // The builder is made again so that it works with the randomIcon hook just set.
    useLibrary(library);
    // Building with the status Designing makes this the builder's buildingToken, which the calls
    // below work on.
    make({.look = look(), .status = TokenStatus::Designing, .dest = holder});
    builder->changeTokenRing("Runic", "Gold", 1, 0, *builder->buildingToken());
    std::set<QString> metals;
    for (int i = 0; i < 30; ++i) {
        builder->randomizeToken();
        // The token is fetched again in each round, because a change of look may put another clip
        // in its place.
        const TokenLook& l = tokenInfo(*builder->buildingToken()).look;
        EXPECT_EQ(l.tSize, "X1");
        EXPECT_EQ(l.rStyle, "Runic");
        EXPECT_EQ(l.tIcon, "skull.png");
        metals.insert(l.rColor);
    }
    EXPECT_GT(metals.size(), 4u);
}

TEST_F(TokenFixture, RingRotationsNeverRepeatTwiceInARow) {
    // The first rotation already differs from 0, as if 0 had been the one before. From then on
    // each is compared with its forerunner, and each is a quarter turn.
    int previous = builder->getRingTextureRotation();
    EXPECT_NE(previous, 0);
    for (int i = 0; i < 200; ++i) {
        const int r = builder->getRingTextureRotation();
        EXPECT_NE(r, previous);
        EXPECT_EQ(r % 90, 0);
        previous = r;
    }
}

TEST(TokenNames, ACountShowsWhenAnotherInstanceExists) {
    struct Case {
        int count, highest;
        const char* shown;
    };
    // The number appears once the highest count on the board is above 1. A lone first token stays
    // "Orc", but the same token becomes "Orc 1" as soon as a second one exists.
    for (Case c : {Case{3, 3, "Orc 3"}, {1, 1, "Orc"}, {1, 2, "Orc 1"}, {0, 0, "Orc"}, {2, 2, "Orc 2"}})
        EXPECT_EQ(normalizeTokenName("Orc", c.count, c.highest), c.shown) << c.count << " " << c.highest;
}

TEST(StoredLooks, StoredIndicesOutsideTheirTablesGiveTheDefaults) {
    storage::TokenRecord r{.tSize = 1,
                           .pColor = 4,
                           .iColor = 11,
                           .rStyle = 0,
                           .rColor = 7,
                           .rTexture = 5,
                           .rRotation = 180,
                           .tIcon = "wolf.png"};
    EXPECT_EQ(TokenLook::fromStored(r), (TokenLook{.tSize = "X2",
                                                   .pColor = "Teal",
                                                   .iColor = "Pink",
                                                   .rStyle = "Circle",
                                                   .rColor = "Umbrium",
                                                   .rTexture = 5,
                                                   .rRotation = 180,
                                                   .tIcon = "wolf.png"}));
    // Each field is outside what it may hold: 12 and 8 lie just past the last colours used above,
    // 45 is not a quarter turn, and the icon name contains a folder. The result must equal a
    // default look throughout.
    storage::TokenRecord bad{.tSize = 9,
                             .pColor = -1,
                             .iColor = 12,
                             .rStyle = 3,
                             .rColor = 8,
                             .rTexture = 7,
                             .rRotation = 45,
                             .tIcon = "../x.png"};
    EXPECT_EQ(TokenLook::fromStored(bad), TokenLook{});
    storage::TokenRecord runic{.rStyle = 1};
    EXPECT_EQ(TokenLook::fromStored(runic).rStyle, "Runic");

    TokenLook l = TokenLook::fromStored(r);
    storage::TokenRecord back;
    // Writing back turns the names into indices again, so X2 returns to 1 and Pink to 11.
    l.toStored(back);
    EXPECT_EQ(back.tSize, 1);
    EXPECT_EQ(back.iColor, 11);
    EXPECT_EQ(back.rColor, 7);
}

}  // namespace
}  // namespace vellane::tokens::testing

namespace vellane::tokens::testing {
namespace {

// Starts from three list copies T0 to T2 at places 0 to 2, x 0, 85 and 170, with the ids 100 to
// 102.
class ListUpdate : public TokenFixture {
protected:
    ListUpdate() {
        for (int i = 0; i < 3; ++i)
            make({.look = {},
                  .tokenName = QString("T%1").arg(i),
                  .status = TokenStatus::BB,
                  .dest = holder,
                  .x = 85.0 * i,
                  .y = 60,
                  .displayOrder = i,
                  .dbID = 100 + i});
    }
    // The record's id 7 belongs to none of the three copies, so an edited design finds its copy by
    // its place, not by its id. The name is in its stored form and must be shown as Tom's.
    SavedDesign design(int order, bool isNew, TokenLook l = {}) {
        return {.record = {.id = 7, .tokenName = "Tom<SINGLE-QUOTE>s", .displayOrder = order},
                .look = l,
                .wasNew = isNew,
                .childOrder = order};
    }
    // Searches by display order, not by child index, and gives null if no copy has that order. It
    // relies on each child of the holder being a token with its TokenInfo.
    ClipPtr at(int order) {
        for (const auto& c : holder->children())
            if (findTokenInfo(*c)->displayOrder == order) return std::static_pointer_cast<Clip>(c);
        return nullptr;
    }
};

TEST_F(ListUpdate, ANewDesignPushesTheCopiesBehindItAndGetsACopyInItsPlace) {
    auto copy = applySavedDesign(*builder, {.copies = holder}, design(1, true));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->x(), 85);
    EXPECT_EQ(tokenInfo(*copy).tokenName, "Tom's");
    EXPECT_EQ(holder->childIndex(*copy), 1);
    EXPECT_EQ(at(0)->x(), 0);
    // T1 has moved from place 1 to 2, its x from 85 to 170, and T2 goes on to 255. T0 lies before
    // the new design and does not move.
    EXPECT_EQ(tokenInfo(*at(2)).dbID, 101);
    EXPECT_EQ(at(2)->x(), 170);
    EXPECT_EQ(at(3)->x(), 255);
    // Far beyond the bar, the copy is left for the strip to build when scrolled to.
    EXPECT_FALSE(applySavedDesign(*builder, {.copies = holder, .holderX = -9000}, design(0, true)));
}

TEST_F(ListUpdate, AnEditedDesignRebuildsItsCopyWithTheSavedLook) {
    TokenLook l{.tSize = "X2", .pColor = "Red"};
    applySavedDesign(*builder, {.copies = holder}, design(1, false, l));
    auto copy = at(1);
    EXPECT_EQ(tokenInfo(*copy).look.tSize, "X2");
    EXPECT_EQ(tokenInfo(*copy).look.pColor, "Red");
    EXPECT_EQ(tokenInfo(*copy).tokenName, "Tom's");
    // List copies share one width, so even an X2 design is shown 80 wide.
    EXPECT_DOUBLE_EQ(tokenWidth(*copy), 80);
    EXPECT_EQ(holder->childIndex(*copy), 1);
    EXPECT_EQ(tokenInfo(*at(0)).tokenName, "T0");
}

TEST_F(ListUpdate, ARenamedDesignsCopyShowsTheNewNameUnderIt) {
    // Counts the captions before reading one, since renaming or rebuilding could leave an old
    // caption beside the new one. If there is none, the empty text fails the comparison without
    // touching a null clip.
    const auto caption = [](const ClipPtr& copy) {
        int captions = 0;
        for (const auto& c : copy->children()) captions += c->name() == "listName";
        EXPECT_EQ(captions, 1) << "one caption";
        auto shown = std::dynamic_pointer_cast<Clip>(copy->find("listName"));
        return shown ? shown->field("txt")->text() : QString();
    };
    ASSERT_EQ(caption(at(1)), "T1");
    applySavedDesign(*builder, {.copies = holder}, design(1, false));  // the same size: kept, renamed
    EXPECT_EQ(caption(at(1)), "Tom's");
    applySavedDesign(*builder, {.copies = holder}, design(2, false, {.tSize = "X2"}));  // rebuilt
    EXPECT_EQ(caption(at(2)), "Tom's");
}

}  // namespace
}  // namespace vellane::tokens::testing

namespace vellane::tokens::testing {
namespace {

TEST_F(TokenFixture, APlacedTokenShowsItsCountWhenAnotherInstanceIsOnTheBoard) {
    // Declared before the database, so the folder is removed only after the database has been
    // destroyed.
    QTemporaryDir dir;
    storage::Database db;
    db.openUser(dir.path() + "/u.db");
    for (const char* table : {"mapData", "gameData", "lastModifieds"})
        db.createTableDB(storage::Db::User, *storage::schema::findUserTable(table));
    // Adds one placed instance. The board's id goes into gameId or mapId depending on the table,
    // and whichTile holds the instance's count.
    auto place = [&](const char* table, int id, int board, int count) {
        const QString boardColumn = QString(table) == "gameData" ? "gameId" : "mapId";
        db.insertDB(storage::Db::User, 1, table, {"id", boardColumn, "blob", "tokenId", "whichTile"},
                    {id, board, 999, 42, count});
    };
    place("mapData", 1, 5, 1);
    place("gameData", 1, 8, 1);
    place("gameData", 2, 8, 2);
    place("mapData", 2, 6, 2);  // another map's instance does not count

    auto t = make({.look = {},
                   .tokenName = "Orc<SINGLE-QUOTE>s",
                   .status = TokenStatus::OnMap,
                   .dest = holder,
                   .dbID = 42});
    tokenInfo(*t).tokenCount = 1;
    // Map 5 holds a single instance with count 1, so the name stays plain. Game 8 holds counts 1
    // and 2, so the same token shows its 1 there.
    EXPECT_EQ(placedTokenName(db, {.mapId = 5}, *t), "Orc's");
    EXPECT_EQ(placedTokenName(db, {.inGame = true, .gameId = 8}, *t), "Orc's 1");
    // The token's own count is enough to show the number, even though the highest count stored for
    // map 5 is still 1.
    tokenInfo(*t).tokenCount = 3;
    EXPECT_EQ(placedTokenName(db, {.mapId = 5}, *t), "Orc's 3");
}

}  // namespace
}  // namespace vellane::tokens::testing
