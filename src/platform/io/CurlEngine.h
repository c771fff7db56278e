#pragma once

#include <curl/curl.h>
#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace vellane::io {

// What the engine asks of one transfer that it drives.
class CurlTransfer {
public:
    virtual ~CurlTransfer() = default;
    // libcurl has finished the transfer with this result; the handle is
    // already out of the engine.
    virtual void completed(CURLcode result) = 0;
    // Hands what the transfer gathered inside libcurl's callbacks to its
    // caller, now that libcurl is no longer on the stack.
    virtual void deliver() = 0;
    // The engine is going away with its client: the transfer ends without
    // any further event.
    virtual void dropped() = 0;
};

// One libcurl multi handle run by the Qt event loop: a socket notifier for
// each socket that libcurl watches and one timer for its time-outs. Its
// connections stay open between transfers and are used again, so requests
// in a row to one service share one connection (over HTTP/2 also requests at
// the same time). Callers' callbacks never run inside libcurl: the transfers
// only gather there, and the engine lets them deliver once libcurl returned.
class CurlEngine final : public QObject {
public:
    CurlEngine();
    ~CurlEngine() override;
    CurlEngine(const CurlEngine&) = delete;
    CurlEngine& operator=(const CurlEngine&) = delete;

    // The engine drives `easy` from now on; `transfer` hears of it until it
    // completes or is removed.
    bool add(CURL* easy, std::weak_ptr<CurlTransfer> transfer);
    // Stops driving `easy`; nothing more is heard of it.
    void remove(CURL* easy);
    // A transfer gathered something inside a libcurl callback.
    void markForDelivery(std::weak_ptr<CurlTransfer> transfer);

private:
    struct Watch {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };
    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* engine, void* socketData);
    static int onTimer(CURLM* multi, long timeoutMs, void* engine);
    void watch(curl_socket_t socket, int what);
    void unwatch(curl_socket_t socket);
    void act(curl_socket_t socket, int events);
    void collectDone();
    void deliverPending();

    CURLM* multi_ = nullptr;
    QTimer timer_;
    std::map<curl_socket_t, Watch> watches_;
    std::map<CURL*, std::weak_ptr<CurlTransfer>> transfers_;
    std::vector<std::weak_ptr<CurlTransfer>> pending_;
};

}  // namespace vellane::io
