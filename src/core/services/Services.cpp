#include "core/services/Services.h"

#include "net/CatalogueSync.h"
#include "net/ImageLoader.h"
#include "net/RestClient.h"
#include "net/StreamChannel.h"
#include "storage/PasscodeCipher.h"

#include <QDir>

namespace vellane::core {

Services::Services() = default;
Services::~Services() = default;

void Services::readMachine() {
    auto loaded = io::loadSettings(io::storageDirectory() + "/settings.ini");
    settings = std::move(loaded.settings);
    settingsProblems = std::move(loaded.problems);
    environment = io::Environment::from(settings);
    device = device::DeviceFacts::read(settings.deviceOS);
}

void Services::makeClients() {
    rest = std::make_unique<net::RestClient>(net::RestOptions{
        .apiBase = environment.rAPI.toUtf8(),
        .http = &http,
        .scheduler = &scheduler,
    });
    stream = std::make_unique<net::StreamChannel>(net::StreamOptions{
        .http = &http, .scheduler = &scheduler, .authToken = [this] { return rest->authToken(); }});
}

void Services::makeStorage() {
    const QString root = io::storageDirectory();
    folders = io::StorageFolders::under(root, environment.nsENV);
    folders.make();
    storageRoot = QDir(root).filePath(environment.nsENV);
    if (!storageRoot.endsWith('/')) storageRoot += '/';
    // The key of the remembered passcode lives beside the application
    // database, never in the user database that can be uploaded.
    // A restart runs this again: the parts built on the first run hold these
    // by reference, so they are made once for the run.
    if (!cipher) cipher = std::make_unique<storage::PasscodeCipher>(folders.appdbFolder + "/passcode.key");
    if (!images)
        images = std::make_unique<net::ImageLoader>(net::ImageLoaderHooks{
            .storageRoot = storageRoot,
            .filesPath = environment.filesPath.toUtf8(),
            .http = &http,
        });
}

}  // namespace vellane::core
