/*
 * Supplies the REST tests with a fixture whose server answers as the test says, and with recorders
 * for the client's hooks and callbacks. A test sets the answer, sends a request, lets the network
 * work and then compares what was recorded. The hooks and callbacks point back into the recorders,
 * so these must stay in place for as long as a client uses them.
 */
#pragma once

// A REST client wired to a scripted server, a manual clock and a record of
// what it asked of the application above it.

#include <QJsonObject>
#include <memory>
#include <string>

#include "FWS/Random.h"
#include "account/RestWiring.h"
#include "net/RestClient.h"
#include "platform/io/Scheduler.h"
#include "shell/ServiceTexts.h"
#include "support/ScriptedHttpServer.h"

namespace vellane::net::testing {

using vellane::testing::httpResponse;
using vellane::testing::ReceivedRequest;
using vellane::testing::ScriptedHttpServer;
using vellane::testing::waitUntil;

// The application as the client sees it.
struct Ui {
    // The current state, which the client reads back through loadingIsOn. The texts and the count
    // below it keep the history.
    bool loading = false;
    std::vector<QString> loadingOns;
    int loadingOffs = 0;
    std::vector<double> progress;
    bool locked = false;
    // Counts each call, while locked only stays true; nothing here sets it back, so a test that
    // needs an unlocked application again must do so itself.
    int locks = 0;
    bool signingIn = false;
    std::vector<QString> errorOverlays;
    std::vector<QString> weakMessages;
    // Holds the latest retry the client offered, for a test to run when it wants to.
    std::function<void()> retry;
    std::pair<QString, QString> credentials{"alice", "1234"};

    RestHooks hooks() {
        return {
            .loadingOn =
                [this](LoadingCause cause) {
                    // The text is drawn with a source that returns zero each time, so tests can
                    // expect a fixed wording.
                    loadingOns.push_back(account::loadingText(cause, firstText));
                    loading = true;
                },
            .loadingOff =
                [this] {
                    ++loadingOffs;
                    loading = false;
                },
            .loadingIsOn = [this] { return loading; },
            .loadingProgress = [this](double fraction) { progress.push_back(fraction); },
            .lockApp =
                [this] {
                    ++locks;
                    locked = true;
                },
            .appLocked = [this] { return locked; },
            .weakConnection =
                [this](std::function<void()> again) {
                    weakMessages.push_back(shell::weakConnectionText(signingIn));
                    retry = std::move(again);
                },
            .errorOverlay = [this] { errorOverlays.push_back(shell::kServerError); },
            .credentials = [this] { return credentials; },
            .loadingTiming = account::restLoadingTiming(),
        };
    }

    // Picks the first of every list of texts.
    struct FirstText final : fws::RandomSource {
        double next() override { return 0; }
    } firstText;
};

// What a caller heard, one line per callback.
struct Heard {
    std::vector<std::string> log;
    RestSuccess success() {
        return [this](const RestReply& reply) {
            // With the fixture's default answer this gives "success 200 []".
            log.push_back("success " + std::to_string(reply.status) + " " + reply.body.toStdString());
        };
    }
    RestFail fail() {
        return [this](const RestFailure& failure) {
            // Empty parts are left out: status 0, no body and the error "timeout" give "fail 0
            // error timeout".
            log.push_back("fail " + std::to_string(failure.status) +
                          (failure.body.isEmpty() ? "" : " " + failure.body.toStdString()) +
                          (failure.error.isEmpty() ? "" : " error " + failure.error.toStdString()));
        };
    }
};

class RestFixture : public ::testing::Test {
protected:
    RestFixture() {
        server.setHandler([this](const ReceivedRequest& request, QTcpSocket* socket) {
            // The function is looked up at each request, so a test can replace it between
            // requests. An empty one leaves the request unanswered and the connection open.
            if (answer) socket->write(answer(request));
        });
    }

    // Lets the network work until the condition holds.
    void until(const std::function<bool()>& condition) { ASSERT_TRUE(waitUntil(condition)); }
    // Lets the network work a little with the clock standing still.
    void settle() { vellane::testing::spin(std::chrono::milliseconds{60}); }

    std::function<QByteArray(const ReceivedRequest&)> answer = [](const ReceivedRequest&) {
        return httpResponse(200, "[]");
    };
    // The client comes last because it takes its address from the server and points to the clock,
    // http and ui. It is also destroyed first, while they still exist.
    ScriptedHttpServer server;
    io::ManualScheduler clock;
    io::HttpClient http;
    Ui ui;
    RestClient rest{
        {.apiBase = server.base() + "api/", .http = &http, .scheduler = &clock, .hooks = ui.hooks()}};
};

}  // namespace vellane::net::testing
