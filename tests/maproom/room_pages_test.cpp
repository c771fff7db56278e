// The map room, the options page and the import page on the stage, against
// the real service: maps made, named, recoloured, copied, sorted, filtered,
// paged, deleted, opened, shared and imported.

#include "RoomFixture.h"

#include "core/Layers.h"
#include "platform/stage/Stage.h"
#include "platform/stage/TextField.h"
#include "shell/InputBox.h"
#include "storage/records/TileRow.h"

using vellane::core::PageKey;

namespace roomtest {
namespace {

// Helpers for reaching into the pages on the stage and for giving a map rows at the service.
class RoomPages : public RoomFixture {
protected:
    // Goes the way a user does: the tap gives focus and clears a placeholder, and losing focus
    // makes the page take the text over. Setting the text alone would skip both.
    void typeInto(const stage::ClipPtr& box, const QString& text) {
        auto field = box->field("txt");
        world.driver.tap(field);
        field->setText(text);
        world.stage.setFocus(nullptr);
        settle(100);
    }
    // Takes the topmost child without asking whether it is blank, so n must be a position that
    // holds a map.
    stage::ClipPtr sheaf(int n) {
        auto h = holder(n);
        return std::dynamic_pointer_cast<stage::Clip>(h->childAt(h->numChildren() - 1));
    }
    stage::ClipPtr subPage() {
        auto holder = content()->child("sPage");
        return std::dynamic_pointer_cast<stage::Clip>(holder->childAt(holder->numChildren() - 1));
    }
    // Decodes the record as the program does. A missing id gives a text no map bears, so a failed
    // comparison shows what was wrong.
    QString serviceName(const QJsonArray& maps, std::int64_t id) {
        for (const auto& m : maps)
            if (m.toObject().value("id").toInteger() == id)
                return storage::MapRecord::fromJson(m.toObject()).mapName;
        return "<none>";
    }
    // Puts the rows at the service and leaves the local database alone, so rows found locally
    // afterwards came by a fetch or were inserted by the test. Row i lies at x 100 * i, and all
    // carry the time 50.
    void putRows(std::int64_t mapId, int count) {
        QJsonArray rows;
        for (int i = 1; i <= count; ++i) {
            storage::MapDataRow row;
            row.id = i;
            row.mapId = mapId;
            row.XX = 100 * i;
            row.tileName = "barrel";
            row.zOrder = i;
            row.lastModified = 50;
            rows.append(row.toJson());
        }
        call({.method = net::Put,
              .page = "accounts/" + QString::number(mine.id) + "/mapSwath/" + QString::number(mapId),
              .body = rows,
              .conditional = {{"timestamp", std::int64_t{50}}}});
    }
    std::size_t localRows(std::int64_t mapId) {
        return mine.db.callDB(Db::User, "mapData", "id", {"WHERE mapId = ?", {mapId}}).size();
    }
};

TEST_F(RoomPages, ANewMapIsNamedCreatedAtTheServiceAndListed) {
    open(PageKey::mapRoom);
    // With no maps there is nothing to page or filter: the header gives a hint in place of a page
    // number, the chip is hidden and the arrow is dimmed.
    EXPECT_EQ(headerText(), "Click a blank sheaf to begin.");
    EXPECT_FALSE(content()->child("mapCategories")->child("category_0")->visible());
    EXPECT_LT(content()->child("pgID")->child("fwdArrow")->alpha(), 1);

    tapAndSettle(content()->child("createNewMap_btn")->child("hit")->child("hit"));
    ASSERT_EQ(shell.pages().currentPg(), PageKey::mapRoom2);
    ASSERT_EQ(room->optionsPage().subPages().size(), 4u);
    EXPECT_EQ(room->optionsPage().subPages().front().id, "Starting Map");
    auto name = content()->child("mapName");
    EXPECT_TRUE(maps::isDefaultMapName(shell::boxText(name)));
    EXPECT_TRUE(shell::showsPlaceholder(name));
    // Dimmed, because a map that has not been created yet cannot be copied.
    EXPECT_DOUBLE_EQ(content()->child("dupMap_btn")->alpha(), 0.35);

    // The ampersand and the apostrophe are there for the encoding. They are stored and sent as
    // words in angle brackets, and the sheaf must show the plain characters again.
    typeInto(name, "Fish & Chip's Keep");
    tapAndSettle(content()->child("pgID")->child("pgFwd"));
    EXPECT_EQ(room->optionsPage().subPageIndex(), 1);
    tapAndSettle("done_btn");
    // The tap starts a request and the page changes after its reply, so the wait comes before the
    // look at the page.
    waitForService();
    settle();
    EXPECT_EQ(shell.pages().currentPg(), PageKey::mapRoom);
    const auto rows = localMaps(mine.db);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["mapName"].toText(), "Fish <AMPERSAND> Chip<SINGLE-QUOTE>s Keep");
    EXPECT_EQ(rows[0]["tableName"].toText(), "mapData");
    // 2 is the starting zoom while mapZoomedInOn answers false. The next test sets it to true and
    // gets 1.
    EXPECT_EQ(rows[0]["lastZoom"].toInt(), 2);
    EXPECT_EQ(serviceName(serviceMaps(), rows[0]["id"].toInt()), "Fish <AMPERSAND> Chip<SINGLE-QUOTE>s Keep");
    EXPECT_EQ(sheafNames(), QStringList{"Fish & Chip's Keep"});
    EXPECT_EQ(headerText(), "Page 1 of 1");
    EXPECT_TRUE(content()->child("mapCategories")->child("category_0")->visible());
}

TEST_F(RoomPages, TheDescriptionIsTrimmedAndEnterOpensTheNewMap) {
    // Set before the map is made, since the starting zoom is stored with the new row.
    zoomedIn = true;
    open(PageKey::mapRoom);
    tapAndSettle(content()->child("createNewMap_btn")->child("hit")->child("hit"));
    tapAndSettle(content()->child("pgID")->child("pgBck"));  // from the first back to the last
    ASSERT_EQ(room->optionsPage().subPageIndex(), 3);
    auto field = subPage()->child("desc")->field("txt");
    EXPECT_TRUE(maps::isDefaultMapDescription(field->text()));
    EXPECT_DOUBLE_EQ(field->alpha(), 0.45);
    world.driver.tap(field);
    // The tap removes the placeholder, so the typed text does not end up behind it.
    EXPECT_EQ(field->text(), "");
    field->setText("  A bog, it's wet  ");
    // Losing focus is the moment the text is trimmed and handed to the room's current map.
    world.stage.setFocus(nullptr);
    EXPECT_EQ(room->current.description, "A bog, it's wet");

    tapAndSettle("enter_btn");
    ASSERT_TRUE(until([&] { return mapPageShown > 0; }));
    const auto rows = localMaps(mine.db);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(shownMap, rows[0]["id"].toInt());
    EXPECT_EQ(rows[0]["mapDescription"].toText(), "A bog, it<SINGLE-QUOTE>s wet");
    EXPECT_EQ(rows[0]["lastZoom"].toInt(), 1);
    EXPECT_EQ(play.view.zoom(), 1);
    EXPECT_FALSE(shell.rightBar().ftcRB_map());

    // A description left at a placeholder's words counts as none.
    open(PageKey::mapRoom);
    tapAndSettle(sheaf(0)->child("optionsMap"));
    // Written straight into the current map, past the text field, so it is the saving itself that
    // must recognise the placeholder.
    room->current.description = maps::defaultMapDescriptions()[3];
    tapAndSettle("done_btn");
    waitForService();
    EXPECT_EQ(localMaps(mine.db)[0]["mapDescription"].toText(), "");
}

TEST_F(RoomPages, ACreateTheServiceNeverConfirmedIsRetriedOnTheSameRow) {
    open(PageKey::mapRoom);
    tapAndSettle(holder(0)->child("msf_none")->child("loadMapBtn"));
    typeInto(content()->child("mapName"), "Dead Letter");
    // Nothing is expected to listen on this port, so the create fails without an answer from the
    // service.
    rest.setApiBase("http://127.0.0.1:1/api/");
    tapAndSettle("done_btn");
    waitForService();
    // The options stay open for another try, and the row already written locally is kept.
    EXPECT_EQ(shell.pages().currentPg(), PageKey::mapRoom2);
    ASSERT_EQ(localMaps(mine.db).size(), 1u);

    rest.setApiBase(service.apiBase());
    tapAndSettle("done_btn");
    waitForService();
    settle();
    EXPECT_EQ(shell.pages().currentPg(), PageKey::mapRoom);
    // Still one row here and one map at the service: the second attempt used the stored row again.
    // A fresh row on every tap would leave duplicates behind after each failure.
    EXPECT_EQ(localMaps(mine.db).size(), 1u);
    EXPECT_EQ(serviceMaps().size(), 1);
}

TEST_F(RoomPages, AnExistingMapChangesOnlyWhatWasChangedAndRebuildsOnANewGround) {
    addMap(1, "Keep", 2);
    open(PageKey::mapRoom);
    tapAndSettle(sheaf(0)->child("optionsMap"));
    ASSERT_EQ(shell.pages().currentPg(), PageKey::mapRoom2);
    EXPECT_EQ(room->optionsPage().subPages().front().id, "Map Background");
    EXPECT_EQ(room->optionsPage().subPages().back().id, "Export");
    EXPECT_TRUE(content()->child("icon_2")->visible());
    EXPECT_FALSE(content()->child("icon_0")->visible());
    // Done without a change. The time of 5 checked below would have moved on if anything had been
    // sent.
    tapAndSettle("done_btn");
    waitForService();
    EXPECT_EQ(serviceMaps().first().toObject().value("lastModified").toInteger(), 5);  // nothing sent

    tapAndSettle(sheaf(0)->child("optionsMap"));
    // Marked as built so that the tap on a new background has something to undo. The built page
    // shows the old ground and must not be shown again.
    play.open.markBuilt();  // map 1, the one chosen
    tapAndSettle(subPage()->child("parchPart_btn3"));
    EXPECT_TRUE(play.open.builtMap().is(0));
    // Frame 2 is the chosen parchment and frame 1 an unchosen one, so the mark has moved from the
    // first to the third.
    EXPECT_EQ(subPage()->child("parchPart_btn3")->currentFrame(), 2);
    EXPECT_EQ(subPage()->child("parchPart_btn1")->currentFrame(), 1);
    EXPECT_EQ(shell.pages().pageDict[PageKey::mapActual].page, "Blank_pgNoVignette_3");
    tapAndSettle("done_btn");
    waitForService();
    EXPECT_EQ(localMaps(mine.db).front()["backgroundColor"].toInt(), 3);
    const auto record = serviceMaps().first().toObject();
    EXPECT_EQ(record.value("backgroundColor").toInt(), 3);
    // The name was not touched and must come through a change of background unharmed.
    EXPECT_EQ(storage::MapRecord::fromJson(record).mapName, "Keep");
}

TEST_F(RoomPages, OptionsOpenedForAnotherMapReadItsOwnRow) {
    addMap(1, "Keep", 2);
    addMap(2, "Moor", 4, 5);
    // As the map page's options button leaves them: the fields of the last choice.
    room->loadMap({.name = "Keep", .category = "castle", .id = 1});
    shell.setUpPage(PageKey::mapRoom);
    // Makes map 2 current while the room's fields still describe map 1. The options page has to
    // notice the difference and read row 2.
    play.open.makeMapCurrent(2);
    open(PageKey::mapRoom2);
    EXPECT_EQ(shell::boxText(content()->child("mapName")), "Moor");
    EXPECT_TRUE(content()->child("icon_4")->visible());
    // Saving is the dangerous half: with the old fields still in place it would write "Keep" over
    // the second map's name.
    tapAndSettle("done_btn");
    waitForService();
    EXPECT_EQ(localMaps(mine.db)[1]["mapName"].toText(), "Moor");
    EXPECT_EQ(localMaps(mine.db)[1]["category"].toInt(), 4);
}

// A stored background with no parchment of its number (from another
// version, say) shows the first parchment, and the options read from its row
// mark that one, as the map page draws it.
TEST_F(RoomPages, OptionsReadFromARowWithAnUnknownBackgroundMarkTheFirstParchment) {
    addMap(1, "Keep", 2, 3);
    addMap(2, "Moor", 4, 9);
    // The last choice has background 3, so fields that were not read again would mark the third
    // parchment and fail the checks below.
    room->loadMap({.name = "Keep", .category = "castle", .id = 1, .background = 3});
    shell.setUpPage(PageKey::mapRoom);
    play.open.makeMapCurrent(2);
    open(PageKey::mapRoom2);
    // The stored 9 becomes 1 in the room itself, so the mark and the map page's background below
    // follow from one value.
    EXPECT_EQ(room->background(), 1);
    EXPECT_EQ(subPage()->child("parchPart_btn1")->currentFrame(), 2);
    EXPECT_EQ(subPage()->child("parchPart_btn3")->currentFrame(), 1);
    EXPECT_EQ(shell.pages().pageDict[PageKey::mapActual].page, "Blank_pgNoVignette_1");
}

TEST_F(RoomPages, OptionsOpenedFromAGameForgetItSoTheGameIconLeadsToTheGameRoom) {
    addMap(1, "Keep", 2);
    // As a game's toolbar leaves them: the game open on its map.
    play.open.setUse(net::MapUse::Game);
    play.open.openGame(7, 1);
    play.open.markBuilt();
    shell.rightBar().leadBackInto(net::MapUse::Game);
    open(PageKey::mapRoom2);
    // Opening the options drops the game. The right bar, told above to lead back into it, must let
    // go of it as well.
    EXPECT_EQ(play.open.gameId(), 0);
    EXPECT_TRUE(shell.rightBar().ftcRB_game()) << "no forgotten game to return to";
}

TEST_F(RoomPages, ACopyIsAForgeryWithEveryRowOfItsSource) {
    addMap(1, "Keep", 3);
    // The source's rows are placed at the service and, with the same ids and places, in the local
    // database, so both sides hold the map before it is copied.
    putRows(1, 3);
    for (int i = 1; i <= 3; ++i)
        mine.db.insertDB(Db::User, 50, "mapData", {"id", "mapId", "XX", "YY", "tileName"},
                         {i, 1, 100 * i, 0, "barrel"});
    open(PageKey::mapRoom);
    tapAndSettle(sheaf(0)->child("optionsMap"));
    tapAndSettle("dupMap_btn");
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(overlayMessage(),
              "Do you want to duplicate this map? Once the ink sets, you won't even be able to "
              "tell which was the original.");
    tapAndSettle("coBtn");
    waitForService();
    settle();
    EXPECT_EQ(shell.pages().currentPg(), PageKey::mapRoom);
    // Both maps carry the time 5, and among equal times the higher id comes first. The copy has id
    // 2 and so stands before its source.
    EXPECT_EQ(sheafNames(), (QStringList{"Keep (forgery)", "Keep"}));
    // The copy's rows hang on the new map id, so they are counted there and not under the source.
    EXPECT_EQ(localRows(2), 3u);
    EXPECT_EQ(localMaps(mine.db)[1]["lastModified"].toInt(), 5);  // a copy keeps its source's time
    EXPECT_EQ(serviceName(serviceMaps(), 2), "Keep (forgery)");
}

TEST_F(RoomPages, SortAndChipsChooseWhatTheBoardListsAndTheSortIsStored) {
    // The names are chosen for their case: compared by character code, "bog" would come after
    // "Crag", while the alphabetical order wanted below puts it between the other two.
    addMap(1, "bog", 4);
    addMap(2, "Abbey", 3);
    addMap(3, "Crag", 4);
    open(PageKey::mapRoom);
    // All three have the time 5, so the order by time falls back on the id, highest first.
    EXPECT_EQ(sheafNames(), (QStringList{"Crag", "Abbey", "bog"}));
    EXPECT_LT(content()->child("sort_alpha")->alpha(), 1);
    auto chips = content()->child("mapCategories");
    EXPECT_TRUE(chips->child("category_3")->visible());
    // A chip is shown for a category that has a map. The hidden ones leave no gap, which is why 3
    // and 4 stand exactly one step of 42 apart.
    EXPECT_FALSE(chips->child("category_0")->visible());
    EXPECT_DOUBLE_EQ(chips->child("category_3")->x() + 42, chips->child("category_4")->x());

    tapAndSettle("sort_alpha");
    waitForService();
    EXPECT_EQ(sheafNames(), (QStringList{"Abbey", "bog", "Crag"}));
    EXPECT_EQ(mine.db.callDB(Db::User, "userData", "mapSort").front()["mapSort"].toText(), "alpha");
    tapAndSettle("sort_alpha");  // the active order's button does nothing
    EXPECT_EQ(room->mapSort, maps::MapSort::Alpha);

    // The first tap on a chip narrows the board to its category. The other chip stays visible but
    // faint, at 0.66 * 0.35 = 0.231, so it can still be chosen.
    tapAndSettle(chips->child("category_4"));
    EXPECT_EQ(sheafNames(), (QStringList{"bog", "Crag"}));
    EXPECT_DOUBLE_EQ(chips->child("category_3")->alpha(), 0.66 * 0.35);
    tapAndSettle(chips->child("category_4"));  // the only one shown: all again
    EXPECT_EQ(sheafNames().size(), 3);

    // After a sign-out the next account's own order holds, not the last one's.
    room->signOut();
    mine.db.updateDB(Db::User, 2, "userData", {{"mapSort", storage::Value("chrono")}}, {});
    open(PageKey::mapRoom);
    EXPECT_EQ(room->mapSort, maps::MapSort::Chrono);
    EXPECT_EQ(sheafNames(), (QStringList{"Crag", "Abbey", "bog"}));
}

TEST_F(RoomPages, PagesOfSixAndADeletionThatEmptiesThePageShowTheOneBefore) {
    // Seven maps make one full page of six and one left over. The newest come first, so "Map 1" is
    // alone on the second page.
    for (int i = 1; i <= 7; ++i) addMap(i, QString("Map %1").arg(i), 0);
    open(PageKey::mapRoom);
    EXPECT_EQ(headerText(), "Page 1 of 2");
    tapAndSettle(content()->child("pgID")->child("pgFwd"));
    EXPECT_EQ(headerText(), "Page 2 of 2");
    EXPECT_EQ(sheafNames(), QStringList{"Map 1"});
    // The places past the last map are filled with blank sheaves.
    EXPECT_TRUE(holder(1)->find("msf_none"));

    tapAndSettle(sheaf(0)->child("deleteMap"));
    ASSERT_TRUE(overlayShown());
    // Cancelling must leave the row in place. The count of seven is taken before the deletion is
    // confirmed on the second try.
    shell.overlay().clickCancelOverlay();  // a tap elsewhere deletes nothing
    settle();
    EXPECT_EQ(localMaps(mine.db).size(), 7u);
    tapAndSettle(sheaf(0)->child("deleteMap"));
    tapAndSettle("coBtn");
    waitForService();
    settle();
    EXPECT_EQ(localMaps(mine.db).size(), 6u);
    EXPECT_EQ(serviceMaps().size(), 6);
    // Removing the last map of page 2 leaves six, which fill one page. Staying on page 2 would
    // show an empty board.
    EXPECT_EQ(headerText(), "Page 1 of 1");
    EXPECT_EQ(sheafNames().size(), 6);
    // 0 means that no map is current, so nothing can go on to open the deleted one.
    EXPECT_EQ(play.open.mapId(), 0);
}

TEST_F(RoomPages, ASheafOpensItsMapOnTheMapPageAfterTheRowsAreIn) {
    addMap(4, "Fen<SINGLE-QUOTE>s End", 1, 0);
    // The rows exist at the service but not here. The five counted below prove that the opening
    // fetched them before the map page was shown.
    putRows(4, 5);
    open(PageKey::mapRoom);
    tapAndSettle(sheaf(0)->child("loadMapBtn"));
    ASSERT_TRUE(until([&] { return mapPageShown > 0; }));
    EXPECT_EQ(shownMap, 4);
    EXPECT_EQ(play.view.zoom(), 2);
    // The zoom comes from the row's lastZoom, which addMap sets to 2.
    EXPECT_EQ(room->background(), 1);  // a stored 0 opens with 1
    EXPECT_EQ(play.open.use(), net::MapUse::Map);
    EXPECT_EQ(localRows(4), 5u);
    EXPECT_EQ(shell.bottomBar().titleShown(), "Fen's End");

    // Opened again: the page built for it is kept while the rows stayed as
    // they were, and built afresh once the service brought a change.
    const auto reopen = [&] {
        // The count is remembered before the tap, so the wait ends with this opening and not with
        // an earlier one.
        const int shown = mapPageShown;
        open(PageKey::mapRoom);
        tapAndSettle(sheaf(0)->child("loadMapBtn"));
        EXPECT_TRUE(until([&] { return mapPageShown > shown; }));
    };
    reopen();
    EXPECT_TRUE(play.open.builtMap().is(4));
    // A sixth row with the same time of 50 as the others. It must still be noticed, fetched and
    // lead to a rebuild, or the old page would be shown without it.
    putRows(4, 6);
    reopen();
    EXPECT_TRUE(play.open.builtMap().rebuildAsked());
    EXPECT_EQ(localRows(4), 6u);
}

TEST_F(RoomPages, TheHostButtonLeadsToANewGameUnlessFourAreOpen) {
    addMap(1, "Keep", 0);
    open(PageKey::mapRoom);
    tapAndSettle(sheaf(0)->child("hostGame"));
    // Four rows in the games table reach the limit. The second tap then reports too many games,
    // recorded as -1, and does not pass on the map's id.
    for (int g = 1; g <= 4; ++g) mine.db.insertDB(Db::User, 1, "games", {"id"}, {g});
    tapAndSettle(sheaf(0)->child("hostGame"));
    EXPECT_EQ(hosted, (std::vector<std::int64_t>{1, -1}));
}

TEST_F(RoomPages, AnImportThatNeverGetsAnAnswerFreesTheWindow) {
    // Joins the client's report of a weak connection to the room, which then gives up the request.
    // Without this link nothing would tell the room to lift its lock.
    rest.hooks().weakConnection = [this](std::function<void()>) { room->requestGivenUp(); };
    open(PageKey::getSharedMap);
    typeInto(content()->child("codeInput"), "AB12C");
    rest.setApiBase("http://127.0.0.1:1/api/");
    // A bare tap with no settling, so that the lock can be seen while the request is still under
    // way.
    world.driver.tap("import_code");
    EXPECT_TRUE(world.layers.invisilock->visible());
    waitForService();
    EXPECT_FALSE(world.layers.invisilock->visible());
    // A failed attempt keeps the code. After a successful import the field is emptied, as the
    // sharing test checks.
    EXPECT_EQ(room->importCode(), "AB12C");  // kept for another try
}

TEST_F(RoomPages, AnExportOnATouchDeviceAsksForStorageAndStopsWhenRefused) {
    addMap(1, "Keep", 6);
    // Storage permission is a matter for touch devices, so the desktop flag is cleared before the
    // export starts.
    desktop = false;
    std::optional<bool> answer;
    int asked = 0;
    room->opening().services().askStoragePermission = [&](std::function<void(bool)> reply) {
        ++asked;
        // The reply is given within the call itself, so the export must cope with an answer that
        // arrives at once. An empty answer would leave the question open.
        if (answer) reply(*answer);
    };
    answer = false;
    room->opening().syncMapData(true);
    settle();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(exports, 0);
    // Permission comes before the loading overlay. Were the order reversed, a refusal would leave
    // the overlay up with nothing to end it.
    EXPECT_FALSE(shell.loading().loadingIsOn()) << "no loading overlay when refused";
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(overlayMessage(), "We cannot download your map without your permission.");
    tapAndSettle("coBtn");
    EXPECT_FALSE(overlayShown());

    answer = true;
    room->opening().syncMapData(true);
    ASSERT_TRUE(until([&] { return exports == 1; })) << "granted, the export goes on";
    // A refusal is not remembered: the second export asks again and this time goes on.
    EXPECT_EQ(asked, 2);
}

TEST_F(RoomPages, ExportAsksFirstKeepsItsFlagsAndSharesACodeThatAFriendImports) {
    addMap(1, "Fish & Chips", 6);
    open(PageKey::mapRoom);
    // The sheaf's download button opens the same options page with the export part moved to the
    // front, where it is otherwise the last.
    tapAndSettle(sheaf(0)->child("downloadMap"));
    ASSERT_EQ(room->optionsPage().subPages().front().id, "Export");
    // The wish to show the export first holds for one opening. It is used up by now, so the next
    // visit starts in the usual order.
    EXPECT_FALSE(room->exportFirst);

    // Set beforehand to show that the export choices exclude each other: choosing no grid must
    // clear the transparent background.
    room->exportFlags.dlMapTransparentBG = true;
    tapAndSettle(subPage()->child("downloadMapNoGrid_btn"));
    EXPECT_TRUE(room->exportFlags.dlMapNoGrid);
    EXPECT_FALSE(room->exportFlags.dlMapTransparentBG);
    EXPECT_TRUE(
        overlayMessage().endsWith("The background will have no grid lines, but they may still exist "
                                  "within some graphics."));
    tapAndSettle("coBtn");
    ASSERT_TRUE(until([&] { return exports == 1; }));
    // The fixture merely counts the export signal, so the loading overlay has to be ended by hand
    // before the page can be tapped again.
    shell.loading().loadingOff();
    settle();

    tapAndSettle(subPage()->child("shareMap_btn"));
    ASSERT_TRUE(until([&] { return overlayShown(); }));
    settle();
    // The code comes from the service and differs from run to run, so it is read off the dialog.
    const QString code = shell.overlay().clip()->field("codeText")->text();
    ASSERT_EQ(code.size(), 5);
    tapAndSettle("coBtn");
    ASSERT_EQ(links.size(), 1);
    // The name appears in its plain form, percent-encoded: the space as %20 and the ampersand as
    // %26. A bare ampersand would end the mail's body at that point.
    EXPECT_TRUE(links[0].contains("Fish%20%26%20Chips")) << links[0].toStdString();
    EXPECT_TRUE(links[0].contains(code));
    EXPECT_TRUE(overlayShown());  // the code stays up for another mail
    shell.overlay().clickCancelOverlay();
    settle();
    tapAndSettle(subPage()->child("submitMap_btn"));  // a mail at once, no dialog
    ASSERT_TRUE(until([&] { return links.size() == 2; }));
    EXPECT_TRUE(links[1].startsWith("mailto:maps@example.org?subject=Battlemap%20Submission&body="));
    EXPECT_TRUE(links[1].contains("Bram%20%26%20Co"));
    EXPECT_FALSE(overlayShown());

    // A friend on another device takes the code in small letters.
    Account friendAccount{dir.filePath("friend.db")};
    // Signs up through the shared client, which still carries the first account's token. The token
    // is exchanged before the friend's room is made, so that the room's requests count as the
    // friend's.
    signUp(friendAccount, "friend");
    rest.setAuthToken(friendAccount.token);
    makeRoom(friendAccount);
    open(PageKey::mapRoom);
    tapAndSettle("getSharedMap_btn");
    ASSERT_EQ(shell.pages().currentPg(), PageKey::getSharedMap);
    auto input = content()->child("codeInput");
    // Four characters are refused for their length. The next attempt has the right length but an
    // unknown code, so it gets a different message.
    typeInto(input, code.left(4).toLower());
    tapAndSettle("import_code");
    EXPECT_EQ(overlayMessage(), "A map import code is five characters long.");
    shell.overlay().clickCancelOverlay();
    settle();
    typeInto(input, "zz9zz");
    tapAndSettle("import_code");
    ASSERT_TRUE(until([&] { return overlayShown(); }));
    EXPECT_EQ(overlayMessage(),
              "This code is either incorrect, expired, or the map it links to has been deleted.");
    // The lock has to be lifted after a refusal too, or the window would stay dead behind the
    // message.
    EXPECT_FALSE(world.layers.invisilock->visible());
    shell.overlay().clickCancelOverlay();
    settle();

    // The code in small letters is accepted, so its case does not matter on the way to the
    // service.
    typeInto(input, code.toLower());
    EXPECT_DOUBLE_EQ(content()->child("import_code")->alpha(), 1);
    tapAndSettle("import_code");
    ASSERT_TRUE(until([&] { return overlayShown(); }));
    EXPECT_EQ(overlayMessage(), "Fish & Chips\rhas been imported to your map list.");
    EXPECT_FALSE(world.layers.invisilock->visible());
    EXPECT_EQ(shell::boxText(input), "");
    const auto imported = localMaps(friendAccount.db);
    ASSERT_EQ(imported.size(), 1u);
    // The name is stored in its encoded form in the friend's database as well, while the message
    // above and the sheaf below show the plain one.
    EXPECT_EQ(imported[0]["mapName"].toText(), "Fish <AMPERSAND> Chips");
    // Confirming leads back to the map room, where the board is built from the friend's own rows
    // and so lists the imported map alone.
    tapAndSettle("coBtn");
    settle();
    EXPECT_EQ(shell.pages().currentPg(), PageKey::mapRoom);
    EXPECT_EQ(sheafNames(), QStringList{"Fish & Chips"});
}

}  // namespace
}  // namespace roomtest
