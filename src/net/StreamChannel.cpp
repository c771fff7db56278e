/*
 * Keeps one long-lived GET open and turns words found in its chunks into signals. Each connection
 * starts in checkSyncChannel, which drops the old one, sends the request and routes chunks to
 * onChunk, a normal end to onEnd, which reopens at once, and a failure to onError, which reopens
 * through retry_. An idle timer closes the channel unless touchAnything keeps restarting it.
 * generation_ and alive_ silence callbacks that belong to a dropped connection or a destroyed
 * channel.
 */
#include "net/StreamChannel.h"

#include "platform/stage/UncaughtErrors.h"

namespace vellane::net {

namespace {
const QByteArray kShortSync = "&shortSync=true";

// The listeners run on the event loop's call: what they let out goes to the
// uncaught-error hook, not into Qt.
void wake(const core::Signal<>& signal, std::string_view what) {
    stage::guarded(what, [&signal] { signal.notify(); });
}
}  // namespace

StreamChannel::StreamChannel(StreamOptions options)
    : options_(std::move(options)),
      retry_(options_.retry, options_.scheduler ? *options_.scheduler : io::applicationClock()),
      alive_(std::make_shared<bool>(true)) {
    // retry_ picked its clock in the initializer list, before this default is filled in, so both
    // places make the same choice.
    if (!options_.scheduler) options_.scheduler = &io::applicationClock();
    if (!options_.http) {
        // Never destroyed: its connections may outlive the event loop.
        static io::HttpClient& shared = *new io::HttpClient;
        options_.http = &shared;
    }
}

StreamChannel::~StreamChannel() {
    *alive_ = false;
    // alive_ still exists while this body runs, so a callback during the abort passes that test;
    // the raised generation turns it away.
    dropConnection();
}

QByteArray StreamChannel::addressFor(const QByteArray& base, std::int64_t account) const {
    // An old query is cut off first: "x?accountName=5" with account 7 gives "x?accountName=7".
    const qsizetype question = base.indexOf('?');
    QByteArray url = question < 0 ? base : base.left(question);
    url += "?accountName=" + io::decimal(account);
    if (shortSync_) url += kShortSync;
    return url;
}

void StreamChannel::startIdleTimer() {
    std::weak_ptr<bool> alive = alive_;
    idleTimer_ = options_.scheduler->after(kIdleClose, [this, alive] {
        if (alive.lock()) makeStreamInactive();
    });
}

void StreamChannel::dropConnection() {
    // Raised before the abort, so whatever the old call still delivers, even from inside abort(),
    // no longer matches.
    ++generation_;
    if (call_) call_->abort();
    call_.reset();
    retry_.cancel();
    probe_.cancel();
}

void StreamChannel::checkSyncChannel(const QByteArray& url, bool turnLoadingOff) {
    // Reopening does not restart the hour.
    if (!idleTimer_.pending()) startIdleTimer();
    meantOpen_ = true;
    dropConnection();
    url_ = url;
    turnLoadingOff_ = turnLoadingOff;

    std::weak_ptr<bool> alive = alive_;
    // Read after dropConnection, which has just changed it; a copy taken earlier would make this
    // connection's own callbacks look stale.
    const std::uint64_t generation = generation_;
    if (runOnce_) {
        probeCount_ = 0;
        probe_ = options_.scheduler->after(kProbe, [this, alive, generation] {
            if (alive.lock() && generation == generation_) probeOver();
        });
    }
    auto current = [this, alive, generation] { return alive.lock() && generation == generation_; };
    io::HttpRequest request{.method = io::HttpMethod::Get, .url = url, .idleTimeout = kTimeout};
    // Asked for at each opening, so a reconnection carries the token of that moment; an empty one
    // sends no header.
    if (const QString token = options_.authToken ? options_.authToken() : QString(); !token.isEmpty())
        request.headers.push_back({"Authorization", "Bearer " + token.toUtf8()});
    call_ = options_.http->send(std::move(request), {
                                                        .chunk =
                                                            [this, current](const QByteArray& piece) {
                                                                if (current()) onChunk(piece);
                                                            },
                                                        .finished =
                                                            [this, current](int status, const QByteArray&) {
                                                                if (!current()) return;
                                                                // A refusal is tried again later, never at
                                                                // once.
                                                                if (status >= 400)
                                                                    onError();
                                                                else
                                                                    onEnd();
                                                            },
                                                        .failed =
                                                            [this, current](const io::HttpFailure&) {
                                                                if (current()) onError();
                                                            },
                                                    });
}

void StreamChannel::onChunk(const QByteArray& piece) {
    // Counted before the return below, so a bare "Sync" also shows the probe that chunks come
    // through.
    if (runOnce_) ++probeCount_;
    const QString chunk = QString::fromUtf8(piece);
    // Leaves turnLoadingOff_ set, so firstChunkHeard waits for a chunk that is more than this
    // word.
    if (chunk == QLatin1String("Sync")) return;
    // Each word wakes its own check; one chunk may wake all three, in order.
    if (chunk.contains(QLatin1String("Chat"))) chatSaid.notify();
    if (chunk.contains(QLatin1String("gameData"))) gameDataSaid.notify();
    if (chunk.contains(QLatin1String("inviteStatus"))) inviteStatusSaid.notify();
    if (turnLoadingOff_) {
        turnLoadingOff_ = false;
        firstChunkHeard.notify();
    }
}

void StreamChannel::onEnd() {
    // The probe belongs to the connection that ended; the new one starts its own.
    checkSyncChannel(url_);
}

void StreamChannel::onError() {
    // Has to come before later(), because it cancels retry_ and would take the new attempt with
    // it.
    dropConnection();
    std::weak_ptr<bool> alive = alive_;
    retry_.later([this, alive] {
        if (!alive.lock()) return;
        reopeningAfterFailure.notify();
        checkSyncChannel(url_);
    });
}

void StreamChannel::probeOver() {
    // One completed probe settles the matter for the channel's life. With fewer than kProbeChunks
    // chunks, shortSync_ stays on for later addresses too, and the stream reopens with the flag
    // added.
    runOnce_ = false;
    if (probeCount_ >= kProbeChunks) return;
    shortSync_ = true;
    if (!url_.contains(kShortSync)) url_ += kShortSync;
    checkSyncChannel(url_);
}

void StreamChannel::makeStreamInactive() {
    // A locked application keeps its stream; the idle wait just starts over.
    if (options_.hooks.appLocked && options_.hooks.appLocked()) return startIdleTimer();
    // Listeners hear this while the connection is still up, and an exception from one does not
    // keep close() from running.
    wake(idleClosed, "stream idle close");
    close();
}

void StreamChannel::close() {
    closeConnection();
    meantOpen_ = false;
    idleTimer_.cancel();
}

void StreamChannel::closeConnection() {
    // Unlike close(), this leaves meantOpen_ and the idle timer as they are, so touches go on
    // restarting the timer.
    dropConnection();
}

void StreamChannel::touchAnything() {
    idleTimer_.cancel();
    if (meantOpen_) startIdleTimer();
}

void StreamChannel::touchInactive(const QByteArray& base, std::int64_t account) {
    checkSyncChannel(addressFor(base, account));
}

}  // namespace vellane::net
