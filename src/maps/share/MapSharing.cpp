/*
 * Connects the export buttons to three jobs: saving the map as an image, showing a share code and
 * mailing a submission. A download first asks in a dialog and then goes on through the room's
 * syncMapData(). Sharing and submitting both fetch a code through withShareCode() and differ only
 * in what they do once it arrives. Answers may come after this object is gone, so they check
 * `alive_` before using it.
 */
#include "maps/share/MapSharing.h"

#include "core/events/ListenerRegistry.h"
#include "core/play/PlayState.h"
#include "maps/room/MapRoom.h"
#include "net/RestClient.h"
#include "shell/Shell.h"

#include <QJsonObject>

namespace vellane::maps {

using stage::EventType;
using stage::Handler;

namespace {
constexpr const char* kSaved = "The map file will be saved. It may take a few moments.";
}

void MapSharing::setUp(const stage::ClipPtr& sub) {
    auto& registry = room_.shell().context().registry;
    // Registers a click listener for one button under the given name and turns on its button mode,
    // so the five buttons are set up alike.
    const auto wire = [&](const char* button, std::function<void()> action, const char* name) {
        sub->child(button)->setButtonMode(true);
        registry.addEL(sub->child(button), EventType::Click, Handler(std::move(action)), name);
    };
    wire(
        "downloadMap_btn", [this] { clickDownload(false, false); }, "clickDLMap");
    wire(
        "downloadMapNoGrid_btn", [this] { clickDownload(true, false); }, "clickDLMapNoGrid");
    wire(
        "downloadMapNoBackground_btn", [this] { clickDownload(false, true); }, "clickDLMapNoBackground");
    wire(
        "shareMap_btn", [this] { clickShareMap(); }, "clickShareMap");
    wire(
        "submitMap_btn", [this] { clickSubmitMap(); }, "clickSubmitMap");
}

void MapSharing::clickDownload(bool noGrid, bool transparent) {
    // The flags hold from the ask, whatever the answer.
    room_.exportFlags = {.dlMapNoGrid = noGrid, .dlMapTransparentBG = transparent};
    // The notes are added one by one, so the plain download shows only the first text.
    QString message = kSaved;
    if (noGrid)
        message += " The background will have no grid lines, but they may still exist within some graphics.";
    if (transparent) message += " The background will be completely transparent.";
    auto& shell = room_.shell();
    // Nothing is saved until the dialog's button is pressed. The callback does not carry the
    // choice of grid and background, which stays in `exportFlags`.
    shell.dialog(shell.bottomBar().titleShown(), message, {.btnTxt = "Download"},
                 [this] { room_.opening().syncMapData(true); });
}

void MapSharing::withShareCode(std::function<void(const QString&)> then) {
    auto& s = room_.services();
    s.rest->restAPI(
        {.page = "accounts/" + QString::number(s.currentUser()) + "/maps/" +
                 QString::number(room_.play().open.mapId()) + "/share",
         .success =
             [then = std::move(then), alive = std::weak_ptr<bool>(alive_)](const net::RestReply& reply) {
                 // The life check comes first because `then` holds a pointer to this object. A
                 // status of 400 or more ends here without a message.
                 if (!alive.lock() || reply.status >= 400) return;
                 // The code sits in the first element of the answer. A missing or non-text value
                 // reads as an empty string, and then `then` is not called.
                 const QString code = net::parseJSON(reply).front().toObject().value("code").toString();
                 if (!code.isEmpty()) then(code);
             },
         .tag = "shareMap"});
}

void MapSharing::clickShareMap() {
    withShareCode([this](const QString& code) {
        auto& shell = room_.shell();
        auto& s = room_.services();
        // The mail link is made before the dialog opens. The button's callback owns copies of the
        // link and of the opener, so it does not need this object any more.
        const QString link = shareMailLink(room_.play().open.mapName(), code, s.downloadPageUrl);
        // While a code shows, only the backdrop closes the dialog; the button mails it.
        shell.dialog(shell.bottomBar().titleShown(),
                     "Your map is now available to be shared. Vellane users who input this code will receive "
                     "it in their map list.",
                     {.btnTxt = "Email Code", .codeTxt = code}, [link, open = s.openLink] {
                         if (open) open(link);
                     });
    });
}

void MapSharing::clickSubmitMap() {
    withShareCode([this](const QString& code) {
        auto& s = room_.services();
        // The user name is optional and stays empty when the services offer no way to read it.
        // Unlike sharing, this opens the mail link directly, with no dialog.
        const QString user = s.currentUserName ? s.currentUserName() : QString();
        if (s.openLink) s.openLink(submitMailLink(s.submissionMail, room_.play().open.mapName(), code, user));
    });
}

}  // namespace vellane::maps
