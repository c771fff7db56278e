#include "account/Accounts.h"
#include "app/Startup.h"
#include "app/StartupShell.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayParts.h"
#include "core/services/Services.h"
#include "maps/page/MapPage.h"
#include "maps/view/MapView.h"
#include "net/DownloadSync.h"
#include "net/RestClient.h"
#include "platform/device/SystemServices.h"
#include "platform/stage/ClipLibrary.h"
#include "shell/After.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"
#include "story/StoryTools.h"
#include "tokens/TokenClip.h"
#include "tokens/designer/TokenPages.h"
#include "tokens/placing/TokenPlacing.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace vellane {

namespace {

// The signed-in user's placed tokens of a design on the open map or game.
std::vector<stage::ClipPtr> placedOf(core::PlayParts& play, std::int64_t designId, std::int64_t owner) {
    std::vector<stage::ClipPtr> out;
    maps::MapView* view = play.mapPage ? play.mapPage->view() : nullptr;
    const stage::ClipPtr layer = view ? view->layer("tokens") : nullptr;
    if (!layer) return out;
    for (const auto& child : layer->children())
        if (const tokens::TokenInfo* info = tokens::findTokenInfo(*child);
            info && info->dbID == designId && info->tokenOwner == owner)
            out.push_back(std::static_pointer_cast<stage::Clip>(child));
    return out;
}

}  // namespace

void Startup::buildTokenPages() {
    auto& s = *services_;
    auto& parts = *shellParts_;
    auto& session = parts.accounts->session;
    auto* story = parts.story.get();
    tokens::TokenServices services{
        .shell = *parts.shell,
        .db = s.database,
        .rest = *s.rest,
        .images = s.images.get(),
        .library = stage::ClipLibrary::shared(),
        .play = play_->state,
        .settings =
            [&session] {
                const auto& o = session.options;
                return tokens::TokenSettings{.useMaskingOn = o.useMaskingOn,
                                             .tokenWobbleOn = o.tokenWobbleOn,
                                             .foeTokenRingRandomOn = o.foeTokenRingRandomOn};
            },
        .realisticFog = [&session] { return session.options.realisticFOW; },
        .currentUser = [&session] { return session.currentUser; },
        .now = [] { return QDateTime::currentMSecsSinceEpoch(); },
        .syncServer =
            [this](std::function<void()> done) {
                shellParts_->sync->syncServer({.complete = std::move(done)});
            },
        .generatedName = [story]() -> std::optional<QString> {
            if (!story || !story->useCurrentTokenName) return std::nullopt;
            return story->currentTokenName;
        },
        .firstVisitTutorial =
            [this] {
                if (play_->tutorials) play_->tutorials->showFirstTime("token page");
            },
        .makeAreYouSure = [&parts] { parts.shell->rightBar().makeAreYouSure(); },
        .removeAreYouSure = [&parts] { parts.shell->rightBar().removeAreYouSure(); },
        .exporting =
            {
                .desktop = isDesktop(),
                .documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                .askPermission =
                    [](std::function<void(bool)> answer) {
                        device::DesktopStoragePermission{}.request(std::move(answer));
                    },
                .saveDialog =
                    [](const QString& title, const QString& proposed) {
                        const QFileInfo file(proposed);
                        return device::SystemSaveDialog{}.ask({.title = title,
                                                               .folder = file.absolutePath(),
                                                               .fileName = file.fileName(),
                                                               .filter = "PNG image (*.png)"});
                    },
                .openFolder =
                    [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); },
                .later = [](int ms, std::function<void()> task) { shell::after(ms, std::move(task)); },
                .http = &s.http,
                .baseURL = [this] { return services_->environment.rAPI.toUtf8(); },
                .currentUser = [&session] { return session.currentUser; },
                .authToken = [this] { return services_->rest->authToken(); },
            }};
    auto& pages = play_->make<tokens::TokenPages>(std::move(services));
    play_->tokenPages = &pages;

    // A request given up, or the lock it raised, frees the pages' input.
    s.rest->onGivenUp([&pages] { pages.requestGivenUp(); });

    // Over a map the list's tokens are the placing's, which is built next.
    auto& hooks = pages.mapHooks;
    hooks.listTapOnMap = [this](const stage::ClipPtr& t) {
        if (play_->tokenPlacing) play_->tokenPlacing->clickBBTokenMap(t);
    };
    hooks.listPressOnMap = [this](const stage::ClipPtr& t) {
        if (play_->tokenPlacing) play_->tokenPlacing->moveTokenFromBB(t);
    };
    hooks.mapPress = [this](const stage::ClipPtr& t) {
        if (play_->tokenPlacing) play_->tokenPlacing->moveTokenOnMap(t);
    };
    hooks.justClickToken = [this](const stage::ClipPtr& t) {
        if (play_->tokenPlacing) play_->tokenPlacing->justClickToken(t);
    };
    hooks.removeFromMap = [this, &session](std::int64_t designId) {
        for (const auto& token : placedOf(*play_, designId, session.currentUser)) registry_->killChild(token);
    };
    // Placed tokens of a re-saved design take its look where they stand.
    hooks.redrawPlaced = [this, &session, &pages](std::int64_t designId, const tokens::TokenLook& look,
                                                  const QString& storedName, const QString& desc) {
        auto& builder = pages.builder();
        for (auto token : placedOf(*play_, designId, session.currentUser)) {
            const tokens::TokenInfo before = tokens::tokenInfo(*token);
            token = builder.changeTokenSizeStyle(look.tSize, token, look.rStyle);
            tokens::TokenInfo& info = tokens::tokenInfo(*token);
            info.tokenCount = before.tokenCount;
            info.zOrder = before.zOrder;
            info.tokenName = storedName;
            info.tokenDesc = desc;
            builder.changeTokenIconColor(look.iColor, *token);
            builder.changeTokenParchment(look.pColor, *token);
            builder.changeTokenIcon(look.tIcon, *token);
            builder.changeTokenRing(look.rStyle, look.rColor, look.rTexture, look.rRotation, *token);
        }
    };
}

}  // namespace vellane
