#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "core/hooks/RequiredHooks.h"
#include "net/Retry.h"
#include "platform/io/Http.h"
#include "platform/io/Scheduler.h"

namespace vellane::net {

enum class Method { Get, Post, Put, Delete };
using enum Method;

// A path below the API base. Written parts keep "/" as separators; typed text
// (a user name, an e-mail address) added with operator/ is always exactly one
// segment, whatever it holds.
//
//     RestPath("accounts/" + QString::number(id) + "/maps")
//     RestPath("accounts") / typedName
class RestPath {
public:
    RestPath() = default;
    RestPath(const QString& written);
    RestPath(const char* written) : RestPath(QString::fromUtf8(written)) {}
    RestPath operator/(const QString& segment) const;

    // The escaped bytes that follow the API base.
    const QByteArray& escaped() const { return escaped_; }
    // The path as the callers wrote it, for tests and traces.
    const QString& text() const { return text_; }

private:
    QByteArray escaped_;
    QString text_;
};

// Escaping of a written path: letters, digits and @*_+-./ stay; other code
// units below 256 become %XX, the rest %uXXXX.
QByteArray escapePath(const QString& path);

// A header value: numbers go out in plain decimal digits.
class HeaderValue {
public:
    HeaderValue(std::int64_t number);
    HeaderValue(int number) : HeaderValue(std::int64_t{number}) {}
    HeaderValue(double number);
    HeaderValue(const QString& text) : bytes_(text.toUtf8()) {}
    HeaderValue(const char* text) : bytes_(text) {}
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

struct Header {
    QString name;
    HeaderValue value;
};

// What the service answered. `body` is empty for a change sent without
// `withResponse`, whose callback hears the status only.
struct RestReply {
    int status = 0;
    QByteArray body;
};

// Why a request reached its failure callback: a status with the answer so far,
// or, for a change, the error that its success callback raised.
struct RestFailure {
    int status = 0;
    QByteArray body;
    QString error;
};

using RestSuccess = std::function<void(const RestReply&)>;
using RestFail = std::function<void(const RestFailure&)>;

struct RestCall {
    Method method = Get;
    RestPath page;
    RestSuccess success;
    // The JSON body of a POST, PUT or DELETE; none sends "null".
    std::optional<QJsonValue> body;
    // The order of the body's keys, where its reader expects one (io::jsonText).
    QStringList bodyKeyOrder;
    RestFail fail;
    // Raise the loading overlay when the answer is slow (`LoadingTiming`).
    bool loadingOverlay = true;
    // For a change: wait for the answer's body and hand it over.
    bool withResponse = false;
    // Extra request headers; not sent with DELETE.
    std::vector<Header> conditional;
    // Take the loading overlay down when the request ends with a callback.
    bool turnLoadingOff = true;
    // A caller's label for traces.
    QString tag;
    // Re-sends left after failures without any status; unset, the client's
    // `RestRetry::failure` attempts.
    std::optional<int> retries;
    // GET only: "name=value" pairs joined by "&"; the values are encoded here.
    QString query;
};

// Why the client raises the loading overlay; the part that shows it picks the words.
enum class LoadingCause {
    SlowAnswer,   // no outcome in time, or a long wait at the gate
    TryingAgain,  // the user tapped the offer to try a given-up request again
};

// When the client raises the loading overlay, and how the bar of a long
// download moves meanwhile: the overlay's own timing, given by the part that
// shows it.
struct LoadingTiming {
    // A request with `loadingOverlay` raises it when no outcome came by then.
    std::chrono::milliseconds slowAfter{0};
    // A request kept at the gate for more looks than this (10 ms each) raises it.
    int gateLooksBeforeSlow = 0;
    // A map or game download under the overlay shows progress from then on,
    // by a step of 1 % at each interval.
    std::chrono::milliseconds progressAfter{0};
    std::chrono::milliseconds progressStep{0};
};

// What the client needs of the application above it; `launchApp` wires these
// (`listUnset`). A client built alone may leave any empty: it does nothing
// (or answers false).
struct RestHooks {
    std::function<void(LoadingCause)> loadingOn;
    std::function<void()> loadingOff;
    std::function<bool()> loadingIsOn;
    // Sets the loading overlay's bar to a fraction of its width.
    std::function<void(double fraction)> loadingProgress;
    std::function<void()> lockApp;
    std::function<bool()> appLocked;
    // A request given up after its re-sends: the offer to try again, whose
    // tap runs `retry`.
    std::function<void(std::function<void()> retry)> weakConnection;
    // The service answered a change with an error that locks nothing.
    std::function<void()> errorOverlay;
    // The account name and passcode posted to renew an expired token.
    std::function<std::pair<QString, QString>()> credentials;
    // An exception that a callback let out, other than a change's success
    // callback (which goes to its failure callback); unset, it goes to the
    // application's uncaught-error hook.
    std::function<void(std::exception_ptr)> uncaught;
    // Unset, the client never raises the overlay itself.
    std::optional<LoadingTiming> loadingTiming;

    // Every one but `uncaught`, whose empty value is the application's own hook.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "RestHooks", loadingOn, loadingOff, loadingIsOn, loadingProgress, lockApp,
                           appLocked, weakConnection, errorOverlay, credentials, loadingTiming);
    }
};

struct RestOptions {
    // API base, ending in "/": the service's address followed by "api/".
    QByteArray apiBase;
    io::HttpClient* http = nullptr;      // unset: one shared client
    io::Scheduler* scheduler = nullptr;  // unset: the application's clock
    RestHooks hooks;
    // Requests in flight at most; later ones wait and go out oldest first.
    int inFlightLimit = 19;
    // How requests are sent again after failures and busy answers.
    RestRetry retry;
};

// The one client of the REST service: builds each request, holds it back while
// too many are unanswered, raises the loading overlay when an answer is slow,
// decides from the status what the caller hears, re-sends after failures and
// busy answers, renews an expired token and locks the application when the
// service refuses a change. Callbacks may outlive nothing: the client keeps
// every request alive itself until it ends.
class RestClient {
public:
    explicit RestClient(RestOptions options);
    ~RestClient();
    RestClient(const RestClient&) = delete;
    RestClient& operator=(const RestClient&) = delete;

    void restAPI(RestCall call);

    void setAuthToken(const QString& token) { authToken_ = token; }
    const QString& authToken() const { return authToken_; }
    void setApiBase(const QByteArray& base) { options_.apiBase = base; }
    const QByteArray& apiBase() const { return options_.apiBase; }
    RestHooks& hooks() { return options_.hooks; }

    // Parts that hold input while their requests are out hear when one is
    // given up for the bar's retry, or when a refusal locks the application.
    void onGivenUp(std::function<void()> listener) { givenUpListeners_.push_back(std::move(listener)); }

    // Requests sent and not yet given a status.
    int inFlight() const { return inFlight_; }
    // Requests waiting at the gate.
    int waiting() const;

private:
    struct Request;
    using RequestPtr = std::shared_ptr<Request>;

    void admit(const RequestPtr& request);
    void pollGate(const RequestPtr& request);
    void send(const RequestPtr& request);
    void releaseSlot();
    void onStatus(const RequestPtr& request, int status);
    void onAnswer(const RequestPtr& request, int status, const QByteArray& body);
    void onBroken(const RequestPtr& request, const io::HttpFailure& failure);
    void statusOfChange(const RequestPtr& request, int status);
    void statusWithResponse(const RequestPtr& request, int status);
    void answerWithResponse(const RequestPtr& request, int status, const QByteArray& body);
    void resendBusy(const RequestPtr& request);
    void resendAfterFailure(const RequestPtr& request);
    void renewToken(const RequestPtr& request);
    void weakConnection(const RequestPtr& request);
    void lock(const RequestPtr& request);
    void tellGivenUp();
    void end(const RequestPtr& request, bool calledBack);
    void overlayDownIfAllowed(const RequestPtr& request);
    void startFakeProgress(const RequestPtr& request);
    void busyChange(const RequestPtr& request, int status);
    void slowAnswer();
    int gateLooksBeforeSlow() const;
    template <typename F>
    void guarded(F&& callback);

    RestOptions options_;
    QString authToken_;
    std::vector<std::function<void()>> givenUpListeners_;
    int inFlight_ = 0;
    struct Gate;
    std::unique_ptr<Gate> gate_;
    std::shared_ptr<bool> alive_;
};

// An answer's body as a list: a JSON array gives its elements; any other JSON
// value, an empty array included, a list holding that value; an empty body or
// text that is not JSON the one text "No Updates".
std::vector<QJsonValue> parseJSON(const QByteArray& body);
inline std::vector<QJsonValue> parseJSON(const RestReply& reply) {
    return parseJSON(reply.body);
}
bool isNoUpdates(const std::vector<QJsonValue>& list);

}  // namespace vellane::net
