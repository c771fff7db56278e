/*
 * Sends calls to the service over HTTP, at most a set number awaiting a status at once, and
 * decides from each outcome whether to call back, send again, renew the token or lock the app.
 * restAPI wraps a call in a Request and starts its timers, admit sends it or queues it at the
 * gate, and send connects the HTTP events to onStatus, onAnswer and onBroken. A plain change is
 * settled by its status, a Get or a change with withResponse mostly by its body. Every re-send
 * goes through restAPI again as a new Request, while the old one is marked ended so that its late
 * events do nothing.
 */
#include "net/RestClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>
#include <cmath>
#include <deque>
#include <limits>
#include <utility>

#include "platform/io/Json.h"
#include "platform/stage/UncaughtErrors.h"

namespace vellane::net {

using namespace std::chrono_literals;

namespace {

constexpr auto kGatePoll = 10ms;
constexpr auto kIdleTimeout = 60s;

// The same set that JavaScript's escape() leaves alone. The slash is in it, so a whole path keeps
// its separators; a single segment has to escape its slashes separately.
bool keepsAsIs(char16_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QStringView(u"@*_+-./").contains(QChar(c));
}

// Works on one UTF-16 unit, not on UTF-8 bytes: a space gives %20, é (U+00E9) gives %E9 and €
// (U+20AC) gives %u20AC. A character outside the basic plane comes out as two %u groups, one for
// each surrogate.
void escapeUnit(char16_t c, QByteArray& out) {
    static constexpr char hex[] = "0123456789ABCDEF";
    if (c < 256) {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
    } else {
        out += "%u";
        for (int shift = 12; shift >= 0; shift -= 4) out += hex[(c >> shift) & 15];
    }
}

// Takes the query unencoded and encodes names and values apart, so that the separators survive:
// "a=1&&b=x y=z" becomes "a=1&b=x%20y%3Dz". Text that is already encoded would be encoded twice,
// and a value cannot hold an ampersand, since the split comes first.
QByteArray encodeQuery(const QString& query) {
    QByteArray out;
    for (const QString& pair : query.split('&', Qt::SkipEmptyParts)) {
        if (!out.isEmpty()) out += '&';
        const qsizetype equals = pair.indexOf('=');
        // Without an equals sign the index is -1, and left(-1) returns the whole string, so a bare
        // name goes out as it is. Only the first equals sign divides; later ones belong to the
        // value.
        out += QUrl::toPercentEncoding(pair.left(equals));
        if (equals >= 0) out += '=' + QUrl::toPercentEncoding(pair.mid(equals + 1));
    }
    return out;
}

io::HttpMethod httpMethod(Method method) {
    switch (method) {
        case Get:
            return io::HttpMethod::Get;
        case Post:
            return io::HttpMethod::Post;
        case Put:
            return io::HttpMethod::Put;
        case Delete:
            return io::HttpMethod::Delete;
    }
    return io::HttpMethod::Get;
}

// Needs a non-null exception, since rethrowing is the only way to get at its type and its text.
QString describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace

// Expects a path in plain form. A percent sign is escaped too, so an escaped path would be escaped
// twice, and a question mark becomes %3F, so the path cannot carry a query.
QByteArray escapePath(const QString& path) {
    QByteArray out;
    out.reserve(path.size());
    for (QChar c : path) {
        if (keepsAsIs(c.unicode())) {
            out += static_cast<char>(c.unicode());
        } else {
            escapeUnit(c.unicode(), out);
        }
    }
    return out;
}

RestPath::RestPath(const QString& written) : escaped_(escapePath(written)), text_(written) {}

// Adds one segment that cannot break out of its place: RestPath("accounts") / "a/b" is sent as
// accounts/a%2Fb, while text() still reads accounts/a/b. The slash between the two is added only
// when the path is not empty and does not already end in one.
RestPath RestPath::operator/(const QString& segment) const {
    RestPath joined = *this;
    if (!joined.escaped_.isEmpty() && !joined.escaped_.endsWith('/')) {
        joined.escaped_ += '/';
        joined.text_ += '/';
    }
    // A segment of dots alone would name the folder itself or its parent.
    const bool onlyDots = !segment.isEmpty() && segment.count('.') == segment.size();
    for (QChar c : segment) {
        // Dots are escaped only when there is nothing else in the segment: ".." becomes %2E%2E,
        // but "a.b" stays as it is.
        if (c == '/' || (onlyDots && c == '.') || !keepsAsIs(c.unicode())) {
            escapeUnit(c.unicode(), joined.escaped_);
        } else {
            joined.escaped_ += static_cast<char>(c.unicode());
        }
    }
    joined.text_ += segment;
    return joined;
}

HeaderValue::HeaderValue(std::int64_t number) : bytes_(io::decimal(number)) {}

HeaderValue::HeaderValue(double number) {
    // Whole numbers are written as integers, so 5.0 gives "5" and 1.5 gives "1.5". The bound lies
    // just under the largest 64-bit integer, about 9.223e18, which keeps the cast defined;
    // infinities and NaN fail the first test and take the other branch.
    if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 9.2e18) {
        bytes_ = io::decimal(static_cast<std::int64_t>(number));
    } else {
        // The 'f' format keeps exponents out of the header, and the shortest precision writes just
        // the digits needed to read the same double back.
        bytes_ = QByteArray::number(number, 'f', QLocale::FloatingPointShortest);
    }
}

// The list is never empty, so callers may take front() unchecked. [1,2] gives two items, an object
// gives one, and an empty array gives one item, the empty array itself. A body that does not parse
// gives the single string "No Updates".
std::vector<QJsonValue> parseJSON(const QByteArray& body) {
    const auto value = io::parseJson(body);
    if (!value) return {QJsonValue(QStringLiteral("No Updates"))};
    if (value->isArray() && !value->toArray().isEmpty()) {
        const QJsonArray array = value->toArray();
        return {array.begin(), array.end()};
    }
    return {*value};
}

// Also true when the service itself sends that string, alone or as the first item of an array.
bool isNoUpdates(const std::vector<QJsonValue>& list) {
    return !list.empty() && list.front() == QJsonValue(QStringLiteral("No Updates"));
}

// One call of restAPI, alive from the call to its end. A re-send is a new
// Request made from a copy of the call.
struct RestClient::Request {
    RestCall call;
    io::HttpCallPtr http;
    io::Scheduler::Handle overlayTimer;
    io::Scheduler::Handle pollTimer;
    io::Scheduler::Handle fakeProgress;
    // Looks made at the gate so far. The count decides when the wait raises the overlay and, once
    // the request is sent, whether the overlay has to come down again.
    int polls = 0;
    int fakeTick = 0;
    bool sent = false;
    // Set once the status has come and the slot has been given back, so that onBroken does not
    // give it back a second time.
    bool statusSeen = false;
    int status = 0;
    // A 403, 502 or 503 re-send is pending: the overlay timer runs on.
    bool busyResend = false;
    // The outcome is settled; later events of the exchange change nothing.
    bool ended = false;
};

struct RestClient::Gate {
    // First come, first sent.
    std::deque<RequestPtr> waiting;
    // Weak, so that the list does not keep finished requests alive; the destructor uses it to
    // abort the exchanges still running.
    std::vector<std::weak_ptr<Request>> sent;
};

RestClient::RestClient(RestOptions options)
    : options_(std::move(options)), gate_(std::make_unique<Gate>()), alive_(std::make_shared<bool>(true)) {
    if (!options_.scheduler) options_.scheduler = &io::applicationClock();
    if (!options_.http) {
        // Never destroyed: its connections may outlive the event loop.
        static io::HttpClient& shared = *new io::HttpClient;
        options_.http = &shared;
    }
}

RestClient::~RestClient() {
    *alive_ = false;
    for (const auto& weak : gate_->sent) {
        if (auto request = weak.lock(); request && request->http) request->http->abort();
    }
}

int RestClient::gateLooksBeforeSlow() const {
    // Without an overlay's timing the gate never raises it.
    const auto& timing = options_.hooks.loadingTiming;
    return timing ? timing->gateLooksBeforeSlow : std::numeric_limits<int>::max();
}

int RestClient::waiting() const {
    return static_cast<int>(gate_->waiting.size());
}

template <typename F>
void RestClient::guarded(F&& callback) {
    try {
        callback();
    } catch (...) {
        if (options_.hooks.uncaught) {
            options_.hooks.uncaught(std::current_exception());
        } else {
            stage::UncaughtErrors::instance().report(std::current_exception(), "REST callback");
        }
    }
}

void RestClient::slowAnswer() {
    if (options_.hooks.loadingOn) options_.hooks.loadingOn(LoadingCause::SlowAnswer);
}

// The timers start before the request reaches the gate, so time spent waiting for a slot counts
// towards the slow-answer overlay.
void RestClient::restAPI(RestCall call) {
    auto request = std::make_shared<Request>();
    request->call = std::move(call);
    // Timers and HTTP events can fire after the client is gone. Each lambda holds this weak
    // pointer and locks it before touching the client; a failed lock means there is nothing left
    // to work on.
    std::weak_ptr<bool> alive = alive_;
    auto& scheduler = *options_.scheduler;

    const auto& timing = options_.hooks.loadingTiming;
    // The error report never raises the overlay, however long it takes.
    if (timing && request->call.page.text() != QLatin1String("error")) {
        request->overlayTimer = scheduler.after(timing->slowAfter, [this, alive, request] {
            if (alive.lock() && request->call.loadingOverlay) slowAnswer();
        });
    }
    const QString& page = request->call.page.text();
    // Only downloads of map or game data show progress, and the text is matched anywhere in the
    // unescaped path.
    if (timing && request->call.method == Get && (page.contains("mapData") || page.contains("gameData"))) {
        request->fakeProgress = scheduler.after(timing->progressAfter, [this, alive, request] {
            if (alive.lock()) startFakeProgress(request);
        });
    }
    admit(request);
}

void RestClient::startFakeProgress(const RequestPtr& request) {
    // With no overlay up at this moment the chain stops for good, because only this method
    // schedules the next step.
    if (request->ended || !options_.hooks.loadingIsOn || !options_.hooks.loadingIsOn()) return;
    std::weak_ptr<bool> alive = alive_;
    request->fakeProgress =
        options_.scheduler->after(options_.hooks.loadingTiming->progressStep, [this, alive, request] {
            if (!alive.lock() || request->ended || !options_.hooks.loadingIsOn()) return;
            // Runs from 1 to 100 and then starts over, as 100 % 100 + 1 is 1, so the bar shows
            // 0.01 to 1.0 in a loop. It measures time only, not bytes received.
            request->fakeTick = request->fakeTick % 100 + 1;
            if (options_.hooks.loadingProgress) options_.hooks.loadingProgress(request->fakeTick / 100.0);
            startFakeProgress(request);
        });
}

void RestClient::admit(const RequestPtr& request) {
    // Both tests are needed: a free slot alone would let a new request overtake those already
    // waiting.
    if (inFlight_ < options_.inFlightLimit && gate_->waiting.empty()) return send(request);
    gate_->waiting.push_back(request);
    pollGate(request);
}

// The gate looks every 10 ms; a request kept waiting for long shows that the
// connection is struggling.
void RestClient::pollGate(const RequestPtr& request) {
    std::weak_ptr<bool> alive = alive_;
    request->pollTimer = options_.scheduler->after(kGatePoll, [this, alive, request] {
        if (!alive.lock() || request->sent) return;
        // With a limit of 100 looks, the 101st, after about 1.01 seconds, is the first to raise
        // the overlay. Each later look asks for it again until the request is sent.
        if (++request->polls > gateLooksBeforeSlow()) slowAnswer();
        pollGate(request);
    });
}

// Must run exactly once for each send: at the status, or at a failure that came before any status.
// A second call would let more requests out than the limit allows.
void RestClient::releaseSlot() {
    --inFlight_;
    // send() takes a slot again, so the loop ends when the slots are full or nobody waits.
    while (inFlight_ < options_.inFlightLimit && !gate_->waiting.empty()) {
        RequestPtr next = gate_->waiting.front();
        gate_->waiting.pop_front();
        send(next);
    }
}

void RestClient::send(const RequestPtr& request) {
    request->sent = true;
    request->pollTimer.cancel();
    ++inFlight_;
    // Takes down the overlay that the wait at the gate raised; the request's own overlay timer may
    // still raise it later.
    if (request->polls > gateLooksBeforeSlow() && options_.hooks.loadingOff) options_.hooks.loadingOff();

    const RestCall& call = request->call;
    io::HttpRequest http{.method = httpMethod(call.method), .url = options_.apiBase + call.page.escaped()};
    http.idleTimeout = kIdleTimeout;
    // Only a Get carries its query; that of a change is not sent.
    if (call.method == Get && !call.query.isEmpty()) http.url += '?' + encodeQuery(call.query);
    // The token is read here and not when the call is made, so requests that waited at the gate
    // during a renewal go out with the new one.
    http.headers.push_back({"Authorization", "Bearer " + authToken_.toUtf8()});
    if (call.method != Get) {
        http.headers.push_back({"Content-Type", "application/json"});
        // A change without a body sends the JSON value null, not an empty body.
        http.body = io::jsonText(call.body.value_or(QJsonValue(QJsonValue::Null)), call.bodyKeyOrder);
    }
    if (call.method != Delete) {
        for (const Header& header : call.conditional)
            http.headers.push_back({header.name.toUtf8(), header.value.bytes()});
    }

    std::weak_ptr<bool> alive = alive_;
    // Each handler holds its own copy of the request: a callback may end the
    // HTTP call, and with it these lambdas, while the handler still runs.
    io::HttpEvents events{
        .status =
            [this, alive, request](int status) {
                if (const RequestPtr& keep = request; alive.lock()) onStatus(keep, status);
            },
        .finished =
            [this, alive, request](int status, const QByteArray& body) {
                if (const RequestPtr& keep = request; alive.lock()) onAnswer(keep, status, body);
            },
        .failed =
            [this, alive, request](const io::HttpFailure& failure) {
                if (const RequestPtr& keep = request; alive.lock()) onBroken(keep, failure);
            },
    };
    // Drops the entries of finished requests, which would otherwise pile up for as long as the
    // client lives.
    std::erase_if(gate_->sent, [](const auto& weak) { return weak.expired(); });
    gate_->sent.push_back(request);
    request->http = options_.http->send(std::move(http), std::move(events));
}

void RestClient::onStatus(const RequestPtr& request, int status) {
    request->statusSeen = true;
    request->status = status;
    // The slot is freed at the status, not at the end of the body, so the limit counts requests
    // awaiting their status. The next one in line goes out before this one's callbacks run.
    releaseSlot();
    if (request->call.method == Get) {
        // A refused Get tells its caller but leaves the app unlocked, whereas a 401 on a change
        // locks it.
        if (status == 401) {
            request->overlayTimer.cancel();
            overlayDownIfAllowed(request);
            if (request->call.fail) guarded([&] { request->call.fail({.status = 401}); });
        } else if (options_.retry.isBusy(status)) {
            request->call.turnLoadingOff = true;
            resendBusy(request);
        }
        return;
    }
    if (request->call.withResponse) return statusWithResponse(request, status);
    // A change without withResponse is settled by its status alone; its body
    // is still read to the end, so that the connection serves the next request.
    statusOfChange(request, status);
}

// Any status below 400 is a success here, 202 and redirects included. 404 and 410 go to the
// failure callback; a status that no branch handles locks the app. Ending the request makes
// onAnswer ignore the body that follows.
void RestClient::statusOfChange(const RequestPtr& request, int status) {
    RestCall& call = request->call;
    if (status < 400) {
        request->overlayTimer.cancel();
        overlayDownIfAllowed(request);
        if (!call.success) return end(request, false);
        try {
            call.success({.status = status});
        } catch (...) {
            const QString error = describe(std::current_exception());
            if (call.fail) {
                try {
                    // The status is still the successful one, so a failure callback must look at
                    // the error text to tell this case from a refusal.
                    call.fail({.status = status, .error = error});
                } catch (...) {
                    // The failure callback of a failed success callback has no
                    // one left to tell.
                }
            }
        }
        return end(request, true);
    }
    if (status == 401) {
        request->overlayTimer.cancel();
        overlayDownIfAllowed(request);
        if (call.fail) guarded([&] { call.fail({.status = 401}); });
        return lock(request);
    }
    if (options_.retry.isBusy(status)) return busyChange(request, status);
    if (status == 404 || status == 410) {
        request->overlayTimer.cancel();
        overlayDownIfAllowed(request);
        if (!call.fail) return end(request, false);
        guarded([&] { call.fail({.status = status}); });
        return end(request, true);
    }
    if (status == 498 && call.method != Post) return renewToken(request);
    lock(request);
}

// A change answered busy goes out again later. A 403 is told to the caller
// at once, under no overlay; the other busy statuses keep the overlay timer
// running while the client waits, and what their failure callback lets out
// is ignored, since the request goes out again anyway.
void RestClient::busyChange(const RequestPtr& request, int status) {
    RestCall& call = request->call;
    if (status == 403) {
        resendBusy(request);
        if (call.fail) {
            request->overlayTimer.cancel();
            call.turnLoadingOff = true;
            overlayDownIfAllowed(request);
            guarded([&] { call.fail({.status = 403}); });
        }
        return;
    }
    if (call.fail) {
        try {
            call.fail({.status = status});
        } catch (...) {
        }
    }
    resendBusy(request);
}

// Acts on refusals only. Statuses below 400, and 404, wait for the body and are settled in
// answerWithResponse; 410 tells the caller now but leaves the request open until its body has
// come.
void RestClient::statusWithResponse(const RequestPtr& request, int status) {
    RestCall& call = request->call;
    if (status == 401) {
        request->overlayTimer.cancel();
        overlayDownIfAllowed(request);
        if (call.fail) guarded([&] { call.fail({.status = 401}); });
        return lock(request);
    }
    if (options_.retry.isBusy(status)) {
        call.turnLoadingOff = true;
        return resendBusy(request);
    }
    if (status == 410) {
        if (call.fail) guarded([&] { call.fail({.status = 410}); });
        return;
    }
    // The renewal is itself a Post, so a 498 answer to it locks the app instead of starting
    // another renewal without end.
    if (status == 498 && call.method != Post) return renewToken(request);
    if (status >= 400 && status != 404) lock(request);
}

void RestClient::onAnswer(const RequestPtr& request, int status, const QByteArray& body) {
    if (request->ended) return;
    request->fakeProgress.cancel();
    if (request->call.method != Get) return answerWithResponse(request, status, body);
    if (!request->busyResend) request->overlayTimer.cancel();
    if (!request->call.success) return end(request, false);
    // The overlay comes down only after this callback, so it covers the work done on the body.
    guarded([&] { request->call.success({.status = status, .body = body}); });
    overlayDownIfAllowed(request);
    end(request, true);
}

void RestClient::answerWithResponse(const RequestPtr& request, int status, const QByteArray& body) {
    RestCall& call = request->call;
    if (request->busyResend) return;
    // 202 counts neither as success nor as failure: it passes both ranges and ends below without a
    // callback. 200 and 201 go to success, 304 to the failure callback together with its body.
    if (status < 300 && status != 202) {
        request->overlayTimer.cancel();
        if (!call.success) return end(request, false);
        guarded([&] { call.success({.status = status, .body = body}); });
        overlayDownIfAllowed(request);
        return end(request, true);
    }
    if (status < 400 && status != 202) {
        request->overlayTimer.cancel();
        if (!call.fail) return end(request, false);
        guarded([&] { call.fail({.status = status, .body = body}); });
        overlayDownIfAllowed(request);
        return end(request, true);
    }
    if (status == 202) return end(request, false);
    // The other refusals were settled at the status, so what normally arrives here is a 404 or
    // 410. An app that is already locked gets no error overlay on top.
    if (!(options_.hooks.appLocked && options_.hooks.appLocked()) && options_.hooks.errorOverlay) {
        request->overlayTimer.cancel();
        options_.hooks.errorOverlay();
    }
    end(request, false);
}

void RestClient::onBroken(const RequestPtr& request, const io::HttpFailure& failure) {
    if (!request->statusSeen) releaseSlot();
    // An ended request has had its outcome, and a busy one already has its re-send scheduled;
    // going on would send the call twice.
    if (request->ended || request->busyResend) return;
    // A request that could not be made at all is dropped without a callback.
    if (failure.notStarted) {
        qWarning("A request to the service could not be made: %s", qPrintable(failure.message));
        return end(request, false);
    }
    request->fakeProgress.cancel();
    const bool noStatus = !request->statusSeen;
    // A Get is repeated even when it broke off in the middle of its body. A change is repeated
    // only if no status came, because a status shows that the service has already answered it.
    if (request->call.method == Get || noStatus) {
        request->overlayTimer.cancel();
        request->ended = true;
        return resendAfterFailure(request);
    }
    // A change whose answer broke off after its status: neither callback.
    end(request, false);
}

void RestClient::resendAfterFailure(const RequestPtr& request) {
    const RetryPolicy& policy = options_.retry.failure;
    // A plain change is repeated without delay, but still through the scheduler, so the new call
    // does not start inside the failure handler of the old one.
    const bool atOnce = request->call.method != Get && !request->call.withResponse;
    const auto delay = atOnce ? 0ms : policy.delay;
    // Counts the re-sends left. With 3 attempts the copies carry 2, 1 and 0, and when the one with
    // 0 fails too, after four sends in all, the weak-connection path takes over.
    const int left = request->call.retries.value_or(policy.attempts);
    std::weak_ptr<bool> alive = alive_;
    if (left == RetryPolicy::kUnlimited || left > 0) {
        RestCall again = request->call;
        if (left != RetryPolicy::kUnlimited) again.retries = left - 1;
        options_.scheduler->after(delay, [this, alive, again = std::move(again)]() mutable {
            if (alive.lock()) restAPI(std::move(again));
        });
    } else {
        options_.scheduler->after(delay, [this, alive, request] {
            if (alive.lock()) weakConnection(request);
        });
    }
}

void RestClient::resendBusy(const RequestPtr& request) {
    // Set while the old request is still open: its overlay timer runs on through the wait, and a
    // body or a break that arrives meanwhile causes no second re-send.
    request->busyResend = true;
    RestCall again = request->call;
    again.turnLoadingOff = true;
    // Limits broken connections only. Busy answers are not counted, so the call goes out again for
    // as long as the service answers busy.
    again.retries = options_.retry.failuresAfterBusy();
    std::weak_ptr<bool> alive = alive_;
    options_.scheduler->after(options_.retry.busy.delay,
                              [this, alive, request, again = std::move(again)]() mutable {
                                  if (!alive.lock()) return;
                                  request->overlayTimer.cancel();
                                  request->ended = true;
                                  restAPI(std::move(again));
                              });
}

void RestClient::renewToken(const RequestPtr& request) {
    request->overlayTimer.cancel();
    // Ended before the renewal starts, so that the rest of the 498 answer is ignored and only the
    // copy below carries the call on.
    request->ended = true;
    const auto [user, passcode] =
        options_.hooks.credentials ? options_.hooks.credentials() : std::pair<QString, QString>{};
    RestCall first = request->call;
    first.retries = options_.retry.failure.attempts;
    std::weak_ptr<bool> alive = alive_;
    restAPI({
        .method = Post,
        .page = RestPath("accounts") / user,
        .success =
            [this, alive, first = std::move(first)](const RestReply& reply) {
                if (!alive.lock()) return;
                const auto list = parseJSON(reply);
                // parseJSON never returns an empty list, so front() is valid. The token has to be
                // stored before the call is repeated, since send() reads it for the header.
                authToken_ = list.front().toObject().value("auth_token").toString();
                restAPI(first);
            },
        .body = QJsonObject{{"password", passcode}},
        .loadingOverlay = false,
        .withResponse = true,
        .turnLoadingOff = false,
        .tag = QStringLiteral("token renewal"),
    });
}

void RestClient::weakConnection(const RequestPtr& request) {
    if (options_.hooks.loadingOff) options_.hooks.loadingOff();
    // Without this hook the call is dropped here, and neither of its callbacks runs.
    if (!options_.hooks.weakConnection) return;
    RestCall again = request->call;
    again.retries = options_.retry.failure.attempts;
    again.turnLoadingOff = true;
    tellGivenUp();
    std::weak_ptr<bool> alive = alive_;
    // The hook receives the function that tries again. It copies the call each time, with a full
    // set of attempts, so it may be run more than once.
    options_.hooks.weakConnection([this, alive, again = std::move(again)] {
        if (!alive.lock()) return;
        if (options_.hooks.loadingOn) options_.hooks.loadingOn(LoadingCause::TryingAgain);
        restAPI(again);
    });
}

void RestClient::lock(const RequestPtr& request) {
    request->overlayTimer.cancel();
    // A second refusal while the lock is up must not stack another lock.
    if (!(options_.hooks.appLocked && options_.hooks.appLocked()) && options_.hooks.lockApp) {
        // Listeners hear of it before the lock goes up, and only for the first refusal, not for
        // those that arrive while the app is locked.
        tellGivenUp();
        options_.hooks.lockApp();
    }
    end(request, false);
}

// Exceptions are not caught here: one from a listener would keep the steps that follow, such as
// locking the app, from running.
void RestClient::tellGivenUp() {
    for (const auto& listener : givenUpListeners_) listener();
}

// With calledBack false the overlay comes down even if the call asked to keep it; with true, that
// choice was left to overlayDownIfAllowed.
void RestClient::end(const RequestPtr& request, bool calledBack) {
    request->ended = true;
    request->fakeProgress.cancel();
    if (!request->busyResend) request->overlayTimer.cancel();
    if (!calledBack && options_.hooks.loadingIsOn && options_.hooks.loadingIsOn() &&
        options_.hooks.loadingOff) {
        options_.hooks.loadingOff();
    }
}

// A call with turnLoadingOff false leaves the overlay to whoever follows: the token renewal does
// so, and the repeated call then takes it down by its own setting.
void RestClient::overlayDownIfAllowed(const RequestPtr& request) {
    if (request->call.turnLoadingOff && options_.hooks.loadingIsOn && options_.hooks.loadingIsOn() &&
        options_.hooks.loadingOff) {
        options_.hooks.loadingOff();
    }
}

}  // namespace vellane::net
