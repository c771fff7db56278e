#pragma once

// Records what the sync code hands the REST client and lets a test answer
// each request, or leave it unanswered, as the service would.

#include "net/ServiceCall.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <deque>

namespace vellane::net::testing {

inline void ensureApp() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

// Runs the event loop for `ms` milliseconds.
inline void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline std::vector<QJsonValue> listOf(const QJsonValue& v) {
    if (v.isArray() && !v.toArray().isEmpty()) {
        const QJsonArray a = v.toArray();
        return {a.begin(), a.end()};
    }
    return {v};
}

struct FakeService {
    std::deque<ServiceRequest> sent;  // in the order handed over
    std::vector<ServiceRequest> log;

    ServiceSend sender() {
        return [this](ServiceRequest r) {
            log.push_back(r);
            sent.push_back(std::move(r));
        };
    }
    // Answers the oldest unanswered request.
    void answer(int status, const QJsonValue& body = QJsonArray{}) {
        ServiceRequest r = sent.front();
        sent.pop_front();
        ServiceAnswer a{status, listOf(body)};
        if (status > 0 && status < 400) {
            if (r.onSuccess) r.onSuccess(a);
        } else if (r.onFailure) {
            r.onFailure(a);
        }
    }
    // A GET's success runs whatever its status, as the client does.
    void answerGet(const QJsonValue& body, int status = 200) {
        ServiceRequest r = sent.front();
        sent.pop_front();
        if (r.onSuccess) r.onSuccess({status, listOf(body)});
    }
    void answerText(const QString& text) {
        ServiceRequest r = sent.front();
        sent.pop_front();
        QJsonParseError e{};
        const auto doc = QJsonDocument::fromJson(text.toUtf8(), &e);
        std::vector<QJsonValue> list;
        if (e.error != QJsonParseError::NoError)
            list = {QJsonValue("No Updates")};
        else
            list = listOf(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
        if (r.onSuccess) r.onSuccess({200, list});
    }
    void drop() { sent.pop_front(); }
};

}  // namespace vellane::net::testing
