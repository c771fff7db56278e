/*
 * Sends HTTP requests through the shared CurlEngine and reports their progress to the caller's
 * callbacks. HttpClient::send() makes a Transfer that owns itself while it runs and gives the
 * caller only a weak CallHandle. Inside libcurl, onHeader() and onBody() just gather; the engine
 * later calls completed() with the result and deliver() to report status, pieces and end, in that
 * order. Each ending passes through finish(), which sets done_ so that nothing is reported
 * afterwards. Requests that fail before they start report from a later turn of the event loop, so
 * callbacks never run inside send().
 */
#include "platform/io/Http.h"

#include <curl/curl.h>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>

#include "platform/io/ChunkFraming.h"
#include "platform/io/CurlEngine.h"
#include "platform/stage/UncaughtErrors.h"

namespace vellane::io {

QByteArray methodName(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get:
            return "GET";
        case HttpMethod::Post:
            return "POST";
        case HttpMethod::Put:
            return "PUT";
        case HttpMethod::Delete:
            return "DELETE";
    }
    return "GET";
}

QByteArray decimal(std::int64_t value) {
    return QByteArray::number(static_cast<qlonglong>(value));
}

namespace {

// An address that libcurl takes as it stands: http or https, no user name in
// it, and no byte that would break the request line.
std::optional<QString> refusal(const QByteArray& url) {
    if (!url.startsWith("http://") && !url.startsWith("https://"))
        return "not an http or https address: " + QString::fromUtf8(url);
    for (char c : url) {
        // The cast keeps bytes from 0x80 up out of this test where char is signed: they would be
        // negative and count as control bytes.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return QStringLiteral("a bad byte in the address");
    }
    CURLU* parsed = curl_url();
    const CURLUcode parse = curl_url_set(parsed, CURLUPART_URL, url.constData(), CURLU_PATH_AS_IS);
    char* user = nullptr;
    // libcurl would use a user name in the address as credentials for the request, so its mere
    // presence is enough to refuse.
    const bool hasUser = parse == CURLUE_OK && curl_url_get(parsed, CURLUPART_USER, &user, 0) == CURLUE_OK;
    // Both are released before either result is looked at, so no return below leaks them;
    // curl_free() accepts null.
    curl_free(user);
    curl_url_cleanup(parsed);
    if (parse != CURLUE_OK) return "not an address: " + QString::fromUtf8(curl_url_strerror(parse));
    if (hasUser) return QStringLiteral("an address with a user name in it");
    return std::nullopt;
}

bool headerIsSafe(const HttpHeader& header) {
    if (header.name.isEmpty()) return false;
    for (char c : header.name) {
        // A colon would move the border between name and value, and a space or control byte would
        // break the header line.
        if (c <= 0x20 || c == ':' || c == 0x7f) return false;
    }
    return !header.value.contains('\r') && !header.value.contains('\n');
}

bool hasHeader(const std::vector<HttpHeader>& headers, const QByteArray& name) {
    return std::ranges::any_of(
        headers, [&](const HttpHeader& h) { return h.name.compare(name, Qt::CaseInsensitive) == 0; });
}

bool http2Available() {
    // Depends on how the loaded libcurl was built, which cannot change while the process runs, so
    // it is asked once.
    static const bool available = (curl_version_info(CURLVERSION_NOW)->features & CURL_VERSION_HTTP2) != 0;
    return available;
}

// One request from start() to finish(). The object must be owned by a shared_ptr, since it hands
// the engine weak references to itself. It is driven on the event thread, and done_ separates a
// live call from one that merely waits to be released.
class Transfer final : public QObject,
                       public HttpCall,
                       public CurlTransfer,
                       public std::enable_shared_from_this<Transfer> {
public:
    Transfer(HttpRequest request, HttpEvents events, std::weak_ptr<CurlEngine> engine)
        : request_(std::move(request)), events_(std::move(events)), engine_(std::move(engine)) {}

    ~Transfer() override {
        // The easy handle has to leave the multi handle before it is cleaned up, and the header
        // list goes last because libcurl uses it in place.
        if (const auto engine = engine_.lock(); engine && easy_) engine->remove(easy_);
        if (easy_) curl_easy_cleanup(easy_);
        curl_slist_free_all(headers_);
    }

    void start(std::shared_ptr<Transfer> self) {
        // Taken before anything can fail: the caller's handle is weak, so without this reference
        // the object would be gone before failLater() could report.
        self_ = std::move(self);
        if (const auto why = refusal(request_.url)) return failLater(*why);
        for (const HttpHeader& header : request_.headers) {
            if (!headerIsSafe(header)) return failLater("a header holds a line break: " + header.name);
        }
        easy_ = curl_easy_init();
        const auto engine = engine_.lock();
        if (!easy_ || !engine) return failLater(QStringLiteral("libcurl could not start the request"));
        configure();
        idle_.setSingleShot(true);
        idle_.setInterval(request_.idleTimeout);
        connect(&idle_, &QTimer::timeout, this,
                [this] { fail(QStringLiteral("no answer within the time-out")); });
        // Started before the handle is added, so looking up the name and connecting count as well.
        // Each header line and body piece starts the interval afresh, which makes it a limit on
        // silence and not on the whole duration.
        idle_.start();
        if (!engine->add(easy_, weak_from_this())) failLater(QStringLiteral("libcurl refused the request"));
    }

    void abort() override { finish(); }
    void dropped() override {
        // The engine is being destroyed and has already taken the handle out, so finish() must not
        // turn to it again.
        engine_.reset();
        finish();
    }
    bool active() const override { return !done_; }

    void completed(CURLcode result) override {
        result_ = result;
        idle_.stop();
        // Covers an answer whose head never passed through onHeader() to its end. A code of 0
        // means that there was none, and the status then stays unreported.
        if (!statusSeen_ && result == CURLE_OK) {
            long code = 0;
            curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
            status_ = static_cast<int>(code);
            statusSeen_ = code > 0;
        }
    }

    // Can be called several times for one transfer, also with nothing new: each call reports what
    // has gathered since the last one. done_ is checked after each callback because any of them
    // may abort the call.
    void deliver() override {
        if (done_) return;
        // If a callback runs an event loop of its own, the release planned by finish() can happen
        // in there; this reference keeps the object until deliver() returns.
        const auto keep = shared_from_this();
        // The callbacks run from copies: one that aborts the call empties
        // events_, which must not destroy the callback while it runs.
        if (statusSeen_ && !statusReported_) {
            statusReported_ = true;
            if (const auto status = events_.status) {
                stage::guarded("HTTP status", [&] { status(status_); });
                if (done_) return;
            }
        }
        while (!pieces_.empty()) {
            // Taken off the list before its callback runs, so a nested delivery cannot report it
            // twice.
            const QByteArray piece = std::move(pieces_.front());
            pieces_.erase(pieces_.begin());
            if (const auto chunk = events_.chunk) {
                stage::guarded("HTTP chunk", [&] { chunk(piece); });
                if (done_) return;
            }
        }
        // Still under way: what was gathered has been handed over, and the next mark brings the
        // transfer back here.
        if (!result_) return;
        // CURLE_OK only says that the exchange worked. A 404 comes this way too and reaches
        // `finished` with its status.
        if (*result_ == CURLE_OK) return succeed();
        // libcurl does not fill the buffer for every error, hence the general text as a fallback.
        fail(errorText_[0] ? QString::fromUtf8(errorText_) : QString::fromUtf8(curl_easy_strerror(*result_)));
    }

private:
    void configure() {
        curl_easy_setopt(easy_, CURLOPT_URL, request_.url.constData());
        curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
        // "%u0416", "/../" and the like go out exactly as the caller escaped them.
        curl_easy_setopt(easy_, CURLOPT_PATH_AS_IS, 1L);
        // Keeps libcurl from using signals for its time-outs, which do not go well with threads.
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        // Behind a proxy, the answer to CONNECT would otherwise reach onHeader() ahead of the
        // server's own head.
        curl_easy_setopt(easy_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        if (http2Available() && request_.url.startsWith("https://")) {
            curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
            // Requests made at once wait for the first connection to tell
            // whether it multiplexes, instead of each opening its own.
            curl_easy_setopt(easy_, CURLOPT_PIPEWAIT, 1L);
        }
        if (const QByteArray file = qgetenv("SSL_CERT_FILE"); !file.isEmpty())
            curl_easy_setopt(easy_, CURLOPT_CAINFO, file.constData());
        if (const QByteArray dir = qgetenv("SSL_CERT_DIR"); !dir.isEmpty())
            curl_easy_setopt(easy_, CURLOPT_CAPATH, dir.constData());
        // libcurl keeps this pointer and writes to it during the transfer, so the buffer is a
        // member.
        curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorText_);
        curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        // A stream is cut into the chunks that its server wrote, so the raw
        // chunked bytes are wanted; libcurl still reads their framing.
        if (events_.chunk) curl_easy_setopt(easy_, CURLOPT_HTTP_TRANSFER_DECODING, 0L);

        // Only the caller's headers: none that libcurl would add of itself.
        // libcurl reads "Name:" as "leave the header out" and "Name;" as a
        // header without a value.
        for (const HttpHeader& header : request_.headers) {
            // An empty value gives "X-A;" and the value "1" gives "X-A: 1".
            const QByteArray line =
                header.value.isEmpty() ? header.name + ";" : header.name + ": " + header.value;
            headers_ = curl_slist_append(headers_, line.constData());
        }
        headers_ = curl_slist_append(headers_, "Accept:");
        // Without this, libcurl may announce a larger body with "Expect: 100-continue" and wait
        // for the server before sending it.
        headers_ = curl_slist_append(headers_, "Expect:");
        if (request_.method == HttpMethod::Get) {
            curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
        } else {
            // With POSTFIELDS libcurl would add a form content type of its own; the empty entry
            // prevents that when the caller named none.
            if (!hasHeader(request_.headers, "Content-Type"))
                headers_ = curl_slist_append(headers_, "Content-Type:");
            // The explicit size lets the body hold zero bytes, as an uploaded file may; libcurl
            // would otherwise measure it as a C string.
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request_.body.size()));
            // libcurl does not copy this data. The body must stay unchanged in request_ until the
            // handle is out of the engine.
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, request_.body.constData());
            // Only the verb is replaced: PUT and DELETE go out as a POST would, body included.
            if (request_.method != HttpMethod::Post)
                curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, methodName(request_.method).constData());
        }
        // Set once the list is complete. libcurl does not copy it either, so it is freed only in
        // the destructor.
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    }

    // Inside libcurl: only gathers, the caller hears of it in deliver().
    static size_t onHeader(char* data, size_t size, size_t count, void* transfer) {
        auto* self = static_cast<Transfer*>(transfer);
        const QByteArray line(data, static_cast<qsizetype>(size * count));
        // Any header line counts as a sign of life, including those of interim answers and
        // trailers.
        self->idle_.start();
        if (self->statusSeen_) return line.size();  // trailers of a chunked body
        // A new head begins, so what an earlier interim head said about chunking no longer holds.
        if (line.startsWith("HTTP/")) {
            self->chunked_ = false;
        } else if (line.toLower().startsWith("transfer-encoding:") && line.toLower().contains("chunked")) {
            self->chunked_ = true;
        } else if (line.trimmed().isEmpty()) {
            long code = 0;
            curl_easy_getinfo(self->easy_, CURLINFO_RESPONSE_CODE, &code);
            // 100 Continue and the like: the real head follows.
            if (code >= 200) {
                self->status_ = static_cast<int>(code);
                self->statusSeen_ = true;
                self->markForDelivery();
            }
        }
        // libcurl takes any other count than the one it passed in as an error and ends the
        // transfer.
        return line.size();
    }

    static size_t onBody(char* data, size_t size, size_t count, void* transfer) {
        auto* self = static_cast<Transfer*>(transfer);
        const QByteArray bytes(data, static_cast<qsizetype>(size * count));
        self->idle_.start();
        // Without a chunk callback the body collects here until succeed(). Otherwise raw chunked
        // bytes go through framing_, and a body without that encoding, as with HTTP/2, is passed
        // on in the pieces that libcurl hands over.
        if (!self->events_.chunk) {
            self->body_ += bytes;
        } else if (self->chunked_) {
            for (QByteArray& chunk : self->framing_.feed(bytes)) self->pieces_.push_back(std::move(chunk));
        } else {
            self->pieces_.push_back(bytes);
        }
        // pieces_ stays empty while the whole body is being collected, so such a transfer is not
        // marked for each read.
        if (!self->pieces_.empty()) self->markForDelivery();
        return bytes.size();
    }

    void markForDelivery() {
        if (const auto engine = engine_.lock()) engine->markForDelivery(weak_from_this());
    }

    void succeed() {
        // Callback and body are moved out and the call is finished first. In the callback active()
        // is then already false, and an abort does nothing.
        auto finished = std::move(events_.finished);
        const int status = status_;
        const QByteArray body = std::move(body_);
        finish();
        if (finished) stage::guarded("HTTP answer", [&] { finished(status, body); });
    }

    void fail(const QString& message) {
        // The planned call from failLater() can arrive after an abort, which must stay silent.
        if (done_) return;
        auto failed = std::move(events_.failed);
        const HttpFailure failure{
            .status = statusSeen_ ? status_ : 0, .message = message, .notStarted = notStarted_};
        finish();
        if (failed) stage::guarded("HTTP failure", [&] { failed(failure); });
    }

    void failLater(const QString& message) {
        notStarted_ = true;
        // start() runs inside send(), where the caller has no handle yet, so the failure waits for
        // the event loop. With `this` as context, the timer dies with the object.
        QTimer::singleShot(0, this, [this, message] { fail(message); });
    }

    // No event follows; the call lets go of itself, and of the callbacks,
    // once the current event has returned: finish() may be called from inside
    // one of them (an abort in a status callback), which must not be
    // destroyed while it runs.
    void finish() {
        if (done_) return;
        done_ = true;
        idle_.stop();
        // After a normal end collectDone() has already removed the handle and this does nothing.
        // After an abort or a time-out it is what stops libcurl from calling back.
        if (const auto engine = engine_.lock(); engine && easy_) engine->remove(easy_);
        QTimer::singleShot(0, this, [this] {
            events_ = {};
            // This may drop the last reference and destroy the object, so it has to be the final
            // step.
            self_.reset();
        });
    }

    HttpRequest request_;
    HttpEvents events_;
    std::weak_ptr<CurlEngine> engine_;
    CURL* easy_ = nullptr;
    curl_slist* headers_ = nullptr;
    char errorText_[CURL_ERROR_SIZE] = {};
    QTimer idle_;
    int status_ = 0;
    // Seen is set while libcurl runs and reported in deliver(); two flags are needed because the
    // two happen at different times.
    bool statusSeen_ = false;
    bool statusReported_ = false;
    bool chunked_ = false;
    ChunkFraming framing_;
    std::vector<QByteArray> pieces_;
    QByteArray body_;
    // Empty until completed() has run; deliver() takes that as a sign that more will come.
    std::optional<CURLcode> result_;
    bool done_ = false;
    bool notStarted_ = false;
    std::shared_ptr<Transfer> self_;
};

// A request that the hook failed: it reports its failure on the next turn of
// the event loop, as a real one would.
class RefusedCall final : public QObject, public HttpCall {
public:
    void start(std::shared_ptr<RefusedCall> self, HttpFailure failure,
               std::function<void(const HttpFailure&)> failed) {
        self_ = std::move(self);
        QTimer::singleShot(0, this, [this, failure = std::move(failure), failed = std::move(failed)] {
            // An abort only silences the report. The timer still fires, because it also has to
            // release self_.
            const bool report = !done_;
            done_ = true;
            if (report && failed) stage::guarded("HTTP failure", [&] { failed(failure); });
            self_.reset();
        });
    }
    void abort() override { done_ = true; }
    bool active() const override { return !done_; }

private:
    bool done_ = false;
    std::shared_ptr<RefusedCall> self_;
};

// Handles stay valid after the call ended; aborting through them is then a
// no-op. The call itself is owned by its own `self_` while it runs.
class CallHandle final : public HttpCall {
public:
    explicit CallHandle(std::weak_ptr<HttpCall> call) : call_(std::move(call)) {}
    void abort() override {
        if (auto call = call_.lock()) call->abort();
    }
    bool active() const override {
        auto call = call_.lock();
        return call && call->active();
    }

private:
    std::weak_ptr<HttpCall> call_;
};

}  // namespace

HttpClient::HttpClient() = default;
// Letting go of the engine ends the requests still in flight through dropped(), without an event.
HttpClient::~HttpClient() = default;

HttpCallPtr HttpClient::send(HttpRequest request, HttpEvents events) {
    if (hook_) {
        // The hook runs before an engine exists, so a request that it fails never reaches libcurl.
        if (auto failure = hook_(request)) {
            auto call = std::make_shared<RefusedCall>();
            call->start(call, *failure, std::move(events.failed));
            return std::make_shared<CallHandle>(call);
        }
    }
    // The engine's timer belongs to the thread of this first call, so requests have to come from
    // that thread, and it needs a running event loop.
    if (!engine_) engine_ = std::make_shared<CurlEngine>();
    auto call = std::make_shared<Transfer>(std::move(request), std::move(events), engine_);
    call->start(call);
    return std::make_shared<CallHandle>(call);
}

// Builds the whole multipart body in memory and passes it to send(), so the hook sees the finished
// request. An unreadable file is refused before that, and the hook does not hear of it.
HttpCallPtr HttpClient::upload(HttpRequest request, const HttpFilePart& part, HttpEvents events) {
    QFile file(part.filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        auto call = std::make_shared<RefusedCall>();
        call->start(call,
                    HttpFailure{.message = "cannot read " + part.filePath + ": " + file.errorString(),
                                .notStarted = true},
                    std::move(events.failed));
        return std::make_shared<CallHandle>(call);
    }
    // 64 random bits in hexadecimal make it practically impossible for the separator to occur in
    // the file's content.
    const QByteArray boundary =
        "----vellane" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QByteArray fileName = part.filePath.section('/', -1).toUtf8();
    // These characters would end the quoted name or the header line early: /tmp/a"b.png is sent as
    // a_b.png.
    fileName.replace('"', "_").replace('\r', "_").replace('\n', "_");
    QByteArray body = "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + part.field + "\"; filename=\"" + fileName + "\"\r\n";
    body += "Content-Type: " + part.contentType + "\r\n\r\n";
    body += file.readAll();
    // The line break before the closing boundary belongs to the separator, not to the file's
    // content.
    body += "\r\n--" + boundary + "--\r\n";
    request.body = std::move(body);
    // A GET would go out without its body, and Get is the default of HttpRequest, so it becomes a
    // POST here.
    if (request.method == HttpMethod::Get) request.method = HttpMethod::Post;
    // Appended without looking for an existing one, so the caller leaves Content-Type out.
    request.headers.push_back({"Content-Type", "multipart/form-data; boundary=" + boundary});
    return send(std::move(request), std::move(events));
}

}  // namespace vellane::io
