#pragma once

// How the sync code reaches the REST client: through a function that the
// application wires to `RestClient::restAPI`, so tests can stand in for it.

#include "net/RestClient.h"

#include <QtCore/QJsonArray>

namespace vellane::net {

using ServiceSend = std::function<void(RestCall)>;

// A list of records: not "No Updates", and not the one empty array that an
// empty answer gives.
inline bool holdsRecords(const std::vector<QJsonValue>& list) {
    if (list.empty() || isNoUpdates(list)) return false;
    return !(list.size() == 1 && list.front().isArray());
}

}  // namespace vellane::net
