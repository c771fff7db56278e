#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "net/Retry.h"
#include "platform/io/Http.h"
#include "platform/io/Scheduler.h"

namespace vellane::net {

// What the stream asks of the application; `launchApp` wires it.
struct StreamHooks {
    std::function<bool()> appLocked;

    void listUnset(core::UnsetHooks& unset) const { VELLANE_NEED_HOOKS(unset, "StreamHooks", appLocked); }
};

struct StreamOptions {
    io::HttpClient* http = nullptr;      // unset: one shared client
    io::Scheduler* scheduler = nullptr;  // unset: the application's clock
    StreamHooks hooks;
    // The signed-in account's bearer token, read at every opening: the
    // service opens an account's stream only to its owner.
    std::function<QString()> authToken;
    // A connection that failed or was refused opens again after the delay,
    // for as long as it fails.
    RetryPolicy retry{.attempts = RetryPolicy::kUnlimited, .delay = std::chrono::milliseconds{2'000}};
};

// One long-lived GET of the service's stream while a user is signed in. Each
// word that arrives wakes the operation that fetches the change; the stream
// carries no data. It reopens whenever the service ends it or it fails, and
// it stays closed once closed on purpose: a pending retry or probe is then
// cancelled, so that a locked or signed-out application never reconnects.
class StreamChannel {
public:
    StreamHooks& hooks() { return options_.hooks; }

    // The words heard, each once per chunk that holds it, in this order
    // when one chunk holds several: "Chat", "gameData", "inviteStatus".
    core::Signal<> chatSaid;
    core::Signal<> gameDataSaid;
    core::Signal<> inviteStatusSaid;
    // The first chunk of an opening asked to report it (`turnLoadingOff`).
    core::Signal<> firstChunkHeard;
    // A failed connection is about to open again.
    core::Signal<> reopeningAfterFailure;
    // The hour without a click ran out while unlocked; the stream is closed
    // until touchInactive.
    core::Signal<> idleClosed;
    static constexpr std::chrono::milliseconds kIdleClose{3'600'000};
    static constexpr std::chrono::milliseconds kProbe{10'000};
    static constexpr std::chrono::milliseconds kTimeout{86'400'000};
    static constexpr int kProbeChunks = 5;

    explicit StreamChannel(StreamOptions options);
    ~StreamChannel();
    StreamChannel(const StreamChannel&) = delete;
    StreamChannel& operator=(const StreamChannel&) = delete;

    // The stream's address for an account: `base` up to any "?", then
    // "?accountName=" and the id, and "&shortSync=true" once short sync is on.
    QByteArray addressFor(const QByteArray& base, std::int64_t account) const;

    // Opens a connection to `url`, replacing any connection still open. With
    // `turnLoadingOff` the first chunk takes the loading overlay down.
    void checkSyncChannel(const QByteArray& url, bool turnLoadingOff = false);

    // The locks, sign-out and the idle close: the connection ends and the
    // stream is no longer meant to be open.
    void close();
    // Leaving the sign-in lock page: only the connection ends.
    void closeConnection();

    // Every click on the stage: postpones the idle close by a full hour.
    void touchAnything();
    // The click on the input catcher after the idle close: opens the stream
    // again for the account (the caller closes the overlay).
    void touchInactive(const QByteArray& base, std::int64_t account);

    bool isOpen() const { return call_ && call_->active(); }
    // inactivityTimerOn: the stream is meant to be open.
    bool meantOpen() const { return meantOpen_; }
    bool shortSync() const { return shortSync_; }
    const QByteArray& address() const { return url_; }

private:
    void onChunk(const QByteArray& piece);
    void onEnd();
    void onError();
    void probeOver();
    void makeStreamInactive();
    void startIdleTimer();
    void dropConnection();

    StreamOptions options_;
    QByteArray url_;
    io::HttpCallPtr call_;
    bool turnLoadingOff_ = false;
    bool runOnce_ = true;
    bool shortSync_ = false;
    bool meantOpen_ = false;
    int probeCount_ = 0;
    io::Scheduler::Handle idleTimer_;
    Retry retry_;
    io::Scheduler::Handle probe_;
    // Tells a connection's late events apart from the current one's.
    std::uint64_t generation_ = 0;
    std::shared_ptr<bool> alive_;
};

}  // namespace vellane::net
