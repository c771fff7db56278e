// The maps as a user meets them in the whole application, on the real
// service and at every layout: the map room with its sheaves, pages, chips
// and sort, new maps and their copies, deletion, the import page's
// refusals, and on the map page the zoom, the glass ring and the rows that
// an opening brings up to date.

#include "support/AppInUse.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using namespace vellane::testing;
namespace stage = vellane::stage;

// Where the application would send the user's mail program.
class MailCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

class MapsInUse : public AppInUse {
protected:
    void SetUp() override {
        QDesktopServices::setUrlHandler("mailto", &mail, "open");
        ASSERT_NO_FATAL_FAILURE(launchAt(service.base(), {}, TutorialsAway));
        ASSERT_NO_FATAL_FAILURE(signUp("Maren", "maren@example.org", "1357", 1000));
    }

    void TearDown() override { QDesktopServices::unsetUrlHandler("mailto"); }

    bool wide() const { return WholeApp::screenSize().width() > WholeApp::screenSize().height(); }
    QStringList rows(const QString& sql) { return column(userDb(), sql); }

    // The map room's parts.
    QString header() { return textOf(WholeApp::sub(WholeApp::sub(content(), "pgID"), "idLine")); }
    stage::ClipPtr board() { return WholeApp::sub(content(), "mapFiles"); }
    int holders() {
        int n = 0;
        while (WholeApp::sub(board(), "msh_" + std::to_string(n))) ++n;
        return n;
    }
    // What holder n shows: its sheaf (the last child), blank or filled.
    stage::ClipPtr sheaf(int n) {
        auto holder = WholeApp::sub(board(), "msh_" + std::to_string(n));
        if (!holder || holder->numChildren() == 0) return nullptr;
        return std::dynamic_pointer_cast<stage::Clip>(holder->childAt(holder->numChildren() - 1));
    }
    // The names on the filled sheaves of the page, in order.
    QStringList sheaves() {
        QStringList names;
        for (int n = 0; n < holders(); ++n)
            if (auto s = sheaf(n); s && s->name() != "msf_none" && s->field("txt")) names << textOf(s);
        return names;
    }
    stage::ClipPtr sheafNamed(const QString& name) {
        for (int n = 0; n < holders(); ++n)
            if (auto s = sheaf(n); s && s->name() != "msf_none" && s->field("txt") && textOf(s) == name)
                return s;
        return nullptr;
    }
    // Leaves the room and comes back, so that it lists what the table holds now.
    bool revisitMapRoom() {
        return app->take("RB_about") && app->onPage(PageKey::about) && app->openMapRoom() &&
               app->onPage(PageKey::mapRoom);
    }
    bool tapIn(const stage::ClipPtr& clip, std::string_view name) {
        return app->tapWhenShown([&] { return WholeApp::sub(clip, name); });
    }
    // Maps stored on this device alone, by name and category.
    void storeMaps(const QList<std::pair<QString, int>>& maps) {
        QString sql;
        for (const auto& [name, category] : maps)
            sql += QString(
                       "INSERT INTO maps (mapName, tableName, category, mapDescription, lastZoom, "
                       "backgroundColor, lastModified) VALUES ('%1', 'mapData', %2, '', 1, 1, 1);")
                       .arg(name)
                       .arg(category);
        ASSERT_TRUE(execute(userDb(), sql));
    }

    // The map page's parts.
    stage::ClipPtr sextant(std::string_view part) {
        return std::dynamic_pointer_cast<stage::Clip>(app->driver().find(part));
    }
    QString stored(const QString& column, const QString& map) {
        return rows("SELECT " + column + " FROM maps WHERE mapName = '" + map + "'").value(0);
    }

    // The options page's parts.
    QString subPage() { return header(); }
    bool step(std::string_view arrow) { return tapIn(WholeApp::sub(content(), "pgID"), arrow); }
    stage::ClipPtr shownSubPage() {
        auto holder = WholeApp::sub(content(), "sPage");
        return holder && holder->numChildren() > 0
                   ? std::dynamic_pointer_cast<stage::Clip>(holder->childAt(holder->numChildren() - 1))
                   : nullptr;
    }
    bool openOptions(const QString& map) {
        if (!app->openMapRoom() || !app->onPage(PageKey::mapRoom) || !tapIn(sheafNamed(map), "optionsMap"))
            return false;
        if (!app->onPage(PageKey::mapRoom2)) return false;
        app->dismissTutor();
        return true;
    }
    bool done() {
        return app->tapWhenShown([&] { return WholeApp::sub(content(), "done_btn"); });
    }
    // Every text of the dialog.
    QStringList overlayTexts() {
        QStringList texts;
        std::function<void(const stage::DisplayObjectPtr&)> walk = [&](const stage::DisplayObjectPtr& o) {
            if (auto f = std::dynamic_pointer_cast<stage::TextField>(o)) texts << oneLine(f->text());
            if (auto c = std::dynamic_pointer_cast<stage::Clip>(o))
                for (const auto& child : c->children()) walk(child);
        };
        walk(overlay());
        return texts;
    }

    // A PC design named on its page; whether it was saved.
    bool designToken(const QString& name) {
        if (!app->take("RB_pc") || !app->onPage(PageKey::pcTokenPage)) return false;
        app->dismissTutor();
        app->typeInto("tokenName", name);
        app->run(200);
        if (!app->tapWhenShown([&] { return WholeApp::sub(content(), "done_btn"); })) return false;
        return app->until([&] { return rows("SELECT count(*) FROM Tokens") == QStringList{"1"}; });
    }
    // The map content of the map page shown, in map units.
    stage::ClipPtr mapContent() {
        auto maps = app->app().layers().maps;
        auto page = std::dynamic_pointer_cast<stage::Clip>(maps->childAt(maps->numChildren() - 1));
        return std::dynamic_pointer_cast<stage::Clip>(page->childAt(page->numChildren() - 1));
    }
    // The design put down on the open map by a tap on each square.
    bool placeTokens(const QList<QPointF>& squares) {
        if (!app->take("RB_pc")) return false;
        auto strip = [&]() -> stage::ClipPtr {
            if (!app->driver().exists("tokenListHolder")) return nullptr;
            return WholeApp::sub(
                std::dynamic_pointer_cast<stage::Clip>(app->driver().find("tokenListHolder")),
                "addedContent");
        };
        if (!app->until(
                [&] { return strip() && strip()->numChildren() == 1 && app->shows(strip()->childAt(0)); }))
            return false;
        app->driver().tap(strip()->childAt(0));
        app->run(800);
        for (const QPointF& at : squares) tapAt(mapContent()->localToGlobal(at));
        app->driver().tap(strip()->childAt(0));  // the brush put away
        app->run(800);
        return rows("SELECT count(*) FROM mapData") == QStringList{QString::number(squares.size())};
    }
    stage::ClipPtr overview() { return WholeApp::sub(app->app().layers().app, "overviewMap"); }
    // A press held for `ms` before its release.
    void hold(QPointF at, double ms) {
        app->stage().pointerMove(at);
        app->stage().pointerDown(at);
        app->run(ms);
        app->stage().pointerUp(at);
        app->run(800);
    }

    MailCatcher mail;
};

TEST_F(MapsInUse, AnEmptyMapRoomOffersOnlyBlankSheavesOnOnePage) {
    ASSERT_TRUE(app->openMapRoom());
    ASSERT_TRUE(app->onPage(PageKey::mapRoom));
    app->dismissTutor();
    EXPECT_EQ(barTitle(), "The Map Room");
    EXPECT_TRUE(barMessage().startsWith("Choose a map and very soon you shall see paths"))
        << barMessage().toStdString();
    EXPECT_EQ(header(),
              app->app().isDesktop() ? "Click a blank sheaf to begin." : "Tap a blank sheaf to begin.");
    EXPECT_EQ(holders(), wide() ? 12 : 6);
    for (int n = 0; n < holders(); ++n) EXPECT_EQ(sheaf(n)->name(), "msf_none") << "holder " << n;
    auto id = WholeApp::sub(content(), "pgID");
    EXPECT_NEAR(WholeApp::sub(id, "fwdArrow")->alpha(), 0.35, 1e-6);
    EXPECT_NEAR(WholeApp::sub(id, "bckArrow")->alpha(), 0.35, 1e-6);
    auto chips = WholeApp::sub(content(), "mapCategories");
    for (int n = 0; n <= 10; ++n)
        EXPECT_FALSE(WholeApp::present(WholeApp::sub(chips, "category_" + std::to_string(n))))
            << "chip " << n;
}

// A name with the two characters that are stored escaped; the new map's row,
// its sheaf, and the map page's title.
TEST_F(MapsInUse, ANewMapIsStoredEncodedShownAsTypedAndOpensUnderItsName) {
    ASSERT_TRUE(app->makeMap("Tom's & Jo's Keep"));
    EXPECT_EQ(rows("SELECT mapName || '|' || tableName || '|' || category || '|' || lastZoom || '|' || "
                   "backgroundColor FROM maps"),
              QStringList{"Tom<SINGLE-QUOTE>s <AMPERSAND> Jo<SINGLE-QUOTE>s Keep|mapData|0|1|1"});
    EXPECT_EQ(sheaves(), QStringList{"Tom's & Jo's Keep"});
    EXPECT_EQ(header(), "Page 1 of 1");

    ASSERT_TRUE(app->openMap(0));
    EXPECT_EQ(barTitle(), "Tom's & Jo's Keep");
}

// Seven maps: two pages of six in portrait, one of twelve in widescreen; the
// chips narrow and widen the list; the sort by name is kept on the device.
TEST_F(MapsInUse, SheavesPageChipsNarrowAndTheSortIsKept) {
    storeMaps(
        {{"delta", 3}, {"Alpha", 0}, {"echo", 1}, {"Bravo", 3}, {"foxtrot", 0}, {"charlie", 1}, {"Golf", 0}});
    ASSERT_TRUE(revisitMapRoom());
    app->dismissTutor();
    if (wide()) {
        EXPECT_EQ(header(), "Page 1 of 1");
        EXPECT_EQ(sheaves().size(), 7);
    } else {
        EXPECT_EQ(header(), "Page 1 of 2");
        // Newest first.
        EXPECT_EQ(sheaves(), (QStringList{"Golf", "charlie", "foxtrot", "Bravo", "echo", "Alpha"}));
        ASSERT_TRUE(tapIn(WholeApp::sub(content(), "pgID"), "pgFwd"));
        EXPECT_EQ(header(), "Page 2 of 2");
        EXPECT_EQ(sheaves(), QStringList{"delta"});
        for (int n = 1; n < holders(); ++n) EXPECT_EQ(sheaf(n)->name(), "msf_none") << "holder " << n;
        ASSERT_TRUE(tapIn(WholeApp::sub(content(), "pgID"), "pgBck"));
        EXPECT_EQ(header(), "Page 1 of 2");
    }

    // Only the chips of categories that have maps show.
    auto chips = [&] { return WholeApp::sub(content(), "mapCategories"); };
    for (int n = 0; n <= 10; ++n)
        EXPECT_EQ(WholeApp::present(WholeApp::sub(chips(), "category_" + std::to_string(n))),
                  n == 0 || n == 1 || n == 3)
            << "chip " << n;
    // From all, one tap narrows to the town maps; a second tap shows all again.
    ASSERT_TRUE(tapIn(chips(), "category_3"));
    EXPECT_EQ(sheaves(), (QStringList{"Bravo", "delta"}));
    ASSERT_TRUE(tapIn(chips(), "category_3"));
    EXPECT_EQ(sheaves().size(), wide() ? 7 : 6);

    ASSERT_TRUE(tapIn(content(), "sort_alpha"));
    // Kept on the device once the service has answered.
    EXPECT_TRUE(
        app->until([&] { return rows("SELECT mapSort FROM userData") == QStringList{"alpha"}; }, 10'000));
    const QStringList byName{"Alpha", "Bravo", "charlie", "delta", "echo", "foxtrot", "Golf"};
    EXPECT_EQ(sheaves(), wide() ? byName : byName.mid(0, 6));
    EXPECT_NEAR(WholeApp::sub(content(), "sort_chrono")->alpha(), 0.4375, 1e-6);
    EXPECT_NEAR(WholeApp::sub(content(), "sort_alpha")->alpha(), 1, 1e-6);
}

TEST_F(MapsInUse, DeletingASheafsMapTakesItsRowsAwayAndAskedAwayKeepsThem) {
    ASSERT_TRUE(app->makeMap("Drop"));
    ASSERT_TRUE(app->makeMap("Stay"));
    const QString drop = stored("id", "Drop");
    ASSERT_TRUE(execute(userDb(),
                        "INSERT INTO mapData (id, mapId, XX, YY, tileName, zOrder, blob, lastModified) "
                        "VALUES (1, " +
                            drop + ", 0, 0, 'barrel', 1, 0, 1)"));

    // Asked, and the question tapped away: nothing goes.
    ASSERT_TRUE(tapIn(sheafNamed("Drop"), "deleteMap"));
    EXPECT_EQ(overlayMessage(),
              "Do you truly want to delete this map? It is a simple matter. The tiniest spark of flame can "
              "destroy even a torrent of creativity.");
    ASSERT_TRUE(app->closeDialog());
    EXPECT_EQ(rows("SELECT count(*) FROM maps"), QStringList{"2"});

    ASSERT_TRUE(tapIn(sheafNamed("Drop"), "deleteMap"));
    ASSERT_TRUE(app->confirm());
    ASSERT_TRUE(app->until([&] { return rows("SELECT count(*) FROM maps") == QStringList{"1"}; }));
    EXPECT_EQ(rows("SELECT mapName FROM maps"), QStringList{"Stay"});
    EXPECT_EQ(rows("SELECT count(*) FROM mapData WHERE mapId = " + drop), QStringList{"0"});
    ASSERT_TRUE(app->onPage(PageKey::mapRoom));
    EXPECT_EQ(sheaves(), QStringList{"Stay"});
}

// The row of buttons under the options' sheet stands clear of the ruler
// along the left and inside the window, at every layout.
TEST_F(MapsInUse, TheOptionsButtonsStandClearOfTheRulerAndInTheWindow) {
    ASSERT_TRUE(app->makeMap("Clear"));
    ASSERT_TRUE(openOptions("Clear"));
    ASSERT_TRUE(app->until([&] { return app->settled(); }));
    const double ruler = app->app().layers().vRuler->bounds(nullptr).right();
    const double right = app->stage().size().width();
    for (const char* name : {"back_btn", "dupMap_btn", "deleteMap_btn", "done_btn", "enter_btn"}) {
        const auto hit = WholeApp::sub(WholeApp::sub(content(), name), "hit");
        ASSERT_TRUE(hit) << name;
        EXPECT_GE(hit->bounds(nullptr).left(), ruler + 2) << name;
        EXPECT_LE(hit->bounds(nullptr).right(), right) << name;
    }
}

// Copies are named as forgeries: each from the map's options page.
TEST_F(MapsInUse, ACopyIsNamedAsAForgeryOfItsSource) {
    ASSERT_TRUE(app->makeMap("Keep"));
    struct Copy {
        const char* source;
        const char* named;
    };
    for (const Copy& c :
         {Copy{"Keep", "Keep (forgery)"}, Copy{"Keep", "Keep (forgery 2)"},
          Copy{"Keep (forgery 2)", "Keep (forgery 3)"}, Copy{"Keep (forgery)", "Keep (forgery 1)"}}) {
        SCOPED_TRACE(c.source);
        ASSERT_TRUE(app->onPage(PageKey::mapRoom));
        ASSERT_TRUE(sheafNamed(c.source)) << sheaves().join(", ").toStdString();
        ASSERT_TRUE(tapIn(sheafNamed(c.source), "optionsMap"));
        ASSERT_TRUE(app->onPage(PageKey::mapRoom2));
        app->dismissTutor();
        ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("dupMap_btn"); }));
        EXPECT_EQ(overlayMessage(),
                  "Do you want to duplicate this map? Once the ink sets, you won't even be "
                  "able to tell which was the original.");
        ASSERT_TRUE(app->confirm());
        ASSERT_TRUE(app->onPage(PageKey::mapRoom));
        EXPECT_EQ(stored("count(*)", c.named), "1")
            << "maps: " << rows("SELECT mapName FROM maps").join(", ").toStdString();
        EXPECT_EQ(stored("tableName", c.named), "mapData");
    }
    EXPECT_EQ(rows("SELECT count(*) FROM maps"), QStringList{"5"});
}

TEST_F(MapsInUse, TheImportPageRefusesShortAndUnknownCodes) {
    ASSERT_TRUE(app->openMapRoom());
    ASSERT_TRUE(app->tapWhenShown([&] { return WholeApp::sub(content(), "getSharedMap_btn"); }));
    ASSERT_TRUE(app->onPage(PageKey::getSharedMap));
    EXPECT_EQ(barTitle(), "Get Shared Map");
    struct Case {
        const char* typed;
        const char* said;
    };
    for (const Case& c : {Case{"abcd", "A map import code is five characters long."},
                          Case{"abcdef", "A map import code is five characters long."},
                          Case{"zq9x!",
                               "This code is either incorrect, expired, or the map it links to has "
                               "been deleted."}}) {
        SCOPED_TRACE(c.typed);
        app->typeInto("codeInput", c.typed);
        app->run(200);
        ASSERT_TRUE(app->tapWhenShown([&] { return WholeApp::sub(content(), "import_code"); }));
        ASSERT_TRUE(app->until([&] { return overlayMessage() == c.said; }, 10'000))
            << overlayMessage().toStdString();
        // The typed code stays as typed, and the window takes taps again.
        EXPECT_EQ(textOf(WholeApp::sub(content(), "codeInput")), c.typed);
        EXPECT_FALSE(app->app().layers().invisilock->visible());
        app->run(600);
        ASSERT_TRUE(app->closeDialog());
    }
    EXPECT_EQ(rows("SELECT count(*) FROM maps"), QStringList{"0"});
}

// A row that this device holds and the service does not goes at the opening.
TEST_F(MapsInUse, OpeningAMapDropsTheRowsThatTheServiceNoLongerHolds) {
    ASSERT_TRUE(app->makeMap("Stale"));
    const QString id = stored("id", "Stale");
    ASSERT_TRUE(execute(userDb(),
                        "INSERT INTO mapData (id, mapId, XX, YY, tileName, zOrder, blob, tType, "
                        "whichTile, rotationInt, lastModified) VALUES (9, " +
                            id + ", 100, 100, 'barrel', 1, 0, '0', 1, 0, 5)"));
    ASSERT_TRUE(app->openMap(0));
    EXPECT_TRUE(app->until([&] { return rows("SELECT count(*) FROM mapData") == QStringList{"0"}; }, 10'000))
        << rows("SELECT count(*) FROM mapData").join("").toStdString();
}

// The sextant steps between 100 %, 50 % and 25 % and stores the level; the
// glass ring brings the cartographer back to the origin.
TEST_F(MapsInUse, TheSextantStepsThroughThreeLevelsAndTheGlassRingReturnsToTheOrigin) {
    ASSERT_TRUE(app->makeMap("Scale"));
    ASSERT_TRUE(app->openMap(0));
    app->dismissTutor();
    auto ringAngle = [&] { return sextant("zoomRing")->rotation(); };
    EXPECT_NEAR(ringAngle(), 45, 1e-6);
    struct Step {
        const char* button;
        int zoom;
    };
    for (const Step& s : {Step{"zoomIn", 1}, Step{"zoomOut", 2}, Step{"zoomOut", 4}, Step{"zoomOut", 4},
                          Step{"zoomIn", 2}, Step{"zoomIn", 1}}) {
        SCOPED_TRACE(std::string(s.button) + " to " + std::to_string(s.zoom));
        ASSERT_TRUE(app->tapWhenShown([&] { return sextant(s.button); }));
        ASSERT_TRUE(app->onPage(PageKey::mapActual));
        app->run(1500);
        ASSERT_TRUE(app->until([&] { return app->settled(); }));
        EXPECT_EQ(stored("lastZoom", "Scale"), QString::number(s.zoom));
        EXPECT_NEAR(ringAngle(), s.zoom == 4 ? 180 : s.zoom * 45, 1e-6);
    }

    // A drag moves the view away from the origin and stores where it ended.
    const QPointF middle(app->stage().size().width() / 2.0, app->stage().size().height() / 2.0);
    app->stage().pointerMove(middle);
    app->stage().pointerDown(middle);
    for (int i = 1; i <= 40; ++i) {
        app->run(20);
        app->stage().pointerMove(middle - QPointF(10 * i, 0));
    }
    app->stage().pointerUp(middle - QPointF(400, 0));
    app->run(3000);
    ASSERT_TRUE(app->until([&] { return app->settled(); }));
    const int panX = stored("mapPanX", "Scale").toInt();
    EXPECT_GE(panX, 100);
    EXPECT_EQ(panX % 100, 0);
    EXPECT_EQ(stored("mapPanY", "Scale"), "0");

    ASSERT_TRUE(app->tapWhenShown([&] { return app->app().layers().glassRingHit; }));
    ASSERT_TRUE(app->onPage(PageKey::mapActual));
    app->run(1500);
    ASSERT_TRUE(app->until([&] { return app->settled(); }));
    EXPECT_EQ(stored("mapPanX", "Scale") + "," + stored("mapPanY", "Scale"), "0,0");
}

// The carousel of the options page, and Done: nothing written when nothing
// changed; a new background written with a new time; a default description
// kept as none.
TEST_F(MapsInUse, TheOptionsPageOffersItsSubPagesAndSavesOnlyWhatChanged) {
    // A new map's carousel begins with the starting map and has no export.
    ASSERT_TRUE(app->openMapRoom());
    ASSERT_TRUE(app->tapWhenShown([&] {
        return WholeApp::sub(WholeApp::sub(WholeApp::sub(content(), "createNewMap_btn"), "hit"), "hit");
    }));
    ASSERT_TRUE(app->onPage(PageKey::mapRoom2));
    app->dismissTutor();
    EXPECT_EQ(subPage(), "Starting Map");
    for (const char* next : {"Map Background", "Map Category", "Description", "Starting Map"}) {
        ASSERT_TRUE(step("pgFwd"));
        EXPECT_EQ(subPage(), next);
    }
    ASSERT_TRUE(step("pgBck"));
    EXPECT_EQ(subPage(), "Description");
    // A description that is one of the placeholders counts as none.
    auto desc = WholeApp::sub(shownSubPage(), "desc");
    ASSERT_TRUE(desc);
    const QString placeholder = desc->field("txt")->text();
    app->typeInto("mapName", "Keep");
    app->typeInto("desc", placeholder);
    ASSERT_TRUE(done());
    ASSERT_TRUE(app->onPage(PageKey::mapRoom));
    EXPECT_EQ(stored("mapDescription", "Keep"), "");

    // An existing map's carousel: background first, export last.
    ASSERT_TRUE(openOptions("Keep"));
    EXPECT_EQ(subPage(), "Map Background");
    ASSERT_TRUE(step("pgBck"));
    EXPECT_EQ(subPage(), "Export");
    ASSERT_TRUE(step("pgFwd"));
    EXPECT_EQ(subPage(), "Map Background");
    const QString before = stored("lastModified || '|' || backgroundColor || '|' || mapName", "Keep");
    ASSERT_TRUE(done());
    ASSERT_TRUE(app->onPage(PageKey::mapRoom));
    EXPECT_EQ(stored("lastModified || '|' || backgroundColor || '|' || mapName", "Keep"), before);

    ASSERT_TRUE(openOptions("Keep"));
    ASSERT_TRUE(tapIn(shownSubPage(), "parchPart_btn2"));
    EXPECT_EQ(WholeApp::sub(shownSubPage(), "parchPart_btn2")->currentFrame(), 2);
    EXPECT_EQ(WholeApp::sub(shownSubPage(), "parchPart_btn1")->currentFrame(), 1);
    ASSERT_TRUE(done());
    ASSERT_TRUE(app->onPage(PageKey::mapRoom));
    EXPECT_EQ(stored("backgroundColor", "Keep"), "2");
    EXPECT_GT(stored("lastModified", "Keep").toLongLong(), before.section('|', 0, 0).toLongLong());
}

// A share code from the export sub-page, mailed, then entered on the import
// page in small letters: the map comes into the list under its name.
TEST_F(MapsInUse, ASharedMapsCodeIsMailedAndImportsTheMap) {
    ASSERT_TRUE(app->makeMap("Tom's & Jo's Keep"));
    ASSERT_TRUE(openOptions("Tom's & Jo's Keep"));
    ASSERT_TRUE(step("pgBck"));
    ASSERT_EQ(subPage(), "Export");
    ASSERT_TRUE(tapIn(shownSubPage(), "shareMap_btn"));
    ASSERT_TRUE(app->until([&] {
        return overlayMessage() ==
               "Your map is now available to be shared. Vellane users who input this code "
               "will receive it in their map list.";
    })) << overlayMessage().toStdString();
    app->run(600);
    QString code;
    for (const QString& t : overlayTexts())
        if (t.size() == 5 && t != overlayMessage()) code = t;
    ASSERT_EQ(code.size(), 5) << overlayTexts().join(" | ").toStdString();

    ASSERT_TRUE(app->shows(app->dialogButton()));
    app->driver().tap(app->dialogButton());
    app->run(600);
    ASSERT_EQ(mail.opened.size(), 1);
    const QUrl link = mail.opened.front();
    EXPECT_EQ(link.scheme(), "mailto");
    const QUrlQuery query(link);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Check Out My Map!");
    const QString body = query.queryItemValue("body", QUrl::FullyDecoded);
    EXPECT_TRUE(
        body.startsWith("Download the map I've created in the Vellane - Tom's & Jo's Keep.\r\nInput this "
                        "code : " +
                        code + "\r\n\r\nIf you don't already have the Vellane"))
        << body.toStdString();
    // The dialog stays for the code to be read again; its backdrop closes it.
    EXPECT_TRUE(WholeApp::present(overlay()));
    EXPECT_FALSE(app->closeDialog());  // the message does not close it
    const QRectF dim = WholeApp::sub(overlay(), "bg")->bounds(nullptr);
    const QPointF backdrop(dim.center().x(), dim.top() + dim.height() * 0.08);
    app->stage().pointerMove(backdrop);
    app->stage().pointerDown(backdrop);
    app->stage().pointerUp(backdrop);
    app->run(800);
    ASSERT_FALSE(WholeApp::present(overlay()));

    ASSERT_TRUE(app->tapWhenShown([&] { return WholeApp::sub(content(), "back_btn"); }));
    ASSERT_TRUE(app->onPage(PageKey::mapRoom));
    ASSERT_TRUE(app->tapWhenShown([&] { return WholeApp::sub(content(), "getSharedMap_btn"); }));
    ASSERT_TRUE(app->onPage(PageKey::getSharedMap));
    app->typeInto("codeInput", code.toLower());
    app->run(200);
    ASSERT_TRUE(app->tapWhenShown([&] { return WholeApp::sub(content(), "import_code"); }));
    ASSERT_TRUE(app->until([&] {
        return overlayMessage() == "Tom's & Jo's Keep has been imported to your map list.";
    })) << overlayMessage().toStdString();
    EXPECT_TRUE(overlayTexts().contains("View Maps")) << overlayTexts().join(" | ").toStdString();
    EXPECT_EQ(rows("SELECT count(*) FROM maps WHERE mapName = 'Tom<SINGLE-QUOTE>s <AMPERSAND> "
                   "Jo<SINGLE-QUOTE>s Keep'"),
              QStringList{"2"});
    ASSERT_TRUE(app->confirm());
    ASSERT_TRUE(app->onPage(PageKey::mapRoom));
    EXPECT_EQ(header(), "Page 1 of 1");
    EXPECT_EQ(sheaves(), (QStringList{"Tom's & Jo's Keep", "Tom's & Jo's Keep"}));
}

// A blank sheaf starts a map under one of the default names, which an
// emptied name field brings back.
TEST_F(MapsInUse, ABlankSheafStartsAMapUnderADefaultName) {
    const QStringList defaults{
        "Wonder Where",       "No Where",         "Any Where",           "Some Where",
        "Forgotten Name",     "No Man's Land",    "Here Be Dragons",     "A Scrap o' Parchment",
        "A Nice Map",         "Ever Ever Land",   "Atlas Maior",         "Here and There",
        "... And Back Again", "As Yet Uncharted", "Undiscovered Country"};
    ASSERT_TRUE(app->openMapRoom());
    ASSERT_TRUE(app->onPage(PageKey::mapRoom));
    app->dismissTutor();
    ASSERT_TRUE(tapIn(sheaf(1), "loadMapBtn"));
    ASSERT_TRUE(app->onPage(PageKey::mapRoom2));
    app->dismissTutor();
    const QString offered = textOf(WholeApp::sub(content(), "mapName"));
    EXPECT_TRUE(defaults.contains(offered)) << offered.toStdString();
    app->typeInto("mapName", "");
    app->run(200);
    EXPECT_EQ(textOf(WholeApp::sub(content(), "mapName")), offered);
    ASSERT_TRUE(done());
    ASSERT_TRUE(app->onPage(PageKey::mapRoom));
    EXPECT_EQ(sheaves(), QStringList{offered});
    EXPECT_EQ(rows("SELECT mapName FROM maps"), QStringList{QString(offered).replace("'", "<SINGLE-QUOTE>")});
}

// The map icon shows the map left open again as it was, without a new build;
// the next press goes on to the map room.
TEST_F(MapsInUse, TheMapIconReturnsToTheMapLeftOpenWithoutRebuildingIt) {
    ASSERT_TRUE(app->makeMap("Return"));
    ASSERT_TRUE(app->openMap(0));
    app->dismissTutor();
    auto maps = app->app().layers().maps;
    const auto built = maps->childAt(maps->numChildren() - 1);
    ASSERT_TRUE(app->take("RB_about"));
    ASSERT_TRUE(app->onPage(PageKey::about));
    bool loading = false;
    dismissTutorials(*app,
                     [&] { loading = loading || app->app().layers().loadingHolder->numChildren() > 0; });
    ASSERT_TRUE(app->take("RB_map"));
    ASSERT_TRUE(app->onPage(PageKey::mapActual));
    dismissTutorials(*app);
    EXPECT_FALSE(loading);
    EXPECT_EQ(maps->childAt(maps->numChildren() - 1), built);
    EXPECT_EQ(barTitle(), "Return");
    ASSERT_TRUE(app->take("RB_map"));
    EXPECT_TRUE(app->onPage(PageKey::mapRoom));
}

// A map without tiles cannot be saved as a picture, and says so.
TEST_F(MapsInUse, ExportingAMapWithoutTilesSaysItIsBlank) {
    ASSERT_TRUE(app->makeMap("Empty"));
    ASSERT_TRUE(openOptions("Empty"));
    ASSERT_TRUE(step("pgBck"));
    ASSERT_EQ(subPage(), "Export");
    ASSERT_TRUE(tapIn(shownSubPage(), "downloadMap_btn"));
    EXPECT_EQ(overlayMessage(), "The map file will be saved. It may take a few moments.");
    ASSERT_TRUE(app->confirm());
    // Said over the dimmed page, which the message's tap takes away.
    const bool said = app->until([&] { return overlayMessage().startsWith("Hmmm"); }, 10'000);
    ASSERT_TRUE(said) << overlayMessage().toStdString() << " / " << barMessage().toStdString();
    EXPECT_EQ(overlayMessage(),
              "Hmmm... it appears as if this map is yet blank. Add some tiles to download.");
    EXPECT_TRUE(app->until([&] { return app->app().layers().loadingHolder->numChildren() == 0; }));
}

// Four games are the most: the host button then leads to the game room and its word.
TEST_F(MapsInUse, HostingFromASheafStopsAtFourGames) {
    ASSERT_TRUE(app->makeMap("Arena"));
    const QString map = stored("id", "Arena");
    const QString me = QFileInfo(userDb()).baseName();
    auto addGame = [&](int id) {
        ASSERT_TRUE(
            execute(userDb(), QString("INSERT INTO games (id, ownerId, ownerName, gameName, currentMap, "
                                      "gameDescription, lastModified, currentMapCategory) VALUES "
                                      "(%1, %2, 'Maren', 'Game %1', %3, '', 1, 0)")
                                  .arg(id)
                                  .arg(me, map)));
    };
    for (int id = 1; id <= 3; ++id) addGame(id);
    ASSERT_TRUE(revisitMapRoom());
    ASSERT_TRUE(tapIn(sheafNamed("Arena"), "hostGame"));
    EXPECT_TRUE(app->onPage(PageKey::gameOptionsPage));

    addGame(4);
    ASSERT_TRUE(revisitMapRoom());
    ASSERT_TRUE(tapIn(sheafNamed("Arena"), "hostGame"));
    ASSERT_TRUE(app->onPage(PageKey::gameRoom));
    EXPECT_TRUE(app->until(
        [&] {
            return overlayMessage() ==
                       "You have the maximum number of open games. Leave one to be able to host another." ||
                   barMessage() ==
                       "You have the maximum number of open games. Leave one to be able to host another.";
        },
        5000))
        << overlayMessage().toStdString() << " / " << barMessage().toStdString();
}

// The lock device, switched on among the options: a prong engages it; then
// the map does not follow a drag, the zoom refuses and says so at the third
// refusal, and the message's button frees the map.
TEST_F(MapsInUse, ALockedMapHoldsStillAndSaysSoAtTheThirdRefusal) {
    ASSERT_TRUE(app->take("RB_config"));
    ASSERT_TRUE(app->onPage(PageKey::config));
    for (int i = 0; i < 8 && header() != "Map Functionality"; ++i) ASSERT_TRUE(step("pgFwd"));
    ASSERT_EQ(header(), "Map Functionality");
    auto toggle = [&] { return WholeApp::sub(WholeApp::sub(shownSubPage(), "mapLockDevice_toggle"), "hit"); };
    ASSERT_TRUE(app->tapWhenShown(toggle));
    EXPECT_EQ(overlayMessage(),
              QString("The map lock device allows you to hold the map in place. When editing a "
                      "map or in a game, %1 the prongs to engage and disengage.")
                  .arg(app->app().isDesktop() ? "click" : "tap"));
    app->run(600);
    ASSERT_TRUE(app->closeDialog());

    ASSERT_TRUE(app->makeMap("Held"));
    ASSERT_TRUE(app->openMap(0));
    app->dismissTutor();
    auto locker = WholeApp::sub(app->app().layers().app, "mapLocker");
    ASSERT_TRUE(locker);
    const double rest = WholeApp::sub(locker, "ul")->x();
    ASSERT_TRUE(app->tapWhenShown([&] { return WholeApp::sub(locker, "ulHit"); }));
    app->run(1000);
    EXPECT_GT(WholeApp::sub(locker, "ul")->x(), rest);

    // A drag moves nothing and stores nothing new.
    const QPointF middle(app->stage().size().width() / 2.0, app->stage().size().height() / 2.0);
    app->stage().pointerMove(middle);
    app->stage().pointerDown(middle);
    for (int i = 1; i <= 30; ++i) {
        app->run(20);
        app->stage().pointerMove(middle - QPointF(10 * i, 0));
    }
    app->stage().pointerUp(middle - QPointF(300, 0));
    app->run(2000);
    EXPECT_EQ(stored("mapPanX", "Held") + "," + stored("mapPanY", "Held"), "0,0");

    // Zoom in at 100 % is no refusal; three zoom-outs are, the third one said.
    for (const char* button : {"zoomIn", "zoomOut", "zoomOut"}) {
        ASSERT_TRUE(app->tapWhenShown([&] { return sextant(button); }));
        app->run(600);
        EXPECT_FALSE(overlayUp()) << button;
    }
    ASSERT_TRUE(app->tapWhenShown([&] { return sextant("zoomOut"); }));
    ASSERT_TRUE(
        app->until([&] { return overlayMessage() == "The map is currently locked from movement."; }, 5000))
        << overlayMessage().toStdString();
    EXPECT_EQ(stored("lastZoom", "Held"), "1");
    EXPECT_NEAR(sextant("zoomRing")->rotation(), 45, 1e-6);
    ASSERT_TRUE(app->confirm());  // "Unlock Map"
    app->run(1000);
    EXPECT_FALSE(WholeApp::present(overlay()));
    EXPECT_NEAR(WholeApp::sub(locker, "ul")->x(), rest, 1e-6);
    ASSERT_TRUE(app->tapWhenShown([&] { return sextant("zoomOut"); }));
    app->run(1500);
    ASSERT_TRUE(app->until([&] { return app->settled(); }));
    EXPECT_EQ(stored("lastZoom", "Held"), "2");
}

// The sextant held opens the overview; a short press on it closes it as it
// was; a long one moves the view to the square under the finger.
TEST_F(MapsInUse, TheOverviewOpensOnAHeldSextantAndAHoldOnItMovesTheView) {
    ASSERT_TRUE(designToken("Wren"));
    ASSERT_TRUE(app->makeMap("Wide"));
    ASSERT_TRUE(app->openMap(0));
    app->dismissTutor();
    ASSERT_TRUE(placeTokens({{100, 100}, {-100, -100}}));

    // Held on the zoom-out button: the overview, and no zoom.
    hold(app->driver().pressPoint(sextant("zoomOut")), 600);
    ASSERT_TRUE(app->until([&] { return WholeApp::present(overview()); }, 5000));
    app->run(600);
    app->dismissTutor();
    EXPECT_EQ(stored("lastZoom", "Wide"), "1");
    auto miniature =
        std::dynamic_pointer_cast<stage::Clip>(overview()->childAt(overview()->numChildren() - 1));
    ASSERT_TRUE(miniature);
    // Marks stand at a tenth of their map position, from the least of them (-10, -10).
    auto onMiniature = [&](QPointF mapPoint) {
        return miniature->localToGlobal(mapPoint / 10 + QPointF(10, 10));
    };

    hold(onMiniature({100, 100}), 300);
    EXPECT_TRUE(app->until([&] { return !WholeApp::present(overview()); }, 5000));
    EXPECT_EQ(stored("mapPanX", "Wide") + "," + stored("mapPanY", "Wide"), "0,0");

    hold(app->driver().pressPoint(sextant("zoomOut")), 600);
    ASSERT_TRUE(app->until([&] { return WholeApp::present(overview()); }, 5000));
    app->run(600);
    miniature = std::dynamic_pointer_cast<stage::Clip>(overview()->childAt(overview()->numChildren() - 1));
    hold(onMiniature({-100, -100}), 900);
    ASSERT_TRUE(app->onPage(PageKey::mapActual));
    app->run(1500);
    EXPECT_FALSE(WholeApp::present(overview()));
    EXPECT_EQ(stored("mapPanX", "Wide") + "," + stored("mapPanY", "Wide"), "-100,-100");
    EXPECT_EQ(stored("lastZoom", "Wide"), "1");
}

// A map's rows follow the account from device to device: the first opening
// on a device brings them all, a later one the moved rows and the loss of
// a removed one.
TEST_F(MapsInUse, AMapsRowsFollowItFromDeviceToDevice) {
    ASSERT_TRUE(designToken("Wren"));
    ASSERT_TRUE(app->makeMap("Field"));
    ASSERT_TRUE(app->openMap(0));
    app->dismissTutor();
    ASSERT_TRUE(placeTokens({{100, 100}, {-100, 100}, {-100, -100}}));
    auto leave = [&](WholeApp& a) {
        ASSERT_TRUE(a.take("RB_about"));
        ASSERT_TRUE(a.onPage(PageKey::about));
        a.run(3000);
    };
    leave(*app);
    const QString file = QFileInfo(userDb()).fileName();
    app.reset();

    QTemporaryDir other;
    pointSettingsAt(other.path(), service.base());
    const QString otherDb = other.path() + "/vellane/db/" + file;
    const QString sql = "SELECT XX || ',' || YY || ' id ' || id FROM mapData ORDER BY id";
    auto onOther = [&](const QStringList& expected) {
        WholeApp b(other.path());
        dismissTutorials(b);
        ASSERT_TRUE(b.launch());
        ASSERT_TRUE(b.signIn("Maren", "1357"));
        b.dismissTutor();
        ASSERT_TRUE(b.openMap(0));
        EXPECT_EQ(column(otherDb, sql), expected);
        leave(b);
    };
    onOther({"100,100 id 1", "-100,100 id 2", "-100,-100 id 3"});

    // Back on the first device: one token moved, one taken off.
    app = std::make_unique<WholeApp>(home.path());
    dismissTutorials(*app);
    ASSERT_TRUE(app->launch());
    ASSERT_TRUE(app->signIn("Maren", "1357"));
    app->dismissTutor();
    ASSERT_TRUE(app->openMap(0));
    auto drag = [&](QPointF from, QPointF to) { dragOnStage(from, to); };
    drag(mapContent()->localToGlobal({100, 100}), mapContent()->localToGlobal({100, -200}));
    drag(mapContent()->localToGlobal({-100, 100}),
         app->driver().pressPoint(WholeApp::sub(bar(), "parchment")));
    ASSERT_EQ(rows(sql), (QStringList{"100,-200 id 1", "-100,-100 id 3"}));
    leave(*app);
    app.reset();

    onOther({"100,-200 id 1", "-100,-100 id 3"});
}

// With the service gone, what the map room does is kept or left as it was,
// and the window takes taps again.
TEST_F(MapsInUse, WithTheServiceDownTheMapRoomKeepsWhatItHasAndStaysUsable) {
    ASSERT_TRUE(app->makeMap("Kept"));
    ASSERT_TRUE(app->onPage(PageKey::mapRoom));
    service.stop();
    auto usable = [&] {
        return app->until([&] { return app->settled() && !app->app().layers().invisilock->visible(); },
                          20'000);
    };

    // The sort is stored here whatever the service says.
    ASSERT_TRUE(tapIn(content(), "sort_alpha"));
    EXPECT_TRUE(
        app->until([&] { return rows("SELECT mapSort FROM userData") == QStringList{"alpha"}; }, 20'000));
    EXPECT_TRUE(usable());

    // A deletion that cannot reach the service deletes nothing here.
    app->closeDialog();
    ASSERT_TRUE(tapIn(sheafNamed("Kept"), "deleteMap"));
    ASSERT_TRUE(app->confirm());
    app->run(5000);
    EXPECT_TRUE(usable());
    app->closeDialog();
    EXPECT_EQ(rows("SELECT mapName FROM maps"), QStringList{"Kept"});

    // An import that cannot reach the service leaves the page free again.
    ASSERT_TRUE(app->openMapRoom());
    ASSERT_TRUE(app->tapWhenShown([&] { return WholeApp::sub(content(), "getSharedMap_btn"); }));
    ASSERT_TRUE(app->onPage(PageKey::getSharedMap));
    app->typeInto("codeInput", "ABCDE");
    app->run(200);
    ASSERT_TRUE(app->tapWhenShown([&] { return WholeApp::sub(content(), "import_code"); }));
    app->run(5000);
    EXPECT_TRUE(usable()) << "catcher " << app->app().layers().invisilock->visible() << " blockers "
                          << app->blockersUp();
    EXPECT_EQ(rows("SELECT count(*) FROM maps"), QStringList{"1"});
}

// A new map whose creation cannot reach the service stays on its page; once
// the service is back, Done again makes the one map, not a second.
TEST_F(MapsInUse, ANewMapDoneAgainAfterTheServiceCameBackIsMadeOnce) {
    ASSERT_TRUE(app->openMapRoom());
    ASSERT_TRUE(app->tapWhenShown([&] {
        return WholeApp::sub(WholeApp::sub(WholeApp::sub(content(), "createNewMap_btn"), "hit"), "hit");
    }));
    ASSERT_TRUE(app->onPage(PageKey::mapRoom2));
    app->dismissTutor();
    app->typeInto("mapName", "Once");
    service.stop();
    ASSERT_TRUE(done());
    app->run(5000);
    ASSERT_TRUE(app->until([&] { return app->settled(); }, 20'000));
    EXPECT_EQ(app->page(), "map room 2");
    ASSERT_TRUE(service.start());
    app->closeDialog();
    ASSERT_TRUE(done());
    ASSERT_TRUE(app->onPage(PageKey::mapRoom));
    EXPECT_EQ(rows("SELECT mapName || ' ' || tableName FROM maps"), QStringList{"Once mapData"});
    EXPECT_EQ(sheaves(), QStringList{"Once"});
}

// However far the map is dragged, parchment lies under the whole view.
TEST_F(MapsInUse, ALongDragKeepsParchmentUnderTheWholeView) {
    ASSERT_TRUE(app->makeMap("Far"));
    ASSERT_TRUE(app->openMap(0));
    app->dismissTutor();
    auto squares = [&] { return WholeApp::sub(mapContent(), "squares"); };
    ASSERT_GT(squares()->numChildren(), 0);

    const QPointF middle(app->stage().size().width() / 2.0, app->stage().size().height() / 2.0);
    const double unit = app->app().layers().app->scaleX();  // stage pixels per application unit
    for (int sweep = 0; sweep < 4; ++sweep) {
        app->stage().pointerMove(middle);
        app->stage().pointerDown(middle);
        for (int i = 1; i <= 60; ++i) {
            app->driver().advance(5);
            QCoreApplication::processEvents();
            app->stage().pointerMove(middle + QPointF(-4 * i, -3 * i) * unit);
        }
        for (int i = 0; i < 40; ++i) app->driver().advance(5);  // a rest before the release: no glide
        app->stage().pointerUp(middle + QPointF(-240, -180) * unit);
        app->run(3000);
    }
    ASSERT_TRUE(app->until([&] { return app->settled(); }));
    // Every corner of the view and its middle lie on parchment.
    const QSizeF size = app->stage().size();
    for (QPointF at :
         {QPointF(size.width() * 0.1, size.height() * 0.1), QPointF(size.width() * 0.9, size.height() * 0.1),
          QPointF(size.width() * 0.1, size.height() * 0.9), QPointF(size.width() * 0.9, size.height() * 0.9),
          QPointF(size.width() / 2, size.height() / 2)}) {
        const QPointF p = mapContent()->globalToLocal(at);
        bool covered = false;
        for (const auto& sq : squares()->children())
            covered = covered || sq->boundsInParent().contains(squares()->globalToLocal(at));
        EXPECT_TRUE(covered) << "no parchment at map " << p.x() << ", " << p.y();
    }
    EXPECT_GE(stored("mapPanX", "Far").toInt(), 700);
    EXPECT_GE(stored("mapPanY", "Far").toInt(), 500);
}

// Deleting from the options page goes back to the map room, which no longer
// lists the map; a new background makes the next opening build the map anew.
TEST_F(MapsInUse, TheOptionsPageDeletesAndANewBackgroundRebuildsTheMap) {
    ASSERT_TRUE(app->makeMap("Gone"));
    ASSERT_TRUE(app->makeMap("Tinted"));
    ASSERT_TRUE(openOptions("Gone"));
    ASSERT_TRUE(app->tapWhenShown([&] { return WholeApp::sub(content(), "deleteMap_btn"); }));
    EXPECT_TRUE(overlayMessage().startsWith("Do you truly want to delete this map?"))
        << overlayMessage().toStdString();
    ASSERT_TRUE(app->confirm());
    ASSERT_TRUE(app->onPage(PageKey::mapRoom));
    EXPECT_EQ(sheaves(), QStringList{"Tinted"});
    EXPECT_EQ(rows("SELECT mapName FROM maps"), QStringList{"Tinted"});

    ASSERT_TRUE(app->openMap(0));
    app->dismissTutor();
    const auto first = mapContent();
    ASSERT_TRUE(openOptions("Tinted"));
    ASSERT_TRUE(tapIn(shownSubPage(), "parchPart_btn3"));
    ASSERT_TRUE(done());
    ASSERT_TRUE(app->onPage(PageKey::mapRoom));
    ASSERT_TRUE(app->openMap(0));
    EXPECT_NE(mapContent(), first);
    EXPECT_EQ(stored("backgroundColor", "Tinted"), "3");
}

}  // namespace

#include "maps_in_use_test.moc"

using vellane::core::PageKey;
