/*
 * Takes a typed code to an imported map in a chain of steps. Each key or loss of focus runs
 * checkCode(), which stores the code and sets the button's state. A press on the ready button
 * sends the code behind a raised `invisilock`; success clears the field and fetches the map list,
 * and gotMapList() stores the records and shows the result. `theCode_`, `codeReady_` and
 * `catching_` carry the state between these steps, and late answers check `alive_` first.
 */
#include "maps/share/SharedMapImport.h"

#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "maps/room/MapRoom.h"
#include "net/RestClient.h"
#include "platform/stage/Stage.h"
#include "platform/stage/TextField.h"
#include "shell/Shell.h"
#include "storage/Text.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vellane::maps {

using stage::EventType;
using stage::Handler;

namespace {
constexpr double kInactiveAlpha = 0.35;
constexpr const char* kTitle = "The Map Room";
}  // namespace

stage::ClipPtr SharedMapImport::content() const {
    return room_.shell().pages().getTheContent("get shared map");
}

void SharedMapImport::setUp() {
    auto page = content();
    auto field = page->child("codeInput")->field("txt");
    // Clears what an earlier visit left, both in the stored code and in the field.
    theCode_.clear();
    field->setText({});
    // The field has a stage only while it is on display, and without one there is no focus to set.
    if (auto* stage = field->stage()) stage->setFocus(field);
    auto& registry = room_.shell().context().registry;
    registry.addEL(field, EventType::KeyUp, Handler([this] { checkCode(); }), "checkCode");
    // Losing focus is checked as well, since text can change without a key, for example when it is
    // pasted with the mouse.
    registry.addEL(field, EventType::FocusOut, Handler([this] { checkCode(); }), "checkCode");
    const auto wire = [&](const char* name, std::function<void()> action, const char* handler) {
        page->child(name)->setButtonMode(true);
        registry.addEL(page->child(name), EventType::Click, Handler(std::move(action)), handler);
    };
    wire(
        "back_btn", [this] { room_.shell().appGoBack(); }, "appGoBackClick");
    // One handler, which does what the button's state says.
    wire(
        "import_code",
        [this] {
            // The dimmed button still takes clicks, so `codeReady_` decides between sending the
            // code and explaining its length.
            if (codeReady_) return importMapCode();
            room_.shell().dialog(kTitle, "A map import code is five characters long.", {.btnTxt = QString()});
        },
        "importMapCode");
    wire(
        "gotoBMM",
        [this] {
            auto& s = room_.services();
            if (s.openLink && !s.battleMapArchiveUrl.isEmpty()) s.openLink(s.battleMapArchiveUrl);
        },
        "clickBMM");
    // The field was just emptied, so the button starts out as not ready.
    showButton(false);
}

void SharedMapImport::showButton(bool ready) {
    // The flag and the look change together here, so what the button does always matches how it
    // appears.
    codeReady_ = ready;
    content()->child("import_code")->setAlpha(ready ? 1 : kInactiveAlpha);
}

void SharedMapImport::checkCode() {
    // FocusOut can also arrive when another page is current, and then the code and the button are
    // left alone.
    if (room_.shell().pages().currentPg() != core::PageKey::getSharedMap) return;
    const QString typed = content()->child("codeInput")->field("txt")->text();
    // Upper-casing comes before the check, so lower-case typing is accepted and the checked text
    // is exactly what gets sent.
    theCode_ = typed.toUpper();
    showButton(isImportCode(theCode_));
}

void SharedMapImport::invisilock(bool up) {
    // Remembers that the layer was raised from here. The layer belongs to the shell's context, and
    // requestGivenUp() lowers it only when this flag is set.
    catching_ = up;
    room_.shell().context().layers.invisilock->setVisible(up);
}

void SharedMapImport::requestGivenUp() {
    if (catching_) invisilock(false);
}

void SharedMapImport::importMapCode() {
    auto& s = room_.services();
    const std::weak_ptr<bool> alive = alive_;
    // Nothing can be pressed until the service answers, whatever it answers.
    invisilock(true);
    s.rest->restAPI(
        {.method = net::Post,
         .page =
             net::RestPath("accounts/" + QString::number(s.currentUser()) + "/importSharedMap") / theCode_,
         .success =
             [this, alive](const net::RestReply& reply) {
                 if (!alive.lock()) return;
                 // Both answers lower the layer before anything else; otherwise it would stay up
                 // over the dialog or after an answer that leads nowhere.
                 invisilock(false);
                 if (reply.status < 400) shareSuccess();
             },
         .fail =
             [this, alive](const net::RestFailure& failure) {
                 if (!alive.lock()) return;
                 invisilock(false);
                 // Only status 410 is explained to the user. Other failures just release the page,
                 // with the typed code still in the field for another try.
                 if (failure.status == 410)
                     room_.shell().dialog(kTitle,
                                          "This code is either incorrect, expired, or the map it "
                                          "links to has been deleted.",
                                          {.btnTxt = QString()});
             },
         .tag = "importMapCode"});
}

void SharedMapImport::shareSuccess() {
    // The code has been used, so it is cleared even if the user has moved on. The field and the
    // button are touched only while their page is still current.
    theCode_.clear();
    if (room_.shell().pages().currentPg() == core::PageKey::getSharedMap) {
        content()->child("codeInput")->field("txt")->setText({});
        showButton(false);
    }
    auto& s = room_.services();
    const std::weak_ptr<bool> alive = alive_;
    // The import answer itself is not read for the map; the list is asked for instead. Sending the
    // stored maps' time lets the service answer that nothing is newer, which gotMapList()
    // recognises.
    s.rest->restAPI({.page = "accounts/" + QString::number(s.currentUser()) + "/maps",
                     .success =
                         [this, alive](const net::RestReply& reply) {
                             if (alive.lock()) gotMapList(reply.body);
                         },
                     .conditional = {{"If-Modified-Since", room_.table().mapsTime()}},
                     .tag = "gotMapList"});
}

void SharedMapImport::gotMapList(const QByteArray& answer) {
    const auto list = net::parseJSON(answer);
    QString name;
    // The list is read only when there are updates and the first element is an object holding
    // `results`.
    if (!net::isNoUpdates(list) && list.front().isObject()) {
        const QJsonArray records = list.front().toObject().value("results").toArray();
        // Storing the records also moves the maps' time forward for the next request. The newest
        // record supplies the name, which is still encoded and must be decoded for display.
        if (const auto newest = room_.table().writeRecords(records, room_.services().now()))
            name = storage::unDBizeText(newest->mapName);
    }
    room_.shell().dialog(kTitle, name + "\rhas been imported to your map list.", {.btnTxt = "View Maps"},
                         [this] {
                             room_.baseMSF = 0;
                             room_.shell().appGoBack();
                         });
}

}  // namespace vellane::maps
