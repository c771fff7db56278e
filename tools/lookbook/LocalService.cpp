/*
 * Starts the service on data_'s folder, which must be declared before process_.
 */
#include "LocalService.h"

#include <QtCore/QCoreApplication>

LocalService::LocalService()
    : process_(QCoreApplication::applicationDirPath() + "/vellane-service", data_.path()) {
    process_.startOnFreePort();
}
