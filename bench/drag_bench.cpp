// A token dragged across the real map page at 1920 × 1080 and zoom 4, over
// a map whose view holds 200 placed tokens, every square tiled: the frame
// of a drag (the pointer moves, the held copy follows, the page paints)
// against the frame of a pan of the same map.

#include "Bench.h"
#include "MapPageWorld.h"
#include "net/OutgoingQueue.h"

#include "tokens/TokenBuilder.h"
#include "tokens/TokenClip.h"
#include "tokens/placing/TokenPlacing.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>

#include <algorithm>

using namespace vellane;

namespace {

using bench::percentile;

const QSize kWindow(1920, 1080);
// storeTokens() lays these out 20 to a row, so 200 makes ten full rows.
constexpr int kTokens = 200;
constexpr int kZoom = 4;

// The map page with token placing wired to it as the application wires it.
struct TokenWorld {
    // The world comes first because the members below keep references and pointers into it.
    // Members are destroyed in reverse order, so placing goes first and the world last; keep this
    // order when adding one.
    bench::MapPageWorld world{kWindow};
    fws::SeededRandom random{5};
    tokens::TokenSettings settings;
    std::unique_ptr<tokens::TokenBuilder> builder;
    std::unique_ptr<net::OutgoingQueue> queue;
    std::unique_ptr<tiles::RowWriter> rows;
    std::unique_ptr<tokens::TokenPlacing> placing;
    // Null until the page announces a view through the signals connected in the constructor, so
    // the callbacks that use it test it first.
    maps::MapView* view = nullptr;

    // Builds the parts in order of dependence: builder and queue, then the row writer over the
    // queue, then placing over builder and rows. The callbacks capture this, so the object must
    // stay where it was constructed.
    TokenWorld() {
        // The mapPress hook uses placing, which doesn't exist yet at this point. That works
        // because the hook looks the pointer up when a token is pressed, after the constructor has
        // filled it.
        builder = std::make_unique<tokens::TokenBuilder>(
            stage::ClipLibrary::shared(), world.registry, random, settings,
            [] { return tokens::TokenScene{.onMap = true, .cartographer = true, .currentUser = 1}; },
            tokens::TokenHooks{
                .loadIcon = [this](
                                const QString& file,
                                const std::function<void(const QImage&)>& place) { world.art(file, place); },
                .mapPress = [this](const stage::ClipPtr& t) { placing->moveTokenOnMap(t); }});
        // A reference to the world's member, not a local copy. The bounds callback below captures
        // it and runs after this constructor has returned, which a local object would not survive.
        const core::Layers& l = world.layers;
        // The service is not reached: the requests go nowhere, as when offline.
        world.db.createTableDB(storage::Db::User, *storage::schema::findUserTable("mapDataQueue"));
        world.db.insertDB(storage::Db::User, 1, "mapDataQueue", {"id", "jSON"}, {1, ""});
        // Clock, user and map are fixed at 1 and the game at 0, so nothing here varies between
        // runs, and send drops whatever it is given.
        queue = std::make_unique<net::OutgoingQueue>(
            world.db, net::QueueContext{.now = [] { return std::int64_t{1}; },
                                        .send = [](const net::RestCall&) {},
                                        .currentUser = [] { return std::int64_t{1}; },
                                        .usingMapFor = [] { return net::MapUse::Map; },
                                        .currentMapId = [] { return std::int64_t{1}; },
                                        .currentGameId = [] { return std::int64_t{0}; }});
        rows = std::make_unique<tiles::RowWriter>(
            tiles::RowWriterContext{.db = world.db,
                                    .queue = *queue,
                                    .send = [](const net::RestCall&) {},
                                    .currentUser = [] { return std::int64_t{1}; },
                                    .now = [] { return std::int64_t{1}; }});
        // Receives builder and rows as plain pointers, so both must be made before it and outlive
        // it. nextZOrder hands out the view's counter and then advances it, or gives 1 while there
        // is no view.
        placing = std::make_unique<tokens::TokenPlacing>(tokens::PlacingContext{
            .db = &world.db,
            .now = [] { return std::int64_t{1}; },
            .play = &world.state,
            .currentUser = [] { return std::int64_t{1}; },
            .builder = builder.get(),
            .library = &stage::ClipLibrary::shared(),
            .listeners = &world.registry,
            .stage = &world.stage,
            .random = &random,
            .rows = rows.get(),
            .tokenLayer = [this] { return view ? view->layer("tokens") : stage::ClipPtr(); },
            .dragLayer = l.tokenDragHolder,
            .bounds =
                [&l] {
                    // Read from the bars at each call, so the bounds follow the layout as it
                    // stands then.
                    return tokens::FollowBounds{.bottomBarY = l.bottomBar->y(),
                                                .bottomBarHeight = l.bottomBar->height(),
                                                .rightBarX = l.rightBar->x(),
                                                .rightBarWidth = l.rightBar->width()};
                },
            .pointer = [this] { return world.layers.app->globalToLocal(world.stage.mousePosition()); },
            .draggingToken =
                [this](bool on) {
                    if (view) view->movingAMapToken = on;
                },
            .nextZOrder = [this] { return view ? view->engine().currTileZIndex++ : std::int64_t{1}; }});
        // Placed tokens are drawn by placing, and the hook tells the page whether a clip came of
        // it. It has to be set before run() opens the map.
        world.page->viewHooks.drawToken = [this](const tiles::TileRow& row, stage::Clip& layer) {
            return placing->drawPlacedToken(row, layer) != nullptr;
        };
        // Both signals set the same pointer, so view follows the page whether a view has just been
        // built or is being shown.
        world.page->viewBuilt.connect([this](maps::MapView& v) { view = &v; });
        world.page->viewShown.connect([this](maps::MapView& v) { view = &v; });
    }

    // Designs of every kind and size, and kTokens placements of them on
    // distinct squares of the view around the map's centre.
    void storeTokens() {
        // Sorted by name, so each design gets the same icon on every run over the same catalogue;
        // with no icons found, the designs get an empty name.
        const QStringList icons =
            QDir(bench::catalogueDir() + "/x1icons").entryList({"*.png"}, QDir::Files, QDir::Name);
        const char* kinds[] = {"pc", "npc", "foe"};
        // The cycles differ in length to mix the looks: d = 7 gives id 8, kind "npc", size 1,
        // pColor 2 and iColor 3.
        for (int d = 0; d < 12; ++d)
            world.db.insertDB(storage::Db::User, 1, "Tokens",
                              {"id", "tokenName", "typeId", "tSize", "pColor", "iColor", "tIcon"},
                              {d + 1, QString("Token %1").arg(d + 1), kinds[d % 3], d % 2, d % 6 + 1,
                               d % 5 + 1, icons.isEmpty() ? QString() : icons[d % icons.size()]});
        // One transaction around all the placements spares a separate commit for each insert.
        auto tx = world.db.transaction(storage::Db::User);
        // Neighbours lie 300 units apart, so no two share a square. For i = 47 the column is 7 and
        // the row 2, giving x = -900 and y = -900.
        for (int i = 0; i < kTokens; ++i) {
            // Across 70 × 40 squares of the view, on a lattice with gaps.
            const int x = (i % 20) * 300 - 3000, y = (i / 20) * 300 - 1500;
            // Designs are numbered from 1, so the kind below is looked up with design - 1, which
            // matches the typeId stored for that design. For i = 47 this is design 12, a "foe".
            const int design = i % 12 + 1;
            world.db.insertDB(
                storage::Db::User, 1, "mapData",
                {"id", "mapId", "XX", "YY", "tileName", "zOrder", "blob", "whichTile", "mapObjectType",
                 "tokenId", "tokenOwner"},
                {1'000'000 + i, 1, x, y, "token", 2'000'000 + i, 999, 1, kinds[(design - 1) % 3], design, 1});
        }
        tx.commit();
    }

    // Counts the children of the token layer that carry token info; without a view the count is 0.
    std::size_t tokensShown() const {
        std::size_t n = 0;
        if (view)
            for (const auto& c : view->layer("tokens")->children()) n += tokens::findTokenInfo(*c) != nullptr;
        return n;
    }

    // The painter ends when this returns, so a timer read afterwards covers the finished frame.
    void paintFrame(QImage& frame) {
        QPainter painter(&frame);
        world.stage.paint(painter);
    }
};

int run(const bench::Report& report) {
    TokenWorld w;
    if (!w.world.ready()) return std::cerr << "drag: no catalogue\n", 1;
    const int side = 200;
    report.put("rows", static_cast<double>(w.world.storeMap(1, side, 13)));
    // Squares and tokens are both stored before the map is opened, so that the page finds them
    // when it builds its view.
    w.storeTokens();
    w.world.open(1, kZoom, {0, 0});
    w.world.settle();
    if (!w.view) return std::cerr << "drag: the page did not build\n", 1;
    report.put("tokens", static_cast<double>(w.tokensShown()));
    // Stops here if any placement is missing, since a lighter scene would give figures that can't
    // be compared.
    if (w.tokensShown() < kTokens) return std::cerr << "drag: not every token was drawn\n", 1;

    QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied);
    // An untimed first paint, which keeps one-off costs of painting the scene out of the drag's
    // figures.
    w.paintFrame(frame);
    constexpr double kFrameMs = 1000.0 / 60;

    // A token near the left of the view, picked up through the stage's own hit testing.
    auto layer = w.view->layer("tokens");
    stage::ClipPtr held;
    // Takes the leftmost token and, among those with equal x, the one with the smallest y. The
    // choice thus doesn't depend on the order of the children, and the drag gets the longest way
    // across.
    for (const auto& c : layer->children())
        if (tokens::findTokenInfo(*c) &&
            (!held || c->x() < held->x() || (c->x() == held->x() && c->y() < held->y())))
            held = std::static_pointer_cast<stage::Clip>(c);
    // The token's origin in stage coordinates, which is what the pointer calls take.
    QPointF at = held->localToGlobal({0, 0});
    w.world.stage.pointerMove(at);
    w.world.stage.pointerDown(at);
    if (!w.placing->movingAMapToken()) return std::cerr << "drag: the press did not pick the token up\n", 1;

    // Right across the view and back, 12 stage units a frame, as the pan moves.
    std::vector<double> ms;
    // The way runs from the token to its mirror point across the window. From x = 210 that is 1500
    // units, 125 frames out and 125 back. Rounding down before doubling keeps the count even, so
    // both halves match.
    const int frames = 2 * static_cast<int>((kWindow.width() - 2 * at.x()) / 12);
    for (int i = 0; i < frames; ++i) {
        // The pointer also drifts 2 units down for 60 frames and then up for 60, so it strays at
        // most 120 units from its starting height.
        at += QPointF(i < frames / 2 ? 12 : -12, i % 120 < 60 ? 2 : -2);
        QElapsedTimer t;
        t.start();
        w.world.stage.pointerMove(at);
        w.world.driver.advance(kFrameMs);
        w.paintFrame(frame);
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    // The token is let go outside the timed frames, so the drag is over before the pan begins.
    w.world.stage.pointerUp(at);
    w.world.driver.advance(kFrameMs);
    report.put("frames", frames);
    report.put("p95_ms", percentile(ms, 0.95));
    report.put("median_ms", percentile(ms, 0.5));

    // The pan of the same map, tokens and all, the same distance.
    std::vector<double> pan;
    for (int i = 0; i < frames; ++i) {
        QElapsedTimer t;
        t.start();
        auto* content = w.view->content().get();
        // The target is worked out from the content's present place, so the steps add up. The
        // content first moves left, as it does when the view travels right, with the same step and
        // frame count as the drag.
        w.view->moveContentTo(
            {content->x() + (i < frames / 2 ? -12 : 12), content->y() + (i % 120 < 60 ? 2 : -2)});
        w.paintFrame(frame);
        pan.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    // These stand beside the drag's p95_ms and median_ms, taken from as many frames in the same
    // run.
    report.put("pan_p95_ms", percentile(pan, 0.95));
    report.put("pan_median_ms", percentile(pan, 0.5));
    return 0;
}

const bench::Register reg("drag",
                          "drag a token across 200 placed ones on the real map page at zoom 4, 1920 x 1080, "
                          "against a pan of the same map",
                          run);

}  // namespace
