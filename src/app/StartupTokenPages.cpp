/*
 * Builds the token pages and hands them what they need as one bundle: storage, network, images,
 * the play state, session options and the means to export pictures. Values that can change during
 * the run are given as functions, so the pages see the present user, options and sign-in token
 * each time they ask. Once made, the pages are stored in play_ for the other parts, and a request
 * given up is reported to them so that they do not stay blocked. The shell parts must be built
 * first.
 */
#include "account/Accounts.h"
#include "app/Startup.h"
#include "app/StartupShell.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayParts.h"
#include "core/services/Services.h"
#include "net/DownloadSync.h"
#include "net/RestClient.h"
#include "platform/device/SystemServices.h"
#include "platform/stage/ClipLibrary.h"
#include "shell/After.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"
#include "story/StoryTools.h"
#include "tokens/designer/TokenPages.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace vellane {

void Startup::buildTokenPages() {
    auto& s = *services_;
    auto& parts = *shellParts_;
    auto& session = parts.accounts->session;
    // Copied into a hook below as a plain pointer, so the story tools must outlive the token
    // pages.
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
                // Three options are copied into a new value at each call; a page that keeps the
                // result keeps the settings of that moment.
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
                // Passes its callback with the request itself and leaves syncDone alone, since
                // that slot belongs to an account's entry.
                shellParts_->sync->syncServer({.complete = std::move(done)});
            },
        .generatedName = [story]() -> std::optional<QString> {
            // No value means that the pages have no generated name to use: either there are no
            // story tools or their name is not marked for use. The flag is read at each call, so a
            // name generated later is picked up.
            if (!story || !story->useCurrentTokenName) return std::nullopt;
            return story->currentTokenName;
        },
        .tutorials = play_->tutorials,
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
                        // The dialog wants folder and name apart. A proposal of
                        // "/docs/tokens/elf.png" gives the folder "/docs/tokens" and the file name
                        // "elf.png"; a relative path is resolved against the working directory
                        // first.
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
    // The bundle is moved in, so services must not be read after this. The pages come from
    // play_->make because the handler below holds a reference to them beyond this function.
    auto& pages = play_->make<tokens::TokenPages>(std::move(services));
    play_->tokenPages = &pages;

    // A request given up, or the lock it raised, frees the pages' input.
    s.rest->onGivenUp([&pages] { pages.requestGivenUp(); });
}

}  // namespace vellane
