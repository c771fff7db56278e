/*
 * Builds the state that handlers share, creating the data directory while working out the database
 * path, because the database opens during member initialisation.
 */
#include "Service.h"

#include <filesystem>

namespace vellane::service {

namespace {

std::string databasePath(const Options& o) {
    std::filesystem::create_directories(o.dataDir);
    return o.dataDir + "/vellane.db";
}

}  // namespace

Service::Service(const Options& o)
    : options(o),
      catalogueDir(o.catalogueDir),
      db(databasePath(o)),
      mail(MailSettings{o.smtpHost, o.smtpPort, o.mailFrom, o.dataDir + "/outbox"}) {}

}  // namespace vellane::service
