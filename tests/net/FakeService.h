#pragma once

// Records what the sync code hands the REST client and lets a test answer
// each request, or leave it unanswered, as the service would.

#include "net/ServiceCall.h"
#include "platform/io/Json.h"
#include "support/ScriptedHttpServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace vellane::net::testing {

// One application object for every test of the program, a graphical one as
// the tests of the whole application need it.
inline void ensureApp() {
    vellane::testing::qtApp();
}

// The application object exists before the first test, whichever test runs
// alone: servers and timers made by a fixture's members need it.
class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ensureApp(); }
};
inline ::testing::Environment* const appEnvironment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// Runs the event loop for `ms` milliseconds.
inline void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline QString pageOf(const RestCall& call) {
    return call.page.text();
}

inline QString header(const RestCall& call, const QString& name) {
    for (const Header& h : call.conditional)
        if (h.name == name) return QString::fromUtf8(h.value.bytes());
    return {};
}

inline QJsonValue bodyOf(const RestCall& call) {
    return call.body.value_or(QJsonValue());
}

struct FakeService {
    std::deque<RestCall> sent;  // unanswered, in the order handed over
    std::vector<RestCall> log;

    ServiceSend sender() {
        return [this](RestCall r) {
            log.push_back(r);
            sent.push_back(std::move(r));
        };
    }
    // Answers the oldest unanswered request as the client would: a GET's
    // success hears every answer; a change's success a status below 400.
    void answer(int status, const QJsonValue& body = QJsonArray{}) { answerRaw(status, io::jsonText(body)); }
    void answerRaw(int status, const QByteArray& body) {
        if (sent.empty()) throw std::logic_error("no request waits for an answer");
        RestCall r = sent.front();
        sent.pop_front();
        if (r.method == Method::Get || (status > 0 && status < 400)) {
            if (r.success) r.success({status, body});
        } else if (r.fail) {
            r.fail({status, body, {}});
        }
        QCoreApplication::processEvents();  // what the answer set off for the next turn
    }
    void drop() { sent.pop_front(); }

    // Turns the event loop until a request waits, as a busy machine may take
    // longer than a few milliseconds to hand over the next one.
    void awaitRequest(int realMs = 5'000) {
        QElapsedTimer t;
        t.start();
        while (sent.empty() && t.elapsed() < realMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

}  // namespace vellane::net::testing
