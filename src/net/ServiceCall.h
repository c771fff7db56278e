#pragma once

// What the sync code hands the REST client: one request and where its
// outcome goes. The application wires `ServiceSend` to the one client, which
// adds the address, the bearer token and its own retries and messages.

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <vector>

namespace vellane::net {

enum class Method { Get, Post, Put, Delete };

// An answer as the client hands it over: its status and its body read as a
// list (an array gives its elements, any other value a list of one, text
// that does not parse the one text "No Updates").
struct ServiceAnswer {
    int status = 0;
    std::vector<QJsonValue> list;

    bool isNoUpdates() const {
        return list.size() == 1 && list.front().isString() &&
               list.front().toString() == QStringLiteral("No Updates");
    }
    // A list of records: not "No Updates", and not the one empty array that
    // an empty answer gives.
    bool holdsRecords() const {
        if (isNoUpdates() || list.empty()) return false;
        return !(list.size() == 1 && list.front().isArray());
    }
};

struct ServiceRequest {
    Method method = Method::Get;
    QString page;  // below the API base
    QJsonValue body = QJsonValue::Undefined;
    std::map<QString, QString> headers;  // If-Modified-Since, timestamp
    bool loadingOverlay = true;
    bool withResponse = false;
    bool turnLoadingOff = true;
    QString tag;
    std::function<void(const ServiceAnswer&)> onSuccess;
    std::function<void(const ServiceAnswer&)> onFailure;  // may stay empty
};

using ServiceSend = std::function<void(ServiceRequest)>;

}  // namespace vellane::net
