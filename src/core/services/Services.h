#pragma once

#include "platform/device/DeviceFacts.h"
#include "platform/io/Environment.h"
#include "platform/io/Http.h"
#include "platform/io/Scheduler.h"
#include "platform/io/Settings.h"
#include "storage/Database.h"

#include <memory>

namespace vellane::net {
class RestClient;
class StreamChannel;
class CatalogueSync;
class ImageLoader;
}  // namespace vellane::net

namespace vellane::storage {
class PasscodeCipher;
}

namespace vellane::core {

// What the application reads of its machine and talks to: the settings and
// addresses, the device, both databases, the one HTTP and REST client and
// the stream. Owned by the application object, built at start-up.
struct Services {
    Services();
    ~Services();

    io::Settings settings;
    QStringList settingsProblems;  // shown once the first page is up
    io::Environment environment;
    io::StorageFolders folders;
    QString storageRoot;  // the storage directory with the environment's prefix, ending in "/"
    device::DeviceFacts device;

    storage::Database database;
    std::unique_ptr<storage::PasscodeCipher> cipher;

    // Delayed work of the clients, on the stage's clock.
    io::Scheduler& scheduler = io::applicationClock();
    io::HttpClient http;
    std::unique_ptr<net::RestClient> rest;
    std::unique_ptr<net::StreamChannel> stream;
    std::unique_ptr<net::ImageLoader> images;
    std::unique_ptr<net::CatalogueSync> catalogue;

    // Reads the settings, the environment and the device facts.
    void readMachine();
    // The REST client and the stream, on the environment's addresses.
    void makeClients();
    // Makes the storage folders, the key of the remembered passcode, the
    // image loader and the catalogue sync. Throws when a folder cannot be made.
    void makeStorage();
};

}  // namespace vellane::core
