/*
 * Runs libcurl's multi interface from the Qt event loop. libcurl says through onSocket() and
 * onTimer() what it waits for, and the notifiers and the timer answer through act(), which drives
 * libcurl, collects finished transfers and then delivers what the marked ones gathered. Both
 * transfers_ and pending_ hold transfers weakly, so the engine keeps none of them alive.
 */
#include "platform/io/CurlEngine.h"

#include <QPointer>
#include <QSocketNotifier>

namespace vellane::io {

namespace {
void initialiseCurlOnce() {
    // curl_global_init() has to precede other libcurl calls; the static runs it once, however many
    // engines are made.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised) qWarning("libcurl could not be initialised");
}
}  // namespace

CurlEngine::CurlEngine() {
    initialiseCurlOnce();
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlEngine::onSocket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlEngine::onTimer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_PIPELINING, static_cast<long>(CURLPIPE_MULTIPLEX));
    // Enough idle connections to keep every request that the REST gate lets
    // out at once, and the stream and the pictures besides.
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, 32L);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

CurlEngine::~CurlEngine() {
    // The map is emptied before the loop, so a remove() arriving meanwhile finds nothing and
    // cannot disturb the iteration. The easy handles leave first, because the multi handle is
    // cleaned up last.
    for (const auto& [easy, transfer] : std::exchange(transfers_, {})) {
        curl_multi_remove_handle(multi_, easy);
        if (const auto t = transfer.lock()) t->dropped();
    }
    curl_multi_cleanup(multi_);
}

bool CurlEngine::add(CURL* easy, std::weak_ptr<CurlTransfer> transfer) {
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) return false;
    transfers_[easy] = std::move(transfer);
    return true;
}

void CurlEngine::remove(CURL* easy) {
    // Removing twice is harmless: collectDone() takes a finished handle out, and the transfer's
    // own clean-up asks again later.
    if (transfers_.erase(easy) > 0) curl_multi_remove_handle(multi_, easy);
}

void CurlEngine::markForDelivery(std::weak_ptr<CurlTransfer> transfer) {
    pending_.push_back(std::move(transfer));
}

int CurlEngine::onSocket(CURL*, curl_socket_t socket, int what, void* engine, void*) {
    auto* self = static_cast<CurlEngine*>(engine);
    if (what == CURL_POLL_REMOVE) {
        self->unwatch(socket);
    } else {
        self->watch(socket, what);
    }
    return 0;
}

int CurlEngine::onTimer(CURLM*, long timeoutMs, void* engine) {
    auto* self = static_cast<CurlEngine*>(engine);
    if (timeoutMs < 0) {
        self->timer_.stop();
    } else {
        // QTimer counts in int, so longer waits are capped at 1 << 30 ms, about 12 days. A wait of
        // 0 fires on a later turn of the event loop, not inside this callback, where libcurl must
        // not be entered again.
        self->timer_.start(static_cast<int>(std::min<long>(timeoutMs, 1 << 30)));
    }
    return 0;
}

void CurlEngine::watch(curl_socket_t socket, int what) {
    Watch& watch = watches_[socket];
    const bool reading = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
    const bool writing = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
    auto notifier = [this, socket](QSocketNotifier::Type type, int events) {
        auto* n = new QSocketNotifier(socket, type, this);
        connect(n, &QSocketNotifier::activated, this, [this, socket, events] { act(socket, events); });
        return n;
    };
    if (reading && !watch.read) watch.read = notifier(QSocketNotifier::Read, CURL_CSELECT_IN);
    if (writing && !watch.write) watch.write = notifier(QSocketNotifier::Write, CURL_CSELECT_OUT);
    // A notifier is made once per direction and then only switched: going from CURL_POLL_INOUT to
    // CURL_POLL_IN keeps both and disables the write one.
    if (watch.read) watch.read->setEnabled(reading);
    if (watch.write) watch.write->setEnabled(writing);
}

// libcurl may say so from inside a notifier's own signal: the notifier is
// switched off at once and deleted later.
void CurlEngine::unwatch(curl_socket_t socket) {
    const auto it = watches_.find(socket);
    if (it == watches_.end()) return;
    for (QSocketNotifier* n : {it->second.read, it->second.write}) {
        if (!n) continue;
        n->setEnabled(false);
        n->disconnect(this);
        n->deleteLater();
    }
    watches_.erase(it);
}

void CurlEngine::act(curl_socket_t socket, int events) {
    int running = 0;
    curl_multi_socket_action(multi_, socket, events, &running);
    collectDone();
    // Must stay last: a callback may destroy the engine, after which no member may be touched.
    deliverPending();
}

void CurlEngine::collectDone() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        // Copied out now, since the message is no longer valid once remove() has taken the handle
        // out.
        const CURLcode result = message->data.result;
        const auto it = transfers_.find(easy);
        if (it == transfers_.end()) continue;
        const std::weak_ptr<CurlTransfer> transfer = it->second;
        // Out of the multi handle at once, so that its connection is free
        // for the next request.
        remove(easy);
        if (const auto t = transfer.lock()) {
            t->completed(result);
            pending_.push_back(transfer);
        }
    }
}

void CurlEngine::deliverPending() {
    const QPointer<CurlEngine> alive(this);
    while (!pending_.empty()) {
        // The batch is swapped out because callbacks can mark more transfers while it is walked;
        // the outer loop picks those up. Being local, it also outlives the engine.
        const auto batch = std::exchange(pending_, {});
        for (const auto& weak : batch) {
            if (const auto transfer = weak.lock()) transfer->deliver();
            // A callback may have ended the client, and the engine with it.
            if (!alive) return;
        }
    }
}

}  // namespace vellane::io
