#pragma once

// Accounts at the real service, each with its own REST client, for the chat
// and dice tests: sign up, sign in, and one request waited for.

#include "net/RestClient.h"
#include "support/RealService.h"
#include "support/WaitedCall.h"

#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace vellane::testing {

struct ServiceAccount {
    ServiceAccount(const RealService& service, io::HttpClient& http)
        : rest(std::make_unique<net::RestClient>(
              net::RestOptions{.apiBase = service.base() + "api/", .http = &http})) {}

    std::int64_t id = 0;
    QString name;
    std::unique_ptr<net::RestClient> rest;

    QString path(const QString& below = {}) const {
        return "accounts/" + QString::number(id) + (below.isEmpty() ? "" : "/" + below);
    }

    // One request, waited for; a failure gives its status and body.
    net::RestReply call(net::RestCall request) {
        request.loadingOverlay = false;
        return vellane::testing::waitedCall(*rest, std::move(request));
    }

    QJsonObject answer(net::RestCall request) {
        request.withResponse = true;
        const auto reply = call(std::move(request));
        const auto list = net::parseJSON(reply);
        return list.empty() ? QJsonObject{} : list.front().toObject();
    }

    void signUp(const QString& userName) {
        name = userName;
        const QJsonObject created =
            answer({.method = net::Post,
                    .page = net::RestPath("accounts") / name / "create",
                    .body = QJsonObject{{"password", "1234"}, {"email", name + "@example.net"}}});
        id = created.value("ID").toInteger();
        rest->setAuthToken(created.value("auth_token").toString());
        ASSERT_GT(id, 0) << "could not sign up " << name.toStdString();
    }
};

}  // namespace vellane::testing
