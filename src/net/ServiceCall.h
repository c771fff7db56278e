#pragma once

// How the sync code reaches the REST client: through a function that the
// application wires to `RestClient::restAPI`, so tests can stand in for it.

#include "net/RestClient.h"

#include <QtCore/QJsonArray>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <memory>

namespace vellane::net {

using ServiceSend = std::function<void(RestCall)>;

// A list of records: not "No Updates", and not the one empty array that an
// empty answer gives.
inline bool holdsRecords(const std::vector<QJsonValue>& list) {
    if (list.empty() || isNoUpdates(list)) return false;
    return !(list.size() == 1 && list.front().isArray());
}

// A GET's answer handler that runs once, whatever the client delivers after
// (a re-sent request may answer too), on the next turn of the event loop: a
// step that sends the next request never does so from inside the client's
// own handling of the answer before. It runs only while `context` lives.
template <typename F>
RestSuccess answerOnce(QObject* context, F handler) {
    auto used = std::make_shared<bool>(false);
    const QPointer<QObject> guard(context);
    return [used, guard, handler](const RestReply& reply) {
        if (*used || !guard) return;
        *used = true;
        QTimer::singleShot(0, guard.data(), [handler, list = parseJSON(reply)] { handler(list); });
    };
}

}  // namespace vellane::net
