/*
 * Builds the token builder, saver, order keeper, exporter, list and designer in one constructor
 * and joins them through callbacks. A page set-up goes to the designer, a bottom-bar content key
 * goes to the list, and a finished save comes back through saved() to the list and then the
 * designer. The callbacks look up their members when they run, so the builder can be made before
 * the list and designer that its hooks call. The saver and the order keeper share one count of
 * raised blockers, which lets requestGivenUp() lower just those.
 */
#include "tokens/designer/TokenPages.h"

#include "core/play/PlayState.h"
#include "net/ImageLoader.h"
#include "shell/Shell.h"
#include "tokens/designer/TokenDesigner.h"
#include "tokens/list/TokenList.h"

namespace vellane::tokens {

using stage::ClipPtr;
using storage::Db;

namespace {
// The catalogue's icon names, with or without their ".png".
QString iconFile(const QString& name) {
    // "wolf" becomes "wolf.png" and "wolf.png" stays as it is. The test is case sensitive, so
    // "wolf.PNG" would gain a second ending.
    return name.endsWith(QLatin1String(".png")) ? name : name + QStringLiteral(".png");
}

// The hook keeps its own copy of the lambda, so whatever that lambda captures by pointer, here the
// pages object, has to outlive the hook.
template <class F>
std::function<void(const ClipPtr&)> forward(F f) {
    return [f](const ClipPtr& clip) { f(clip); };
}
}  // namespace

TokenPages::TokenPages(TokenServices services) : services_(std::move(services)) {
    // This is a reference to the shell itself, so the lambdas below that capture it with & stay
    // valid after the constructor returns, for as long as the shell lives.
    auto& sh = services_.shell;
    auto& ctx = sh.context();
    // Read before the builder is made, because the builder is handed settings_. scene() and
    // setUpPage() read it afresh later.
    settings_ = core::callHook(services_.settings);
    TokenHooks hooks{
        .loadIcon =
            [this](const QString& file, std::function<void(const QImage&)> place) {
                // Without an image loader the request is dropped and `place` is not called.
                if (services_.images)
                    services_.images->loadImg(
                        {.fileName = file, .place = std::move(place), .progressBar = false});
            },
        .randomIcon = [this] { return randomIcon(); },
        .designerPress = forward([this](const ClipPtr& t) { designer_->moveTokenOn(t); }),
        .listTap = forward([this](const ClipPtr& t) { designer_->clickBBToken(t); }),
        .listTapOnMap = forward([this](const ClipPtr& t) {
            // mapHooks is a public member that can be filled after construction, so the hook is
            // tested at each tap instead of being copied here. While it is empty the tap does
            // nothing.
            if (mapHooks.listTapOnMap) mapHooks.listTapOnMap(t);
        }),
        .listPressOnMap = forward([this](const ClipPtr& t) {
            if (mapHooks.listPressOnMap) mapHooks.listPressOnMap(t);
        }),
        .mapPress = forward([this](const ClipPtr& t) {
            if (mapHooks.mapPress) mapHooks.mapPress(t);
        }),
        .justClickToken = forward([this](const ClipPtr& t) {
            if (mapHooks.justClickToken) mapHooks.justClickToken(t);
        }),
        .addTMover = forward([this](const ClipPtr& t) { list_->addTMover(t); }),
    };
    builder_ = std::make_unique<TokenBuilder>(
        services_.library, ctx.registry, ctx.random, settings_, [this] { return scene(); }, std::move(hooks));
    auto blockersOn = [this, &sh] {
        ++blockersRaised_;
        sh.blockers().hitBlockersOn("tokens");
    };
    // With two requests waiting the count is 2. Once requestGivenUp() has brought it to 0, their
    // late answers stop at the first line and leave the shell's blockers alone.
    auto blockersOff = [this, &sh] {
        if (blockersRaised_ == 0) return;
        --blockersRaised_;
        sh.blockers().hitBlockersOff("tokens");
    };
    // list_ is still null at this point. The listReady and saved hooks reach it through `this`, so
    // they must not be called before the constructor has finished.
    saver_ = std::make_unique<TokenSaver>(
        services_.db, services_.rest,
        SaverHooks{.now = services_.now,
                   .currentUser = services_.currentUser,
                   .blockersOn = blockersOn,
                   .blockersOff = blockersOff,
                   .listReady = [this] { return list_->items() != nullptr; },
                   .saved = [this](const SavedDesign& s) { saved(s); },
                   .refused = [&sh](const QString& message) { sh.dialog("BB", message, {.btnTxt = {}}); }});
    order_ = std::make_unique<TokenOrder>(services_.db, services_.rest,
                                          OrderHooks{.now = services_.now,
                                                     .currentUser = services_.currentUser,
                                                     .blockersOn = blockersOn,
                                                     .blockersOff = blockersOff});
    // The dialog is added to a copy, which is then moved into the exporter; services_.exporting
    // stays as the start-up gave it.
    ExportHooks exporting = services_.exporting;
    exporting.dialog = [&sh](const QString& message, const QString& button, std::function<void()> action) {
        sh.dialog("BB", message, {.btnTxt = button}, std::move(action));
    };
    exporter_ = std::make_unique<TokenExporter>(std::move(exporting));

    list_ = std::make_unique<TokenList>(
        sh, services_.db, *builder_, *saver_, *order_,
        TokenListHooks{
            .onMap = [&sh] { return sh.pages().onMap(); },
            .syncServer = services_.syncServer,
            .loading =
                [&sh](bool on) {
                    if (on)
                        sh.loading().loadingOn({.where = "tokenOrder"});
                    else
                        sh.loading().loadingOff("tokenOrder");
                },
            .createNewToken = [this] { designer_->createNewToken(); },
            .openDesigner =
                [&sh](TokenKind kind) { sh.pages().setUpPage(kindPageKey(kind), 0, false, false); },
            .removeFromMap =
                [this](std::int64_t id) {
                    if (mapHooks.removeFromMap) mapHooks.removeFromMap(id);
                },
            .deleted = [&sh](TokenKind kind) { sh.pages().setUpPage(kindPageKey(kind), 0, false, false); },
            .selectedMoved = [this](int order) { designer_->designSelectedMoved(order); }});

    // Made last, because it takes references to the builder, saver, list and exporter, which must
    // all exist by now.
    designer_ = std::make_unique<TokenDesigner>(
        sh, *builder_, *saver_, *list_, *exporter_,
        DesignerHooks{
            .generatedName = services_.generatedName,
            .firstVisitTutorial = services_.firstVisitTutorial,
            .makeAreYouSure = services_.makeAreYouSure,
            .removeAreYouSure = services_.removeAreYouSure,
            .redrawPlaced =
                [this](std::int64_t id, const TokenLook& look, const QString& name, const QString& desc) {
                    if (mapHooks.redrawPlaced) mapHooks.redrawPlaced(id, look, name, desc);
                },
            .iconName =
                [this](int order) {
                    const storage::Rows rows = services_.db.callDB(
                        Db::App, "tokenIconList", "name", {"WHERE displayOrder = ? LIMIT 1", {order}});
                    // A place with no icon in the catalogue gives the default icon, so the caller
                    // gets a usable file name for an out-of-range order too.
                    return rows.empty() ? QString::fromLatin1(makeTokenDefaultIcon)
                                        : iconFile(rows.front()["name"].toText());
                },
            .tilMax =
                [this] {
                    // Rows at place 0 are left out of the count. A failed query counts as no
                    // icons.
                    const auto rows = services_.db.queryDB(
                        Db::App, "SELECT count(*) AS n FROM tokenIconList WHERE displayOrder != 0");
                    return rows && !rows->empty() ? static_cast<int>(rows->front()["n"].toInt()) : 0;
                },
            .images = services_.images,
            .useMaskingOn = [this] { return core::callHook(services_.settings).useMaskingOn; },
            .tokenWobbleOn = [this] { return core::callHook(services_.settings).tokenWobbleOn; },
            .playState = &services_.play,
        });

    auto& pages = sh.pages();
    pages.registerSetUp(core::PageSetUp::setUpPCTokenPg, [this] { setUpPage(TokenKind::PC); });
    pages.registerSetUp(core::PageSetUp::setUpNPCTokenPg, [this] { setUpPage(TokenKind::NPC); });
    pages.registerSetUp(core::PageSetUp::setUpFOETokenPg, [this] { setUpPage(TokenKind::FOE); });
    sh.bottomBar().addStripBuilder("tokenList-", [this](const QString& content) {
        // The kind is whatever follows the prefix; a suffix that kindFromText() does not know
        // builds no list.
        if (auto kind = kindFromText(content.mid(QStringLiteral("tokenList-").size())))
            list_->getTokenList(*kind);
    });
}

// Defined here, where TokenList and TokenDesigner are complete types, as unique_ptr needs in order
// to delete them. Members go in reverse order of declaration, so the designer and the list are
// gone before the builder and saver they refer to.
TokenPages::~TokenPages() = default;

void TokenPages::requestGivenUp() {
    // Each raise was its own hitBlockersOn call, so each needs its own hitBlockersOff. The count
    // ends at 0, and a second call does nothing.
    for (; blockersRaised_ > 0; --blockersRaised_) services_.shell.blockers().hitBlockersOff("tokens");
}

void TokenPages::listUnset(core::UnsetHooks& unset) const {
    services_.listUnset(unset);
    mapHooks.listUnset(unset);
    saver_->hooks().listUnset(unset);
    list_->hooks().listUnset(unset);
    designer_->hooks().listUnset(unset);
    exporter_->hooks().listUnset(unset);
}

void TokenPages::setUpPage(TokenKind kind) {
    settings_ = core::callHook(services_.settings);
    designer_->setUpTokenPg(kind);
}

void TokenPages::saved(const SavedDesign& saved) {
    // The list takes the design in first, so its count and strip are up to date before the
    // designer starts over. A duplicate made in the list saves with startOver false and so leaves
    // the designer's token alone.
    list_->savedDesign(saved);
    if (saved.startOver) designer_->createNewToken();
}

TokenKind TokenPages::whichTokenPage() const {
    return list_->whichTokenPage();
}

std::int64_t TokenPages::chosenDesign() const {
    return list_->clickedBBToken();
}

TokenScene TokenPages::scene() const {
    // Asking for the scene also refreshes settings_, which is mutable for that reason.
    settings_ = core::callHook(services_.settings);
    const auto& play = services_.play;
    std::function<bool(QPointF)> seen = mapHooks.squareSeen;
    // Without a fog hook each square counts as seen, so the builder has a callable function
    // whether or not a map is wired.
    if (!seen) seen = [](QPointF) { return true; };
    return {.onMap = services_.shell.pages().onMap(),
            .inGame = play.open.inGame(),
            .fogOn = play.fog.fogged(),
            .realisticFog = core::callHook(services_.realisticFog),
            .cartographer = !play.open.isPlayer(),
            .currentUser = services_.currentUser(),
            .squareSeen = seen};
}

std::optional<QString> TokenPages::randomIcon() const {
    const auto rows =
        services_.db.queryDB(Db::App, "SELECT name FROM tokenIconList ORDER BY RANDOM() LIMIT 1");
    // A failed query and an empty catalogue both give no name, which leaves the fallback to the
    // caller.
    if (!rows || rows->empty()) return std::nullopt;
    return iconFile(rows->front()["name"].toText());
}

}  // namespace vellane::tokens
